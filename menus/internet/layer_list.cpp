/*
 * Turns one scene layer into a keyed list of layers and hands its entries out by key and index.
 * AddList makes its checks before it touches the scene, so a refused call inserts nothing.
 */
#include "menus/internet/layer_list.h"

#include <cstring>

#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu {

bool InternetTideWalkExt::AddList(TideWalkScenePlayer* player, const char* layer, int32_t count, const char* key) {
    if (layer == nullptr || count < 1) return false;
    const std::string name = key != nullptr ? key : layer;
    if (static_cast<int32_t>(lists_.size()) >= capacity_) return false;
    for (const List& l : lists_)
        if (l.key == name) return false;
    List list;
    list.key = name;
    list.layers.resize(static_cast<size_t>(count));
    if (player != nullptr) list.layers[0] = player->GetLayer(layer);
    // Copies are made only from a valid entry 0. Without a player or the named layer the entries
    // stay empty, yet the key is still taken and the call returns true.
    for (int32_t i = 1; i < count; ++i)
        if (player != nullptr && list.layers[0]) list.layers[static_cast<size_t>(i)] = player->InsertLayerCopy(list.layers[0]);
    lists_.push_back(std::move(list));
    return true;
}

TideWalkLayerHandle InternetTideWalkExt::GetLayer(const char* key, int32_t index) const {
    if (key == nullptr) return {};
    for (const List& l : lists_) {
        if (l.key != key) continue;
        if (index < 0 || index >= static_cast<int32_t>(l.layers.size())) return {};
        return l.layers[static_cast<size_t>(index)];
    }
    return {};
}

}  // namespace gumo::menu

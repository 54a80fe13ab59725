/*
 * Builds a menu's main scene, finds layers and casts by name, starts motions on them and copies
 * message texts out of the shared table. The helpers keep no state of their own and look names up
 * anew on each call. Those that take layer handles do nothing, or return false, on an empty one,
 * so the result of SceneLayer can be passed on unchecked.
 */
#include "menus/mydata/scene_helpers.h"

#include <cstring>

#include "menus/frame/menu_scene.h"
#include "menus/frame/menu_tw_task.h"
#include "menus/mydata/text_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/text/mtx.h"

namespace gumo::menu::mydata::scene_helpers {

// The player is built from the project, so the load comes first, and a failed load leaves the
// menu's project and player as they were. A name in hidden that has no layer is skipped.
void CreateMainScene(CommonMenuTWTask* menu, const char* archive, const char* scene, uint8_t drawLayer,
                     const char* const* hidden, size_t hiddenCount) {
    ResTideWalkProject* project = LoadMenuProjectFile(menu, archive);
    if (project == nullptr) return;
    menu->SetProject(project);
    auto* main = new TideWalkScenePlayerWithObserver(menu, project, scene, menu);
    main->SetLayer(drawLayer);
    menu->SetScenePlayer(main);
    for (size_t i = 0; i < hiddenCount; ++i)
        if (TideWalkLayerHandle l = main->GetLayer(hidden[i])) l.SetVisible(false);
}

TideWalkLayerHandle SceneLayer(const TideWalkScenePlayer* player, const char* name) {
    return player != nullptr ? player->GetLayer(name) : TideWalkLayerHandle();
}

void PlaySceneMotion(TideWalkScenePlayer* player, const char* layer, const char* motion, bool restart) {
    TideWalk::Layer* l = FindLayer(player, layer);
    if (l == nullptr || motion == nullptr) return;
    const char* current = l->GetCurrentAnimationName();
    // Names are compared by text, since equal names may lie at different addresses. This lets a
    // caller ask for the same motion every frame without setting it back to its start.
    if (!restart && current != nullptr && std::strcmp(current, motion) == 0) return;
    l->SetAnimationByName(motion);
}

bool IsOneOf(const TideWalkLayerHandle& l, std::initializer_list<const char*> motions) {
    if (!l) return false;
    const char* current = l.Get()->GetCurrentAnimationName();
    if (current == nullptr) return false;
    for (const char* m : motions)
        if (std::strcmp(current, m) == 0) return true;
    return false;
}

// motion must not be null: without restart it reaches strcmp through IsOneOf.
void PlayOn(const TideWalkLayerHandle& l, const char* motion, bool restart) {
    if (!l) return;
    if (!restart && IsOneOf(l, {motion})) return;
    l.Get()->SetAnimationByName(motion);
}

void PlaceAt(const TideWalkLayerHandle& layer, const char* cast, const TideWalkLayerHandle& anchorLayer,
             const std::string& anchor) {
    if (!layer || !anchorLayer) return;
    TideWalkCastHandle a = anchorLayer.GetCast(anchor.c_str());
    TideWalkCastHandle c = layer.GetCast(cast);
    // Both casts are looked up before anything moves, so a missing anchor leaves the cast where it
    // is.
    if (!a || !c) return;
    float pos[3] = {}, scale[3] = {1, 1, 1};
    a.GetWorldPositionAndScale(pos, scale);
    // Only the position is passed on; the anchor's scale is read but not used.
    c.SetPositionAndScale(pos, nullptr);
}

void SetCell(const TideWalkLayerHandle& layer, const char* cast, int32_t cell) {
    if (!layer) return;
    if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetImageCell(cell);
}

void ShowCast(const TideWalkLayerHandle& layer, const char* cast, bool shown) {
    if (!layer) return;
    if (TideWalkCastHandle c = layer.GetCast(cast)) c.SetVisible(shown);
}

// Returns a copy that does not depend on the table afterwards. The units A, B, 0xF8FF, C give
// "AB", and a null message runs the loop zero times. The text is empty until LoadSharedResources
// has made the table.
std::u16string Message(uint32_t group, uint32_t index) {
    const message::ResText* table = TextManagerBase::SharedTable();
    const char16_t* m = table != nullptr ? table->GetMessage(group, index) : nullptr;
    std::u16string text;
    // A message ends at its end code (or a NUL).
    for (const char16_t* c = m; c != nullptr && *c != 0 && *c != 0xF8FF; ++c) text.push_back(*c);
    return text;
}

}  // namespace gumo::menu::mydata::scene_helpers

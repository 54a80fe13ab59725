/*
 * Copies the game's decoration catalogue into plain heap arrays that the menus own, each cut to
 * 255 entries so that a byte can hold its length. A build allocates anew and overwrites the
 * pointers, so a built list has to be freed before it is built again.
 */
#include "menus/mydata/decoration_list.h"

#include <algorithm>
#include <vector>

#include "src/game/match/decoration_list.h"

namespace gumo::menu::mydata {
namespace {

// A copy of one of the catalogue's lists as the menus keep it (at most 255 entries).
uint32_t* CopyDecorationEntries(const std::vector<Gumo::i32>& staged, uint8_t* count) {
    const size_t n = std::min<size_t>(staged.size(), 255);
    // An empty list still gets a one-element array, so a built list holds no null pointer; its
    // count of 0 tells readers to stop.
    auto* out = new uint32_t[n > 0 ? n : 1];
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint32_t>(staged[i]);
    *count = static_cast<uint8_t>(n);
    return out;
}

}  // namespace

void BuildDecorationItemList(DecorationItemList* list) {
    if (list == nullptr) return;
    *list = DecorationItemList{};
    const Gumo::DecorationItemList catalogue = Gumo::BuildDecorationItemList();
    list->backgrounds = CopyDecorationEntries(catalogue.backgrounds, &list->backgroundCount);
    list->skins = CopyDecorationEntries(catalogue.skins, &list->skinCount);
    list->music = CopyDecorationEntries(catalogue.music, &list->musicCount);
    uint8_t indexes = 0;
    list->musicListIndexes = CopyDecorationEntries(catalogue.musicListIndexes, &indexes);
}

void FreeDecorationItemList(DecorationItemList* list) {
    if (list == nullptr) return;
    for (uint32_t** p : {&list->backgrounds, &list->skins, &list->music, &list->musicListIndexes}) {
        delete[] *p;
        *p = nullptr;
    }
}

}  // namespace gumo::menu::mydata

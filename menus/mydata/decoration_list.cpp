#include "menus/mydata/decoration_list.h"

#include <cstring>

#include "src/game/match/game_setting.h"

namespace gumo::menu::mydata {
namespace {

constexpr uint32_t kBackgroundOrder[] = {3,  4,  5,  8,  7,  6,  9,  10, 11, 12, 13, 14, 21, 17,
                                         18, 22, 32, 19, 20, 24, 33, 23, 26, 27, 28, 29, 25, 31,
                                         30, 15, 16, 39, 40, 41, 42, 43, 34, 35, 36, 37, 38};
constexpr uint32_t kSkinCount = 15;
constexpr uint32_t kMusicCount = 44;

uint32_t* CopyOut(const uint32_t* staged, uint8_t count) {
    auto* out = new uint32_t[count > 0 ? count : 1];
    std::memcpy(out, staged, sizeof(uint32_t) * count);
    return out;
}

}  // namespace

void BuildDecorationItemList(DecorationItemList* list) {
    if (list == nullptr) return;
    *list = DecorationItemList{};
    uint32_t staged[128] = {};
    uint8_t n = 0;
    for (uint32_t id : kBackgroundOrder) staged[n++] = id;
    list->backgrounds = CopyOut(staged, n);
    list->backgroundCount = n;

    std::memset(staged, 0, sizeof staged);
    n = 0;
    for (uint32_t id = 0; id < kSkinCount; ++id) staged[n++] = id;
    list->skins = CopyOut(staged, n);
    list->skinCount = n;

    std::memset(staged, 0, sizeof staged);
    n = 0;
    for (uint32_t i = 0; i < kMusicCount; ++i) staged[n++] = static_cast<uint32_t>(Gumo::GetSelectableBgmId(static_cast<int32_t>(i)));
    list->music = CopyOut(staged, n);
    list->musicCount = n;

    list->musicListIndexes = new uint32_t[n > 0 ? n : 1];
    for (uint8_t i = 0; i < n; ++i)
        list->musicListIndexes[i] = static_cast<uint32_t>(Gumo::FindBgmListIndex(static_cast<int32_t>(list->music[i])));
}

void FreeDecorationItemList(DecorationItemList* list) {
    if (list == nullptr) return;
    for (uint32_t** p : {&list->backgrounds, &list->skins, &list->music, &list->musicListIndexes}) {
        delete[] *p;
        *p = nullptr;
    }
}

}  // namespace gumo::menu::mydata

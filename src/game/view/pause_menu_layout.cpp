#include "src/game/view/pause_menu_layout.h"

namespace Gumo {
namespace {

constexpr PauseMenuKindRow kKinds[kPauseMenuKindCount] = {
    {2, 0, 0, 0, {1, 7}},             // 0
    {4, 0, 0, 0, {1, 2, 3, 7}},       // 1 pause: any other game type
    {3, 0, 0, 0, {1, 3, 7}},          // 2
    {4, 0, 0, 0, {1, 2, 3, 7}},       // 3
    {3, 0, 0, 0, {1, 2, 3}},          // 4 pause: league versus (never granted)
    {5, 0, 0, 0, {1, 8, 2, 3, 7}},    // 5 pause: endless
    {3, 0, 0, 0, {1, 8, 7}},          // 6 pause: lesson
    {5, 0, 0, 0, {1, 8, 3, 4, 7}},    // 7
    {5, 0, 0, 0, {1, 8, 3, 5, 7}},    // 8
    {2, 0, 0, 0, {1, 19}},            // 9 pause: five to eight players with people
    {3, 0, 0, 0, {1, 15, 19}},        // 10 pause: five to eight CPUs
    {5, 1, 0, 2, {1, 2, 3, 7, 23}},   // 11 after: other versus, set over
    {4, 1, 0, 0, {1, 3, 7, 23}},      // 12
    {5, 1, 0, 2, {1, 2, 3, 7, 23}},   // 13
    {3, 1, 0, 2, {1, 2, 3}},          // 14
    {5, 1, 0, 0, {1, 2, 3, 7, 23}},   // 15
    {2, 1, 0, 0, {9, 7}},             // 16 after: lesson
    {2, 1, 0, 0, {4, 7}},             // 17
    {3, 1, 0, 0, {8, 4, 7}},          // 18
    {3, 1, 0, 0, {8, 5, 7}},          // 19
    {3, 1, 0, 0, {18, 19, 23}},       // 20 after: five to eight players, set over
    {2, 1, 0, 0, {1, 7}},             // 21
    {3, 0, 0, 0, {1, 8, 7}},          // 22 pause: versus CPU from the title
    {3, 1, 0, 2, {1, 7, 23}},         // 23 after: versus CPU from the title
    {5, 0, 0, 0, {1, 8, 2, 3, 7}},    // 24 pause: versus CPU
    {5, 1, 0, 2, {1, 2, 3, 7, 23}},   // 25 after: versus CPU, set over
    {4, 1, 0, 0, {1, 2, 3, 7}},       // 26 after: endless
    {4, 0, 0, 0, {1, 2, 3, 7}},       // 27 pause: local versus, online room
    {5, 1, 0, 2, {1, 2, 3, 7, 23}},   // 28 after: local versus or room, set over
    {2, 1, 0, 2, {1, 23}},            // 29 after: room, this peer not the owner
    {4, 0, 0, 0, {1, 9, 4, 7}},       // 30
    {5, 1, 0, 0, {6, 9, 4, 7, 23}},   // 31
    {4, 1, 0, 0, {9, 4, 7, 23}},      // 32
    {5, 1, 0, 0, {9, 15, 4, 7, 23}},  // 33
    {2, 1, 0, 0, {6, 23}},            // 34
    {3, 0, 0, 0, {12, 13, 11}},       // 35 pause: replay playback
    {3, 1, 0, 0, {13, 11, 23}},       // 36 after: replay playback
    {2, 1, 0, 0, {13, 11}},           // 37 after: replay playback from the list
    {3, 1, 0, 0, {14, 7, 23}},        // 38 after: league, league flag clear
    {5, 1, 30, 2, {1, 17, 16, 7, 23}},// 39 after: league, set over
    {3, 1, 30, 1, {1, 7, 23}},        // 40 after: league
    {2, 1, 0, 0, {14, 7}},            // 41
    {3, 1, 0, 1, {1, 7, 23}},         // 42 after: set open
    {3, 1, 0, 1, {1, 19, 23}},        // 43 after: five to eight players, set open
    {5, 0, 0, 0, {22, 8, 20, 3, 21}}, // 44 pause: challenge
    {4, 1, 0, 0, {1, 20, 3, 21}},     // 45 after: challenge
    {2, 1, 0, 2, {1, 21}},            // 46 after: challenge from the title
};

// Label cells by item id - 1, one row per label variant.
constexpr u16 kLabelCells[kPauseMenuLabelVariants][22] = {
    {0, 2, 3, 5, 0, 11, 4, 1, 6, 7, 8, 9, 10, 12, 13, 14, 15, 11, 17, 18, 19, 20},
    {22, 2, 4, 0, 0, 0, 21, 1, 5, 7, 8, 9, 10, 12, 13, 14, 15, 11, 17, 18, 19, 20},
};

using R = PauseMenuRect;
constexpr R kTwoLesson[] = {{0.372f, 0.411f, 0.63f, 0.46f}, {0.371f, 0.528f, 0.626f, 0.586f}};
constexpr R kTwo[] = {{0.369f, 0.494f, 0.636f, 0.549f}, {0.365f, 0.587f, 0.626f, 0.632f}};
constexpr R kTwoReplay[] = {{0.353f, 0.41f, 0.641f, 0.465f}, {0.357f, 0.781f, 0.637f, 0.917f}};
constexpr R kThree[] = {{0.369f, 0.459f, 0.629f, 0.501f}, {0.369f, 0.552f, 0.627f, 0.592f},
                        {0.362f, 0.642f, 0.628f, 0.69f}};
constexpr R kThreeReplay[] = {{0.37f, 0.412f, 0.628f, 0.455f}, {0.367f, 0.524f, 0.628f, 0.571f},
                              {0.357f, 0.781f, 0.637f, 0.917f}};
constexpr R kFourPause[] = {{0.365f, 0.404f, 0.628f, 0.454f}, {0.365f, 0.496f, 0.628f, 0.55f},
                            {0.365f, 0.588f, 0.628f, 0.646f}, {0.365f, 0.68f, 0.628f, 0.738f}};
constexpr R kFourAfter[] = {{0.367f, 0.312f, 0.628f, 0.362f}, {0.367f, 0.404f, 0.628f, 0.454f},
                            {0.365f, 0.496f, 0.628f, 0.55f}, {0.364f, 0.588f, 0.627f, 0.646f}};
constexpr R kFourReplay[] = {{0.372f, 0.352f, 0.63f, 0.42f}, {0.366f, 0.454f, 0.623f, 0.53f},
                             {0.363f, 0.566f, 0.63f, 0.624f}, {0.357f, 0.781f, 0.637f, 0.917f}};
constexpr R kFive[] = {{0.368f, 0.367f, 0.636f, 0.416f}, {0.37f, 0.451f, 0.636f, 0.514f},
                       {0.369f, 0.545f, 0.634f, 0.599f}, {0.371f, 0.643f, 0.636f, 0.693f},
                       {0.361f, 0.731f, 0.624f, 0.788f}};
constexpr R kFiveReplay[] = {{0.363f, 0.315f, 0.635f, 0.369f}, {0.369f, 0.418f, 0.627f, 0.466f},
                             {0.369f, 0.514f, 0.631f, 0.566f}, {0.37f, 0.609f, 0.626f, 0.665f},
                             {0.357f, 0.781f, 0.637f, 0.917f}};

}  // namespace

const PauseMenuKindRow& GetPauseMenuKindRow(u32 kind) { return kKinds[kind < kPauseMenuKindCount ? kind : 1]; }

bool PauseMenuKindHasReplayItem(u32 kind) {
  const PauseMenuKindRow& row = GetPauseMenuKindRow(kind);
  for (u32 i = 0; i < row.count && i < kPauseMenuMaxItems; ++i)
    if (row.items[i] == kPauseMenuItemReplay) return true;
  return false;
}

u16 GetPauseMenuLabelCell(u32 variant, u32 item) {
  if (item < 1 || item > 22) return kPauseMenuNoCell;
  return kLabelCells[variant < kPauseMenuLabelVariants ? variant : 0][item - 1];
}

u32 GetPauseMenuMouseRects(u32 kind, const PauseMenuRect** rects) {
  const PauseMenuKindRow& row = GetPauseMenuKindRow(kind);
  const bool replay = PauseMenuKindHasReplayItem(kind);
  const PauseMenuRect* r = nullptr;
  switch (row.count) {
    case 2: r = replay ? kTwoReplay : (kind == 16 || kind == 46) ? kTwoLesson : kTwo; break;
    case 3: r = replay ? kThreeReplay : kThree; break;
    case 4: r = replay ? kFourReplay : row.afterMatch != 0 ? kFourAfter : kFourPause; break;
    case 5: r = replay ? kFiveReplay : kFive; break;
    default: break;
  }
  *rects = r;
  return r != nullptr ? row.count : 0;
}

}  // namespace Gumo

// Layout of the handicap menu's two textures (archive below), shared by the menu
// (handicap_menu.h) and the asset generator that paints them.
#pragma once

namespace Gumo {

// The menu's textures: members of this archive (made by the asset generator).
inline constexpr const char* kHandicapArchive = "gumo/handicap/handicap.narc";
inline constexpr int kHandicapSelectorMember = 0;
inline constexpr int kHandicapPromptMember = 1;

// Texel rectangles of the selector texture {u, v, w, h} (shared with the asset generator).
struct HandicapRect {
  float u, v, w, h;
};
HandicapRect HandicapLevelLabelRect(int level);   // 0-4
// Marks 5-12 (another person's), 13-20 (the local player's), 21-28 (a CPU's): player + base.
HandicapRect HandicapPlayerMarkRect(int mark);
HandicapRect HandicapCursorRect(int player);      // by player & 3
inline constexpr HandicapRect kHandicapPersonFrame{0, 150, 40, 40};
inline constexpr HandicapRect kHandicapCpuFrame{42, 150, 20, 40};
// Border corners and edges: top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right.
extern const HandicapRect kHandicapBorder[8];
inline constexpr HandicapRect kHandicapPromptTop{0, 0, 80, 28};
inline constexpr HandicapRect kHandicapPromptBottom{0, 32, 80, 22};
inline constexpr int kHandicapSelectorTextureSize = 256;  // square
inline constexpr int kHandicapPromptTextureSize[2] = {128, 64};

}  // namespace Gumo

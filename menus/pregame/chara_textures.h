// The pre-game settings' character pictures: one archive per panel size, one texture member per
// character (member = character id 0-23, each a DDS image). The player panels of the one-, two-
// and four-player scenes show slot n's character through texture n of the scene's texture list,
// which the screen replaces with the member of the slot's character; the eight-player scene picks
// a cell of its own portrait sheet instead.
//
// Rules:
// - Archives: layouts 0 and 1 "menu/pregame_chr1p2p.narc", layouts 2 and 3 "menu/pregame_chr4p.narc".
// - A slot whose character id is outside 0-23 gets no texture and keeps the scene's own picture;
//   a missing archive or member gives an empty texture (nothing drawn), never a stop.
// - The writer here is the one the asset generator uses, so the generated archives have the
//   layout the loader reads.
#pragma once
#include <cstdint>
#include <vector>

#include "src/system/file/narc.h"

namespace gumo::menu::pregame {

inline constexpr int kCharacterTextureCount = 24;
inline constexpr const char* kCharacterArchives[4] = {"menu/pregame_chr1p2p.narc", "menu/pregame_chr1p2p.narc",
                                                      "menu/pregame_chr4p.narc", "menu/pregame_chr4p.narc"};
// Picture sizes in pixels of the two archives (square).
inline constexpr int kCharacterTextureSize1P2P = 256;
inline constexpr int kCharacterTextureSize4P = 128;
// Names of the scene textures that stand for the slots' pictures (texture n = slot n).
inline constexpr const char* kSlotTextureNames[8] = {"chara_1p", "chara_2p", "chara_3p", "chara_4p",
                                                     "chara_5p", "chara_6p", "chara_7p", "chara_8p"};

// The archive of the character pictures: member i = the DDS image of character i. Exactly
// kCharacterTextureCount members; an empty vector for any other count.
inline std::vector<uint8_t> WriteCharacterTextureArchive(const std::vector<std::vector<uint8_t>>& pictures) {
    if (pictures.size() != static_cast<size_t>(kCharacterTextureCount)) return {};
    return file::narc::Write(pictures, false);
}

}  // namespace gumo::menu::pregame

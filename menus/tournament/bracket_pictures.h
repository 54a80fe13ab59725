// Which picture the tournament shows for a character: the announced players' pictures and the
// champion's picture. Shared by the bracket view and the asset generator, which writes the
// pictures these names point at.
#pragma once
#include <cstdint>
#include <string>

namespace gumo::tournament {

// The pictures of the champion screen: member ChampionPictureMember(grid slot) of this archive.
inline constexpr const char* kChampionPictureArchive = "gumo/result/result_01_chara_tex/result_01_chara_tex.narc";

// The archive of the announced picture of the character at a grid slot (0-23; another slot reads
// as 0) for announcement side 0 (left) or 1 (right): "common/chara_tex_LL_<code>.narc", and on the
// right side the alternate costume "..._2p.narc" of the two characters that have one (slots 2, 6).
std::string AnnouncePictureArchive(uint8_t gridSlot, uint8_t position);
// The member of the champion picture archive that shows the character at a grid slot (0-23;
// another slot reads as 0).
int ChampionPictureMember(uint8_t gridSlot);

}  // namespace gumo::tournament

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

// The champion is shown with the win dialogue's project (scene "result_01"): its layers "bg",
// "Charactor", "username" and "Systemfont".
inline constexpr const char* kChampionArchive = "gumo/result/result_01/result_01.narc";
inline constexpr const char* kChampionScene = "result_01";

// The announcement of a match: its own UI project (scene "entry_controller"), written once per
// language ("tournament/entry_controller.narc" Japanese, "..._en.narc" English) and opened by the
// localised lookup. Its label pictures are painted from the tournament table of that language.
inline constexpr const char* kAnnounceArchive = "tournament/entry_controller.narc";
inline constexpr const char* kAnnounceScene = "entry_controller";
// The cells of "text_title" (the title of the announced match) by kind.
enum AnnounceTitleCell : int { kTitleFirstRound = 0, kTitleSemiFinal = 1, kTitleFinal = 2, kTitleThirdPlace = 3 };
inline constexpr int kAnnounceTitleCells = 4;
// "text_title_num" shows the match number n + 1 at cell n (0-7).
inline constexpr int kAnnounceNumberCells = 8;
// The label cells of "pattern_icon1" / "pattern_icon2": cell e is the label of person entrant e
// (0-7, the entrant's number), cell 8 + e(e - 1) / 2 + c - 1 the label of CPU number c (1..e)
// at entrant e, both on the entrant's colour. A CPU entrant e whose number is e + 1 (every entrant
// before it is a CPU) has cell 36 + e of its own, since the triangle above gives that pair the cell
// of another label.
inline constexpr int kAnnounceLabelCells = 44;
int AnnounceLabelCell(uint8_t entrant, uint8_t cpuNumber);

// The colour of an entrant's stripe, line and label (RGB), by entrant id (0-7).
inline constexpr uint8_t kEntrantColours[8][3] = {{224, 72, 72},  {60, 120, 224}, {64, 176, 96},  {224, 176, 48},
                                                  {176, 80, 208}, {64, 192, 192}, {224, 120, 48}, {136, 144, 160}};

}  // namespace gumo::tournament

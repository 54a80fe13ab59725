// The player profile's values and where they are kept: each row of the three profile tabs (icon,
// character, decoration) read from and written to the user's save records, with no screen.
//
// Rules:
// - Icon tab: frame, picture and background are the bytes 77, 75 and 76 of the game save record
//   (75 is the option word's top byte). Values read from a file are brought into their ranges
//   (picture 0-155, the others 0-29).
// - Character tab: the favourite character is the low byte of the option word (row value - 24);
//   the hometown is the league record's (ids 0-182; the row holds the picture index); the league
//   rule is the option word's bits 19-20 (row 3 <-> 1, 4 <-> 2, 5 <-> 0; a stored 3 reads as 5).
//   Saving a changed hometown empties the saved hometown top list (its row count and own row,
//   network bytes 1508-1511), which was the old hometown's; saving no hometown also clears the
//   own hometown ranking position (1504); bit 8 tells whether a hometown is set.
// - Decoration tab: rows are read from the style record at game byte 120 and written into all
//   four style records (game 80, 100, 120 and the challenge one in the additional record). The
//   background row is 42 + the position in the catalogue's order (83 random), the skin row the
//   skin (15 random), the music row 4 + the music list position (50 random, 51 off), the last row
//   0 for sounds on, 1 off. The catalogue decides which values may be chosen.
// - The default decoration (background 3, skin 0, music position 6, music and sounds on) is
//   written once per user, marked by option-word bit 17.
// - A row panel shows its value as a picture cell of the row kind's panel, a lit cell on the
//   highlighted row (ProfileRowCell; the generator paints the cells in that numbering).
#pragma once
#include <cstdint>

#include "menus/mydata/decoration_list.h"

namespace Gumo {
struct StyleOptionRecord;
}

namespace gumo::menu::mydata {

// The save records a profile tab reads and writes (the active user's).
struct ProfileRecords {
    uint8_t* game = nullptr;        // 2048 bytes
    uint8_t* network = nullptr;     // 6640 bytes
    uint8_t* additional = nullptr;  // holds the challenge style record at 184220
};
// The game-setting store's records of the active user.
ProfileRecords ActiveProfileRecords();

inline constexpr int kHometownCount = 183;  // ids 0..182, 0 = none
inline constexpr uint32_t kOptionHometownSet = 1u << 8;
inline constexpr uint32_t kOptionDefaultDecoration = 1u << 17;
inline constexpr int kOptionRuleShift = 19;
inline constexpr std::size_t kChallengeStyleOffset = 184220;

// Hometown id (0-182) <-> picture index (0-182): ids 0-99 keep their number, id 100 is picture
// 182, ids 101-182 are pictures 100-181. Ids and pictures outside 0-182 read as 0.
int HometownIdToPicture(int id);
int HometownPictureToId(int picture);
// The neighbour of a picture in the step order of the language group (1 Japanese; 2 English;
// 3 French, German, Spanish; 4 the Chinese and Korean texts; others as 1). At an end: with wrap
// the other end, else the value stays and *hitEnd is set.
int StepHometown(int picture, bool up, int languageGroup, bool wrap, bool* hitEnd);
// The hometown id at a position of the language group's order (0..182).
int HometownOrderAt(int languageGroup, int position);

// Row values of each tab.
struct IconRows {
    int frame, picture, background;
};
IconRows LoadIconRows(const uint8_t* game);
void SaveIconRows(uint8_t* game, const IconRows& rows);

struct CharaRows {
    int character;  // 24..47
    int hometown;   // picture index
    int rule;       // 3..5
};
CharaRows LoadCharaRows(const ProfileRecords& r);
void SaveCharaRows(const ProfileRecords& r, const CharaRows& rows);

struct DecorationRows {
    int background;  // 42..82, 83 random
    int skin;        // 0..14, 15 random
    int music;       // 5..49, 50 random, 51 off
    int sounds;      // 0 on, 1 off
};
DecorationRows LoadDecorationRows(const Gumo::StyleOptionRecord& style, const DecorationItemList& list);
// Writes the rows into the four style records.
void SaveDecorationRows(const ProfileRecords& r, const DecorationRows& rows, const DecorationItemList& list);
void WriteDefaultDecoration(const ProfileRecords& r, const DecorationItemList& list);
// Whether a decoration row (0..3) may hold the value with this catalogue.
bool IsDecorationValueAllowed(int row, int value, const DecorationItemList& list);
// The background id of a background row value 42..82 (-1 for another value).
int BackgroundOfRow(int value);
// The music id of a music row value 5..49 from the catalogue, or INT32_MIN when it holds none.
int64_t MusicOfRow(int value, const DecorationItemList& list);

// The picture cell a row panel shows for a value of a row kind (0 background, 1 hometown, 2 league
// rule, 3 character, 4 icon part, 5 common short setting, 6 piece skin): the value itself, or on
// the highlighted row its lit cell: value - 42, value + 183, value - 3, value - 24, value,
// value + 2 (values below 2) or value + 48 (values 4 to 51), value + 16.
int ProfileRowCell(int kind, int value, bool lit);

}  // namespace gumo::menu::mydata

/*
 * Turns the bytes of a user's save records into the row values of the icon, character and
 * decoration tabs, and back. A tab gets the record pointers once, loads its rows from them, lets
 * the user step the values and hands the rows to the matching save function, which writes straight
 * into the records. The icon and character tabs share the 32-bit option word: the picture byte is
 * its top byte, so each character save reads the word afresh and changes only its own bits.
 * Decoration rows also depend on the catalogue, which maps music rows to ids and limits the
 * choices.
 */
#include "menus/mydata/profile_values.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "src/game/match/decoration_list.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/league_rules.h"

namespace gumo::menu::mydata {
namespace profile_values {

// Background ids in the order of the background row (row value 42 + position): the decoration
// catalogue's order.
constexpr const Gumo::i32 (&kBackgroundRow)[Gumo::kDecorationBackgroundCount] = Gumo::kDecorationBackgrounds;
constexpr int kBackgroundRowCount = Gumo::kDecorationBackgroundCount;
constexpr int kBackgroundBase = 42;
// Lies directly behind the last background, 42 + 41 = 83, so a catalogue of another size moves
// this row value.
constexpr int kBackgroundRandom = kBackgroundBase + kBackgroundRowCount;
constexpr int kSkinRandom = 15;
// List positions start at 1, so position 1 is row 5 and position 45 is row 49, just below the two
// special values.
constexpr int kMusicBase = 4;
constexpr int kMusicRandom = 50;
constexpr int kMusicOff = 51;
constexpr uint8_t kFlagBackground = 1, kFlagSkin = 2, kFlagMusic = 8;
constexpr int kDefaultBackground = 3, kDefaultMusicPosition = 6;

// Copied with memcpy because the record is a plain byte buffer, where a direct uint32_t read could
// break alignment and aliasing rules.
uint32_t OptionWord(const uint8_t* game) {
    uint32_t v;
    std::memcpy(&v, game + Gumo::kGameOptionWordOffset, 4);
    return v;
}
void SetOptionWord(uint8_t* game, uint32_t v) { std::memcpy(game + Gumo::kGameOptionWordOffset, &v, 4); }

Gumo::LeagueRecord* League(uint8_t* network) {
    return reinterpret_cast<Gumo::LeagueRecord*>(network + Gumo::kNetLeagueRecordOffset);
}

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Every style record the decoration is written into.
template <typename F>
void ForEachStyle(const ProfileRecords& r, F&& f) {
    // Each record is copied out, changed and copied back whole, so fields the callback leaves
    // alone keep their stored values. The callback runs once per record and must not rely on state
    // left from the one before.
    for (std::size_t off : {Gumo::kGameStyleClassicOffset, Gumo::kGameStyleFeverOffset, Gumo::kGameStyleThirdOffset}) {
        Gumo::StyleOptionRecord s;
        std::memcpy(&s, r.game + off, sizeof s);
        f(s);
        std::memcpy(r.game + off, &s, sizeof s);
    }
    // The challenge style lives in another save record, which may be absent; the three game styles
    // are still written then.
    if (r.additional != nullptr) {
        Gumo::StyleOptionRecord s;
        std::memcpy(&s, r.additional + kChallengeStyleOffset, sizeof s);
        f(s);
        std::memcpy(r.additional + kChallengeStyleOffset, &s, sizeof s);
    }
}

// The catalogue entry whose music-list position is the given one, or -1.
int EntryAtPosition(const DecorationItemList& list, int position) {
    // Without both catalogue arrays no position can be resolved, and callers take -1 as "no such
    // music".
    if (list.music == nullptr || list.musicListIndexes == nullptr) return -1;
    // The arrays run in parallel: musicListIndexes[i] is the position of music[i]. The first entry
    // wins if a position occurs twice.
    for (int i = 0; i < list.musicCount; ++i)
        if (static_cast<int32_t>(list.musicListIndexes[i]) == position) return i;
    return -1;
}

}  // namespace profile_values

ProfileRecords ActiveProfileRecords() {
    return {Gumo::GetGameSaveRecord(), Gumo::GetNetworkSaveRecord(), Gumo::GetAdditionalSaveRecord()};
}

int HometownIdToPicture(int id) {
    if (id < 0 || id >= kHometownCount) return 0;
    if (id < 100) return id;
    // Id 100 has its picture at the very end, so the later ids move down by one: 101 gives 100 and
    // 182 gives 181. HometownPictureToId must stay the exact inverse, or a hometown would change
    // just by being loaded and saved.
    return id == 100 ? 182 : id - 1;
}

int HometownPictureToId(int picture) {
    if (picture < 0 || picture >= kHometownCount) return 0;
    if (picture < 100) return picture;
    return picture == 182 ? 100 : picture + 1;
}

int HometownOrderAt(int languageGroup, int position) {
    // Position 0 is "no hometown" in each order, and positions out of range fall back to it as
    // well.
    if (position <= 0 || position >= kHometownCount) return 0;
    switch (languageGroup) {
        case 2:
        case 3:  // 0, 48-182, 1-47
            // Positions 1 to 135 give ids 48 to 182, and 136 to 182 give ids 1 to 47.
            return position <= 135 ? 47 + position : position - 135;
        case 4:  // 0, 167-182, 48-166, 1-47
            if (position <= 16) return 166 + position;
            // The 16 ids moved to the front push the next block back: position 17 gives id 48 and
            // position 135 gives id 166.
            if (position <= 135) return 31 + position;
            return position - 135;
        default:
            return position;
    }
}

int StepHometown(int picture, bool up, int languageGroup, bool wrap, bool* hitEnd) {
    // The orders are defined on ids while the row holds a picture, so the step converts to an id,
    // moves in the order and converts back. In group 2, picture 182 is id 100 at position 53; one
    // step up is id 101, which is picture 100.
    const int id = HometownPictureToId(picture);
    int at = 0;
    // Searches for the position instead of inverting the formulas. Each order holds an id exactly
    // once, so one position matches, and a new order needs no second table.
    for (int p = 0; p < kHometownCount; ++p)
        if (HometownOrderAt(languageGroup, p) == id) at = p;
    int next = at + (up ? 1 : -1);
    if (next < 0 || next >= kHometownCount) {
        if (!wrap) {
            // The flag is only set here, never cleared, so the caller has to reset it before the
            // step.
            if (hitEnd != nullptr) *hitEnd = true;
            return picture;
        }
        next = next < 0 ? kHometownCount - 1 : 0;
    }
    return HometownIdToPicture(HometownOrderAt(languageGroup, next));
}

IconRows LoadIconRows(const uint8_t* game) {
    // The bytes are unsigned, so only the upper limit needs checking when loading.
    return {std::min<int>(game[77], 29), std::min<int>(game[75], 155), std::min<int>(game[76], 29)};
}

void SaveIconRows(uint8_t* game, const IconRows& rows) {
    game[77] = static_cast<uint8_t>(std::clamp(rows.frame, 0, 29));
    // This byte is also bits 24 to 31 of the option word. An option word read before this call and
    // written after it would bring the old picture back.
    game[75] = static_cast<uint8_t>(std::clamp(rows.picture, 0, 155));
    game[76] = static_cast<uint8_t>(std::clamp(rows.background, 0, 29));
}

CharaRows LoadCharaRows(const ProfileRecords& r) {
    const uint32_t word = profile_values::OptionWord(r.game);
    CharaRows rows;
    rows.character = 24 + Gumo::ClampCharacterId(static_cast<int>(word & 0xFF));
    rows.hometown = HometownIdToPicture(static_cast<int>(Gumo::Online::GetRecordHometown(*profile_values::League(r.network))));
    // Two bits are taken from the word: a stored 1 gives row 3, a stored 2 gives row 4.
    switch ((word >> kOptionRuleShift) & 3) {
        case 1: rows.rule = 3; break;
        case 2: rows.rule = 4; break;
        default: rows.rule = 5; break;  // 0, and a 3 this menu never writes
    }
    return rows;
}

void SaveCharaRows(const ProfileRecords& r, const CharaRows& rows) {
    uint32_t word = profile_values::OptionWord(r.game);
    // Replaces the low byte only; the flags, the rule and the icon picture in the upper bytes
    // stay. Row 24 is stored as 0 and row 47 as 23.
    word = (word & ~0xFFu) | static_cast<uint32_t>(std::clamp(rows.character - 24, 0, 23));
    Gumo::LeagueRecord* league = profile_values::League(r.network);
    const uint32_t id = static_cast<uint32_t>(HometownPictureToId(rows.hometown));
    // Must compare before SetRecordHometown below overwrites the old id; afterwards the two would
    // be equal and the old town's list would remain. Saving the same hometown again keeps the
    // list.
    if (id != Gumo::Online::GetRecordHometown(*league)) {
        profile_values::PutU32(r.network + Gumo::kNetHometownListRowsOffset, 0);
        if (id == 0) profile_values::PutU32(r.network + Gumo::kNetHometownPositionOffset, 0);
    }
    Gumo::Online::SetRecordHometown(league, id);
    const uint32_t rule = rows.rule == 3 ? 1u : rows.rule == 4 ? 2u : 0u;
    word = (word & ~(3u << kOptionRuleShift)) | rule << kOptionRuleShift;
    // The flag follows what the league record now holds, so the two agree after a save.
    if (Gumo::Online::GetRecordHometown(*league) != 0) {
        word |= kOptionHometownSet;
    } else {
        word &= ~kOptionHometownSet;
    }
    profile_values::SetOptionWord(r.game, word);
}

int BackgroundOfRow(int value) {
    const int i = value - profile_values::kBackgroundBase;
    return i >= 0 && i < profile_values::kBackgroundRowCount ? profile_values::kBackgroundRow[i] : -1;
}

int64_t MusicOfRow(int value, const DecorationItemList& list) {
    // A music row is a list position, not an id: row 10 looks for position 6 and returns the id
    // stored beside it.
    const int e = profile_values::EntryAtPosition(list, value - profile_values::kMusicBase);
    return e < 0 ? INT32_MIN : static_cast<int32_t>(list.music[e]);
}

DecorationRows LoadDecorationRows(const Gumo::StyleOptionRecord& s, const DecorationItemList& list) {
    using namespace profile_values;
    DecorationRows rows;
    // Either mark is enough to show random: the flag bit or an id of -1. SaveDecorationRows writes
    // both.
    if ((s.randomFlags & kFlagBackground) != 0 || s.background == -1) {
        rows.background = kBackgroundRandom;
    } else {
        // A stored id that is not in the catalogue's order leaves the row on the first background.
        rows.background = kBackgroundBase;
        for (int i = 0; i < kBackgroundRowCount; ++i)
            if (kBackgroundRow[i] == s.background) rows.background = kBackgroundBase + i;
    }
    if ((s.randomFlags & kFlagSkin) != 0 || s.skin == -1) {
        rows.skin = kSkinRandom;
    } else {
        rows.skin = s.skin >= 1 && s.skin <= 14 ? s.skin : 0;
    }
    // Off is tested before random, so a record with music off shows as off even if its random bit
    // is still set.
    if (s.musicOn == 0) {
        rows.music = kMusicOff;
    } else if ((s.randomFlags & kFlagMusic) != 0) {
        rows.music = kMusicRandom;
    } else {
        rows.music = kMusicBase;
        if (s.music >= 0 && list.music != nullptr)
            for (int i = 0; i < list.musicCount; ++i)
                if (static_cast<int32_t>(list.music[i]) == s.music)
                    rows.music = kMusicBase + static_cast<int32_t>(list.musicListIndexes[i]);
        // A stored position beyond the row's range (or none) shows as the first music.
        if (rows.music < 5 || rows.music > 49) rows.music = 5;
    }
    rows.sounds = s.soundOn == 1 ? 0 : 1;
    return rows;
}

void SaveDecorationRows(const ProfileRecords& r, const DecorationRows& rows, const DecorationItemList& list) {
    using namespace profile_values;
    // Resolved once, since the id is the same for all the style records.
    const int64_t music = MusicOfRow(rows.music, list);
    ForEachStyle(r, [&](Gumo::StyleOptionRecord& s) {
        // These three are reset on each save, whether or not a row is set to random.
        s.randomBackground = -1;
        s.randomSkin = -1;
        s.randomMusic = -1;
        if (rows.skin == kSkinRandom) {
            s.skin = -1;
            s.randomFlags |= kFlagSkin;
        } else {
            s.skin = static_cast<int16_t>(std::clamp(rows.skin, 0, 14));
            s.randomFlags &= static_cast<uint8_t>(~kFlagSkin);
        }
        if (rows.background == kBackgroundRandom) {
            s.background = -1;
            s.randomFlags |= kFlagBackground;
        } else {
            const int id = BackgroundOfRow(rows.background);
            // A row value outside 42 to 82 that is not the random one is stored as background 3.
            s.background = static_cast<int16_t>(id < 0 ? kDefaultBackground : id);
            s.randomFlags &= static_cast<uint8_t>(~kFlagBackground);
        }
        if (rows.music == kMusicRandom) {
            s.randomFlags |= kFlagMusic;
            s.musicOn = 1;
            s.music = -1;
        } else if (rows.music == kMusicOff) {
            s.musicOn = 0;
            s.randomFlags &= static_cast<uint8_t>(~kFlagMusic);
            s.music = -1;
        } else {
            s.randomFlags &= static_cast<uint8_t>(~kFlagMusic);
            s.musicOn = 1;
            // If the catalogue has no music at this position, each record keeps the id it had,
            // while music is still switched on.
            if (music != INT32_MIN) s.music = static_cast<int32_t>(music);
        }
        s.soundOn = rows.sounds == 0 ? 1 : 0;
    });
}

// Sets the default look in the style records. It does not touch kOptionDefaultDecoration, so
// marking the default as written is left to the caller.
void WriteDefaultDecoration(const ProfileRecords& r, const DecorationItemList& list) {
    using namespace profile_values;
    const int e = EntryAtPosition(list, kDefaultMusicPosition);
    ForEachStyle(r, [&](Gumo::StyleOptionRecord& s) {
        s.background = kDefaultBackground;
        s.skin = 0;
        s.randomFlags &= static_cast<uint8_t>(~kFlagMusic);
        s.musicOn = 1;
        // A catalogue without position 6 leaves the stored music id unchanged.
        if (e >= 0) s.music = static_cast<int32_t>(list.music[e]);
        s.soundOn = 1;
    });
}

bool IsDecorationValueAllowed(int row, int value, const DecorationItemList& list) {
    using namespace profile_values;
    switch (row) {
        case 0: {
            // Random needs no catalogue entry, so it is accepted even with an empty or absent
            // list.
            if (value == kBackgroundRandom) return true;
            const int id = BackgroundOfRow(value);
            if (id < 0 || list.backgrounds == nullptr) return false;
            for (int i = 0; i < list.backgroundCount; ++i)
                if (static_cast<int>(list.backgrounds[i]) == id) return true;
            return false;
        }
        case 1:
            if (value == kSkinRandom) return true;
            if (list.skins == nullptr) return false;
            for (int i = 0; i < list.skinCount; ++i)
                if (static_cast<int>(list.skins[i]) == value) return true;
            return false;
        case 2:
            // Tested before the position lookup, which would otherwise read 50 and 51 as positions
            // 46 and 47.
            if (value == kMusicRandom || value == kMusicOff) return true;
            return EntryAtPosition(list, value - kMusicBase) >= 0;
        default:
            return true;
    }
}

int ProfileRowCell(int kind, int value, bool lit) {
    if (!lit) return value;
    switch (kind) {
        case 0: return value - 42;
        case 1: return value + 183;
        case 2: return value - 3;
        case 3: return value - 24;
        case 5:
            // Kind 5 keeps its lit cells in two places: 0 and 1 light as 2 and 3, while 4 to 51
            // light as 52 to 99. Values 2 and 3 are already lit cells and stay as they are.
            if (value < 2) return value + 2;
            return value >= 4 && value <= 51 ? value + 48 : value;
        case 6: return value + 16;
        default: return value;
    }
}

}  // namespace gumo::menu::mydata

/*
 * Turns a raw room record into checked values, and checked values into the strings the screens and
 * logs show. ParseRoomRecord copies the bytes, passes them through CheckRoomRecord and only then
 * hands them out. The text functions need nothing but their arguments. The rule summary also
 * depends on the rule module's shared list: RoomRuleSummary resets it and fills the states, then
 * RuleSummaryLines walks list and states together.
 */
#include "menus/online/room_record.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace gumo::menu::online {
namespace room_record {

namespace On = Gumo::Online;

constexpr const char* kItemLabels[On::kRuleItemIds] = {
    "Wins per set", "Quick drop", "Spare", "Margin time", "Chain bonus", "Target points",
    "Pieces to pop", "Gauge step", "Fever start", "Sets to win", "Boost"};
// One more name than kRoomTags, because tag 0 has an entry of its own.
constexpr const char* kTagNames[kRoomTags + 1] = {"All rooms", "Beginners", "Casual", "Serious", "Practice", "Friends"};

}  // namespace room_record

void CheckRoomRecord(Gumo::Online::RoomInfo* room) {
    if (room == nullptr) return;
    Gumo::Online::ClampRoomInfo(room);
    // Reads the limit as ClampRoomInfo left it, so it has to follow that call. A count of 7 with a
    // limit of 4 becomes 4.
    room->memberCount = static_cast<uint8_t>(std::min<uint32_t>(room->memberCount, room->memberLimit));
    if (room->roomTag > kRoomTags) room->roomTag = 0;
    room->latencyFilter &= 0x30;
    room->isPrivate = room->isPrivate != 0 ? 1 : 0;
    if (room->iconCharacter >= kRoomIconCharacters) room->iconCharacter = 0;
    if (room->iconFrame >= kRoomIconParts) room->iconFrame = 0;
    if (room->iconBackground >= kRoomIconParts) room->iconBackground = 0;
    if (room->distanceClass > 2) room->distanceClass = 2;
}

bool ParseRoomRecord(const uint8_t* data, size_t size, Gumo::Online::RoomInfo* out) {
    if (data == nullptr || out == nullptr || size != sizeof(Gumo::Online::RoomInfo)) return false;
    // Work happens on a local copy: `out` stays untouched on a refusal and never holds unchecked
    // values, and memcpy lets `data` have any alignment.
    Gumo::Online::RoomInfo r{};
    std::memcpy(&r, data, sizeof r);
    CheckRoomRecord(&r);
    *out = r;
    return true;
}

uint32_t RoomLatencyLevel(const Gumo::Online::RoomInfo& room) { return (room.latencyFilter >> 4) & 3u; }

std::string RoomPeopleText(uint32_t count, uint32_t limit) {
    // Both numbers are kept to one digit, so the text is three characters long. A count above the
    // limit is still printed, as in "5/4".
    if (limit < 1 || limit > 9 || count >= 10) return {};
    char buf[8];
    std::snprintf(buf, sizeof buf, "%u/%u", count, limit);
    return buf;
}

std::u16string RoomTitle(const Gumo::Online::RoomInfo& room, size_t maxChars) {
    std::u16string s;
    constexpr size_t kTitleUnits = sizeof(room.title) / sizeof(room.title[0]);
    for (size_t i = 0; i < kTitleUnits && i < maxChars && room.title[i] != 0; ++i) {
        const char16_t c = room.title[i];
        s.push_back(c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) ? u'?' : c);
    }
    return s;
}

std::string RoomTitleText(const Gumo::Online::RoomInfo& room, size_t maxChars) {
    std::string s;
    for (size_t i = 0; i < 18 && i < maxChars && room.title[i] != 0; ++i) {
        const char16_t c = room.title[i];
        // The row fonts hold printable ASCII; anything else shows as '?'.
        s.push_back(c >= 0x20 && c < 0x7F && c != '#' ? static_cast<char>(c) : '?');
    }
    return s;
}

const char* RoomTagName(uint32_t tag) { return room_record::kTagNames[tag <= kRoomTags ? tag : 0]; }
const char* RoomRuleTypeName(uint32_t ruleType) { return ruleType == 1 ? "Fever rule" : "Classic rule"; }

std::string RoomNumberText(uint64_t number) {
    char16_t text[18];
    Gumo::Online::FormatRoomNumber(number, text);
    std::string s;
    // The digits and hyphens are ASCII, so narrowing each unit to char loses nothing. Fourteen
    // digits, three hyphens and the terminator fill the 18 units.
    for (size_t i = 0; i < 18 && text[i] != 0; ++i) s.push_back(static_cast<char>(text[i]));
    return s;
}

uint64_t RoomNumberFromText(const char16_t* text) {
    uint64_t n = 0;
    for (int32_t i = 0; text != nullptr && text[i] != 0 && i < kRoomNumberDigits; ++i) {
        if (text[i] < u'0' || text[i] > u'9') break;
        // At most 14 digits get here, so the sum stays below 10^14 and cannot overflow. "12a4"
        // gives 12; null or empty text gives 0.
        n = n * 10 + static_cast<uint64_t>(text[i] - u'0');
    }
    return n;
}

const char* RuleItemLabel(int32_t item) {
    return item >= 0 && item < Gumo::Online::kRuleItemIds ? room_record::kItemLabels[item] : "";
}

// Only kind 3 turns a value into words, and for items 1 and 10 a value of 0 reads "On". Items 4
// and 9 ignore the value. Keep the cases in step with RuleValueShown, which makes the same choice
// for the screens.
std::string RuleValueText(int32_t item, uint32_t kind, int32_t value) {
    if (kind != 3) return std::to_string(value);
    switch (item) {
        case 1:
        case 10:
            return value == 0 ? "On" : "Off";
        case 4:
            return "None";
        case 9:
            return "1";
        default:
            return std::to_string(value);
    }
}

// Both outputs are written before any return, so the caller gets a plain number unless a case
// below replaces it.
void RuleValueShown(int32_t item, uint32_t kind, int32_t value, int32_t* word, int32_t* number) {
    *word = kRuleWordNumber;
    *number = value;
    if (kind != 3) return;
    switch (item) {
        case 1:
        case 10:
            *word = value == 0 ? kRuleWordOn : kRuleWordOff;
            break;
        case 4:
            *word = kRuleWordNone;
            break;
        case 9:
            *number = 1;
            break;
        default:
            break;
    }
}

std::vector<RuleLine> RuleSummaryLines(const Gumo::Online::ClubRuleItemState* states, bool hideValues) {
    namespace On = Gumo::Online;
    std::vector<RuleLine> lines;
    const On::ClubRuleListEntry* list = On::GetClubRuleList();
    const uint32_t count = On::GetClubRuleItemCount();
    for (uint32_t p = 0; p < count && p < static_cast<uint32_t>(On::kRuleListMax); ++p) {
        // A skipped entry still uses up its position, since `states` is indexed by list position
        // and not by output line. With entry 1 hidden, the second line reads states[2].
        if (list[p].hidden != 0) continue;
        On::ClubRuleItem e{};
        On::GetClubRuleItem(&e, list[p].entry);
        RuleLine line;
        line.item = e.id;
        line.label = RuleItemLabel(e.id);
        line.value = hideValues ? "-" : RuleValueText(e.id, static_cast<uint32_t>(e.kind), states[p].value);
        if (hideValues) {
            line.word = kRuleWordHidden;
        } else {
            RuleValueShown(e.id, static_cast<uint32_t>(e.kind), states[p].value, &line.word, &line.number);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<RuleLine> RoomRuleSummary(const Gumo::Online::RoomInfo& room, bool hideValues) {
    namespace On = Gumo::Online;
    // The check edits in place, so it runs on a copy and the caller's record stays as it was.
    On::RoomInfo r = room;
    CheckRoomRecord(&r);
    // The list must match the record's rule type before RuleSummaryLines reads it through
    // GetClubRuleList.
    On::ResetClubRuleSettings(r.ruleType, true);
    On::ClubRuleItemState states[On::kRuleStates] = {};
    On::InitClubRuleStates(states);
    On::ReadClubRuleValues(r, states);
    return RuleSummaryLines(states, hideValues);
}

std::string JoinRuleLines(const std::vector<RuleLine>& lines) {
    std::string s;
    for (const RuleLine& l : lines) {
        if (!s.empty()) s += ", ";
        s += l.label + " " + l.value;
    }
    return s;
}

}  // namespace gumo::menu::online

// Room records as the room screens show them: the check of a record that came from another
// machine, the text of a room row, and the rule summary of a room (one label and one value per
// item of the information panel).
//
// Rules:
// - CheckRoomRecord is the one gate for outside records: after it every field is in range (title
//   terminated, rule type 0/1, member limit 2..4, member count 0..limit, tag 0..5, latency filter
//   0..3 in bits 4-5 only, private 0/1, icon parts within their tables, distance class 0..2, rule
//   values within their items' ranges), so rows, panels and the match rules may use them as is.
// - ParseRoomRecord accepts exactly 76 bytes.
// - Pure functions; RoomRuleSummary resets the rule module's working list for the record's rule
//   type (as every screen that shows rules does). Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/game/online/room_info.h"

namespace gumo::menu::online {

constexpr uint32_t kRoomIconCharacters = 156;
constexpr uint32_t kRoomIconParts = 30;
constexpr uint32_t kRoomTags = 5;

void CheckRoomRecord(Gumo::Online::RoomInfo* room);
bool ParseRoomRecord(const uint8_t* data, size_t size, Gumo::Online::RoomInfo* out);

// The latency filter level of a record: 0 none, 1..3.
uint32_t RoomLatencyLevel(const Gumo::Online::RoomInfo& room);
// "3/4" for a limit of 1..9 and a count below 10, else empty.
std::string RoomPeopleText(uint32_t count, uint32_t limit);
// The room's title as it is shown (in the run-time glyph font, any script it covers), cut at
// `maxChars` characters; control characters and lone surrogate halves show as '?'.
std::u16string RoomTitle(const Gumo::Online::RoomInfo& room, size_t maxChars);
// The room's title as ASCII-safe UTF-8, cut at `maxChars` characters (logs).
std::string RoomTitleText(const Gumo::Online::RoomInfo& room, size_t maxChars);
// The name of a tag (0 none, 1..5) and of a rule type.
const char* RoomTagName(uint32_t tag);
const char* RoomRuleTypeName(uint32_t ruleType);
// "00-0000-0000-0042" for a room number, "-" for 0.
std::string RoomNumberText(uint64_t number);
// The decimal value of a typed room number: its first 14 characters, up to the first non-digit.
constexpr int32_t kRoomNumberDigits = 14;
uint64_t RoomNumberFromText(const char16_t* text);

// One line of a rule summary.
struct RuleLine {
    int32_t item = -1;
    // What the value shows: a word of the room screens' table (kRuleWordOn, Off, None), a number
    // (kRuleWordNumber with `number`), or nothing (kRuleWordHidden, no room listed).
    int32_t word = -1;
    int32_t number = 0;
    std::string label, value;  // English, for logs
};
constexpr int32_t kRuleWordHidden = -2, kRuleWordNumber = -1, kRuleWordOn = 0, kRuleWordOff = 1, kRuleWordNone = 2;
// The word or number a displayed value shows (as RuleLine's word and number).
void RuleValueShown(int32_t item, uint32_t kind, int32_t value, int32_t* word, int32_t* number);
// The label of a rule item and the text of a displayed value (kind 3: the item's text choice).
const char* RuleItemLabel(int32_t item);
std::string RuleValueText(int32_t item, uint32_t kind, int32_t value);
// The lines of the items a rule type shows in the information panel (7 classic, 8 fever) for the
// states given; `hideValues` shows "-" for every value (no room listed).
std::vector<RuleLine> RuleSummaryLines(const Gumo::Online::ClubRuleItemState* states, bool hideValues);
// The same for a room record: its stored values read into fresh states.
std::vector<RuleLine> RoomRuleSummary(const Gumo::Online::RoomInfo& room, bool hideValues);
// One line per summary: "Label value, Label value, ..." (logs and tests).
std::string JoinRuleLines(const std::vector<RuleLine>& lines);

}  // namespace gumo::menu::online

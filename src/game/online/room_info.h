// The room record and the room rules.
//
// A room is a store lobby made with a rule type (0 classic, 1 fever: the reverse of the
// game-setting rule kind), a member limit, a tag, options and a set of rule values. Everything
// other players need travels in the 76-byte RoomInfo, kept as the lobby data "roominfo".
//
// Rule items. Each editable item has a table entry {id, display kind, max, min, default, step,
// previous entry, next entry}; items 4 and 9 have a range in two parts (a text choice, then
// numbers), chained through entries 12 and 13. A rule type lists its items in panel order (8
// classic, 9 fever). What a room record carries of an item is its stored value: the value's
// distance from the first entry's minimum along the chain. ApplyClubRuleToGame turns the stored
// values of the current room into the rule settings of the match.
//
// Rules of this module:
// - One module state for the program (working table, list, count, show-kinds flag, an own state
//   array, the current room record); main thread only. The working table and list are valid after
//   the first ResetClubRuleSettings; each screen calls it again for the rule type it shows.
// - Outside input: a room record comes from another player's lobby. SetClubRoomInfo clamps every
//   rule value to its item's stored range, forces the title's terminator and brings the member
//   limit into 2..4, so ApplyClubRuleToGame never sees a value the item cannot hold.
// - List positions outside 0..10 read as -1 and are never written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Online {

struct RoomInfo {
  char16_t title[18];  // 0: the owner's persona name, terminated
  u8 ruleType;         // 36: 0 classic, 1 fever
  u8 memberLimit;      // 37: 2..4
  u8 memberCount;      // 38
  u8 roomTag;          // 39: tag + 1, 0 none
  u8 latencyFilter;    // 40: bits 4-5: 0 none, 1..3 for signal level 2..4
  u8 iconCharacter;    // 41
  u8 iconFrame;        // 42
  u8 iconBackground;   // 43
  u8 isPrivate;        // 44
  u8 reserved45[9];
  u8 ruleValues[12];   // 54..65, laid out by rule type
  u16 ownerCountry;    // 66: row of the region table
  u8 valueOrder;       // 68: 0 little-endian u16 rule values, 1 swapped by a league lobby
  u8 reserved69[3];
  u32 distanceClass;   // 72: set by the reader
};
static_assert(sizeof(RoomInfo) == 76);
static_assert(offsetof(RoomInfo, ruleValues) == 54 && offsetof(RoomInfo, ownerCountry) == 66);

constexpr int kRuleItemIds = 11;      // items 0..10
constexpr int kRuleTableEntries = 14;
constexpr int kRuleListMax = 9;
constexpr int kRuleStates = 11;

struct ClubRuleItem {
  i32 id;
  i32 kind;  // 0..2 a number, 3 a text choice
  i32 max;
  i32 min;
  i32 defaultValue;  // -1 none
  i32 step;
  i32 previous;      // entry index, -1 none
  i32 next;
};

struct ClubRuleListEntry {
  i32 entry;   // the table entry the item stands on
  i32 hidden;  // 1: not shown in the information panel
  i32 panel;   // 0 play panel, 1 game panel
};

struct ClubRuleItemState {
  i32 min;
  i32 value;
  i32 max;
  i32 step;
};

// Selectors of the list queries.
enum ClubRuleSelector : u32 { kSelectInfo = 1, kSelectPlay = 2, kSelectGame = 3 };

// Bytes 36..67 of a record: rule type, limit, member count 1, tag, latency, icons and private 0,
// bytes 45..52 0, owner country 0, and the rule values from the local settings of the rule type in
// the settings' own numbers. Bytes 53 and 68..75 are left alone.
void InitRoomRule(RoomInfo* info, u8 ruleType, u8 memberLimit);
// When byte 68 differs from order: swaps the bytes of the two u16 rule values and stores order.
void SwapRoomInfoValues(RoomInfo* info, u8 order);

void ResetClubRuleSettings(u32 ruleType, bool showKinds);
u32 GetClubRuleItemCount();
const ClubRuleListEntry* GetClubRuleList();
void GetClubRuleItem(ClubRuleItem* out, i32 entry);
u32 CountClubRuleItems(u32 ruleType, u32 selector);
// Zero-fills out[capacity] and writes the matching positions of the working list.
u32 GetClubRuleListPositions(u32 selector, u32* out, u32 capacity);
i32 FindClubRuleListPosition(u32 ruleType, u32 selector, u32 n);
const u32* GetClubRuleDisplayKinds();
bool IsClubRuleKindShown();
// Sets every listed item's state from its current entry (min, min, max, step), then the default.
void InitClubRuleStates(ClubRuleItemState* states);
i32 GetClubRuleStoredValue(const ClubRuleItemState* states, i32 position);
void SetClubRuleStoredValue(ClubRuleItemState* states, i32 position, i32 stored);
// The stored value of the first listed item that carries the id; 0 when none does.
i32 GetClubRuleStoredValueById(const ClubRuleItemState* states, i32 itemId);
bool StepClubRuleChain(i32 position, bool forward);
void JumpClubRuleChainEnd(ClubRuleItemState* states, ClubRuleItem* scratch, i32 position, bool toLast);

// What a step of a value did.
enum class RuleStep { kChanged, kMoved, kAtEnd, kWrapped };
// One step up or down of the item at a position; a value at the end of its chain wraps only on a
// fresh press (not a key repeat).
RuleStep StepClubRuleValue(ClubRuleItemState* states, i32 position, bool up, bool freshPress);

void LoadClubRuleStates(ClubRuleItemState* destination, const ClubRuleItemState* source);
void StoreClubRuleStates(const ClubRuleItemState* source, ClubRuleItemState* destination);
u32 SaveClubRuleList(u32* kinds, i32* entries);
void RestoreClubRuleList(const u32* kinds, const i32* entries, u32 count);

// The game value of a stored value (items 2 and ids above 10 give the fallback).
i32 MapClubRuleValue(i32 itemId, i32 stored, i32 fallback);
// 1 -> 0 (classic), 2 -> 1 (fever), anything else -> 2 (none).
u32 RoomRuleTypeFromChoice(u32 choice);
// Brings a record from another machine into range: the title's terminator, rule type 0/1, member
// limit 2..4, the u16 values in little-endian order and every rule value within its item's range.
void ClampRoomInfo(RoomInfo* info);
// The edit states of the current working list from a record's stored values (the list must be
// reset for the record's rule type first).
void ReadClubRuleValues(const RoomInfo& info, ClubRuleItemState* states);
// Takes a room record as the current room (checked as described above); rule type + 1.
u32 SetClubRoomInfo(const RoomInfo& info);
const RoomInfo& GetClubRoomInfo();
// The rule settings of the current room's rule type from its defaults and the room's values.
void ApplyClubRuleToGame();
// The stored rule values of a record written as items (the room making screen's last step): the
// stored value of every listed item of the current working list at its place in the record.
void WriteClubRuleValues(RoomInfo* info, const ClubRuleItemState* states);

// Anchor and motion names of the room screens' rule panels.
const char* GetClubRulePanelAnchor(u32 ruleType, u32 selector);
const char* GetClubRuleInMotion(u32 ruleType);
const char* GetClubRuleOnMotion(u32 ruleType);
// The row anchors of a panel and their count (null and 0 for another selector).
const char* const* GetClubRuleRowAnchors(u32 ruleType, u32 selector, u32* count);

// The room number's 18-unit text: "-" for 0, else 14 zero-padded digits in groups of 2, 4, 4, 4
// joined by "-". A number of more than 14 digits keeps its last 14.
void FormatRoomNumber(std::uint64_t number, char16_t out[18]);

}  // namespace Gumo::Online

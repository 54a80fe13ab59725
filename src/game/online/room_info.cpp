/*
 * Converts the rule settings of a room between three forms: the compact stored values inside a
 * RoomInfo record, the editable states of a settings list, and the game's mode settings. A stored
 * value counts from 0 at the start of an item's chain of table entries, and the slot tables say at
 * which byte offset each item lives. One shared Module holds the live table, the list with each
 * row's current entry, a saved set of states and the current room. ResetClubRuleSettings has to
 * select the rule type before states are initialised, read from a record or written to one,
 * because those steps go through the live list. SetClubRoomInfo clamps and keeps a room, and
 * ApplyClubRuleToGame then hands its values to the game.
 */
#include "src/game/online/room_info.h"

#include <algorithm>
#include <cstring>

#include "src/system/core/bytes.h"

namespace Gumo::Online {
namespace {

using gumo::bytes::Le16;
using gumo::bytes::PutLe16;

// Rows 0 to 10 carry their own index as item id; rows 11 to 13 are further entries for items 1, 4
// and 9. The last two columns link a chain backward and forward: row 4 covers only the value 3 and
// leads to row 12 with 2..20, and row 12 points back to row 4.
constexpr ClubRuleItem kItemTable[kRuleTableEntries] = {
    {0, 2, 100, 1, 2, 1, -1, -1},   {1, 3, 1, 0, 1, 1, -1, -1},     {2, 3, 1, 0, -1, 1, -1, -1},
    {3, 2, 256, 0, 96, 32, -1, -1}, {4, 3, 3, 3, -1, 1, -1, 12},    {5, 2, 990, 10, 70, 10, -1, -1},
    {6, 0, 6, 2, 4, 1, -1, -1},     {7, 1, 10, 0, 1, 1, -1, -1},    {8, 2, 100, 0, 100, 10, -1, -1},
    {9, 3, 3, 3, -1, 1, -1, 13},    {10, 3, 1, 0, 1, 1, -1, -1},    {1, 3, 1, 0, -1, 1, 1, -1},
    {4, 1, 20, 2, -1, 1, 4, -1},    {9, 1, 99, 2, -1, 1, 9, -1},
};

// Each row names a table entry, then whether the info selection hides it, then its panel. The row
// for item 1 is the hidden one, so the info selection has 7 of these 8 rows.
constexpr ClubRuleListEntry kClassicList[8] = {
    {9, 0, 0}, {0, 0, 0}, {1, 1, 0}, {10, 0, 0}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1},
};
constexpr ClubRuleListEntry kFeverList[9] = {
    {9, 0, 0}, {0, 0, 0}, {1, 1, 0}, {10, 0, 0}, {7, 0, 1}, {8, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1},
};

// Where a rule type keeps each item's stored value in the record.
struct ValueSlot {
  i32 item;
  u32 offset;
  u32 size;
};
// Items 3 and 5 take two bytes because their stored values reach 256 and 980. The offsets must
// agree with those written out in InitRoomRule, SwapRoomInfoValues and ApplyClubRuleToGame.
constexpr ValueSlot kClassicSlots[8] = {{1, 54, 1}, {10, 55, 1}, {4, 56, 1}, {6, 57, 1},
                                        {0, 58, 1}, {9, 59, 1},  {3, 60, 2}, {5, 62, 2}};
constexpr ValueSlot kFeverSlots[9] = {{1, 54, 1}, {10, 55, 1}, {4, 56, 1}, {7, 57, 1}, {8, 58, 1},
                                      {0, 59, 1}, {9, 60, 1},  {3, 62, 2}, {5, 64, 2}};

bool IsFever(u32 ruleType) { return ruleType == 1; }
const ClubRuleListEntry* ConstList(u32 ruleType, u32* count) {
  *count = IsFever(ruleType) ? 9 : 8;
  return IsFever(ruleType) ? kFeverList : kClassicList;
}
const ValueSlot* Slots(u32 ruleType, u32* count) {
  *count = IsFever(ruleType) ? 9 : 8;
  return IsFever(ruleType) ? kFeverSlots : kClassicSlots;
}

// The constant table with the values of a rule type applied.
void BuildTable(ClubRuleItem* t, u32 ruleType) {
  std::memcpy(t, kItemTable, sizeof kItemTable);
  t[3].max = 256;
  t[3].min = 0;
  t[12].max = 20;
  t[12].min = 2;
  t[12].defaultValue = 1;
  t[5].max = 990;
  t[5].min = 10;
  if (IsFever(ruleType)) {
    t[3].defaultValue = 192;
    t[5].defaultValue = 120;
    t[7].max = 2;
    t[7].min = 0;
    t[7].defaultValue = 1;
    t[8].max = 200;
    t[8].min = 0;
    t[8].defaultValue = 100;
  } else {
    t[3].defaultValue = 96;
    t[5].defaultValue = 70;
    t[6].max = 6;
    t[6].min = 2;
    t[6].defaultValue = 4;
  }
}

// The largest stored value of an item under a table: the whole chain's span less one.
i32 StoredLimit(const ClubRuleItem* t, i32 item) {
  i32 total = 0;
  for (i32 e = item; e >= 0 && e < kRuleTableEntries; e = t[e].next) total += t[e].max - t[e].min + 1;
  return std::max(total - 1, 0);
}

// The state shared by the functions below, built on first use with the classic table and list, so
// the list is usable before any reset.
struct Module {
  ClubRuleItem table[kRuleTableEntries];
  ClubRuleListEntry list[kRuleListMax];
  u32 count = 0;
  u32 kinds[kRuleListMax] = {};
  bool showKinds = false;
  ClubRuleItemState states[kRuleStates] = {};
  RoomInfo room{};
  Module() {
    BuildTable(table, 0);
    std::memcpy(list, kClassicList, sizeof kClassicList);
    count = 8;
  }
};
Module& M() {
  static Module m;
  return m;
}

// The state arrays hold kRuleStates elements, while the live list may be shorter; the stored-value
// functions check both limits.
bool ValidPosition(i32 position) { return position >= 0 && position < kRuleStates; }
bool ListedPosition(i32 position) { return position >= 0 && static_cast<u32>(position) < M().count; }
const ClubRuleItem& EntryAt(i32 position) { return M().table[M().list[position].entry]; }

void SetState(ClubRuleItemState* s, const ClubRuleItem& e, i32 value) {
  s->min = e.min;
  s->value = value;
  s->max = e.max;
  s->step = e.step;
}

// The first entry of a listed item's chain.
i32 FirstEntry(i32 entry) {
  while (M().table[entry].previous >= 0) entry = M().table[entry].previous;
  return entry;
}

bool Matches(const ClubRuleListEntry& e, u32 selector) {
  switch (selector) {
    case kSelectInfo: return e.hidden == 0;
    case kSelectPlay: return e.panel == 0;
    case kSelectGame: return e.panel == 1;
    default: return true;
  }
}

}  // namespace

// Fills a record for a new room from the current mode settings, with the creator as its one
// member. Fields not set here, such as title and valueOrder, keep what the caller put in them.
void InitRoomRule(RoomInfo* info, u8 ruleType, u8 memberLimit) {
  info->ruleType = ruleType;
  info->memberLimit = memberLimit;
  info->memberCount = 1;
  info->roomTag = 0;
  info->latencyFilter = 0;
  info->iconCharacter = info->iconFrame = info->iconBackground = 0;
  info->isPrivate = 0;
  std::memset(info->reserved45, 0, 8);  // 45..52; byte 53 is left alone
  info->ownerCountry = 0;
  u8* v = reinterpret_cast<u8*>(info);
  if (ruleType == 0) {
    const Gumo2ModeSetting& s = *GetGumo2ModeSetting();
    // The two switches are stored inverted: byte 0 stands for a setting that is on.
    // MapClubRuleValue and ApplyClubRuleToGame turn them back.
    v[54] = s.quickDrop == 0 ? 1 : 0;
    v[55] = s.boost == 0 ? 1 : 0;
    v[56] = s.minimumChain;
    v[57] = s.eraseCount;
    v[58] = s.winsToTakeSet;
    v[59] = s.setsToWin;
    PutLe16(v + 60, s.marginTime);
    PutLe16(v + 62, s.targetPoints);
  } else {
    const FeverModeSetting& s = *GetFeverModeSetting();
    v[54] = s.quickDrop == 0 ? 1 : 0;
    v[55] = s.boost == 0 ? 1 : 0;
    v[56] = s.minimumChain;
    v[57] = s.feverGain;
    v[58] = s.feverPowerPercent;
    v[59] = s.winsToTakeSet;
    v[60] = s.setsToWin;
    PutLe16(v + 62, s.marginTime);
    PutLe16(v + 64, s.targetPoints);
  }
}

// Exchanges the bytes of the two 16-bit values and notes the new order, so a second call with the
// same order does nothing. ruleType must already be valid, as it decides whether the pair starts
// at 60 or 62.
void SwapRoomInfoValues(RoomInfo* info, u8 order) {
  if (info->valueOrder == order) return;
  u8* v = reinterpret_cast<u8*>(info);
  const u32 first = IsFever(info->ruleType) ? 62 : 60;
  for (u32 at : {first, first + 2}) std::swap(v[at], v[at + 1]);
  info->valueOrder = order;
}

// Rebuilds table and list, which puts each chain back on its first entry. States held by the
// caller are not touched and still carry the old limits until they are initialised again.
void ResetClubRuleSettings(u32 ruleType, bool showKinds) {
  Module& m = M();
  BuildTable(m.table, ruleType);
  u32 count;
  const ClubRuleListEntry* list = ConstList(ruleType, &count);
  std::memcpy(m.list, list, count * sizeof *list);
  m.count = count;
  m.showKinds = showKinds;
}

u32 GetClubRuleItemCount() { return M().count; }
const ClubRuleListEntry* GetClubRuleList() { return M().list; }

// An entry out of range leaves *out unchanged.
void GetClubRuleItem(ClubRuleItem* out, i32 entry) {
  if (entry >= 0 && entry < kRuleTableEntries) *out = M().table[entry];
}

u32 CountClubRuleItems(u32 ruleType, u32 selector) {
  u32 count;
  const ClubRuleListEntry* list = ConstList(ruleType, &count);
  u32 n = 0;
  for (u32 i = 0; i < count; ++i)
    if (Matches(list[i], selector)) ++n;
  return n;
}

// Positions refer to the live list. Unused elements of out are 0, which is also a real position,
// so only the returned count tells how many are meaningful.
u32 GetClubRuleListPositions(u32 selector, u32* out, u32 capacity) {
  std::fill(out, out + capacity, 0u);
  u32 n = 0;
  for (u32 i = 0; i < M().count && n < capacity; ++i)
    if (Matches(M().list[i], selector)) out[n++] = i;
  return n;
}

// n counts from 0 among the matching rows: the first kSelectGame row is position 4 in both lists.
// Other selectors and an n past the last match give -1.
i32 FindClubRuleListPosition(u32 ruleType, u32 selector, u32 n) {
  if (selector != kSelectPlay && selector != kSelectGame) return -1;
  u32 count;
  const ClubRuleListEntry* list = ConstList(ruleType, &count);
  u32 seen = 0;
  for (u32 i = 0; i < count; ++i) {
    if (!Matches(list[i], selector)) continue;
    if (seen++ == n) return static_cast<i32>(i);
  }
  return -1;
}

// The result points into the module and is rewritten by the next call. While kinds are not shown,
// each row reports 3 instead of its own kind.
const u32* GetClubRuleDisplayKinds() {
  Module& m = M();
  for (u32 i = 0; i < m.count; ++i) m.kinds[i] = m.showKinds ? static_cast<u32>(m.table[m.list[i].entry].kind) : 3u;
  return m.kinds;
}

bool IsClubRuleKindShown() { return M().showKinds; }

void InitClubRuleStates(ClubRuleItemState* states) {
  for (u32 i = 0; i < M().count; ++i) {
    const ClubRuleItem& e = EntryAt(static_cast<i32>(i));
    // A default of -1 means the entry has none, so the state starts at the minimum: item 4 starts
    // at 3 from row 4.
    SetState(&states[i], e, e.defaultValue != -1 ? e.defaultValue : e.min);
  }
}

// Takes the distance from the current entry's minimum and adds the full span of each earlier
// entry. For item 4 standing on row 12 with value 5 that is 5 - 2 = 3 plus 1 for row 4, so 4. An
// unlisted position gives -1.
i32 GetClubRuleStoredValue(const ClubRuleItemState* states, i32 position) {
  if (!ValidPosition(position) || !ListedPosition(position)) return -1;
  i32 entry = M().list[position].entry;
  i32 stored = states[position].value - M().table[entry].min;
  for (i32 p = M().table[entry].previous; p >= 0; p = M().table[p].previous) stored += M().table[p].max - M().table[p].min + 1;
  return stored;
}

// The inverse of GetClubRuleStoredValue, which also moves the live list to the entry that holds
// the value. Stored 4 for item 4 uses up the single value of row 4, leaves 3, and lands on row 12
// at 2 + 3 = 5. Negative input counts as 0.
void SetClubRuleStoredValue(ClubRuleItemState* states, i32 position, i32 stored) {
  if (!ValidPosition(position) || !ListedPosition(position)) return;
  Module& m = M();
  i32 entry = FirstEntry(m.list[position].entry);
  m.list[position].entry = entry;
  ClubRuleItemState& s = states[position];
  SetState(&s, m.table[entry], m.table[entry].min);
  stored = std::max(stored, 0);
  while (stored > m.table[entry].max - m.table[entry].min) {
    stored -= m.table[entry].max - m.table[entry].min + 1;
    const i32 next = m.table[entry].next;
    // The value lies beyond the whole chain, so it stops at the last entry's maximum.
    if (next < 0) {
      s.value = s.max;
      return;
    }
    entry = next;
    m.list[position].entry = entry;
    SetState(&s, m.table[entry], m.table[entry].min);
    s.step = 1;
  }
  s.value = m.table[entry].min + stored;
}

// Entries of one chain share their id, so the item is found wherever its row stands in the chain.
// An item missing from the live list gives 0.
i32 GetClubRuleStoredValueById(const ClubRuleItemState* states, i32 itemId) {
  for (u32 i = 0; i < M().count; ++i)
    if (EntryAt(static_cast<i32>(i)).id == itemId) return GetClubRuleStoredValue(states, static_cast<i32>(i));
  return 0;
}

// Only the list row moves; the caller must then refresh the state, or its limits and value would
// belong to the entry just left.
bool StepClubRuleChain(i32 position, bool forward) {
  if (!ListedPosition(position)) return false;
  const ClubRuleItem& e = EntryAt(position);
  const i32 to = forward ? e.next : e.previous;
  if (to < 0) return false;
  M().list[position].entry = to;
  return true;
}

// Goes to the first entry's minimum or the last entry's maximum. The list row and the state are
// updated together, and scratch, when given, receives a copy of the entry reached.
void JumpClubRuleChainEnd(ClubRuleItemState* states, ClubRuleItem* scratch, i32 position, bool toLast) {
  if (!ListedPosition(position)) return;
  Module& m = M();
  i32 entry = FirstEntry(m.list[position].entry);
  i32 value = m.table[entry].min;
  if (toLast) {
    while (m.table[entry].next >= 0) entry = m.table[entry].next;
    value = m.table[entry].max;
  }
  m.list[position].entry = entry;
  SetState(&states[position], m.table[entry], value);
  if (scratch != nullptr) *scratch = m.table[entry];
}

// Steps within the entry first, then along the chain, and wraps at the chain's end only on a fresh
// press, so a held button stops there. For item 4, up from 3 overshoots row 4 and moves to row 12
// at 2; down from that 2 returns to row 4 at its maximum 3.
RuleStep StepClubRuleValue(ClubRuleItemState* states, i32 position, bool up, bool freshPress) {
  if (!ListedPosition(position)) return RuleStep::kAtEnd;
  ClubRuleItemState& s = states[position];
  if (up) {
    s.value += s.step;
    if (s.value <= s.max) return RuleStep::kChanged;
    s.value = s.max;
    if (StepClubRuleChain(position, true)) {
      const ClubRuleItem& e = EntryAt(position);
      SetState(&s, e, e.min);
      return RuleStep::kMoved;
    }
  } else {
    s.value -= s.step;
    if (s.value >= s.min) return RuleStep::kChanged;
    s.value = s.min;
    if (StepClubRuleChain(position, false)) {
      const ClubRuleItem& e = EntryAt(position);
      SetState(&s, e, e.max);
      return RuleStep::kMoved;
    }
  }
  if (!freshPress) return RuleStep::kAtEnd;
  // Running off the top wraps to the first minimum and off the bottom to the last maximum, hence
  // the inverted direction.
  JumpClubRuleChainEnd(states, nullptr, position, !up);
  return RuleStep::kWrapped;
}

// A null source means the module's saved states. The copy covers kRuleStates elements, so both
// arrays need that size even when the list is shorter.
void LoadClubRuleStates(ClubRuleItemState* destination, const ClubRuleItemState* source) {
  std::memcpy(destination, source != nullptr ? source : M().states, sizeof(ClubRuleItemState) * kRuleStates);
}

void StoreClubRuleStates(const ClubRuleItemState* source, ClubRuleItemState* destination) {
  std::memcpy(destination != nullptr ? destination : M().states, source, sizeof(ClubRuleItemState) * kRuleStates);
}

// Records which chain entry each row stands on, which the states alone do not tell: they hold
// limits and a value but no entry. Both arrays need room for GetClubRuleItemCount() elements.
u32 SaveClubRuleList(u32* kinds, i32* entries) {
  const u32* k = GetClubRuleDisplayKinds();
  for (u32 i = 0; i < M().count; ++i) {
    kinds[i] = k[i];
    entries[i] = M().list[i].entry;
  }
  return M().count;
}

// Puts back only the entry of each row, not its hidden or panel flag, so the live list should be
// of the rule type it was saved from. A count above kRuleListMax is cut, and an entry out of range
// leaves the row's entry as it is.
void RestoreClubRuleList(const u32* kinds, const i32* entries, u32 count) {
  Module& m = M();
  m.count = std::min<u32>(count, kRuleListMax);
  for (u32 i = 0; i < m.count; ++i) {
    m.kinds[i] = kinds[i];
    if (entries[i] >= 0 && entries[i] < kRuleTableEntries) m.list[i].entry = entries[i];
  }
}

// Turns a stored value into the value the game uses: for item 5, 60 becomes 70; for item 3, 0
// becomes -1; for item 4, 0 stays 0 and 1 becomes 2, the start of its second entry.
// ApplyClubRuleToGame repeats this arithmetic, so the two must change together.
i32 MapClubRuleValue(i32 itemId, i32 stored, i32 fallback) {
  switch (itemId) {
    case 0:
    case 9: return stored + 1;
    case 1:
    case 10: return stored == 0 ? 1 : 0;
    case 3: return stored - 1;
    case 4: return stored == 0 ? 0 : stored + 1;
    case 5: return stored + 10;
    case 6: return stored + 2;
    case 7:
    case 8: return stored;
    default: return fallback;
  }
}

// Choices 1 and 2 give the rule types 0 and 1. Everything else gives 2, which is neither of them
// and which ClampRoomInfo would replace with 0.
u32 RoomRuleTypeFromChoice(u32 choice) {
  if (choice == 1) return 0;
  if (choice == 2) return 1;
  return 2;
}

// Brings a record into the form the other functions rely on. The rule type is settled first
// because the swap offsets, the table and the slots depend on it. The byte order comes before the
// limits: a 60 still swapped would read as 15360 and be cut to 980.
void ClampRoomInfo(RoomInfo* info) {
  RoomInfo& r = *info;
  r.title[17] = 0;
  if (r.ruleType > 1) r.ruleType = 0;
  r.memberLimit = static_cast<u8>(std::clamp<int>(r.memberLimit, 2, 4));
  if (r.valueOrder == 1) SwapRoomInfoValues(&r, 0);
  r.valueOrder = 0;
  // Every rule value within its item's stored range.
  ClubRuleItem table[kRuleTableEntries];
  // A local table keeps the limits tied to this record's rule type, whatever type the module is
  // set to.
  BuildTable(table, r.ruleType);
  u32 count;
  const ValueSlot* slots = Slots(r.ruleType, &count);
  u8* v = reinterpret_cast<u8*>(&r);
  for (u32 i = 0; i < count; ++i) {
    const i32 limit = StoredLimit(table, slots[i].item);
    if (slots[i].size == 1) {
      v[slots[i].offset] = static_cast<u8>(std::min<i32>(v[slots[i].offset], limit));
    } else {
      PutLe16(v + slots[i].offset, static_cast<u16>(std::min<i32>(Le16(v + slots[i].offset), limit)));
    }
  }
}

// The caller's record stays as it was; the clamped copy is kept. The result is 1 or 2, the
// numbering RoomRuleTypeFromChoice accepts.
u32 SetClubRoomInfo(const RoomInfo& info) {
  RoomInfo r = info;
  ClampRoomInfo(&r);
  M().room = r;
  return r.ruleType + 1u;
}

// Slots come from the record's rule type but positions from the live list, so the module must be
// reset to the same type first; items without a row are skipped. The 16-bit values are read as
// little-endian, so valueOrder must be 0.
void ReadClubRuleValues(const RoomInfo& info, ClubRuleItemState* states) {
  u32 count;
  const ValueSlot* slots = Slots(info.ruleType, &count);
  const u8* v = reinterpret_cast<const u8*>(&info);
  for (u32 i = 0; i < count; ++i) {
    const i32 stored = slots[i].size == 1 ? v[slots[i].offset] : Le16(v + slots[i].offset);
    for (u32 p = 0; p < M().count; ++p) {
      if (M().table[M().list[p].entry].id == slots[i].item) {
        SetClubRuleStoredValue(states, static_cast<i32>(p), stored);
        break;
      }
    }
  }
}

const RoomInfo& GetClubRoomInfo() { return M().room; }

// Works on a copy of the settings taken after the reset, so fields not assigned here keep their
// reset values. The additions fit their types because SetClubRoomInfo has clamped the room: at
// most 99 + 1 for wins and 980 + 10 for points.
void ApplyClubRuleToGame() {
  const RoomInfo& r = M().room;
  const u8* v = reinterpret_cast<const u8*>(&r);
  if (r.ruleType != 1) {
    ResetGumo2ModeSetting();
    Gumo2ModeSetting s = *GetGumo2ModeSetting();
    s.eraseCount = static_cast<u8>(v[57] + 2);
    s.minimumChain = v[56] == 0 ? 0 : static_cast<u8>(v[56] + 1);
    s.targetPoints = static_cast<u16>(Le16(v + 62) + 10);
    // Stored 0 becomes -1, which the 16-bit field holds as 65535.
    s.marginTime = static_cast<u16>(Le16(v + 60) - 1);
    s.winsToTakeSet = static_cast<u8>(v[58] + 1);
    s.setsToWin = static_cast<u8>(v[59] + 1);
    s.quickDrop = v[54] == 0 ? 1 : 0;
    s.boost = v[55] == 0 ? 1 : 0;
    SetGumo2ModeSetting(s);
  } else {
    ResetFeverModeSetting();
    FeverModeSetting s = *GetFeverModeSetting();
    s.minimumChain = v[56] == 0 ? 0 : static_cast<u8>(v[56] + 1);
    s.targetPoints = static_cast<u16>(Le16(v + 64) + 10);
    s.marginTime = static_cast<u16>(Le16(v + 62) - 1);
    s.feverGain = v[57];
    s.feverPowerPercent = v[58];
    s.winsToTakeSet = static_cast<u8>(v[59] + 1);
    s.setsToWin = static_cast<u8>(v[60] + 1);
    s.quickDrop = v[54] == 0 ? 1 : 0;
    s.boost = v[55] == 0 ? 1 : 0;
    SetFeverModeSetting(s);
  }
}

// The counterpart of ReadClubRuleValues, with the same need for a matching rule type: an item
// without a row in the live list is written as 0.
void WriteClubRuleValues(RoomInfo* info, const ClubRuleItemState* states) {
  u32 count;
  const ValueSlot* slots = Slots(info->ruleType, &count);
  u8* v = reinterpret_cast<u8*>(info);
  for (u32 i = 0; i < count; ++i) {
    const i32 stored = GetClubRuleStoredValueById(states, slots[i].item);
    if (slots[i].size == 1) {
      v[slots[i].offset] = static_cast<u8>(stored);
    } else {
      PutLe16(v + slots[i].offset, static_cast<u16>(stored));
    }
  }
}

const char* GetClubRulePanelAnchor(u32 ruleType, u32 selector) {
  if (selector == kSelectPlay) return "pos_play_setting";
  if (selector == kSelectGame) return IsFever(ruleType) ? "pos_setting_rule_fever" : "pos_setting_rule_gumo2";
  return nullptr;
}
const char* GetClubRuleInMotion(u32 ruleType) { return IsFever(ruleType) ? "in_fever" : "in_gumo2"; }
const char* GetClubRuleOnMotion(u32 ruleType) { return IsFever(ruleType) ? "on_fever" : "on_gumo2"; }

// The counts equal what CountClubRuleItems finds for the same rule type and selector, so a row
// added to a list needs an anchor here too.
const char* const* GetClubRuleRowAnchors(u32 ruleType, u32 selector, u32* count) {
  static const char* const kPlay[] = {"pos_play_setting01", "pos_play_setting02", "pos_play_setting03",
                                      "pos_play_setting04"};
  static const char* const kGameClassic[] = {"pos_ule_gumo2_0", "pos_rule_gumo2_1", "pos_rule_gumo2_2",
                                             "pos_rule_gumo2_3"};
  static const char* const kGameFever[] = {"pos_rule_fever_0", "pos_rule_fever_1", "pos_rule_fever_2",
                                           "pos_rule_fever_3", "pos_rule_fever_4"};
  static const char* const kInfoClassic[] = {"pos_info_gumo2_0", "pos_info_gumo2_1", "pos_info_gumo2_2",
                                             "pos_info_gumo2_3", "pos_info_gumo2_4", "pos_info_gumo2_5",
                                             "pos_info_gumo2_6"};
  static const char* const kInfoFever[] = {"pos_info_fever_0", "pos_info_fever_1", "pos_info_fever_2",
                                           "pos_info_fever_3", "pos_info_fever_4", "pos_info_fever_5",
                                           "pos_info_fever_6", "pos_info_fever_7"};
  const bool fever = IsFever(ruleType);
  switch (selector) {
    case kSelectPlay: *count = 4; return kPlay;
    case kSelectGame: *count = fever ? 5 : 4; return fever ? kGameFever : kGameClassic;
    case kSelectInfo: *count = fever ? 8 : 7; return fever ? kInfoFever : kInfoClassic;
    default: *count = 0; return nullptr;
  }
}

// Writes 14 digits with leading zeros in groups of 2, 4, 4 and 4: 123 becomes 00-0000-0000-0123.
// With three dashes that is 17 characters, and the cleared buffer supplies the terminator in the
// 18th. Zero gives a lone dash, and digits above the 14th are dropped.
void FormatRoomNumber(std::uint64_t number, char16_t out[18]) {
  std::memset(out, 0, 18 * sizeof(char16_t));
  if (number == 0) {
    out[0] = u'-';
    return;
  }
  number %= 100000000000000ull;  // 14 digits
  char digits[14];
  for (int i = 13; i >= 0; --i, number /= 10) digits[i] = static_cast<char>('0' + number % 10);
  int o = 0;
  for (int i = 0; i < 14; ++i) {
    if (i == 2 || i == 6 || i == 10) out[o++] = u'-';
    out[o++] = static_cast<char16_t>(digits[i]);
  }
}

}  // namespace Gumo::Online

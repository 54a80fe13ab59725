/*
 * Keeps the settings of the coming match, the player records and four user data blocks in one
 * store, and hands out live pointers into it. The save accessors are byte offsets into block 0, so
 * a write through them changes the save image in memory, and nothing here writes it to a file.
 * Name lookups first ask the services which user id a slot has, search the blocks for that id, and
 * otherwise use the block with the slot's own number. The reset functions at the end build fresh
 * save images in a buffer the caller supplies.
 */
#include "src/game/match/game_setting.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "src/game/match/league_record.h"

namespace Gumo {
namespace {

struct GameSettingStore {
  GameSettingRecord setting;
  PlayerSettingRecord players[4];
  LessonSelection lesson;
  AttractState attract;
  u32 sessionFlags;
  MenuReturnMemory menuReturn;
  GameSetting8PRecord setting8P;
  UserDataBlock users[4];
  u32 userCount;
};

GameSettingStore& Store() {
  // About 1.7 MB: kept off the static data segment, created once and never freed.
  static GameSettingStore* store = [] {
    // The braces zero the whole store. The save records depend on this, because
    // InitGameSettingStore does not touch them.
    auto* s = new GameSettingStore{};
    return s;
  }();
  return *store;
}

GameSettingServices& Services() {
  static GameSettingServices s;
  return s;
}

// Copying the bytes avoids an aligned u32 access, so p may point at any byte of a save record.
u32 ReadU32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
void WriteU32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

std::u16string Ascii16(const std::string& s) {
  std::u16string out;
  // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen to
  // 0xFFE9.
  for (unsigned char c : s) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Maps a menu position to a music id. Ids 15, 34 and 36 are left out, so position 14 holds 14,
// position 15 holds 16 and position 43 holds 46.
const i32 kSelectableBgm[44] = {-2, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                31, 32, 33, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};

// The full list has 47 positions where position and id agree, except for the four holes, which
// read as -1.
i32 FullBgmEntry(int i) { return (i == 0 || i == 15 || i == 34 || i == 36) ? -1 : i; }

}  // namespace

// Replaces the whole set, so a callback left empty in the new set is gone even if the old set had
// it.
void SetGameSettingServices(GameSettingServices services) { Services() = std::move(services); }
const GameSettingServices& GetGameSettingServices() { return Services(); }

void CopyName(char16_t* dst, const char16_t* src, int length) {
  // The whole field is cleared first, which supplies the terminator and removes the tail of a
  // longer old name. It also means src must not lie inside dst, and dst must have room for all 18
  // units.
  std::memset(dst, 0, sizeof(char16_t) * kNameLength);
  if (src == nullptr) return;
  int n = length < 1 ? kNameLength - 1 : length;
  if (n > kNameLength - 1) n = kNameLength - 1;
  for (int i = 0; i < n && src[i] != 0; ++i) dst[i] = src[i];
}

std::u16string NameOf(const char16_t* field) {
  std::u16string s;
  // The length bound ends the loop even when the field has no terminator.
  for (int i = 0; i < kNameLength && field[i] != 0; ++i) s.push_back(field[i]);
  return s;
}

// Must run before users are registered: it sets each userId to 0, which marks the block as free.
// The names given here are what an unmapped slot shows later. The lesson selection and the save
// records in the blocks keep their contents.
void InitGameSettingStore() {
  GameSettingStore& s = Store();
  s.userCount = 0;
  for (int n = 0; n < 4; ++n) {
    s.users[n].userId = 0;
    char buf[kNameLength];
    std::snprintf(buf, sizeof buf, "Player %d", n + 1);
    std::u16string name = Ascii16(buf);
    CopyName(s.users[n].name, name.c_str(), 0);
    CopyName(s.users[n].name2, name.c_str(), 0);
  }
  s.setting = GameSettingRecord{};
  // Zero is a real value in both of these fields, so they are set after the clearing: rule 0 would
  // select fever, and challengeKind 0 would not mean none.
  s.setting.rule = 1;
  s.setting.challengeKind = -1;
  for (auto& p : s.players) p = PlayerSettingRecord{};
  s.attract = AttractState{};
  s.sessionFlags = 0;
  s.menuReturn = MenuReturnMemory{};
  s.setting8P = GameSetting8PRecord{};
}

GameSettingRecord* GetGameSetting() { return &Store().setting; }
void SetGameSetting(const GameSettingRecord& record) { Store().setting = record; }
u8 GetLocalPlayerSlot() { return Store().setting.localSlot; }
u8 GetPlayerCount() { return Store().setting.playerCount; }
void SetPlayerCount(u8 count) { Store().setting.playerCount = count; }

// The pointer leads into the store itself and stays valid, but the record behind it changes when
// SetPlayerSetting replaces it.
PlayerSettingRecord* GetPlayerSetting(const u32& n) { return n < 4 ? &Store().players[n] : nullptr; }
void SetPlayerSetting(const u32& n, const PlayerSettingRecord& record) {
  if (n < 4) Store().players[n] = record;
}
void SetPlayerSettingName(const u32& n, const char16_t* name, int length) {
  if (n < 4) CopyName(Store().players[n].name, name, length);
}
void SetPlayerSettingName2(const u32& n, const char16_t* name, int length) {
  if (n < 4) CopyName(Store().players[n].name2, name, length);
}
GameSetting8PRecord* GetGameSetting8P() { return &Store().setting8P; }
void SetGameSetting8P(const GameSetting8PRecord& record) { Store().setting8P = record; }
// These eight records are separate from the four that GetPlayerSetting returns; writing one set
// does not update the other.
PlayerSettingRecord* GetPlayerSetting8P(const u32& n) { return n < 8 ? &Store().setting8P.players[n] : nullptr; }
void SetPlayerSetting8P(const u32& n, const PlayerSettingRecord& record) {
  if (n < 8) Store().setting8P.players[n] = record;
}
void SetPlayerSetting8PName(const u32& n, const char16_t* name, int length) {
  if (n < 8) CopyName(Store().setting8P.players[n].name, name, length);
}
void SetPlayerSetting8PName2(const u32& n, const char16_t* name, int length) {
  if (n < 8) CopyName(Store().setting8P.players[n].name2, name, length);
}
LessonSelection* GetLessonSelection() { return &Store().lesson; }
void SetLessonSelection(const LessonSelection& s) { Store().lesson = s; }
AttractState* GetAttractState() { return &Store().attract; }
void SetAttractState(const AttractState& s) { Store().attract = s; }
u32* GetOnlineSessionFlags() { return &Store().sessionFlags; }
MenuReturnMemory* GetMenuReturnMemory() { return &Store().menuReturn; }
UserDataBlock* GetUserDataBlock(int n) { return (n >= 0 && n < 4) ? &Store().users[n] : nullptr; }
u32 GetRegisteredUserCount() { return Store().userCount; }

u8* GetGameSaveRecord() { return Store().users[0].game; }
u8* GetGameProgressFlags() { return GetGameSaveRecord() + kGameProgressFlagsOffset; }
// The record follows the eight-byte userId and 72 is a multiple of four, so the word is aligned
// for access through the pointer.
u32* GetGameSaveOptions() { return reinterpret_cast<u32*>(GetGameSaveRecord() + kGameOptionWordOffset); }
// Points at two records in a row, indexed by rule: fever at byte 140 and classic at byte 156,
// ending at 172 where the room counters begin.
EndlessRecord* GetEndlessRecords() { return reinterpret_cast<EndlessRecord*>(GetGameSaveRecord() + kGameEndlessOffset); }
u8* GetStatisticsRecord() { return GetGameSaveRecord() + kGameStatisticsOffset; }
u8* GetNetworkSaveRecord() { return Store().users[0].network; }
u8* GetSystemStateSaveRecord(int) { return Store().users[0].systemState; }
u8* GetAdditionalSaveRecord() { return Store().users[0].additional; }
u8* GetTimeChallengeRecords() { return GetAdditionalSaveRecord() + kAddiTimeChallengeOffset; }
u8* GetScoreChallengeRecords() { return GetAdditionalSaveRecord() + kAddiScoreChallengeOffset; }
u8* GetOfficialChallengeRecords() { return GetAdditionalSaveRecord() + kAddiOfficialChallengeOffset; }
u8* GetStatisticsExtRecord(int) { return GetAdditionalSaveRecord() + kAddiStatisticsExtOffset; }
u8* GetDrillStateArray() { return GetAdditionalSaveRecord() + kAddiDrillStateOffset; }

int GetFavouriteCharacter() {
  // The favourite is a byte of the save file: an id outside 0..23 reads as character 0.
  return ClampCharacterId(static_cast<int>(ReadU32(GetGameSaveRecord() + kGameOptionWordOffset) & 0xFF));
}

StyleOptionRecord* GetCurrentStyleOptionRecord() {
  const GameSettingRecord& g = Store().setting;
  // The challenge type is tested before the rule, so a challenge never uses the classic or fever
  // record. Callers must expect null for other challenge kinds and for a rule above 1.
  if (g.gameType == 5) {
    if (g.challengeKind == 1 || g.challengeKind == 2)
      return reinterpret_cast<StyleOptionRecord*>(GetAdditionalSaveRecord() + kAddiStyleOffset);
    return nullptr;
  }
  if (g.rule == 1) return reinterpret_cast<StyleOptionRecord*>(GetGameSaveRecord() + kGameStyleClassicOffset);
  if (g.rule == 0) return reinterpret_cast<StyleOptionRecord*>(GetGameSaveRecord() + kGameStyleFeverOffset);
  return nullptr;
}

// The index is not the rule number: 0 gives the classic record, although classic is rule 1, and 1
// gives the fever record.
StyleOptionRecord* GetStyleOptionRecord(int which) {
  switch (which) {
    case 0: return reinterpret_cast<StyleOptionRecord*>(GetGameSaveRecord() + kGameStyleClassicOffset);
    case 1: return reinterpret_cast<StyleOptionRecord*>(GetGameSaveRecord() + kGameStyleFeverOffset);
    case 2: return reinterpret_cast<StyleOptionRecord*>(GetAdditionalSaveRecord() + kAddiStyleOffset);
    default: return nullptr;
  }
}

bool UpdateEndlessRecord(const EndlessRecord& candidate, i32 rule) {
  if (rule < 0 || rule > 1) return false;  // only the two rules have a record
  u8* stored = GetGameSaveRecord() + kGameEndlessOffset + 16 * static_cast<std::size_t>(rule);
  u16 storedCount;
  std::memcpy(&storedCount, stored + 4, 2);
  // Only the number defeated counts, and a tie keeps the old record even if the new run was
  // faster.
  if (candidate.defeated <= storedCount) return false;
  std::memcpy(stored, &candidate, 16);
  // Byte 13 is characterPlusOne. The candidate carries the plain character id and the stored copy
  // is raised by one, so character 0 is saved as 1 and differs from an empty record.
  stored[13] = static_cast<u8>(stored[13] + 1);
  return true;
}

namespace {
// The block of the user mapped to a slot, or null when no user is mapped or none matches.
UserDataBlock* BlockOfSlot(u32 slot) {
  const auto& svc = Services();
  u64 id = svc.userIdForSlot ? svc.userIdForSlot(slot) : 0;
  if (id == 0) return nullptr;  // no user: a free block (id 0) must not match
  // Blocks are searched by id because a user's block number need not equal the slot number.
  for (auto& b : Store().users)
    if (b.userId == id) return &b;
  return nullptr;
}
}  // namespace

std::u16string GetUserName(u32 slot, u8* state) {
  if (UserDataBlock* b = BlockOfSlot(slot)) {
    // The state is written only for a mapped user. On the fallback path the caller's variable
    // keeps its value, so it should be set beforehand.
    if (state != nullptr) *state = b->state;
    return NameOf(b->name);
  }
  return slot < 4 ? NameOf(Store().users[slot].name) : std::u16string();
}

std::u16string GetUserName2(u32 slot) {
  if (UserDataBlock* b = BlockOfSlot(slot)) return NameOf(b->name2);
  return slot < 4 ? NameOf(Store().users[slot].name2) : std::u16string();
}

bool HasUserOfSlot(u32 slot) { return BlockOfSlot(slot) != nullptr; }

std::u16string GetActiveUserName(u8* state) { return GetUserName(0, state); }
std::u16string GetActiveUserName2() { return GetUserName2(0); }

void RegisterUserDataBlock(const u64& userId, u8 kind) {
  GameSettingStore& s = Store();
  if (s.userCount >= 4) return;
  UserDataBlock* free = nullptr;
  // The loop does not stop at the first free block, since the same user may sit in a later one. A
  // user already present is left unchanged, including the kind.
  for (auto& b : s.users) {
    if (userId != 0 && b.userId == userId) return;
    if (free == nullptr && b.userId == 0) free = &b;
  }
  if (free == nullptr) return;
  free->userId = userId;
  free->kind = kind;
  std::u16string name, name2;
  const auto& svc = Services();
  // If the service is absent or has no record, the block keeps the names it already had.
  if (svc.userNames && svc.userNames(userId, name, name2)) {
    CopyName(free->name, name.c_str(), 0);
    CopyName(free->name2, name.c_str(), 0);
  }
  free->state = 0;
  s.userCount++;
}

bool IsBoostEnabled() {
  // Any rule other than 1 reads the fever settings.
  return Store().setting.rule == 1 ? GetGumo2ModeSetting()->boost != 0 : GetFeverModeSetting()->boost != 0;
}

bool GetRuleOptionFlag() {
  return Store().setting.rule == 1 ? GetGumo2ModeSetting()->quickDrop != 0 : GetFeverModeSetting()->quickDrop != 0;
}

// Asking for -1 gives 0, the first hole, while a left-out id such as 15 gives -1.
int FindBgmListIndex(i32 id) {
  for (int i = 0; i < 47; ++i)
    if (FullBgmEntry(i) == id) return i;
  return -1;
}

int GetBgmSelectIndex(i32 id) {
  // Three ids are missing from the table, so higher ids continue right after it: 47 becomes 44,
  // following the last position 43.
  if (id >= 47) return id - 3;
  for (int i = 0; i < 44; ++i)
    if (kSelectableBgm[i] == id) return i;
  return 0;
}

i32 GetSelectableBgmId(i32 i) { return (i >= 0 && i < 44) ? kSelectableBgm[i] : kSelectableBgm[0]; }

const StyleOptionRecord& GetDefaultStyleOptionRecord() {
  // The values follow the field order of StyleOptionRecord, so reordering its fields would
  // silently change these defaults.
  static const StyleOptionRecord r{3, -1, 0, -1, 6, -1, 1, 1, 0, 0};
  return r;
}

void ResetGameSaveRecord(u8* record) {
  std::memset(record, 0, kGameSaveSize);
  // 0x1E00 sets bits 9 to 12, which turns on vibration and the replay save option; the low byte
  // stays 0, making character 0 the favourite.
  WriteU32(record + kGameOptionWordOffset, 0x00001E00);
  WriteU32(record + kGameOptionWord2Offset, 0x40000000);
  for (std::size_t off : {kGameStyleClassicOffset, kGameStyleFeverOffset, kGameStyleThirdOffset}) {
    // Fields not set below stay 0, including the random choices, which GetDefaultStyleOptionRecord
    // sets to -1 instead.
    StyleOptionRecord r{};
    r.background = -1;
    r.skin = 0;
    r.music = -1;
    r.musicOn = 1;
    r.soundOn = 1;
    std::memcpy(record + off, &r, sizeof r);
  }
}

void ResetNetworkSaveRecord(u8* record) {
  std::memset(record, 0, kNetworkSaveSize);
  // Has to come after the clearing, because ResetLeagueRecord leaves several fields alone, and
  // before the copy below, which takes the rate of 2000 it has just written.
  ResetLeagueRecord(reinterpret_cast<LeagueRecord*>(record + kNetLeagueRecordOffset));
  // The league record's starting-rate word (its u16 at 28).
  std::memcpy(record + 1540, record + kNetLeagueRecordOffset, 2);
  record[1564] |= 1;
  record[1600] = record[1601] = record[1602] = 0xFF;
  record[1603] = 0;
  WriteU32(record + 1608, 1);
  // Both ends of the range are included, hence the added one: 15 bytes.
  std::memset(record + 6424, 0xFF, 6438 - 6424 + 1);
}

void ResetSystemStateSaveRecord(u8* record) {
  std::memset(record, 0, kSystemStateSaveSize);
  std::memset(record + 8, 0xFF, 8);
}

void ResetAdditionalSaveRecord(u8* record) {
  std::memset(record, 0, kAdditionalSaveSize);
  // Apart from this record and the version word the block stays zero, so the drills start as not
  // tried.
  std::memcpy(record + kAddiStyleOffset, &GetDefaultStyleOptionRecord(), sizeof(StyleOptionRecord));
  WriteU32(record + kAddiVersionOffset, 3);
}

}  // namespace Gumo

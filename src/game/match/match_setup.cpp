/*
 * Turns each kind of match into records of the game-setting store. A set-up function first writes
 * the shared head through CommonHead, then builds player records with MakeRecord and stores them
 * slot by slot. Names and the local profile come last where a set-up fills them, because those
 * helpers edit the stored records in place and choose names by the CPU flag already set there.
 * Storing a slot's record again afterwards would replace what they filled in.
 */
#include "src/game/match/match_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "src/game/match/league_record.h"
#include "src/game/match/set_counter_state.h"
#include "src/system/core/random.h"

namespace Gumo {
namespace {

constexpr i32 kDefaultCpuCharacters[4] = {0, 13, 15, 19};
constexpr i32 k8PDefaultCharacters[8] = {0, 13, 15, 19, 6, 8, 11, 4};
constexpr i32 kOnlineCharacters[4] = {2, 15, 7, 1};

// Works on a copy of the current record, so fields not assigned here keep their values from the
// previous set-up.
void CommonHead(u32 gameType, u32 playKind, u32 rule, i32 challengeKind, u8 localSlot, u8 count) {
  GameSettingRecord r = *GetGameSetting();
  r.gameType = gameType;
  r.playKind = playKind;
  r.rule = rule;
  r.challengeKind = challengeKind;
  r.localSlot = localSlot;
  r.playerCount = count;
  SetGameSetting(r);
  // A lesson keeps the saved set counter state; every other game type starts without it.
  if (gameType != kGameLesson) ClearSavedSetCounterState();
}

// A cpuNumber of 0 makes a person. Only its low four bits are kept, so 16 would also come out as
// 0. The strength is stored two bits up: strength 5 becomes 20.
PlayerSettingRecord MakeRecord(i32 character, int cpuNumber, bool strength) {
  PlayerSettingRecord p{};
  p.character = character;
  p.flags = static_cast<u16>((cpuNumber & 0xF) << kFlagCpuShift);
  if (strength) p.strength = static_cast<u16>(CharacterCpuStrength(character) << 2);
  return p;
}

std::string SystemText(int id) {
  // The system text table's format; the built-in one without the table (or without the text).
  const auto& svc = GetGameSettingServices();
  if (svc.systemText)
    if (std::string text = svc.systemText(id); !text.empty()) return text;
  // Any id other than 84 falls back to the player text, so a new text id needs its own case here.
  return id == 84 ? "CPU %d" : "Player %d";
}

}  // namespace

// The result is 0 to 15: a parameter of 0x5A shifts down to 11.
u16 CharacterCpuStrength(int character) { return static_cast<u16>((GetCharacterCpuParam(character) >> 3) & 0xF); }

std::u16string FormatNameText(const std::string& format, int value) {
  std::string out;
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only the first %d is replaced; a second one stays in the name as text.
    if (!used && format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
      out += std::to_string(value);
      used = true;
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  std::u16string name;
  // The text is UTF-8; names hold UTF-16 units (the formats and numbers are in the basic plane).
  for (std::size_t i = 0; i < out.size() && name.size() < kNameLength - 1;) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    char32_t cp = c;
    int len = 1;
    // Each branch checks that the whole sequence is present, so a cut-off one at the end is taken
    // byte by byte instead of being read past the string. Example: E3 81 82 gives 0x3000 + 0x40 +
    // 2 = 0x3042.
    if (c >= 0xF0 && i + 3 < out.size()) {
      cp = ((c & 7u) << 18) | ((out[i + 1] & 0x3Fu) << 12) | ((out[i + 2] & 0x3Fu) << 6) | (out[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < out.size()) {
      cp = ((c & 0xFu) << 12) | ((out[i + 1] & 0x3Fu) << 6) | (out[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < out.size()) {
      cp = ((c & 0x1Fu) << 6) | (out[i + 1] & 0x3Fu);
      len = 2;
    }
    i += static_cast<std::size_t>(len);
    // A character above 0xFFFF would need two units, so it becomes a single '?'.
    name.push_back(cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp));
  }
  return name;
}

void SetupLessonMatch() {
  // Passes the stored challengeKind back in, so it survives the head being rewritten.
  CommonHead(6, 0, 0, GetGameSetting()->challengeKind, 0, 1);
  PlayerSettingRecord p{};
  p.character = -1;
  p.flags = kNormalHandicap;
  SetPlayerSetting(0, p);
}

void SetupVersusCpuMatch(u32 rule, u8 count) {
  count = std::min<u8>(count, 4);
  CommonHead(0, 0, rule, -1, 0, count);
  for (u32 i = 0; i < count; ++i) {
    if (i == 0) {
      SetPlayerSetting(i, MakeRecord(GetFavouriteCharacter(), 0, true));
    } else {
      SetPlayerSetting(i, MakeRecord(kDefaultCpuCharacters[i], static_cast<int>(i), true));
    }
  }
  FillPlayerSettingNames();
  FillLocalPlayerProfile();
}

void SetupVersusMatch(u32 rule, u8 count, u32 cpuCount) {
  count = std::min<u8>(count, 4);
  // Without this limit the unsigned count - cpuCount below would wrap around.
  cpuCount = std::min<u32>(cpuCount, count);
  CommonHead(1, 0, rule, -1, 0, count);
  for (u32 i = 0; i < count; ++i) {
    // CPUs take the last slots: with count 4 and cpuCount 1, only slot 3 is a CPU. It carries
    // number 4 but is named as the first CPU, since names count CPUs and not slots.
    const bool cpu = i >= count - cpuCount;
    // Player 0 takes the favourite character, a CPU there too.
    i32 character = i == 0 ? GetFavouriteCharacter() : kDefaultCpuCharacters[i];
    // CPU numbers count from 1 so that a CPU in slot 0 is still a CPU.
    SetPlayerSetting(i, MakeRecord(character, cpu ? static_cast<int>(i) + 1 : 0, true));
  }
  FillPlayerSettingNames();
  FillLocalPlayerProfile();
}

void SetupChallengeMatch(u32 rule, u32 challengeKind) {
  CommonHead(5, 0, rule, static_cast<i32>(challengeKind), 0, 1);
  PlayerSettingRecord p = MakeRecord(GetFavouriteCharacter(), 0, false);
  std::u16string n1 = GetActiveUserName(), n2 = GetActiveUserName2();
  // The active user's names are copied directly, so only slot 0 is touched.
  CopyName(p.name, n1.c_str(), 0);
  CopyName(p.name2, n2.c_str(), 0);
  SetPlayerSetting(0, p);
  FillLocalPlayerProfile();
}

void SetupEndlessMatch(u32 rule) {
  CommonHead(2, 0, rule, -1, 0, 1);
  SetPlayerSetting(0, MakeRecord(GetFavouriteCharacter(), 0, true));
  // The opponent's record goes into slot 1 although the head counts one player; the flag marks it
  // as the endless opponent.
  PlayerSettingRecord cpu = MakeRecord(1, 1, true);
  cpu.flags |= kFlagEndlessOpponent;
  SetPlayerSetting(1, cpu);
  FillPlayerSettingNames();
  FillLocalPlayerProfile();
}

void Setup8PMatch(u32 rule, u8 count, u8 cpuCount) {
  count = std::min<u8>(count, 8);
  cpuCount = std::min<u8>(cpuCount, count);
  // The shared head holds 2 players; the full entry count goes into the 8P record below.
  CommonHead(4, 0, rule, -1, 0, 2);
  GameSetting8PRecord r = *GetGameSetting8P();
  r.bracketRound = 0;
  r.bracketMatch = 0;
  r.playerCount = count;
  r.cpuCount = cpuCount;
  SetGameSetting8P(r);
  for (u32 i = 0; i < 8; ++i) {
    const bool person = i < static_cast<u32>(count - cpuCount);
    // All eight records are written, even past count. With count 6 and cpuCount 2, slots 0 to 3
    // are persons and slots 4 to 7 get CPU numbers 4 to 7. Character 0 is replaced just below.
    SetPlayerSetting8P(i, MakeRecord(0, person ? 0 : static_cast<int>(i), false));
  }
  Set8PDefaultCharacters(8);
  FillPlayerSetting8PNames();
  FillLocalPlayerProfile();
}

void SetupDemoMatch(const DemoEntry& entry) {
  const int count = std::clamp(entry.playerCount, 1, 4);
  CommonHead(3, 0, static_cast<u32>(entry.rule), -1, 0, static_cast<u8>(count));
  // Every character is drawn first, then every strength.
  bool taken[kCharacterCount] = {};
  int characters[4] = {};
  for (int i = 0; i < count; ++i) {
    // The draw is an index among the characters still free, so no character appears twice. With 0
    // and 2 taken, a draw of 1 skips 0, counts past 1 and picks 3.
    int r = static_cast<int>(gumo::SysRand(static_cast<u16>(kCharacterCount - i)));
    for (int c = 0; c < kCharacterCount; ++c) {
      if (taken[c]) continue;
      if (r-- == 0) {
        characters[i] = c;
        break;
      }
    }
    taken[characters[i]] = true;
  }
  for (int i = 0; i < count; ++i) {
    PlayerSettingRecord p = MakeRecord(characters[i], i + 1, false);
    // Replaces the character's own strength, which MakeRecord was told to leave out; a draw of 2
    // stores 7 << 2 = 28.
    p.strength = static_cast<u16>((5 + gumo::SysRand(3)) << 2);
    p.flags = static_cast<u16>(p.flags | kNormalHandicap);
    SetPlayerSetting(static_cast<u32>(i), p);
  }
}

void SetupOnlineMatch(u32 playKind, u8 count, u8 localSlot) {
  count = std::min<u8>(count, 4);
  // With play kind 0 the local slot is forced to 0, whatever the caller passed.
  CommonHead(1, playKind, 1, -1, playKind != 0 ? localSlot : 0, count);
  for (u32 i = 0; i < count; ++i) SetPlayerSetting(i, MakeRecord(kOnlineCharacters[i], 0, true));
}

// Covers all four slots whatever the player count, so records left beyond it are renamed too.
void FillPlayerSettingNames() {
  int cpu = 0;
  for (u32 slot = 0; slot < 4; ++slot) {
    PlayerSettingRecord* p = GetPlayerSetting(slot);
    if (p->IsCpu()) {
      std::u16string n = FormatNameText(SystemText(84), ++cpu);
      CopyName(p->name, n.c_str(), 0);
      CopyName(p->name2, n.c_str(), 0);
    } else if (HasUserOfSlot(slot)) {
      std::u16string n1 = GetUserName(slot), n2 = GetUserName2(slot);
      CopyName(p->name, n1.c_str(), 0);
      CopyName(p->name2, n2.c_str(), 0);
    } else {
      // A person no user stands behind goes by the player number, in the player's language.
      std::u16string n = FormatNameText(SystemText(85), static_cast<int>(slot) + 1);
      CopyName(p->name, n.c_str(), 0);
      CopyName(p->name2, n.c_str(), 0);
    }
  }
}

// Unlike the four-slot version, persons here always go by their slot number, never by a user name.
void FillPlayerSetting8PNames() {
  int cpu = 0;
  for (u32 slot = 0; slot < 8; ++slot) {
    PlayerSettingRecord* p = GetPlayerSetting8P(slot);
    std::u16string n = p->IsCpu() ? FormatNameText(SystemText(84), ++cpu)
                                  : FormatNameText(SystemText(85), static_cast<int>(slot) + 1);
    CopyName(p->name, n.c_str(), 0);
    CopyName(p->name2, n.c_str(), 0);
  }
}

void Set8PDefaultCharacters(int count) {
  count = std::clamp(count, 0, 8);
  for (int i = 0; i < count; ++i) GetPlayerSetting8P(static_cast<u32>(i))->character = k8PDefaultCharacters[i];
}

void FillLocalPlayerProfile() {
  // The saved record is a plain byte block, so multi-byte values are copied out with memcpy
  // instead of being read through a cast pointer, which could be misaligned.
  const u8* network = GetNetworkSaveRecord();
  const u8* league = network + kNetLeagueRecordOffset;
  PlayerSettingRecord* p = GetPlayerSetting(0);
  // The own national and hometown ranking positions the sign-in saved.
  std::memcpy(&p->ranking1, network + kNetNationalPositionOffset, 4);
  std::memcpy(&p->ranking2, network + kNetHometownPositionOffset, 4);
  std::memcpy(&p->leagueRate, league, 2);
  // The hometown: the primary one, else the one outside the primary list.
  const u8 hometown = league[offsetof(LeagueRecord, hometown)];
  p->hometown = hometown != 0 ? hometown : league[offsetof(LeagueRecord, otherHometown)];
  std::memcpy(&p->leagueRank, league + 4, 2);
  p->leagueByte = league[6];
}

}  // namespace Gumo

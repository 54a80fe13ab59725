// Game-setting store: the description of the coming match and the data of the local users.
//
// Rules of this system:
// - One static, process-wide store, reset once at start-up (InitGameSettingStore) and never freed.
//   Menus and set-up helpers write it; the match, net play, replays and the presentation read it.
// - Block 0 of the user data is the active user's; every active-user accessor returns part of it.
// - Indices are the callers' responsibility except where stated: player records 0-3, 8-player
//   records 0-7, selectable music 0-43. Out-of-range indices here return null or are ignored
//   rather than touching memory outside the store.
// - Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "src/game/rules/player/rule_block.h"

namespace Gumo {

using u64 = std::uint64_t;

constexpr int kNameLength = 18;  // UTF-16 units, 17 characters and a terminator

// Game types (GameSettingRecord::gameType).
enum GameType : u32 {
  kGameVersusCpu = 0,
  kGameVersus = 1,
  kGameEndless = 2,
  kGameDemo = 3,
  kGameEightPlayers = 4,  // five to eight entrants, played one against one
  kGameChallenge = 5,
  kGameLesson = 6,
};

// Play kinds (GameSettingRecord::playKind).
enum PlayKind : u32 {
  kPlayLocal = 0,
  kPlayRoom = 1,      // online room
  kPlayLeague = 2,    // online league
  kPlayReplay = 3,    // replay playback
};

struct GameSettingRecord {
  u32 gameType;      // GameType
  u32 playKind;      // PlayKind
  u32 rule;          // 0 fever, 1 classic
  i32 challengeKind; // -1 none
  u8 localSlot;
  u8 playerCount;
  u8 replayListFlag;
  u8 ownReplayFlag;
  u8 replayOnlineKind;
  u8 pad[3];
  u32 titleDecided;  // 1 once an item of the title screen has been decided
};

// Player flag fields.
constexpr u16 kFlagHandicapMask = 0x0007;
constexpr int kFlagCpuShift = 3;
constexpr u16 kFlagCpuMask = 0x0078;
constexpr int kFlagRandomCharShift = 7;
constexpr u16 kFlagEndlessOpponent = 0x0200;
constexpr int kFlagTeamShift = 10;
constexpr u16 kFlagTeamMask = 0x3C00;
constexpr u16 kFlagSetWon = 0x4000;
constexpr u8 kLayoutSubstitute = 0x80;
constexpr u16 kBoostAlternateVoice = 0x0001;  // bit 0 of the boost word
constexpr u16 kStrengthAutoPlay = 0x0002;     // bit 1 of the strength word

struct PlayerSettingRecord {
  char16_t name[kNameLength];
  char16_t name2[kNameLength];
  u16 flags;
  u16 roundWins;
  u16 setsWon;
  u16 leagueRate;
  u16 replayWord;
  u16 strength;     // bit 0 maximum strength, bit 1 auto play, bits 2-15 CPU strength
  u16 boost;        // bit 0 the alternate-language voice (kept by replays), bits 1-3 boost level
  i32 character;    // -1 none
  u32 ranking1;
  u32 ranking2;
  u8 icon;
  u8 decoration1;
  u8 decoration2;
  u8 pad;
  u8 hometown;
  u16 leagueRank;
  u8 leagueByte;
  u8 layout;        // bits 0-6 controller layout, bit 7 substitute mark

  int HandicapLevel() const { return flags & kFlagHandicapMask; }
  int CpuNumber() const { return (flags & kFlagCpuMask) >> kFlagCpuShift; }
  bool IsCpu() const { return CpuNumber() != 0; }
  int Team() const { return (flags & kFlagTeamMask) >> kFlagTeamShift; }
  int BoostLevel() const { return (boost >> 1) & 7; }
  // The player's character speaks with its alternate-language voice bank.
  bool AlternateVoice() const { return (boost & kBoostAlternateVoice) != 0; }
};

struct LessonSelection {
  u32 category;
  u16 number;
  u8 stateBefore;  // a drill's state before the attempt (the drill menu reveals the new one)
};

struct AttractState {
  u32 shuffleMask[2];
  u8 demoToggle;
  u8 flags;
};

// Where the menus resume after a match. The menu screens write it before they leave for a match,
// the match on some of its endings (invitation hand-over, the end menu's decisions) and the menu
// sequence reads it when it starts. It lives beside the store because the match lies below the
// menus; both sides use this one record.
struct MenuReturnMemory {
  u8 active;     // the next menu sequence resumes by kind
  u8 soloFlag;   // the solo selection's flag
  u8 flag2;      // set by the local multiplayer selection: the main menu puts its cursor back
  u8 flag3;      // keeps `active` through the end of a match
  u32 cursor;    // the cursor or panel to restore
  u32 soloValue; // the solo selection's value
  u32 kind;      // 0..9: which screen to resume
};

constexpr std::size_t kTournamentResumeSize = 64;

struct GameSetting8PRecord {
  u8 bracketRound;
  u8 bracketMatch;
  u8 playerCount;
  u8 cpuCount;
  u8 tournamentFlag;  // the pre-game option item, shown for 4, 7 or 8 entrants
  PlayerSettingRecord players[8];
  u8 seats[8];
  u8 tournamentResume[kTournamentResumeSize];  // the local tournament across its matches (menus/tournament)
};

constexpr std::size_t kGameSaveSize = 2048;
constexpr std::size_t kNetworkSaveSize = 6640;
constexpr std::size_t kSystemStateSaveSize = 32;
constexpr std::size_t kAdditionalSaveSize = 409600;

struct UserDataBlock {
  u64 userId;
  u8 game[kGameSaveSize];
  u8 network[kNetworkSaveSize];
  u8 systemState[kSystemStateSaveSize];
  u8 additional[kAdditionalSaveSize];
  char16_t name[kNameLength];
  char16_t name2[kNameLength];
  u8 state;
  u8 kind;
};

struct StyleOptionRecord {
  i16 background;
  i16 randomBackground;
  i16 skin;
  i16 randomSkin;
  i32 music;
  i32 randomMusic;
  u8 musicOn;
  u8 soundOn;
  u8 randomFlags;
  u8 zero;
};
static_assert(sizeof(StyleOptionRecord) == 20);

struct EndlessRecord {
  u8 zero0[4];
  u16 defeated;
  u16 longestChain;
  u32 seconds;
  u8 hundredths;
  u8 characterPlusOne;
  u8 zero14[2];
};
static_assert(sizeof(EndlessRecord) == 16);

// Offsets inside the save records.
constexpr std::size_t kGameProgressFlagsOffset = 8;
constexpr std::size_t kGameOptionWordOffset = 72;
constexpr std::size_t kGameOptionWord2Offset = 76;
constexpr std::size_t kGameStyleClassicOffset = 80;
constexpr std::size_t kGameStyleFeverOffset = 100;
constexpr std::size_t kGameStyleThirdOffset = 120;
constexpr std::size_t kGameEndlessOffset = 140;
constexpr std::size_t kGameRoomCountersOffset = 172;
constexpr std::size_t kGameStatisticsOffset = 176;
constexpr std::size_t kAddiTimeChallengeOffset = 8;
constexpr std::size_t kAddiScoreChallengeOffset = 54188;
constexpr std::size_t kAddiOfficialChallengeOffset = 130040;
constexpr std::size_t kAddiStyleOffset = 184220;
constexpr std::size_t kAddiStatisticsExtOffset = 184240;
constexpr std::size_t kAddiDrillStateOffset = 184324;
constexpr std::size_t kAddiVersionOffset = 399364;
constexpr std::size_t kNetNationalPositionOffset = 752;   // i32, the own national ranking position
constexpr std::size_t kNetHometownPositionOffset = 1504;  // i32, the own hometown ranking position
constexpr std::size_t kNetHometownListRowsOffset = 1508;  // u16 row count, i16 own row of the saved hometown top list
constexpr std::size_t kNetLeagueRecordOffset = 1512;

// Services of other systems that the store asks; all optional. Without them no user is mapped
// to a slot and names of CPUs and people use built-in formats.
struct GameSettingServices {
  std::function<u64(u32 slot)> userIdForSlot;
  // Fills the user's two names; false when the user id manager has no record of the user.
  std::function<bool(u64 id, std::u16string& name, std::u16string& name2)> userNames;
  // Message of the system text table (84: CPU name format, 85: person name format).
  std::function<std::string(int id)> systemText;
};
void SetGameSettingServices(GameSettingServices services);
const GameSettingServices& GetGameSettingServices();

// Whole records.
void InitGameSettingStore();
GameSettingRecord* GetGameSetting();
void SetGameSetting(const GameSettingRecord& record);
u8 GetLocalPlayerSlot();
u8 GetPlayerCount();
void SetPlayerCount(u8 count);
PlayerSettingRecord* GetPlayerSetting(const u32& n);
void SetPlayerSetting(const u32& n, const PlayerSettingRecord& record);
void SetPlayerSettingName(const u32& n, const char16_t* name, int length);
void SetPlayerSettingName2(const u32& n, const char16_t* name, int length);
GameSetting8PRecord* GetGameSetting8P();
void SetGameSetting8P(const GameSetting8PRecord& record);
PlayerSettingRecord* GetPlayerSetting8P(const u32& n);
void SetPlayerSetting8P(const u32& n, const PlayerSettingRecord& record);
void SetPlayerSetting8PName(const u32& n, const char16_t* name, int length);
void SetPlayerSetting8PName2(const u32& n, const char16_t* name, int length);
LessonSelection* GetLessonSelection();
void SetLessonSelection(const LessonSelection& s);
AttractState* GetAttractState();
void SetAttractState(const AttractState& s);
u32* GetOnlineSessionFlags();
// The menus' return memory (see MenuReturnMemory). Cleared with the store.
MenuReturnMemory* GetMenuReturnMemory();
UserDataBlock* GetUserDataBlock(int n);
u32 GetRegisteredUserCount();

// Active user's save records.
u8* GetGameSaveRecord();
u8* GetGameProgressFlags();
u32* GetGameSaveOptions();
// Option bits: a person's pad shakes in play; the replay of a finished match is saved without
// asking (the end menu waits for it).
constexpr u32 kOptionVibration = 1u << 9;
constexpr u32 kOptionReplaySaveOffer = 1u << 12;
EndlessRecord* GetEndlessRecords();
u8* GetStatisticsRecord();
u8* GetNetworkSaveRecord();
u8* GetSystemStateSaveRecord(int user = 0);
u8* GetAdditionalSaveRecord();
u8* GetTimeChallengeRecords();
u8* GetScoreChallengeRecords();
u8* GetOfficialChallengeRecords();
u8* GetStatisticsExtRecord(int user = 0);
u8* GetDrillStateArray();
StyleOptionRecord* GetCurrentStyleOptionRecord();
// The active user's style records: the classic rule's, the fever rule's and the challenges'.
constexpr int kStyleOptionRecords = 3;
StyleOptionRecord* GetStyleOptionRecord(int which);
int GetFavouriteCharacter();  // low byte of the option word, 0..23

bool UpdateEndlessRecord(const EndlessRecord& candidate, i32 rule);

// User names. Slots without a mapped user fall back to the block of that number (0-3) or "".
std::u16string GetUserName(u32 slot, u8* state = nullptr);
std::u16string GetUserName2(u32 slot);
std::u16string GetActiveUserName(u8* state = nullptr);
std::u16string GetActiveUserName2();
// Whether a user is mapped to the slot and has a block (a person without one is named by number).
bool HasUserOfSlot(u32 slot);
void RegisterUserDataBlock(const u64& userId, u8 kind);

// Rule options and music lists.
bool IsBoostEnabled();
bool GetRuleOptionFlag();
int FindBgmListIndex(i32 id);
int GetBgmSelectIndex(i32 id);
i32 GetSelectableBgmId(i32 i);
const StyleOptionRecord& GetDefaultStyleOptionRecord();

// Fresh save records.
void ResetGameSaveRecord(u8* record);
void ResetNetworkSaveRecord(u8* record);
void ResetSystemStateSaveRecord(u8* record);
void ResetAdditionalSaveRecord(u8* record);

// Copies a UTF-16 name into a record field: at most 17 characters, always terminated; a length
// below 1 means 17.
void CopyName(char16_t* dst, const char16_t* src, int length);
std::u16string NameOf(const char16_t* field);

}  // namespace Gumo

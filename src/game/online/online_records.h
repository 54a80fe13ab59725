// The records the online screens hand around: rows of the broadcast station, posted-replay
// descriptions and their players, rate ranking rows and lists, saved replays of the posting list,
// the ranking rows the ranking manager downloads, and the maps from ids to the online text tables'
// message numbers.
//
// Rules of this module:
// - Texts are fixed UTF-16 arrays, always terminated. "copy (n)" copies at most n characters and at
//   most the field size minus one; a plain copy at most the field size minus one.
// - The sources are replay headers and leaderboard rows from other players: every index that
//   comes from them is checked (player counts limited to 4, character ids 0..23, message numbers
//   to their tables, "none" otherwise).
// - Pure data; main thread only (the system text table and the clock are read when filling).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Online {

constexpr u32 kMessageNone = 74;  // "none" of the hometown and affiliation lists
// Hometown id (0..182) -> message 27..210; anything else 74.
u32 HometownTextId(i32 hometown);
// League rank 1..15 -> 378..392; anything else 74.
u32 AffiliationTextId(i32 rank);
// Rank step 1..59 -> 211..269; anything else 74.
u32 DanniTextId(u32 step);
// Side code of a replay: 0 -> -1, 1..11 -> code - 1; other codes leave *field unchanged.
void ApplySideCode(u8 code, i32* field);

// One row of a ranking board, built from a downloaded leaderboard entry and its profile block.
struct RankingRow {
  char16_t name[18];
  u32 hometown;
  u32 rank;
  u32 rankStep;
  u32 character;
  i32 score;
  i32 position;
  u8 master;
  u8 bestClass;
  u8 iconCharacter;
  u8 iconFrame;
  u8 iconBackground;
  std::uint64_t userId;
};

constexpr int kRankingRows = 20;
struct RankingBoard {
  u32 boardWord;
  RankingRow rows[kRankingRows];
  u32 playerCount;
  u32 rowCount;
  i32 ownIndex;  // -1: the player is not among the rows
  u8 loaded;
};

class RankingData {
 public:
  const char16_t* GetTextA() const { return textA_; }
  void SetTextA(const char16_t* source, std::size_t n);
  const char16_t* GetTextB() const { return textB_; }
  void SetTextB(const char16_t* source, std::size_t n);
  const char16_t* GetTextC() const { return textC_; }
  void SetTextC(const char16_t* source, std::size_t n);
  u8 GetValueA() const { return valueA_; }
  void SetValueA(u8 v) { valueA_ = v; }
  u8 GetValueB() const { return valueB_; }
  void SetValueB(u8 v) { valueB_ = v; }

 private:
  char16_t textA_[20] = {};
  char16_t textB_[20] = {};
  char16_t textC_[20] = {};
  u8 valueA_ = 0;
  u8 valueB_ = 0;
};

// One player of a replay, from a 64-byte player summary of a replay header.
class PlayerData {
 public:
  bool IsValid() const { return valid_ != 0; }
  void SetValid(u8 v) { valid_ = v; }
  u8 GetCpuFlag() const { return cpu_; }
  void SetCpuFlag(u8 v) { cpu_ = v; }
  const char16_t* GetName() const { return name_; }
  void SetName(const char16_t* source, std::size_t n);
  i32 GetCode() const { return code_; }
  void SetCode(i32 v) { code_ = v; }
  i32 GetValue() const { return value_; }
  void SetValue(i32 v) { value_ = v; }
  i32 GetCharacter() const { return character_; }
  void SetCharacter(i32 v) { character_ = v; }
  u8 GetLowBits() const { return lowBits_; }
  void SetLowBits(u8 v) { lowBits_ = v; }
  u8 GetCpuLevel() const { return cpuLevel_; }
  void SetCpuLevel(u8 v) { cpuLevel_ = v; }
  void SetFromReplayPlayer(const u8* summary);

 private:
  u8 valid_ = 0;
  u8 cpu_ = 0;
  char16_t name_[18] = {};
  i32 code_ = -1;
  i32 value_ = -1;
  i32 character_ = -1;
  u8 lowBits_ = 0;
  u8 cpuLevel_ = 0;
};

// The description of one posted replay, as the broadcast station shows it.
class OwnerData {
 public:
  u32 GetMatchKind() const { return matchKind_; }
  void SetMatchKind(u32 v) { matchKind_ = v; }
  u32 GetExtraValue() const { return extraValue_; }
  void SetExtraValue(u32 v) { extraValue_ = v; }
  u32 GetFeverFlag() const { return feverFlag_; }
  void SetFeverFlag(u32 v) { feverFlag_ = v; }
  u32 GetMatchKindCopy() const { return matchKindCopy_; }
  void SetMatchKindCopy(u32 v) { matchKindCopy_ = v; }
  u8 GetValue() const { return value_; }
  void SetValue(u8 v) { value_ = v; }
  const char16_t* GetDateText() const { return dateText_; }
  void SetDateText(const char16_t* source, std::size_t n);
  const char16_t* GetTimeText() const { return timeText_; }
  void SetTimeText(const char16_t* source, std::size_t n);
  const char16_t* GetPosterName() const { return posterName_; }
  void SetPosterName(const char16_t* source);
  i32 GetSideValue(u32 i) const { return i < 2 ? side_[i] : 0; }
  void SetSideValue(i32 v, u32 i) {
    if (i < 2) side_[i] = v;
  }
  void SetSideValueFromCode(u32 i, u8 code) {
    if (i < 2) ApplySideCode(code, &side_[i]);
  }
  u8 GetPlayerCount() const { return playerCount_; }
  void SetPlayerCount(u8 v) { playerCount_ = v; }
  u8 GetAnyCpu() const { return anyCpu_; }
  void SetAnyCpu(u8 v) { anyCpu_ = v; }
  u8 GetManyPlayers() const { return manyPlayers_; }
  void SetManyPlayers(u8 v) { manyPlayers_ = v; }
  u8 GetVersionByte() const { return version_; }
  void SetVersionByte(u8 v) { version_ = v; }
  // 1 when the rule byte is 0 (fever), else 0.
  void SetFeverFlagFromRule(u8 rule) { feverFlag_ = rule == 0 ? 1 : 0; }
  // Both match-kind fields from the game type and the online kind.
  void SetMatchKinds(u8 gameType, u8 onlineKind);
  // 22 -> 1, 23 -> 2, else 0.
  u8 GetVersionNumber() const;
  // Every field from a replay-info header image (368 bytes): the upload date and time, the poster
  // name, the side codes, kinds, counts and version.
  void SetFromReplayInfo(const u8* header);

 private:
  char16_t dateText_[20] = {};
  char16_t timeText_[20] = {};
  char16_t posterName_[20] = {};
  u8 value_ = 0;
  i32 side_[2] = {};
  u32 matchKind_ = 0;
  u32 extraValue_ = 0;
  u32 feverFlag_ = 0;
  u32 matchKindCopy_ = 0;
  u8 playerCount_ = 0;
  u8 anyCpu_ = 0;
  u8 manyPlayers_ = 0;
  u8 version_ = 0;
};

class ReplayData {
 public:
  OwnerData* GetOwner() { return &owner_; }
  PlayerData* GetPlayer(u32 i) { return i < 4 ? &players_[i] : nullptr; }

 private:
  OwnerData owner_;
  PlayerData players_[4];
};

class BroadcasStationData {
 public:
  // Row offset + i, or null beyond the ninth row.
  RankingData* GetRanking(u32 i);
  ReplayData* GetReplayData() { return &replay_; }
  void SetRowOffset(u32 offset) { rowOffset_ = offset; }

 private:
  RankingData rows_[9];
  ReplayData replay_;
  u32 rowOffset_ = 0;
};

// One row of the rate ranking.
class RateUserData {
 public:
  const char16_t* GetName() const { return name_; }
  void SetName(const char16_t* source, std::size_t n);
  void SetName(const char16_t* source);
  i32 GetCharacter() const { return character_; }
  // 0..23 themselves, 24 -> 2, 25 -> 6, anything else 0.
  void SetCharacter(i32 id);
  const char16_t* GetRankStepText() const { return rankStepText_; }
  void SetRankStepText(const char16_t* source, std::size_t n);
  void SetRankStepText(const char16_t* source);
  const char16_t* GetRateText() const { return rateText_; }
  void SetRateText(const char16_t* source, std::size_t n);
  void SetRateText(const char16_t* source);
  u32 GetHometown() const { return hometown_; }
  void SetHometown(u32 v) { hometown_ = v; }
  const char16_t* GetLeagueRankText() const { return leagueRankText_; }
  void SetLeagueRankText(const char16_t* source, std::size_t n);
  void SetLeagueRankText(const char16_t* source);
  const char16_t* GetPositionText1() const { return positionText1_; }
  void SetPositionText1(const char16_t* source, std::size_t n);
  void SetPositionText1(const char16_t* source);
  const char16_t* GetPositionText2() const { return positionText2_; }
  void SetPositionText2(const char16_t* source, std::size_t n);
  void SetPositionText2(const char16_t* source);
  u8 GetTopFlag() const { return topFlag_; }
  void SetTopFlag(u8 v) { topFlag_ = v; }
  u8 GetBestClass() const { return bestClass_; }
  u32 GetLeagueRank() const { return leagueRank_; }
  u32 GetRankStep() const { return rankStep_; }
  const u8* GetIconParts() const { return icon_; }
  // Every field from a ranking row; the own row takes the local player's icon parts.
  void SetFromRankingRow(const RankingRow& row, bool own);

 private:
  char16_t name_[20] = {};
  char16_t rankStepText_[20] = {};
  char16_t rateText_[20] = {};
  char16_t leagueRankText_[20] = {};
  char16_t positionText1_[20] = {};
  char16_t positionText2_[20] = {};
  i32 character_ = -1;
  u32 hometown_ = 0;
  u8 topFlag_ = 0;
  u8 bestClass_ = 0;
  u32 leagueRank_ = 0;
  u32 rankStep_ = 0;
  u8 icon_[3] = {};
};

// The four lists of the rate ranking: the national top (20 rows), national around the player
// (21), the hometown top (20) and the hometown around the player (21).
class RateListData {
 public:
  RateListData();
  u32 GetCount(u32 list) const { return list < 4 ? counts_[list] : 0; }
  // Clamped to the list's rows; a list number above 3 does nothing.
  void SetCount(u32 list, u32 n);
  RateUserData* GetRow(u32 list, u32 i);
  u32 GetSelection() const { return selection_; }
  void SetSelection(u32 v) { selection_ = v; }
  u32 GetPlayerCount(u32 list) const;
  void SetPlayerCount(u32 list, u32 value);
  u8 GetFlagA(u32 list, u32 i) const;
  void SetFlagA(u32 list, u32 i, u8 value);
  u8 GetFlagB(u32 list, u32 i) const;
  void SetFlagB(u32 list, u32 i, u8 value);
  static u32 Capacity(u32 list) { return list % 2 == 0 ? 20 : 21; }

 private:
  struct Row {
    RateUserData data;
    u8 flagA = 1;
    u8 flagB = 0;
  };
  std::vector<Row> lists_[4];
  u32 counts_[4] = {};
  u32 selection_ = 0;
  u32 playerCounts_[2] = {};
};

// One saved replay of the posting list, from its 368-byte header.
class ReplayToukouData {
 public:
  PlayerData* GetPlayer(u32 i) { return i < 4 ? &players_[i] : nullptr; }
  u32 GetRuleType() const { return ruleType_; }
  void SetRuleType(u32 v) { ruleType_ = v; }
  u32 GetMatchType() const { return matchType_; }
  void SetMatchType(u32 v) { matchType_ = v; }
  i32 GetSideValue0() const { return side_[0]; }
  i32 GetSideValue1() const { return side_[1]; }
  void SetSideValue0(i32 v) { side_[0] = v; }
  void SetSideValue1(i32 v) { side_[1] = v; }
  u32 GetLayout() const { return layout_; }
  void SetLayout(u32 v) { layout_ = v; }
  const char16_t* GetFirstDateText() const { return firstDate_; }
  void SetFirstDateText(const char16_t* source, std::size_t n);
  u8 GetFirstHour() const { return firstHour_; }
  u8 GetFirstMinute() const { return firstMinute_; }
  const char16_t* GetSecondDateText() const { return secondDate_; }
  u8 GetSecondHour() const { return secondHour_; }
  u8 GetSecondMinute() const { return secondMinute_; }
  u8 IsListed() const { return listed_; }
  void SetListed(u8 v) { listed_ = v; }
  u8 IsNew() const { return new_; }
  void SetNew(u8 v) { new_ = v; }
  u8 GetStateByte0() const { return state_[0]; }
  void SetStateByte0(u8 v) { state_[0] = v; }
  u8 GetStateByte1() const { return state_[1]; }
  void SetStateByte1(u8 v) { state_[1] = v; }
  bool TestMaskBit(const u32* bit) const { return (mask_ >> (*bit & 31)) & 1; }
  void SetMask(const u8* v) { mask_ = *v; }
  u32 GetMinutes() const { return minutes_; }
  u32 GetSeconds() const { return seconds_; }
  void SetPlayTime(const u32* seconds);
  u32 GetWordList(u16* out, u32 n) const;
  u32 SetWordList(const u16* source, u32 n);
  u8 GetPlayerLowBits(u32 i) const { return i < 4 ? lowBits_[i] : 0; }
  void SetPlayerLowBits(u32 i, u8 v) {
    if (i < 4) lowBits_[i] = v;
  }
  u8 GetPlayerCpuLevel(u32 i) const { return i < 4 ? cpuLevel_[i] : 0; }
  void SetPlayerCpuLevel(u32 i, u8 v) {
    if (i < 4) cpuLevel_[i] = v;
  }
  u8 GetVersionNumber() const;
  void SetFromReplayHeader(const u8* header);

 private:
  PlayerData players_[4];
  u32 ruleType_ = 0;
  u32 matchType_ = 0;
  i32 side_[2] = {};
  u32 layout_ = 0;
  u16 words_[17] = {};
  char16_t firstDate_[21] = {};
  u8 firstHour_ = 0, firstMinute_ = 0;
  char16_t secondDate_[20] = {};
  u8 secondHour_ = 0, secondMinute_ = 0;
  u8 listed_ = 0;
  u8 new_ = 0;
  u8 state_[2] = {};
  u8 mask_ = 0;
  u32 minutes_ = 0, seconds_ = 0;
  u8 lowBits_[4] = {};
  u8 cpuLevel_[4] = {};
  u8 version_ = 0;
};

class ReplayToukouList {
 public:
  explicit ReplayToukouList(u32 n);
  ReplayToukouData* GetRow(u32 i) { return i < rows_.size() ? rows_[i].get() : nullptr; }
  // Destroys row i (0 <= i < used count) and moves the later rows forward; the last slot becomes
  // empty. False for any other index.
  bool RemoveAt(u32 i);
  u32 GetCount() const { return used_; }
  void SetCount(u32 n) { used_ = n < rows_.size() ? n : static_cast<u32>(rows_.size()); }
  u32 GetCapacity() const { return static_cast<u32>(rows_.size()); }

 private:
  std::vector<std::unique_ptr<ReplayToukouData>> rows_;
  u32 used_ = 0;
};

}  // namespace Gumo::Online

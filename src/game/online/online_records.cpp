/*
 * Turns raw replay headers, downloaded ranking rows and plain ids into the texts, numbers and
 * message ids the online screens show. OwnerData and ReplayToukouData each decode a replay header
 * by fixed byte offsets and share the helpers for names, dates, side codes and player counts;
 * ReplayToukouData also passes each 64-byte player entry on to PlayerData. RateUserData does the
 * same work for a ranking row, and RateListData and ReplayToukouList hold the finished rows.
 * Several switches leave a field untouched for an unknown code, so an object that is filled again
 * can keep its earlier value there.
 */
#include "src/game/online/online_records.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/system/core/bytes.h"
#include "src/system/core/date.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"

namespace Gumo::Online {
namespace {

using gumo::WideStrCopy;
using gumo::WideStrCopyN;

// A text of at most 17 characters from a fixed 18-unit field that may lack its terminator.
void CopyField18(char16_t* dest, std::size_t size, const u8* field) {
  char16_t name[18];
  for (int i = 0; i < 18; ++i) name[i] = static_cast<char16_t>(gumo::bytes::Le16(field + 2 * i));
  // Ends the text even when all 18 units of the field are in use; without it the copy below could
  // read past the array.
  name[17] = 0;
  WideStrCopy(dest, size, name);
}

void CopyNarrow(char16_t* dest, std::size_t size, const std::string& text) {
  gumo::Utf8ToUtf16(dest, size, text.c_str());
}

// A header date: u16 year (+2000 below 1000), month and day bytes, in the language's order.
void FormatHeaderDate(char16_t* dest, std::size_t size, const u8* date) {
  int year = gumo::bytes::Le16(date);
  // Accepts both short and full years: 25 becomes 2025, while 2025 stays.
  if (year < 1000) year += 2000;
  char text[24];
  // A failed format gives an empty text instead of an unset buffer.
  if (gumo::FormatLocalizedDate(text, sizeof text, year, date[2], date[3], 1, gumo::file::GetLanguage()) < 0) text[0] = 0;
  CopyNarrow(dest, size, text);
}

std::string SystemText(int id) {
  const auto& svc = GetGameSettingServices();
  // The text service may not be installed; the caller then gets an empty string.
  return svc.systemText ? svc.systemText(id) : std::string();
}

// A header has room for four player entries, so a count byte of 9 is read as 4.
u8 ClampCount(u8 count) { return std::min<u8>(count, 4); }

}  // namespace

// The message table is not in id order, hence the separate ranges: ids 19 and 20 give 42 and 43,
// ahead of ids 16 to 18 with 44 to 46, and id 100 gives 76, just before id 48 with 77. Id 0 falls
// through to "none".
u32 HometownTextId(i32 id) {
  if (id >= 1 && id <= 15) return static_cast<u32>(id) + 26;
  if (id >= 16 && id <= 18) return static_cast<u32>(id) + 28;
  if (id >= 19 && id <= 20) return static_cast<u32>(id) + 23;
  if (id >= 21 && id <= 47) return static_cast<u32>(id) + 26;
  if (id >= 48 && id <= 99) return static_cast<u32>(id) + 29;
  if (id == 100) return 76;
  if (id >= 101 && id <= 182) return static_cast<u32>(id) + 28;
  return kMessageNone;
}

u32 AffiliationTextId(i32 rank) { return rank >= 1 && rank <= 15 ? static_cast<u32>(rank) + 377 : kMessageNone; }

u32 DanniTextId(u32 step) { return step >= 1 && step <= 59 ? step + 210 : kMessageNone; }

void ApplySideCode(u8 code, i32* field) {
  if (code == 0) {
    *field = -1;
  } else if (code <= 11) {
    *field = code - 1;
  }
}

void RankingData::SetTextA(const char16_t* s, std::size_t n) { WideStrCopyN(textA_, 20, s, n); }
void RankingData::SetTextB(const char16_t* s, std::size_t n) { WideStrCopyN(textB_, 20, s, n); }
void RankingData::SetTextC(const char16_t* s, std::size_t n) { WideStrCopyN(textC_, 20, s, n); }

void PlayerData::SetName(const char16_t* s, std::size_t n) { WideStrCopyN(name_, 18, s, n); }

void PlayerData::SetFromReplayPlayer(const u8* e) {
  valid_ = 1;
  // Byte 45 is the CPU level; any non-zero level marks the player as a CPU.
  cpu_ = e[45] != 0 ? 1 : 0;
  CopyField18(name_, 18, e);
  // Codes 1 to 4 move down to 0 to 3 and code 0 goes behind them as 4; any other code keeps the
  // present value.
  switch (e[56]) {
    case 1: code_ = 0; break;
    case 2: code_ = 1; break;
    case 3: code_ = 2; break;
    case 4: code_ = 3; break;
    case 0: code_ = 4; break;
    default: break;
  }
  value_ = 0;
  const u16 character = gumo::bytes::Le16(e + 36);
  // An id outside the character range is dropped and character_ keeps its value, which is -1 in a
  // new object.
  if (character < kCharacterCount) character_ = character;
  lowBits_ = e[63] & 7;
  cpuLevel_ = e[45];
}

void OwnerData::SetDateText(const char16_t* s, std::size_t n) { WideStrCopyN(dateText_, 20, s, n); }
void OwnerData::SetTimeText(const char16_t* s, std::size_t n) { WideStrCopyN(timeText_, 20, s, n); }
void OwnerData::SetPosterName(const char16_t* s) { WideStrCopy(posterName_, 20, s); }

void OwnerData::SetMatchKinds(u8 gameType, u8 onlineKind) {
  u32 kind = 0;
  // The online kind decides first; the game type matters only when the online kind is 0, where
  // types 1 and 4 give kind 1 and the others kind 0.
  switch (onlineKind) {
    case 0: kind = (gameType == 1 || gameType == 4) ? 1 : 0; break;
    case 1: kind = 2; break;
    case 2: kind = 3; break;
    default: kind = 0; break;
  }
  matchKind_ = kind;
  matchKindCopy_ = kind;
}

u8 OwnerData::GetVersionNumber() const { return version_ == 22 ? 1 : version_ == 23 ? 2 : 0; }

// The date occupies bytes 352 to 355 and the time bytes 356 and 357, right behind the 36-byte
// poster name at 316. value_ and extraValue_ are not written here.
void OwnerData::SetFromReplayInfo(const u8* h) {
  FormatHeaderDate(dateText_, 20, h + 352);
  char time[8];
  // The remainder keeps each number to two digits, so the text is five characters and fits the
  // buffer: a byte of 255 prints as 55.
  std::snprintf(time, sizeof time, "%02d:%02d", h[356] % 100, h[357] % 100);
  CopyNarrow(timeText_, 20, time);
  CopyField18(posterName_, 20, h + 316);
  ApplySideCode(h[18], &side_[0]);
  ApplySideCode(h[19], &side_[1]);
  SetMatchKinds(h[5], h[8]);
  SetFeverFlagFromRule(h[6]);
  playerCount_ = ClampCount(h[7]);
  anyCpu_ = 0;
  // Looks at all four entries, whatever the player count says.
  for (u32 i = 0; i < 4; ++i)
    if (h[40 + 64 * i + 45] != 0) anyCpu_ = 1;
  manyPlayers_ = h[5] == 4 ? 1 : 0;
  version_ = h[4];
}

RankingData* BroadcasStationData::GetRanking(u32 i) {
  // With offset 6, i = 2 gives row 8, the last one, and i = 3 gives null.
  const u32 row = rowOffset_ + i;
  return row <= 8 ? &rows_[row] : nullptr;
}

void RateUserData::SetName(const char16_t* s, std::size_t n) { WideStrCopyN(name_, 20, s, n); }
void RateUserData::SetName(const char16_t* s) { WideStrCopy(name_, 20, s); }
void RateUserData::SetCharacter(i32 id) {
  if (id >= 0 && id < kCharacterCount) {
    character_ = id;
  } else if (id == 24) {
    character_ = 2;
  } else if (id == 25) {
    character_ = 6;
  } else {
    character_ = 0;
  }
}
void RateUserData::SetRankStepText(const char16_t* s, std::size_t n) { WideStrCopyN(rankStepText_, 20, s, n); }
void RateUserData::SetRankStepText(const char16_t* s) { WideStrCopy(rankStepText_, 20, s); }
void RateUserData::SetRateText(const char16_t* s, std::size_t n) { WideStrCopyN(rateText_, 20, s, n); }
void RateUserData::SetRateText(const char16_t* s) { WideStrCopy(rateText_, 20, s); }
void RateUserData::SetLeagueRankText(const char16_t* s, std::size_t n) { WideStrCopyN(leagueRankText_, 20, s, n); }
void RateUserData::SetLeagueRankText(const char16_t* s) { WideStrCopy(leagueRankText_, 20, s); }
void RateUserData::SetPositionText1(const char16_t* s, std::size_t n) { WideStrCopyN(positionText1_, 20, s, n); }
void RateUserData::SetPositionText1(const char16_t* s) { WideStrCopy(positionText1_, 20, s); }
void RateUserData::SetPositionText2(const char16_t* s, std::size_t n) { WideStrCopyN(positionText2_, 20, s, n); }
void RateUserData::SetPositionText2(const char16_t* s) { WideStrCopy(positionText2_, 20, s); }

void RateUserData::SetFromRankingRow(const RankingRow& row, bool own) {
  char16_t name[18];
  std::copy(row.name, row.name + 18, name);
  // The row is const and its name may lack a terminator, so the name is ended in a local copy
  // first.
  name[17] = 0;
  gumo::CopyWideWithEllipsis(name, 18, name_);
  char text[64];
  std::snprintf(text, sizeof text, "%s %u", SystemText(82).c_str(), row.rankStep);
  CopyNarrow(rankStepText_, 20, text);
  std::snprintf(text, sizeof text, "%d", row.score);
  CopyNarrow(rateText_, 20, text);
  std::snprintf(text, sizeof text, "%s %u", SystemText(83).c_str(), row.rank);
  CopyNarrow(leagueRankText_, 20, text);
  std::snprintf(text, sizeof text, "%d", row.position);
  CopyNarrow(positionText1_, 20, text);
  // Both position texts start out the same; a caller that wants them to differ sets one
  // afterwards.
  CopyNarrow(positionText2_, 20, text);
  SetCharacter(static_cast<i32>(row.character));
  hometown_ = row.hometown;
  topFlag_ = row.master != 0 ? 1 : 0;
  bestClass_ = row.bestClass;
  leagueRank_ = row.rank;
  rankStep_ = row.rankStep;
  if (own) {
    const u8* game = GetGameSaveRecord();
    icon_[0] = game[75];
    icon_[1] = game[76];
    icon_[2] = game[77];
  } else {
    // icon_ is ordered character, background, frame, while RankingRow declares the frame before
    // the background.
    icon_[0] = row.iconCharacter;
    icon_[1] = row.iconBackground;
    icon_[2] = row.iconFrame;
  }
}

RateListData::RateListData() {
  // Every list gets its full number of rows here and no method resizes it later, so pointers from
  // GetRow stay valid as long as this object does.
  for (u32 l = 0; l < 4; ++l) lists_[l].resize(Capacity(l));
}

void RateListData::SetCount(u32 list, u32 n) {
  if (list < 4) counts_[list] = std::min(n, Capacity(list));
}

RateUserData* RateListData::GetRow(u32 list, u32 i) {
  // Tests against the allocated rows, not the count, so rows can be filled before SetCount is
  // called.
  return list < 4 && i < lists_[list].size() ? &lists_[list][i].data : nullptr;
}

// Lists 0 and 1 share one player count, and lists 2 and 3 the other.
u32 RateListData::GetPlayerCount(u32 list) const { return list < 4 ? playerCounts_[list / 2] : 0; }

void RateListData::SetPlayerCount(u32 list, u32 value) {
  if (list < 4) playerCounts_[list / 2] = value;
}

// Answers 0 outside the list, although flagA of an untouched row is 1.
u8 RateListData::GetFlagA(u32 list, u32 i) const { return list < 4 && i < lists_[list].size() ? lists_[list][i].flagA : 0; }
void RateListData::SetFlagA(u32 list, u32 i, u8 value) {
  if (list < 4 && i < lists_[list].size()) lists_[list][i].flagA = value;
}
u8 RateListData::GetFlagB(u32 list, u32 i) const { return list < 4 && i < lists_[list].size() ? lists_[list][i].flagB : 0; }
void RateListData::SetFlagB(u32 list, u32 i, u8 value) {
  if (list < 4 && i < lists_[list].size()) lists_[list][i].flagB = value;
}

void ReplayToukouData::SetFirstDateText(const char16_t* s, std::size_t n) { WideStrCopyN(firstDate_, 21, s, n); }

void ReplayToukouData::SetPlayTime(const u32* seconds) {
  // Minutes are not carried into hours: 125 seconds give 2 and 5, and the largest u16 value,
  // 65535, gives 1092 and 15.
  minutes_ = *seconds / 60;
  seconds_ = *seconds % 60;
}

u32 ReplayToukouData::GetWordList(u16* out, u32 n) const {
  const u32 count = std::min<u32>(n, 17);
  std::copy(words_, words_ + count, out);
  return count;
}

// Takes at most 17 words and returns how many it took. A shorter list leaves the later words in
// place, and GetWordList does not know the stored length, so the caller has to keep it.
u32 ReplayToukouData::SetWordList(const u16* source, u32 n) {
  const u32 count = std::min<u32>(n, 17);
  std::copy(source, source + count, words_);
  return count;
}

u8 ReplayToukouData::GetVersionNumber() const { return version_ == 22 ? 1 : version_ == 23 ? 2 : 0; }

void ReplayToukouData::SetFromReplayHeader(const u8* h) {
  const u8 count = ClampCount(h[7]);
  if (h[6] == 0) {
    ruleType_ = 1;
  } else if (h[6] == 1 || h[6] == 2) {
    ruleType_ = 0;
  }
  // The online kind comes first; for kind 0 the game type selects the value.
  switch (h[8]) {
    case 1: matchType_ = 2; break;
    case 2: matchType_ = 3; break;
    case 0:
      switch (h[5]) {
        case 0: matchType_ = 0; break;
        case 1: matchType_ = 1; break;
        case 2: matchType_ = 4; break;
        case 4: matchType_ = 5; break;
        default: break;
      }
      break;
    default: break;
  }
  ApplySideCode(h[18], &side_[0]);
  ApplySideCode(h[19], &side_[1]);
  switch (count) {
    case 1: layout_ = 0; break;
    // Byte 149 is 40 + 64 + 45, the CPU level of the second player, so a match of two gets layout
    // 2 against a CPU and 1 otherwise.
    case 2: layout_ = h[149] != 0 ? 2 : 1; break;
    case 3: layout_ = 3; break;
    case 4: layout_ = 4; break;
    default: break;
  }
  FormatHeaderDate(firstDate_, 21, h + 32);
  firstHour_ = h[36];
  firstMinute_ = h[37];
  FormatHeaderDate(secondDate_, 20, h + 352);
  secondHour_ = h[356];
  secondMinute_ = h[357];
  listed_ = 1;
  u32 now = 0;
  gumo::GetPackedDateTime(&now);
  // The remainder brings short and full years to the same form: 25 and 2025 both become 2025.
  const int days = gumo::DaysBetween(2000 + gumo::bytes::Le16(h + 352) % 100, h[354], h[355], h[356], h[357],
                                     2000 + static_cast<int>(gumo::PackedYear(now)), static_cast<int>(gumo::PackedMonth(now)),
                                     static_cast<int>(gumo::PackedDay(now)), static_cast<int>(gumo::PackedHour(now)),
                                     static_cast<int>(gumo::PackedMinute(now)));
  // The sign is ignored, so a date ahead of the clock counts as well: a difference of 7 gives 1, 8
  // gives 0.
  new_ = std::abs(days) < 8 ? 1 : 0;
  // The play time the recording wrote (u16 seconds at byte 22), shown as minutes and seconds.
  const u32 played = gumo::bytes::Le16(h + 22);
  SetPlayTime(&played);
  for (u32 i = 0; i < 4; ++i) {
    const u8* e = h + 40 + 64 * i;
    if (i < count) {
      players_[i].SetFromReplayPlayer(e);
    } else {
      // Unused entries are only marked invalid; their name and other fields are not cleared, so
      // check IsValid before reading them.
      players_[i].SetValid(0);
    }
    lowBits_[i] = e[63] & 7;
    cpuLevel_[i] = e[45];
  }
  version_ = h[4];
}

// Creates all n rows at once but leaves the used count at 0; the caller fills rows and then calls
// SetCount.
ReplayToukouList::ReplayToukouList(u32 n) {
  rows_.reserve(n);
  for (u32 i = 0; i < n; ++i) rows_.push_back(std::make_unique<ReplayToukouData>());
}

bool ReplayToukouList::RemoveAt(u32 i) {
  if (i >= used_) return false;
  rows_.erase(rows_.begin() + i);
  // Keeps the number of slots, and so the capacity, constant. With 5 slots and 3 used, removing
  // row 1 moves row 2 to 1 and the two unused rows to 2 and 3; slot 4 becomes null and the count
  // 2. Pointers to the other rows stay valid, since only their owners move.
  rows_.push_back(nullptr);
  --used_;
  return true;
}

}  // namespace Gumo::Online

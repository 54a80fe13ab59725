/*
 * Computes league ratings, ranks and signal levels, and packs a player's league standing into the
 * bytes shared with other members. LeagueMatchStake tells what a match puts at risk, and
 * ApplyLeagueResult takes that stake with the result and moves rank, counters and rating in the
 * LeagueRecord. Stakes and outlooks share one code: 0 nothing, 1 promotion, 2 demotion. The tables
 * below drive both, and lookups clamp the rank first.
 */
#include "src/game/online/league_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/system/core/bytes.h"

namespace Gumo::Online {
namespace {

// Indexed by rank - 1. A zero win or loss limit switches that promotion or demotion off, and a
// zero chance limit puts promotion at stake without looking at the opponent's rate.
constexpr LeagueRankRow kRankTable[kMaxRank] = {
    {3, 0, 0},  {5, 0, 0},   {7, 0, 0},   {3, 16, 2},  {5, 15, 2}, {7, 14, 2}, {9, 13, 3},  {11, 12, 3},
    {13, 11, 3}, {15, 10, 5}, {17, 9, 5}, {19, 8, 5}, {24, 7, 0}, {24, 6, 0}, {0, 5, 0},
};
// Indexed by 4 - promotionChances, so the rate lead asked of the opponent shrinks with each chance
// used: 200 at none, 150 after one.
constexpr i32 kPromotionGap[5] = {0, 50, 100, 150, 200};

// Lower bounds of the steps, which must stay ascending. 2000 and 2001 are neighbours, so a rate of
// exactly 2000 has step 11 to itself.
constexpr u16 kDanniTable[60] = {
    0,    200,  400,  600,  800,  1000, 1200, 1400, 1600,  1800,  2000,  2001,  2200,  2400,  2500,
    2600, 2800, 3000, 3200, 3400, 3600, 3700, 3900, 4000,  4200,  4400,  4600,  4800,  5000,  5200,
    5400, 5600, 5800, 6000, 6200, 6400, 6600, 6800, 7000,  7200,  7400,  7600,  7800,  8000,  8200,
    8400, 8600, 8800, 9000, 9200, 9400, 9600, 9800, 9999, 14999, 19999, 29999, 39999, 50000, 65535,
};
constexpr u32 kClassThresholds[5] = {14999, 19999, 29999, 39999, 50000};

// Stops at kCounterMax instead of wrapping to 0, which would undo a reached limit.
u16 AddCounter(u16 v) { return v < kCounterMax ? static_cast<u16>(v + 1) : kCounterMax; }

// Player icon parts in the active user's game save record: character 75, background 76, frame 77.
u8 GameSaveByte(std::size_t at) {
  const u8* game = GetGameSaveRecord();
  return game != nullptr ? game[at] : 0;
}

}  // namespace

i32 GetNationalPosition() { return static_cast<i32>(gumo::bytes::Le32(GetNetworkSaveRecord() + kNetNationalPositionOffset)); }
i32 GetHometownPosition() { return static_cast<i32>(gumo::bytes::Le32(GetNetworkSaveRecord() + kNetHometownPositionOffset)); }
void SetNationalPosition(i32 position) {
  gumo::bytes::PutLe32(GetNetworkSaveRecord() + kNetNationalPositionOffset, static_cast<u32>(position));
}
void SetHometownPosition(i32 position) {
  gumo::bytes::PutLe32(GetNetworkSaveRecord() + kNetHometownPositionOffset, static_cast<u32>(position));
}

// The two fields hold one id between them; SetRecordHometown zeroes the one it does not use.
u32 GetRecordHometown(const LeagueRecord& r) { return r.hometown != 0 ? r.hometown : r.otherHometown; }

void SetRecordHometown(LeagueRecord* r, u32 id) {
  if (id >= 1 && id <= 47) {
    r->hometown = static_cast<u8>(id);
    r->otherHometown = 0;
  } else {
    r->hometown = 0;
    r->otherHometown = static_cast<u8>(id);
  }
}

bool IsPrimaryHometownId(i8 id) { return id >= 1 && id <= 47; }

// Reads the byte back as unsigned, so ids above 127, negative as i8, can still pass. The primary
// test needs no such step, as negative values fail it.
bool IsValidHometownId(i8 id) {
  const int v = static_cast<u8>(id);
  return v >= 1 && v < kHometownCount;
}

// Finds the s whose bounds satisfy table[s - 1] <= rate < table[s]: a rate of 450 lies between 400
// and 600 and gives 3.
u32 RateToDanni(u16 rate) {
  for (u32 s = 1; s < 60; ++s)
    if (kDanniTable[s - 1] <= rate && rate < kDanniTable[s]) return s;
  return 1;
}

// Counts the thresholds reached: 20000 has passed 14999 and 19999 and gives class 2. The highest
// class is 5, the limit SanitizeMemberInfo applies.
u8 RatingClass(u32 rate) {
  if (rate < 9999) return 0;
  u8 c = 0;
  for (u32 t : kClassThresholds)
    if (rate >= t) ++c;
  return c;
}

u32 AddRateBonus(u32 rate, u32 cap) { return rate + 32 < cap ? rate + 32 : cap; }

const LeagueRankRow& GetLeagueRankRow(int rank) { return kRankTable[std::clamp(rank, 1, kMaxRank) - 1]; }

// Demotion is tested first, so a record that has reached both limits reports 2.
u32 RankOutlook(int rank, u32 wins, u32 losses) {
  const LeagueRankRow& row = GetLeagueRankRow(rank);
  if (row.demotionLosses > 0 && losses >= row.demotionLosses) return 2;
  if (row.promotionWins > 0 && wins >= row.promotionWins) return 1;
  return 0;
}

// Elo update with a step of 32 and h shifting the score by 0.05 per level. With h = 1 a win scores
// 1 and a loss 0: between equal players at 2000 the results are 2016 and 1984. Adding 0.5 before
// the floor rounds to the nearest point.
i32 UpdateRate(i32 own, i32 opponent, i32 h, bool win) {
  const float expected = 1.0f / (std::pow(10.0f, static_cast<float>(opponent - own) / 400.0f) + 1.0f);
  const float score = win ? 1.05f - 0.05f * static_cast<float>(h) : 0.05f * static_cast<float>(h) - 0.05f;
  const float next = std::floor((score - expected) * 32.0f + static_cast<float>(own) + 0.5f);
  // Written as a negated test so that NaN also ends as 0 rather than reaching the integer cast.
  if (!(next >= 0.0f)) return 0;
  if (next >= static_cast<float>(kMaxRate)) return kMaxRate;
  return static_cast<i32>(next);
}

i32 RatingHandicap(const PlayerSettingRecord& record) {
  return ClampHandicapLevel(record.HandicapLevel()) - kNormalHandicap;
}

// 0 means no measurement, which is also what LatencyRing::Average returns with too few samples; 4
// is the lowest latency. Bounds are exclusive: 150000 already gives 3.
u32 LatencyToSignalLevel(u32 latency) {
  if (latency == 0) return 0;
  if (latency < 150000) return 4;
  if (latency < 200000) return 3;
  if (latency < 450000) return 2;
  return 1;
}

void LatencyRing::Add(u32 now, u32 sent) {
  // Unsigned subtraction keeps the difference right when the clock wraps between the two times.
  samples_[position_] = now - sent;
  position_ = (position_ + 1) % kSamples;
}

u32 LatencyRing::Average() const {
  u64 sum = 0;
  u32 n = 0;
  for (u32 i = 1; i < kSamples; ++i) {
    if (samples_[i] == 0) continue;
    sum += samples_[i];
    ++n;
  }
  // Fewer than 8 nonzero samples give 0, so a few early values do not set a level.
  return n >= 8 ? static_cast<u32>(sum / n) : 0;
}

// The byte offsets are a fixed layout that MakeOwnMemberInfo copies straight over MemberInfo, so
// both must change together. The hometown goes to byte 2 or byte 22, never both.
void MakeLeagueSummary(u8 out[kLeagueSummarySize], const LeagueRecord& r) {
  using gumo::bytes::PutLe16;
  using gumo::bytes::PutLe32;
  std::memset(out, 0, kLeagueSummarySize);
  const u32 hometown = GetRecordHometown(r);
  const bool primary = IsPrimaryHometownId(static_cast<i8>(hometown));
  out[0] = static_cast<u8>(GetFavouriteCharacter());
  out[1] = static_cast<u8>(RateToDanni(r.rate));
  out[2] = primary ? static_cast<u8>(hometown) : 0;
  out[3] = r.rank;
  PutLe32(out + 4, static_cast<u32>(GetHometownPosition()));
  PutLe32(out + 8, static_cast<u32>(GetNationalPosition()));
  PutLe16(out + 12, r.rate);
  PutLe16(out + 14, r.leagueMatches);
  PutLe16(out + 16, r.rankWins);
  PutLe16(out + 18, r.rankLosses);
  out[20] = r.promotionChances;
  out[21] = (r.leagueFlags & kLeagueMaster) != 0 ? 1 : 0;
  out[22] = primary ? 0 : static_cast<u8>(hometown);
  out[23] = r.bestClass;
  out[24] = GameSaveByte(75);
  out[25] = GameSaveByte(77);
  out[26] = GameSaveByte(76);
}

void MakeOwnMemberInfo(MemberInfo* out, const char16_t* name) {
  std::memset(out, 0, sizeof *out);
  std::size_t n = 0;
  // Stops at 17 units; the memset above leaves the terminator in place.
  while (name != nullptr && n < 17 && name[n] != 0) {
    out->name[n] = name[n];
    ++n;
  }
  u8 summary[kLeagueSummarySize];
  MakeLeagueSummary(summary, *GetLeagueRecord());
  std::memcpy(reinterpret_cast<u8*>(out) + 36, summary, 27);
  out->zero63 = 0;
}

void SanitizeMemberInfo(MemberInfo* m) {
  m->name[17] = 0;
  m->character = static_cast<u8>(ClampCharacterId(m->character));
  m->leagueRank = static_cast<u8>(std::clamp<int>(m->leagueRank, 1, kMaxRank));
  if (!IsPrimaryHometownId(static_cast<i8>(m->hometown))) m->hometown = 0;
  // An id from 1 to 47 is refused here because it belongs in hometown.
  if (!IsValidHometownId(static_cast<i8>(m->otherHometown)) || IsPrimaryHometownId(static_cast<i8>(m->otherHometown)))
    m->otherHometown = 0;
  if (m->hometown != 0) m->otherHometown = 0;
  m->rate = std::min<u16>(m->rate, kMaxRate);
  // Derived again from the rate, so it must follow the clamp above; the received step is not used.
  m->rankStep = static_cast<u8>(RateToDanni(m->rate));
  m->bestClass = std::min<u8>(m->bestClass, 5);
  m->master = m->master != 0 ? 1 : 0;
  if (m->iconCharacter >= kIconCharacterParts) m->iconCharacter = 0;
  if (m->iconFrame >= kIconFrameParts) m->iconFrame = 0;
  if (m->iconBackground >= kIconBackgroundParts) m->iconBackground = 0;
  m->zero63 = 0;
}

void SwapMemberProfile(u8 profile[kMemberProfileSize], u8 order) {
  using gumo::bytes::Swap16;
  using gumo::bytes::Swap32;
  // Byte 0 records the order the numbers are in. Stamping it at the end makes a second call with
  // the same order do nothing.
  if (profile[0] == order) return;
  for (std::size_t at : {std::size_t{44}, std::size_t{48}})
    gumo::bytes::PutLe32(profile + at, Swap32(gumo::bytes::Le32(profile + at)));
  gumo::bytes::PutLe16(profile + 52, Swap16(gumo::bytes::Le16(profile + 52)));
  profile[0] = order;
}

u32 LeagueMatchStake(const MemberInfo& self, const MemberInfo& opponent) {
  const LeagueRankRow& row = GetLeagueRankRow(self.leagueRank);
  if (row.demotionLosses > 0 && self.rankLosses >= row.demotionLosses) return 2;
  if (!(row.promotionWins > 0 && self.rankWins >= row.promotionWins)) return 0;
  if (row.chanceLimit == 0) return 1;
  const int chances = self.promotionChances;
  // The last chance puts promotion at stake against any opponent: with a limit of 3, that is once
  // two chances are used.
  if (chances >= row.chanceLimit - 1) return 1;
  // With no chance used and a rate of 5000, an opponent at 5200 gives stake 1 and one at 5199
  // gives 0.
  const i32 gap = kPromotionGap[std::clamp(4 - chances, 0, 4)];
  return static_cast<i32>(opponent.rate) - static_cast<i32>(self.rate) >= gap ? 1 : 0;
}

void ApplyLeagueResult(LeagueRecord* r, const LeagueResult& result) {
  // Taken before the counters change, since it describes the standing the match was played under.
  const u32 outlook = RankOutlook(r->rank, r->rankWins, r->rankLosses);
  const int rank = std::clamp<int>(r->rank, 1, kMaxRank);
  bool resetCounters = false;
  i32 next;
  if (!result.won) {
    r->winStreak = 0;
    next = UpdateRate(r->rate, result.opponentRate, result.h, false);
    r->rankLosses = AddCounter(r->rankLosses);
    // A lost promotion match keeps the rank but starts the counters over; a won demotion match
    // below does the same.
    if (result.stake == 1) {
      resetCounters = true;
    } else if (result.stake == 2) {
      r->rank = static_cast<u8>(rank > 1 ? rank - 1 : 1);
      resetCounters = true;
    }
  } else {
    // A frozen streak does not grow, yet a loss still ends it.
    if (!result.streakFrozen && r->winStreak != 0xFFFF) ++r->winStreak;
    next = UpdateRate(r->rate, result.opponentRate, result.h, true);
    r->rankWins = AddCounter(r->rankWins);
    if (result.stake == 1) {
      r->rank = static_cast<u8>(std::min(rank + 1, kMaxRank));
      if (r->rank == kMaxRank) r->leagueFlags |= kLeagueMaster;
      resetCounters = true;
    } else if (result.stake == 2) {
      resetCounters = true;
    }
    r->leagueWins = AddCounter(r->leagueWins);
  }
  // Counts a chance even when the stake was 0, which lowers the next gap. It must come before the
  // reset, or a fresh rank would start with one chance used.
  if (outlook == 1 && r->promotionChances != 0xFF) ++r->promotionChances;
  if (resetCounters) {
    r->rankWins = 0;
    r->rankLosses = 0;
    r->promotionChances = 0;
  }
  ++r->leagueMatches;
  // A change of 200 points or more from one match is not applied; the master mark and the best
  // class follow the new rating whether or not it was.
  if (std::abs(next - static_cast<i32>(r->rate)) < 200) r->rate = static_cast<u16>(next);
  if (next >= 9999) {
    r->leagueFlags |= kLeagueMaster;
    r->bestClass = std::max(r->bestClass, RatingClass(static_cast<u32>(next)));
  }
}

void ApplyRoomResult(LeagueRecord* r, bool won) {
  if (won) r->roomWins = AddCounter(r->roomWins);
}

// Charges a match still marked as in progress, then clears the mark so that it is charged once.
// Pending promotion loses its counters, pending demotion costs a rank, and the rate drops by 32,
// stopping at 0.
bool ApplyUnfinishedMatchPenalty(LeagueRecord* r) {
  if ((r->leagueFlags & kLeagueMatchInProgress) == 0) return false;
  r->abandonCounter = static_cast<u8>(std::min(r->abandonCounter + 3, 255));
  const u32 outlook = RankOutlook(r->rank, r->rankWins, r->rankLosses);
  if (outlook == 1) {
    r->rankWins = 0;
    r->rankLosses = 0;
    r->promotionChances = 0;
  } else if (outlook == 2) {
    r->rank = static_cast<u8>(std::clamp<int>(r->rank, 1, kMaxRank));
    if (r->rank > 1) --r->rank;
  }
  r->rate = r->rate < 32 ? 0 : static_cast<u16>(r->rate - 32);
  r->leagueFlags = static_cast<u8>(r->leagueFlags & ~kLeagueMatchInProgress);
  return true;
}

}  // namespace Gumo::Online

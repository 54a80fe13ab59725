/*
 * Turns the facts of a finished match into achievement events for the sink and keeps no state
 * between calls. The league event goes out first, then the statistics of the reporting players;
 * the played-match event follows each player or, in a tournament, comes once at the end. Whether
 * the match counts as played is settled before the loop, since it depends on all four slots
 * together.
 */
#include "src/game/main/match_end_reports.h"

namespace Gumo::Main {
namespace {

constexpr u32 kGameDemoType = 3;
constexpr u32 kGameTournamentType = 4;
constexpr u32 kPlayLeagueKind = 2;
constexpr u32 kPlayReplayKind = 3;
constexpr u32 kFeverRule = 0;
constexpr i32 kCount = -1;  // "one more" for the counting events

constexpr int kLeagueEvent = 14;
constexpr int kClubEvent = 20;
constexpr int kMatchPlayedEvent = 2;
constexpr int kRulePlayedEvent = 1;
constexpr int kAlwaysReported[7] = {38, 6, 7, 8, 9, 10, 23};          // statistics 0-6
constexpr int kWhenPositive[8] = {11, 12, 13, 17, 26, 29, 32, 35};    // statistics 7-14
constexpr int kChallengeEvents[3] = {42, 43, 44};                     // challenge kinds 0-2

void ReportPlayer(const MatchAchievementFacts& f, uint64_t user, const MatchAchievementPlayer& stats,
                  const AchievementSink& sink) {
  for (int i = 0; i < 7; ++i) sink(user, kAlwaysReported[i], static_cast<i32>(stats.statistics[i]));
  // A zero is skipped here, while the loop above sends event 38 even with value 0.
  for (int i = 0; i < 8; ++i)
    if (stats.statistics[7 + i] > 0) sink(user, kWhenPositive[i], static_cast<i32>(stats.statistics[7 + i]));
  sink(user, kRulePlayedEvent, f.rule == kFeverRule ? 1 : 0);
  if (f.challengeKind >= 0 && f.challengeKind <= 2) sink(user, kChallengeEvents[f.challengeKind], kCount);
}

}  // namespace

void ReportMatchAchievements(const MatchAchievementFacts& f, const AchievementSink& sink) {
  if (!sink || f.playKind == kPlayReplayKind) return;
  const bool league = f.playKind == kPlayLeagueKind;
  const bool tournament = f.gameType == kGameTournamentType;
  // This depends on neither a human player nor the retire flag, so a retired league match still
  // sends it.
  if (league && f.mainUser != 0) sink(f.mainUser, f.clubMatching ? kClubEvent : kLeagueEvent, kCount);

  bool anyHuman = false;
  for (const MatchAchievementPlayer& p : f.players) anyHuman |= p.present && p.human;
  const bool matchCounts = f.gameType != kGameDemoType && anyHuman && !f.retired;
  // A local slot of 4 or more falls back to slot 0 to stay inside the array.
  const MatchAchievementPlayer& local = f.players[f.localSlot < 4 ? f.localSlot : 0];

  for (const MatchAchievementPlayer& p : f.players) {
    if (!p.present || !p.human) continue;
    // Two humans in a tournament both report as slot 0's user, each with their own statistics;
    // when that user is 0, neither reports.
    const uint64_t user = tournament ? f.players[0].user : p.user;
    if (user == 0) continue;  // not a local user
    const bool isMain = user == f.mainUser;
    if (league && !isMain) continue;
    ReportPlayer(f, user, league ? local : p, sink);
    if (matchCounts && !tournament) sink(user, kMatchPlayedEvent, kCount);
  }
  if (matchCounts && tournament && f.mainUser != 0) sink(f.mainUser, kMatchPlayedEvent, kCount);
}

}  // namespace Gumo::Main

// What the end of a match reports: the achievements (the facts of the match go in, progress
// events (user, event 1-44, value) come out through a sink), and the tournament's second result
// sound, due at least kDelayMs after the first.
//
// Rules of this system:
// - Nothing is reported during replay playback or without a sink. A player whose user is not
//   local (user id 0) reports nothing.
// - League first: in an online league match the main user reports event 14, or 20 when the
//   matching runs club matches, with value -1.
// - Every human, present player reports its 15 match statistics (in an online league those of the
//   local player, and only the main user reports): events 38, 6, 7, 8, 9, 10, 23 with statistics
//   0-6; events 11, 12, 13, 17, 26, 29, 32, 35 with statistics 7-14 when positive; event 1 with
//   1 for the fever rule, else 0; challenge kinds 0, 1, 2 add events 42, 43, 44 with -1. In a
//   tournament (game type 4) every human reports as the user of slot 0.
// - A played match (event 2 with -1) counts unless the game is an attract demo, every player is
//   a computer or a player retired; in a league only for the main user, in a tournament once for
//   the main user, otherwise for every human player.
#pragma once
#include <cstdint>
#include <functional>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Main {

struct MatchAchievementPlayer {
  bool present = false;
  bool human = false;
  uint64_t user = 0;          // the local user of the player's slot, 0 when none
  u32 statistics[15] = {};    // the manager's per-player match statistics
};

struct MatchAchievementFacts {
  u32 gameType = 0;
  u32 playKind = 0;
  u32 rule = 0;               // 0 fever, 1 classic
  i32 challengeKind = -1;
  bool clubMatching = false;  // the online league's matching runs club matches
  bool retired = false;       // a player retired (the computers left a match of one person)
  uint64_t mainUser = 0;      // 0: the user service gave no main user
  u32 localSlot = 0;
  MatchAchievementPlayer players[4];
};

using AchievementSink = std::function<void(uint64_t user, int event, i32 value)>;

void ReportMatchAchievements(const MatchAchievementFacts& facts, const AchievementSink& sink);

// A sound that follows another one after a delay, once: Arm when the first plays; Take answers
// true exactly once, at the first call at least kDelayMs after Arm.
class DelayedSound {
 public:
  static constexpr uint64_t kDelayMs = 3000;
  void Arm(uint64_t nowMs) {
    armedAtMs_ = nowMs;
    pending_ = true;
  }
  bool Take(uint64_t nowMs) {
    if (!pending_ || nowMs < armedAtMs_ || nowMs - armedAtMs_ < kDelayMs) return false;
    pending_ = false;
    return true;
  }
  bool IsPending() const { return pending_; }

 private:
  uint64_t armedAtMs_ = 0;
  bool pending_ = false;
};

}  // namespace Gumo::Main

// The challenge result window: the figures of a finished challenge counted in one after the
// other, the challenge score, a new-record badge when the play beats the best entry of its list,
// and the user's confirmation. The ranking result (ranking_result.h) follows it.
//
// Scenes ("challenge/challenge.narc"): the background "challenge_result_bg" (project 8, with the
// user's character picture in place of the texture "dummy_chr_result"), the figures
// "score_challenge" or "time_challenge" (project 6), the badge "newrecord" (project 10).
// States: 0 build (first frame), 1 idle until SetValues(show), 2 opening ("in" of the
// background), 3 pause, 4 counting (roulette counters; decide skips; a time challenge skips at
// once), 5 badge coming in, 6 waiting for decide, 7 done.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class ResTex;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {

class CountNumber;

// The six figures of a play: erased, all clears, all-clear bonus, best chain, chain bonus, total.
struct ChallengeFigures {
  std::uint32_t v[6] = {};
};
ChallengeFigures ComputeChallengeFigures(std::uint32_t erased, std::uint32_t allClears, std::uint32_t bestChain,
                                         std::uint32_t score, std::uint32_t difficulty);
// Whether a result beats a list's best entry: kinds 0 and 1 a higher score (a tie is none), kind
// 2 a lower time or an empty list.
bool IsChallengeRecord(std::int32_t kind, std::uint32_t result, std::uint32_t bestValue, bool bestOccupied);
// The x offset of a character's picture in the window (-40 for ids 4, 15, 18, 21; -20 for 8).
int ResultCharacterOffset(int character);

class TokoChallengeResultDisp : public gumo::TaskBase {
 public:
  explicit TokoChallengeResultDisp(gumo::TaskBase* parent);
  ~TokoChallengeResultDisp() override;
  void Update() override;
  void SetValues(bool show, bool skip);
  std::int32_t GetResultValue() const;
  bool IsNewRecord() const;
  std::uint32_t GetState() const { return state_; }
  bool HasNewRecord() const { return newRecord_ != 0; }
  // The text of a result row as shown now (layer, cast).
  std::string RowText(const char* layer, const char* cast) const;

 private:
  void PlaceBadge();
  void Build();
  void WriteRows();
  std::string CounterText(int i, bool total) const;

  std::uint8_t newRecord_ = 0;
  std::uint8_t looping_ = 0;
  std::uint32_t resultValue_ = 0;
  std::int32_t kindFlag_ = -1;
  std::uint32_t state_ = 0;
  std::int32_t wait_ = 0;
  std::uint32_t item_ = 0;
  std::uint8_t skip_ = 0;
  std::int32_t tick_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> bgProject_, mainProject_, badgeProject_;
  std::unique_ptr<gumo::TideWalkScenePlayer> bg_, main_, badge_;
  std::unique_ptr<gumo::ResTex> picture_;
  CountNumber* counters_[6] = {};
};

}  // namespace Gumo::Toko

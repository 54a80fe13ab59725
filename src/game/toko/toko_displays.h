// The displays of the endless mode and the challenges.
//
// - CountNumber: a number that runs towards a target (mode 0/other: at once; 1: by its digit
//   count 5/10/30/60 frames; 2: digit by digit; 3: a roulette of random numbers of growing width,
//   (digits + 1) x 5 frames). Cosmetic draws use the system generator, never the match's.
// - VsRecordDisp ("toko/toko.narc" scenes "Best_score", "Score"): the stored best count at the
//   start ("%03d" in "bestscore_anime"/"num_bestscore", "out" once play begins), and at the end of
//   a run the count defeated ("score_anime"/"num_score", "in", "loop", confirmed by decide).
//   States: 0 banner, 1 banner leaving, 2 idle, 3 score coming in, 4 shown, 5 confirmed.
// - TokoVsWinsDisp (scene "Opener"): the running count after each defeated opponent ("in";
//   "out" when a newer count comes, "lose" when the run ends).
// - NewRecordEffect ("toko/toko.narc" project 3, scene "newrecord"): "in" with sound 1022, then
//   "loop" (what the match sequence waits for).
// - TokoDisp ("challenge/challenge.narc" scenes "official_challenge", "score_challenge",
//   "time_challenge", or "toko/toko.narc" project 5 "toko_gumo" without a kind): the heads-up
//   values of a challenge written as texts into casts every frame, the gauge, the countdown, the
//   flashes of improved values, then the result window and the ranking result.
//   States: 0 play, 1 result, 2 counting, 3 wait for decide, 4/5 leaving, 6 ranking, 7 finished.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class ResTex;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {

class cGumoToko;
class TokoChallengeResultDisp;
class ChallengeRankingResultTask;

class CountNumber : public gumo::TaskBase {
 public:
  CountNumber(gumo::TaskBase* parent, std::uint32_t mode);
  void Update() override;
  void SetTarget(std::int32_t value);
  // One frame of the count (Update calls it).
  void Step();
  std::int32_t GetCurrent() const { return current_; }
  std::int32_t GetTarget() const { return target_; }
  bool IsActive() const { return active_ != 0; }
  bool IsDone() const { return done_ != 0; }
  std::int32_t GetFramesLeft() const { return framesLeft_; }
  std::uint32_t GetRoulettePosition() const { return roulette_; }
  // The current value as shown: during a roulette with its width ("%02d".."%08d").
  std::string Text() const;
  // Running frames of a value in a mode.
  static std::int32_t RunningFrames(std::uint32_t mode, std::int32_t value);

 private:
  std::uint8_t active_ = 0, done_ = 0;
  std::int32_t target_ = 0, current_ = 0, framesLeft_ = 0;
  std::uint32_t mode_;
  std::uint32_t roulette_ = 0, digits_ = 0;
};

class VsRecordDisp : public gumo::TaskBase {
 public:
  VsRecordDisp(gumo::TaskBase* root, gumo::ResTideWalkProject* project);
  ~VsRecordDisp() override;
  void Update() override;
  void ShowScore(std::uint32_t count);
  std::uint32_t GetState() const { return state_; }

 private:
  std::uint32_t state_ = 0;
  std::unique_ptr<gumo::TideWalkScenePlayer> best_, score_;
};

class TokoVsWinsDisp : public gumo::TaskBase {
 public:
  TokoVsWinsDisp(cGumoToko* root, gumo::ResTideWalkProject* project, std::uint16_t count);
  ~TokoVsWinsDisp() override;
  void Update() override;

 private:
  const std::uint32_t* winCount_;
  const std::uint8_t* roundOver_;
  std::uint32_t countAtCreation_;
  std::uint32_t state_ = 0;
  bool soundPlayed_ = false;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
};

class NewRecordEffect : public gumo::TaskBase {
 public:
  explicit NewRecordEffect(gumo::TaskBase* root);
  ~NewRecordEffect() override;
  void Update() override;
  bool IsLooping() const { return looping_ != 0; }
  // Drops the scene objects (the match's game layers are going).
  void ReleaseWork();

 private:
  std::uint32_t looping_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
};

// The score at which a time challenge's display starts its warning, by score target.
struct TimeChallengeWarning {
  std::uint32_t target;
  std::uint32_t warning;
};
inline constexpr TimeChallengeWarning kTimeChallengeWarning[7] = {
    {5000, 3000}, {9000, 4000}, {20000, 15000}, {40000, 30000}, {100000, 90000}, {300000, 290000}, {10000000, 9990000}};
// The warning score of a target; 0 for a target the table does not hold.
std::uint32_t TimeChallengeWarningScore(std::uint32_t target);

class TokoDisp : public gumo::TaskBase {
 public:
  TokoDisp(gumo::TaskBase* root, std::uint32_t valueKind);
  ~TokoDisp() override;
  void Update() override;
  void Start();
  void ShowValues(bool show);
  std::int32_t GetValue(std::int32_t value) const;
  void OnSuccess();
  void OnFailure();
  bool IsFinished() const { return state_ == 7; }
  std::uint32_t GetState() const { return state_; }
  // The text of a layout item as shown now.
  std::string ItemText(int item) const;
  TokoChallengeResultDisp* GetResultWindow() const { return result_; }
  // The animation a layer of the display's scene shows now is `anim` (tests).
  bool IsLayerShowing(const char* layer, const char* anim) const;
  ChallengeRankingResultTask* GetRankingResult() const { return ranking_; }
  // The frame the gauge ("bar_mask") stands at (0-100; -1 without it).
  float GetGaugeFrame() const;

 private:
  struct Row {
    int item;
    const char* cast;
    const char* layer;  // null: the value layer
  };
  struct Delayed {
    std::uint32_t shown = 0, target = 0;
    float timer = 0;
  };
  struct Pending {
    const char* layer = nullptr;
    float delay = 0, timer = 0;
    std::uint32_t sound = ~0u;
    int slot = -1;
    std::uint32_t value = 0;
  };

  void UpdateClock();
  void RefreshTexts();
  void SetupGauge();
  void Countdown();
  void Flashes();
  void AddFlash(const char* layer, float delay, int slot, std::uint32_t value);
  void PlayFlash(const Pending& p);
  void StepQueue();
  void HideMatchParts();
  gumo::TideWalkLayerHandle Layer(const char* name) const;

  std::int32_t kind_;
  std::uint32_t state_ = 0;
  std::uint32_t valueKind_;
  std::int32_t frameCounter_ = 0;
  std::uint32_t lastTotal_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  TokoChallengeResultDisp* result_ = nullptr;      // a child task
  ChallengeRankingResultTask* ranking_ = nullptr;  // a child task
  std::uint32_t elapsed_ = 0, endFrame_ = 0;
  // Improvement memory.
  std::uint32_t lastErase_ = 0, lastAllClears_ = 0, lastChain_ = 0, lastScore_ = 0;
  float countdownMark_ = 0, countdownStep_ = 0;
  std::uint32_t scoreMark_ = 0, scoreStep_ = 0;
  bool recordFlashed_ = false;
  Delayed delayed_[3];
  Pending queue_[10];
  CountNumber* bonus_[2] = {nullptr, nullptr};
  const char* valueLayer_ = "list_01";
  const Row* rows_ = nullptr;
  int rowCount_ = 0;
};

}  // namespace Gumo::Toko

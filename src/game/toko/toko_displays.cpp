/*
 * Draws the endless and challenge screens: animated counters, the endless best and win-count
 * scenes, the new-record effect and the main score display. In TokoDisp the row tables pair an
 * item number with a text cast; ItemText turns the item into a string and GetValue reads the
 * numbers behind it from the player, field, score, rule block or saved records. While play runs,
 * Update steps the countdown and the flashes, then refreshes clock and texts, so the first two
 * work with the clock of the frame before. OnSuccess or OnFailure ends play and moves the state on
 * towards 7, where updating stops.
 */
#include "src/game/toko/toko_displays.h"

#include <algorithm>
#include <cstdio>

#include "src/game/main/base.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/challenge_result.h"
#include "src/game/toko/ranking_result.h"
#include "src/game/toko/toko_root.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/pause_menu.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Toko {
namespace {

constexpr u32 kSeFlash = 12004;
constexpr u32 kSeCountdown = 1026;
constexpr u32 kSeNewRecord = 1022;
constexpr u32 kSeTick = 2004;
// Seconds between the start of a flash and the change of the number it announces, eight frames at
// 60 per second; StepQueue measures it.
constexpr float kDelayedDuration = 8.0f / 60.0f;
// Two trigger bits, 1 and 8; MainPlayerTriggered tests for overlap, so either one confirms.
constexpr u32 kConfirmMask = 9;

void PlaySound(u32 id) {
  if (IsMatchSoundEnabled()) gumo::PlaySe(static_cast<int32_t>(id));
}

// A project of an archive's members, or null (an error of the asset set) without the archive.
std::unique_ptr<gumo::ResTideWalkProject> OpenProject(gumo::TaskBase* owner, const char* path, int project, int pack) {
  const u32 id = gumo::file::ArchiveOpen(path, 0, true);
  if (id == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("toko: missing archive \"%s\"", path);
    return nullptr;
  }
  auto p = std::make_unique<gumo::ResTideWalkProject>(owner, id, static_cast<u16>(project), pack, 3);
  // The id is needed only by the constructor above, so the opening made here is given back at
  // once.
  gumo::file::ArchiveRelease(id);
  // A project without UI data is logged but still returned; only a missing archive gives null.
  if (!p->HasProject()) gumo::log::Error("toko: \"%s\" has no UI project in member %d", path, project);
  return p;
}

std::unique_ptr<gumo::TideWalkScenePlayer> MakeScene(gumo::TaskBase* owner, gumo::ResTideWalkProject* project,
                                                    const char* scene, u8 layer) {
  // A null project gives a null scene. The displays test for that and run through their states
  // without a picture instead of stopping.
  if (project == nullptr) return nullptr;
  auto s = std::make_unique<gumo::TideWalkScenePlayer>(owner, project, scene);
  s->SetLayer(layer);
  return s;
}

void PlayLayer(gumo::TideWalkScenePlayer* s, const char* layer, const char* anim, bool restart = true) {
  if (s == nullptr) return;
  gumo::TideWalkLayerHandle l = s->GetLayer(layer);
  l.PlayAnimation(l.GetAnimationId(anim), restart);
}

// A missing scene or an empty layer counts as ended, so a state that waits for a motion cannot
// hang on it.
bool LayerEnded(gumo::TideWalkScenePlayer* s, const char* layer) {
  return s == nullptr || s->GetLayer(layer).IsEmpty() || s->GetLayer(layer).IsAnimationEnded();
}

void SetCastText(gumo::TideWalkScenePlayer* s, const char* layer, const char* cast, const std::string& text) {
  if (s == nullptr) return;
  gumo::TideWalkCastHandle c = s->GetLayer(layer).GetCast(cast);
  c.SetText(text.c_str());
  c.SetColorRGB(255, 255, 255);
}

std::string Format(const char* fmt, long v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Null without a manager or when the local slot holds another kind of player, so callers have to
// test the result before they use it.
Player::GumoPlayerBase* LocalPlayer() {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(GetLocalPlayerSlot())) : nullptr;
}

// True when at least one bit of the mask was triggered on the main pad; false while the match task
// or its input service is absent.
bool MainPlayerTriggered(u32 mask) {
  Main::Base* task = Main::GetMatchTask();
  if (task == nullptr || task->GetServices().input == nullptr) return false;
  const Main::IMatchInput* in = task->GetServices().input;
  return (in->GetTriggered(in->GetMainPad()) & mask) != 0;
}

// Bits 1 and 2 of the flags hold the difficulty, 0 to 3: flags 6 gives 3, and bit 0 has no effect.
u32 Difficulty() { return (GetPlayerSetting(0)->flags >> 1) & 3; }

long Pow10(u32 n) {
  long v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

}  // namespace

// ---- CountNumber

CountNumber::CountNumber(gumo::TaskBase* parent, u32 mode) : TaskBase(1, parent), mode_(mode) {}

// The length depends on the target alone, not on the distance from the number now shown. Mode 1
// goes by digit count (1 frame for zero, then 5, 10, 30 or 60), mode 2 takes the digit sum plus
// one (203 gives 6), and mode 3 takes five frames per digit plus five (three digits give 20).
// Other modes finish in one frame.
std::int32_t CountNumber::RunningFrames(u32 mode, std::int32_t value) {
  u32 digits = 1;
  for (long v = value; v >= 10; v /= 10) ++digits;
  switch (mode) {
    case 1:
      if (value == 0) return 1;
      return digits == 1 ? 5 : digits == 2 ? 10 : digits == 3 ? 30 : 60;
    case 2: {
      std::int32_t sum = 0;
      for (long v = value < 0 ? 0 : value; v > 0; v /= 10) sum += static_cast<std::int32_t>(v % 10);
      return sum + 1;
    }
    case 3: return value < 1 ? 1 : static_cast<std::int32_t>((digits + 1) * 5);
    default: return 1;
  }
}

// Restarts the run but leaves current_ alone, so a new target is approached from the number
// already shown. digits_ is counted here because the rolling of mode 3 needs it on each step.
void CountNumber::SetTarget(std::int32_t value) {
  target_ = value;
  active_ = 1;
  done_ = 0;
  roulette_ = 0;
  digits_ = 1;
  for (long v = value; v >= 10; v /= 10) ++digits_;
  framesLeft_ = RunningFrames(mode_, value);
}

void CountNumber::Update() { Step(); }

void CountNumber::Step() {
  // Nothing moves before the first SetTarget, nor after the target has been reached until the next
  // one.
  if (active_ == 0 || done_ != 0) return;
  if (framesLeft_ > 0) {
    switch (mode_) {
      case 1:
        // The remaining distance is shared over the remaining frames. Integer division may make
        // early steps small, but the last one divides by 1 and lands on the target: 0 to 1000
        // begins with steps of 16 over 60 frames.
        current_ += (target_ - current_) / framesLeft_;
        break;
      case 2: {
        // Finds the lowest decimal place that still differs from the target and raises it by one.
        // From 0 to 203 this runs 1, 2, 3, 103, 203, five steps for a digit sum of five; the sixth
        // frame finds no difference and only ends the run. The min stops a step from passing the
        // target.
        long p = 1;
        while (p <= 100000000 && (current_ / p) % 10 == (target_ / p) % 10) p *= 10;
        if (p <= 100000000) current_ = static_cast<std::int32_t>(std::min<long>(current_ + p, target_));
        break;
      }
      case 3:
        // The roll gains a digit at fixed frames before the end. With three digits the run is 20
        // frames: one digit for the first five, a second at 15 left, a third at 10 left. The
        // comparison with the full length keeps the first frame from adding a digit already.
        if (framesLeft_ >= 10 && (framesLeft_ - 10) % 5 == 0 && roulette_ + 1 < digits_ && roulette_ + 1 < 8 &&
            framesLeft_ < RunningFrames(3, target_)) {
          ++roulette_;
        }
        current_ = static_cast<std::int32_t>((gumo::SysRand(8) + 1) * Pow10(roulette_));
        // Fills the places below the leading digit. The bound goes in as a 16-bit number, so from
        // six digits on, where it would be 99999 or more, it is held at 65535 instead of wrapping.
        if (roulette_ >= 1) current_ += gumo::SysRand(static_cast<u16>(std::min<long>(Pow10(roulette_) - 1, 65535)));
        break;
      default:
        current_ += (target_ - current_) / framesLeft_;
        break;
    }
    // The last frame sets the exact target whatever the mode has reached, which also replaces the
    // random number of mode 3.
    if (--framesLeft_ == 0) {
      current_ = target_;
      done_ = 1;
    }
  }
}

// While mode 3 rolls, the number is padded with zeros to one digit more than the roll has: with
// roulette_ at 1 a rolled 47 is shown as 047. Above eight places, and once the run is done, the
// plain number is used.
std::string CountNumber::Text() const {
  if (mode_ == 3 && done_ == 0 && active_ != 0) {
    const u32 width = roulette_ + 2;
    if (width <= 8) {
      char fmt[8];
      std::snprintf(fmt, sizeof fmt, "%%0%uld", width);
      return Format(fmt, current_);
    }
  }
  return Format("%ld", current_);
}

// ---- VsRecordDisp

VsRecordDisp::VsRecordDisp(gumo::TaskBase* root, gumo::ResTideWalkProject* project) : TaskBase(3, root) {
  best_ = MakeScene(this, project, "Best_score", 40);
  score_ = MakeScene(this, project, "Score", 18);
  // The endless records are kept per rule: rule 1 reads the second entry and the others share the
  // first.
  const u32 rule = GetGameSetting()->rule == 1 ? 1 : 0;
  const EndlessRecord& record = GetEndlessRecords()[rule];
  if (best_ != nullptr) {
    best_->PlayAnimationByName("loop", true);
    // Cut to 999 because the field has three places; %03ld alone would let a fourth digit through.
    SetCastText(best_.get(), "bestscore_anime", "num_bestscore", Format("%03ld", std::min<long>(record.defeated, 999)));
  }
  if (score_ != nullptr) score_->SetVisible(false);
}

VsRecordDisp::~VsRecordDisp() = default;

// Goes straight to state 3 from whatever state the best-score part is in, so a start or exit of
// that part still pending is no longer followed up.
void VsRecordDisp::ShowScore(u32 count) {
  SetCastText(score_.get(), "score_anime", "num_score", Format("%03ld", std::min<long>(count, 999)));
  if (score_ != nullptr) {
    score_->SetVisible(true);
    score_->PlayAnimationByName("in", true);
  }
  state_ = 3;
}

// The best score stays until the match is playing, leaves, and is hidden in state 2, which waits
// for ShowScore. From there the score comes in (3), loops until a confirm (4) and ends in state 5,
// which the owner can read as finished.
void VsRecordDisp::Update() {
  Manager* m = GetManager();
  switch (state_) {
    case 0:
      if (m != nullptr && m->IsPlaying()) {
        if (best_ != nullptr) best_->PlayAnimationByName("out", true);
        state_ = 1;
      }
      break;
    case 1:
      if (best_ == nullptr || best_->IsAnimationFinished()) {
        if (best_ != nullptr) best_->SetVisible(false);
        state_ = 2;
      }
      break;
    case 3:
      if (score_ == nullptr || score_->IsAnimationFinished()) {
        if (score_ != nullptr) score_->PlayAnimationByName("loop", true);
        state_ = 4;
      }
      break;
    case 4:
      if (MainPlayerTriggered(kConfirmMask)) state_ = 5;
      break;
    default:
      break;
  }
}

// ---- TokoVsWinsDisp

TokoVsWinsDisp::TokoVsWinsDisp(cGumoToko* root, gumo::ResTideWalkProject* project, u16 count)
    : TaskBase(4, root),
      winCount_(root->WinCountPointer()),
      roundOver_(root->RoundOverPointer()),
      countAtCreation_(*root->WinCountPointer()) {
  // The scene shows the count passed in, while Update watches the root's own counter and round
  // flag through pointers, so the root has to outlive this task.
  scene_ = MakeScene(this, project, "Opener", 80);
  if (scene_ != nullptr) {
    scene_->PlayAnimationByName("in", true);
    SetCastText(scene_.get(), "opener_anime", "num_opener", Format("%03ld", count));
  }
}

TokoVsWinsDisp::~TokoVsWinsDisp() = default;

void TokoVsWinsDisp::Update() {
  // The outcome is settled once, in state 0 or 1. A counter that differs from its value at
  // creation means a win; the round flag without such a change means a loss. The counter is tested
  // first, so a win counts when both change in the same frame.
  if (state_ < 2) {
    if (*winCount_ != countAtCreation_) {
      state_ = 2;
    } else if (*roundOver_ != 0) {
      state_ = 4;
    }
  }
  // Read before the switch starts a new motion. States 2 and 4 only start one and move on, so 3
  // and 5 test it on the next update, when it speaks of that new motion.
  const bool ended = scene_ == nullptr || scene_->IsAnimationFinished();
  switch (state_) {
    case 0:
      if (ended) state_ = 1;
      break;
    case 2:
      if (scene_ != nullptr) scene_->PlayAnimationByName("out", true);
      state_ = 3;
      break;
    case 3:
      // State 3 lasts for many updates; the flag limits the sound to the first of them, and
      // without a scene there is none.
      if (!soundPlayed_ && scene_ != nullptr) {
        soundPlayed_ = true;
        if (IsMatchSoundEnabled()) PlayPlayerSe(0, 58);
      }
      if (ended) Kill();
      break;
    case 4:
      if (scene_ != nullptr) scene_->PlayAnimationByName("lose", true);
      state_ = 5;
      break;
    case 5:
      if (ended) Kill();
      break;
    default:
      break;
  }
}

// ---- NewRecordEffect

NewRecordEffect::NewRecordEffect(gumo::TaskBase* root) : TaskBase(6, root) {
  project_ = OpenProject(this, "toko/toko.narc", 3, 4);
  scene_ = MakeScene(this, project_.get(), "newrecord", 16);
  if (scene_ != nullptr) scene_->PlayAnimationByName("in", true);
  PlaySound(kSeNewRecord);
}

NewRecordEffect::~NewRecordEffect() { ReleaseWork(); }

// The scene was built on the project, so it has to go first. A second call finds both pointers
// empty and does nothing, which lets the destructor call this after an earlier release.
void NewRecordEffect::ReleaseWork() {
  scene_.reset();
  project_.reset();
}

// Waits for the entrance to end, then starts the loop once; looping_ makes later updates return at
// once. A missing scene counts as an ended entrance.
void NewRecordEffect::Update() {
  if (looping_ != 0) return;
  if (scene_ == nullptr || scene_->IsAnimationFinished()) {
    if (scene_ != nullptr) scene_->PlayAnimationByName("loop", true);
    looping_ = 1;
  }
}

// ---- TokoDisp

namespace {
constexpr TokoDisp* kNoDisp = nullptr;
}  // namespace

TokoDisp::TokoDisp(gumo::TaskBase* root, u32 valueKind) : TaskBase(1, root), valueKind_(valueKind) {
  (void)kNoDisp;
  // A row holds the item number for ItemText, the cast and the layer, where a null layer stands
  // for valueLayer_. The tables are static because rows_ keeps pointing at them after the
  // constructor, and rowCount_ below has to match the length of the chosen one.
  static const Row kNoKind[] = {{12, "score_num", nullptr}, {4, "chain_num", nullptr}, {3, "ae_num", nullptr},
                                {1, "erase_num", nullptr},  {27, "level_num", nullptr}, {11, "chain_bonus_num", nullptr},
                                {10, "ae_bonus_num", nullptr}};
  static const Row kOfficial[] = {{6, "num", "count"}, {6, "num_count01", "count"}, {6, "num_count02", "count"},
                                  {13, "num", "list_02"}};
  static const Row kScore[] = {{14, "num", "list_01"}, {9, "num", "list_05"}, {8, "num", "list_04"},
                               {7, "num", "list_03"},  {6, "num", "count"},   {6, "num_count01", "count"},
                               {6, "num_count02", "count"}, {23, "num", "list_06"}, {13, "num", "list_07"}};
  static const Row kTime[] = {{5, "num", "list_03"},         {15, "num", "list_02"},
                              {23, "score_num", "count"},     {23, "score_num_count01", "count"},
                              {23, "score_num_count02", "count"}, {26, "num", "list_01"}};
  kind_ = GetGameSetting()->challengeKind;
  const char* scene = "toko_gumo";
  if (kind_ == kChallengeOfficial) {
    rows_ = kOfficial;
    rowCount_ = 4;
    scene = "official_challenge";
  } else if (kind_ == kChallengeScore) {
    rows_ = kScore;
    rowCount_ = 9;
    scene = "score_challenge";
  } else if (kind_ == kChallengeTime) {
    rows_ = kTime;
    rowCount_ = 6;
    scene = "time_challenge";
  } else {
    // An unknown kind is turned into the plain display here, so later tests against kChallengeNone
    // cover it too.
    kind_ = kChallengeNone;
    rows_ = kNoKind;
    rowCount_ = 7;
    valueLayer_ = "toko_gumo";
  }
  if (kind_ == kChallengeNone) {
    project_ = OpenProject(this, "toko/toko.narc", 5, 6);
  } else {
    project_ = OpenProject(this, "challenge/challenge.narc", 0, 1);
    // Both are made now, as children of this task, but the ranking waits: Update starts it only
    // when the result display has reached state 7.
    result_ = new TokoChallengeResultDisp(this);
    ranking_ = new ChallengeRankingResultTask(this);
  }
  scene_ = MakeScene(this, project_.get(), scene, 90);
  // Mode 0 runs for a single frame, so a bonus enters the shown total in one step.
  bonus_[0] = new CountNumber(this, 0);
  bonus_[1] = new CountNumber(this, 0);
}

TokoDisp::~TokoDisp() = default;

gumo::TideWalkLayerHandle TokoDisp::Layer(const char* name) const {
  return scene_ != nullptr ? scene_->GetLayer(name) : gumo::TideWalkLayerHandle();
}

// Resets the display for play and hides the row casts, which stay hidden until ShowValues(true).
// The challenge gauge and its first flash marks are computed here from the rules, so those have to
// be set before this call.
void TokoDisp::Start() {
  lastTotal_ = 0;
  if (valueKind_ == 0) PlayLayer(scene_.get(), valueLayer_, "loop");
  if (kind_ != kChallengeNone) SetupGauge();
  ShowValues(false);
  state_ = 0;
}

void TokoDisp::ShowValues(bool show) {
  for (int i = 0; i < rowCount_; ++i) {
    Layer(rows_[i].layer != nullptr ? rows_[i].layer : valueLayer_).GetCast(rows_[i].cast).SetVisible(show);
  }
}

// Value numbers are a set of their own, not the item numbers of ItemText. Without a player the
// counts read 0 and the time limit reads 60 seconds. The result -1 means that there is nothing to
// show and bypasses the caps.
std::int32_t TokoDisp::GetValue(std::int32_t value) const {
  Player::GumoPlayerBase* p = LocalPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
  const RuleBlock* rules = p != nullptr ? &p->GetRuleBlock() : nullptr;
  const u32 e = elapsed_;
  const u32 limit = rules != nullptr ? rules->challengeTimeLimit : 60;
  // The largest number shown for each value, indexed by value number 0 to 32. Only the top is cut.
  // A new value needs an entry here and a wider range check at the end of the method.
  const long cap[] = {99999999, 9999, 999, 999, 99999999, 99999999, 99, 99, 9999, 999, 99, 59, 99, 59, 59, 99,
                      59,       59,   99,  99,  59,       99,       99999999, 99999999, 99999999, 99999999,
                      99999999, 999,  59,  99,  999,      99,       0};
  long v = 0;
  // Frames left on the clock: a limit of 60 seconds at frame 90 leaves 3510, which values 13 to 15
  // split into 0, 58 and 50. Once the limit has passed, it gives how far endFrame_ has run beyond
  // elapsed_ instead, the time that item 6 marks with a minus sign.
  auto left = [&]() -> long {
    return limit > e / 60 ? static_cast<long>(limit) * 60 - e : static_cast<long>(endFrame_) - e;
  };
  // Minutes, seconds or hundredths (part 0-2) of what is left of `seconds` from the clock, 0
  // once the clock has passed it.
  auto before = [e](long seconds, int part) -> long {
    if (!(seconds > static_cast<long>(e / 60))) return 0;
    const long frames = seconds * 60 - e;
    return part == 0 ? frames / 3600 : part == 1 ? frames / 60 % 60 : frames % 60 * 100 / 60;
  };
  const long level = f != nullptr ? f->GetLevel() : 0;
  constexpr long kLinesCleared = 0;
  switch (value) {
    case 0:
    case 6: v = level; break;
    case 7: {
      const long goal = rules != nullptr ? rules->challengeSpeedLevel : 0;
      // The levels still to go, held at zero once the goal is reached, since the caps below do not
      // cut negative numbers.
      v = goal > level ? goal - level : 0;
      break;
    }
    case 16:
    case 17:
    case 18: v = before(rules != nullptr ? rules->challengeTimes[1] : 0, value - 16); break;
    case 27:
    case 31: v = rules != nullptr ? rules->challengeTimeValue : 0; break;
    case 28:
    case 29:
    case 30: v = before(rules != nullptr ? static_cast<long>(rules->challengeTimeValue) : 0, value - 28); break;
    case 1: v = s != nullptr ? s->GetTotalErased() : 0; break;
    case 2: v = f != nullptr ? f->GetAllClearCount() : 0; break;
    case 4: v = f != nullptr ? f->GetMaxChain() : 0; break;
    case 5:
      v = s != nullptr ? s->GetScore() : 0;
      // The total of the plain display takes in both bonus counters, so it rises by itself when
      // Update sets their targets.
      if (valueKind_ == 0) v += bonus_[0]->GetCurrent() + bonus_[1]->GetCurrent();
      break;
    // Lines and lines to go: the rules count no cleared lines, so the count stands at 0 and the
    // lines to go are the line target (the first of the rule block's challenge words).
    case 8: v = kLinesCleared; break;
    case 9: {
      const long target = rules != nullptr ? rules->challengeTimes[0] : 0;
      v = target > kLinesCleared ? target - kLinesCleared : 0;
      break;
    }
    case 10: v = e >= kClockCapFrames ? 99 : e / 3600; break;
    // At the cap this gives 60, which the table above cuts to 59, so a full clock reads 99:59.99.
    case 11: v = e >= kClockCapFrames ? 60 : e / 60 % 60; break;
    case 12: v = e >= kClockCapFrames ? 99 : e % 60 * 100 / 60; break;
    case 13: v = std::max(0L, left()) / 3600; break;
    case 14: v = std::max(0L, left()) / 60 % 60; break;
    case 15: v = std::max(0L, left()) % 60 * 100 / 60; break;
    case 19:
    case 20:
    case 21: {
      // The best time is the first entry of the list chosen by handicap group and target score.
      // The three parts are read one by one, so an empty list returns -1 for each of them.
      const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
      const u8* list = ChallengeList(GetAdditionalSaveRecord(), kChallengeTime, group,
                                     FindChallengeScoreIndex(GetGumo2ModeSetting()->challengeTargetScore));
      const ChallengeRecord best = ReadChallengeRecord(list, 0);
      if (!best.Occupied()) return -1;  // an empty list shows no time
      u32 m, sec, h;
      FramesToClock(best.value, &m, &sec, &h);
      v = value == 19 ? m : value == 20 ? sec : h;
      break;
    }
    case 22: v = s != nullptr ? s->GetScore() : 0; break;
    case 23: {
      const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
      int index = 0;
      // The official and score challenges file their lists by time limit, the time challenge by
      // target score. The plain display has no list and gets -1.
      if (kind_ == kChallengeOfficial || kind_ == kChallengeScore) {
        index = FindChallengeTimeIndex(GetGumo2ModeSetting()->challengeTimeLimit);
      } else if (kind_ == kChallengeTime) {
        index = FindChallengeScoreIndex(GetGumo2ModeSetting()->challengeTargetScore);
      } else {
        return -1;
      }
      v = ReadChallengeRecord(ChallengeList(GetAdditionalSaveRecord(), kind_, group, index), 0).value;
      break;
    }
    case 24: v = bonus_[0]->GetCurrent(); break;
    case 25: v = bonus_[1]->GetCurrent(); break;
    case 26: v = rules != nullptr ? rules->challengeTargetScore : 0; break;
    default: v = 0; break;
  }
  // Has to stand before the lookup, as it keeps numbers outside the table from indexing it.
  if (value < 0 || value > 32) return 0;
  return static_cast<std::int32_t>(std::min(v, cap[value]));
}

// Item numbers come from the row tables and differ from value numbers: item 3 prints value 2, and
// item 5 joins values 10 to 12. An unknown item gives an empty text.
std::string TokoDisp::ItemText(int item) const {
  char buf[48];
  switch (item) {
    case 1: return Format("%ld", GetValue(1));
    case 3: return Format("%ld", GetValue(2));
    case 4: return Format("%ld", GetValue(4));
    case 5:
      std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", GetValue(10), GetValue(11), GetValue(12));
      return buf;
    case 6: {
      Player::GumoPlayerBase* p = LocalPlayer();
      const u32 limit = p != nullptr ? p->GetRuleBlock().challengeTimeLimit : 60;
      // Minutes are folded into the seconds, so a limit of 120 seconds starts as 120.00. Limits
      // above 99 use three places for the whole run, which keeps the width steady when the time
      // falls below 100.
      const int s = GetValue(13) * 60 + GetValue(14), h = GetValue(15);
      // The limit has passed and the end frame lies beyond the stopped clock, so the number is
      // time overrun and gets a minus sign.
      const bool over = endFrame_ > elapsed_ && !(limit > elapsed_ / 60);
      std::snprintf(buf, sizeof buf, limit <= 99 ? "%s%02d.%02d" : "%s%03d.%02d", over ? "-" : "", s, h);
      return buf;
    }
    // Items 7 to 9 print the delayed copies, not the live counts, so that a number changes shortly
    // after its flash has begun.
    case 7: return Format("%ld", delayed_[1].shown);
    case 8: return Format("%ld", delayed_[2].shown);
    case 9: return Format("%ld", delayed_[0].shown);
    case 10: return Format("%ld", GetValue(24));
    case 11: return Format("%ld", GetValue(25));
    case 12: return Format("%ld", GetValue(5));
    case 13: {
      Player::GumoPlayerBase* p = LocalPlayer();
      const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
      Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
      // Built with the same formula as the comparison in Flashes, so the record flash agrees with
      // the score on screen.
      return Format("%08ld", ChallengeScore(s != nullptr ? s->GetScore() : 0, f != nullptr ? f->GetMaxChain() : 0,
                                            f != nullptr ? f->GetAllClearCount() : 0, Difficulty()));
    }
    case 14: {
      const long best = GetValue(23);
      return best >= 1 ? Format("%08ld", best) : std::string("00000000");
    }
    case 15: return Format("%08ld", GetValue(26));
    case 23: {
      Player::GumoPlayerBase* p = LocalPlayer();
      Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
      std::string out;
      for (int i = 0; i < 8; ++i) {
        const u32 d = s != nullptr ? s->GetDigits()[i] : 0;
        // Digits are stored one higher than they read: 0 is a blank place, 1 to 10 are the figures
        // 0 to 9, and a larger number shows as a star. A stored 3 prints as 2.
        out += d == 0 ? ' ' : d <= 10 ? static_cast<char>('0' + d - 1) : '*';
      }
      return out;
    }
    case 26:
      // One test is enough for the three parts, because values 19 to 21 return -1 together when
      // the list is empty.
      if (GetValue(19) < 0) return "--:--.--";
      std::snprintf(buf, sizeof buf, "%02d:%02d.%02d", GetValue(19), GetValue(20), GetValue(21));
      return buf;
    case 27:
      std::snprintf(buf, sizeof buf, "%d:%02d.%02d", GetValue(13), GetValue(14), GetValue(15));
      return buf;
    default: return "";
  }
}

// In play both frames follow the player. A finish or an out freezes elapsed_ at its own frame,
// with the finish tested first, while endFrame_ keeps its last value unless the case below moves
// it on.
void TokoDisp::UpdateClock() {
  Player::GumoPlayerBase* p = LocalPlayer();
  if (p == nullptr) return;
  if (p->IsFinished()) {
    elapsed_ = p->GetFinishFrame();
  } else if (p->IsOut()) {
    elapsed_ = p->GetOutFrame();
  } else {
    elapsed_ = endFrame_ = p->GetFrame();
  }
  // A player that finished while its field's end had begun keeps the end frame running.
  if (p->IsFinished() && p->GetField() != nullptr && p->GetField()->GetEndFlag() != 0) endFrame_ = p->GetFrame();
  // Keeps the end frame from falling behind the clock, so the overrun worked out in GetValue does
  // not go below zero.
  endFrame_ = std::max(endFrame_, elapsed_);
}

void TokoDisp::RefreshTexts() {
  for (int i = 0; i < rowCount_; ++i) {
    SetCastText(scene_.get(), rows_[i].layer != nullptr ? rows_[i].layer : valueLayer_, rows_[i].cast,
                ItemText(rows_[i].item));
  }
  gumo::TideWalkLayerHandle bar = Layer("bar_mask");
  if (bar.IsEmpty() || kind_ == kChallengeNone) return;
  if (kind_ == kChallengeTime) {
    // The gauge runs up towards the score's share of the target at its own speed and waits
    // there; it never runs back.
    const float goal = static_cast<float>(GetValue(26));
    // A target of zero counts as reached, which also avoids the division.
    const float ratio = goal > 0 ? static_cast<float>(GetValue(5)) / goal : 1.0f;
    const float target = ratio * 100.0f;
    const float frame = bar.Get()->GetFrame();
    if (frame >= target) {
      bar.Get()->SetFrame(target);
      bar.SetPaused(true);
    } else if (ratio < 1.0f) {
      // The motion runs only while it is more than one frame short of its mark: 30000 of 100000
      // sets the mark at 30, so it pauses from frame 29 on instead of overshooting.
      bar.SetPaused(!(target - frame > 1.0f));
    } else {
      bar.Get()->SetFrame(100.0f);
    }
  } else {
    // Here the gauge is placed by hand each update from the clock in seconds: 45 seconds of a
    // limit of 180 put it at frame 25. A limit of zero shows it full.
    Player::GumoPlayerBase* p = LocalPlayer();
    const float limit = p != nullptr ? static_cast<float>(p->GetRuleBlock().challengeTimeLimit) : 60.0f;
    const float t = GetValue(10) * 60.0f + GetValue(11) + GetValue(12) * 0.01f;
    bar.Get()->SetFrame(limit > 0 ? std::min(t / limit, 1.0f) * 100.0f : 100.0f);
  }
}

void TokoDisp::SetupGauge() {
  gumo::TideWalkLayerHandle bar = Layer("bar_mask");
  bar.PlayAnimation(bar.GetAnimationId("gauge"), false);
  // The motion has to be started before it can be held at frame 0. From here on RefreshTexts moves
  // it, by frame number or by releasing the pause.
  bar.SetPaused(true);
  if (bar.Get() != nullptr) bar.Get()->SetFrame(0);
  Player::GumoPlayerBase* p = LocalPlayer();
  const RuleBlock* rules = p != nullptr ? &p->GetRuleBlock() : nullptr;
  char name[16];
  if (kind_ == kChallengeTime) {
    const u32 target = rules != nullptr ? rules->challengeTargetScore : GetGumo2ModeSetting()->challengeTargetScore;
    // Six labels need five steps: a target of 50000 gives 0, 10000 and so on up to 50000.
    // scoreMark_ is the next score to flash at, so it starts one step up.
    scoreStep_ = scoreMark_ = target / 5;
    for (int i = 1; i <= 6; ++i) {
      std::snprintf(name, sizeof name, "num_%02d", i);
      SetCastText(scene_.get(), "bar_01", name, Format("%ld", static_cast<long>(scoreStep_) * (i - 1)));
    }
  } else {
    const float t = rules != nullptr ? rules->challengeTimeLimit : GetGumo2ModeSetting()->challengeTimeLimit;
    // Seven labels count down in sixths: a limit of 180 gives 180, 150 and so on to 0.
    // countdownMark_ holds the seconds left at which the next flash is due, here 150.
    countdownStep_ = t / 6;
    countdownMark_ = t - countdownStep_;
    for (int i = 1; i <= 7; ++i) {
      std::snprintf(name, sizeof name, "num_%02d", i);
      SetCastText(scene_.get(), "bar_01", name, Format("%ld", static_cast<long>(t - countdownStep_ * (i - 1))));
    }
  }
}

void TokoDisp::Countdown() {
  Player::GumoPlayerBase* p = LocalPlayer();
  if (p == nullptr || kind_ == kChallengeNone) return;
  const P2P::cGumo2P* root = P2P::cGumo2P::Get();
  const bool paused = root != nullptr && root->IsPauseMenuActive();
  // Set on each update rather than only on a change, so the layers also start again when the pause
  // menu closes.
  for (const char* l : {"count", "bar_01", "bar_02", "bar_03"}) Layer(l).SetPaused(paused);
  gumo::TideWalkLayerHandle count = Layer("count");
  // The motion now playing serves as the state: each step below asks for the motion before it, so
  // it starts its own motion once and not on each frame.
  auto shows = [&count](const char* anim) {
    return !count.IsEmpty() && count.GetCurrentAnimationId() == count.GetAnimationId(anim);
  };
  auto bars = [this](const char* anim) {
    for (const char* l : {"bar_01", "bar_02", "bar_03"}) PlayLayer(scene_.get(), l, anim);
  };
  if (kind_ == kChallengeTime) {
    Layer("list_02").SetPaused(paused);
    const u32 target = static_cast<u32>(GetValue(26));
    const u32 score = static_cast<u32>(GetValue(5));
    // Zero for a target without a warning score, in which case the layers stay in their loop.
    const u32 warning = TimeChallengeWarningScore(target);
    if (warning != 0 && score >= warning && shows("loop")) {
      PlayLayer(scene_.get(), "count", "count_in");
      PlayLayer(scene_.get(), "list_02", "count_loop");
      bars("count");
    } else if (shows("count_in") && count.IsAnimationEnded()) {
      PlayLayer(scene_.get(), "count", "count_loop");
    }
    // Asks for the loop that follows count_in, so even a score that jumps straight past the target
    // lets the warning come in before the end motion.
    if (score >= target && shows("count_loop")) {
      PlayLayer(scene_.get(), "count", "end");
      bars("loop");
    }
    return;
  }
  const u32 t = p->GetRuleBlock().challengeTimeLimit;
  // Frames left, held at zero from the moment the limit is reached.
  const long left = t > elapsed_ / 60 ? static_cast<long>(t) * 60 - elapsed_ : 0;
  const long m = left / 3600, s = left / 60 % 60, h = left % 60 * 100 / 60;
  if (m == 0) {
    // The seconds are rounded down, so this begins just after the clock passes below 10.00.
    if (s < 10 && shows("loop")) {
      PlayLayer(scene_.get(), "count", "count");
      bars("count");
    }
    if (s == 0 && h == 0 && !shows("end")) {
      PlayLayer(scene_.get(), "count", "end");
      bars("loop");
    }
  }
  // Sounds on the exact frames where 10 down to 1 whole seconds are left. During a pause the clock
  // may stand on such a frame, and without the test the sound would start again on each update.
  if (!paused && m == 0 && h == 0 && s >= 1 && s <= 10 && left % 60 == 0) PlaySound(kSeCountdown);
}

bool TokoDisp::IsLayerShowing(const char* layer, const char* anim) const {
  const gumo::TideWalkLayerHandle l = Layer(layer);
  return !l.IsEmpty() && l.GetCurrentAnimationId() == l.GetAnimationId(anim);
}

// Gives -1 when there is no gauge, which a real frame number cannot be confused with.
float TokoDisp::GetGaugeFrame() const {
  const gumo::TideWalkLayerHandle bar = Layer("bar_mask");
  return bar.IsEmpty() || bar.Get() == nullptr ? -1.0f : bar.Get()->GetFrame();
}

u32 TimeChallengeWarningScore(u32 target) {
  for (const TimeChallengeWarning& w : kTimeChallengeWarning)
    if (w.target == target) return w.warning;
  return 0;
}

// A flash without delay plays at once; others wait in the first free place of the queue, where a
// null layer marks a place as free. Slots 0 to 2 carry a new number for delayed_, and -1 means the
// flash has none.
void TokoDisp::AddFlash(const char* layer, float delay, int slot, u32 value) {
  Pending p;
  p.layer = layer;
  p.delay = delay;
  p.sound = kSeFlash;
  p.slot = slot;
  p.value = value;
  if (delay == 0.0f) {
    PlayFlash(p);
    return;
  }
  for (Pending& q : queue_) {
    if (q.layer == nullptr) {
      q = p;
      return;
    }
  }
}

void TokoDisp::PlayFlash(const Pending& p) {
  PlayLayer(scene_.get(), p.layer, "flash");
  if (p.sound != ~0u) PlaySound(p.sound);
  if (p.slot >= 0 && p.slot < 3) {
    // The new number is only noted here. Restarting the timer makes it appear the full delay after
    // this flash, even when an earlier number was still waiting.
    delayed_[p.slot].target = p.value;
    delayed_[p.slot].timer = 0;
  }
}

void TokoDisp::StepQueue() {
  // Numbers are stepped before the queue, so one whose flash starts in this call begins its wait
  // on the next.
  for (Delayed& d : delayed_) {
    if (d.shown == d.target) continue;
    d.timer += 1.0f / gumo::GetAnimationFrameRate();
    if (d.timer >= kDelayedDuration) {
      d.shown = d.target;
      d.timer = 0;
    }
  }
  for (Pending& q : queue_) {
    if (q.layer == nullptr) continue;
    q.timer += 1.0f / gumo::GetAnimationFrameRate();
    if (q.timer >= q.delay) {
      PlayFlash(q);
      // An empty entry has a null layer, which frees the place for AddFlash.
      q = Pending();
    }
  }
}

// Compares the counts with those stored at the end of the previous call and flashes the rows that
// have moved on. It needs player, field and score together and does nothing otherwise.
void TokoDisp::Flashes() {
  Player::GumoPlayerBase* p = LocalPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
  if (p == nullptr || f == nullptr || s == nullptr) return;
  int k = 0;
  // Each use hands out the next twelfth of a second, 0, 0.083, 0.167 and so on, so flashes due in
  // the same frame follow one another. It is called only inside a taken branch, which leaves no
  // gaps.
  auto delay = [&k]() { return 0.083333336f * static_cast<float>(k++); };
  const float leftSeconds = static_cast<float>(p->GetRuleBlock().challengeTimeLimit) - elapsed_ / 60.0f;
  if (kind_ == kChallengeScore || kind_ == kChallengeOfficial) {
    const char* second = kind_ == kChallengeScore ? "list_02" : "list_01";
    // At each mark the next one is set a step lower. A limit of 180 flashes at 150, 120 and so on,
    // since its step is 30. With a limit of 48 the step is 8: it flashes at 40, 32 and 24, but at
    // 16 the next mark would be 8, so the flashes stop there and leave the end to Countdown. A
    // step of exactly 10 keeps flashing in the score challenge and stops early in the official
    // one.
    if (countdownMark_ >= 0 && leftSeconds <= countdownMark_) {
      countdownMark_ -= countdownStep_;
      const bool flash = kind_ == kChallengeScore ? (countdownMark_ > 10 || countdownStep_ >= 10)
                                                  : (countdownMark_ > 10 || countdownStep_ > 10);
      if (flash) {
        AddFlash("count", 0, -1, 0);
        AddFlash(second, 0, -1, 0);
        // The time flash has taken the first turn, so the others in this frame start at the
        // second.
        k = 1;
      } else {
        // A negative mark fails the test above and so switches the time flashes off for the rest
        // of the play.
        countdownMark_ = kind_ == kChallengeScore ? -100 : -1;
      }
    }
  }
  const u32 challenge = ChallengeScore(s->GetScore(), f->GetMaxChain(), f->GetAllClearCount(), Difficulty());
  if (kind_ == kChallengeScore) {
    if (f->GetAllClearCount() > lastAllClears_) AddFlash("list_04", delay(), 2, f->GetAllClearCount());
    // Only passing a multiple of ten flashes. From 38 to 39 the number is shown at once; from 39
    // to 42 the row flashes and 42 follows after the delay.
    if (s->GetTotalErased() / 10 == lastErase_ / 10) {
      delayed_[1].shown = delayed_[1].target = s->GetTotalErased();
    } else {
      AddFlash("list_03", delay(), 1, s->GetTotalErased());
    }
    if (f->GetMaxChain() > lastChain_) AddFlash("list_05", delay(), 0, f->GetMaxChain());
    if (s->GetScore() / 1000 > lastScore_ / 1000) AddFlash("list_06", delay(), -1, 0);
    const long best = GetValue(23);
    // Flashes once per display, when the stored best is first beaten. A best of zero has nothing
    // to beat and gives no flash.
    if (challenge > static_cast<u32>(std::max(0L, best)) && best != 0 && !recordFlashed_) {
      recordFlashed_ = true;
      AddFlash("list_07", delay(), -1, 0);
    }
  } else if (kind_ == kChallengeTime) {
    if (scoreStep_ > 0 && static_cast<u32>(GetValue(5)) >= scoreMark_) {
      // One mark is passed per call, so a score that jumps over two of them reaches the second on
      // the next frame.
      scoreMark_ += scoreStep_;
      if (!IsLayerShowing("list_02", "count_loop")) {  // the warning keeps its own motions
        AddFlash("count", delay(), -1, 0);
        AddFlash("list_02", 0, -1, 0);
      }
    }
  } else if (kind_ == kChallengeOfficial) {
    const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
    const u32 best = ReadChallengeRecord(
        ChallengeList(GetAdditionalSaveRecord(), kChallengeOfficial, group, GetOfficialChallengeTimeIndex()), 0).value;
    if (challenge > best && best != 0 && !recordFlashed_) {
      recordFlashed_ = true;
      AddFlash("list_02", delay(), -1, 0);
    }
  }
  // Stored only after the comparisons above, which need the counts of the previous frame.
  lastAllClears_ = f->GetAllClearCount();
  lastErase_ = s->GetTotalErased();
  lastChain_ = f->GetMaxChain();
  lastScore_ = s->GetScore();
  // A finished flash goes back to its loop.
  for (const char* l : {"count", "list_01", "list_02", "list_03", "list_04", "list_05", "list_06", "list_07"}) {
    gumo::TideWalkLayerHandle layer = Layer(l);
    // Only a layer still on its flash is sent back, so the countdown and warning motions that
    // Countdown starts on these layers are left alone.
    if (!layer.IsEmpty() && layer.GetCurrentAnimationId() == layer.GetAnimationId("flash") && layer.IsAnimationEnded()) {
      layer.PlayAnimation(layer.GetAnimationId("loop"), true);
    }
  }
}

// Clears the view for the result screens. Each part may be absent or of another type, so each is
// tested by itself and a missing one does not keep the rest on screen.
void TokoDisp::HideMatchParts() {
  if (Player::GumoPlayerBase* p = LocalPlayer(); p != nullptr && p->GetField() != nullptr) p->GetField()->SetVisible(false);
  if (P2P::cGumo2P* root = P2P::cGumo2P::Get()) {
    if (P2P::GumoField2P* panel = root->GetFieldPanel(0)) {
      panel->DeleteScoreDisplay();
      panel->DeleteNextDisplay();
      panel->DeleteChainHint();
    }
    if (auto* cut = dynamic_cast<P2P::CutIn2P*>(root->GetCutIn())) cut->PlayFinishCutInOut();
    // The match's win or lose title would otherwise stand behind the challenge's result.
    if (auto* effect = dynamic_cast<P2P::Effect2P*>(root->GetEffect())) effect->DismissResultFonts();
  }
}

// A failure goes straight to state 7, so neither the result display nor the ranking is started
// from here.
void TokoDisp::OnFailure() {
  if (scene_ != nullptr) scene_->SetVisible(false);
  HideMatchParts();
  state_ = 7;
}

// The plain display keeps its scene, because the bonuses are counted up on it; a challenge hides
// it and hands over to its result display.
void TokoDisp::OnSuccess() {
  if (kind_ == kChallengeNone) {
    PlayLayer(scene_.get(), valueLayer_, "result");
  } else {
    if (result_ != nullptr) result_->SetValues(true, false);
    if (scene_ != nullptr) scene_->SetVisible(false);
    HideMatchParts();
  }
  state_ = 1;
}

void TokoDisp::Update() {
  Player::GumoPlayerBase* p = LocalPlayer();
  if (p == nullptr || p->GetField() == nullptr || p->GetScore() == nullptr) return;
  switch (state_) {
    case 0:
      if (P2P::cGumo2P* root = P2P::cGumo2P::Get()) {
        if (P2P::GumoField2P* panel = root->GetFieldPanel(0)) panel->DeleteScoreDisplay();
      }
      Countdown();
      Flashes();
      StepQueue();
      break;
    case 1:
      if (kind_ != kChallengeNone) {
        // The ranking may start only after the result display is through. Moving to state 6 in the
        // same step keeps Start from being called twice.
        if (result_ == nullptr || result_->GetState() >= 7) {
          if (ranking_ != nullptr) ranking_->Start();
          state_ = 6;
        }
      } else if (LayerEnded(scene_.get(), valueLayer_)) {
        // The targets are set only after the result motion has ended, so the total starts to rise
        // when the player can see it. State 2 then lasts 60 frames.
        bonus_[0]->SetTarget(static_cast<std::int32_t>(AllClearBonus(Difficulty(), static_cast<u32>(GetValue(2)))));
        bonus_[1]->SetTarget(static_cast<std::int32_t>(ChainBonus(static_cast<u32>(GetValue(4)))));
        frameCounter_ = 60;
        state_ = 2;
      }
      break;
    case 2:
      // The total includes the bonus counters, so the tick sounds whenever they move it.
      // lastTotal_ was cleared in Start, so a total above zero also ticks on the first frame.
      if (static_cast<u32>(GetValue(5)) != lastTotal_) {
        lastTotal_ = static_cast<u32>(GetValue(5));
        gumo::PlaySe(kSeTick);
      }
      if (--frameCounter_ < 1) state_ = 3;
      break;
    case 3:
      if (MainPlayerTriggered(1)) state_ = 4;
      break;
    case 4: state_ = 5; break;
    case 5:
      if (scene_ != nullptr) scene_->SetVisible(false);
      state_ = 7;
      break;
    case 6:
      // State 5 is the ranking's finished state; without a ranking the display ends at once.
      if (ranking_ == nullptr || ranking_->GetState() >= 5) state_ = 7;
      break;
    default: break;
  }
  // The clock is brought up to date before the texts that print it. In state 7 both rest, so the
  // last values stay as they are.
  if (state_ != 7) {
    UpdateClock();
    RefreshTexts();
  }
}

}  // namespace Gumo::Toko

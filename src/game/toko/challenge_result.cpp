/*
 * Counts the figures of a play into a window, shows a badge when the best entry is beaten, and
 * waits for confirmation. Update is a state machine: its first call runs Build, then it idles
 * until SetValues(true, ...) opens the scenes. While counting, FiguresNow supplies targets from
 * the local player, the CountNumber tasks roll towards them, and SetValues(false, ...) rewrites
 * the rows through RowText. kindFlag_ picks scene, rows and pace; at -1, Update and SetValues
 * return at once. A scene that cannot be built stays a null pointer, and the states still run to
 * the end without it.
 */
#include "src/game/toko/challenge_result.h"

#include <algorithm>
#include <cstdio>

#include "src/game/main/base.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/field/score.h"
#include "src/game/rules/player/player.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/view/scene_cells.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Toko {
namespace {

constexpr const char* kArchive = "challenge/challenge.narc";
// Bits 1 and 8. Confirmed() tests for a nonzero result, so either bit alone is enough.
constexpr u32 kConfirmMask = 9;
constexpr int kSeTick = 12005;
constexpr int kSeBadge = 1022;
constexpr int kSeDecide = 2001;

void PlaySound(int id) {
  if (IsMatchSoundEnabled()) gumo::PlaySe(id);
}

// Null without a manager or when the slot's player is not a GumoPlayerBase. Callers must test the
// result; the figures and rows then read as zero.
Player::GumoPlayerBase* LocalPlayer() {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(GetLocalPlayerSlot())) : nullptr;
}

// Asks for newly triggered input of the main pad, and answers false while there is no match task
// or no input service.
bool Confirmed() {
  Main::Base* task = Main::GetMatchTask();
  if (task == nullptr || task->GetServices().input == nullptr) return false;
  const Main::IMatchInput* in = task->GetServices().input;
  return (in->GetTriggered(in->GetMainPad()) & kConfirmMask) != 0;
}

void Play(gumo::TideWalkScenePlayer* s, const char* layer, const char* anim) {
  if (s == nullptr) return;
  gumo::TideWalkLayerHandle l = s->GetLayer(layer);
  l.PlayAnimation(l.GetAnimationId(anim), true);
}

// Reads the live player on every call, so the figures are as current as the play itself. A missing
// player, field or score gives zeros.
ChallengeFigures FiguresNow() {
  Player::GumoPlayerBase* p = LocalPlayer();
  const Field::GumoFieldBase* f = p != nullptr ? p->GetField() : nullptr;
  Score::Base* s = p != nullptr ? p->GetScore() : nullptr;
  // The difficulty is the two-bit field above bit 0 of the flags: flags 5 (binary 101) give (5 >>
  // 1) & 3 = 2.
  return ComputeChallengeFigures(s != nullptr ? s->GetTotalErased() : 0, f != nullptr ? f->GetAllClearCount() : 0,
                                 f != nullptr ? f->GetMaxChain() : 0, s != nullptr ? s->GetScore() : 0,
                                 (GetPlayerSetting(0)->flags >> 1) & 3);
}

}  // namespace

// The position in v is also the counter number: Update gives v[i] to counters_[i] and RowText
// picks its counter by the same index, so a change of order must be made in all three places.
ChallengeFigures ComputeChallengeFigures(u32 erased, u32 allClears, u32 bestChain, u32 score, u32 difficulty) {
  ChallengeFigures f;
  f.v[0] = erased;
  f.v[1] = allClears;
  f.v[2] = AllClearBonus(difficulty, allClears);
  f.v[3] = bestChain;
  f.v[4] = ChainBonus(bestChain);
  f.v[5] = ChallengeScore(score, bestChain, allClears, difficulty);
  return f;
}

bool IsChallengeRecord(std::int32_t kind, u32 result, u32 bestValue, bool) {
  if (kind == kChallengeOfficial || kind == kChallengeScore) return result > bestValue;
  // A best value of 0 stands for an empty list, which any time beats. Otherwise the comparison is
  // strict: against a best of 3600, 3599 is a record and 3600 is not.
  if (kind == kChallengeTime) return bestValue == 0 || result < bestValue;
  return false;
}

int ResultCharacterOffset(int character) {
  switch (character) {
    case 4:
    case 15:
    case 18:
    case 21: return -40;
    case 8: return -20;
    default: return 0;
  }
}

// A kind outside 0 to 2 leaves kindFlag_ at -1, which keeps the window from ever building or
// opening.
TokoChallengeResultDisp::TokoChallengeResultDisp(gumo::TaskBase* parent) : TaskBase(3, parent) {
  const i32 kind = GetGameSetting()->challengeKind;
  if (kind >= 0 && kind <= 2) kindFlag_ = kind == kChallengeTime ? 1 : 0;
}

// The order matters: the scenes go before the projects they were made from, and picture_ goes
// after bg_, which was given a raw pointer to it. The implicit member order would destroy picture_
// first, as it is declared after the scenes.
TokoChallengeResultDisp::~TokoChallengeResultDisp() {
  bg_.reset();
  main_.reset();
  badge_.reset();
  bgProject_.reset();
  mainProject_.reset();
  badgeProject_.reset();
  picture_.reset();
}

void TokoChallengeResultDisp::Build() {
  const u32 id = gumo::file::ArchiveOpen(kArchive, 0, true);
  // A missing archive is logged but does not stop the build. The projects stay null, make()
  // returns null scenes, and the state still advances.
  if (id == gumo::file::kInvalidArchiveId) gumo::log::Error("toko: missing archive \"%s\"", kArchive);
  if (id != gumo::file::kInvalidArchiveId) {
    bgProject_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 8, 9, 3);
    mainProject_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 6, 7, 3);
    badgeProject_ = std::make_unique<gumo::ResTideWalkProject>(this, id, 10, 11, 3);
    gumo::file::ArchiveRelease(id);
  }
  // Gives null when the project is absent or empty. Scenes start hidden; SetValues shows the
  // background and the figures, and Update shows the badge.
  auto make = [this](gumo::ResTideWalkProject* project, const char* scene, u8 layer) {
    std::unique_ptr<gumo::TideWalkScenePlayer> s;
    if (project != nullptr && project->HasProject()) {
      s = std::make_unique<gumo::TideWalkScenePlayer>(this, project, scene);
      s->SetLayer(layer);
      s->SetVisible(false);
    }
    return s;
  };
  bg_ = make(bgProject_.get(), "challenge_result_bg", 7);
  main_ = make(mainProject_.get(), kindFlag_ == 1 ? "time_challenge" : "score_challenge", 6);
  badge_ = make(badgeProject_.get(), "newrecord", 5);
  // The flash stays hidden while the badge comes in; state 5 turns it on when the entrance has
  // ended.
  if (badge_ != nullptr) badge_->GetLayer("icon_flash_parts").SetVisible(false);
  // The counters are made even without scenes, because the counting state takes its timing from
  // them.
  for (auto*& c : counters_) c = new CountNumber(this, 3);
  // The user's character picture in place of the background's dummy.
  const int character = GetPlayerSetting(0)->character;
  const int member = P2P::ResultPictureMember(character);
  const u32 tex = gumo::file::ArchiveOpen(P2P::kResultCharaTexArchive, 0, false);
  if (tex != gumo::file::kInvalidArchiveId) {
    // A negative member means there is no picture for this character, and the background then
    // keeps its dummy texture.
    if (member >= 0) picture_ = gumo::ResTex::FromArchive(tex, member, 3);
    gumo::file::ArchiveRelease(tex);
  }
  if (bg_ != nullptr && picture_ != nullptr && bgProject_ != nullptr) {
    const int32_t dummy = bgProject_->FindTextureIndex("dummy_chr_result");
    if (dummy >= 0) bg_->ReplaceTexture(dummy, picture_.get(), false);
    gumo::TideWalkCastHandle anchor = bg_->GetLayer("Charactor").GetCast("null_cha");
    float pos[2], scale[2];
    anchor.GetPositionAndScale(pos, scale);
    // Moves the anchor by x alone: for character 4 an x of 100 becomes 60. Build runs once per
    // window, so the offset is not added twice.
    pos[0] += static_cast<float>(ResultCharacterOffset(character));
    anchor.SetPositionAndScale(pos, nullptr);
  }
  state_ = 1;
}

// The time challenge returns the frame count stored by the last SetValues, which is 0 before the
// first call. The other kinds work out the challenge score afresh.
std::int32_t TokoChallengeResultDisp::GetResultValue() const {
  if (kindFlag_ == 1) return static_cast<std::int32_t>(resultValue_);
  return static_cast<std::int32_t>(FiguresNow().v[5]);
}

// Must be asked before this play is entered in the list: once the play is itself the best entry,
// the strict comparison sees a tie and answers false.
bool TokoChallengeResultDisp::IsNewRecord() const {
  const i32 kind = GetGameSetting()->challengeKind;
  const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
  // A time challenge has one list per target score, the other kinds one per time limit; the
  // handicap group narrows either choice further.
  const int index = kind == kChallengeTime ? FindChallengeScoreIndex(GetGumo2ModeSetting()->challengeTargetScore)
                                           : FindChallengeTimeIndex(GetGumo2ModeSetting()->challengeTimeLimit);
  const u8* list = ChallengeList(GetAdditionalSaveRecord(), kind, group, index);
  if (list == nullptr) return false;
  const ChallengeRecord best = ReadChallengeRecord(list, 0);
  return IsChallengeRecord(kind, static_cast<u32>(GetResultValue()), best.value, best.Occupied());
}

// With skip_ set the target is shown at once, whatever the counter has reached. The total is
// padded to eight digits, so 12345 reads "00012345"; the others are unpadded when skipped and use
// the counter's own text while rolling.
std::string TokoChallengeResultDisp::CounterText(int i, bool total) const {
  const CountNumber* c = counters_[i];
  char buf[24];
  if (c == nullptr) return "";
  if (skip_ != 0) {
    std::snprintf(buf, sizeof buf, total ? "%08d" : "%d", c->GetTarget());
    return buf;
  }
  if (total) {
    std::snprintf(buf, sizeof buf, "%08d", c->GetCurrent());
    return buf;
  }
  return c->Text();
}

// The same layer names mean different things per kind: list_01 is the target score in a time
// challenge and the time limit otherwise. Rows 3 and 4 of the score scene hold a count in "num"
// and its bonus in the other cast.
std::string TokoChallengeResultDisp::RowText(const char* layer, const char* cast) const {
  const std::string l = layer, c = cast;
  char buf[32];
  Player::GumoPlayerBase* p = LocalPlayer();
  if (kindFlag_ == 1) {
    if (l == "list_01") {
      std::snprintf(buf, sizeof buf, "%08u", p != nullptr ? p->GetRuleBlock().challengeTargetScore : 0u);
      return buf;
    }
    if (l == "list_02") return FormatChallengeTime(resultValue_, true);
    return "";
  }
  if (l == "list_05") {
    std::snprintf(buf, sizeof buf, "%08u", p != nullptr && p->GetScore() != nullptr ? p->GetScore()->GetScore() : 0u);
    return buf;
  }
  if (l == "list_01") {
    std::snprintf(buf, sizeof buf, "%u", p != nullptr ? static_cast<u32>(p->GetRuleBlock().challengeTimeLimit) : 0u);
    return buf;
  }
  if (l == "list_02") return CounterText(0, false);
  if (l == "list_03") return CounterText(c == "num" ? 1 : 2, false);
  if (l == "list_04") return CounterText(c == "num" ? 3 : 4, false);
  if (l == "list_06") return CounterText(5, true);
  return "";
}

void TokoChallengeResultDisp::WriteRows() {
  if (main_ == nullptr) return;
  static const char* const kScoreRows[][2] = {{"list_05", "num"}, {"list_01", "num"}, {"list_02", "num"},
                                              {"list_03", "num"}, {"list_03", "score_num"}, {"list_04", "num"},
                                              {"list_04", "score_num"}, {"list_06", "num"}};
  static const char* const kTimeRows[][2] = {{"list_01", "num"}, {"list_02", "num"}};
  // Must match the number of pairs in the table chosen for the kind.
  const int count = kindFlag_ == 1 ? 2 : 8;
  for (int i = 0; i < count; ++i) {
    const char* layer = kindFlag_ == 1 ? kTimeRows[i][0] : kScoreRows[i][0];
    const char* cast = kindFlag_ == 1 ? kTimeRows[i][1] : kScoreRows[i][1];
    main_->GetLayer(layer).GetCast(cast).SetText(RowText(layer, cast).c_str());
  }
}

// Has two uses: with show it opens the window, and without it Update refreshes the rows during
// counting. Call it with show only after the first Update, since it moves state_ straight to 2 and
// Build runs only in state 0.
void TokoChallengeResultDisp::SetValues(bool show, bool skip) {
  if (kindFlag_ == -1) return;
  skip_ = skip ? 1 : 0;
  if (Player::GumoPlayerBase* p = LocalPlayer()) {
    // Takes the finish frame if the player finished, else the frame of going out, else the current
    // frame. Without a local player the earlier value stays.
    resultValue_ = p->IsFinished() ? p->GetFinishFrame() : p->IsOut() ? p->GetOutFrame() : p->GetFrame();
  }
  WriteRows();
  if (!show) return;
  state_ = 2;
  for (gumo::TideWalkScenePlayer* s : {bg_.get(), main_.get()}) {
    if (s == nullptr) continue;
    s->SetVisible(true);
    s->RewindAnimations();
    s->PlayAnimationByName("in", true);
  }
}

// The badge's parts stand where the kind's pose puts the icon: the poses are applied (one update
// of the badge scene), then the parts take the icon's and the flash's world place and scale.
void TokoChallengeResultDisp::PlaceBadge() {
  const char* pose = kindFlag_ == 1 ? "time" : "score";
  for (const char* l : {"icon_mask", "icon", "icon_flash"}) Play(badge_.get(), l, pose);
  // The world positions read below come from this update; without it they would still be those of
  // the previous pose. badge_ must not be null here, which the caller checks.
  badge_->UpdateAnimation();
  static constexpr const char* kPairs[2][2] = {{"icon", "icon_parts"}, {"icon_flash", "icon_flash_parts"}};
  for (const auto& pair : kPairs) {
    const gumo::TideWalkCastHandle from = badge_->GetLayer(pair[0]).GetCast("null_all");
    gumo::TideWalkCastHandle to = badge_->GetLayer(pair[1]).GetCast("null_all");
    if (!from || !to) continue;
    float position[2] = {0, 0}, scale[2] = {1, 1};
    from.GetWorldPositionAndScale(position, scale);
    to.SetPositionAndScale(position, scale);
  }
}

void TokoChallengeResultDisp::Update() {
  if (kindFlag_ == -1 || state_ >= 7) return;
  switch (state_) {
    case 0:
      Build();
      break;
    case 2:
      // A missing background counts as finished, so the window cannot hang in the opening state.
      if (bg_ == nullptr || bg_->IsAnimationFinished()) {
        looping_ = 1;
        if (bg_ != nullptr) bg_->PlayAnimationByName("loop", true);
        // State 3 decrements before it tests, so 30 holds for 30 updates and 0 passes on the first
        // one.
        wait_ = kindFlag_ == 1 ? 0 : 30;
        state_ = 3;
      }
      break;
    case 3:
      if (--wait_ <= 0) {
        // These 30 frames are the closing pause of the count. Each rolling counter adds its own
        // time on top, and the state ends when the sum is used up.
        wait_ = 30;
        item_ = 0;
        state_ = 4;
      }
      break;
    case 4: {
      // Skipping happens once. It discards the time added by the counters and leaves 30 updates,
      // enough for the remaining items to be handed their targets one per update.
      if (skip_ == 0 && (Confirmed() || kindFlag_ == 1)) {
        skip_ = 1;
        wait_ = 30;
      }
      CountNumber* c = counters_[item_];
      if (c != nullptr && !c->IsActive()) {
        const ChallengeFigures f = FiguresNow();
        Player::GumoPlayerBase* p = LocalPlayer();
        // An unfinished time challenge must not score: its value is merely the frame of going out
        // or the current one, and a low number would pass as a fast time. The flag is never
        // cleared once set.
        if (IsNewRecord() && (kindFlag_ != 1 || (p != nullptr && p->IsFinished()))) newRecord_ = 1;
        c->SetTarget(static_cast<std::int32_t>(f.v[item_]));
        // With 20 frames left and a nonzero value, 30 becomes 55. The next item starts when the
        // wait is back at 30, 25 updates later, which leaves a gap of 5 frames after the roll.
        // Zero values and the last item get no gap.
        if (skip_ == 0) wait_ += c->GetFramesLeft() + (f.v[item_] != 0 && item_ != 5 ? 5 : 0);
      }
      // Passes the current skip flag back in, because SetValues overwrites skip_ with its
      // argument.
      SetValues(false, skip_ != 0);
      if (--wait_ <= 0) {
        if (newRecord_ != 0 && badge_ != nullptr) {
          badge_->SetVisible(true);
          Play(badge_.get(), "icon_parts", "in");
          badge_->RewindAnimations();
          PlaceBadge();
          PlaySound(kSeBadge);
          state_ = 5;
        } else {
          state_ = 6;
        }
        break;
      }
      if (skip_ != 0) {
        if (item_ < 5) ++item_;
      } else if (c != nullptr && !c->IsDone()) {
        // The test comes before the decrement: after a sound tick_ runs through 3, 2, 1 and 0, so
        // the sound repeats on every fourth update while the counter rolls.
        if (tick_-- <= 0) {
          tick_ = 3;
          PlaySound(kSeTick);
        }
      } else if (wait_ <= 30 && item_ < 5) {
        ++item_;
      }
      break;
    }
    case 5: {
      gumo::TideWalkLayerHandle parts = badge_->GetLayer("icon_parts");
      // An empty layer counts as ended, so a badge scene without these parts still reaches the
      // confirmation.
      if (parts.IsEmpty() || parts.IsAnimationEnded()) {
        Play(badge_.get(), "icon_parts", "loop");
        badge_->GetLayer("icon_flash_parts").SetVisible(true);
        Play(badge_.get(), "icon_flash_parts", "flash");
        badge_->RewindAnimations();
        state_ = 6;
      }
      break;
    }
    case 6:
      if (newRecord_ != 0 && badge_ != nullptr) {
        gumo::TideWalkLayerHandle flash = badge_->GetLayer("icon_flash_parts");
        if (flash.IsAnimationEnded()) flash.SetVisible(false);
      }
      if (Confirmed()) {
        PlaySound(kSeDecide);
        // newRecord_ can be set without a badge scene; Play ignores the null pointer. The flag
        // itself stays, so HasNewRecord() still answers after state 7.
        if (newRecord_ != 0) Play(badge_.get(), "icon_parts", "out");
        if (main_ != nullptr) main_->SetVisible(false);
        if (bg_ != nullptr) bg_->PlayAnimationByName("out", true);
        state_ = 7;
      }
      break;
    default:
      break;
  }
}

}  // namespace Gumo::Toko

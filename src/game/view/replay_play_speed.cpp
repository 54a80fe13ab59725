/*
 * Draws a speed pictogram and a controls banner over a running replay. Draw reads the manager and
 * the replay player, passes their state to Step, and then draws with the alphas that Step leaves.
 * Step counts calls, not time, so it has to run once per frame. The counters advance even when the
 * texture failed to load.
 */
#include "src/game/view/replay_play_speed.h"

#include "src/game/main/services.h"
#include "src/game/match/manager.h"
#include "src/game/replay/replay_player.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/match_root.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"

namespace Gumo::P2P {
namespace {

constexpr float kBaseX = 950, kBaseY = 400;
constexpr float kLabelX = 890, kLabelY = 580;

}  // namespace

ReplayPlaySpeed::ReplayPlaySpeed(gumo::TaskBase* owner, const Main::IMatchInput* input)
    : gumo::DrawList::Obj(owner), input_(input) {
  SetLayer(kDrawLayer);
  const u32 archive = gumo::file::ArchiveOpen(ReplaySpeedArt::kArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("replay speed: missing archive \"%s\"", ReplaySpeedArt::kArchive);
    return;
  }
  texture_ = LoadBuiltTexture(archive, 0, 3);
  gumo::file::ArchiveRelease(archive);
}

ReplayPlaySpeed::~ReplayPlaySpeed() = default;

int ReplayPlaySpeed::Step(bool roundRunning, int speedIndex, bool seeking) {
  // shownIndex_ is left alone, so a speed changed while idle fades in from the first running
  // frame.
  if (!roundRunning) {
    hintAlpha_ = seeking ? 0 : 31;
    speedAlpha_ = hold_ = 0;
    fadingIn_ = false;
    return 0;
  }
  if (hintAlpha_ > 0) hintAlpha_--;
  // speedAlpha_ is not reset: a change at alpha 20 goes on with 21.
  if (speedIndex != shownIndex_) {
    fadingIn_ = true;
    shownIndex_ = speedIndex;
  }
  // A change during the hold raises 31 to 32, so the clamp is needed; the hold then starts afresh.
  if (fadingIn_ && ++speedAlpha_ >= 31) {
    speedAlpha_ = 31;
    fadingIn_ = false;
    hold_ = kHoldFrames;
  }
  // Read before the fade-out step: the frame that begins the fade still returns 31 and leaves 30
  // for the next.
  const int shown = speedAlpha_;
  if (shown > 0 && !fadingIn_) {
    if (hold_ > 0) {
      hold_--;
    } else {
      speedAlpha_--;
    }
  }
  return shown;
}

const TexRect& ReplayPlaySpeed::BannerImage() const {
  const bool keyboard = input_ != nullptr && input_->IsKeyboardInUse();
  return keyboard ? ReplaySpeedArt::kKeyboardBanner : ReplaySpeedArt::kPadBanner;
}

void ReplayPlaySpeed::DrawImage(const TexRect& r, float x, float y) const {
  if (gumo::Graphic* g = gumo::GetGraphic()) g->DrawTexRect(x, y, 0, r.u, r.v, r.w, r.h);
}

void ReplayPlaySpeed::Draw() {
  const Replay::Player* replay = Replay::GetReplayPlayer();
  const Manager* manager = GetManager();
  gumo::Graphic* g = gumo::GetGraphic();
  // Returning before Step freezes the fades where they are.
  if (replay == nullptr || manager == nullptr || GetMatchEffect() == nullptr || g == nullptr) return;
  const int speedAlpha = Step(!manager->IsPhaseIdle(), replay->GetSpeedDisplayIndex(), replay->IsSeeking());
  if (texture_ == nullptr) return;
  g->SetTexture(texture_.get());
  g->RestoreBlendMode(true);
  g->SetBlendMode(0);
  g->SetColor(1, 1, 1);
  g->PushMatrix();
  if (hintAlpha_ >= 1) {
    g->SetAlpha(static_cast<float>(hintAlpha_) / 31.0f);
    DrawImage(BannerImage(), kBannerX, kBannerY);
  }
  if (speedAlpha > 0) {
    g->SetAlpha(static_cast<float>(speedAlpha) / 31.0f);
    const int i = shownIndex_;
    if (i < 0) {
      DrawImage(ReplaySpeedArt::kPauseBar, kBaseX, kBaseY);
      DrawImage(ReplaySpeedArt::kPauseBar, kBaseX + 48, kBaseY);
    } else if (i < 2) {
      DrawImage(ReplaySpeedArt::kPauseBar, kBaseX - 60, kBaseY);
      DrawImage(ReplaySpeedArt::kPauseBar, kBaseX - 12, kBaseY);
      DrawImage(ReplaySpeedArt::kPlayMark, kBaseX + 60, kBaseY);
    } else {
      // One mark fewer than the index, 105 apart, shifted left by 60 for each extra mark: index 4
      // puts three at x 830, 935 and 1040.
      for (int m = 0; m < i - 1; ++m) DrawImage(ReplaySpeedArt::kPlayMark, kBaseX - (i - 2) * 60 + m * 105, kBaseY);
    }
    // Index -1 has no label cell.
    if (i >= 0) DrawImage(ReplaySpeedArt::Label(i), kLabelX, kLabelY);
  }
  g->SetAlpha(1);
  g->PopMatrix(1);
}

}  // namespace Gumo::P2P

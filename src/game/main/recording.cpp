/*
 * Logs the calls of the match sequence as text and plays back answers a test set up beforehand.
 * The menu and the set counter write into the presentation's log, so their order relative to the
 * fades can be checked, while the system and the recorder keep logs of their own. Waits are
 * counted in polls rather than time: each query that finds a count left uses up one step.
 */
#include "src/game/main/recording.h"

#include <cfloat>
#include <cmath>

namespace Gumo::Main {

int CountCalls(const CallLog& log, const std::string& call) {
  int n = 0;
  for (const std::string& c : log) {
    // "Open " counts "Open 0 27" but not "OpenReplaySave 0 27", because the space must match too.
    if (c == call || (!call.empty() && call.back() == ' ' && c.rfind(call, 0) == 0)) n++;
  }
  return n;
}

bool ScriptedPauseMenu::IsPauseKind(u32 kind) {
  switch (kind) {
    // These are the kPause values of MenuKind; a pause kind missing here gets row type 2 from
    // GetRowType.
    case 1: case 4: case 5: case 6: case 9: case 10: case 22: case 24: case 27: case 35: case 44:
      return true;
    default:
      return false;
  }
}

void ScriptedPauseMenu::Take() {
  item_ = 0;
  armed_ = false;
  // With no plan left, pending_ and wait_ keep old values, which GetItem ignores while armed_ is
  // false.
  if (plans_.empty()) return;
  pending_ = plans_.front().item;
  wait_ = plans_.front().delay;
  plans_.pop_front();
  armed_ = true;
}

void ScriptedPauseMenu::Open(u32 player, u32 kind) {
  log_->push_back("Open " + std::to_string(player) + " " + std::to_string(kind));
  open_ = true;
  replaySave_ = false;
  kind_ = kind;
  player_ = player;
  Take();
}

void ScriptedPauseMenu::OpenReplaySave(u32 player, u32 kind) {
  log_->push_back("OpenReplaySave " + std::to_string(player) + " " + std::to_string(kind));
  open_ = true;
  replaySave_ = true;
  kind_ = kind;
  player_ = player;
  // This variant stands while the save dialog runs; nothing is chosen in it.
  item_ = 0;
  // No plan is taken here, so the next one waits for the following Open.
  armed_ = false;
}

void ScriptedPauseMenu::Close() {
  log_->push_back("Close");
  open_ = false;
  item_ = 0;
  armed_ = false;
}

void ScriptedPauseMenu::Reset() {
  log_->push_back("Reset");
  open_ = false;
  item_ = 0;
  armed_ = false;
}

// With delay 1 the first call returns 0 and the second the item, which then stays until the menu
// closes, resets or opens again. Two calls in one frame use up two steps.
u32 ScriptedPauseMenu::GetItem() const {
  if (open_ && armed_) {
    if (wait_ > 0) {
      wait_--;
      return 0;
    }
    item_ = pending_;
    armed_ = false;
  }
  return item_;
}

void RecordingSetCounter::Reset() {
  log_->push_back("SetCounter.Reset");
  for (u32& p : points_) p = 0;
}

void RecordingSetCounter::StoreSetsWon(u32 player, u32 sets, bool online) {
  log_->push_back("SetCounter.Store " + std::to_string(player) + " " + std::to_string(sets) + (online ? " online" : ""));
  // A player of 4 or more is logged but not stored.
  if (player < 4) points_[player] = sets;
}

RecordingPresentation::RecordingPresentation() = default;

// The same steps as the screen brightness: -16 black, 0 normal, 16 / frames per call.
bool RecordingPresentation::FadeToBlack(u16 frames) {
  calls.push_back("FadeToBlack " + std::to_string(frames));
  // Zero frames jumps straight to the end and avoids dividing by zero.
  if (frames == 0) {
    brightness = -16.0f;
    return true;
  }
  const float next = brightness - 16.0f / static_cast<float>(frames);
  if (next <= -16.0f) {
    brightness = -16.0f;
    return true;
  }
  brightness = next;
  return false;
}

bool RecordingPresentation::FadeToNormal(u16 frames) {
  calls.push_back("FadeToNormal " + std::to_string(frames));
  if (frames == 0) {
    brightness = 0.0f;
  } else {
    const float step = 16.0f / static_cast<float>(frames);
    if (brightness < 0.0f) {
      // Clamping at 0 keeps an uneven step from overshooting into the other sign.
      brightness = brightness + step > 0.0f ? 0.0f : brightness + step;
    } else if (brightness > 0.0f) {
      brightness = brightness - step < 0.0f ? 0.0f : brightness - step;
    }
  }
  return std::fabs(brightness) <= FLT_EPSILON;
}

void RecordingPresentation::PlayGameStart() {
  calls.push_back("PlayGameStart");
  gameStartLeft_ = gameStartFrames;
}

bool RecordingPresentation::IsGameStartDone() {
  if (gameStartLeft_ > 0) {
    gameStartLeft_--;
    return false;
  }
  return true;
}

void RecordingPresentation::CloseNowLoading() {
  calls.push_back("CloseNowLoading");
  closeLeft_ = nowLoadingCloseFrames;
}

bool RecordingPresentation::IsNowLoadingClosed() {
  if (closeLeft_ > 0) {
    closeLeft_--;
    return false;
  }
  // The flag drops only once the count has run out: with 3 frames, on the fourth call.
  nowLoading = false;
  return true;
}

bool RecordingSystem::IsSaveWritePending() const {
  // The count is loaded on the first query, so a test can set saveWritePendingFrames until then;
  // it is never loaded again.
  if (!pendingArmed_) {
    pendingArmed_ = true;
    pendingLeft_ = saveWritePendingFrames;
  }
  if (pendingLeft_ > 0) {
    pendingLeft_--;
    return true;
  }
  return false;
}

void ScriptedPads::EndFrame() {
  // Held buttons stay down across frames.
  for (u32& t : triggered_) t = 0;
  key_ = 0;
}

void RecordingRecorder::SetRoundSeed(u32 seed) {
  calls.push_back("SetRoundSeed");
  roundSeed = seed;
}

void RecordingRecorder::StartSave(u32 kind) {
  calls.push_back("StartSave " + std::to_string(kind));
  busyLeft_ = saveBusyFrames;
}

bool RecordingRecorder::IsSaveBusy() const {
  if (busyLeft_ > 0) {
    busyLeft_--;
    return true;
  }
  return false;
}

}  // namespace Gumo::Main

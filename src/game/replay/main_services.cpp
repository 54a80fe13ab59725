/*
 * Turns keyboard and pad input into one frame's playback controls and passes save requests on to
 * the save flows of the record and the player. MainPlayer::Execute hands the controls over before
 * it steps the player. A start call returns nothing, so the caller polls IsSaveBusy to learn when
 * the save has ended.
 */
#include "src/game/replay/main_services.h"

namespace Gumo::Replay {
namespace {

// Keyboard codes of the playback controls.
constexpr u32 kKeyA = 0x1E;
constexpr u32 kKeyG = 0x22;
constexpr u32 kKeyB = 0x30;
constexpr u32 kKeySpace = 0x39;
constexpr u32 kKeyLeft = 0xCB;
constexpr u32 kKeyRight = 0xCD;
// Pad buttons of the playback controls.
constexpr u32 kPadHistory = 0x100 | 0x200;  // either shoulder
constexpr u32 kPadFaster = 0x10;            // right
constexpr u32 kPadSlower = 0x20;            // left
constexpr u32 kPadPause = 0x01;
constexpr u32 kPadClose = 0x02;

}  // namespace

void MainRecorder::StartSave(u32 kind) { record_->StartSave(kind != 0); }

bool MainRecorder::IsSaveBusy() const { return record_->GetSaveFlow().IsBusy(); }

void MainPlayer::StartSave(u32 kind) { player_->StartSave(kind != 0); }

bool MainPlayer::IsSaveBusy() const { return player_->GetSaveFlow().IsBusy(); }

PlaybackControls ReadPlaybackControls(const Main::IMatchInput& in) {
  const u32 pad = in.GetMainPad();
  const u32 triggered = in.GetTriggered(pad);
  const u32 repeat = in.GetRepeat(pad);
  PlaybackControls c;
  c.history = in.IsKeyTriggered(kKeyA) || in.IsKeyTriggered(kKeyG) || (triggered & kPadHistory) != 0;
  // Speed changes read the pad's repeat, so a held direction keeps stepping; the other pad
  // controls read the trigger, so holding a button does not fire them again.
  c.faster = in.IsKeyTriggered(kKeyRight) || (repeat & kPadFaster) != 0;
  c.slower = in.IsKeyTriggered(kKeyLeft) || (repeat & kPadSlower) != 0;
  c.pause = in.IsKeyTriggered(kKeySpace) || (triggered & kPadPause) != 0;
  c.close = in.IsKeyTriggered(kKeyB) || (triggered & kPadClose) != 0;
  return c;
}

void MainPlayer::Execute(const Main::IMatchInput* input, bool pauseMenuShown) {
  // Null input skips only the controls; the player is still stepped.
  if (input != nullptr) player_->HandleControls(ReadPlaybackControls(*input), pauseMenuShown, historyAsksToClose_);
  player_->Execute();
}

}  // namespace Gumo::Replay

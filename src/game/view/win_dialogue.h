// Win dialogue: the first result window of a decided round. The UI scene "result_01" slides in
// with the winner's character picture, player icon and name, idles for a moment and slides out
// again when the result windows close.
//
// States (a StateSwitch of 8 states, records for 0-6):
//   0 idle (built, hidden) -> 1 by Open: plays "in"
//   1 -> 2 when "in" ends on the layer "Systemfont" (unless skipped): the next update plays "loop"
//   2 -> 3 at once: counts 31 updates
//   3 -> 4 shown: the result windows' step ends here (a skip from 1, 2 or 3 jumps here too,
//        with the scene at its end pose and sound 2001)
//   4 -> 5 by Close: plays "out"
//   5 -> 6 closed, when "out" ends on "Systemfont"
// The dialogue waits for motion ends of "Systemfont": the generated project must give that layer
// the motions "in" and "out", and the scene "loop".
//
// Rules of this file:
// - A task (layer 1) under the match scene root, made by the result windows with draw layer 12.
// - Its project and picture come from the result cache when it holds them ready, else straight
//   from the archives; the picture replaces the texture "dummy_chr_result", the winner's icon
//   textures replace "dummy_playericon_bg_m", "dummy_playericon_chara_m" and
//   "dummy_playericon_frame_m".
// - The winner is the first player the manager reports finished; its name row (the "typ_Np"
//   pose of the layers "bg" and "username") is its player index, or in the local tournament its
//   seat byte (range-checked). Without a finished player the scene shows as authored.
// - Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/state_switch.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
}  // namespace gumo

namespace Gumo::P2P {

class WinDialogue final : public gumo::TaskBase, public gumo::TideWalkMotionCallback::CallbackListenerBase {
 public:
  enum State : int32_t { kIdle, kIn, kInEnded, kWaiting, kShown, kOut, kClosed };
  static constexpr int32_t kStateCount = 8;
  static constexpr uint32_t kWaitUpdates = 30;  // state 3 ends on the 31st update
  static constexpr uint32_t kMotionEventId = 1;

  WinDialogue(gumo::TaskBase* owner, int32_t winnerCharacter, uint8_t drawLayer);
  ~WinDialogue() override;

  void Update() override;
  void Open();
  void Close();
  bool IsSkippable() const;
  void Skip();
  int32_t GetState() const { return states_ != nullptr ? states_->GetState() : kClosed; }
  bool IsSkipped() const { return skipped_ != 0; }
  // Deletes the scene player, the project, the picture and the states.
  void ReleaseResources();
  void OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) override;

  gumo::TideWalkScenePlayerCallbackable* GetScenePlayer() const { return player_; }
  gumo::ResTex* GetPicture() const { return picture_.get(); }
  const gumo::SystemTextControl& GetNameText() const { return name_; }
  // The winner's index, or -1 (set when the dialogue slides in).
  int32_t GetWinner() const { return winner_; }

 private:
  void EnterIn();
  void StartLoop();
  void CountWait();
  void ResetWait();
  void EnterShown();
  void EnterOut();
  void SetupWinner();

  std::unique_ptr<gumo::StateSwitch<WinDialogue>> states_;
  gumo::SystemTextControl name_;
  int32_t character_;
  int32_t winner_ = -1;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  gumo::TideWalkScenePlayerCallbackable* player_ = nullptr;  // a work item of this task
  gumo::TideWalkLayerHandle systemFont_;
  uint32_t counter_ = 0;
  uint8_t skipped_ = 0;
  std::unique_ptr<gumo::ResTex> picture_;
  int32_t textures_[4] = {-1, -1, -1, -1};  // chr_result, frame, bg, chara
};

}  // namespace Gumo::P2P

// Attract-demo panel: during the attract demo (game type 3) the demo overlay scene shows over the
// CPU match, with a looping start-button prompt that looks like the input device in use (the
// keyboard and mouse, or a game pad).
//
// Scene "Advertisedemo" of "title/Advertisedemo.narc" (project 0, texture pack 1), on screen 0,
// draw layer 1. Its layers "Base", "Ranking_panel", "Ranking_panel2", "Rank1".."Rank4" and "Fade"
// stay hidden (the demo shows no ranking); "Start_Button" loops "loop" and takes the first frame
// of "typ_keyboard" or "typ_gamepad" every frame; "Update" shows as authored.
// A task of layer 6 under the match scene root. A left click (consumed) or the Return key marks
// keyboard and mouse as the device in use.
#pragma once
#include <cstdint>
#include <memory>

#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::P2P {

class AdvRanking final : public gumo::TaskBase {
 public:
  static constexpr const char* kArchive = "title/Advertisedemo.narc";
  static constexpr uint8_t kReturnKey = 28;  // DirectInput key code

  // shown: the root's flag (it changes nothing).
  AdvRanking(gumo::TaskBase* root, bool shown);
  ~AdvRanking() override;
  void Update() override;

  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_.get(); }

 private:
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
};

}  // namespace Gumo::P2P

// The play-speed overlay of a replay's playback: a pictogram of the current speed (pause bars, a
// slow symbol, or one to five play marks) with its label, which fades in when the speed changes,
// stays for a second and fades out; and, before every round, a banner explaining the playback
// controls (pad or keyboard version). Drawn straight from one texture ("vosk/replay/replay.narc"
// member 0, layout in replay_cells.h, shared with the asset generator).
//
// Rules of this overlay:
// - Speed index: -1 paused, else the replay player's speed step + 2 (0..6 for 0.5x..3x); the
//   shown index starts at normal speed (2), so a playback left at normal speed shows no pictogram.
// - While the match manager is idle between rounds the banner shows at full alpha (hidden while
//   a seek runs) and the pictogram is reset; once the round runs the banner fades out over 31
//   frames. Its keyboard version shows while keyboard and mouse are the device in use.
// - After a change the pictogram fades in by one step a frame (0..31), holds 60 frames at full
//   alpha and fades out again; a further change fades it in from where it is.
// - Draw layer 10; main thread only.
#pragma once
#include <memory>

#include "src/game/match/game_setting.h"
#include "src/game/view/replay_cells.h"
#include "src/graphic/draw_list.h"

namespace gumo {
class ResTex;
}

namespace Gumo::Main {
class IMatchInput;
}

namespace Gumo::P2P {

class ReplayPlaySpeed final : public gumo::DrawList::Obj {
 public:
  static constexpr u8 kDrawLayer = 10;
  static constexpr int kHoldFrames = 60;
  // The controls banner's top-left corner: above the fields' frames of a match of two.
  static constexpr float kBannerX = 460, kBannerY = 14;

  // input: tells whether keyboard and mouse are the device in use (may be null: the pad banner).
  ReplayPlaySpeed(gumo::TaskBase* owner, const Main::IMatchInput* input);
  ~ReplayPlaySpeed() override;
  void Draw() override;

  // One frame of the overlay's state: whether the round runs, the player's speed index, whether
  // a seek runs. Draw calls it; the pictogram's alpha for this frame (0: not drawn).
  int Step(bool roundRunning, int speedIndex, bool seeking);
  // The banner's version of this frame: the keyboard one while keyboard and mouse are the device
  // in use (it follows the device as soon as it changes), else the pad one.
  const TexRect& BannerImage() const;

  int GetShownIndex() const { return shownIndex_; }
  int GetSpeedAlpha() const { return speedAlpha_; }
  int GetHintAlpha() const { return hintAlpha_; }
  int GetHoldCounter() const { return hold_; }
  bool IsFadingIn() const { return fadingIn_; }

 private:
  void DrawImage(const TexRect& r, float x, float y) const;

  const Main::IMatchInput* input_;
  std::unique_ptr<gumo::ResTex> texture_;
  int shownIndex_ = 2;
  int speedAlpha_ = 0;
  int hintAlpha_ = 0;
  int hold_ = 0;
  bool fadingIn_ = false;
};

}  // namespace Gumo::P2P

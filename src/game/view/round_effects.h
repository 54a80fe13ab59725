// Round-start, result and fever-time effects: the round-start call with the players' portraits
// and its ready and go sounds, the boost information panel, the win and lose titles over a
// field, the field that flies off the screen when its player loses to an attack, and the number
// that shows time added to fever time with its four smoke puffs.
//
// Timing (frames at play speed 1):
// - The call plays "in" (the ready sound after 50 frames, go after 150), "in_short" (ready at
//   once, go after 100) or, in a challenge, "in_challenge" (three beeps 12003, 12002 and 12001
//   after 20, 90 and 160 frames, go 12000 after 230); the round starts when every layer's motion
//   has ended and the task is gone.
// - Win and lose titles stay until the dispatcher dismisses them; a lost title then falls away
//   unless the set is decided. The fly-off lasts the given frames (60).
// - The fever-time number slides in (96 * 0.92^t) and lives 6 frames after it settles.
// Task layer 6. Draw layers: the call and the boost panel are scene players of draw layer 7, in
// front of the fields, the players' panels and the result titles but behind the menus opened over
// the match (the pause menu and the replay save dialog on 1, its texts on 0) and the replay's time counter
// and battle history (4-6); titles 31, the fever-time number 20, its smoke 40.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/field/events.h"
#include "src/game/skin/skin_sheet.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class ResTideWalkProject;
class Sprite;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::P2P {

class Effect2P;
class GumoField2P;
class CharacterTextureReplacement;

class GameStartEffectBaseTask : public gumo::TaskBase {
 public:
  static constexpr int kTaskLayer = 6;
  // Draw layer of the call's and the boost panel's scene players.
  static constexpr uint8_t kDrawLayer = 7;
  GameStartEffectBaseTask(gumo::TaskBase* parent);
  ~GameStartEffectBaseTask() override;
  // Nothing in every class (the dispatcher calls it before it kills the task).
  virtual void Stop() {}
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_.get(); }

 protected:
  // Advances the scene by the whole frames of the accumulated play speed.
  void AdvanceScene();

  float animStep_ = 0;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  std::unique_ptr<CharacterTextureReplacement> replacement_;
};

class GameStartEffectTask final : public GameStartEffectBaseTask {
 public:
  // kind 0 "in", 1 "in_short", 2 "in_challenge".
  GameStartEffectTask(gumo::TaskBase* parent, Effect2P* dispatcher);
  void Update() override;
  uint32_t GetMotionKind() const { return motionKind_; }

 private:
  float goTimer_ = 0;
  float readyTimer_ = 0;
  int8_t beepsLeft_ = 0;
  uint32_t motionKind_ = 0;
  float beepInterval_ = 0;
};

class InfoBoostEffectTask final : public GameStartEffectBaseTask {
 public:
  InfoBoostEffectTask(gumo::TaskBase* parent, uint32_t boostArchive);
  void Update() override;
  bool IsShown() const { return shown_ != 0; }

 private:
  gumo::TideWalkLayerHandle layer_;
  uint8_t shown_ = 0;
};

class WinFontTask final : public gumo::TaskBase {
 public:
  WinFontTask(GumoField2P* panel, uint8_t player, gumo::ResTex* texture);
  void Update() override;
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  gumo::Sprite* sprite_;
  uint8_t player_;
  float baseY_;
};

class LoseFontTask final : public gumo::TaskBase {
 public:
  LoseFontTask(GumoField2P* panel, uint8_t player, gumo::ResTex* texture);
  void Update() override;
  uint32_t GetState() const { return state_; }
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  gumo::Sprite* sprite_;
  Vec2 scale_{1, 1};
  Vec2 panelScale_;
  uint32_t state_ = 0;
  uint8_t player_;
  float fallOffset_ = 0;
  float fallSpeed_ = 0;
  float gravity_ = 0;
};

class LoseByAttackTask final : public gumo::TaskBase {
 public:
  LoseByAttackTask(GumoField2P* panel, float frames);
  void Update() override;

 private:
  GumoField2P* panel_;
  Vec2 acceleration_{0, 0.5f};
  Vec2 velocity_;
  float framesLeft_;
};

class FeverTimeAddEffNumDraw final : public gumo::DrawList::Obj {
 public:
  FeverTimeAddEffNumDraw(gumo::TaskBase* owner, uint32_t frames, Vec2 position, gumo::ResTex* texture);
  void Draw() override;
  float offset = 96;
  uint32_t GetFrames() const { return frames_; }

 private:
  uint32_t frames_;
  Vec2 position_;
  gumo::ResTex* texture_;
};

class FeverTimeAddEffNumTask final : public gumo::TaskBase {
 public:
  FeverTimeAddEffNumTask(gumo::TaskBase* parent, uint32_t frames, Vec2 position, uint8_t screen);
  void Update() override;
  const FeverTimeAddEffNumDraw* GetDraw() const { return draw_; }

 private:
  uint32_t state_ = 0;
  float time_ = 0;
  float offset_ = 96;
  FeverTimeAddEffNumDraw* draw_;
};

class FeverTimeAddEffSmokeTask final : public gumo::TaskBase {
 public:
  FeverTimeAddEffSmokeTask(gumo::TaskBase* parent, int index, Vec2 position, uint8_t screen);
  void Update() override;

 private:
  float delay_;
  float time_ = 0;
  gumo::Sprite* sprite_;
  Vec2 position_;
  Vec2 velocity_;
};

// The cells of the fever-time number of an added time in frames, placed around its centre (y
// down): the plus sign, one or two digits of whole seconds, the suffix of whole seconds or of
// seconds and a fraction. Returns the count (3 or 4).
struct PlacedCell {
  Skin::SkinCellRect cell;
  float x, y;
};
int LayoutFeverTimeAdd(uint32_t frames, PlacedCell out[4]);

}  // namespace Gumo::P2P

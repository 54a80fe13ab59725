// Chain fonts: the number that pops up over an erased group (the chain count followed by the
// chain word, or a count of pieces or colours), grows in, bounces into place, holds and drifts
// up while it fades. One task per event, each with one drawable on effect texture 0.
//
// Timing (frames at play speed 1; every step scales with the play speed):
// - ChainFontTask: state 0 grows in over 8 frames and holds until frame 36 while the bounce
//   settles; state 1 rises and fades out in 12 frames (killed on frame 48).
// - TaskChainFontTask: the same, or with the shrink flag state 2 after frame 36, which flattens
//   it horizontally in 4 frames.
// - AddChainFontTask: state 0 as above, then it flies to the panel's next-piece anchor in at most
//   16 frames and rests there until its owner ends.
// Tasks run in task layer 6; the drawable is on draw layer 12 (rising by one every 6 frames at
// full size) and the panel's draw screen. The x of the position is kept 24 pixels from the
// panel's left and 20 from its right.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}

namespace Gumo::P2P {

class GumoField2P;

class ChainFontDraw final : public gumo::DrawList::Obj {
 public:
  ChainFontDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* digits, gumo::ResTex* word,
                uint32_t fontKind, uint8_t number);
  void Draw() override;

  uint32_t GetFontKind() const { return fontKind_; }
  float GetWidth() const { return width_; }
  // Digits drawn (leading zeros are not): 1-3.
  int GetDigitCount() const { return digitCount_; }

  Vec2 scale{0, 0};
  Vec2 position{0, 0};
  uint8_t alpha = 255;

 private:
  GumoField2P* panel_;
  gumo::ResTex* digitTexture_;
  gumo::ResTex* wordTexture_;
  uint32_t fontKind_;
  uint8_t digits_[3];
  int digitCount_;
  float width_;
};

class ChainFontTask : public gumo::TaskBase {
 public:
  static constexpr int kTaskLayer = 6;
  static constexpr uint8_t kDrawLayer = 12;

  // position: panel pixels. owner: the task the font dies with (the player's panel).
  ChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position, uint8_t number,
                uint32_t fontKind);

  void Update() override;

  uint32_t GetState() const { return state_; }
  const ChainFontDraw* GetDraw() const { return draw_; }
  Vec2 GetPosition() const { return position_; }
  float GetBounce() const { return bounce_; }

 protected:
  // Enter and per-frame step of a state (the class's state table).
  virtual void Enter(uint32_t state);
  virtual void Step(uint32_t state, float dt);
  void NextState();
  void GrowIn(float dt);
  void BeginRise();
  void RiseAndFade(float dt);

  GumoField2P* panel_;
  Vec2 scale_{0, 0};
  Vec2 position_;
  uint32_t state_ = 0;
  float time_ = 0;
  float riseSpeed_ = 0;
  float bounce_ = 24.0f;
  float bounceStart_ = 24.0f;
  float alpha_ = 255.0f;
  ChainFontDraw* draw_;
  uint8_t number_;
  uint8_t baseLayer_;
  uint8_t fullFrames_ = 0;
};

// The core's chain count: may shrink away instead of rising.
class TaskChainFontTask final : public ChainFontTask {
 public:
  TaskChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position, uint8_t number,
                    uint32_t fontKind, uint8_t shrink);

 protected:
  void Enter(uint32_t state) override;
  void Step(uint32_t state, float dt) override;

 private:
  uint8_t shrink_;
};

// A chain number that flies to the next-piece anchor and rests there.
class AddChainFontTask final : public ChainFontTask {
 public:
  AddChainFontTask(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* word, Vec2 position, uint8_t number);

 protected:
  void Enter(uint32_t state) override;
  void Step(uint32_t state, float dt) override;

 private:
  Vec2 Target() const;
  Vec2 velocity_{0, 0};
  Vec2 acceleration_{0, 0};
};

// The big-chain banner of a chain number (variant 0-2), or -1: the tuning parameters
// "chainEffectFirst", "chainEffectSecond" and "chainEffectThird" (a missing one counts as 0).
int BigChainVariant(uint8_t number);

}  // namespace Gumo::P2P

// All-clear effects: the title over a field that a player has emptied, in three variants, the
// five stars it scatters at its peak, and the bonus tail of the big-rush variant with its burst.
//
// - AllClearFontTask (base and fever rules): pops to 1.1 in 10 frames, shrinks to 0.8 in 8 (the
//   stars come), grows back to 1 in 8, holds 24 and flattens away in about 8: draw layer 19.
// - AllClearFontClassicTask (classic rule): rises in from below the screen, holds while the
//   field keeps its all-clear flag (and, in a challenge, until the player finishes), swells and
//   spins away upwards like a card: draw layer 78.
// - AllClearFontBigRushTask: as the first up to its peak, then sends a tail to the next-piece
//   anchor where it bursts (AllClearAddChainEffTask and its two burst tasks).
// Titles and stars are sprites on effect texture 4 (rows 62 and 63); the bursts are on effect
// texture 1. The titles step by the play speed times the field's speed factor, the rest by the
// play speed. Task layer 6; children of the player's panel.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/view/attack_fire.h"
#include "src/system/core/task.h"

namespace gumo {
class Sprite;
}

namespace Gumo::P2P {

class GumoField2P;

class AllClearFontTask : public gumo::TaskBase {
 public:
  static constexpr int kTaskLayer = 6;
  static constexpr uint8_t kDrawLayer = 19;

  AllClearFontTask(GumoField2P* panel, uint8_t player);
  void Update() override;

  uint32_t GetState() const { return state_; }
  gumo::Sprite* GetSprite() const { return sprite_; }
  Vec2 GetScale() const { return scale_; }

 protected:
  float TimeStep() const;
  // The end of the pop (state 2 done, scale 1), and the states after it.
  virtual void OnPeak() {}
  virtual void StepAfterPeak(float dt);
  void ApplyScale();

  GumoField2P* panel_;
  uint8_t player_;
  gumo::Sprite* sprite_;
  uint32_t state_ = 0;
  float time_ = 0;
  Vec2 scale_{0, 0};
  Vec2 panelScale_;
  float alpha_ = 255;
};

class AllClearFontBigRushTask final : public AllClearFontTask {
 public:
  AllClearFontBigRushTask(GumoField2P* panel, uint8_t player, uint32_t bonus);

 protected:
  void OnPeak() override;
  void StepAfterPeak(float dt) override;

 private:
  uint32_t bonus_;
};

class AllClearFontClassicTask final : public gumo::TaskBase {
 public:
  static constexpr uint8_t kDrawLayer = 78;

  AllClearFontClassicTask(GumoField2P* panel, uint8_t player);
  void Update() override;

  uint32_t GetState() const { return state_; }
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  bool Holds() const;

  GumoField2P* panel_;
  uint8_t player_;
  gumo::Sprite* sprite_;
  uint32_t state_ = 0;
  float time_ = 0;
  float rise_ = 0;
  uint16_t spin_ = 0;
  Vec2 scale_{1, 1};
  Vec2 panelScale_;
  float dropStart_;
};

class AllClearFontStarTask final : public gumo::TaskBase {
 public:
  struct StarRow {
    int16_t x, y, delay, hold;
  };
  static const StarRow* GetStarTable();

  // Star `index` (0-4) of the table, around `position` (screen pixels).
  AllClearFontStarTask(gumo::TaskBase* parent, int index, Vec2 position, uint8_t screen, int drawLayer);
  void Update() override;

  uint32_t GetState() const { return state_; }
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  uint32_t state_ = 0;
  float hold_;
  float delay_;
  float alpha_;
  float drift_;
  float scale_;
  gumo::Sprite* sprite_;
};

// The big-rush bonus: a tail from the title to the next-piece anchor.
class AllClearAddChainEffTask final : public TailEffectTask {
 public:
  AllClearAddChainEffTask(GumoField2P* panel, uint8_t player, const gumo::Sprite& text, uint32_t frames);
  void Update() override;
  Vec2 GetTarget() const { return target_; }

 private:
  GumoField2P* panel_;
  uint8_t player_;
  Vec2 target_;
  uint8_t hitShown_ = 0;
};

// A flash that widens and flattens where the bonus lands.
class AllClearAddChainHitEffTask1 final : public gumo::TaskBase {
 public:
  AllClearAddChainHitEffTask1(gumo::TaskBase* parent, Vec2 target, uint8_t screen);
  void Update() override;

 private:
  gumo::Sprite* sprite_;
  float time_ = 0;
};

// One of twelve sparks thrown out from the same point.
class AllClearAddChainHitEffTask2 final : public gumo::TaskBase {
 public:
  AllClearAddChainHitEffTask2(gumo::TaskBase* parent, Vec2 origin, uint16_t angle, uint8_t screen);
  void Update() override;

 private:
  gumo::Sprite* sprite_;
  Vec2 origin_;
  Vec2 velocity_;
  float time_ = 0;
  float size_;
};

}  // namespace Gumo::P2P

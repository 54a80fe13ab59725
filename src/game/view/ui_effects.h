// UI animation effects: effects authored as UI scenes instead of sprites. Each task plays one
// motion of one layer of a scene of one of the dispatcher's four effect projects at a screen
// position and kills itself when the motion ends:
//
// | class             | project (scene-archive members) | scene = layer            | motion              | variant poses |
// |-------------------|---------------------------------|--------------------------|---------------------|---------------|
// | EffectAttack      | 13/14                           | "effect_attack"          | "in"                | "typ_red", "typ_green", "typ_blue", "typ_yellow", "typ_purple" |
// | EffectBigChain    | 15/16                           | "effect_big_chain"       | "in"                | "typ_s", "typ_m", "typ_l" |
// | EffectOjamaDrop   | 19/20                           | "effect_damage_ojyama"   | "in_a"/"in_b"/"in_c" at random | - |
// | EffectDamageField | 17/18                           | "effect_damage_field"    | "in"                | "typ_2p", "typ_4p" |
//
// A variant is a one-frame pose sampled on the layer before the motion plays. The scene's origin
// is the centre of the screen: the scene player stands at the position less half the display.
// Task layer 6; the scene player draws on draw layer 30 and advances at the play speed. The first
// update starts the motion, so the effect is first drawn one frame after it is made.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/field/events.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::P2P {

class EffectTidewalkBase : public gumo::TaskBase {
 public:
  static constexpr int kTaskLayer = 6;
  static constexpr uint8_t kDrawLayer = 30;

  EffectTidewalkBase(gumo::TaskBase* parent, Vec2 position);
  ~EffectTidewalkBase() override;
  void Update() override;

  bool IsStarted() const { return started_ != 0; }
  const char* GetSceneName() const { return sceneName_; }
  const char* GetMotionName() const { return motionName_; }
  const char* GetVariantName() const { return variantName_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return player_.get(); }

 protected:
  // Fills the names and the project (nothing in the base).
  virtual void SetNames() {}
  virtual void OnStarted() {}
  // The names and project of a class (scene = layer).
  void Use(const char* scene, int project, const char* motion, const char* variant);

  uint8_t started_ = 0;
  const char* sceneName_ = nullptr;
  const char* layerName_ = nullptr;
  const char* motionName_ = nullptr;
  const char* variantName_ = nullptr;
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  gumo::ResTideWalkProject* project_ = nullptr;
  Vec2 position_;
};

class EffectAttack final : public EffectTidewalkBase {
 public:
  EffectAttack(gumo::TaskBase* parent, Vec2 position, uint32_t variant);

 protected:
  void SetNames() override;
  void OnStarted() override;

 private:
  uint32_t variant_;
};

class EffectBigChain final : public EffectTidewalkBase {
 public:
  EffectBigChain(gumo::TaskBase* parent, Vec2 position, uint32_t variant);

 protected:
  void SetNames() override;

 private:
  uint32_t variant_;
};

class EffectDamageField final : public EffectTidewalkBase {
 public:
  EffectDamageField(gumo::TaskBase* parent, Vec2 position, uint32_t variant);

 protected:
  void SetNames() override;

 private:
  uint32_t variant_;
};

class EffectOjamaDrop final : public EffectTidewalkBase {
 public:
  EffectOjamaDrop(gumo::TaskBase* parent, Vec2 position);

 protected:
  void SetNames() override;
};

}  // namespace Gumo::P2P

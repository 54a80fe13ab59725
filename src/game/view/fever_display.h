// Fever display: the fever rule's game mode with its presentation hooks filled in — each
// player's seven-segment fever gauge beside the field, the fever timer that shows the remaining
// fever time and flies onto the field when fever starts, the sparks that fly into the gauge and
// the fever time that flies between players, and the "tunnel" that replaces the field picture
// while a field is in fever (FieldBgFever2P draws it).
//
// Gauge: segment i lights when i is below the gauge count. Outside fever, lit segments pulse
// through colour states 3-5 and dark ones through 0-2 every 180 frames (segment i 12 frames after
// segment i - 1); in fever all seven cycle through states 6-12, each 7 frames behind the one
// below it, and each throws a spark every 49 frames. Right-hand panels (odd display slots) mirror
// the gauge about the screen's middle.
//
// Textures (scene-archive members, effect_cells.h): 21 the gauge segments, 22 the gauge sparks,
// 3, 6, 4, 7, 5 the tunnel pictures of fever colour levels 0-4 (wrapping in u and v).
// Gauge and timer tasks are in task layer 3 under the field panel; the gauge draws on draw layer
// 89, the timer between 88 (home) and 78 (on the field); sparks are task layer 6 sprites.
// Flight times of zero frames never divide: such sparks land at once.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/field/events.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/field_bg.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class Sprite;
}  // namespace gumo

namespace Gumo::P2P {

class cGumo2P;
class GumoField2P;
class cFeverGauge;
class cFeverTimer;

// The gauge's geometry: where a segment stands, its cell and pivot, how far right its lit cell
// lies, and the scale of its charge sparks. The four-column view's fever mode (FeverMode8P)
// places the gauges in its columns and draws them from its frame texture.
class FeverMode2P : public GameMode::FeverMode {
 public:
  static constexpr int kPlayers = 4;
  static constexpr int kTextures = 7;

  explicit FeverMode2P(cGumo2P* owner);
  ~FeverMode2P() override;

  void OnRoundReset() override;
  void PlayFeverGaugeAdd(int player, u32 frames) override;
  // The fever time one player's offset sends to another (a spark between the panels).
  void PlayFeverGaugeCharge(int from, int to, float frames) override;
  void PlayFeverTimeAdd(int player, u32 frames) override;
  void SetFeverTimeDisplay(int player, float frames) override;

  // The tunnel over the panel's field (in the panel's field transform).
  void DrawFeverBackground(GumoField2P* panel);
  // Screen position of a gauge segment (0-6; any other reads as 6) for a display slot.
  virtual Vec2 GetFeverGaugePos(int displaySlot, int segment) const;
  // The segment's dark cell in the gauge texture and its pivot.
  virtual FeverGaugeSegment GetFeverLayout(int segment) const;
  // Texels from a dark cell to its lit cell (and from the lit cell to its highlight).
  virtual float GetFeverLitOffset(int segment) const;
  // The scale factor of the segments' charge sparks.
  virtual float GetFeverEffectScale() const { return 1; }
  // Replaces the gauge texture by member 2 of the archive (built at once).
  void LoadGaugeTexture(uint32_t archive);
  // The gauge and the timer of the panel's player (the panel's set-up under the fever rule).
  void CreateFeverDisplays(GumoField2P* panel);
  gumo::ResTex* GetTexture(int n) const { return n >= 0 && n < kTextures ? textures_[n].get() : nullptr; }
  cFeverGauge* GetGauge(int player) const;
  cFeverTimer* GetTimer(int player) const;

 private:
  void LoadFeverTextures();

  cGumo2P* owner_;
  std::unique_ptr<gumo::ResTex> textures_[kTextures];
  gumo::TaskHandle gauges_[kPlayers];
  gumo::TaskHandle timers_[kPlayers];
};

// The fever mode of the running match, or null.
FeverMode2P* GetFeverMode2P();

struct FeverSegment {
  float flash = 0;
  float cycle = 0;
  uint8_t state = 0;
  uint8_t phase = 0;
  uint8_t charged = 0;
};

class cFeverGaugeDraw final : public gumo::DrawList::Obj {
 public:
  static constexpr uint8_t kDrawLayer = 89;
  cFeverGaugeDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* texture);
  void Draw() override;

  FeverSegment segments[7];
  uint8_t wasInFever = 0;

 private:
  GumoField2P* panel_;
  gumo::ResTex* texture_;
};

class cFeverGauge final : public gumo::TaskBase {
 public:
  cFeverGauge(GumoField2P* panel, gumo::ResTex* texture);
  void Update() override;
  const cFeverGaugeDraw* GetDraw() const { return draw_; }

 private:
  GumoField2P* panel_;
  cFeverGaugeDraw* draw_;
};

class cFeverTimerDraw final : public gumo::DrawList::Obj {
 public:
  cFeverTimerDraw(gumo::TaskBase* owner, GumoField2P* panel);
  void Draw() override;

  // Starts the move between home and the field over `frames` frames.
  void Move(float frames);
  // One frame of a move.
  void Step(float s);
  void GoHome();

  Vec2 home, target, current;
  float hop = 0, hopVelocity = 0, hopAcceleration = 0;
  Vec2 velocity{0, 0}, acceleration{0, 0};
  Vec2 scale{1, 1}, targetScale{1, 1}, scaleSpeed{0, 0};
  int32_t moving = 0;
  float remaining = 0;
  int32_t mode = 0;  // 0 at home, 1 on the field
  float layer = 88, layerSpeed = 0;

 private:
  GumoField2P* panel_;
};

class cFeverTimer final : public gumo::TaskBase {
 public:
  explicit cFeverTimer(GumoField2P* panel);
  void Update() override;
  cFeverTimerDraw* GetDraw() const { return draw_; }

 private:
  cFeverTimerDraw* draw_;
};

// The seconds the timer shows for a fever time in frames (an exact second shows one less).
uint32_t FeverTimerSeconds(uint32_t frames);

// The fever rule's field background: the tunnel while the field is in fever, else the base
// picture, plate and frame.
class FieldBgFever2P final : public FieldBg2P {
 public:
  FieldBgFever2P(GumoField2P* panel, gumo::ResTex* picture, gumo::ResTex* frame, gumo::ResTex* plate)
      : FieldBg2P(panel, picture, frame, plate), panel_(panel) {}
  void Draw() override;
  void DrawFeverField();
  void DrawFeverFrame();

 private:
  bool InFever() const;
  GumoField2P* panel_;
};

// A spark that flashes at a gauge segment as it charges (and in fever, every 49 frames).
class FeverGaugeChargeEffTask final : public gumo::TaskBase {
 public:
  FeverGaugeChargeEffTask(GumoField2P* panel, Vec2 position);
  void Update() override;

 private:
  gumo::Sprite* sprite_;
  float time_ = 0;
  float alpha_ = 255;
  float scale_ = 0.5f;
  float effectScale_ = 1;
  uint8_t screen_;
};

// A spark that bursts out of the panel's top and flies into the gauge.
class FeverGaugeAddEffTask final : public gumo::TaskBase {
 public:
  FeverGaugeAddEffTask(GumoField2P* panel, int index, Vec2 target, u32 frames);
  void Update() override;

 private:
  GumoField2P* panel_;
  gumo::Sprite* sprite_;
  Vec2 position_, target_, velocity_{0, 0}, acceleration_{0, 0};
  uint16_t angle_;
  float radius_ = 400;
  int32_t burst_ = 8;
  int32_t flight_;
};

// Fever time flying from the panel of the player whose offset sent it to the receiving player.
class FeverTimeAddEffTask final : public gumo::TaskBase {
 public:
  FeverTimeAddEffTask(GumoField2P* source, GumoField2P* destination, float frames);
  void Update() override;

 private:
  gumo::Sprite* sprite_;
  uint32_t destination_;
  Vec2 start_, velocity_, acceleration_;
  float time_ = 0;
  uint32_t endFrame_;
};

}  // namespace Gumo::P2P

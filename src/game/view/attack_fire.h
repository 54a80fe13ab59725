// Attack fire, tails and hits: the glowing ball with a comet tail that flies from an erased group
// (or the top of the attacker's field) along a curved path to the top of the target's field,
// landing on exactly the frame on which the rules engine delivers the garbage, and the burst that
// plays where it lands.
//
// Path: p(t) = start + v t + a t^2 / 2 with |v| = 10 pixels a frame in the launch angle's
// direction (upwards when the target lies lower, downwards when it lies higher) and
// a = 2 (end - start - v T) / T^2, so the head reaches the end exactly at t = T (the flight time).
// The tail's points follow the head one frame apart; the task ends when the last point arrives
// (T + tail length frames). Flight times below one frame count as one (no division by zero).
//
// Task layer 6. The tail and head draw on draw layer 40 of the system-text screen; the burst's
// five sprites on draw layer 38 of the target panel's screen.
#pragma once
#include <cstdint>
#include <memory>

#include "src/game/rules/field/events.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class Sprite;
}

namespace Gumo::P2P {

class GumoField2P;
class TailEffectTask;

class TailEffectDraw final : public gumo::DrawList::Obj {
 public:
  TailEffectDraw(TailEffectTask* tail, uint32_t colour, float scale, uint32_t tailKind);
  void Draw() override;

 private:
  TailEffectTask* tail_;
  uint32_t colour_;
  float scale_;
  uint32_t tailKind_;
};

class TailEffectTask : public gumo::TaskBase {
 public:
  static constexpr int kTaskLayer = 6;
  static constexpr int kMaxPoints = 11;

  struct TailPoint {
    float x = 0, y = 0, depth = 0, time = 0;
    uint8_t active = 0;
    uint16_t angle = 0;  // the segment's direction towards the previous point, as last drawn
  };

  struct LaunchParams {
    Vec2 start, end;
    uint32_t tailLength = 0;  // points behind the head, at most 10
    uint32_t frames = 1;
    float scale = 1;
    uint32_t colour = 0;
    uint8_t screen = 0;
    uint16_t angle = 0;
    uint8_t drawLayer = 40;
    uint16_t layerA = 60, layerB = 20;
    bool alternateCell = false;
    bool withTail = true;
  };

  TailEffectTask(gumo::TaskBase* parent, uint32_t tailKind);
  ~TailEffectTask() override;

  virtual void Start(const LaunchParams& launch);
  // Moves every point by the play speed; true when every point has arrived.
  virtual bool Advance();

  const TailPoint& GetPoint(int i) const { return points_[i < 0 || i >= kMaxPoints ? 0 : i]; }
  TailPoint& GetPoint(int i) { return points_[i < 0 || i >= kMaxPoints ? 0 : i]; }
  int GetPointCount() const { return pointCount_; }
  int GetActiveCount() const { return activeCount_; }
  uint32_t GetFrames() const { return frames_; }
  Vec2 GetVelocity() const { return velocity_; }
  Vec2 GetAcceleration() const { return acceleration_; }
  uint16_t GetHeadAngle() const { return headAngle_; }
  gumo::Sprite* GetHead() const { return head_; }
  uint32_t GetTailKind() const { return tailKind_; }
  // The path of the head at time t (frames since the launch).
  Vec2 PathAt(float t) const;
  float DepthAt(float t) const;

 protected:
  // v from the launch angle (y turned upwards when the end lies lower); sets the acceleration.
  void InitArc(Vec2 start, uint16_t angle);
  float InitDepthArc(int layer, int layerA, int layerB);

  TailPoint points_[kMaxPoints];
  Vec2 start_, end_;
  Vec2 velocity_{0, 0}, acceleration_{0, 0};
  float baseDepth_ = 0;
  float endDepth_ = 0, depthVelocity_ = 0, depthAcceleration_ = 0;
  int pointCount_ = 0;
  uint32_t frames_ = 1;
  int activeCount_ = 0;
  uint16_t headAngle_ = 0;
  gumo::Sprite* head_ = nullptr;
  float scale_ = 1.0f;
  uint32_t tailKind_;
};

// An attack's fire: a tail that reports its end to the dispatcher.
class FireEffectTask : public TailEffectTask {
 public:
  FireEffectTask(gumo::TaskBase* parent, uint8_t attacker, Vec2 start, Vec2 end, uint32_t tailLength,
                 uint32_t frames, float scale, uint32_t colour);
  ~FireEffectTask() override;
  void Update() override;
  // Starts the flight with the stored values.
  void Launch();

 protected:
  LaunchParams launch_;
  uint8_t attacker_;
};

// The fire of an erased group: it carries a piece that stretches along the flight.
class FireEffectGumoTask final : public FireEffectTask {
 public:
  FireEffectGumoTask(gumo::TaskBase* parent, uint8_t attacker, Vec2 start, Vec2 end, uint32_t tailLength,
                     uint32_t frames, float scale, uint32_t colour);
  void Start(const LaunchParams& launch) override;
  bool Advance() override;
  gumo::Sprite* GetPiece() const { return piece_; }

 private:
  gumo::Sprite* piece_ = nullptr;
  uint32_t stretch_ = 0;
};

// The burst where an attack lands: five sprites (a turning burst and four sparks) and a coloured
// UI impact (EffectAttack) on the first frame that shows them.
class FireHitEffectGumoTask1 final : public gumo::TaskBase {
 public:
  static constexpr int kParts = 5;
  static constexpr uint8_t kDrawLayer = 38;

  struct HitRow {
    int32_t duration, delay;
    uint32_t texture, rectRow;
    float startOffset[2], endOffset[2];
    float startAngle, endAngle;  // degrees
    float startScale, endScale;
    uint8_t startAlpha, endAlpha;
    int32_t alphaFrame;
  };
  static const HitRow* GetHitTable();

  FireHitEffectGumoTask1(GumoField2P* panel, Vec2 position, uint32_t colour);
  ~FireHitEffectGumoTask1() override;
  void Update() override;

  gumo::Sprite* GetSprite(int i) const { return sprites_[i < 0 || i >= kParts ? 0 : i]; }
  bool IsAttackShown() const { return attackShown_ != 0; }
  float GetElapsed() const { return elapsed_; }

 private:
  GumoField2P* panel_;
  gumo::Sprite* sprites_[kParts] = {};
  Vec2 effectScale_;
  Vec2 base_;
  float elapsed_ = 0;
  uint8_t attackShown_ = 0;
  uint32_t colour_;
};

}  // namespace Gumo::P2P

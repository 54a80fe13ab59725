// Piece and garbage effects: small sprite effects inside one player's field.
//
// | task                    | event                 | look                                       | draw layer | life (frames at speed 1)  |
// |-------------------------|-----------------------|--------------------------------------------|------------|---------------------------|
// | GumoEraseEffTask        | PlayEraseEffect       | a burst over the erased group (texture 1)  | 40         | until faded (~12 after half size) |
// | GumoHajikeEffTask       | PlayPop               | a piece thrown out of the field            | 50         | delay + 20                |
// | GumoBriskHajikeEffTask  | PlayPop on skin 13    | the same, bouncing on the field's floor    | 50         | delay + 54                |
// | GumoFallEffTask         | PlayDropEffect        | speed lines closing on a dropped piece     | 60         | the drop's frames (8)     |
// | OjamaFallEffTask        | PlayGarbageFall       | a puff behind falling garbage (texture 1)  | 59         | about 15                  |
// | OjamaStampEffTask       | PlayGarbageStamp      | dust kicked up at the field's floor        | 50         | 2 + 40                    |
// | HardOjamaEyeTask        | PlayHardGarbageBreak  | the eye of a broken hard garbage piece     | 50         | about 4 + 30 + 14         |
// | HardOjamaPartsTask      | PlayHardGarbageBreak  | one of eight fragments                     | 49         | about 8 + 14              |
//
// Every one is a task of layer 6 under the player's field panel and draws on the panel's screen,
// with effect texture 1 or the match's piece-skin texture. None plays a sound.
#pragma once
#include <cstdint>

#include "src/game/rules/field/events.h"
#include "src/game/skin/skin_sheet.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class Sprite;
}  // namespace gumo

namespace Gumo::P2P {

class GumoField2P;

class GumoEraseEffTask final : public gumo::TaskBase {
 public:
  GumoEraseEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 cell, uint32_t kind);
  void Update() override;
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  gumo::Sprite* sprite_;
  float scale_ = 0;
  Vec2 panelScale_;
  uint32_t kind_;
  float alpha_ = 255;
};

class GumoHajikeEffTask : public gumo::TaskBase {
 public:
  // side: -1 thrown to the left, +1 to the right.
  GumoHajikeEffTask(GumoField2P* panel, uint8_t player, Vec2 cell, const Skin::SkinCellRect& source, float delay,
                    int side);
  ~GumoHajikeEffTask() override;
  void Update() override;
  uint32_t GetState() const { return state_; }
  gumo::Sprite* GetSprite() const { return sprite_; }

 protected:
  virtual void Fly(float dt, float s);

  GumoField2P* panel_;
  uint32_t state_ = 0;
  float time_;
  uint8_t player_;
  gumo::Sprite* sprite_;
  Vec2 velocity_;
  float gravity_;
  float scale_ = 0.5f;
  Vec2 panelScale_;
  float depthVelocity_;
};

class GumoBriskHajikeEffTask final : public GumoHajikeEffTask {
 public:
  GumoBriskHajikeEffTask(GumoField2P* panel, uint8_t player, Vec2 cell, float delay, int side);

 protected:
  void Fly(float dt, float s) override;

 private:
  float floorY_;
  float rebound_;
};

class GumoFallEffDraw final : public gumo::DrawList::Obj {
 public:
  static constexpr int kMaxStreaks = 38;
  struct FallStreak {
    uint8_t framesLeft;
    uint8_t alpha;
    float speed, offset, y;
  };

  GumoFallEffDraw(gumo::TaskBase* owner, GumoField2P* panel, uint32_t kind, Vec2 cell, float top, uint32_t frames);
  void Draw() override;
  bool IsAlive() const { return alive_ != 0; }
  int GetStreakCount() const { return count_; }
  const FallStreak& GetStreak(int i) const { return streaks_[i < 0 || i >= kMaxStreaks ? 0 : i]; }

 private:
  FallStreak streaks_[kMaxStreaks] = {};
  int count_ = 0;
  GumoField2P* panel_;
  uint32_t kind_;
  uint8_t alive_ = 0;
  float x_ = 0;
};

class GumoFallEffTask final : public gumo::TaskBase {
 public:
  GumoFallEffTask(GumoField2P* panel, uint8_t player, uint32_t dropStep, uint32_t kind, Vec2 cell, float top,
                  uint32_t frames);
  void Update() override;
  const GumoFallEffDraw* GetDraw() const { return draw_; }

 private:
  GumoFallEffDraw* draw_;
  uint8_t player_;
  uint32_t dropStep_;
};

class OjamaFallEffDraw final : public gumo::DrawList::Obj {
 public:
  OjamaFallEffDraw(gumo::TaskBase* owner, GumoField2P* panel, gumo::ResTex* texture);
  void Draw() override;
  Vec2 position;
  float alpha = 1;
  int row = 44;

 private:
  GumoField2P* panel_;
  gumo::ResTex* texture_;
  float size_;
};

class OjamaFallEffTask final : public gumo::TaskBase {
 public:
  OjamaFallEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 cell, float delay);
  void Update() override;
  const OjamaFallEffDraw* GetDraw() const { return draw_; }

 private:
  OjamaFallEffDraw* draw_;
  float startX_;
  float time_;
  float alpha_ = 1;
  float driftTime_ = 0;
  float driftSpeed_;
};

class OjamaStampEffTask final : public gumo::TaskBase {
 public:
  OjamaStampEffTask(GumoField2P* panel, gumo::ResTex* texture, Vec2 position, int side);
  void Update() override;
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  uint32_t state_ = 0;
  float delay_ = 2;
  gumo::Sprite* sprite_;
  float originX_;
  float speed_;
  float time_ = 0;
  float fadeTime_ = 0;
};

class HardOjamaEyeTask final : public gumo::TaskBase {
 public:
  HardOjamaEyeTask(GumoField2P* panel, Vec2 position);
  void Update() override;
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  GumoField2P* panel_;
  gumo::Sprite* sprite_;
  float delay_ = 4;
  uint32_t state_ = 0;
  float rise_;
  float baseX_;
  float swayWidth_;
  uint16_t swayAngle_ = 0;
  float time_ = 0;
};

class HardOjamaPartsTask final : public gumo::TaskBase {
 public:
  HardOjamaPartsTask(GumoField2P* panel, uint8_t player, Vec2 position, int fragment);
  ~HardOjamaPartsTask() override;
  void Update() override;
  gumo::Sprite* GetSprite() const { return sprite_; }

 private:
  gumo::Sprite* sprite_;
  uint8_t player_;
  float time_ = 0;
  Vec2 velocity_;
};

}  // namespace Gumo::P2P

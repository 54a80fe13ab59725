// Effects of image and slice casts: a blur leaves a trail of fading copies behind a moving cast;
// a reflection draws a mirrored, tinted copy. Each copy holds at most 9 cells, so an effect on a
// cast with more cells (a slice cast of more than 3 x 3) is not made.
//
// Blur data (40 bytes): +12 u32 copies N (the history length, the current position included),
// +16 u32 snapshot interval in frames, +20 u32 flags (bits 0-3 blend mode of the copies: 1, 2, 3
// as for images, anything else 0; bit 12 off), +24 RGBA tint.
// Reflection data: +12 f32 mirror line a, +16 f32 fade length L, +20/+24 f32 fade values,
// +28 u32 flags (bits 0-3 blend mode, bit 4 direction: 0 across x = a, 1 across y = -a;
// bit 12 off), +32 RGBA tint.
//
// A blur keeps a history of snapshots taken while the cast moves; the copies fade with their age
// (copy i at alpha 1 - (i + 1) / (N + 1)) and are drawn oldest first, before the cast itself.
// A copy is refreshed from its history frame while that frame holds a snapshot and otherwise keeps
// what it showed, so when the cast stands still the trail draws in onto the cast's resting place
// and stays there under it; a hidden cast drops its trail and starts a new one when shown again.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/tidewalk/draw.h"

namespace TideWalk {

class Cast;

constexpr uint32_t kEffectMaxCells = 9;
// History lengths above this are refused (no effect): the buffers grow with it.
constexpr uint32_t kBlurMaxCopies = 256;

class Blur {
 public:
  // Null when the owner has more than 9 cells or the history length is above the limit.
  static std::shared_ptr<Blur> Create(const EffectData& data, const Cast* owner);
  // A copy for a cloned cast: the same settings and an empty trail.
  std::shared_ptr<Blur> Clone(const Cast* owner) const;

  void SetHidden(bool hidden);
  // Once per owner update while its layer is not paused.
  void Update(const Cell* ownerCells, float dt, bool rebuilt);
  void Draw(DrawInterface* d, const std::vector<TextureList>* lists) const;
  void ResetTrail();

  uint32_t CopyCount() const { return count_; }
  float FadeStep() const { return step_; }
  // Draw copy i (1..N-1): its cells, or null while it is not drawn.
  const Cell* DrawCopy(uint32_t i) const;

 private:
  struct Frame {
    Cell cells[kEffectMaxCells];
    bool valid = false;
  };
  void BuildCopies();

  EffectData data_;
  bool is3D_ = false;
  float frameDuration_ = 1.0f / 60.0f;
  float countdown_ = 0;
  float step_ = 0;
  uint32_t cellsPerCopy_ = 1;
  uint32_t count_ = 0;
  uint32_t interval_ = 0;
  uint32_t tint_ = 0xFFFFFFFF;
  uint8_t blend_ = 0;
  uint32_t state_ = 0;  // 0x1000 off, 0x2 owner hidden
  std::vector<Frame> history_, copies_;
};

class Reflect {
 public:
  static std::shared_ptr<Reflect> Create(const EffectData& data, const Cast* owner);
  std::shared_ptr<Reflect> Clone(const Cast* owner) const;

  void SetHidden(bool hidden);
  // When the owner's cells were rebuilt.
  void Update(const Cell* ownerCells);
  void Draw(DrawInterface* d, const std::vector<TextureList>* lists) const;

  const float* FadeBlock() const { return fade_; }
  const Cell* Cells() const { return cells_; }
  uint32_t CellCount() const { return cellCount_; }

 private:
  EffectData data_;
  bool is3D_ = false;
  float fade_[8] = {};
  float line_ = 0;
  uint32_t tint_ = 0xFFFFFFFF;
  uint32_t cellCount_ = 1;
  uint32_t blend_ = 0;
  uint32_t state_ = 0;
  uint8_t direction_ = 0;
  bool valid_ = false;  // the mirrored cells were made at least once
  Cell cells_[kEffectMaxCells];
};

}  // namespace TideWalk

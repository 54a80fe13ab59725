/*
 * Makes altered copies of a cast's cells and submits them as ordinary cells through the draw
 * interface. Both effects copy whole cells from the owner and then change them through the cell
 * setters, so the vertex blocks follow. A blur's Update shifts a history of snapshots, from which
 * BuildCopies makes the faded copies; a reflection keeps a single mirrored set. Any bit in the
 * state word stops both updating and drawing.
 */
#include "src/graphic/tidewalk/effect.h"

#include <algorithm>

#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/format.h"
#include "src/graphic/tidewalk/project.h"

namespace TideWalk {

namespace f = format;

namespace {

constexpr uint32_t kEffectOff = 0x1000;
constexpr uint32_t kOwnerHidden = 0x2;

uint8_t EffectBlend(uint32_t flags) {
  uint32_t b = flags & 15;
  return b >= 1 && b <= 3 ? uint8_t(b) : 0;
}

// Scales one byte of the colour and leaves the others; the division rounds down. A factor of 255
// changes nothing, and 128 turns 200 into 100.
uint32_t ScaleChannel(uint32_t color, int byte, uint32_t factor) {
  uint32_t shift = 8u * uint32_t(byte);
  uint32_t c = (color >> shift) & 255;
  return (color & ~(255u << shift)) | ((c * factor / 255) << shift);
}

void SetBlend(Cell& c, uint32_t blend) { c.flags = (c.flags & ~kCellBlendMask) | blend; }

}  // namespace

// ---- Blur ----

std::shared_ptr<Blur> Blur::Create(const EffectData& data, const Cast* owner) {
  uint32_t cells = owner->GetImageSlotCount();
  uint32_t n = data.U32(f::blur::kCount);
  if (cells == 0 || cells > kEffectMaxCells || n > kBlurMaxCopies) return nullptr;
  auto b = std::make_shared<Blur>();
  b->data_ = data;
  b->is3D_ = owner->Is3D();
  b->count_ = n;
  b->interval_ = data.U32(f::blur::kInterval);
  uint32_t flags = data.U32(f::blur::kFlags);
  b->blend_ = EffectBlend(flags);
  b->state_ = flags & kEffectOff;
  b->tint_ = data.U32(f::blur::kTint);
  b->cellsPerCopy_ = cells;
  b->step_ = 1.0f / float(n + 1);
  // Without a project or a positive frame rate, the default of 1/60 second stays.
  Scene* scene = owner->GetScene();
  if (scene && scene->GetProject() && scene->GetProject()->GetFrameRate() > 0.0f)
    b->frameDuration_ = 1.0f / scene->GetProject()->GetFrameRate();
  b->history_.resize(n);
  b->copies_.resize(n);
  return b;
}

std::shared_ptr<Blur> Blur::Clone(const Cast* owner) const {
  auto b = std::make_shared<Blur>(*this);
  b->is3D_ = owner->Is3D();
  // A countdown of 0 lets the clone take its first snapshot at its next update instead of waiting
  // out the source's interval.
  b->countdown_ = 0;
  b->ResetTrail();
  return b;
}

// Only the owner's bit changes, so showing the cast does not switch on an effect that its data
// turned off.
void Blur::SetHidden(bool hidden) { state_ = hidden ? (state_ | kOwnerHidden) : (state_ & ~kOwnerHidden); }

void Blur::ResetTrail() {
  for (Frame& h : history_) h.valid = false;
  for (Frame& c : copies_) c.valid = false;
}

void Blur::Update(const Cell* ownerCells, float dt, bool rebuilt) {
  if (state_) {
    ResetTrail();
    return;
  }
  if (count_ == 0 || !ownerCells) return;
  // The countdown runs in project frames: at 60 per second, a dt of 1/30 takes off 2. The small
  // tolerance below absorbs rounding, so a snapshot is not put off by one update.
  countdown_ -= dt / frameDuration_;
  if (countdown_ >= 0.001f) return;
  bool any = std::any_of(history_.begin(), history_.end(), [](const Frame& h) { return h.valid; });
  // With no trail and unchanged cells there is nothing to do. The countdown stays expired, so the
  // next rebuild is looked at immediately.
  if (!rebuilt && !any) return;
  // Runs from the old end so that no frame is overwritten before it has moved. The check for a
  // zero count above keeps count_ - 1 from wrapping around.
  for (uint32_t i = count_ - 1; i >= 1; --i) history_[i] = history_[i - 1];
  // A snapshot is taken only when the cast moved since the last one.
  Frame& now = history_[0];
  const float* a = ownerCells[0].pos[0];
  const float* b = now.cells[0].pos[0];
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  // The shift copied the frames, so history_[0] still holds the last snapshot's cells to compare
  // with. Only the first cell's top-left corner is measured; the limit is a squared distance,
  // about 0.032 units.
  now.valid = dx * dx + dy * dy + dz * dz >= 0.001f;
  if (now.valid) std::copy(ownerCells, ownerCells + cellsPerCopy_, now.cells);
  // The first snapshot of a new trail has nothing older to draw yet.
  if (any) BuildCopies();
  countdown_ = float(interval_);
}

void Blur::BuildCopies() {
  // Starts at 1 because frame 0 is the cast's current position, which the cast itself draws.
  for (uint32_t i = 1; i < count_; ++i) {
    Frame& copy = copies_[i];
    const Frame& h = history_[i];
    // A copy whose snapshot is gone keeps what it showed: once the cast stands still, its last
    // position moves down the history and the copies gather on the cast instead of vanishing.
    if (!h.valid) continue;
    copy.valid = true;
    // With N = 3 the step is 0.25: copy 1 fades to 0.5 and copy 2 to 0.25, so an alpha of 255
    // becomes 127 and 63.
    float fade = std::max(0.0f, 1.0f - float(i + 1) * step_);
    for (uint32_t k = 0; k < cellsPerCopy_; ++k) {
      Cell& c = copy.cells[k];
      // Starting again from the untouched snapshot keeps tint and fade from building up over
      // repeated refreshes.
      c = h.cells[k];
      for (int v = 0; v < 4; ++v) {
        uint32_t col = ColorMultiply(c.vertexColors[v], tint_);
        uint32_t alpha = uint32_t(float(col >> 24) * fade);
        c.SetVertexColor(v, (col & 0xFFFFFFu) | alpha << 24);
      }
      c.UpdateAlphaMask();
      SetBlend(c, blend_);
    }
  }
}

const Cell* Blur::DrawCopy(uint32_t i) const {
  if (i == 0 || i >= count_ || !copies_[i].valid) return nullptr;
  return copies_[i].cells;
}

void Blur::Draw(DrawInterface* d, const std::vector<TextureList>* lists) const {
  // The count check also protects the loop below, whose unsigned start would wrap around at 0.
  if (state_ || count_ < 2) return;
  for (uint32_t i = count_ - 1; i >= 1; --i) {
    if (!copies_[i].valid) continue;
    if (is3D_) d->DrawCells3D(copies_[i].cells, cellsPerCopy_, lists);
    else d->DrawCells2D(copies_[i].cells, cellsPerCopy_, lists);
  }
}

// ---- Reflection ----

std::shared_ptr<Reflect> Reflect::Create(const EffectData& data, const Cast* owner) {
  uint32_t cells = owner->GetImageSlotCount();
  if (cells == 0 || cells > kEffectMaxCells) return nullptr;
  auto r = std::make_shared<Reflect>();
  r->data_ = data;
  r->is3D_ = owner->Is3D();
  r->cellCount_ = cells;
  float a = data.F32(f::reflect::kLine), length = data.F32(f::reflect::kFadeLength);
  float f1 = data.F32(f::reflect::kFade1), f2 = data.F32(f::reflect::kFade2);
  uint32_t flags = data.U32(f::reflect::kFlags);
  r->line_ = a;
  r->blend_ = EffectBlend(flags);
  r->direction_ = (flags >> 4) & 1;
  r->state_ = flags & kEffectOff;
  r->tint_ = data.U32(f::reflect::kTint);
  const float positions2D[4] = {a, a, a + length, a + length};
  const float positions3D[4] = {a, -a, a + length, -a - length};
  for (int i = 0; i < 4; ++i) r->fade_[i] = r->is3D_ ? positions3D[i] : positions2D[i];
  const float values0[4] = {f1, 1, f2, 1}, values1[4] = {1, f1, 1, f2};
  // Entries 0 and 2 carry the fade values for direction 0, entries 1 and 3 for direction 1; the
  // other pair stays 1. With a = 100, L = 50 and values 0.5 and 0, a 2D cast in direction 0 gets
  // positions 100, 100, 150, 150 and values 0.5, 1, 0, 1.
  for (int i = 0; i < 4; ++i) r->fade_[4 + i] = r->direction_ ? values1[i] : values0[i];
  return r;
}

std::shared_ptr<Reflect> Reflect::Clone(const Cast* owner) const {
  auto r = std::make_shared<Reflect>(*this);
  r->is3D_ = owner->Is3D();
  // The copied cells still mirror the source cast, so nothing is drawn until the new owner's first
  // Update.
  r->valid_ = false;
  return r;
}

void Reflect::SetHidden(bool hidden) {
  state_ = hidden ? (state_ | kOwnerHidden) : (state_ & ~kOwnerHidden);
}

void Reflect::Update(const Cell* ownerCells) {
  if (state_ || !ownerCells) return;
  for (uint32_t k = 0; k < cellCount_; ++k) {
    Cell& c = cells_[k];
    c = ownerCells[k];
    for (int v = 0; v < 4; ++v) {
      Vec3 p{c.pos[v][0], c.pos[v][1], c.pos[v][2]};
      // With the line at 100, x = 80 lands on 120; in the other direction the mirror is y = -100,
      // and y = -80 lands on -120.
      if (direction_ == 0) p.x = 2.0f * line_ - p.x;
      else p.y = -p.y - 2.0f * line_;
      c.SetPosition(v, p);
      uint32_t col = c.vertexColors[v];
      // Alpha is scaled like the colours, so the mask has to be recomputed after the loop.
      for (int ch = 0; ch < 4; ++ch) col = ScaleChannel(col, ch, (tint_ >> (8 * ch)) & 255);
      c.SetVertexColor(v, col);
    }
    c.UpdateAlphaMask();
    SetBlend(c, blend_);
  }
  valid_ = true;
}

void Reflect::Draw(DrawInterface* d, const std::vector<TextureList>* lists) const {
  if (state_ || !valid_) return;
  d->SetReflectionFade(fade_);
  if (is3D_) d->DrawCells3D(cells_, cellCount_, lists);
  else d->DrawCells2D(cells_, cellCount_, lists);
}

}  // namespace TideWalk

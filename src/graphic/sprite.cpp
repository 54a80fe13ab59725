/*
 * Holds a rectangle of a texture and draws it as a quad of four corners. Setters that change the
 * rectangle go through UpdateQuad, which derives the texture corners, while Draw works out the
 * screen corners afresh from position, offset, pivot, scale, flips and rotation.
 */
#include "src/graphic/sprite.h"

#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/platform/common/math.h"

namespace gumo {

Sprite::Sprite(TaskBase* owner, ResTex* texture) : SprBase(owner), texture_(texture) {
  UpdateQuad();
}

void Sprite::SetFlipX(bool flip) {
  if (flip) flags_ |= 1;
  else flags_ &= ~1u;
}

void Sprite::SetFlipY(bool flip) {
  if (flip) flags_ |= 2;
  else flags_ &= ~2u;
}

// Red sits in the low five bits, then green, then blue; bit 15 is kept in color_ but reaches no
// channel. A channel of 31 becomes 255 and 16 becomes 131, the fraction being dropped.
void Sprite::SetColor555(uint16_t c) {
  color_ = c;
  red_ = static_cast<uint8_t>(static_cast<float>(c & 31) / 31.0f * 255.0f);
  green_ = static_cast<uint8_t>(static_cast<float>((c >> 5) & 31) / 31.0f * 255.0f);
  blue_ = static_cast<uint8_t>(static_cast<float>((c >> 10) & 31) / 31.0f * 255.0f);
}

void Sprite::SetCell(const float cell[6]) {
  for (int i = 0; i < 4; ++i) source_[i] = cell[i];
  pivot_ = {cell[4], cell[5]};
  UpdateQuad();
}

void Sprite::SetCellI16(const int16_t cell[6]) {
  float f[6];
  for (int i = 0; i < 6; ++i) f[i] = static_cast<float>(cell[i]);
  SetCell(f);
}

void Sprite::SetSourceRect(const float rect[4]) {
  for (int i = 0; i < 4; ++i) source_[i] = rect[i];
  UpdateQuad();
}

void Sprite::SetSourceRectUV(float u, float v, float w, float h) {
  const float r[4] = {u, v, w, h};
  SetSourceRect(r);
}

// The corners run top left, top right, bottom left, bottom right; xs and ys in Draw must keep the
// same order.
void Sprite::UpdateQuad() {
  for (int i = 0; i < 4; ++i) quadSource_[i] = source_[i];
  float u = source_[0], v = source_[1], w = source_[2], h = source_[3];
  quad_[0].u = u;
  quad_[0].v = v;
  quad_[1].u = u + w;
  quad_[1].v = v;
  quad_[2].u = u;
  quad_[2].v = v + h;
  quad_[3].u = u + w;
  quad_[3].v = v + h;
}

void Sprite::Draw() {
  if (alpha == 0) return;
  Graphic* g = GetGraphic();
  if (!g) return;
  g->SetTexture(texture_);
  g->RestoreBlendMode(true);
  g->SetBlendMode(static_cast<int>(blendMode));
  if (texture_) {
    static const int kModes[3] = {0, 1, 4};
    int idx = textureModeIndex >= 0 && textureModeIndex < 3 ? textureModeIndex : 0;
    g->SetTextureMode(kModes[idx]);
  }
  g->SetAlpha(static_cast<float>(alpha) / 255.0f);
  g->SetColor(red_ / 255.0f, green_ / 255.0f, blue_ / 255.0f);
  // A flip negates the scale, so the quad mirrors about the pivot: at x 100 with pivot 8, width 32
  // and scale 1 it spans 92 to 124, flipped 108 to 76.
  float sx = IsFlipX() ? -scale_.x : scale_.x;
  float sy = IsFlipY() ? -scale_.y : scale_.y;
  float w = quadSource_[2], h = quadSource_[3];
  float left = position_.x + offset_.x - sx * pivot_.x;
  float right = left + sx * w;
  float top = position_.y + offset_.y - sy * pivot_.y;
  float bottom = top + sy * h;
  float xs[4] = {left, right, left, right};
  float ys[4] = {top, top, bottom, bottom};
  if (rotation_ != 0) {
    // The scaled corners turn about position plus offset, which is where the pivot lands.
    uint16_t neg = static_cast<uint16_t>(-static_cast<int32_t>(rotation_));
    float s = -SinU16(neg), c = CosU16(neg);
    float cx = position_.x + offset_.x, cy = position_.y + offset_.y;
    for (int i = 0; i < 4; ++i) {
      float dx = xs[i] - cx, dy = ys[i] - cy;
      xs[i] = cx + dx * c - dy * s;
      ys[i] = cy + dx * s + dy * c;
    }
  }
  g->Begin(0);
  for (int i = 0; i < 4; ++i) {
    if (texture_) g->TexCoord(quad_[i].u, quad_[i].v);
    // The y axis is turned over only here, so all the steps above work with y pointing down.
    g->Vertex(xs[i], -ys[i], z);
  }
  g->End();
}

}  // namespace gumo

/*
 * Records text and its drawing state as one stream of 16-bit units, then replays that stream into
 * textured triangles on each draw. The recording calls append characters and commands, and Draw
 * feeds the operands back into the same fields the setters use, so after a draw the fields hold
 * the state at the end of the buffer. Clear starts a recording by writing the current fields as
 * commands, which makes a replay independent of what the previous one left. Rotation, pivot, draw
 * offset and blend mode are not recorded; Draw reads them directly.
 */
#include "src/graphic/text/text_writer.h"

#include "src/graphic/text_probe.h"

#include <algorithm>
#include <cstring>

#include "src/graphic/graphic.h"
#include "src/graphic/text/font.h"
#include "src/graphic/text/shared_font.h"
#include "src/platform/common/math.h"

namespace gumo {

namespace {

// Draw treats the whole range 0xF800 to 0xF8FF as commands, so a character of that range cannot be
// shown.
enum Command : char16_t {
  kPenX = 0xF800,
  kPenY = 0xF801,
  kScaleX = 0xF802,
  kScaleY = 0xF803,
  kColor = 0xF804,
  kFont = 0xF805,
  kLineFeedSpacing = 0xF806,
  kLetterSpacing = 0xF807,
  kWrapWidth = 0xF808,
  kFixedAdvance = 0xF809,
  kShadowX = 0xF80A,
  kShadowY = 0xF80B,
  kShadowDepth = 0xF80C,
  kShadowColor = 0xF80D,
};

// Copies the bit pattern, not the value: 1.0 becomes 0x3F800000 and is recorded as the units
// 0x0000, 0x3F80.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void SetGraphicColor(Graphic* g, uint32_t rgba) {
  g->SetColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
              float((rgba >> 8) & 0xFF) / 255.0f);
  g->SetAlpha(float(rgba & 0xFF) / 255.0f);
}

// One glyph quad as two triangles, turned about (px, py) when the rotation is not 0.
struct Quad {
  float x0, y0, x1, y1, u0, v0, u1, v1, z;
};

// Corners are numbered top-left, top-right, bottom-left, bottom-right. With y down, a quarter turn
// takes a corner 10 pixels right of the pivot to 10 pixels above it, so angles grow
// counterclockwise on the screen.
void EmitQuad(Graphic* g, const Quad& q, uint16_t rotation, float px, float py) {
  float x[4] = {q.x0, q.x1, q.x0, q.x1};
  float y[4] = {q.y0, q.y0, q.y1, q.y1};
  const float u[4] = {q.u0, q.u1, q.u0, q.u1};
  const float v[4] = {q.v0, q.v0, q.v1, q.v1};
  if (rotation != 0) {
    const float s = SinU16(rotation), c = CosU16(rotation);
    for (int k = 0; k < 4; ++k) {
      const float dx = x[k] - px, dy = y[k] - py;
      x[k] = px + dx * c + dy * s;
      y[k] = py + dy * c - dx * s;
    }
  }
  // (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right)
  for (int k : {0, 1, 2, 2, 1, 3}) {
    g->TexCoord(u[k], v[k]);
    g->Vertex(x[k], -y[k], q.z);
  }
}

}  // namespace

// One unit beyond the usable space stays 0 and ends the replay of a full buffer: a capacity of 100
// gives 100 * 10 + 44 + 1 = 1045 units, 1044 of them usable.
TextWriter::TextWriter(TaskBase* owner, uint32_t textCapacity)
    : DrawList::Obj(owner),
      buffer_(size_t(std::max<uint32_t>(1, textCapacity)) * kUnitsPerCharacter + kStateBlockUnits + 1, 0),
      ownFont_(std::make_unique<ResArchiveFont>(nullptr)) {}

TextWriter::~TextWriter() = default;

// All or nothing, so a command never ends up in the buffer without its operands.
bool TextWriter::Append(const char16_t* units, size_t count) {
  if (write_ + count > buffer_.size() - 1) return false;
  std::copy_n(units, count, buffer_.begin() + static_cast<ptrdiff_t>(write_));
  write_ += count;
  return true;
}

bool TextWriter::AppendU32(char16_t command, uint32_t value) {
  const char16_t u[3] = {command, char16_t(value & 0xFFFF), char16_t(value >> 16)};
  return Append(u, 3);
}

bool TextWriter::AppendF32(char16_t command, float value) {
  return AppendU32(command, FloatBits(value));
}

// Records the address itself, so the font object must live as long as a buffer naming it may be
// drawn.
bool TextWriter::AppendFont() {
  const uint64_t p = reinterpret_cast<uintptr_t>(font_);
  const char16_t u[5] = {kFont, char16_t(p), char16_t(p >> 16), char16_t(p >> 32), char16_t(p >> 48)};
  return Append(u, 5);
}

// The zero fill matters because Draw stops at the first 0 in a unit's place; without it, leftovers
// of a longer text would be drawn after a shorter one. Zeros inside operands do no harm, as Draw
// steps over them.
void TextWriter::Clear() {
  std::fill(buffer_.begin(), buffer_.end(), char16_t(0));
  write_ = 0;
  characters_ = 0;
  penX_ = penY_ = 0;
  AppendFont();
  AppendU32(kColor, color_);
  AppendF32(kPenX, penX_);
  AppendF32(kPenY, penY_);
  AppendF32(kScaleX, scaleX_);
  AppendF32(kScaleY, scaleY_);
  AppendF32(kLineFeedSpacing, lineFeedSpacing_);
  AppendF32(kLetterSpacing, letterSpacing_);
  AppendF32(kWrapWidth, wrapWidth_);
  AppendF32(kFixedAdvance, fixedAdvance_);
  AppendU32(kShadowColor, shadowColor_);
  AppendF32(kShadowX, shadowX_);
  AppendF32(kShadowY, shadowY_);
  AppendF32(kShadowDepth, shadowDepth_);
}

void TextWriter::SetColor(uint32_t rgba) {
  color_ = rgba;
  AppendU32(kColor, rgba);
}

void TextWriter::SetPen(float x, float y) {
  if (write_ + 6 > buffer_.size() - 1) return;  // both or neither
  AppendF32(kPenX, x);
  AppendF32(kPenY, y);
}

// The fields change at once because GetAdvance and the line heights measure with them during
// recording; the commands repeat the change at replay.
void TextWriter::SetScale(float x, float y) {
  scaleX_ = x;
  scaleY_ = y;
  if (write_ + 6 > buffer_.size() - 1) return;
  AppendF32(kScaleX, x);
  AppendF32(kScaleY, y);
}

void TextWriter::SetShadowColor(uint32_t rgba) {
  shadowColor_ = rgba;
  AppendU32(kShadowColor, rgba);
}

void TextWriter::SetShadowRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  SetShadowColor((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a);
}

float TextWriter::WriteText(const char16_t* text) {
  float sum = 0;
  if (!text) return sum;
  for (const char16_t* p = text; *p; ++p) {
    if (!Append(p, 1)) break;
    sum += GetAdvance(*p);
    ++characters_;
  }
  return sum;
}

float TextWriter::GetAdvance(uint16_t code) const {
  if (fixedAdvance_ > 0) return fixedAdvance_;
  if (!font_) return 0;
  GlyphMetrics m;
  font_->GetGlyphMetrics(&m, code);
  return float(static_cast<int8_t>(m.advance)) * scaleX_;
}

float TextWriter::GetLineHeight() const {
  return font_ ? float(font_->GetGlyphHeight()) * scaleY_ : 0.0f;
}

float TextWriter::GetLineHeightAlt() const {
  return font_ ? float(font_->GetLineHeight()) * scaleY_ : 0.0f;
}

// No font command is written, so Clear has to follow: until then the buffer still names the old
// font, and a draw would set font_ back to it.
void TextWriter::SetFontByName(const char* path, int mode) {
  if (!path) {
    font_ = &ResSharedFont::GetInstance();
    return;
  }
  font_ = ownFont_.get();
  ownFont_->Load(path, mode);
}

void TextWriter::SetFont(ResFontBase* font) { font_ = font; }

void TextWriter::Draw() {
  Graphic* g = GetGraphic();
  if (!g) return;
  g->SetBlendMode(static_cast<int>(blendMode_));
  g->PushMatrix();
  g->LoadIdentity();
  uint64_t lastTexture = 0;
  bool open = false;
  bool pivotSet = false, shadowPivotSet = false;
  float pivotX = 0, pivotY = 0, shadowPivotX = 0, shadowPivotY = 0;
  // Line advance 40 at scale 0.5 with spacing 4 moves the pen 24 pixels down; the spacing is not
  // scaled.
  auto newLine = [&] {
    penX_ = 0;
    penY_ += float(font_ ? font_->GetLineAdvance() : 0) * scaleY_ + lineFeedSpacing_;
  };
  const size_t end = buffer_.size() - 1;
  const bool probed = GetTextDrawProbe().Active();
  std::u16string shown;
  TextDrawBox box;
  auto grow = [&box](const Quad& q) {
    if (box.Empty()) {
      box.left = q.x0, box.top = q.y0, box.right = q.x1, box.bottom = q.y1;
      return;
    }
    box.left = std::min(box.left, q.x0), box.top = std::min(box.top, q.y0);
    box.right = std::max(box.right, q.x1), box.bottom = std::max(box.bottom, q.y1);
  };
  size_t i = 0;
  while (i < end && buffer_[i] != 0) {
    const char16_t u = buffer_[i];
    if ((u & 0xFF00) == 0xF800) {
      const size_t n = u == kFont ? 4 : 2;
      if (i + n >= end) break;
      const uint32_t lo = uint32_t(buffer_[i + 1]) | (uint32_t(buffer_[i + 2]) << 16);
      const float f = BitsFloat(lo);
      switch (u) {
        // The offset is added at replay, so SetDrawOffset moves text that is already recorded.
        case kPenX: penX_ = f + offsetX_; break;
        case kPenY: penY_ = f + offsetY_; break;
        case kScaleX: scaleX_ = f; break;
        case kScaleY: scaleY_ = f; break;
        case kColor: color_ = lo; break;
        case kFont: {
          const uint64_t hi = uint32_t(buffer_[i + 3]) | (uint32_t(buffer_[i + 4]) << 16);
          font_ = reinterpret_cast<ResFontBase*>(static_cast<uintptr_t>(lo | (hi << 32)));
          break;
        }
        case kLineFeedSpacing: lineFeedSpacing_ = f; break;
        case kLetterSpacing: letterSpacing_ = f; break;
        case kWrapWidth: wrapWidth_ = f; break;
        case kFixedAdvance: fixedAdvance_ = f; break;
        case kShadowX: shadowX_ = f; break;
        case kShadowY: shadowY_ = f; break;
        case kShadowDepth: shadowDepth_ = f; break;
        case kShadowColor: shadowColor_ = lo; break;
        default: break;  // an unknown command skips its two operand units
      }
      i += 1 + n;
      continue;
    }
    if (probed) shown.push_back(u == 13 ? u'\n' : u);
    // Reading one unit ahead stays inside the buffer, since i is below the index of the closing 0.
    if (u == 10 || (u == 13 && buffer_[i + 1] == 10)) {
      newLine();
      i += u == 13 ? 2 : 1;
      continue;
    }
    ++i;
    FontGlyph glyph;
    if (!font_ || font_->GetKind() != 0) continue;
    font_->GetGlyph(&glyph, u);
    if (!glyph.pageTexture || !glyph.texture) continue;
    if (glyph.texture != lastTexture) {
      if (open) g->End();
      open = false;
      g->SetTexture(nullptr);
      g->SetTexture(glyph.pageTexture);
      g->SetTextureMode(0);
      lastTexture = glyph.texture;
    }
    if (!open) {
      g->Begin(2);
      open = true;
    }
    const float ix = glyph.insetX, iy = glyph.insetY;
    const float a = glyph.advance;
    const float sx = scaleX_, sy = scaleY_;
    const float px = penX_, py = penY_;
    Quad q;
    q.x0 = px + (glyph.left + ix) * sx;
    // Centres the glyph in its fixed cell: advance 16, inset 1 and scale 1 in a cell of 30 shift
    // it by (30 - 18) / 2 = 6 pixels.
    if (fixedAdvance_ > 0) q.x0 += (fixedAdvance_ - (a + 2 * ix) * sx) / 2;
    q.x1 = q.x0 + (glyph.width + 2 * ix) * sx;
    q.y0 = py + iy * sy;
    q.y1 = q.y0 + (glyph.height + 2 * iy) * sy;
    q.u0 = glyph.x;
    q.v0 = glyph.y;
    q.u1 = q.u0 + glyph.width + 2 * ix;
    q.v1 = q.v0 + glyph.height + 2 * iy;
    q.z = 0;
    if (shadowColor_ & 0xFF) {
      Quad s = q;
      s.x0 += shadowX_, s.x1 += shadowX_, s.y0 += shadowY_, s.y1 += shadowY_;
      s.z = shadowDepth_;
      // The shadow turns about its own first corner, so its offset keeps its screen direction when
      // the text is rotated; with a set pivot the offset turns too.
      if (!shadowPivotSet) shadowPivotX = s.x0, shadowPivotY = s.y0, shadowPivotSet = true;
      SetGraphicColor(g, shadowColor_);
      const bool own = pivotX_ == -1 && pivotY_ == -1;
      EmitQuad(g, s, rotation_, own ? shadowPivotX : pivotX_, own ? shadowPivotY : pivotY_);
    }
    // The first drawn glyph fixes the pivot for the whole text, which then turns as one piece.
    if (!pivotSet) pivotX = q.x0, pivotY = q.y0, pivotSet = true;
    SetGraphicColor(g, color_);
    if (probed && (color_ & 0xFF) != 0) {
      grow(q);
      box.alpha = box.glyphs.empty() ? float(color_ & 0xFF) / 255.0f : std::max(box.alpha, float(color_ & 0xFF) / 255.0f);
      box.glyphs.push_back({u, q.x0, q.y0, q.x1, q.y1});
    }
    const bool own = pivotX_ == -1 && pivotY_ == -1;
    EmitQuad(g, q, rotation_, own ? pivotX : pivotX_, own ? pivotY : pivotY_);
    penX_ = px + (fixedAdvance_ > 0 ? fixedAdvance_ : a * sx) + letterSpacing_;
    // The test follows the glyph, so the one that crosses the width stays on its line: with width
    // 100, a pen going from 90 to 102 wraps the next glyph.
    if (wrapWidth_ > 0 && penX_ >= wrapWidth_) newLine();
  }
  if (open) g->End();
  g->PopMatrix(1);
  if (probed) ReportDrawnText(TextDrawPath::kMessageBox, shown, box);
}

}  // namespace gumo

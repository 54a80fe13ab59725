/*
 * Keeps one process-wide glyph cache and measures and draws texts from it. A text first goes
 * through CacheSharedFontGlyphs, which renders its missing characters; the drawing, bounds and
 * advance functions only look glyphs up and skip, or count as zero, a code they don't find. The
 * cache's mark splits kept glyphs from temporary ones, and searchAll decides whether a search
 * starts at 0 or at the mark, so caching and drawing a text need the same value. None of these
 * functions takes the renderer lock itself.
 */
#include "src/graphic/text/shared_font.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/platform/glyph/glyph.h"
#include "src/system/core/log.h"

namespace gumo {

namespace {

constexpr int kSupersampling = 4;

// Parallel arrays: slot i of textures, codes and advances describes one glyph. Slots [0, mark) are
// kept, [mark, count) are temporary, and those from count up are empty, so mark never exceeds
// count.
struct GlyphCache {
  std::array<std::unique_ptr<ResTex>, kSharedGlyphCapacity> textures;
  std::array<uint16_t, kSharedGlyphCapacity> codes{};
  std::array<uint32_t, kSharedGlyphCapacity> advances{};
  uint32_t count = 0;
  uint32_t mark = 0;
  bool full = false;  // logged once per filling
};

GlyphCache& Cache() {
  static GlyphCache c;
  return c;
}

// The face of the run-time glyphs, opened at the supersampled size on first use.
const glyph::Face* RunTimeFace() {
  static std::unique_ptr<glyph::Face> face;
  static std::once_flag once;
  // Runs once even when it fails: a missing font is logged a single time and every later call
  // returns null without another try.
  std::call_once(once, [] {
    glyph::FaceInfo info;
    std::string why = "no font installed";
    if (glyph::ResolveFace("MS PGothic", "ja", &info))
      face = glyph::Face::Open(info, kSharedGlyphSize * kSupersampling, &why);
    if (!face) log::Error("shared font: %s; run-time texts stay empty", why.c_str());
  });
  return face.get();
}

// The first glyph with the code in [from, count), or -1.
int FindFirst(const GlyphCache& c, uint16_t code, uint32_t from) {
  for (uint32_t i = from; i < c.count; ++i)
    if (c.codes[i] == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Carries no glyph state; the functions below ignore their font argument and use Cache().
ResSharedFont& ResSharedFont::GetInstance() {
  static ResSharedFont font;
  return font;
}

void CacheSharedFontGlyphs(ResSharedFont*, const char16_t* text, bool searchAll) {
  if (!text) return;
  GlyphCache& c = Cache();
  for (const char16_t* p = text; *p; ++p) {
    // Without searchAll a code stored below the mark is not seen here, so it can be cached a
    // second time above the mark, where a search from the mark will find it.
    if (FindFirst(c, *p, searchAll ? 0 : c.mark) >= 0) continue;
    // Stops the whole text, since no later character could be added either. The full flag keeps
    // the warning from repeating until a release clears it.
    if (c.count >= kSharedGlyphCapacity) {
      if (!c.full) log::Warn("shared font: the glyph cache is full; further characters are not drawn");
      c.full = true;
      break;
    }
    glyph::GlyphImage img;
    if (const glyph::Face* face = RunTimeFace()) {
      glyph::RenderGlyphImage(*face, *p, 0, kSupersampling, &img);
    } else {
      // With no face the character still gets a slot, holding a fully transparent image, so it is
      // not tried again on each call.
      img.size = kSharedGlyphSize;
      img.rgba.assign(size_t(kSharedGlyphSize) * kSharedGlyphSize * 4, 0);
    }
    const uint32_t i = c.count;
    auto tex = ResTex::Empty(3);
    gpu::TextureDesc desc;
    desc.width = desc.height = static_cast<uint32_t>(img.size);
    desc.format = gpu::Format::RGBA8;
    const gpu::MipData mip{img.rgba.data(), img.rgba.size()};
    tex->CreateRaw(desc, &mip);
    tex->SetFilter(1);
    tex->SetAddressMode(1, 1);
    c.textures[i] = std::move(tex);
    c.codes[i] = *p;
    // A negative advance would turn into a huge unsigned value, so it is raised to 0.
    c.advances[i] = static_cast<uint32_t>(std::max(0, img.advance));
    ++c.count;
  }
  // Fixes the mark after the first call that adds glyphs. If that call adds 40, the mark stays 40;
  // when later texts bring the count to 50, a release drops slots 40 to 49.
  if (c.mark == 0) c.mark = c.count;
}

void ReleaseSharedGlyphsAboveMark() {
  GlyphCache& c = Cache();
  for (uint32_t i = c.mark; i < c.count; ++i) {
    c.textures[i].reset();
    c.codes[i] = 0;
    c.advances[i] = 0;
  }
  c.count = c.mark;
  c.full = false;
}

// Clearing the mark first makes the release cover every slot, and lets the next caching call set a
// new mark.
void ReleaseAllSharedGlyphs() {
  GlyphCache& c = Cache();
  c.mark = 0;
  ReleaseSharedGlyphsAboveMark();
}

float GetSharedGlyphAdvance(ResSharedFont*, uint16_t code, float size, float scale, float extra) {
  const GlyphCache& c = Cache();
  float advance = 0;
  // Compares before decrementing, so i runs from count - 1 down to mark and the loop is skipped
  // when the two are equal, without wrapping below 0.
  for (uint32_t i = c.count; i-- > c.mark;) {
    if (c.codes[i] == code) {
      advance = float(c.advances[i]);
      break;
    }
  }
  // For example, advance 20, extra 1, size 48 and scale 1 give 21 * 48 / 32 = 31.5.
  return (advance + extra) * size / float(kSharedGlyphSize) * scale;
}

namespace {

void DrawSharedGlyph(Graphic* g, ResTex* tex, float x, float y, float z, float w, float h,
                     float rotation, uint8_t r, uint8_t gr, uint8_t b, uint8_t alpha) {
  if (alpha == 0) return;
  g->SetTexture(nullptr);
  g->SetTexture(tex);
  g->RestoreBlendMode(true);
  g->SetBlendMode(1);
  g->SetAlpha(float(alpha) / 255.0f);
  g->SetColor(float(r) / 255.0f, float(gr) / 255.0f, float(b) / 255.0f);
  float cx[4] = {x, x + w, x, x + w};
  float cy[4] = {y, y, y + h, y + h};
  // Turns the four corners about the quad's own centre, so rotation leaves the middle of the glyph
  // where it was.
  if (rotation != 0) {
    const float a = -rotation;
    const float s = std::sin(a), co = std::cos(a);
    const float mx = x + w / 2, my = y + h / 2;
    for (int k = 0; k < 4; ++k) {
      const float dx = cx[k] - mx, dy = cy[k] - my;
      cx[k] = mx + dx * co - dy * s;
      cy[k] = my + dx * s + dy * co;
    }
  }
  const float u[4] = {0, 32, 0, 32}, v[4] = {0, 0, 32, 32};
  g->Begin(0);
  for (int k = 0; k < 4; ++k) {
    g->TexCoord(u[k], v[k]);
    // Positions come in with y down; the sign is flipped only here, after the rotation.
    g->Vertex(cx[k], -cy[k], z);
  }
  g->End();
}

// Clamps to 0..255 and cuts the fraction: 0.5 gives 127. The negated test also sends NaN to 0.
uint8_t ToByte(float f) {
  const float v = f * 255.0f;
  if (!(v > 0)) return 0;
  return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

}  // namespace

// Repeats the pen movement of DrawSharedFontText without rotation, so the two must change
// together. With width 32, scale 1, extra 1 and advances 20 and 24 the total is 46; centred on
// 100, the glyphs start at 77 and 98 and the right edge is 98 + 32 = 130. The outputs stay
// untouched when it returns false.
bool SharedFontTextBounds(float x, float y, float width, float height, const char16_t* text, float scaleX,
                          float scaleY, float extra, bool searchAll, int alignment, float* left, float* top,
                          float* right, float* bottom) {
  if (!text) return false;
  const GlyphCache& c = Cache();
  const uint32_t from = searchAll ? 0 : c.mark;
  const float k = width / float(kSharedGlyphSize) * scaleX;
  float total = 0;
  for (const char16_t* p = text; *p; ++p) {
    const int i = FindFirst(c, *p, from);
    if (i >= 0) total += (float(c.advances[size_t(i)]) + extra) * k;
  }
  if (alignment == 1) x -= total / 2;
  else if (alignment == 2) x -= total;
  bool any = false;
  for (const char16_t* p = text; *p; ++p) {
    const int i = FindFirst(c, *p, from);
    if (i < 0) continue;
    if (!any) {
      *left = x;
      *top = y;
      *bottom = y + height * scaleY;
    }
    any = true;
    *right = x + width * scaleX;
    x += (float(c.advances[size_t(i)]) + extra) * k;
  }
  return any;
}

void DrawSharedFontText(ResSharedFont*, float x, float y, float z, float width, float height,
                        const char16_t* text, float rotation, float scaleX, float scaleY, float red,
                        float green, float blue, float alpha, float extra, bool searchAll,
                        int alignment) {
  Graphic* g = GetGraphic();
  if (!g || !text) return;
  const GlyphCache& c = Cache();
  const uint32_t from = searchAll ? 0 : c.mark;
  // Positions are absolute pixels, so the caller's matrix is set aside for the glyphs and restored
  // at the end.
  g->PushMatrix();
  g->LoadIdentity();
  // Advances are stored for the 32-pixel design size; this factor brings them to the drawn width.
  const float k = width / float(kSharedGlyphSize) * scaleX;
  float total = 0;
  for (const char16_t* p = text; *p; ++p) {
    const int i = FindFirst(c, *p, from);
    if (i >= 0) total += (float(c.advances[size_t(i)]) + extra) * k;
  }
  const float t = std::tan(-rotation);
  // Centring needs the summed advances before the first glyph is drawn. The start moves back along
  // the slanted line, so y shifts together with x.
  if (alignment == 1) {
    x -= total / 2;
    y -= total / 2 * t;
  } else if (alignment == 2) {
    x -= total;
    y -= total / 2 * t;
  }
  const uint8_t r = ToByte(red), gr = ToByte(green), b = ToByte(blue), a = ToByte(alpha);
  for (const char16_t* p = text; *p; ++p) {
    const int i = FindFirst(c, *p, from);
    if (i < 0) continue;
    DrawSharedGlyph(g, c.textures[size_t(i)].get(), x, y, z, width * scaleX, height * scaleY,
                    rotation, r, gr, b, a);
    // The pen moves by the advance, not the quad width, and y follows the slope so that the glyphs
    // stay on one line.
    const float step = (float(c.advances[size_t(i)]) + extra) * k;
    x += step;
    y += step * t;
  }
  g->PopMatrix(1);
}

uint32_t SharedGlyphCount() { return Cache().count; }
uint32_t SharedGlyphMark() { return Cache().mark; }
// An index between the count and the capacity reads an empty slot and gives 0, as an index past
// the capacity does.
uint16_t SharedGlyphCode(uint32_t index) { return index < kSharedGlyphCapacity ? Cache().codes[index] : 0; }
uint32_t SharedGlyphAdvance(uint32_t index) {
  return index < kSharedGlyphCapacity ? Cache().advances[index] : 0;
}
ResTex* SharedGlyphTexture(uint32_t index) {
  return index < kSharedGlyphCapacity ? Cache().textures[index].get() : nullptr;
}

}  // namespace gumo

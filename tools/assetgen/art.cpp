/*
 * Draws images in code and packs them as DDS data. Shapes are functions giving a signed distance
 * to an outline, negative inside; small combinators build larger shapes from them, and
 * Canvas::Fill turns the distance at each pixel centre into antialiased coverage and blends a
 * colour by it. The shape painters and both text routines go through Fill: one text routine
 * strokes polylines from a built-in table, the other rasterises an installed font at four times
 * the size and averages it down. Canvas holds float RGBA with straight alpha until Pixels converts
 * it to bytes, which ToDds then encodes.
 */
#include "tools/assetgen/art.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "src/graphic/dds.h"
#include "src/platform/glyph/glyph.h"
#include "src/platform/gpu/bc_encode.h"
#include "src/system/core/text.h"

namespace gumo::assetgen::art {
namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The stroke font: each glyph a list of polylines on a 4 x 6 grid (y down), -1 ends a line.
const std::map<char, std::vector<float>>& Glyphs() {
  // Since a negative value is the separator, no coordinate may be negative. Dots are strokes 0.1
  // unit long that get their visible size from the stroke width. The only lower-case entry is 'x';
  // Canvas::Text maps the other lower-case letters to capitals. The empty entry for space draws
  // nothing.
  static const std::map<char, std::vector<float>> g = {
      {'0', {0, 1, 1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, -1, 3.5f, 1, 0.5f, 5}},
      {'1', {1, 1.5f, 2.5f, 0, 2.5f, 6, -1, 1, 6, 4, 6}},
      {'2', {0, 1, 1, 0, 3, 0, 4, 1, 4, 2, 0, 6, 4, 6}},
      {'3', {0, 0, 4, 0, 2, 2.5f, 3, 2.5f, 4, 3.5f, 4, 5, 3, 6, 1, 6, 0, 5}},
      {'4', {3, 6, 3, 0, 0, 4, 4, 4}},
      {'5', {4, 0, 0, 0, 0, 2.5f, 3, 2.5f, 4, 3.5f, 4, 5, 3, 6, 0, 6}},
      {'6', {3.5f, 0, 1.5f, 0, 0, 2, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3.5f, 3, 2.5f, 0, 2.5f}},
      {'7', {0, 0, 4, 0, 1.5f, 6}},
      {'8', {1, 0, 3, 0, 4, 1, 4, 2, 3, 3, 1, 3, 0, 4, 0, 5, 1, 6, 3, 6, 4, 5, 4, 4, 3, 3, -1, 1, 3, 0, 2, 0, 1, 1, 0}},
      {'9', {0.5f, 6, 2.5f, 6, 4, 4, 4, 1, 3, 0, 1, 0, 0, 1, 0, 2.5f, 1, 3.5f, 4, 3.5f}},
      {'A', {0, 6, 2, 0, 4, 6, -1, 0.7f, 4, 3.3f, 4}},
      {'B', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, -1, 3, 3, 4, 4, 4, 5, 3, 6, 0, 6}},
      {'C', {4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5}},
      {'D', {0, 0, 0, 6, 3, 6, 4, 5, 4, 1, 3, 0, 0, 0}},
      {'E', {4, 0, 0, 0, 0, 6, 4, 6, -1, 0, 3, 3, 3}},
      {'F', {4, 0, 0, 0, 0, 6, -1, 0, 3, 3, 3}},
      {'G', {4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3.5f, 2.5f, 3.5f}},
      {'H', {0, 0, 0, 6, -1, 4, 0, 4, 6, -1, 0, 3, 4, 3}},
      {'I', {1, 0, 3, 0, -1, 2, 0, 2, 6, -1, 1, 6, 3, 6}},
      {'J', {4, 0, 4, 5, 3, 6, 1, 6, 0, 5}},
      {'K', {0, 0, 0, 6, -1, 4, 0, 0, 3.5f, -1, 1.5f, 2.5f, 4, 6}},
      {'L', {0, 0, 0, 6, 4, 6}},
      {'M', {0, 6, 0, 0, 2, 3, 4, 0, 4, 6}},
      {'N', {0, 6, 0, 0, 4, 6, 4, 0}},
      {'O', {1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}},
      {'P', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}},
      {'Q', {1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0, -1, 2.5f, 4.5f, 4, 6.3f}},
      {'R', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, -1, 2, 3, 4, 6}},
      {'S', {4, 1, 3, 0, 1, 0, 0, 1, 0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 3, 6, 1, 6, 0, 5}},
      {'T', {0, 0, 4, 0, -1, 2, 0, 2, 6}},
      {'U', {0, 0, 0, 5, 1, 6, 3, 6, 4, 5, 4, 0}},
      {'V', {0, 0, 2, 6, 4, 0}},
      {'W', {0, 0, 1, 6, 2, 3, 3, 6, 4, 0}},
      {'X', {0, 0, 4, 6, -1, 4, 0, 0, 6}},
      {'Y', {0, 0, 2, 3, 4, 0, -1, 2, 3, 2, 6}},
      {'Z', {0, 0, 4, 0, 0, 6, 4, 6}},
      {'+', {2, 1.5f, 2, 4.5f, -1, 0.5f, 3, 3.5f, 3}},
      {'-', {0.5f, 3, 3.5f, 3}},
      {'x', {0.5f, 1.5f, 3.5f, 4.5f, -1, 3.5f, 1.5f, 0.5f, 4.5f}},
      {':', {2, 1.5f, 2, 1.6f, -1, 2, 4.5f, 2, 4.6f}},
      {'.', {2, 5.8f, 2, 5.9f}},
      {'!', {2, 0, 2, 4, -1, 2, 5.8f, 2, 5.9f}},
      {'?', {0, 1, 1, 0, 3, 0, 4, 1, 4, 2, 2, 3.5f, 2, 4, -1, 2, 5.8f, 2, 5.9f}},
      {'/', {4, 0, 0, 6}},
      {'%', {0, 6, 4, 0, -1, 0.5f, 0.5f, 0.6f, 0.6f, -1, 3.5f, 5.5f, 3.6f, 5.6f}},
      {' ', {}},
  };
  return g;
}

// Glyphs are 4 units wide, so this leaves a gap of 1.5 units between neighbours.
constexpr float kGlyphAdvance = 5.5f;  // grid units between glyph origins

}  // namespace

// Reads c as 0xRRGGBB; bits above the low 24 are ignored and alpha comes only from a.
Rgba Hex(uint32_t c, float a) {
  return {static_cast<float>((c >> 16) & 255) / 255.0f, static_cast<float>((c >> 8) & 255) / 255.0f,
          static_cast<float>(c & 255) / 255.0f, a};
}

Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Below 1 the factor scales the colour towards black; from 1 up it mixes towards white by the
// excess, so 1.25 goes a quarter of the way and 2 or more gives white. Alpha is kept.
Rgba Shade(Rgba c, float f) {
  if (f >= 1) return Mix(c, {1, 1, 1, c.a}, Clamp01(f - 1));
  return {c.r * f, c.g * f, c.b * f, c.a};
}

Rgba Hsv(float h, float s, float v, float a) {
  // Hue is counted in whole turns and wraps, so 1.25 and -0.75 both act as 0.25.
  h = h - std::floor(h);
  const float k[3] = {5, 3, 1};
  float out[3];
  for (int i = 0; i < 3; ++i) {
    const float t = std::fmod(k[i] + h * 6, 6.0f);
    // Each channel is v lowered by up to v * s, depending on its place on the six-part hue circle.
    // For h = 0, s = v = 1, t is 5, 3 and 1, the clamped terms are 0, 1 and 1, and the result is
    // pure red.
    out[i] = v - v * s * std::max(0.0f, std::min({t, 4 - t, 1.0f}));
  }
  return {out[0], out[1], out[2], a};
}

Sdf Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Zero lies exactly on the outline, but elsewhere this is only an approximate distance. With
    // rx = 20 and ry = 10, a point 2 pixels beyond the long end gives d = 1.1 and a result of 1,
    // so edges there come out softer than on a circle.
    return (d - 1) * std::min(rx, ry);
  };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half extents of the inner box that is left after taking the radius off each side; the radius
  // is added back as distance, which rounds the corners. The radius should not exceed half the
  // shorter side, or these go negative.
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    // The first term measures the distance outside the inner box, the second the negative depth
    // within it; for any point one of them is zero.
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

// Takes corners as a flat x, y list and joins the last to the first, so the first need not be
// repeated. Crossing outlines follow the even-odd rule. With an empty list the loop never runs and
// the distance stays at 1e30, so nothing is painted.
Sdf Polygon(std::vector<float> v) {
  return [v](float x, float y) {
    const size_t n = v.size() / 2;
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const float ax = v[2 * j], ay = v[2 * j + 1], bx = v[2 * i], by = v[2 * i + 1];
      const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
      const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
      // Counts edges crossed by a ray going right from the point. The strict comparison on both
      // ends counts a corner shared by two edges consistently, and it also rules out horizontal
      // edges, which keeps by - ay from being zero in the division.
      if (((ay > y) != (by > y)) && (x < ax + (bx - ax) * (y - ay) / (by - ay))) inside = !inside;
    }
    return inside ? -d : d;
  };
}

Sdf Segment(float ax, float ay, float bx, float by, float radius) {
  return [=](float x, float y) {
    const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
    const float len = ex * ex + ey * ey;
    // A segment of zero length becomes a round dot instead of dividing by zero.
    const float t = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0f, 1.0f) : 0.0f;
    return std::hypot(wx - ex * t, wy - ey * t) - radius;
  };
}

Sdf Star(float cx, float cy, float outer, float inner, int points, float turn) {
  std::vector<float> v;
  for (int i = 0; i < points * 2; ++i) {
    // Corners alternate between the outer and inner radius. Taking off a quarter turn puts the
    // first tip at the top, as y points down; turn is in whole turns and rotates clockwise on
    // screen, so 0.25 moves that tip to the right.
    const float a = (static_cast<float>(i) / static_cast<float>(points * 2) + turn) * 2 * kPi - kPi / 2;
    const float r = i % 2 == 0 ? outer : inner;
    v.push_back(cx + r * std::cos(a));
    v.push_back(cy + r * std::sin(a));
  }
  return Polygon(v);
}

// The combinators capture their operands by value, so the result can outlive the shapes it was
// built from. The smaller distance wins in a union, the larger in an intersection, and negating b
// swaps its inside and outside for the subtraction.
Sdf Union(Sdf a, Sdf b) { return [=](float x, float y) { return std::min(a(x, y), b(x, y)); }; }
Sdf Subtract(Sdf a, Sdf b) { return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); }; }
Sdf Intersect(Sdf a, Sdf b) { return [=](float x, float y) { return std::max(a(x, y), b(x, y)); }; }
Sdf Grow(Sdf a, float by) { return [=](float x, float y) { return a(x, y) - by; }; }
// The band is centred on the outline: a width of 4 on a circle of radius 10 covers radii 8 to 12.
Sdf Ring(Sdf a, float width) { return [=](float x, float y) { return std::fabs(a(x, y)) - width / 2; }; }

// Four floats per pixel, row by row, starting as transparent black.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

void Canvas::Fill(const Sdf& shape, const std::function<Rgba(float, float)>& colour, float fx0, float fy0, float fx1,
                  float fy1) {
  // The box is widened to whole pixels and clipped to the canvas. It limits where the shape is
  // evaluated, so any part of a shape outside it is cut off; callers must pass a box that holds
  // the whole shape, soft edge included.
  const int x0 = std::max(0, static_cast<int>(std::floor(fx0))), y0 = std::max(0, static_cast<int>(std::floor(fy0)));
  const int x1 = std::min(w_, static_cast<int>(std::ceil(fx1))), y1 = std::min(h_, static_cast<int>(std::ceil(fy1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      // Coverage falls from 1 to 0 over one pixel across the outline. A vertical edge at x = 10.3
      // with the inside to its right gives pixel 10, centred at 10.5, a distance of -0.2 and so a
      // coverage of 0.7.
      const float cover = Clamp01(0.5f - shape(cx, cy));
      if (cover <= 0) continue;
      const Rgba c = colour(cx, cy);
      const float a = Clamp01(c.a) * cover;
      float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      const float outA = a + p[3] * (1 - a);
      // A fully transparent colour over an empty pixel would otherwise divide by zero below.
      if (outA <= 0) continue;
      const float src[3] = {c.r, c.g, c.b};
      // Source-over blending with straight alpha: both colours are weighted by their alpha and the
      // sum is divided by the new alpha. Half-opaque red on an empty pixel therefore stays full
      // red at alpha 0.5 and is not darkened by the black stored there.
      for (int k = 0; k < 3; ++k) p[k] = (Clamp01(src[k]) * a + p[k] * p[3] * (1 - a)) / outA;
      p[3] = outA;
    }
  }
}

void Canvas::Fill(const Sdf& shape, Rgba colour, float x0, float y0, float x1, float y1) {
  Fill(shape, [colour](float, float) { return colour; }, x0, y0, x1, y1);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba colour) {
  Fill(RoundRect(x0, y0, x1, y1, 0), colour, x0, y0, x1, y1);
}

void Canvas::VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom) {
  // The blend is taken at pixel centres, so in a box 10 pixels high the first row is already 0.05
  // of the way to the bottom colour.
  Fill(RoundRect(x0, y0, x1, y1, 0), [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); },
       x0, y0, x1, y1);
}

void Canvas::Clear(int x0, int y0, int x1, int y1) {
  for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w_, x1); ++x)
      for (int k = 0; k < 4; ++k) px_[(static_cast<size_t>(y) * w_ + x) * 4 + k] = 0;
}

// Copies all four channels without blending, so transparent source pixels erase what was at the
// target. Clipping is done pixel by pixel against both canvases, so either rectangle may hang over
// an edge.
void Canvas::Blit(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int fx = sx + x, fy = sy + y, tx = dx + x, ty = dy + y;
      if (fx < 0 || fy < 0 || fx >= from.w_ || fy >= from.h_ || tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      for (int k = 0; k < 4; ++k)
        px_[(static_cast<size_t>(ty) * w_ + tx) * 4 + k] = from.px_[(static_cast<size_t>(fy) * from.w_ + fx) * 4 + k];
    }
  }
}

float Canvas::TextWidth(const std::string& text, float height) {
  if (text.empty()) return 0;
  const float unit = height / 6.0f;
  // The last glyph counts only its 4 units, not the gap after it. Two characters at height 12 have
  // a unit of 2, giving (11 - 1.5) * 2 = 19. The stroke thickness that sticks out at the ends is
  // not included.
  return (static_cast<float>(text.size()) * kGlyphAdvance - (kGlyphAdvance - 4)) * unit;
}

float Canvas::Text(const std::string& text, float cx, float cy, float height, float stroke, Rgba colour,
                   bool centred) {
  const float unit = height / 6.0f;
  const float width = TextWidth(text, height);
  // cx is the centre or the left edge depending on centred, while cy is the vertical middle in
  // both cases.
  float ox = centred ? cx - width / 2 : cx;
  const float oy = cy - height / 2;
  for (char ch : text) {
    const char c = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    // 'x' is looked up before capitalising so that it gets its own smaller glyph. Characters
    // missing from the table draw nothing but still advance, which keeps the result in step with
    // TextWidth.
    auto it = Glyphs().find(ch == 'x' ? 'x' : c);
    if (it != Glyphs().end()) {
      const std::vector<float>& pts = it->second;
      // Starts infinitely far away, in effect, so the first union simply takes the segment. All
      // strokes of a glyph are joined before one Fill; painting them one by one would darken the
      // overlaps of a translucent colour.
      Sdf glyph = [](float, float) { return 1e30f; };
      for (size_t i = 0; i + 3 < pts.size();) {
        if (pts[i] < 0) {
          i += 1;
          continue;
        }
        // The current point ends its polyline, so skip its two coordinates and the separator;
        // otherwise a segment would be drawn across the gap.
        if (pts[i + 2] < 0) {
          i += 3;
          continue;
        }
        glyph = Union(glyph, Segment(ox + pts[i] * unit, oy + pts[i + 1] * unit, ox + pts[i + 2] * unit,
                                     oy + pts[i + 3] * unit, stroke / 2));
        // Moves on by one point only, as the end of this segment is the start of the next.
        i += 2;
      }
      Fill(glyph, colour, ox - stroke, oy - stroke, ox + 4 * unit + stroke, oy + height + 2 * stroke);
    }
    ox += kGlyphAdvance * unit;
  }
  return width;
}

namespace {

constexpr int kSupersample = 4;

// The installed face at a cell height (supersampled), opened once per height.
const glyph::Face* FaceAt(int cellHeight) {
  static std::map<int, std::unique_ptr<glyph::Face>> faces;
  auto it = faces.find(cellHeight);
  if (it != faces.end()) return it->second.get();
  glyph::FaceInfo info;
  std::string error;
  std::unique_ptr<glyph::Face> face;
  if (glyph::ResolveFace("MS PGothic", "ja", &info)) face = glyph::Face::Open(info, cellHeight, &error);
  // A failed lookup is stored as null too, so it is not tried again for that height. The map owns
  // the faces and never drops them, so the returned pointer stays valid between calls.
  return faces.emplace(cellHeight, std::move(face)).first->second.get();
}

std::u32string CodePoints(const std::string& utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  std::u32string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      out.push_back(u);
    }
  }
  return out;
}

// Width of the text in supersampled pixels.
int AdvanceOf(const glyph::Face& face, const std::u32string& codes) {
  int width = 0;
  for (char32_t c : codes) {
    glyph::CharWidths w;
    // Characters without widths add nothing here and are skipped by TextCoverage as well, so the
    // measured width and the drawn text agree.
    if (face.GetWidths(c, &w)) width += w.a + w.b + w.c;
  }
  return width;
}

// Coverage (0..1) of the text with a stroke, at final resolution, with a margin around it.
std::vector<float> TextCoverage(const glyph::Face& face, const std::u32string& codes, int stroke, int margin, int* w,
                                int* h) {
  // The margin is given in final pixels, hence the scaling. Both sizes are then rounded up to
  // whole final pixels so that every averaging block lies fully inside the raster: an advance of
  // 45 with margin 2 gives 61, so *w is 16 and the raster 64 wide.
  const int bigW = AdvanceOf(face, codes) + 2 * margin * kSupersample;
  const int bigH = face.CellHeight() + 2 * margin * kSupersample;
  *w = (bigW + kSupersample - 1) / kSupersample;
  *h = (bigH + kSupersample - 1) / kSupersample;
  const int rasterW = *w * kSupersample, rasterH = *h * kSupersample;
  std::vector<uint8_t> raster(static_cast<size_t>(rasterW) * rasterH, 0);
  int pen = margin * kSupersample;
  for (char32_t c : codes) {
    glyph::CharWidths cw;
    if (!face.GetWidths(c, &cw)) continue;
    face.Draw(c, stroke, raster.data(), rasterW, rasterH, pen, margin * kSupersample);
    pen += cw.a + cw.b + cw.c;
  }
  std::vector<float> coverage(static_cast<size_t>(*w) * *h, 0.0f);
  for (int y = 0; y < *h; ++y) {
    for (int x = 0; x < *w; ++x) {
      int sum = 0;
      for (int sy = 0; sy < kSupersample; ++sy)
        for (int sx = 0; sx < kSupersample; ++sx)
          sum += raster[static_cast<size_t>(y * kSupersample + sy) * rasterW + x * kSupersample + sx];
      // Averages a 4 x 4 block of byte samples; 8 full samples out of 16 give 0.5.
      coverage[static_cast<size_t>(y) * *w + x] = static_cast<float>(sum) / (255.0f * kSupersample * kSupersample);
    }
  }
  return coverage;
}

}  // namespace

float FontTextWidth(const std::string& utf8, float height) {
  const glyph::Face* face = FaceAt(static_cast<int>(std::lround(height * kSupersample)));
  // The face is opened at four times the height, so the advance is divided back to canvas pixels.
  // Without a face the width is 0.
  return face != nullptr ? static_cast<float>(AdvanceOf(*face, CodePoints(utf8))) / kSupersample : 0.0f;
}

float FontText(Canvas& canvas, const std::string& utf8, float x, float y, float height, Rgba colour, int align,
               float outline, Rgba outlineColour) {
  const glyph::Face* face = FaceAt(static_cast<int>(std::lround(height * kSupersample)));
  if (face == nullptr) return 0;
  const std::u32string codes = CodePoints(utf8);
  const float width = static_cast<float>(AdvanceOf(*face, codes)) / kSupersample;
  // One margin serves both the outline and the fill pass, so their rasters have the same size and
  // origin and line up.
  const int margin = static_cast<int>(std::ceil(outline)) + 2;
  const float left = (align == 1 ? x - width / 2 : align == 2 ? x - width : x) - static_cast<float>(margin);
  const float top = y - height / 2 - static_cast<float>(margin);
  // The origin is snapped to whole pixels so that each coverage value falls on exactly one canvas
  // pixel.
  const int ox = static_cast<int>(std::lround(left)), oy = static_cast<int>(std::lround(top));
  auto paint = [&](int stroke, Rgba c) {
    int w = 0, h = 0;
    const std::vector<float> coverage = TextCoverage(*face, codes, stroke, margin, &w, &h);
    // The coverage as a shape: Fill paints 0.5 - distance, so distance = 0.5 - coverage.
    const Sdf shape = [&, w, h](float px, float py) {
      // Fill passes pixel centres, so truncation recovers the pixel index. Outside the raster a
      // distance of 1 gives zero coverage.
      const int cx = static_cast<int>(px) - ox, cy = static_cast<int>(py) - oy;
      if (cx < 0 || cy < 0 || cx >= w || cy >= h) return 1.0f;
      return 0.5f - coverage[static_cast<size_t>(cy) * w + cx];
    };
    canvas.Fill(shape, c, static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(ox + w),
                static_cast<float>(oy + h));
  };
  // The outline is painted first so that the letters lie on top of it. The stroke is in raster
  // pixels: an outline of 1.5 becomes 12.
  if (outline > 0) paint(static_cast<int>(std::lround(outline * 2 * kSupersample)), outlineColour);
  paint(0, colour);
  // This is the advance width only, without the outline or margin.
  return width;
}

// Rebuilds the byte copy from the floats on each call and returns a reference to it, so a later
// call overwrites what an earlier result refers to. Values are clamped and rounded, so 0.5 becomes
// 128.
const std::vector<uint8_t>& Canvas::Pixels() {
  bytes_.resize(px_.size());
  for (size_t i = 0; i < px_.size(); ++i) bytes_[i] = static_cast<uint8_t>(std::lround(Clamp01(px_[i]) * 255.0f));
  return bytes_;
}

std::vector<uint8_t> ToDds(Canvas& canvas, Encoding encoding) {
  const uint32_t w = static_cast<uint32_t>(canvas.Width()), h = static_cast<uint32_t>(canvas.Height());
  const std::vector<uint8_t>& px = canvas.Pixels();
  switch (encoding) {
    case Encoding::kBc1: return WriteDds(w, h, gpu::Format::BC1, {gpu::EncodeBc1(w, h, px.data())});
    case Encoding::kBc3: return WriteDds(w, h, gpu::Format::BC3, {gpu::EncodeBc3(w, h, px.data())});
    case Encoding::kRgba: break;
  }
  // Reached for kRgba, which stores the bytes uncompressed.
  return WriteDds(w, h, gpu::Format::RGBA8, {px});
}

}  // namespace gumo::assetgen::art

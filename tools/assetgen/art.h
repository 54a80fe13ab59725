// Programmer art for the generation steps: an RGBA canvas painted with anti-aliased shapes
// (signed distance functions: coverage = 0.5 - distance in pixels), gradients, a stroke font
// for labels and digits, and the DDS writing of the result (plain or block-compressed).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gumo::assetgen::art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(uint32_t rrggbb, float a = 1);
Rgba Mix(Rgba x, Rgba y, float t);
Rgba Shade(Rgba c, float f);  // f > 1 lighter (towards white), f < 1 darker
Rgba Hsv(float h, float s, float v, float a = 1);  // h in turns (0..1)

// Distance in pixels from a point to a shape's edge (negative inside).
using Sdf = std::function<float(float x, float y)>;
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Polygon(std::vector<float> xy);  // closed, either winding
Sdf Segment(float ax, float ay, float bx, float by, float radius);
Sdf Star(float cx, float cy, float outer, float inner, int points, float turn = 0);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);  // outline: Subtract(Grow(s, w), s)
Sdf Ring(Sdf a, float width);

class Canvas {
 public:
  Canvas(int w, int h);
  int Width() const { return w_; }
  int Height() const { return h_; }
  // Paints where the shape covers, clipped to the box (x0, y0)-(x1, y1); colour of a pixel
  // centre. The paint goes over what is there.
  void Fill(const Sdf& shape, const std::function<Rgba(float x, float y)>& colour, float x0, float y0, float x1,
            float y1);
  void Fill(const Sdf& shape, Rgba colour, float x0, float y0, float x1, float y1);
  void FillRect(float x0, float y0, float x1, float y1, Rgba colour);
  void VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom);
  // Clears a box to transparent.
  void Clear(int x0, int y0, int x1, int y1);
  // Copies a box of another canvas here (replacing, not blending).
  void Blit(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy);
  // Text in the stroke font: height of a capital in pixels, stroke width; centred on (cx, cy)
  // when `centred`, else from the left at cx. Returns the width.
  float Text(const std::string& text, float cx, float cy, float height, float stroke, Rgba colour,
             bool centred = true);
  static float TextWidth(const std::string& text, float height);
  const std::vector<uint8_t>& Pixels();  // RGBA8, top row first

 private:
  int w_, h_;
  std::vector<float> px_;
  std::vector<uint8_t> bytes_;
};

// Text in the installed font that stands for "MS PGothic" (IPA P Gothic through fontconfig, as
// the game's own fonts): UTF-8, drawn 4x supersampled with a cell `height` pixels tall whose
// vertical middle lies on y; align 0 starts the text at x, 1 centres it on x, 2 ends it at x. An
// outline `outline` pixels wide in outlineColour goes under it (0: none). Returns the width in
// pixels; nothing is drawn (and 0 returned) when no font is installed.
float FontText(Canvas& canvas, const std::string& utf8, float x, float y, float height, Rgba colour, int align = 1,
               float outline = 0, Rgba outlineColour = {});
float FontTextWidth(const std::string& utf8, float height);

enum class Encoding { kRgba, kBc1, kBc3 };
// The canvas as a DDS file (sizes of BC encodings must be multiples of 4).
std::vector<uint8_t> ToDds(Canvas& canvas, Encoding encoding);

}  // namespace gumo::assetgen::art

/*
 * Runs one textual paint statement against an RGBA canvas. The first word picks the shape; for
 * shapes other than text, the remaining words are split into leading numbers and trailing colours,
 * and both the word and the count of numbers must match a branch. Hard-edged shapes write texels
 * through Put, while smooth ones go through Over, mostly by way of Cover, which turns an inside
 * test into coverage. Arguments are checked before any drawing, so a statement that fails leaves
 * the canvas as it was.
 */
#include "tools/uibuild/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "src/system/core/text.h"

namespace gumo::uibuild {

namespace {

// Needs exactly eight hex digits and writes c only on success: "FF800040" gives 255, 128, 0, 64.
bool ParseColor(const std::string& s, uint8_t c[4]) {
  if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  for (int k = 0; k < 4; ++k) c[k] = uint8_t(std::strtol(s.substr(size_t(k) * 2, 2).c_str(), nullptr, 16));
  return true;
}

// Cross product of a-b and a-p. Its sign tells which side of the edge p lies on, and zero means on
// the line: a (0,0), b (4,0), p (0,4) gives 16.
float Edge(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Replaces the texel, alpha included. Positions off the canvas are ignored, so callers may loop
// without clipping.
void Put(Canvas* c, int x, int y, const uint8_t col[4]) {
  if (x < 0 || y < 0 || x >= c->width || y >= c->height) return;
  uint8_t* p = &c->rgba[(size_t(y) * size_t(c->width) + size_t(x)) * 4];
  for (int k = 0; k < 4; ++k) p[k] = col[k];
}

// Lays col over the texel with the given coverage (0..1).
void Over(Canvas* c, int x, int y, const uint8_t col[4], float coverage) {
  if (x < 0 || y < 0 || x >= c->width || y >= c->height || coverage <= 0) return;
  uint8_t* p = &c->rgba[(size_t(y) * size_t(c->width) + size_t(x)) * 4];
  // Colours are stored unmultiplied by alpha, so the mix is weighted by both alphas and divided by
  // the resulting alpha. Opaque white at coverage 0.5 over opaque black gives 127.5, stored as
  // 128; over an empty texel the colour stays pure white and only alpha drops.
  float a = coverage * float(col[3]) / 255.0f;
  float da = float(p[3]) / 255.0f;
  float oa = a + da * (1 - a);
  for (int k = 0; k < 3; ++k) {
    // oa is zero when a colour with zero alpha meets an empty texel; the test avoids dividing by
    // it.
    float v = oa > 0 ? (float(col[k]) * a + float(p[k]) * da * (1 - a)) / oa : 0.0f;
    p[k] = uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f)));
  }
  p[3] = uint8_t(std::lround(oa * 255.0f));
}

// A coordinate as a texel index within 0..limit (any float, however large, is safe).
int Clamp(float v, int limit) { return v <= 0 ? 0 : v >= float(limit) ? limit : int(v); }

// Coverage of a shape over each texel of a box, from 4 x 4 samples.
void Cover(Canvas* c, float x0, float y0, float x1, float y1, const uint8_t col[4],
           const std::function<bool(float, float)>& inside) {
  // Rounding outwards keeps texels the shape only partly touches. A box wholly off the canvas
  // collapses to an empty range, such as 0..0 for -9..-3.
  int ix0 = Clamp(std::floor(x0), c->width), iy0 = Clamp(std::floor(y0), c->height);
  int ix1 = Clamp(std::ceil(x1), c->width), iy1 = Clamp(std::ceil(y1), c->height);
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      int n = 0;
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 along each axis; 8 hits of 16 give coverage
      // 0.5.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside(float(x) + (float(sx) + 0.5f) / 4, float(y) + (float(sy) + 0.5f) / 4)) ++n;
      Over(c, x, y, col, float(n) / 16.0f);
    }
  }
}

// Inside a rounded rectangle (radius clamped to half the shorter side).
bool InRoundedRect(float px, float py, float x, float y, float w, float h, float r) {
  r = std::min({r, w / 2, h / 2});
  if (px < x || py < y || px > x + w || py > y + h) return false;
  // Finds the nearest point of the rectangle shrunk by r, so only corners can fail the distance
  // test. In a 10 x 10 box at the origin with r 4, point (1,1) is measured from (4,4): 18 exceeds
  // 16, so it is outside.
  float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
  float dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}

// "text CX CY H C WORDS...": see paint.h.
bool PaintText(Canvas* c, std::istringstream& ls, const std::function<bool(const std::string&)>& fail) {
  float cx = 0, cy = 0;
  int h = 0;
  std::string colour, words;
  uint8_t col[4];
  // H is read as an integer: "12.5" stops at 12 and leaves ".5" to fail as the colour.
  if (!(ls >> cx >> cy >> h >> colour) || !ParseColor(colour, col) || h <= 0 || h > 512) return fail("bad text statement");
  // Blanks before the words are skipped, but spacing between them is kept.
  std::getline(ls >> std::ws, words);
  if (words.empty()) return fail("text without words");
  int w = 0;
  std::vector<uint8_t> alpha;
  if (!RasterizeText(Utf8ToUtf16(words), h, &w, &alpha)) return fail("no installed font for text");
  const int x0 = int(std::lround(cx - float(w) / 2)), y0 = int(std::lround(cy - float(h) / 2));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Over(c, x0 + x, y0 + y, col, float(alpha[size_t(y) * size_t(w) + size_t(x)]) / 255.0f);
  return true;
}

}  // namespace

bool Paint(Canvas* c, const std::string& statement, std::string* error) {
  std::istringstream ls(statement);
  std::string cmd;
  ls >> cmd;
  auto failed = [&](const std::string& what) {
    if (error) *error = what + ": " + statement;
    return false;
  };
  // Must branch before the split into words below, which would lose the spacing of the text.
  if (cmd == "text") return PaintText(c, ls, failed);
  std::vector<std::string> args;
  for (std::string a; ls >> a;) args.push_back(a);
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + statement;
    return false;
  };
  std::vector<float> n;
  uint8_t col[4], col2[4];
  bool gradient = cmd == "vgrad" || cmd == "hgrad";
  if (args.empty() || (gradient && args.size() != 2)) return fail("bad paint statement");
  // What precedes the colours has to be numeric: "rect 2 3 4 5 FF0000FF" has five arguments, hence
  // four numbers.
  size_t numbers = args.size() - (gradient ? 2 : 1);
  for (size_t i = 0; i < numbers; ++i) {
    char* end = nullptr;
    float v = std::strtof(args[i].c_str(), &end);
    // Rejects trailing characters as in "12px", and also infinities and NaN, which strtof accepts.
    if (end == args[i].c_str() || *end || !std::isfinite(v)) return fail("bad number \"" + args[i] + "\"");
    n.push_back(v);
  }
  if (gradient ? !(ParseColor(args[0], col) && ParseColor(args[1], col2)) : !ParseColor(args.back(), col))
    return fail("bad colour");
  auto want = [&](size_t k) { return n.size() == k; };
  if (cmd == "fill" && want(0)) {
    for (int y = 0; y < c->height; ++y)
      for (int x = 0; x < c->width; ++x) Put(c, x, y, col);
  } else if (cmd == "rect" && want(4)) {
    // Edges are truncated to whole texels: X 1.5 with W 2 fills columns 1 and 2. A negative start
    // is clipped, so X -2 with W 5 fills 0 to 2.
    for (int y = Clamp(n[1], c->height); y < Clamp(n[1] + n[3], c->height); ++y)
      for (int x = Clamp(n[0], c->width); x < Clamp(n[0] + n[2], c->width); ++x) Put(c, x, y, col);
  } else if (cmd == "tri" && want(6)) {
    // The sign of the area gives the winding, so the corners may be listed in either order.
    float area = Edge(n[0], n[1], n[2], n[3], n[4], n[5]);
    for (int y = 0; y < c->height; ++y) {
      for (int x = 0; x < c->width; ++x) {
        float px = float(x) + 0.5f, py = float(y) + 0.5f;
        float e0 = Edge(n[0], n[1], n[2], n[3], px, py);
        float e1 = Edge(n[2], n[3], n[4], n[5], px, py);
        float e2 = Edge(n[4], n[5], n[0], n[1], px, py);
        bool inside = area >= 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
        if (inside) Put(c, x, y, col);
      }
    }
  } else if (cmd == "disc" && want(3)) {
    for (int y = 0; y < c->height; ++y) {
      for (int x = 0; x < c->width; ++x) {
        float dx = float(x) + 0.5f - n[0], dy = float(y) + 0.5f - n[1];
        if (dx * dx + dy * dy <= n[2] * n[2]) Put(c, x, y, col);
      }
    }
  } else if (gradient && want(0)) {
    bool vertical = cmd == "vgrad";
    for (int y = 0; y < c->height; ++y) {
      for (int x = 0; x < c->width; ++x) {
        int span = vertical ? c->height : c->width, at = vertical ? y : x;
        // Dividing by span - 1 makes the last row or column exactly the second colour; a span of 1
        // uses the first.
        float t = span > 1 ? float(at) / float(span - 1) : 0.0f;
        uint8_t m[4];
        for (int k = 0; k < 4; ++k) m[k] = uint8_t(std::lround(col[k] + (col2[k] - col[k]) * t));
        Put(c, x, y, m);
      }
    }
  } else if (cmd == "rrect" && want(5)) {
    Cover(c, n[0], n[1], n[0] + n[2], n[1] + n[3], col,
          [&](float px, float py) { return InRoundedRect(px, py, n[0], n[1], n[2], n[3], n[4]); });
  } else if (cmd == "frame" && want(6)) {
    float t = n[5];
    // The hole is inset by t on each side and its radius shrinks by t, keeping the corners
    // concentric: 20 x 10 with R 4, T 2 has a 16 x 6 hole with radius 2. Once t exceeds half a
    // side, the hole is empty and the shape is solid.
    Cover(c, n[0], n[1], n[0] + n[2], n[1] + n[3], col, [&](float px, float py) {
      return InRoundedRect(px, py, n[0], n[1], n[2], n[3], n[4]) &&
             !InRoundedRect(px, py, n[0] + t, n[1] + t, n[2] - 2 * t, n[3] - 2 * t, std::max(0.0f, n[4] - t));
    });
  } else if (cmd == "ring" && want(4)) {
    // R is the outer edge and the thickness grows inwards; T of R or more fills the whole disc.
    float r = n[2], inner = std::max(0.0f, n[2] - n[3]);
    Cover(c, n[0] - r, n[1] - r, n[0] + r, n[1] + r, col, [&](float px, float py) {
      float d = (px - n[0]) * (px - n[0]) + (py - n[1]) * (py - n[1]);
      return d <= r * r && d >= inner * inner;
    });
  } else if (cmd == "soft" && want(3)) {
    float r = n[2];
    for (int y = Clamp(n[1] - r, c->height); y < Clamp(n[1] + r + 1, c->height); ++y) {
      for (int x = Clamp(n[0] - r, c->width); x < Clamp(n[0] + r + 1, c->width); ++x) {
        float d = std::hypot(float(x) + 0.5f - n[0], float(y) + 0.5f - n[1]);
        // The strict test also keeps a zero radius from reaching the division. With r 4, a
        // distance of 1 gives coverage 0.75.
        if (d < r) Over(c, x, y, col, 1.0f - d / r);
      }
    }
  } else {
    // Known commands with the wrong count of numbers end up here too.
    return fail("unknown or malformed paint statement");
  }
  return true;
}

}  // namespace gumo::uibuild

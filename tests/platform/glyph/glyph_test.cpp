// The glyph rasteriser on the installed fonts: face lookup, GDI-style cell layout, ink and widths,
// and the box filter of the run-time glyphs.
#include "src/platform/glyph/glyph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gumo::glyph {
namespace {

std::unique_ptr<Face> OpenGothic(int cell) {
  FaceInfo info;
  EXPECT_TRUE(ResolveFace("MS PGothic", "ja", &info));
  std::string err;
  auto f = Face::Open(info, cell, &err);
  EXPECT_NE(f, nullptr) << err;
  return f;
}

TEST(GlyphFace, MsPGothicResolvesToIpaPGothic) {
  FaceInfo info;
  ASSERT_TRUE(ResolveFace("MS PGothic", "ja", &info));
  EXPECT_EQ(info.family, "IPAPGothic");
  EXPECT_NE(info.file.find("ipagp"), std::string::npos) << info.file;
  // The fixed-pitch name goes to the fixed-pitch face.
  ASSERT_TRUE(ResolveFace("MS Gothic", "ja", &info));
  EXPECT_EQ(info.family, "IPAGothic");
}

TEST(GlyphFace, UnknownFamilyStillFindsAFont) {
  FaceInfo info;
  ASSERT_TRUE(ResolveFace("No Such Family 12345", "ja", &info));
  EXPECT_FALSE(info.file.empty());
}

TEST(GlyphFace, OpenRefusesBadInput) {
  std::string err;
  EXPECT_EQ(Face::Open(FaceInfo{"/nonexistent.ttf", 0, ""}, 32, &err), nullptr);
  EXPECT_FALSE(err.empty());
  FaceInfo info;
  ASSERT_TRUE(ResolveFace("MS PGothic", "ja", &info));
  EXPECT_EQ(Face::Open(info, 0, &err), nullptr);
}

struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink InkBox(const std::vector<uint8_t>& r, int w, int h) {
  Ink b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (r[size_t(y) * w + x] > 127) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// The ink of a character drawn at the cell origin lies where its widths say: from the left
// bearing over the ink width, on the baseline (half a pixel of outline each side).
TEST(GlyphFace, InkAgreesWithWidthsAndBaseline) {
  auto f = OpenGothic(128);
  ASSERT_NE(f, nullptr);
  EXPECT_GT(f->Ascent(), 64);
  EXPECT_LT(f->Ascent(), 128);
  for (char32_t c : {U'I', U'H', U'L', U'口'}) {
    SCOPED_TRACE(static_cast<int>(c));
    CharWidths w;
    ASSERT_TRUE(f->GetWidths(c, &w));
    std::vector<uint8_t> r(128 * 128, 0);
    ASSERT_TRUE(f->Draw(c, 0, r.data(), 128, 128, 0, 0));
    Ink b = InkBox(r, 128, 128);
    EXPECT_NEAR(b.left, w.a, 1);
    EXPECT_NEAR(b.right + 1, w.a + w.b, 1);
    // Flat-bottomed Latin letters sit on the baseline.
    if (c < 0x80) { EXPECT_NEAR(b.bottom + 1, f->Ascent(), 1); }
  }
  // A proportional face: "I" is much narrower than "H"; the full-width square is about a cell.
  CharWidths i, h, k;
  f->GetWidths(U'I', &i);
  f->GetWidths(U'H', &h);
  f->GetWidths(U'口', &k);
  EXPECT_LT(i.a + i.b + i.c, h.a + h.b + h.c);
  EXPECT_GT(k.a + k.b + k.c, 100);
}

TEST(GlyphFace, WiderStrokeAddsInkAroundTheContour) {
  auto f = OpenGothic(128);
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> thin(128 * 128, 0), thick(128 * 128, 0);
  f->Draw(U'I', 0, thin.data(), 128, 128, 0, 0);
  f->Draw(U'I', 8, thick.data(), 128, 128, 0, 0);
  Ink a = InkBox(thin, 128, 128), b = InkBox(thick, 128, 128);
  EXPECT_NEAR(a.left - b.left, 4, 1);
  EXPECT_NEAR(b.right - a.right, 4, 1);
}

TEST(GlyphFace, SpaceHasAnAdvanceAndNoInk) {
  auto f = OpenGothic(128);
  ASSERT_NE(f, nullptr);
  CharWidths w;
  ASSERT_TRUE(f->GetWidths(U' ', &w));
  EXPECT_GT(w.a + w.b + w.c, 0);
  std::vector<uint8_t> r(128 * 128, 0);
  EXPECT_TRUE(f->Draw(U' ', 0, r.data(), 128, 128, 0, 0));
  EXPECT_EQ(std::count(r.begin(), r.end(), 0), 128 * 128);
}

TEST(GlyphFace, DrawingClipsAtTheRasterEdges) {
  auto f = OpenGothic(128);
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> r(40 * 40 + 8, 0x5A);
  std::fill(r.begin(), r.begin() + 40 * 40, 0);
  EXPECT_TRUE(f->Draw(U'あ', 2, r.data(), 40, 40, -30, -50));
  EXPECT_GT(std::count_if(r.begin(), r.begin() + 40 * 40, [](uint8_t v) { return v > 0; }), 0);
  for (size_t i = 40 * 40; i < r.size(); ++i) EXPECT_EQ(r[i], 0x5A);  // nothing past the end
}

// The box filter: integer mean of the blank, coverage = 255 - mean, alpha floor(255 cov / 256);
// a full block is 254 in every channel.
TEST(GlyphBoxFilter, TexelsFromFourByFourBlocks) {
  struct Case {
    int inked;      // leading pixels of the block at 255
    uint8_t extra;  // value of the pixel after them
    uint8_t rgb, a;
  };
  const Case cases[] = {
      {0, 0, 255, 0},       // empty: white, transparent
      {16, 0, 254, 254},    // full
      {8, 0, 255, 127},     // blank 2040/16 = 127 -> coverage 128 -> alpha 127
      {1, 0, 255, 15},      // blank 3825/16 = 239 -> coverage 16 -> alpha 15
      {15, 250, 254, 254},  // blank 5/16 = 0 -> coverage 255: full
      {15, 200, 255, 251},  // blank 55/16 = 3 -> coverage 252 -> alpha 251
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inked);
    uint8_t raster[16] = {};
    for (int i = 0; i < c.inked; ++i) raster[i] = 255;
    if (c.inked < 16) raster[c.inked] = c.extra;
    uint8_t out[4];
    BoxFilterGlyph(raster, 1, 1, 4, out);
    EXPECT_EQ(out[0], c.rgb);
    EXPECT_EQ(out[1], c.rgb);
    EXPECT_EQ(out[2], c.rgb);
    EXPECT_EQ(out[3], c.a);
  }
}

TEST(GlyphBoxFilter, RunTimeGlyphIs32By32WithAQuarterAdvance) {
  auto f = OpenGothic(128);
  ASSERT_NE(f, nullptr);
  GlyphImage img;
  ASSERT_TRUE(RenderGlyphImage(*f, U'W', 0, 4, &img));
  EXPECT_EQ(img.size, 32);
  ASSERT_EQ(img.rgba.size(), 32u * 32u * 4u);
  CharWidths w;
  f->GetWidths(U'W', &w);
  EXPECT_EQ(img.advance, (w.a + w.b + w.c) / 4);
  int opaque = 0;
  for (size_t i = 3; i < img.rgba.size(); i += 4) opaque += img.rgba[i] > 200;
  EXPECT_GT(opaque, 20);
}

}  // namespace
}  // namespace gumo::glyph

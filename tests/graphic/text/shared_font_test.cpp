// The shared run-time glyph cache: what caching adds and keeps, the full cache, advances, and how
// cached texts are drawn (skipped characters, alignment, alpha).
#include "src/graphic/text/shared_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/graphic/res_tex.h"
#include "src/platform/glyph/glyph.h"
#include "tests/graphic/recording_fixture.h"

namespace gumo {
namespace {

class SharedFontTest : public RecordingGraphicTest {
 protected:
  void SetUp() override {
    RecordingGraphicTest::SetUp();
    ReleaseAllSharedGlyphs();
  }
  void TearDown() override {
    ReleaseAllSharedGlyphs();
    RecordingGraphicTest::TearDown();
  }
  ResSharedFont* font_ = &ResSharedFont::GetInstance();
  // Quads drawn since the log was cleared (each glyph is one 4-vertex strip).
  std::vector<std::vector<gpu::Vertex>> Quads() {
    g_->FlushBatches();
    std::vector<std::vector<gpu::Vertex>> q;
    for (const auto& d : rec_->draws)
      for (size_t i = 0; i + 3 < d.vertices.size(); i += 4)
        q.push_back({d.vertices.begin() + long(i), d.vertices.begin() + long(i) + 4});
    return q;
  }
};

TEST_F(SharedFontTest, CachingAddsEachCharacterOnceAndKeepsTheFirstCaching) {
  CacheSharedFontGlyphs(font_, u"AAB", false);
  EXPECT_EQ(SharedGlyphCount(), 2u);
  EXPECT_EQ(SharedGlyphMark(), 2u) << "the first caching is kept";
  EXPECT_EQ(SharedGlyphCode(0), u'A');
  EXPECT_EQ(SharedGlyphCode(1), u'B');
  CacheSharedFontGlyphs(font_, u"AB", true);
  EXPECT_EQ(SharedGlyphCount(), 2u);
  // Later glyphs are temporary. Without searchAll only the temporary ones are searched.
  CacheSharedFontGlyphs(font_, u"CA", false);
  EXPECT_EQ(SharedGlyphCount(), 4u);
  CacheSharedFontGlyphs(font_, u"CA", false);
  EXPECT_EQ(SharedGlyphCount(), 4u);
  ReleaseSharedGlyphsAboveMark();
  EXPECT_EQ(SharedGlyphCount(), 2u);
  EXPECT_EQ(SharedGlyphCode(2), 0);
  EXPECT_EQ(SharedGlyphTexture(2), nullptr);
  EXPECT_EQ(SharedGlyphCode(0), u'A');
  ReleaseSharedGlyphsAboveMark();
  EXPECT_EQ(SharedGlyphCount(), 2u);
}

TEST_F(SharedFontTest, GlyphTexturesAreTheRasterisersImages) {
  CacheSharedFontGlyphs(font_, u"あg", false);
  glyph::FaceInfo info;
  ASSERT_TRUE(glyph::ResolveFace("MS PGothic", "ja", &info));
  auto face = glyph::Face::Open(info, 128, nullptr);
  ASSERT_NE(face, nullptr);
  for (uint32_t i = 0; i < 2; ++i) {
    glyph::GlyphImage want;
    ASSERT_TRUE(glyph::RenderGlyphImage(*face, SharedGlyphCode(i), 0, 4, &want));
    EXPECT_EQ(SharedGlyphAdvance(i), uint32_t(want.advance));
    ResTex* t = SharedGlyphTexture(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 32);
    const auto it = std::find_if(rec_->textures.begin(), rec_->textures.end(),
                                 [&](const auto& e) { return e.first == t->DeviceTexture(); });
    ASSERT_NE(it, rec_->textures.end());
    EXPECT_EQ(it->second.desc.format, gpu::Format::RGBA8);
    EXPECT_EQ(it->second.mips[0], want.rgba);
  }
}

TEST_F(SharedFontTest, AFullCacheTakesNoMoreGlyphs) {
  std::u16string many;
  for (char16_t c = 0x4E00; c < 0x4E00 + 520; ++c) many.push_back(c);
  CacheSharedFontGlyphs(font_, many.c_str(), false);
  EXPECT_EQ(SharedGlyphCount(), kSharedGlyphCapacity);
  CacheSharedFontGlyphs(font_, u"Z", false);
  EXPECT_EQ(SharedGlyphCount(), kSharedGlyphCapacity);
  rec_->ClearLog();
  rec_->draws.clear();
  DrawSharedFontText(font_, 0, 0, 0, 32, 32, u"\u4E00Z\u5005", 0, 1, 1, 1, 1, 1, 1, 0, true, 0);
  EXPECT_EQ(Quads().size(), 1u) << "only the cached character is drawn";
}

TEST_F(SharedFontTest, AdvancesComeFromTheTemporaryGlyphs) {
  CacheSharedFontGlyphs(font_, u"abc", false);  // kept, as at start-up
  CacheSharedFontGlyphs(font_, u"W", false);
  const float w = float(SharedGlyphAdvance(3));
  EXPECT_GT(w, 10);
  EXPECT_FLOAT_EQ(GetSharedGlyphAdvance(font_, u'W', 32, 1, 0), w);
  EXPECT_FLOAT_EQ(GetSharedGlyphAdvance(font_, u'W', 16, 2, 1), (w + 1) * 16 / 32 * 2);
  EXPECT_FLOAT_EQ(GetSharedGlyphAdvance(font_, u'Q', 64, 1, 3), 3 * 64 / 32.0f);
  // Kept glyphs are below the mark: their codes measure as not cached.
  EXPECT_FLOAT_EQ(GetSharedGlyphAdvance(font_, u'a', 32, 1, 1), 1);
}

TEST_F(SharedFontTest, DrawingCachedTexts) {
  CacheSharedFontGlyphs(font_, u"Ab", false);
  const float a = float(SharedGlyphAdvance(0)), b = float(SharedGlyphAdvance(1));
  // Unknown characters are skipped without moving the pen; one quad per cached character.
  DrawSharedFontText(font_, 100, 50, 0, 32, 32, u"A?b", 0, 1, 1, 1, 0.5f, 0.25f, 1, 2, true, 0);
  auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0][0].x, 100);
  EXPECT_FLOAT_EQ(q[0][0].y, -50);
  EXPECT_FLOAT_EQ(q[0][3].x, 132);
  EXPECT_FLOAT_EQ(q[0][3].y, -82);
  EXPECT_FLOAT_EQ(q[1][0].x, 100 + a + 2);
  EXPECT_EQ(q[0][0].color0[0], 255);
  EXPECT_EQ(q[0][0].color0[1], 127);
  EXPECT_EQ(q[0][0].color0[2], 63);
  // Right alignment at rotation 0: the text's right end at x (half size: advances x 0.5).
  rec_->draws.clear();
  DrawSharedFontText(font_, 400, 50, 0, 16, 16, u"Ab", 0, 1, 1, 1, 1, 1, 1, 0, true, 2);
  q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0][0].x, 400 - (a + b) / 2);
  EXPECT_FLOAT_EQ(q[1][0].x, 400 - b / 2);
  // Centred.
  rec_->draws.clear();
  DrawSharedFontText(font_, 400, 50, 0, 32, 32, u"Ab", 0, 1, 1, 1, 1, 1, 1, 0, true, 1);
  q = Quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0][0].x, 400 - (a + b) / 2);
  // Alpha 0.001 is the byte 0: nothing.
  rec_->draws.clear();
  DrawSharedFontText(font_, 0, 0, 0, 32, 32, u"Ab", 0, 1, 1, 1, 1, 1, 0.001f, 0, true, 0);
  EXPECT_TRUE(Quads().empty());
}

// The bounds the screen walk measures system texts by are the union of the quads the same call
// draws (y down as given; the recording holds y up), for each alignment, scale, spacing and with
// characters that are not cached.
TEST_F(SharedFontTest, TextBoundsAreTheDrawnQuads) {
  CacheSharedFontGlyphs(font_, u"AbW", false);
  const struct {
    float x, y, size, scaleX, scaleY, extra;
    const char16_t* text;
    int alignment;
  } cases[] = {
      {100, 50, 32, 1, 1, 0, u"AbW", 0},  {400, 50, 16, 1, 1, 0, u"Ab", 2},     {400, 80, 32, 1, 1, 3, u"WbA", 1},
      {10, 700, 24, 1.5f, 0.5f, 2, u"A?b", 0}, {960, 20, 32, 2, 2, 0, u"?W?", 1},
  };
  for (const auto& c : cases) {
    rec_->draws.clear();
    DrawSharedFontText(font_, c.x, c.y, 0, c.size, c.size, c.text, 0, c.scaleX, c.scaleY, 1, 1, 1, 1, c.extra, true,
                       c.alignment);
    const auto q = Quads();
    ASSERT_FALSE(q.empty());
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& quad : q)
      for (const auto& v : quad) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, -v.y);
        bottom = std::max(bottom, -v.y);
      }
    float l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(SharedFontTextBounds(c.x, c.y, c.size, c.size, c.text, c.scaleX, c.scaleY, c.extra, true, c.alignment,
                                     &l, &t, &r, &b));
    EXPECT_NEAR(l, left, 0.01f) << c.x;
    EXPECT_NEAR(r, right, 0.01f) << c.x;
    EXPECT_NEAR(t, top, 0.01f) << c.x;
    EXPECT_NEAR(b, bottom, 0.01f) << c.x;
  }
  float l = 0, t = 0, r = 0, b = 0;
  EXPECT_FALSE(SharedFontTextBounds(0, 0, 32, 32, u"??", 1, 1, 0, true, 0, &l, &t, &r, &b));
}

TEST_F(SharedFontTest, RotatedGlyphsTurnAboutTheirCentresAndFollowTheSlope) {
  CacheSharedFontGlyphs(font_, u"AA", false);
  const float a = float(SharedGlyphAdvance(0));
  const float r = 0.5f;
  DrawSharedFontText(font_, 100, 100, 0, 32, 32, u"AA", r, 1, 1, 1, 1, 1, 1, 0, true, 0);
  const auto q = Quads();
  ASSERT_EQ(q.size(), 2u);
  // The centre of each quad is the average of its corners.
  auto centre = [](const std::vector<gpu::Vertex>& v, float* x, float* y) {
    *x = (v[0].x + v[3].x) / 2;
    *y = -(v[0].y + v[3].y) / 2;
  };
  float x0, y0, x1, y1;
  centre(q[0], &x0, &y0);
  centre(q[1], &x1, &y1);
  EXPECT_NEAR(x0, 116, 1e-3);
  EXPECT_NEAR(y0, 116, 1e-3);
  EXPECT_NEAR(x1 - x0, a, 1e-3);
  EXPECT_NEAR(y1 - y0, a * std::tan(-r), 1e-3);
  // Corner 0 (the top-left) turned by -r about the centre.
  const float dx = -16, dy = -16, c = std::cos(-r), s = std::sin(-r);
  EXPECT_NEAR(q[0][0].x, 116 + dx * c - dy * s, 1e-3);
  EXPECT_NEAR(-q[0][0].y, 116 + dx * s + dy * c, 1e-3);
}

}  // namespace
}  // namespace gumo

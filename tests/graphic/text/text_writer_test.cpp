// The text writer: its buffer format, the glyph quads it draws, batching by page, rotation,
// shadows and the capacity cut.
#include "src/graphic/text/text_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/graphic/text/font.h"
#include "src/graphic/text_probe.h"
#include "tests/graphic/text/text_fixture.h"

namespace gumo {
namespace {

class TextWriterTest : public test::TextFileTest {
 protected:
  // A font whose box is 20 x 20 in 26 x 24 cells: insets (3, 2).
  void PutInsetFont(const char* path) {
    FontTableInfo t = test::SmallGrid(2);
    t.cellWidth = 26;
    t.cellHeight = 24;
    // 'P' is glyph 81: the 82 records reach the second page of 8 x 8 cells.
    std::vector<FontGlyphRecord> glyphs = {{-1, 10, 2, 'A', 0}, {0, 8, 2, 'B', 1}, {0, 8, 2, 'P', 81}};
    for (uint16_t i = 2; i < 81; ++i) glyphs.push_back({0, 8, 2, uint16_t(0x100 + i), i});
    Put(path, file::narc::Write({WriteFontTable(t, glyphs), test::Page(256, 256), test::Page(256, 256)},
                                false));
  }
  // The vertices of everything drawn so far.
  std::vector<gpu::Vertex> Vertices() {
    g_->FlushBatches();
    std::vector<gpu::Vertex> v;
    for (const auto& d : rec_->draws)
      for (uint32_t i : d.indices) v.push_back(d.vertices[i]);
    return v;
  }
};

TEST_F(TextWriterTest, ClearWritesTheStateBlock) {
  TextWriter w(nullptr, 16);
  w.Clear();
  const char16_t* b = w.Buffer();
  EXPECT_EQ(w.UnitsUsed(), 44u);
  EXPECT_EQ(b[44], 0);
  // Font (null), colour 0xFFFFFFFF, pen 0, 0, scale 1.0 (0x3F800000), ...
  const char16_t head[] = {0xF805, 0, 0, 0, 0, 0xF804, 0xFFFF, 0xFFFF, 0xF800, 0, 0,
                           0xF801, 0, 0, 0xF802, 0, 0x3F80, 0xF803, 0, 0x3F80};
  for (size_t i = 0; i < sizeof head / sizeof head[0]; ++i) EXPECT_EQ(b[i], head[i]) << i;
  // ... then 0xF806-0xF809, the shadow colour, the shadow offsets (1.0) and depth (2.0).
  const char16_t commands[] = {0xF806, 0xF807, 0xF808, 0xF809, 0xF80D, 0xF80A, 0xF80B, 0xF80C};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(b[20 + 3 * k], commands[k]) << k;
  EXPECT_EQ(b[36], 0);       // shadow x 1.0
  EXPECT_EQ(b[37], 0x3F80);
  EXPECT_EQ(b[43], 0x4000);  // depth 2.0
}

TEST_F(TextWriterTest, GlyphQuadFromBearingWidthAndInsets) {
  PutInsetFont("f/inset.narc");
  TextWriter w(nullptr, 16);
  w.SetFontByName("f/inset.narc", 0);
  w.Clear();
  w.SetPen(100, 50);
  EXPECT_FLOAT_EQ(w.WriteText(u"A"), 11.0f);
  w.Draw();
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 6u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& p : v) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, -p.y), maxY = std::max(maxY, -p.y);
  }
  EXPECT_FLOAT_EQ(minX, 102);
  EXPECT_FLOAT_EQ(maxX, 118);
  EXPECT_FLOAT_EQ(minY, 52);
  EXPECT_FLOAT_EQ(maxY, 76);
  // Texels from (0, 0) (x = max(0, cell x - 1)), 16 x 24, on the 256 x 256 page.
  EXPECT_FLOAT_EQ(v[0].tex[0], 0.0f);
  EXPECT_FLOAT_EQ(v[1].tex[0], 16.0f / 256);
  EXPECT_FLOAT_EQ(v[2].tex[1], 24.0f / 256);
}

TEST_F(TextWriterTest, OnePrimitivePerRunOfOnePage) {
  PutInsetFont("f/inset.narc");
  TextWriter w(nullptr, 16);
  w.SetFontByName("f/inset.narc", 0);
  w.Clear();
  w.WriteText(u"ABAPA");  // P lies on page 1
  const uint32_t before = g_->CurrentFrameStats().primitives;
  w.Draw();
  EXPECT_EQ(g_->CurrentFrameStats().primitives - before, 3u);  // AB A | P | A
  const auto v = Vertices();
  EXPECT_EQ(v.size(), 30u);
  std::vector<gpu::TextureId> textures;
  for (const auto& d : rec_->draws) textures.push_back(d.tex[0]);
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures[0], textures[2]);
  EXPECT_NE(textures[0], textures[1]);
}

TEST_F(TextWriterTest, RotationKeepsTheFirstGlyphsTopLeft) {
  PutInsetFont("f/inset.narc");
  TextWriter w(nullptr, 16);
  w.SetFontByName("f/inset.narc", 0);
  w.SetRotation(16384);
  w.Clear();
  w.SetPen(100, 50);
  w.WriteText(u"AB");
  w.Draw();
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 12u);
  // First vertex: the first glyph's top-left (102, 52), turned about itself.
  EXPECT_NEAR(v[0].x, 102, 1e-3);
  EXPECT_NEAR(-v[0].y, 52, 1e-3);
  // A quarter turn: the top-right corner (118, 52) goes to (102, 52 - 16) in y-down pixels.
  EXPECT_NEAR(v[1].x, 102, 1e-3);
  EXPECT_NEAR(-v[1].y, 36, 1e-3);
}

TEST_F(TextWriterTest, ShadowOnlyWithAlpha) {
  PutInsetFont("f/inset.narc");
  for (uint32_t shadow : {0xFF000000u, 0x000000FFu}) {
    rec_->draws.clear();
    TextWriter w(nullptr, 16);
    w.SetFontByName("f/inset.narc", 0);
    w.Clear();
    w.SetShadowColor(shadow);
    w.SetPen(100, 50);
    w.WriteText(u"A");
    w.Draw();
    const auto v = Vertices();
    if (shadow & 0xFF) {
      ASSERT_EQ(v.size(), 12u);
      EXPECT_FLOAT_EQ(v[0].x, 103);   // moved by the shadow offset (1, 1)
      EXPECT_FLOAT_EQ(v[0].z, 2.0f);  // at the shadow depth
      EXPECT_EQ(v[0].color0[0], 0);
      EXPECT_EQ(v[0].color0[3], 255);
      EXPECT_EQ(v[6].color0[0], 255);  // then the glyph in its own colour
    } else {
      EXPECT_EQ(v.size(), 6u) << "red, green and blue set but alpha 0: no shadow";
    }
  }
}

// The text probe hears the alpha of the most opaque glyph drawn: a message fading in or out
// reports below 1, and glyphs of alpha 0 count for neither the box nor the alpha.
TEST_F(TextWriterTest, ProbeReportsTheMostOpaqueGlyphsAlpha) {
  PutInsetFont("f/inset.narc");
  struct Seen {
    float alpha = -1;
    size_t glyphs = 0;
  } seen;
  SetTextBoxObserver(
      [](TextDrawPath, const std::u16string&, const TextDrawBox& box, void* user) {
        static_cast<Seen*>(user)->alpha = box.alpha;
        static_cast<Seen*>(user)->glyphs = box.glyphs.size();
      },
      &seen);
  const struct {
    uint32_t first, second;
    float alpha;
    size_t glyphs;
  } cases[] = {
      {0xFFFFFF80u, 0xFFFFFF80u, 128 / 255.0f, 2},
      {0xFFFFFF40u, 0xFFFFFFFFu, 1.0f, 2},
      {0xFFFFFF00u, 0xFFFFFF33u, 0.2f, 1},
  };
  for (const auto& c : cases) {
    TextWriter w(nullptr, 32);
    w.SetFontByName("f/inset.narc", 0);
    w.Clear();
    w.SetColor(c.first);
    w.WriteText(u"A");
    w.SetColor(c.second);
    w.WriteText(u"B");
    w.Draw();
    EXPECT_NEAR(seen.alpha, c.alpha, 1e-4f) << std::hex << c.first << " " << c.second;
    EXPECT_EQ(seen.glyphs, c.glyphs);
  }
  SetTextBoxObserver(nullptr, nullptr);
}

TEST_F(TextWriterTest, MissingGlyphDrawsNothingAndLineFeedsReturnThePen) {
  PutInsetFont("f/inset.narc");
  TextWriter w(nullptr, 16);
  w.SetFontByName("f/inset.narc", 0);
  w.SetLineFeedSpacing(30);
  w.Clear();
  w.SetPen(100, 50);
  w.WriteText(u"Z\r\nA");
  w.Draw();
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 6u);  // only the A
  EXPECT_FLOAT_EQ(v[0].x, 2);   // pen x back to 0 (bearing -1 + inset 3)
  EXPECT_FLOAT_EQ(-v[0].y, 82);  // 50 + 30 spacing + inset 2
}

TEST_F(TextWriterTest, AFullBufferRefusesWholeAppends) {
  TextWriter w(nullptr, 4);
  EXPECT_EQ(w.UnitsCapacity(), 44u + 40u);
  w.Clear();
  for (int i = 0; i < 4; ++i) {
    w.SetColor(0x112233FF);
    w.SetPen(float(i), 0);
    w.WriteText(u"Q");
  }
  EXPECT_EQ(w.UnitsUsed(), w.UnitsCapacity());
  w.SetColor(0);
  w.SetPen(9, 9);
  EXPECT_EQ(w.WriteText(u"RS"), 0.0f);
  EXPECT_EQ(w.UnitsUsed(), w.UnitsCapacity());
  EXPECT_EQ(w.CharacterCount(), 4u);
  EXPECT_EQ(w.Buffer()[w.UnitsCapacity()], 0);
  EXPECT_EQ(test::Written(w).size(), 4u);
}

}  // namespace
}  // namespace gumo

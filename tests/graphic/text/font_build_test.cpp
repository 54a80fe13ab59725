// The font writer: characters rasterised from the installed font into a table and pages that
// the reader takes, with the ink where the records say and empty guards around every cell.
#include "src/graphic/text/font_build.h"

#include <gtest/gtest.h>

#include <cmath>

#include "src/graphic/dds.h"
#include "src/graphic/text/font_table.h"
#include "src/platform/glyph/glyph.h"

namespace gumo {
namespace {

// Runs the font writer in memory and reads its output back through the same parser and DDS reader
// that take font files. Build fills a Built: member 0 is the glyph table, member 1 the first page,
// whose texels are copied out so that Alpha can probe single pixels. The tests compare the table's
// numbers with each other, with the ink on the page and with widths taken from the installed font.
// The last ones cover several pages, refused options and the collecting of characters from
// messages.
struct Built {
  std::vector<std::vector<uint8_t>> members;
  FifParser parser;
  std::vector<uint8_t> page;  // RGBA8 texels of page 0
  uint32_t pageW = 0;
};

// The ASSERT macros need a function returning void, so the result goes out through b.
void Build(const std::vector<char16_t>& codes, const FontBuildOptions& o, Built* b) {
  std::string why;
  ASSERT_TRUE(RasteriseFont(codes, o, &b->members, &why)) << why;
  ASSERT_GE(b->members.size(), 2u);
  ASSERT_TRUE(b->parser.Load(b->members[0].data(), b->members[0].size(), &why)) << why;
  DdsInfo info;
  ASSERT_EQ(ParseDds(b->members[1].data(), b->members[1].size(), 0, &info), kDdsOk);
  b->pageW = info.width;
  // The texels start after the DDS header, at the offset of the first subresource.
  b->page.assign(b->members[1].begin() + info.subresources[0].offset, b->members[1].end());
}

// Four bytes a texel with alpha last: on a 512 wide page, texel (1, 1) has its alpha at (512 + 1)
// * 4 + 3 = 2055.
uint8_t Alpha(const Built& b, int x, int y) { return b.page[(size_t(y) * b.pageW + x) * 4 + 3]; }

TEST(FontBuild, TableAndPagesOfTheWantedCharacters) {
  Built b;
  // Control units, a line feed and a lone surrogate get no glyph; repeats count once.
  Build({u'B', u'A', 0xF8FD, u'A', 10, 0xD800, u'あ', u' '}, FontBuildOptions{}, &b);
  const FontTableInfo& t = b.parser.Info();
  EXPECT_EQ(t.glyphCount, 4u);
  EXPECT_EQ(t.pageCount, 1);
  EXPECT_EQ(b.members.size(), 2u);
  EXPECT_EQ(t.boxHeight, 32);
  // A cell is the box plus one empty texel on each side, so 32 becomes 34.
  EXPECT_EQ(t.cellHeight, 34);
  EXPECT_EQ(t.cellWidth, t.boxWidth + 2);
  EXPECT_EQ(t.pageWidth, 512);
  EXPECT_EQ(b.pageW, 512u);
  EXPECT_EQ(t.columns, 512 / t.cellWidth);
  EXPECT_EQ(t.rows, t.pageHeight / t.cellHeight);
  // Sorted by code, index = position.
  const char16_t order[] = {u' ', u'A', u'B', u'あ'};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* r = b.parser.Find(order[i]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(FifParser::ReadRecord(r).index, i);
  }
  EXPECT_EQ(b.parser.Find(0xF8FD), nullptr);
  EXPECT_EQ(b.parser.Find(10), nullptr);
}

TEST(FontBuild, InkLiesInsideTheRecordedBoxWithEmptyGuards) {
  Built b;
  Build({u'A', u'g', u'あ', u'W'}, FontBuildOptions{}, &b);
  const FontTableInfo& t = b.parser.Info();
  for (char16_t c : {u'A', u'g', u'あ', u'W'}) {
    SCOPED_TRACE(static_cast<int>(c));
    const uint8_t* r = b.parser.Find(c);
    const FontGlyphRecord g = FifParser::ReadRecord(r);
    uint16_t page = 0, cx = 0, cy = 0;
    ASSERT_TRUE(b.parser.GetCell(r, &page, &cx, &cy));
    // With width 0 an entirely empty cell would match the column check below, and the test would
    // prove nothing.
    ASSERT_GT(g.width, 0);
    // Columns of ink: exactly [cx + 1 + left, cx + 1 + left + width); rows inside the box.
    for (int x = cx; x < cx + t.cellWidth; ++x) {
      bool ink = false;
      for (int y = cy; y < cy + t.cellHeight; ++y) ink = ink || Alpha(b, x, y) != 0;
      // The 1 skips the guard column. A glyph with left 2 and width 10 must have ink in columns 3
      // to 12 of its cell and in no other. Characters with a blank column inside their shape would
      // not fit this check.
      const bool inside = x >= cx + 1 + g.left && x < cx + 1 + g.left + g.width;
      EXPECT_EQ(ink, inside) << "column " << x - cx;
    }
    // The loop above covers the columns; this one checks the guard rows at the top and bottom.
    for (int x = cx; x < cx + t.cellWidth; ++x) {
      EXPECT_EQ(Alpha(b, x, cy), 0);
      EXPECT_EQ(Alpha(b, x, cy + t.cellHeight - 1), 0);
    }
  }
}

TEST(FontBuild, AdvancesAreTheFontsOwnAtTheLineHeight) {
  Built b;
  Build({u'i', u'M', u'あ', u' '}, FontBuildOptions{}, &b);
  glyph::FaceInfo info;
  ASSERT_TRUE(glyph::ResolveFace("MS PGothic", "ja", &info));
  // 128 is four times the default line height of 32, hence the division by 4 below. The three
  // widths are summed before rounding: a sum of 70 gives 17.5 and an advance of 18.
  auto face = glyph::Face::Open(info, 128, nullptr);
  ASSERT_NE(face, nullptr);
  for (char16_t c : {u'i', u'M', u'あ', u' '}) {
    glyph::CharWidths w;
    ASSERT_TRUE(face->GetWidths(c, &w));
    const FontGlyphRecord g = FifParser::ReadRecord(b.parser.Find(c));
    EXPECT_EQ(g.left + g.width + g.right, std::lround((w.a + w.b + w.c) / 4.0)) << int(c);
  }
  // A space keeps its advance but has no ink.
  EXPECT_EQ(FifParser::ReadRecord(b.parser.Find(u' ')).width, 0);
}

TEST(FontBuild, ManyCharactersSpreadOverFullPages) {
  std::vector<char16_t> codes;
  for (char16_t c = 0x4E00; c < 0x4E00 + 500; ++c) codes.push_back(c);
  FontBuildOptions o;
  o.lineHeight = 24;
  std::vector<std::vector<uint8_t>> members;
  std::string why;
  ASSERT_TRUE(RasteriseFont(codes, o, &members, &why)) << why;
  FifParser p;
  ASSERT_TRUE(p.Load(members[0].data(), members[0].size()));
  const FontTableInfo& t = p.Info();
  EXPECT_EQ(t.pageHeight, 512);
  const uint32_t perPage = uint32_t(t.columns) * t.rows;
  // Division rounded up: 500 glyphs at 300 a page would give (500 + 299) / 300 = 2 pages.
  EXPECT_EQ(t.pageCount, (t.glyphCount + perPage - 1) / perPage);
  EXPECT_GT(t.pageCount, 1);
  EXPECT_EQ(members.size(), 1u + t.pageCount);
}

TEST(FontBuild, OutOfRangeOptionsAreRefused) {
  std::vector<std::vector<uint8_t>> members;
  std::string why;
  FontBuildOptions o;
  o.lineHeight = 200;
  EXPECT_FALSE(RasteriseFont({u'A'}, o, &members, &why));
  EXPECT_FALSE(why.empty());
  // Back to the defaults, so that only the supersampling can cause the second refusal.
  o = FontBuildOptions{};
  o.supersampling = 0;
  EXPECT_FALSE(RasteriseFont({u'A'}, o, &members, &why));
}

TEST(FontBuild, CollectsCharactersOfMessagesWithoutCodesOrOperands) {
  // x, colour code with operand 'あ' (skipped), line break, 'い', end, then units past the end.
  const char16_t m1[] = {u'x', 0xF800, u'あ', 0xF8FD, u'い', 0xF8FF, u'う', 0};
  // 0xF881 takes 30 as its operand. Read as a character, 30 would sort before the space and break
  // the comparison.
  const char16_t m2[] = {0xF881, 30, u'え', 0};
  const std::vector<char16_t> got = CollectFontCharacters({m1, m2, nullptr});
  std::vector<char16_t> want;
  // Printable ASCII is in the result whether or not a message uses it, so the 'x' of m1 adds
  // nothing.
  for (char16_t c = 0x20; c < 0x7F; ++c) want.push_back(c);
  want.push_back(u'い');
  want.push_back(u'え');
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace gumo

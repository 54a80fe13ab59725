// FONTDATF glyph tables: the writer against bytes laid out by hand from the format, and the
// reader's lookups, cell positions and refusals of malformed tables.
#include "src/graphic/text/font_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gumo {
namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A table written field by field from the layout: 2 records.
std::vector<uint8_t> HandTable() {
  std::vector<uint8_t> b(56 + 32, 0);
  std::memcpy(b.data(), "FONTDATF", 8);
  b[16] = 2;             // record count
  Put16(b, 24, 3);       // pages
  Put16(b, 26, 256);     // page width
  Put16(b, 28, 128);     // page height
  Put16(b, 34, 16);      // columns
  Put16(b, 36, 8);       // rows
  Put16(b, 38, 24);      // box
  Put16(b, 40, 30);
  Put16(b, 42, 32);      // cell
  Put16(b, 44, 34);
  b[56] = 0xFE;          // left -2
  b[60] = 10;            // width
  b[64] = 3;             // right
  Put16(b, 68, 0x3042);  // code
  Put16(b, 70, 130);     // glyph index
  b[72] = 1;
  b[76] = 7;
  b[80] = 2;
  Put16(b, 84, 'A');
  Put16(b, 86, 1);
  return b;
}

TEST(FontTable, WriterLaysOutTheFormat) {
  FontTableInfo t;
  t.pageCount = 3;
  t.pageWidth = 256;
  t.pageHeight = 128;
  t.columns = 16;
  t.rows = 8;
  t.boxWidth = 24;
  t.boxHeight = 30;
  t.cellWidth = 32;
  t.cellHeight = 34;
  EXPECT_EQ(WriteFontTable(t, {{-2, 10, 3, 0x3042, 130}, {1, 7, 2, 'A', 1}}), HandTable());
}

TEST(FontTable, ReaderFindsRecordsAndCells) {
  const std::vector<uint8_t> b = HandTable();
  FifParser p;
  ASSERT_TRUE(p.Load(b.data(), b.size()));
  EXPECT_EQ(p.Info().boxHeight, 30);
  const uint8_t* r = p.Find(0x3042);
  ASSERT_NE(r, nullptr);
  const FontGlyphRecord g = FifParser::ReadRecord(r);
  EXPECT_EQ(g.left, -2);
  EXPECT_EQ(g.width, 10);
  EXPECT_EQ(g.right, 3);
  EXPECT_EQ(p.Find('B'), nullptr);
  // Index 130 of 16 x 8 cells: page 1, 130 - 128 = 2 -> column 2, row 0.
  uint16_t page = 0, x = 0, y = 0;
  // Its index is beyond the record count (2): no cell.
  EXPECT_FALSE(p.GetCell(r, &page, &x, &y));
  ASSERT_TRUE(p.GetCell(p.Find('A'), &page, &x, &y));
  EXPECT_EQ(page, 0);
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(p.GetCell(nullptr, &page, &x, &y));
}

TEST(FontTable, CellOfGlyph130On16By8Cells) {
  std::vector<FontGlyphRecord> glyphs(140);
  for (uint16_t i = 0; i < 140; ++i) glyphs[i] = {0, 8, 0, uint16_t(0x100 + i), i};
  FontTableInfo t;
  t.columns = 16;
  t.rows = 8;
  t.cellWidth = t.cellHeight = 32;
  const auto b = WriteFontTable(t, glyphs);
  FifParser p;
  ASSERT_TRUE(p.Load(b.data(), b.size()));
  uint16_t page = 0, x = 0, y = 0;
  ASSERT_TRUE(p.GetCell(p.Find(0x100 + 130), &page, &x, &y));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(p.GetCell(p.Find(0x100 + 21), &page, &x, &y));  // row 1, column 5
  EXPECT_EQ(page, 0);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 32);
}

TEST(FontTable, FirstRecordOfACodeWins) {
  FontTableInfo t;
  t.columns = t.rows = 4;
  // Codes 0x0141 and 0x0241 share a bucket; 0x0141 appears twice.
  const auto b = WriteFontTable(t, {{0, 5, 0, 0x0141, 0}, {0, 6, 0, 0x0241, 1}, {0, 7, 0, 0x0141, 2}});
  FifParser p;
  ASSERT_TRUE(p.Load(b.data(), b.size()));
  EXPECT_EQ(FifParser::ReadRecord(p.Find(0x0141)).width, 5);
  EXPECT_EQ(FifParser::ReadRecord(p.Find(0x0241)).width, 6);
}

TEST(FontTable, MalformedTablesAreRefused) {
  FontTableInfo t;
  t.columns = t.rows = 4;
  const auto good = WriteFontTable(t, {{0, 5, 0, 'a', 0}, {0, 6, 0, 'b', 1}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  cases.push_back({"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  auto huge = good;
  huge[16] = 0xFF, huge[17] = 0xFF, huge[18] = 0xFF, huge[19] = 0xFF;  // 4 billion records
  cases.push_back({"record count past the end", huge});
  auto tag = good;
  tag[7] = 'X';
  cases.push_back({"wrong tag", tag});
  auto cols = good;
  cols[34] = cols[35] = 0;
  cases.push_back({"no columns", cols});
  auto rows = good;
  rows[36] = rows[37] = 0;
  cases.push_back({"no rows", rows});
  for (const Case& c : cases) {
    FifParser p;
    std::string why;
    EXPECT_FALSE(p.Load(c.bytes.data(), c.bytes.size(), &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_FALSE(p.Loaded()) << c.what;
    EXPECT_EQ(p.Find('a'), nullptr) << c.what;
  }
  FifParser p;
  EXPECT_FALSE(p.Load(nullptr, 100));
  // A failed load also forgets an earlier good one.
  ASSERT_TRUE(p.Load(good.data(), good.size()));
  EXPECT_FALSE(p.Load(tag.data(), tag.size()));
  EXPECT_EQ(p.Find('a'), nullptr);
}

}  // namespace
}  // namespace gumo

// Fonts read from font archives: fonts and pages by member order, lookup order, the glyph record
// handed to the writer, and archives that lie about their contents.
#include "src/graphic/text/font.h"

#include <gtest/gtest.h>

#include "src/graphic/res_tex.h"
#include "src/graphic/text/text_writer.h"
#include "src/system/file/localize.h"
#include "tests/graphic/text/text_fixture.h"

namespace gumo {
namespace {

using test::Page;
using test::SmallGrid;

class FontTest : public test::TextFileTest {};

TEST_F(FontTest, FiveMembersMakeTwoFontsAndTheSecondFindsNoMember) {
  const auto table = WriteFontTable(SmallGrid(4), {{0, 10, 2, 'A', 0}});
  Put("f/five.narc", file::narc::Write({table, Page(256, 256), Page(256, 256), Page(256, 256),
                                        Page(256, 256)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/five.narc", 0));
  EXPECT_EQ(font.FontCount(), 2);
  EXPECT_EQ(font.PageCount(0), 4);
  EXPECT_EQ(font.PageCount(1), 0);
  EXPECT_NE(font.GetPageTexture(0, 3), nullptr);
  EXPECT_EQ(font.GetPageTexture(0, 4), nullptr);
  EXPECT_EQ(font.GetPageTexture(1, 0), nullptr);
  EXPECT_EQ(font.GetPageTexture(2, 0), nullptr);
  EXPECT_EQ(font.GetLineHeight(), 20);
  EXPECT_EQ(font.GetCharWidth(), 20);
}

TEST_F(FontTest, TheFirstFontWithTheCodeAnswers) {
  const auto t0 = WriteFontTable(SmallGrid(1), {{1, 10, 2, 'A', 0}, {0, 9, 1, 'A', 1}});
  const auto t1 = WriteFontTable(SmallGrid(1), {{3, 11, 4, 'A', 0}, {2, 14, 5, 'B', 1}});
  Put("f/two.narc", file::narc::Write({t0, Page(256, 256), t1, Page(256, 256)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/two.narc", 0));
  GlyphMetrics m;
  font.GetGlyphMetrics(&m, 'A');
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.width, 10);
  EXPECT_EQ(m.advance, 13);
  EXPECT_EQ(font.GetAdvance('B'), 21);
  FontGlyph g;
  font.GetGlyph(&g, 'B');
  EXPECT_EQ(g.font, 1);
  EXPECT_EQ(g.pageTexture, font.GetPageTexture(1, 0));
  // Glyph index 1 on 8 columns of 32: cell (32, 0); x = cell x + left.
  EXPECT_EQ(g.x, 34);
  EXPECT_EQ(g.y, 0);
}

TEST_F(FontTest, GlyphRecordOfAPresentCode) {
  // Index 9 on an 8 x 8 grid: row 1, column 1 -> (32, 32); 20 x 20 box in 32 x 32 cells.
  std::vector<FontGlyphRecord> records = {{-2, 15, 3, 0x3042, 9}, {-2, 12, 1, 'x', 0}};
  for (uint16_t i = 0; i < 8; ++i) records.push_back({0, 1, 1, uint16_t('a' + i), i});
  const auto t = WriteFontTable(SmallGrid(2), records);
  Put("f/one.narc", file::narc::Write({t, Page(256, 256), Page(128, 64)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/one.narc", 0));
  FontGlyph g;
  font.GetGlyph(&g, 0x3042);
  ResTex* page = font.GetPageTexture(0, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(g.texture, TextureIdentity(page));
  EXPECT_NE(g.texture, 0u);
  EXPECT_EQ(g.pageTexture, page);
  EXPECT_EQ(g.left, -2);
  EXPECT_EQ(g.width, 15);
  EXPECT_EQ(g.advance, 16);
  EXPECT_EQ(g.height, 20);
  EXPECT_EQ(g.pageWidth, 256);
  EXPECT_EQ(g.pageHeight, 256);
  EXPECT_EQ(g.x, 30);
  EXPECT_EQ(g.y, 32);
  EXPECT_EQ(g.format, 28u);
  EXPECT_EQ(g.page, 0);
  EXPECT_EQ(g.insetX, 6);
  EXPECT_EQ(g.insetY, 6);
  EXPECT_EQ(g.font, 0);
  EXPECT_EQ(page->FilterMode(), 21);  // linear
  EXPECT_EQ(font.GetGlyphTexture(g), page);
  // A left bearing of -2 at cell x 0 reports x 0.
  font.GetGlyph(&g, 'x');
  EXPECT_EQ(g.x, 0);
}

TEST_F(FontTest, AbsentCodeGivesTheEmptyGlyph) {
  Put("f/one.narc", file::narc::Write({WriteFontTable(SmallGrid(1), {{0, 10, 2, 'A', 0}}),
                                       Page(256, 256)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/one.narc", 0));
  GlyphMetrics m;
  font.GetGlyphMetrics(&m, 'Z');
  EXPECT_EQ(m.left, 0);
  EXPECT_EQ(m.width, 12);
  EXPECT_EQ(m.advance, 12);
  FontGlyph g;
  font.GetGlyph(&g, 'Z');
  EXPECT_EQ(g.texture, 0u);
  EXPECT_EQ(g.page, 0xFFFF);
  EXPECT_EQ(g.font, 0xFFFF);
  EXPECT_EQ(g.height, 10);
  EXPECT_EQ(g.pageWidth, 256);
  EXPECT_EQ(g.x, 16);
  EXPECT_EQ(g.y, 16);
  EXPECT_EQ(g.advance, 12);
  EXPECT_EQ(g.pageTexture, nullptr);
  EXPECT_EQ(font.GetGlyphTexture(g), nullptr);
}

TEST_F(FontTest, WithoutFontsTheDefaultsHold) {
  ResArchiveFont font;
  EXPECT_EQ(font.GetLineHeight(), 24);
  EXPECT_EQ(font.GetCharWidth(), 12);
  EXPECT_EQ(font.GetAdvance('A'), 12);
  EXPECT_FALSE(font.Load("f/missing.narc", 0));
  EXPECT_EQ(font.FontCount(), 0);
  EXPECT_FALSE(font.Load(nullptr, 0));
}

TEST_F(FontTest, FntNameIsRefusedAndDropsTheFontsHeld) {
  const auto t = WriteFontTable(SmallGrid(1), {{0, 10, 2, 'A', 0}});
  Put("f/one.narc", file::narc::Write({t, Page(256, 256)}, false));
  Put("f/one.fnt", file::narc::Write({t, Page(256, 256)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/one.narc", 0));
  EXPECT_EQ(font.FontCount(), 1);
  EXPECT_FALSE(font.Load("f/one.fnt", 0));
  EXPECT_EQ(font.FontCount(), 0);
  EXPECT_EQ(font.GetAdvance('A'), 12);
}

TEST_F(FontTest, ABadTableConsumesOneMemberAndTheNextFontStillLoads) {
  auto bad = WriteFontTable(SmallGrid(1), {{0, 10, 2, 'A', 0}});
  bad.resize(bad.size() - 4);  // its record is cut
  const auto good = WriteFontTable(SmallGrid(1), {{0, 9, 1, 'B', 0}});
  Put("f/mixed.narc", file::narc::Write({bad, good, Page(256, 256), Page(8, 8)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/mixed.narc", 0));
  EXPECT_EQ(font.FontCount(), 2);
  EXPECT_EQ(font.PageCount(0), 0);
  EXPECT_EQ(font.PageCount(1), 1);
  EXPECT_EQ(font.GetAdvance('A'), 12);
  EXPECT_EQ(font.GetAdvance('B'), 10);
  FontGlyph g;
  font.GetGlyph(&g, 'B');
  EXPECT_EQ(g.font, 1);
  EXPECT_EQ(g.pageWidth, 256);
  // Font 0 has no table: its box does not size the lines.
  EXPECT_EQ(font.GetLineHeight(), 24);
}

TEST_F(FontTest, PagesTheArchiveDoesNotHaveAreNotMade) {
  // The table claims 500 pages; the archive has two members after it.
  const auto t = WriteFontTable(SmallGrid(500), {{0, 10, 2, 'A', 0}, {0, 10, 2, 'B', 64 * 3}});
  Put("f/liar.narc", file::narc::Write({t, Page(256, 256), Page(256, 256)}, false));
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/liar.narc", 0));
  EXPECT_EQ(font.PageCount(0), 2);
  FontGlyph g;
  font.GetGlyph(&g, 'B');  // its cell is on page 3, which does not exist
  EXPECT_EQ(g.texture, 0u);
  EXPECT_EQ(g.page, 0xFFFF);
  EXPECT_EQ(g.advance, 12);  // metrics still come from the record
}

TEST_F(FontTest, PagesAreBuiltWhileTextureBuildingIsDeferred) {
  Put("f/one.narc", file::narc::Write({WriteFontTable(SmallGrid(1), {{0, 10, 2, 'A', 0}}),
                                       Page(256, 256)}, false));
  const bool was = SetResTexDeferredBuild(true);
  ResArchiveFont font;
  ASSERT_TRUE(font.Load("f/one.narc", 0));
  EXPECT_TRUE(GetResTexDeferredBuild());
  SetResTexDeferredBuild(was);
  ResTex* page = font.GetPageTexture(0, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page->Block(), nullptr);
  EXPECT_EQ(page->GetData(), nullptr);
}

TEST_F(FontTest, LanguageNamedArchivesFallBackToTheJapaneseName) {
  Put("vosk/text/t/t_F0Japanese.narc",
      file::narc::Write({WriteFontTable(SmallGrid(1), {{0, 10, 3, 'A', 0}}), Page(256, 256)}, false));
  file::SetLanguage(1);  // English, with no English file
  ResArchiveFont font;
  EXPECT_TRUE(font.Load("vosk/text/t/t_F0Japanese.narc", 0));
  EXPECT_EQ(font.GetAdvance('A'), 13);
  file::SetLanguage(0);
}

TEST_F(FontTest, WritersOfOneArchiveShareItsFontsWhileAnyHoldsThem) {
  Put("f/shared.narc", file::narc::Write({WriteFontTable(SmallGrid(1), {{1, 10, 2, 'A', 0}}),
                                          Page(256, 256)}, false));
  Put("f/other.narc", file::narc::Write({WriteFontTable(SmallGrid(1), {{1, 10, 2, 'A', 0}}),
                                         Page(256, 256)}, false));
  auto first = std::make_unique<TextWriter>(nullptr, 16);
  auto second = std::make_unique<TextWriter>(nullptr, 16);
  auto other = std::make_unique<TextWriter>(nullptr, 16);
  first->SetFontByName("f/shared.narc", 0);
  second->SetFontByName("f/shared.narc", 0);
  other->SetFontByName("f/other.narc", 0);
  auto* a = static_cast<ResArchiveFont*>(first->GetFont());
  auto* b = static_cast<ResArchiveFont*>(second->GetFont());
  auto* c = static_cast<ResArchiveFont*>(other->GetFont());
  ResTex* page = b->GetPageTexture(0, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(a->GetPageTexture(0, 0), page);  // the same archive: one set of pages
  EXPECT_NE(c->GetPageTexture(0, 0), page);  // another archive: its own

  // The fonts outlive the writer that read them first while another holds them.
  first.reset();
  FontGlyph g;
  b->GetGlyph(&g, 'A');
  EXPECT_EQ(g.pageTexture, page);
  EXPECT_EQ(g.texture, TextureIdentity(page));
  EXPECT_NE(g.texture, 0u);
  EXPECT_EQ(g.advance, 13);

  // A load into a font that holds the set drops its own hold first and takes it back.
  second->SetFontByName("f/shared.narc", 0);
  ASSERT_EQ(b->FontCount(), 1);
  EXPECT_EQ(b->GetAdvance('A'), 13);
  ASSERT_NE(b->GetPageTexture(0, 0), nullptr);

  // Held across the file system's end and the graphics' end, dropped after both, and read anew
  // after them.
  file::ResDatTerm();
  file::FileSystemTerm();
  EXPECT_EQ(b->GetAdvance('A'), 13);
  DestroyGraphic();
  ReleaseGraphicDevice();
  second.reset();
  other.reset();
  file::FileSystemInit();
  file::ResDatInit();
  auto dev = std::make_unique<gpu::RecordingDevice>(1920, 1080);
  ASSERT_TRUE(CreateGraphicDeviceWith(std::move(dev)));
  CreateGraphic();
  ResArchiveFont again;
  ASSERT_TRUE(again.Load("f/shared.narc", 0));
  EXPECT_NE(again.GetPageTexture(0, 0), nullptr);
  EXPECT_EQ(again.GetAdvance('A'), 13);
}

}  // namespace
}  // namespace gumo

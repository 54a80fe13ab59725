// The system text drawable, the user-notice queue and the pointer hit areas.
#include "src/graphic/text/system_text.h"

#include <gtest/gtest.h>

#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/text/user_notice.h"
#include "tests/graphic/text/text_fixture.h"

namespace gumo {
namespace {

// As at start-up, "abc" takes the kept part of the glyph cache, so the glyphs that SetText adds in
// these tests are temporary ones. The cache outlives a test and is therefore emptied before and
// after each.
class SystemTextTest : public test::TextFileTest {
 protected:
  void SetUp() override {
    test::TextFileTest::SetUp();
    ReleaseAllSharedGlyphs();
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);  // as at start-up
  }
  void TearDown() override {
    ReleaseAllSharedGlyphs();
    test::TextFileTest::TearDown();
  }
};

// Rotation is a 16-bit angle with 65536 to the full turn, so 16384 is a quarter. Fields not set
// here keep their defaults.
TextCastParameter Param(float x, float y, uint16_t rotation, uint32_t alignH, uint32_t alignV) {
  TextCastParameter p;
  p.x = x;
  p.y = y;
  p.rotation = rotation;
  p.scaleX = p.scaleY = 1;
  p.color = 0xFFFFFFFF;
  p.alignH = alignH;
  p.alignV = alignV;
  return p;
}

TEST_F(SystemTextTest, ALongTextKeepsItsFirst63Characters) {
  SystemTextDraw d(nullptr, 7);
  const std::u16string text(100, u'N');
  d.SetText(text.c_str(), 32, 32, Param(0, 0, 0, 0, 0), 1);
  EXPECT_EQ(std::u16string(d.Text()), text.substr(0, 63));
  EXPECT_TRUE(d.HasText());
  // The estimate counts the kept characters at full glyph width: 63 * 32 = 2016, not 100 * 32.
  EXPECT_FLOAT_EQ(d.WidthEstimate(), 63 * 32);
  // Three glyphs from the fixture plus one for N, which is cached once however often it repeats.
  EXPECT_EQ(SharedGlyphCount(), 4u);
  EXPECT_EQ(d.Value(), 7u);
  EXPECT_EQ(d.Layer(), 10);
}

// The shift is the glyph height times the vertical scale, whole for alignment 2 and half for 1,
// turned with the text. At scale 1.5 it is 32 * 1.5 = 48, so y goes from 300 to 252.
TEST_F(SystemTextTest, VerticalAlignmentMovesAlongTheRotation) {
  struct Case {
    uint16_t rotation;
    uint32_t alignV;
    float scale, dx, dy;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0},
      {0, 2, 1, 0, -32},      // up by the glyph height
      {0, 1, 1, 0, -16},      // half of it
      {0, 2, 1.5f, 0, -48},   // times the scale
      {0, 3, 1, 0, 0},        // not an alignment
      {16384, 2, 1, -32, 0},  // a quarter turn moves along x
  };
  for (const Case& c : cases) {
    SystemTextDraw d(nullptr, 0);
    TextCastParameter p = Param(500, 300, c.rotation, 0, c.alignV);
    p.scaleY = c.scale;
    d.SetText(u"Ab", 32, 32, p, 1);
    EXPECT_FLOAT_EQ(d.DrawX(), 500 + c.dx) << c.rotation << "/" << c.alignV;
    EXPECT_FLOAT_EQ(d.DrawY(), 300 + c.dy) << c.rotation << "/" << c.alignV;
  }
}

TEST_F(SystemTextTest, DrawsTheCachedTextOnlyWhenVisible) {
  SystemTextDraw d(nullptr, 0);
  d.SetText(u"Hi", 32, 32, Param(100, 200, 0, 0, 0), 1);
  rec_->draws.clear();
  d.Draw();
  // Quads wait in a batch until flushed; without this the recording could miss them.
  g_->FlushBatches();
  size_t vertices = 0;
  for (const auto& r : rec_->draws) vertices += r.vertices.size();
  // Two cached characters, each a strip of four vertices.
  EXPECT_EQ(vertices, 8u);
  d.SetVisible(false);
  EXPECT_FALSE(d.IsVisible());
  rec_->draws.clear();
  d.Draw();
  g_->FlushBatches();
  EXPECT_TRUE(rec_->draws.empty());
}

TEST_F(SystemTextTest, ParameterPlacesAMessageBox) {
  Put("f/measure.narc", test::FontArchive(test::MeasuringGlyphs()));
  auto* m = new MessageManager(nullptr, 1, 0);
  m->SetFontByName("f/measure.narc", 0);
  m->SetText(u"BC");
  TextCastParameter p = Param(960, 540, 0, 1, 2);
  p.screen = 0;
  p.color = 0x11223344;
  p.scaleX = p.scaleY = 1;
  ApplyTextCastParameterToMessage(m, p);
  EXPECT_EQ(m->GetColor(), 0x11223344u);
  // B is 20 wide and C is 30, so centring moves the pen left by half of 50. Vertical alignment 2
  // lifts it by the full text height, one line of 23.
  EXPECT_FLOAT_EQ(m->PenX(), 960 - 25);
  EXPECT_FLOAT_EQ(m->PenY(), 540 - 23);
  delete m;
}

TEST(TextCastParameter, SameAsComparesEverythingButTheScreen) {
  TextCastParameter a = Param(1, 2, 3, 1, 1), b = a;
  b.screen = 1;
  EXPECT_TRUE(a.SameAs(b));
  b.color = 5;
  EXPECT_FALSE(a.SameAs(b));
}

// The id is all that sets these notices apart, which is enough for RemoveUser to find its match.
UserNotice Notice(uint64_t id) {
  UserNotice n;
  n.userId = id;
  return n;
}

TEST(UserNoticeQueue, OrderPopRemoveAndTheFifthNotice) {
  UserNoticeQueue q;
  EXPECT_TRUE(q.IsEmpty());
  // Front may be asked of an empty queue and answers with a notice in state 4.
  EXPECT_EQ(q.Front().state, 4u);
  q.PopFront();  // empty: nothing
  EXPECT_EQ(q.Count(), 0u);
  for (uint64_t id : {11, 12, 13}) EXPECT_TRUE(q.Push(Notice(id)));
  q.RemoveUser(Notice(12));
  ASSERT_EQ(q.Count(), 2u);
  EXPECT_EQ(q.At(0).userId, 11u);
  EXPECT_EQ(q.At(1).userId, 13u);
  q.RemoveUser(Notice(99));
  EXPECT_EQ(q.Count(), 2u);
  // Around the end of the ring: the head moves on, the order holds.
  q.PopFront();
  // 13 is still queued, so these three fill the queue to its capacity of four.
  for (uint64_t id : {14, 15, 16}) EXPECT_TRUE(q.Push(Notice(id)));
  EXPECT_FALSE(q.Push(Notice(17))) << "a fifth notice does not overwrite the head";
  ASSERT_EQ(q.Count(), 4u);
  const uint64_t order[] = {13, 14, 15, 16};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(q.At(i).userId, order[i]);
  EXPECT_EQ(q.Front().userId, 13u);
  q.RemoveUser(Notice(13));
  EXPECT_EQ(q.Front().userId, 14u);
  EXPECT_EQ(q.At(2).userId, 16u);
}

TEST(UserNoticeQueue, NamesAreCut) {
  UserNotice n;
  n.SetName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // 17 characters are kept, A to Q.
  EXPECT_EQ(std::u16string(n.name), u"ABCDEFGHIJKLMNOPQ");
  n.SetName(nullptr);
  EXPECT_EQ(n.name[0], 0);
}

// Corners are fractions of a 16:9 picture, so the bars are taken off before a point is compared.
// In 1920x1200 the point (10, 70) lies at y = (70 - 60) / 1080, about 0.009, inside the triangle.
TEST(PointerHitAreas, AreasThroughTheLetterbox) {
  // A square in the middle of the picture and a triangle in its top-left corner.
  const float square[] = {0.4f, 0.4f, 0.6f, 0.4f, 0.6f, 0.6f, 0.4f, 0.6f};
  const float triangle[] = {0, 0, 0.2f, 0, 0, 0.2f};
  // Two points enclose nothing. This area comes first in the table and its diagonal runs through
  // the picture's centre, yet the centre must still give 1.
  const float line[] = {0, 0, 1, 1};
  const PointerArea areas[] = {{9, 2, line}, {1, 4, square}, {2, 3, triangle}};
  const PointerAreaTable table{-1, 3, areas};
  struct Case {
    int w, h;
    float x, y;
    int32_t want;
  };
  const Case cases[] = {
      {1920, 1080, 960, 540, 1},
      {1920, 1080, 768, 432, 1},   // a corner of the square: on the edge
      {1920, 1080, 767, 540, -1},
      {1920, 1080, 10, 10, 2},
      {1920, 1080, 200, 200, -1},  // beyond the triangle's slanted edge
      {1920, 1200, 960, 600, 1},   // bars of 60 above and below
      {1920, 1200, 10, 70, 2},     // inside the picture's top-left corner
      {1920, 1200, 10, 30, -1},    // in the bar
      {2560, 1080, 1280, 540, 1},  // bars of 320 left and right
      {2560, 1080, 330, 10, 2},
      {2560, 1080, 100, 10, -1},
      {960, 540, 480, 270, 1},
  };
  PointerHitAreas hit;
  EXPECT_EQ(hit.HitTest(960, 540, 1920, 1080), 0) << "no table";
  hit.SetAreas(&table);
  for (const Case& c : cases)
    EXPECT_EQ(hit.HitTest(c.x, c.y, c.w, c.h), c.want) << c.w << "x" << c.h << " " << c.x << "," << c.y;
}

TEST_F(SystemTextTest, HitAreasUseTheWindowsSize) {
  // The area fills the whole picture, so only a point outside the window can miss.
  const float all[] = {0, 0, 1, 0, 1, 1, 0, 1};
  const PointerArea area{5, 4, all};
  const PointerAreaTable table{-1, 1, &area};
  PointerHitAreas hit;
  hit.SetAreas(&table);
  EXPECT_EQ(hit.HitTest(100, 100), 5);  // the recording device's 1920x1080 back buffer
  EXPECT_EQ(hit.HitTest(-5, 100), -1);
}

}  // namespace
}  // namespace gumo

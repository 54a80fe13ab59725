// The system text control on a UI cast: what it reads, following the cast, replacing and
// clearing its drawable, and a drawable that its owner task deletes first.
#include <gtest/gtest.h>

#include "src/graphic/text/shared_font.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "tests/graphic/text/text_fixture.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace gumo {
namespace {

// sysfont_1 carries an alignment of 5 so the tests can see a value outside the known ones fall
// back to 0, while sysfont_2 has a valid alignment and its own font type.
const char* kScene =
    "scene s size 1920 1080\n"
    "layer l\n"
    "cast sysfont_1 image pos 300 400 size 200 40 color 102030FF\n"
    "user font_align_h 5\n"
    "user font_align_v 2\n"
    "cast sysfont_2 image pos 50 60 size 10 10\n"
    "user font_type 2\n"
    "user font_align_h 1\n";

// Loads the scene and caches "abc" before any control exists. The first caching is the one the
// glyph cache keeps, so the glyphs of a text set later count as temporary, and only temporary
// glyphs give advances.
class SystemTextControlTest : public test::TextFileTest {
 protected:
  void SetUp() override {
    test::TextFileTest::SetUp();
    ReleaseAllSharedGlyphs();
    CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
    project_ = tidewalk_test::LoadText(kScene);
    ASSERT_TRUE(project_);
    layer_ = TideWalkLayerHandle(project_->FindScene("s")->FindLayer("l"));
    ASSERT_FALSE(layer_.IsEmpty());
  }
  // The glyph cache is shared by the whole process, so it is emptied at both ends; glyphs left
  // behind would take the place of the next test's first caching.
  void TearDown() override {
    ReleaseAllSharedGlyphs();
    test::TextFileTest::TearDown();
  }
  TideWalk::ProjectRef project_;
  TideWalkLayerHandle layer_;
};

TEST_F(SystemTextControlTest, AttachReadsTheCast) {
  SystemTextControl c(3);
  EXPECT_FALSE(c.IsActive());
  c.Attach(layer_, "sysfont_1", 0);
  EXPECT_TRUE(c.IsActive());
  const TextCastParameter& p = c.Parameter();
  EXPECT_FLOAT_EQ(p.x, 300);
  EXPECT_FLOAT_EQ(p.y, 400);
  EXPECT_FLOAT_EQ(p.width, 200);
  EXPECT_FLOAT_EQ(p.height, 40);
  EXPECT_FLOAT_EQ(p.scaleX, 1);
  EXPECT_EQ(p.color, 0x102030FFu);
  EXPECT_EQ(p.fontType, 0u);
  EXPECT_EQ(p.alignH, 0u) << "5 reads as 0";
  EXPECT_EQ(p.alignV, 2u);
  // The offsets are minus half the cast's size: -200 / 2 and -40 / 2.
  EXPECT_FLOAT_EQ(c.RectOffsetX(), -100);
  EXPECT_FLOAT_EQ(c.RectOffsetY(), -20);
  SystemTextControl d(0);
  d.Attach(layer_, "sysfont_2", 0);
  EXPECT_EQ(d.Parameter().fontType, 2u);
  EXPECT_EQ(d.Parameter().alignH, 1u);
  SystemTextControl none(0);
  none.Attach(layer_, "no_such_cast", 0);
  EXPECT_TRUE(none.Cast().IsEmpty());
}

TEST_F(SystemTextControlTest, FollowsTheCastAndTellsTheDrawableOnlyOfChanges) {
  SystemTextControl c(9);
  c.Attach(layer_, "sysfont_1", 0);
  c.SetOffset(5, 6);
  // The final true selects the default extra advance, so the 4 before it is ignored and the
  // drawable reports 1. With false, the given number is used.
  c.SetText(nullptr, u"Player", 0, 32, 4, true);
  SystemTextDraw* d = c.Drawable();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Value(), 9u);
  EXPECT_FLOAT_EQ(d->Extra(), 1) << "the default extra advance";
  EXPECT_FLOAT_EQ(d->Parameter().x, 305);
  EXPECT_FLOAT_EQ(d->DrawY(), 406 - 32) << "bottom-aligned: up by the glyph height";
  // Unchanged cast: the drawable keeps whatever it holds.
  TextCastParameter marker = d->Parameter();
  // Plants a value in the drawable that the cast never had. An update that passed the parameter on
  // regardless would put x back to 305.
  marker.x = -1;
  d->SetParameter(marker);
  c.Update();
  EXPECT_FLOAT_EQ(d->Parameter().x, -1);
  // The cast moves: the drawable follows.
  TideWalkCastHandle cast = layer_.GetCast("sysfont_1");
  // The offset of (5, 6) still applies after the move: 700 + 5 and 100 + 6.
  const float pos[2] = {700, 100};
  cast.SetPositionAndScale(pos, nullptr);
  c.Update();
  EXPECT_FLOAT_EQ(d->Parameter().x, 705);
  EXPECT_FLOAT_EQ(d->Parameter().y, 106);
}

TEST_F(SystemTextControlTest, SetTextReplacesTheDrawableAndClearDeletesIt) {
  SystemTextControl c(0);
  c.Attach(layer_, "sysfont_1", 0);
  // Layer and visibility are set while there is no drawable yet; the control has to remember them
  // for the one SetText creates.
  c.SetDrawLayer(33);
  c.SetVisible(false);
  c.SetText(nullptr, u"One", 0, 32, 2, false);
  SystemTextDraw* first = c.Drawable();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Layer(), 33);
  EXPECT_FALSE(first->IsVisible());
  EXPECT_FLOAT_EQ(first->Extra(), 2);
  // Do not use first after this call, since the control now has another drawable.
  c.SetText(nullptr, u"Two", 0, 32, 2, false);
  ASSERT_NE(c.Drawable(), nullptr);
  EXPECT_EQ(std::u16string(c.Drawable()->Text()), u"Two");
  c.SetOffset(1, 2);
  c.Clear();
  EXPECT_EQ(c.Drawable(), nullptr);
  EXPECT_FALSE(c.IsActive());
  c.Update();  // inactive: nothing
  EXPECT_FLOAT_EQ(c.RectOffsetX(), -100);
}

TEST_F(SystemTextControlTest, ADrawableItsOwnerDeletesFirstIsForgotten) {
  SystemTextControl c(0);
  c.Attach(layer_, "sysfont_1", 0);
  auto* owner = new TaskBase(1, nullptr);
  c.SetText(owner, u"Gone", 0, 32, 0, true);
  ASSERT_NE(c.Drawable(), nullptr);
  delete owner;  // its work items go with it
  EXPECT_EQ(c.Drawable(), nullptr);
  // Neither call may touch or delete the drawable again, as it went with its owner.
  c.Update();
  c.Clear();
}

}  // namespace
}  // namespace gumo

// The options menu's run-time text controls on a UI cast: fitting a text to the box by the widths
// of its glyphs, the 63-character cut, overrides of the cast's colour and alignment, and the nine
// controls of an outlined text.
#include "menus/options/option_text_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "tests/graphic/text/text_fixture.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace gumo::menu::options {
namespace {

const char* kOptionScene =
    "scene s size 1920 1080\n"
    "layer l\n"
    "cast sysfont image pos 800 372 size 300 36 color 102030FF\n"
    "user font_align_h 1\n"
    "user font_align_v 1\n"
    "layer m\n"
    "cast sysfont image pos 100 200 size 120 30\n";

class OptionTextControlTest : public test::TextFileTest {
protected:
    void SetUp() override {
        test::TextFileTest::SetUp();
        ReleaseAllSharedGlyphs();
        // The first caching stays below the mark, where measuring does not look.
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
        project_ = tidewalk_test::LoadText(kOptionScene);
        ASSERT_TRUE(project_);
        layer_ = TideWalkLayerHandle(project_->FindScene("s")->FindLayer("l"));
        other_ = TideWalkLayerHandle(project_->FindScene("s")->FindLayer("m"));
        ASSERT_FALSE(layer_.IsEmpty());
    }
    void TearDown() override {
        ReleaseAllSharedGlyphs();
        test::TextFileTest::TearDown();
    }
    // The advance of one character at the glyph size, as the font measures it once cached.
    static float Advance(char16_t c, float size) {
        const char16_t one[2] = {c, 0};
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), one, false);
        return GetSharedGlyphAdvance(&ResSharedFont::GetInstance(), c, size, 1.0f, 1.0f);
    }
    TideWalk::ProjectRef project_;
    TideWalkLayerHandle layer_, other_;
};

// A text exactly as wide as the box fits whole; one character more is cut to the box; a text of
// more than 63 characters is cut at 63 however wide the box is.
TEST_F(OptionTextControlTest, FittedTextsAreCutByTheWidthOfTheirGlyphs) {
    OptionSystemTextControl c;
    c.Attach(layer_, "sysfont", 0);
    const float a = Advance(u'x', 36);
    ASSERT_GT(a, 1.0f);
    c.SetBox(5 * a, 36);
    EXPECT_EQ(c.SetTextFitted(nullptr, u"xxxxx", 1.0f, true), 5);
    EXPECT_EQ(c.ShownText(), u"xxxxx");
    EXPECT_EQ(c.SetTextFitted(nullptr, u"xxxxxx", 1.0f, true), 5);
    EXPECT_EQ(c.ShownText(), u"xxxxx");
    c.SetBox(100 * a, 36);
    const std::u16string longText(80, u'x');
    EXPECT_EQ(c.SetTextFitted(nullptr, longText.c_str(), 1.0f, true), 63);
    EXPECT_EQ(c.ShownText(), std::u16string(63, u'x'));
    // A name with a per cent sign is shown as it stands.
    EXPECT_EQ(c.SetTextFitted(nullptr, u"50% %d", 1.0f, true), 6);
    EXPECT_EQ(c.ShownText(), u"50% %d");
}

// The box comes from the cast's image size; the overrides replace the cast's colour and
// alignments in what the drawable gets, at the text and at every update.
TEST_F(OptionTextControlTest, OverridesReplaceTheCastsColourAndAlignment) {
    OptionSystemTextControl c;
    EXPECT_FLOAT_EQ(c.BoxWidth(), 100.0f);
    EXPECT_FLOAT_EQ(c.GlyphSize(), 100.0f);
    c.Attach(layer_, "sysfont", 0);
    c.SetBoxFromCast(c.Cast());
    EXPECT_FLOAT_EQ(c.BoxWidth(), 300.0f);
    EXPECT_FLOAT_EQ(c.GlyphSize(), 36.0f);
    c.SetTextInBox(nullptr, u"abc", 1.0f, true);
    ASSERT_NE(c.Drawable(), nullptr);
    EXPECT_EQ(c.Drawable()->Parameter().color, 0x102030FFu);
    EXPECT_EQ(c.Drawable()->Parameter().alignH, 1u);
    c.SetColor(0xFFFF00FFu);
    c.SetAlignH(2);
    c.SetAlignV(0);
    c.Update();
    EXPECT_EQ(c.Drawable()->Parameter().color, 0xFFFF00FFu);
    EXPECT_EQ(c.Drawable()->Parameter().alignH, 2u);
    EXPECT_EQ(c.Drawable()->Parameter().alignV, 0u);
    EXPECT_FLOAT_EQ(c.Drawable()->Parameter().x, 800.0f);
}

// Eight purple copies around the main text: 3 x sqrt(2) pixels to the four sides, 3 pixels on
// the diagonals; the main text on top at the cast's place. Attach moves all nine.
TEST_F(OptionTextControlTest, AnOutlinedTextIsNineCopiesAroundTheMainText) {
    OptionOutlinedText t(nullptr, 0, layer_, "sysfont");
    EXPECT_FLOAT_EQ(t.Width(), 300.0f);
    EXPECT_FLOAT_EQ(t.Height(), 36.0f);
    t.SetMainColor(0xFFFFFFFFu);
    EXPECT_EQ(t.SetText(u"Radeon"), 6);
    const float d = 3.0f * std::sqrt(2.0f);
    const float expected[9][2] = {{-d, 0}, {d, 0}, {0, -d}, {0, d}, {-3, -3}, {-3, 3}, {3, -3}, {3, 3}, {0, 0}};
    for (size_t i = 0; i < 9; ++i) {
        const SystemTextDraw* draw = t.Control(i).Drawable();
        ASSERT_NE(draw, nullptr) << i;
        EXPECT_EQ(std::u16string(draw->Text()), u"Radeon") << i;
        EXPECT_NEAR(draw->Parameter().x, 800.0f + expected[i][0], 1e-4) << i;
        EXPECT_NEAR(draw->Parameter().y, 372.0f + expected[i][1], 1e-4) << i;
        EXPECT_EQ(draw->Parameter().color, i < 8 ? 0x5800B0FFu : 0xFFFFFFFFu) << i;
        EXPECT_EQ(draw->Layer(), 79) << i;
    }
    t.Attach(other_, "sysfont", 0);
    t.Update();
    EXPECT_NEAR(t.Control(8).Drawable()->Parameter().x, 100.0f, 1e-4);
    EXPECT_NEAR(t.Control(3).Drawable()->Parameter().y, 200.0f + d, 1e-4);
}

}  // namespace
}  // namespace gumo::menu::options

// Cast text boxes: what they read from a UI cast, the font and table names they derive, Apply,
// and the bounds of their texts and replacements.
#include "src/graphic/text/cast_text_box.h"

#include <gtest/gtest.h>

#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "tests/graphic/text/text_fixture.h"
#include "tests/graphic/tidewalk/test_util.h"

namespace gumo {
namespace {

using test::Written;

// Checks a text box against a small scene, two fonts and one message table that the fixture sets
// up. Each test gives a box a cast, file names or a direct text, and calls Apply where glyphs are
// wanted; Written then lists what the writer behind Manager holds. Font and text go in before
// Apply, because that is where an instant box lays out its glyphs. Cast t carries two usable
// alignments and one out of range, while bare has no user values.
const char* kScene =
    "scene s size 1920 1080\n"
    "layer l\n"
    "cast t image pos 300 400 size 200 40 color 11223380\n"
    "user font_type 1\n"
    "user font_align_h 2\n"
    "user font_align_v 1\n"
    "user font_align_nl 5\n"
    "cast bare image pos 10 20 size 8 8\n";

class CastTextBoxTest : public test::TextFileTest {
 protected:
  void SetUp() override {
    test::TextFileTest::SetUp();
    project_ = tidewalk_test::LoadText(kScene);
    // A scene that does not parse ends SetUp here, before the next line dereferences project_.
    ASSERT_TRUE(project_);
    layer_ = project_->FindScene("s")->FindLayer("l");
    ASSERT_TRUE(layer_);
    // Two fonts told apart by their box height, and the table beside them.
    auto glyphs = test::MeasuringGlyphs();
    // Box height 28 against the 20 of the F0 font lets a test tell from the line height which
    // archive was loaded.
    FontTableInfo tall = test::SmallGrid(1);
    tall.boxHeight = 28;
    Put("vosk/text/win_dialogue/net_result_F0Japanese.narc", test::FontArchive(glyphs));
    Put("vosk/text/win_dialogue/net_result_F1Japanese.narc",
        file::narc::Write({WriteFontTable(tall, glyphs), test::Page(256, 256)}, false));
    // Group 0 holds "BC" and "A", group 1 holds "D", so SetMessage(1, 0) selects "D".
    Put("vosk/text/win_dialogue/net_resultJapanese.mtx", test::Table({{u"BC", u"A"}, {u"D"}}));
  }
  // BindCast empties the handle it is given, so each test takes a new one into a local variable.
  TideWalkCastHandle Cast(const char* name) { return TideWalkCastHandle(layer_->FindCast(name)); }

  TideWalk::ProjectRef project_;
  TideWalk::LayerRef layer_;
};

TEST_F(CastTextBoxTest, BindCastReadsTheCast) {
  CastTextBox box(nullptr, 0, 30, false);
  auto cast = Cast("t");
  box.BindCast(cast, true);
  EXPECT_TRUE(cast.IsEmpty()) << "the caller's handle is emptied";
  EXPECT_TRUE(box.IsBound());
  EXPECT_EQ(box.FontType(), 1);
  EXPECT_EQ(box.AlignH(), 2u);
  EXPECT_EQ(box.AlignV(), 1u);
  EXPECT_EQ(box.AlignNewline(), 0u) << "5 is not an alignment: the field stays";
  EXPECT_FLOAT_EQ(box.PositionX(), 300);
  EXPECT_FLOAT_EQ(box.PositionY(), 400);
  EXPECT_EQ(box.Alpha(), 0x80);
  // Binding brings over the alpha but not red, green and blue: the Apply test below leaves this
  // call out and gets 0xFFFFFF80.
  box.ReadCastColor();
  EXPECT_EQ(box.Color(), 0x11223380u);
  EXPECT_EQ(box.Manager()->GetDrawLayer(), 30);

  CastTextBox bare(nullptr, 0, 30, false);
  auto other = Cast("bare");
  bare.BindCast(other, true);
  EXPECT_EQ(bare.FontType(), -1);
  // The readers return false both for a bound cast that lacks the value and, as below, for a box
  // with no cast.
  EXPECT_FALSE(bare.ReadAlignH());
  CastTextBox unbound(nullptr, 0, 30, false);
  EXPECT_FALSE(unbound.ReadAlignV());
}

TEST_F(CastTextBoxTest, FontAndTableNamesFromBaseAndSuffix) {
  CastTextBox box(nullptr, 0, 30, false);
  auto cast = Cast("t");
  box.BindCast(cast, true);
  // Font type 1 puts "_F1" between base and suffix, giving net_result_F1Japanese.narc. The table
  // name takes no font type, and its extension becomes .mtx.
  box.LoadFontAndText("vosk/text/win_dialogue/net_result", "Japanese.narc", true, nullptr);
  MessageManager* m = box.Manager();
  EXPECT_FLOAT_EQ(m->Writer()->GetLineHeightAlt(), 28) << "font type 1 from the cast";
  ASSERT_NE(m->GetMessageTable()->GetMessage(1, 0), nullptr) << "net_resultJapanese.mtx";
  // Without a cast the font type is 0; without the table flag only the given table is read.
  CastTextBox plain(nullptr, 0, 30, false);
  plain.LoadFontAndText("vosk/text/win_dialogue/net_result", "Japanese.narc", false, nullptr);
  EXPECT_EQ(plain.FontType(), 0);
  EXPECT_FLOAT_EQ(plain.Manager()->Writer()->GetLineHeightAlt(), 20);
  EXPECT_TRUE(plain.Manager()->GetMessageTable()->Empty());
  // No "." within the first 508 characters: nothing at all is loaded.
  CastTextBox none(nullptr, 0, 30, false);
  // The only dot comes from the suffix, after 600 letters, and so lies beyond the searched range.
  none.LoadFontAndText(std::string(600, 'a').c_str(), "Japanese.narc", true, nullptr);
  EXPECT_EQ(none.Manager()->Writer()->GetFont(), nullptr);
  EXPECT_TRUE(none.Manager()->GetMessageTable()->Empty());
}

TEST_F(CastTextBoxTest, ApplyPlacesAndAlignsAtTheCast) {
  CastTextBox box(nullptr, 0, 30, false);
  auto cast = Cast("t");
  box.BindCast(cast, true);
  box.LoadFontAndText("vosk/text/win_dialogue/net_result", "Japanese.narc", true, nullptr);
  box.SetMessage(0, 0);  // "BC": 50 pixels
  box.SetOffset(5, -7);
  box.Apply();
  EXPECT_TRUE(box.WasShown());
  const auto w = Written(*box.Manager()->Writer());
  ASSERT_EQ(w.size(), 2u) << "an instant box shows everything during Apply";
  // The cast at 300, 400 plus the offset 5, -7 gives 305, 393. The line is 50 wide, so its first
  // glyph starts at 255; half of 28 + 3 is 15.5, so its top is at 377.5.
  EXPECT_FLOAT_EQ(w[0].x, 305 - 50);           // right-aligned at the cast x plus the offset
  EXPECT_FLOAT_EQ(w[0].y, 393 - (28 + 3) / 2.0f);  // centred on one line
  EXPECT_EQ(w[0].color, 0xFFFFFF80u) << "colour with the cast's alpha";
  // A second Apply clears what was shown first.
  box.SetMessage(1, 0);
  box.Apply();
  const auto again = Written(*box.Manager()->Writer());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].code, u'D');
}

TEST_F(CastTextBoxTest, ApplyWithoutATextDoesNothing) {
  CastTextBox box(nullptr, 0, 30, false);
  box.Apply();
  EXPECT_FALSE(box.WasShown());
  // An explicit kNoMessage must count as no text, just like a box that was never given one.
  box.SetMessage(0, CastTextBox::kNoMessage);
  box.Apply();
  EXPECT_FALSE(box.WasShown());
  EXPECT_FALSE(box.Manager()->HasText());
}

TEST_F(CastTextBoxTest, TypewriterRevealsOverTheFrames) {
  CastTextBox box(nullptr, 0, 30, true);
  // The full archive name is passed here, so no cast or font type is involved, and the text comes
  // from SetTextString instead of a table.
  box.SetFontAndTable("vosk/text/win_dialogue/net_result_F0Japanese.narc", nullptr, 0);
  box.SetTextString(u"ABCD");
  box.Apply();
  MessageManager* m = box.Manager();
  EXPECT_EQ(Written(*m->Writer()).size(), 0u);
  std::vector<size_t> shown;
  for (int f = 0; f < 6; ++f) {
    m->Update();
    shown.push_back(Written(*m->Writer()).size());
  }
  // Apply shows nothing by itself; the first Update reveals a glyph and every second one after it
  // adds another, so six updates show three of the four.
  EXPECT_EQ(shown, (std::vector<size_t>{1, 1, 2, 2, 3, 3}));
}

TEST_F(CastTextBoxTest, DirectTextsAndReplacementsAreCut) {
  CastTextBox box(nullptr, 0, 30, false);
  const std::u16string longText(300, u'A');
  box.SetTextString(longText.c_str());
  EXPECT_EQ(std::u16string(box.DirectText()), longText.substr(0, 255));
  box.SetTextFormat("%s", std::string(600, 'B').c_str());
  EXPECT_EQ(std::u16string(box.DirectText()), std::u16string(255, u'B'));
  box.SetTextNumber(1234);
  EXPECT_EQ(std::u16string(box.DirectText()), u"1234");

  box.SetFontAndTable("vosk/text/win_dialogue/net_result_F0Japanese.narc", nullptr, 0);
  box.SetTextString(u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");  // 48 units
  // Replacement i puts one letter at index i, from 'B' at 0 to 'F' at 4, which turns the start of
  // the text into "BCDEF".
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(box.AddReplacementAtIndex(i, "%c", 'B' + i));
  EXPECT_FALSE(box.AddReplacementAtIndex(5, "Z")) << "a sixth replacement is ignored";
  EXPECT_EQ(box.ReplacementCount(), 5u);
  box.Apply();
  std::u16string shown;
  for (const auto& c : Written(*box.Manager()->Writer())) shown += c.code;
  EXPECT_EQ(shown.substr(0, 6), u"BCDEFA");
  // All five places are taken, so without this call the next replacement would be ignored. The
  // direct text stays, which is why the 'A' units show again after the second Apply.
  box.ClearReplacements();
  EXPECT_TRUE(box.AddReplacementAtIndex(0, "%s", std::string(40, 'C').c_str()));
  box.Apply();
  shown.clear();
  for (const auto& c : Written(*box.Manager()->Writer())) shown += c.code;
  EXPECT_EQ(shown.substr(0, 32), std::u16string(31, u'C') + u"A") << "cut at 31 units";
}

}  // namespace
}  // namespace gumo

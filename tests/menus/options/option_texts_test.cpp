// The options menu's text choices as tables: which message each tab, row and popup shows, and the
// marquee of a name too long for its place.
#include "menus/options/option_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "menus/options/options_menu.h"

namespace gumo::menu::options {
namespace {

TEST(OptionTexts, RowDescriptionsByTabAndRow) {
    struct Case {
        uint32_t tab;
        int32_t row;
        DescriptionState state;
        uint32_t expected;
    };
    DescriptionState plain;
    DescriptionState full = plain, borderless = plain;
    full.fullScreen = true;
    borderless.fullScreen = borderless.borderless = true;
    DescriptionState custom = plain, layoutB = plain, badMode = plain;
    custom.keyMode = 3;
    layoutB.keyMode = 1;
    badMode.keyMode = 7;
    DescriptionState pad17 = plain;
    pad17.padPreset = 17;
    const Case cases[] = {
        {kTabBasic, 0, plain, 15},      {kTabBasic, 1, plain, 13},      {kTabBasic, 2, plain, 14},
        {kTabBasic, 3, plain, 52},      {kTabBasic, 4, plain, 81},      {kTabBasic, 5, plain, 16},
        {kTabGraphics, 0, plain, 59},   {kTabGraphics, 1, plain, 61},   {kTabGraphics, 1, full, 60},
        {kTabGraphics, 1, borderless, 62}, {kTabGraphics, 2, plain, 63}, {kTabGraphics, 3, plain, 64},
        {kTabGraphics, 4, plain, 16},   {kTabInputDevice, 0, plain, 67}, {kTabInputDevice, 2, plain, 69},
        {kTabInputDevice, 3, plain, 16}, {kTabPadLayout, 0, plain, 26},  {kTabPadLayout, 0, pad17, 34},
        {kTabPadLayout, 1, plain, 16},  {kTabKeyboard, 0, plain, 71},   {kTabKeyboard, 0, layoutB, 72},
        {kTabKeyboard, 0, custom, 74},  {kTabKeyboard, 5, layoutB, 72}, {kTabKeyboard, 5, custom, 85},
        {kTabKeyboard, 1, custom, 85},  {kTabKeyboard, 21, custom, 85}, {kTabKeyboard, 22, plain, 16},
        {kTabKeyboard, 22, custom, 16}, {kTabKeyboard, 3, plain, 71},
        {kTabAudio, 0, plain, 77},      {kTabAudio, 3, plain, 80},      {kTabAudio, 4, plain, 16},
    };
    for (const Case& c : cases) {
        const int32_t rows = c.tab == kTabKeyboard ? 22 : static_cast<int32_t>(TabRowCount(c.tab));
        EXPECT_EQ(DescriptionIndex(c.tab, c.row, rows, c.state, 999), c.expected) << "tab " << c.tab << " row " << c.row;
    }
    // A keyboard mode outside 0-3 and a row outside the tab keep the last description.
    EXPECT_EQ(DescriptionIndex(kTabKeyboard, 0, 22, badMode, 40), 40u);
    EXPECT_EQ(DescriptionIndex(kTabBasic, -1, 5, plain, 41), 41u);
}

TEST(OptionTexts, TabsAndPopups) {
    const uint32_t tabs[kTabCount] = {39, 58, 66, 40, 70, 76};
    for (uint32_t t = 0; t < kTabCount; ++t) EXPECT_EQ(TabDescriptionIndex(t), tabs[t]);
    struct Case {
        uint32_t kind, expected;
    };
    const Case popups[] = {{kPopupDiscardChanges, 20}, {kPopupSaving, 21},     {kPopupSaved, 17},
                           {kPopupNoChanges, 22},      {kPopupConfirmReset, 38}, {kPopupKeepDisplay, 65},
                           {kPopupCaptureKey, 75},     {kPopupSaveFailed, 56},  {7, 20}};
    for (const Case& c : popups) EXPECT_EQ(PopupIndex(c.kind), c.expected) << c.kind;
}

// A name that fits is shown whole; one character more holds 60 frames, then moves one character
// every 20 frames over the name and its separator and starts over.
TEST(OptionTexts, MarqueeScrollsOnlyANameTooLongForItsPlace) {
    Marquee fits;
    for (int f = 0; f < 200; ++f) ASSERT_EQ(fits.Show(u"ABCDE", 5, u"   "), u"ABCDE");
    Marquee m;
    std::u16string shown;
    for (int f = 0; f < 59; ++f) shown = m.Show(u"ABCDEF", 5, u"   ");
    EXPECT_EQ(shown, u"ABCDE");                       // frames 1-59: held at the start
    EXPECT_EQ(m.Show(u"ABCDEF", 5, u"   "), u"BCDEF");  // frame 60: one character on
    for (int f = 0; f < 19; ++f) shown = m.Show(u"ABCDEF", 5, u"   ");
    EXPECT_EQ(shown, u"BCDEF");
    EXPECT_EQ(m.Show(u"ABCDEF", 5, u"   "), u"CDEF ");
    // Offset 9 (the name and its three spaces passed) shows the start again; the step past it
    // starts over with the long wait (frame 240).
    for (int f = 0; f < 20 * 7; ++f) shown = m.Show(u"ABCDEF", 5, u"   ");
    EXPECT_EQ(m.offset, 9);
    EXPECT_EQ(shown, u"ABCDE");
    for (int f = 0; f < 20; ++f) shown = m.Show(u"ABCDEF", 5, u"   ");
    EXPECT_EQ(m.offset, 0);
    EXPECT_EQ(m.wait, 60);
    EXPECT_EQ(shown, u"ABCDE");
}

TEST(OptionTexts, AMarqueeTextIsCutAt63Characters) {
    const std::u16string longName(80, u'x');
    Marquee m;
    EXPECT_EQ(m.Show(longName, 100, u"   ").size(), 63u);
}

// Lines of a description or popup: English breaks at spaces, Japanese between characters (two
// columns each), never before a closing mark; own line breaks kept; a long word stands alone.
TEST(OptionTexts, WrapTextBreaksEnglishAtSpacesAndJapaneseBetweenCharacters) {
    struct Case {
        const char* text;
        size_t columns;
        const char* expected;
    };
    const Case cases[] = {
        {"Pads vibrate during matches.", 12, "Pads vibrate\nduring\nmatches."},
        {"Pads vibrate during matches.", 28, "Pads vibrate during matches."},
        {"ab cdefghijklmn op", 5, "ab\ncdefghijklmn\nop"},
        {"Saved.\nNothing was changed.", 10, "Saved.\nNothing\nwas\nchanged."},
        {"保存しました。", 14, "保存しました。"},
        {"保存しました。", 12, "保存しまし\nた。"},
        {"対戦中にパッドが振動します。", 8, "対戦中に\nパッドが\n振動しま\nす。"},
        {"右：B、Y", 6, "右：\nB、Y"},
        {"Ver. 3", 4, "Ver.\n3"},
        {"", 10, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.columns), c.expected) << c.text << " / " << c.columns;
}

}  // namespace
}  // namespace gumo::menu::options

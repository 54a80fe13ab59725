// The choice between a message and a literal number for the rule items' values, and numbered
// messages.
#include <gtest/gtest.h>

#include "menus/pregame/message_text.h"

namespace gumo::menu::pregame {
namespace {

// Runs a table of kind and value pairs through ChooseValueText, then feeds NumberedMessage short
// UTF-16 strings holding the circle mark U+25CB. The two tests share no state, so a failure in one
// says nothing about the other.
TEST(PreGameValueText, EachValueKindChoosesItsMessageOrNumber) {
    struct Case {
        uint32_t kind;
        int32_t value;
        bool literal;
        uint16_t index;
        int32_t number;
    } cases[] = {
        {0, 7, true, 0, 7},        {0, 990, true, 0, 990},    {0, -1, false, 1, 0},      {0, -2, false, 5, 0},
        {1, 0, false, 3, 0},       {1, 1, false, 2, 0},       {1, 2, false, 0, 0},       {1, -1, false, 1, 0},
        {2, 0, false, 4, 0},       {2, 2, false, 6, 0},       {2, 3, false, 0, 0},       {3, 1, false, 8, 0},
        {3, -5, false, 0, 0},      {4, 0, true, 0, 60},       {4, 4, true, 0, 240},      {4, 9, true, 0, 60},
        {5, 6, true, 0, 10000000}, {5, 7, true, 0, 5000},     {9, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Values outside a kind's table are covered too: kind 4 with value 9 expects 60, the same
        // as value 0, and the unlisted kind 9 expects message 0.
        const ValueText v = ChooseValueText(c.kind, c.value);
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " value " << c.value);
        EXPECT_EQ(v.literal, c.literal);
        // A row's unused column holds 0 and is not compared, so a wrong index beside a literal
        // number would go unnoticed.
        if (c.literal) {
            EXPECT_EQ(v.number, c.number);
        } else {
            EXPECT_EQ(v.index, c.index);
        }
    }
}

TEST(PreGameValueText, NumberTakesThePlaceOfTheFirstCircle) {
    EXPECT_EQ(NumberedMessage(u"CPU \u25CB", 12), u"CPU 12");
    EXPECT_EQ(NumberedMessage(u"\u25CBP and \u25CB", 3), u"3P and \u25CB");
    EXPECT_EQ(NumberedMessage(u"no mark", 3), u"no mark");
    EXPECT_EQ(NumberedMessage(u"Team \u25CB\uF8FFrest", -1), u"Team -1");  // stops at the end code
    // A colour code's operand is never taken for the mark.
    const char16_t coloured[] = {0xF800, 0x25CB, u'x', 0x25CB, 0};
    // The unit after 0xF800 is copied unchanged, so the 5 lands on the fourth unit, not the
    // second.
    EXPECT_EQ(NumberedMessage(coloured, 5), (std::u16string{0xF800, 0x25CB, u'x', u'5'}));
    EXPECT_EQ(NumberedMessage(nullptr, 5), u"");
}

}  // namespace
}  // namespace gumo::menu::pregame

/*
 * Tests message tables from source text to plain copy. WriteMtx turns groups of strings into an
 * image, Relocate checks that image and takes it in, GetMessage returns a message by group and
 * index, and CopyMessagePlain strips the control codes from it. A refused image leaves the table
 * empty, so lookups then give null. ParseMessageSource is tested apart, on the text form with its
 * codes in braces.
 */
#include "src/system/text/mtx.h"

#include <gtest/gtest.h>

#include "src/system/core/bytes.h"

namespace gumo::message {
namespace {


// Message text up to its end code.
std::u16string Msg(const char16_t* s) {
    std::u16string out;
    // Makes a missing message differ from an empty one in the comparisons.
    if (!s) return u"<null>";
    for (; *s && *s != kCodeEnd; ++s) out.push_back(*s);
    return out;
}

TEST(Mtx, LookupsByGroupAndIndex) {
    ResText t;
    ASSERT_TRUE(t.Relocate(WriteMtx({{u"a", u"bb", u"ccc"}, {u"dddd"}})));
    const struct {
        uint32_t g, i;
        const char16_t* expect;
    } cases[] = {{0, 0, u"a"}, {0, 2, u"ccc"}, {1, 0, u"dddd"}, {1, 1, nullptr}, {2, 0, nullptr}, {0, 3, nullptr}};
    // The last three rows sit one past an end: index 1 in a group of one, group 2 of two, index 3
    // in a group of three.
    for (const auto& c : cases)
        EXPECT_EQ(Msg(t.GetMessage(c.g, c.i)), c.expect ? c.expect : u"<null>") << c.g << "," << c.i;
    EXPECT_EQ(t.GroupCount(), 2u);
    EXPECT_EQ(t.MessageCount(0), 3u);
    EXPECT_EQ(t.StoredGroupCount(), 2u);
}

TEST(Mtx, UnitsToTheEndOfTheImage) {
    ResText t;
    EXPECT_EQ(t.UnitsToEnd(u"x"), 0u);
    ASSERT_TRUE(t.Relocate(WriteMtx({{u"ab", u"c"}})));
    // The last message "c" + 0xF8FF ends the image: two units from it.
    EXPECT_EQ(t.UnitsToEnd(t.GetMessage(0, 1)), 2u);
    // Counted in 16-bit units: a, b, end code, c, end code.
    EXPECT_EQ(t.UnitsToEnd(t.GetMessage(0, 0)), 5u);
    const char16_t elsewhere[] = u"c";
    // The address decides, not the text: an equal string outside the image gives 0.
    EXPECT_EQ(t.UnitsToEnd(elsewhere), 0u);
}

TEST(Mtx, SecondImageReplacesTheFirst) {
    ResText t;
    ASSERT_TRUE(t.Relocate(WriteMtx({{u"one"}})));
    ASSERT_TRUE(t.Relocate(WriteMtx({{u"two", u"three"}})));
    EXPECT_EQ(Msg(t.GetMessage(0, 1)), u"three");
    // An empty image drops the old table too, so no message of the second image is left.
    t.Relocate({});
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.GetMessage(0, 0), nullptr);
}

TEST(Mtx, CopyMessagePlainCases) {
    const char16_t A = u'A', B = u'B', C = u'C';
    const struct {
        std::u16string msg;
        size_t cap;
        std::u16string expect;
        int result;
    } cases[] = {
        {{A, B, kCodeLineBreak, C, kCodeEnd}, 8, {A, B, u'\n', C}, 1},
        {{A, B, kCodeLineBreak, C, kCodeEnd}, 3, {A, B}, 0},
        {{A, kCodeColor, 3, B, kCodeEnd}, 8, {A, B}, 1},
        {{A, kCodePause, 30, kCodeSpeed, 2, kCodeSkip1, 1, kCodeSkip2, 9, B, kCodeEnd}, 8, {A, B}, 1},
        {{A, u'\n', B, kCodeNewPage, kCodeStop, kCodeDefaultColor, kCodeNothing, kCodeEnd}, 8, {A, B}, 1},
        {{A, B}, 1, {}, 0},
        {{A, kCodeColor}, 8, {A}, 1},  // an operand code at the very end stops there
        {{A, 0xF8AA, B}, 8, {A, B}, 1},
    };
    // The capacity includes the closing zero: with 3, AB fits, the line break does not, and the
    // result is 0 for a cut copy. The line-break code becomes a newline while a raw newline is
    // dropped. Codes with an operand take the next unit with them, so the 3 after kCodeColor is
    // not copied; an unknown code such as 0xF8AA goes alone.
    for (const auto& c : cases) {
        std::u16string msg = c.msg;
        msg.push_back(0);
        char16_t buf[16];
        // The filler makes a missing closing zero show up as extra characters in the comparison.
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(CopyMessagePlain(buf, c.cap, msg.data()), c.result);
        EXPECT_EQ(std::u16string(buf), c.expect);
    }
    char16_t buf[4] = {u'#'};
    // A null message counts as a failure but still leaves an empty string in the buffer.
    EXPECT_EQ(CopyMessagePlain(buf, 4, nullptr), 0);
    EXPECT_EQ(buf[0], 0);
}

TEST(Mtx, MalformedTablesAreRejected) {
    const auto good = WriteMtx({{u"a", u"b"}, {u"c"}});
    // Offsets: group table at 16 (2 groups), tables at 32 (3 entries), strings at 56.
    const struct {
        const char* name;
        size_t at;
        uint64_t value;
    } cases[] = {
        {"group table past end", 8, 1000},
        {"group table in header", 8, 0},
        {"first table before group table", 16, 8},
        {"first table past end", 16, 5000},
        {"table not a multiple", 16, 29},
        {"second table out of order", 24, 64},
        {"first string past end", 32, 4000},
        {"message before strings", 40, 16},
        {"message past end", 48, 4000},
        {"odd message offset", 40, 57},
    };
    // A row overwrites one 8-byte offset of a valid image: at 8 that of the group table, at 16 and
    // 24 those of the two tables, at 32, 40 and 48 those of the three messages. Offset 57 lies
    // among the strings but would split a 16-bit unit.
    for (const auto& c : cases) {
        auto f = good;
        bytes::PutLe64(&f[c.at], c.value);
        ResText t;
        std::string err;
        EXPECT_FALSE(t.Relocate(f, &err)) << c.name;
        EXPECT_TRUE(t.Empty()) << c.name;
        EXPECT_EQ(t.GetMessage(0, 0), nullptr) << c.name;
    }
    // Steps of 3 give odd and even lengths, so cuts also fall inside offsets and inside 16-bit
    // units. A cut image may be refused or accepted.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        ResText t;
        std::vector<uint8_t> f(good.begin(), good.begin() + static_cast<long>(cut));
        if (t.Relocate(f)) {
            // Whatever was accepted stays inside the buffer and terminated.
            char16_t buf[64];
            for (uint32_t g = 0; g < t.GroupCount(); ++g)
                for (uint32_t i = 0; i < t.MessageCount(g); ++i) CopyMessagePlain(buf, 64, t.GetMessage(g, i));
        }
    }
}

TEST(Mtx, UnterminatedLastMessageStopsAtTheImageEnd) {
    auto f = WriteMtx({{u"ab"}});
    f.resize(f.size() - 2);  // drop the end code
    ResText t;
    // A missing last end code is no reason to refuse the table; the image end closes the message,
    // and the copy counts as complete.
    ASSERT_TRUE(t.Relocate(f));
    char16_t buf[16];
    EXPECT_EQ(CopyMessagePlain(buf, 16, t.GetMessage(0, 0)), 1);
    EXPECT_EQ(std::u16string(buf), u"ab");
}

TEST(MtxSource, ParsesCodesAndGroups) {
    std::vector<std::vector<std::u16string>> g;
    std::string err;
    ASSERT_TRUE(ParseMessageSource("# comment\nHi{br}there\n{color 4}red{default}\n{}\n[group]\n\xC3\xA9{lb}{rb}{u3042}\n",
                                   &g, &err))
        << err;
    // Group 0 is open from the start and [group] begins the next one. The comment line adds no
    // message, but {} adds an empty one, which makes three in group 0.
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 3u);
    EXPECT_EQ(g[0][0], (std::u16string{u'H', u'i', kCodeLineBreak, u't', u'h', u'e', u'r', u'e'}));
    EXPECT_EQ(g[0][1], (std::u16string{kCodeColor, 4, u'r', u'e', u'd', kCodeDefaultColor}));
    EXPECT_EQ(g[0][2], u"");
    EXPECT_EQ(g[1][0], (std::u16string{0xE9, u'{', u'}', 0x3042}));
    // In order: an operand out of range, an unknown name, a brace left open and a missing operand.
    for (const char* bad : {"{color 16}\n", "{nope}\n", "{br\n", "{pause}\n"})
        EXPECT_FALSE(ParseMessageSource(bad, &g, &err)) << bad;
}

}  // namespace
}  // namespace gumo::message

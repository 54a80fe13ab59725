/*
 * Holds the core helpers to fixed expected values: checksums, random draws, packed and civil
 * dates, text copies, UTF conversion and a screen hit test. Where a limit is the subject, the
 * input sits on it or just past it, and the return value is checked together with what is left in
 * the buffer. The state behind SysRand and the screen mapping outlive a single call, so the tests
 * that depend on them set them first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/system/core/crc.h"
#include "src/system/core/date.h"
#include "src/system/core/random.h"
#include "src/system/core/screen.h"
#include "src/system/core/text.h"

namespace gumo {
namespace {

TEST(Crc, Anchors) {
    EXPECT_EQ(Crc32("abc", 3), 0xD9D5C2DBu);
    EXPECT_EQ(Crc16("abc", 3), 0xC2DB);
    EXPECT_EQ(Crc32("abc", 0), 0u);
    EXPECT_EQ(Crc32(nullptr, 5), 0u);
    static const uint8_t zeros[4096] = {};
    EXPECT_EQ(Crc32(zeros, sizeof zeros), 0xCEF82A97u);
    EXPECT_EQ(Crc16("common/loading.narc", 19), 0x61AC);
}

TEST(Crc, IncrementalMatchesOneShot) {
    const char* text = "common/loading.narc";
    Math::clsOOCrc32IEEE crc;
    crc.Update(text, 7);
    crc.Update(nullptr, 3);
    crc.Update(text + 7, std::strlen(text) - 7);
    uint8_t out[4] = {};
    // Three bytes cannot hold the 32-bit result. The refusal must leave the running value as it
    // was, because the next line asks for the same result again.
    EXPECT_FALSE(crc.Final(out, 3));
    ASSERT_TRUE(crc.Final(out, 4));
    // The result is stored low byte first. The last byte is widened before its shift because a
    // uint8_t promotes to int, where 0x80 or more shifted by 24 would reach the sign bit.
    const uint32_t v = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    EXPECT_EQ(v, Crc32(text, std::strlen(text)));
    crc.Reset();
    crc.Update("abc", 3);
    EXPECT_EQ(crc.Value(), 0xD9D5C2DBu);
}

TEST(Random, Anchors) {
    SysRandSetState(0);
    // A limit of 0 returns the plain high half of the new state: 2531011 >> 16 = 38.
    EXPECT_EQ(SysRand(0), 38u);
    EXPECT_EQ(SysRandGetState(), 2531011u);
    uint32_t s = 0;
    EXPECT_EQ(SysRandWithState(&s, 0), 38u);
    EXPECT_EQ(s, 2531011u);
    // A ranged draw maps the high half into [0, n).
    s = 0;
    EXPECT_EQ(SysRandWithState(&s, 1000), (38u * 1000u) >> 16);
    for (int i = 0; i < 1000; ++i) EXPECT_LT(SysRandWithState(&s, 7), 7u);
}

// The recurrence x := x * 1566083941 + 2531011 (mod 2^32) from 0, worked out apart from the code:
// states 2531011, 1906254514, 3539334397, 3878528404, 2901429799; draws are the high halves.
TEST(Random, FirstDrawsFromZero) {
    SysRandSetState(0);
    for (uint32_t want : {38u, 29087u, 54005u, 59181u, 44272u}) EXPECT_EQ(SysRand(0), want);
    EXPECT_EQ(SysRandGetState(), 2901429799u);
    uint32_t s = 2531011u;
    EXPECT_EQ(SysRandWithState(&s, 10), 4u);  // (29087 * 10) >> 16
}

TEST(PackedDate, Anchors) {
    const uint32_t w = PackDateTime(2026, 12, 13, 18, 5);
    // The word holds the year since 2000 from bit 20, the month from bit 16, the day from bit 11,
    // the hour from bit 6 and the minute in the low six bits: 26 << 20 | 12 << 16 | 13 << 11 | 18
    // << 6 | 5.
    EXPECT_EQ(w, 0x01AC6C85u);
    EXPECT_EQ(PackedYear(w), 26u);
    EXPECT_EQ(PackedMonth(w), 12u);
    EXPECT_EQ(PackedDay(w), 13u);
    EXPECT_EQ(PackedHour(w), 18u);
    EXPECT_EQ(PackedMinute(w), 5u);
    EXPECT_EQ(PackDate16(2026, 12, 13), (26 << 9) | (12 << 5) | 13);
}

TEST(PackedDate, KeepsCallerBits) {
    // The date takes the low 27 bits and the top five belong to the caller. The month field starts
    // as 0 here, so a month from 1 to 12 afterwards shows that a date was written.
    uint32_t w = 0xF8000000u | 0x3FFu;
    GetPackedDateTime(&w);
    EXPECT_EQ(w & 0xF8000000u, 0xF8000000u);
    EXPECT_GE(PackedMonth(w), 1u);
    EXPECT_LE(PackedMonth(w), 12u);
}

TEST(PackedDate, DaysAndFarness) {
    // Consecutive days differ by one, across a month end and a leap day.
    EXPECT_EQ(PackedDateToDays(PackDateTime(2024, 3, 1, 0, 0)) - PackedDateToDays(PackDateTime(2024, 2, 28, 0, 0)), 2);
    EXPECT_EQ(PackedDateToDays(PackDateTime(2025, 1, 1, 0, 0)) - PackedDateToDays(PackDateTime(2024, 12, 31, 0, 0)), 1);
    EXPECT_EQ(PackedDateToSeconds(PackDateTime(2024, 1, 2, 1, 1)) - PackedDateToSeconds(PackDateTime(2024, 1, 2, 0, 0)),
              3660);
    // In the third row 48 hours is under the limit of 100, yet dates two days apart still count as
    // far. The first row crosses midnight with a gap of only 2 hours and stays near, so a change
    // of day alone is not enough.
    struct Case {
        uint32_t a, b;
        int hours;
        bool far;
    } cases[] = {
        {PackDateTime(2026, 1, 10, 23, 0), PackDateTime(2026, 1, 11, 1, 0), 3, false},
        {PackDateTime(2026, 1, 10, 20, 0), PackDateTime(2026, 1, 11, 1, 0), 3, true},
        {PackDateTime(2026, 1, 10, 1, 0), PackDateTime(2026, 1, 12, 1, 0), 100, true},
        {PackDateTime(2026, 1, 10, 1, 0), PackDateTime(2026, 2, 10, 1, 0), 100, true},
        {PackDateTime(2026, 1, 10, 1, 0), PackDateTime(2026, 1, 10, 1, 59), 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPackedDateFar(c.a, c.b, c.hours), c.far);
}

TEST(DateTime, ArithmeticPathAndCivilDates) {
    int32_t y;
    uint32_t m, d;
    DaysToCivilDate(0, &y, &m, &d);
    EXPECT_EQ(y, 1970);
    EXPECT_EQ(m, 1u);
    EXPECT_EQ(d, 1u);
    DaysToCivilDate(19782, &y, &m, &d);  // 2024-02-29
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(d, 29u);
    DateTimeRecord r{};
    ToDateTime(kMissingTimeMs, &r);  // 1870-01-01 00:00 through the arithmetic path
    EXPECT_EQ(r.year, 1870);
    EXPECT_EQ(r.month, 1);
    EXPECT_EQ(r.day, 1);
    EXPECT_EQ(r.weekday, 6);  // a Saturday
    // Thirty and a half days give 31 while 11 hours give 0, so the count is neither cut off nor
    // always rounded up.
    EXPECT_EQ(DaysBetween(2026, 1, 1, 0, 0, 2026, 1, 31, 12, 0), 31);
    EXPECT_EQ(DaysBetween(2026, 1, 1, 0, 0, 2026, 1, 1, 11, 0), 0);
}

TEST(DateText, LocalizedDatesAndClock) {
    struct Case {
        uint32_t language;
        int style, year;
        const char* want;
    } cases[] = {
        {1, 0, 26, "12/13/26"},   {1, 1, 2026, "12/13/2026"}, {4, 0, 26, "13/12/26"},
        {6, 1, 2026, "13/12/2026"}, {5, 1, 2026, "13.12.2026"}, {0, 1, 2026, "2026/12/13"},
        {3, 0, 26, "26/12/13"},
    };
    char buf[32];
    for (const Case& c : cases) {
        FormatLocalizedDate(buf, sizeof buf, c.year, 12, 13, c.style, c.language);
        EXPECT_STREQ(buf, c.want) << c.language << " " << c.style;
    }
    // Sixty frames make a second and the last field is hundredths, cut off: 359999 is 99 minutes,
    // 59 seconds and 59 frames, and 59 * 100 / 60 = 98. From 360000, a full 100 minutes, the text
    // stays at its largest value.
    struct Clock {
        uint32_t frames;
        const char* want;
    } clocks[] = {{0, "00:00.00"}, {3661, "01:01.01"}, {359999, "99:59.98"}, {360000, "99:59.99"}, {~0u, "99:59.99"}};
    for (const Clock& c : clocks) {
        FormatFramesClock(buf, sizeof buf, c.frames);
        EXPECT_STREQ(buf, c.want) << c.frames;
    }
}

TEST(Text, BoundedCopies) {
    char small[4];
    EXPECT_EQ(StrCopy(small, sizeof small, "abcdef"), 3u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(StrCopyN(small, sizeof small, "abcdef", 2), 2u);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(StrCat(small, sizeof small, "xyz"), 3u);
    EXPECT_STREQ(small, "abx");
    char unterminated[3] = {'a', 'b', 'c'};
    // With no terminator within the 3 bytes, the last byte is overwritten to end the string;
    // nothing is appended and the length becomes 2.
    EXPECT_EQ(StrCat(unterminated, 3, "d"), 2u);
    EXPECT_EQ(unterminated[2], 0);
    EXPECT_EQ(FormatStringN(small, sizeof small, "%d", 12345), 0xFFFFFFFFu);
    EXPECT_EQ(FormatStringN(small, sizeof small, "%d", 123), 3u);
    char16_t w[8];
    EXPECT_EQ(FormatWideStringN(w, 8, "%s-%d", "\xE3\x81\x82", 7), 3u);
    EXPECT_EQ(std::u16string(w), u"\u3042-7");
}

TEST(Text, CopyWideWithEllipsis) {
    char16_t out[8];
    // Eight units hold six characters, the ellipsis and the terminator. True means that the text
    // was shortened.
    EXPECT_TRUE(CopyWideWithEllipsis(u"0123456789", 8, out));
    EXPECT_EQ(std::u16string(out), u"012345\u2026");
    EXPECT_FALSE(CopyWideWithEllipsis(u"012345", 8, out));
    EXPECT_EQ(std::u16string(out), u"012345");
    EXPECT_FALSE(CopyWideWithEllipsis(nullptr, 8, out));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(CopyWideWithEllipsis(u"", 8, out));
}

TEST(Text, FileExtension) {
    // The extension starts after the first dot of the last path component, and both slashes
    // separate components. So x.tar.gz gives tar.gz, and the dot in dir.x does not count.
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"a/b/c.narc", "narc"}, {"dir.x/file", ""}, {"x.tar.gz", "tar.gz"}, {"a\\b.c/d.e", "e"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(GetFileExtension(c.path), c.want) << c.path;
}

TEST(Utf, ConversionRules) {
    EXPECT_EQ(Utf8ToUtf16(std::string("a\xC3\xA9\xE3\x81\x82")), u"a\u00e9\u3042");
    EXPECT_EQ(Utf8ToUtf16(std::string("a\x80z")), u"az");          // lone continuation skipped
    EXPECT_EQ(Utf8ToUtf16(std::string("ab\xE3\x81")), u"ab");      // cut-off sequence stops
    EXPECT_EQ(Utf16ToUtf8(u"a\u00e9\u3042"), "a\xC3\xA9\xE3\x81\x82");
    // Surrogates are encoded one by one and come back unchanged.
    const std::u16string pair = u"\U0001F600";
    EXPECT_EQ(Utf16ToUtf8(pair).size(), 6u);
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(pair)), pair);
    // Bounded forms never split a character and always terminate.
    char out[4];
    EXPECT_EQ(Utf16ToUtf8(out, sizeof out, u"a\u3042"), 1u);
    EXPECT_STREQ(out, "a");
    char16_t wout[3];
    EXPECT_EQ(Utf8ToUtf16(wout, 3, "abcdef"), 2u);
    EXPECT_EQ(wout[2], 0);
}

// The strict pair, against the byte forms of the Unicode standard's encoding table.
TEST(Utf, StrictPairTakesAnyUtf8AndRefusesMalformedText) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } good[] = {
        {"", u""},
        {"a\xC3\xA9\xE2\x82\xAC", u"a\u00e9\u20ac"},
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},   // U+1F600
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},   // U+10FFFF
        {"\xEF\xBF\xBD", u"\ufffd"},
    };
    for (const auto& c : good) {
        std::u16string w;
        ASSERT_TRUE(DecodeUtf8(c.utf8, &w)) << c.utf8;
        EXPECT_EQ(w, c.utf16) << c.utf8;
        EXPECT_EQ(EncodeUtf8(w), c.utf8);
    }
    // In order: two overlong forms, an encoded surrogate, a value above U+10FFFF, a cut-off
    // sequence, a lone continuation byte, a byte that UTF-8 never uses, and a lead byte without
    // its continuation. The literal with FF is split because the hex escape would take the b as
    // another digit.
    for (const char* bad : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98",
                            "\x80", "a\xFF" "b", "\xC3("}) {
        std::u16string w = u"kept";
        EXPECT_FALSE(DecodeUtf8(bad, &w)) << bad;
        EXPECT_EQ(w, u"kept");
    }
    EXPECT_EQ(EncodeUtf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD" "a");  // a lone surrogate
}

TEST(Screen, HitTestRegions) {
    // The set is read as one run of 4-byte values: the default answer, the region count, then for
    // each region its answer, its corner count and an x, y pair per corner. The first region
    // therefore ends at byte 40.
    struct Set {
        uint32_t def = 7, count = 2;
        uint32_t v0 = 1, n0 = 3;
        float tri[6] = {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.5f};  // lower-left corner triangle
        uint32_t v1 = 2, n1 = 4;
        float quad[8] = {0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f};
    } set;
    SetScreenMapping(0, 0, 1920, 1080);
    // Pixel 100, 100 maps to about 0.05, 0.09, inside the triangle, and 1800, 1000 to about 0.94,
    // 0.93, inside the square. 1800, 100 lies in neither and gets the default.
    EXPECT_EQ(HitTestRegions(&set, sizeof set, 100, 100), 1u);
    EXPECT_EQ(HitTestRegions(&set, sizeof set, 1800, 1000), 2u);
    EXPECT_EQ(HitTestRegions(&set, sizeof set, 1800, 100), 7u);
    EXPECT_EQ(HitTestRegions(nullptr, 0, 1, 1), 0u);
    EXPECT_EQ(HitTestRegions(&set, 40, 1800, 1000), 7u);  // cut-off second region: default
    SetScreenMapping(100, 0, 960, 540);
    EXPECT_FLOAT_EQ(NormalizeScreenX(580), 0.5f);
    SetScreenMapping(0, 0, 1920, 1080);
}

}  // namespace
}  // namespace gumo

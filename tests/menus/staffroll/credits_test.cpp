// The staff roll's model: the timetable worked out by hand, the credit line grammar, the strip and
// the credits table reader on tables written with the message table writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/staffroll/staff_roll_credits.h"
#include "menus/staffroll/staff_roll_schedule.h"
#include "src/system/text/mtx.h"

namespace gumo::staffroll {
namespace {

// ---- timetable ----

// Title 460, plate in 30, left in 40, fade in 30, fade out 30 (the generated scene's lengths):
// t0 = 120, t1 = 300, start = max(150, 330) = 330, step = 13290 / 13 = 1022.
TEST(StaffRollSchedule, WorkedOutByHand) {
    const Schedule s = BuildSchedule({460, 30, 40, 30, 30});
    EXPECT_EQ(s.firstReveal, 120u);
    EXPECT_EQ(s.plate, 300u);
    EXPECT_EQ(s.namesStart, 300u);
    EXPECT_EQ(s.start, 330u);
    EXPECT_EQ(s.step, 1022u);
    EXPECT_EQ(s.reveal[0], 450u);
    EXPECT_EQ(s.rightIn[0], 470u);
    EXPECT_EQ(s.end[0], 1352u);
    EXPECT_EQ(s.cover[0], 1322u);
    EXPECT_EQ(s.leftIn[0], 1292u);
    EXPECT_EQ(s.reveal[12], 330u + 12 * 1022 + 120);
    EXPECT_EQ(s.end[12], 330u + 13 * 1022);
    // Background 3 is segment 12: the credits end with segment 11.
    EXPECT_EQ(s.namesDuration, 330u + 12 * 1022 - 300);
    EXPECT_EQ(s.thankYou, 330u + 12 * 1022 + 135);
}

// Lengths that wrapped the times round (a title shorter than 340 frames, animations longer than
// the show): every time stays near the show's own range and in order, the credits take a frame.
TEST(StaffRollSchedule, NeverWraps) {
    const AnimationLengths cases[] = {
        {0, 0, 0, 0, 0},           {100, 30, 40, 30, 30},     {339, 30, 40, 30, 30},
        {65535, 30, 40, 30, 30},   {460, 65535, 65535, 65535, 65535}, {65535, 65535, 65535, 65535, 65535},
    };
    for (const AnimationLengths& l : cases) {
        const Schedule s = BuildSchedule(l);
        const uint32_t bound = 2 * 65535 + Schedule::kEnd;
        EXPECT_LE(s.firstReveal, s.plate);
        EXPECT_LE(s.start, bound);
        EXPECT_GE(s.namesDuration, 1u);
        EXPECT_LE(s.namesDuration, bound);
        for (uint32_t i = 0; i < kSegments; ++i) {
            EXPECT_LE(s.reveal[i], bound) << "segment " << i;
            EXPECT_LE(s.cover[i], s.end[i]);
            EXPECT_LE(s.leftIn[i], s.cover[i] + 10);
            if (i > 0) { EXPECT_LE(s.end[i - 1], s.end[i]); }
        }
    }
    // A title of 100 frames: reveal and plate at 0; start = max(30, 30).
    const Schedule s = BuildSchedule({100, 30, 40, 30, 30});
    EXPECT_EQ(s.firstReveal, 0u);
    EXPECT_EQ(s.plate, 0u);
    EXPECT_EQ(s.step, (13620u - 30) / 13);
    // Animations that push the start past the end: segments of length 0, all at the start.
    const Schedule late = BuildSchedule({65535, 30, 40, 30, 30});
    EXPECT_EQ(late.step, 0u);
    EXPECT_EQ(late.end[12], late.start);
}

// ---- grammar ----

TEST(StaffRollCredits, LineGrammar) {
    struct Case {
        std::u16string line;
        CreditKind kind;
        uint32_t column, image;
    };
    const Case cases[] = {
        {u"", CreditKind::kEmpty, 0, 0},
        {u"\tAnna", CreditKind::kName, 0, 0},
        {u"Programming", CreditKind::kHeading, 0, 0},
        {u"@@\tThe team", CreditKind::kName, 1, 0},
        {u"##\tRight", CreditKind::kName, 2, 0},
        {u"@@Centred heading", CreditKind::kHeading, 1, 0},
        {u"@@", CreditKind::kName, 1, 0},
        {u"[logo 1]", CreditKind::kImage, 0, 1},
        {u"[x2y7]", CreditKind::kImage, 0, 2},
        {u"[no digit]", CreditKind::kHeading, 0, 0},
        {u"[0]", CreditKind::kHeading, 0, 0},
        {u"#single", CreditKind::kHeading, 0, 0},
        {u"@@[2]", CreditKind::kHeading, 1, 0},  // the image test looks at the line's first character
    };
    for (const Case& c : cases) {
        const CreditLine parsed = ParseCreditLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(parsed.column, c.column) << std::string(c.line.begin(), c.line.end());
        EXPECT_EQ(parsed.image, c.image) << std::string(c.line.begin(), c.line.end());
    }
}

TEST(StaffRollCredits, LineText) {
    EXPECT_EQ(BuildCreditText(u"\tAnna", 1), u"Anna");
    EXPECT_EQ(BuildCreditText(u"@@\t#@Team", 1), u"Team");
    EXPECT_EQ(BuildCreditText(u"#@#Lead", 2), u"Lead");
    EXPECT_EQ(BuildCreditText(u"\tA\u30FBB", 1), u"A\u30FBB");
    EXPECT_EQ(BuildCreditText(u"\tA\u30FBB", 2), u"A \u2219 B");
    EXPECT_EQ(BuildCreditText(u"\tA\u30FBB\u30FB", 3), u"A \u2219 B \u2219 ");
    EXPECT_EQ(BuildCreditText(u"\tA\u30FBB", 4), u"A\u2025B");
}

// Line height 10; image 1 is 64.7 pixels tall, image 2 101, others missing. Worked out by hand:
// y advances 10 per text or blank line and by the image height (truncated) for an image.
TEST(StaffRollCredits, StripPositions) {
    const std::vector<std::u16string> lines = {u"", u"", u"Heading", u"\tName", u"", u"[1]", u"[2]", u"[3]",
                                               u"@@\tEnd", u"", u""};
    const CreditStrip strip = BuildCreditStrip(lines, 10, [](uint32_t image) {
        return image == 1 ? 64.7f : image == 2 ? 101.0f : -1.0f;
    });
    ASSERT_EQ(strip.entries.size(), 5u);
    const float expected[][3] = {
        {20, 1110, 0},            // heading
        {30, 1120, 0},            // name
        {50, 50 + 64 + 1080, 0},  // image 1
        {114, 114 + 101 + 1080, 114 + 50 + 540},  // image 2 stops with its centre in the middle
        {225, 1315, 0},           // "[3]" was a blank line of 10: 215 + 10
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(strip.entries[i].startY, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(strip.entries[i].endY, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(strip.entries[i].stopY, expected[i][2]) << i;
    }
    EXPECT_EQ(strip.entries[4].column, 1u);
    EXPECT_EQ(strip.entries[4].line, 8u);
    // The trailing blanks add nothing.
    EXPECT_FLOAT_EQ(strip.length, 1315);
    EXPECT_TRUE(BuildCreditStrip({u"", u""}, 10, nullptr).entries.empty());
    EXPECT_FLOAT_EQ(BuildCreditStrip({u"", u""}, 10, nullptr).length, 0);
}

// ---- table reader ----

TEST(StaffRollCredits, ReadsTheFirstGroupOfATable) {
    const std::vector<uint8_t> image = message::WriteMtx({{u"", u"Heading", u"\tName"}, {u"ignored"}});
    std::vector<std::u16string> lines;
    std::string error;
    ASSERT_TRUE(ReadCreditsTable(image, &lines, &error)) << error;
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"", u"Heading", u"\tName"}));
}

TEST(StaffRollCredits, RefusesBadTables) {
    std::vector<std::u16string> lines = {u"stale"};
    std::string error;
    EXPECT_FALSE(ReadCreditsTable({1, 2, 3}, &lines, &error));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(ReadCreditsTable({}, &lines, &error));
    const std::vector<std::u16string> tooMany(kMaxCreditLines + 1, u"\tx");
    EXPECT_FALSE(ReadCreditsTable(message::WriteMtx({tooMany}), &lines, &error));
    EXPECT_NE(error.find("4097"), std::string::npos) << error;
    const std::vector<std::u16string> most(kMaxCreditLines, u"\tx");
    EXPECT_TRUE(ReadCreditsTable(message::WriteMtx({most}), &lines, &error)) << error;
    EXPECT_EQ(lines.size(), kMaxCreditLines);
}

TEST(StaffRollCredits, CutsLongLines) {
    const std::u16string longLine(700, u'x');
    std::vector<std::u16string> lines;
    std::string error;
    ASSERT_TRUE(ReadCreditsTable(message::WriteMtx({{longLine, u"\tok"}}), &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), kMaxLineUnits);
    EXPECT_EQ(lines[1], u"\tok");
}

TEST(StaffRollCredits, SourceLines) {
    std::vector<std::u16string> lines;
    std::string error;
    ASSERT_TRUE(ParseCreditsSource("// comment\n\nHeading\r\n\tName\n@@\tEnd\n", &lines, &error)) << error;
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"", u"Heading", u"\tName", u"@@\tEnd"}));
    EXPECT_FALSE(ParseCreditsSource(std::string(600, 'x'), &lines, &error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace gumo::staffroll

/*
 * Checks the chain pattern file from both ends. A small set built in memory goes through the
 * writer and back through the loader, damaged copies of its bytes must be refused, and the text
 * form is parsed from good and bad input. The shipped files are then loaded and their patterns
 * played through the chain simulator, which must report the chain number each pattern is filed
 * under. Queries carry data only after a successful Load; a refused one leaves an object that
 * answers 0.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "src/game/rules/fever/pattern_file.h"
#include "tools/chains/chains.h"

namespace {

using namespace Gumo::ChainSeed;

// The path is relative to the working directory. A file that cannot be opened gives an empty
// vector, which Load refuses, so a wrong directory shows up as a failed test.
std::vector<uint8_t> ReadAsset(const std::string& rel) {
    std::ifstream in("gameAsset/steam/gameAsset/" + rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Patterns are numbered from first, so the two lists are patterns 3 and 4, with one and three
// variants. Cells run row by row: in {1, 2, 3, 0} at width 2, the 3 is column 0, row 1. The
// damaged-file cases patch bytes of this set, so a change of its shape moves their positions.
PatternSet SmallSet() {
    PatternSet set;
    set.first = 3;
    set.width = 2;
    set.height = 2;
    set.colours = 3;
    set.patterns = {{{1, 0, {1, 2, 3, 0}}},
                    {{0, 1, {0, 0, 2, 2}}, {1, 1, {3, 0, 1, 1}}, {0, 0, {1, 1, 1, 0}}}};
    return set;
}

TEST(ChainSeedFile, WriterAndReaderAgree) {
    PatternFile file;
    std::string error;
    ASSERT_TRUE(file.Load(Write(SmallSet()), 3, &error)) << error;
    EXPECT_EQ(file.First(), 3);
    EXPECT_EQ(file.Last(), 4);
    EXPECT_EQ(file.VariantCount(4), 3);
    EXPECT_EQ(file.Cell(3, 0, 0, 0), 1);
    EXPECT_EQ(file.Cell(3, 0, 1, 0), 2);
    EXPECT_EQ(file.Cell(3, 0, 0, 1), 3);
    EXPECT_EQ(file.Cell(4, 1, 0, 0), 3);
    EXPECT_EQ(file.Cell(4, 1, 1, 1), 1);
    // No key cell of a 2 x 2 pattern can be at 9, so an output left unwritten fails the checks
    // below.
    uint8_t c = 9, r = 9;
    ASSERT_TRUE(file.KeyCell(4, 1, &c, &r));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
}

TEST(ChainSeedFile, NumbersAndVariantsClampToWhatTheFileHolds) {
    PatternFile file;
    ASSERT_TRUE(file.Load(Write(SmallSet()), 3, nullptr));
    EXPECT_EQ(file.VariantCount(0), 1);    // below the first: the first pattern
    EXPECT_EQ(file.VariantCount(200), 3);  // above the last: the last pattern
    EXPECT_EQ(file.Cell(4, 7, 0, 0), 1);   // variant 7 of 3 reads variant 2
    EXPECT_EQ(file.Cell(4, 7, 1, 1), 0);
    EXPECT_EQ(file.Cell(3, 0, 2, 0), 0);   // outside the pattern
    EXPECT_EQ(file.Cell(3, 0, 0, -1), 0);
}

TEST(ChainSeedFile, BrokenFilesAreRefusedWithAMessage) {
    const std::vector<uint8_t> good = Write(SmallSet());
    struct Case { const char* what; std::vector<uint8_t> bytes; uint8_t maxCell; };
    // Damages one byte in a fresh copy. Bytes 0 to 3 hold first, last, width and height; a
    // four-byte little-endian offset per pattern follows, at 4 and 8. At a pattern's offset stand
    // the variant count and the stride, and its first key column and row come four and five bytes
    // in.
    auto with = [&](size_t at, uint8_t value) { auto b = good; b[at] = value; return b; };
    const uint32_t second = good[8];  // offset of pattern 4 (low byte is enough here)
    std::vector<Case> cases = {
        {"empty", {}, 3},
        {"header only", {3, 4, 2, 2}, 3},
        {"first above last", with(0, 5), 3},
        {"odd width", with(2, 3), 3},
        {"zero width", with(2, 0), 3},
        {"zero height", with(3, 0), 3},
        {"offset into the table", with(4, 2), 3},
        {"offset past the end", with(7, 0x80), 3},
        {"no variants", with(second, 0), 3},
        {"more variants than bytes", with(second, 4), 3},
        {"stride shorter than a record", with(second + 1, 3), 3},
        {"key column outside", with(second + 4, 2), 3},
        {"key row outside", with(second + 5, 2), 3},
        {"cell above the colour count", good, 2},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1), 3},
    };
    for (const Case& c : cases) {
        PatternFile file;
        std::string error;
        EXPECT_FALSE(file.Load(c.bytes, c.maxCell, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(file.IsLoaded()) << c.what;
        // A loaded file clamps the number and would answer at least 1 here, so 0 shows that
        // nothing of the refused file is served.
        EXPECT_EQ(file.VariantCount(3), 0) << c.what;
        EXPECT_EQ(file.Cell(3, 0, 0, 0), 0) << c.what;
    }
}

// The refused texts, in order: a cell of 4 with 3 colours, pattern 5 straight after 3, one row
// where the height is 2, and key column 2 in a width of 2.
TEST(ChainSeedFile, TextFormErrorsNameTheLine) {
    PatternSet set;
    std::string error;
    EXPECT_TRUE(ParseText("colours 3\nwidth 2\nheight 1\npattern 3\nvariant 0 0\n1.\n", &set, &error)) << error;
    EXPECT_FALSE(ParseText("colours 3\nwidth 2\nheight 1\npattern 3\nvariant 0 0\n14\n", &set, &error));
    EXPECT_NE(error.find("line 6"), std::string::npos) << error;
    EXPECT_FALSE(ParseText("colours 3\nwidth 2\nheight 1\npattern 3\nvariant 0 0\n1.\npattern 5\n", &set, &error));
    EXPECT_FALSE(ParseText("colours 3\nwidth 2\nheight 2\npattern 3\nvariant 0 0\n1.\n", &set, &error));
    EXPECT_FALSE(ParseText("colours 3\nwidth 2\nheight 1\npattern 3\nvariant 2 0\n1.\n", &set, &error));
}

// Each shipped pattern, laid into an empty field as it lands there, rests without firing; a piece
// of the key cell's colour put on top of the key cell then sets off exactly the pattern's chain.
class ShippedPatterns : public testing::TestWithParam<int> {};

TEST_P(ShippedPatterns, EveryPatternFiresTheChainItStandsFor) {
    const int colours = GetParam();
    PatternFile file;
    std::string error;
    // The colour count is also the highest cell value Load accepts, which keeps the index into
    // kLetters within its six characters.
    ASSERT_TRUE(file.Load(ReadAsset("chain_seed/drop" + std::to_string(colours) + ".dat"), uint8_t(colours), &error))
        << error;
    // The simulator line is built as 13 rows of 6, so other sizes must stop the test before any
    // indexing.
    ASSERT_EQ(file.Width(), 6);
    ASSERT_EQ(file.Height(), 12);
    ASSERT_EQ(file.First(), 3);
    ASSERT_EQ(file.Last(), 15);
    const char kLetters[] = ".RGBYP";
    for (int chain = 3; chain <= 15; ++chain) {
        ASSERT_GE(file.VariantCount(uint8_t(chain)), 1);
        for (int v = 0; v < file.VariantCount(uint8_t(chain)); ++v) {
            SCOPED_TRACE("colours " + std::to_string(colours) + " pattern " + std::to_string(chain) + " variant " +
                         std::to_string(v));
            std::string line(78, '.');  // line row 0 is the hidden row; pattern row r is line row r + 1
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < 6; ++c) line[size_t((r + 1) * 6 + c)] = kLetters[file.Cell(uint8_t(chain), uint8_t(v), c, r)];
            // Columns must already rest: no empty cell under a piece.
            for (int c = 0; c < 6; ++c)
                for (int r = 1; r < 12; ++r)
                    ASSERT_FALSE(file.Cell(uint8_t(chain), uint8_t(v), c, r) == 0 &&
                                 file.Cell(uint8_t(chain), uint8_t(v), c, r - 1) != 0);
            Gumo::Chains::Outcome alone;
            ASSERT_TRUE(Gumo::Chains::RunFieldLine(line, &alone, &error)) << error;
            EXPECT_EQ(alone.chains, 0u);
            uint8_t kc = 0, kr = 0;
            ASSERT_TRUE(file.KeyCell(uint8_t(chain), uint8_t(v), &kc, &kr));
            const uint8_t key = file.Cell(uint8_t(chain), uint8_t(v), kc, kr);
            ASSERT_NE(key, 0);
            ASSERT_EQ(file.Cell(uint8_t(chain), uint8_t(v), kc, kr - 1), 0);  // the trigger goes on top
            // Pattern row kr is line row kr + 1, so index kr * 6 + kc is the cell directly above
            // the key cell. A key in row 0 puts the trigger in the hidden row.
            line[size_t(kr * 6 + kc)] = kLetters[key];
            Gumo::Chains::Outcome fired;
            ASSERT_TRUE(Gumo::Chains::RunFieldLine(line, &fired, &error)) << error;
            EXPECT_EQ(fired.chains, uint32_t(chain));
        }
    }
}

// Each value picks its file, so 3 loads drop3.dat.
INSTANTIATE_TEST_SUITE_P(Colours, ShippedPatterns, testing::Values(3, 4, 5));

}  // namespace

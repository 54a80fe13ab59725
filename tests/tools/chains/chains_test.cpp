#include "tools/chains/chains.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/game/rules/field/field.h"

namespace Gumo::Chains {
namespace {

// Rows from the bottom up, each 6 characters; the line holds rows 2..14 from the top.
std::string Grid(std::vector<std::string> bottomUp) {
  std::string line(78, '.');
  for (size_t i = 0; i < bottomUp.size() && i < 13; ++i) line.replace((12 - i) * 6, 6, bottomUp[i]);
  return line;
}

struct Case {
  const char* name;
  std::vector<std::string> rows;
  Outcome expected;
};

// The field's hand-made cases, run through a real player in a headless match.
const Case kCases[] = {
    {"one_chain", {"RRRR..", "G....."}, {1, 40, 0}},
    {"two_chain", {"GRRRR.", "GY....", ".G....", ".G...."}, {2, 360, 5}},
    {"four_chain", {"RRGBYP", "RGBY..", "RGBY..", "GBY..."}, {4, 2280, 32}},
    {"two_colours", {"RRRRGG", "P...GG"}, {1, 240, 3}},
    {"garbage_next_to_group", {"RRRRO.", "OO...P"}, {1, 40, 0}},
    {"group_reaching_hidden_row",
     {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "RBYGBY",
      "RYGBYG", "RGBYGB", "R....."},
     {0, 0, 0}},
    {"group_in_top_rows",
     {"GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "YGBYGB", "GBYGBY", "BYGBYG", "RGBYGB", "RBYGBY",
      "RYGBYG", "RGBYGB"},
     {1, 40, 0}},
};

TEST(GumoChains, HandMadeFieldsThroughTheRealPlayer) {
  for (const Case& c : kCases) {
    Outcome o;
    std::string error;
    ASSERT_TRUE(RunFieldLine(Grid(c.rows), &o, &error)) << c.name << ": " << error;
    EXPECT_EQ(o.chains, c.expected.chains) << c.name;
    EXPECT_EQ(o.score, c.expected.score) << c.name;
    EXPECT_EQ(o.garbage, c.expected.garbage) << c.name;
  }
}

TEST(GumoChains, OneMatchServesFieldAfterField) {
  // The tool keeps one match for all its lines: every field, a topped-out one included, is played
  // as in a match of its own, twice over in turn.
  Resolver resolver(Engine::kField);
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : kCases) {
      uint32_t kinds[78];
      std::string error;
      ASSERT_TRUE(Field::ParseFieldLine(Grid(c.rows), kinds, &error)) << c.name;
      Outcome o;
      ASSERT_TRUE(resolver.Resolve(kinds, &o, &error)) << c.name << ": " << error;
      EXPECT_EQ(o.chains, c.expected.chains) << c.name;
      EXPECT_EQ(o.score, c.expected.score) << c.name;
      EXPECT_EQ(o.garbage, c.expected.garbage) << c.name;
    }
  }
}

TEST(GumoChains, FloatingPiecesSettleFirst) {
  // Four reds spread over rows with gaps fall together and erase.
  std::string line(78, '.');
  line[0] = 'R';        // hidden row, column 1
  line[6 * 4] = 'R';    // row 6
  line[6 * 8] = 'R';    // row 10
  line[6 * 12] = 'R';   // bottom row
  Outcome o;
  std::string error;
  ASSERT_TRUE(RunFieldLine(line, &o, &error)) << error;
  EXPECT_EQ(o.chains, 1u);
}

TEST(GumoChains, MalformedLinesAreRejected) {
  Outcome o;
  std::string error;
  EXPECT_FALSE(RunFieldLine("RRRR", &o, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(RunFieldLine(std::string(77, '.') + "X", &o, &error));
}

}  // namespace
}  // namespace Gumo::Chains

// The painter of generated textures: what each statement puts where, and refusals.
#include <gtest/gtest.h>

#include "tools/uibuild/paint.h"

namespace {

using gumo::uibuild::Canvas;
using gumo::uibuild::Paint;

// Packs a texel with red in the top byte and alpha in the lowest, the digit order of the colours
// in the statements, so a probe can be written exactly like the text that painted it.
uint32_t At(const Canvas& c, int x, int y) {
  const uint8_t* p = &c.rgba[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(Paint, Statements) {
  struct Probe {
    int x, y;
    uint32_t rgba;
  };
  // Far edges are exclusive: a rect at 2 with width 4 fills columns 2 to 5, and column 6 stays 0.
  // A gradient reaches its second colour on the last row: row 5 of 16 is 5/15, and a third of 255
  // is 85, or 0x55.
  struct Case {
    const char* statement;
    std::vector<Probe> probes;
  } cases[] = {
      {"fill 10203040", {{0, 0, 0x10203040}, {15, 15, 0x10203040}}},
      {"rect 2 3 4 5 ff0000ff", {{2, 3, 0xFF0000FF}, {5, 7, 0xFF0000FF}, {6, 3, 0}, {2, 8, 0}, {1, 3, 0}}},
      {"rect -100 -100 1e30 1e30 00ff00ff", {{0, 0, 0x00FF00FF}, {15, 15, 0x00FF00FF}}},
      {"disc 8 8 3 0000ffff", {{8, 8, 0x0000FFFF}, {8, 11, 0}, {4, 8, 0}}},
      {"vgrad 000000ff ffffffff", {{3, 0, 0x000000FF}, {3, 15, 0xFFFFFFFF}, {0, 5, 0x555555FF}}},
      {"hgrad 000000ff ff0000ff", {{15, 9, 0xFF0000FF}, {0, 9, 0x000000FF}}},
      // Laid over a transparent canvas: inside opaque, the corner cut away, the edge partly covered.
      {"rrect 0 0 16 16 6 ffffffff", {{8, 8, 0xFFFFFFFF}, {0, 0, 0}}},
      {"frame 0 0 16 16 0 2 ffffffff", {{0, 8, 0xFFFFFFFF}, {1, 8, 0xFFFFFFFF}, {2, 8, 0}, {8, 8, 0}}},
      {"ring 8 8 8 2 ffffffff", {{8, 1, 0xFFFFFFFF}, {8, 8, 0}}},
      {"soft 8 8 8 ffffffff", {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Canvas canvas(16, 16);
    std::string error;
    ASSERT_TRUE(Paint(&canvas, c.statement, &error)) << c.statement << ": " << error;
    for (const Probe& p : c.probes)
      EXPECT_EQ(At(canvas, p.x, p.y), p.rgba) << c.statement << " at " << p.x << "," << p.y;
  }
  // Coverage: half a texel of a rectangle's edge is half its alpha, laid over what is there.
  Canvas edge(4, 4);
  // The rectangle ends at x 1.5, so texel 1 is half covered and 255 x 0.5 becomes alpha 0x80. Red
  // stays 0xFF because the transparent canvas below must not darken it. The error pointer may be
  // null.
  ASSERT_TRUE(Paint(&edge, "rrect 0 0 1.5 4 0 ff0000ff", nullptr));
  EXPECT_EQ(At(edge, 1, 1), 0xFF000080u);
  // This layer covers texel 1 fully but carries alpha 0x80 itself, so red still shows through and
  // the combined alpha comes to about three quarters.
  ASSERT_TRUE(Paint(&edge, "rrect 1 0 1 4 0 0000ff80", nullptr));
  uint32_t over = At(edge, 1, 1);
  EXPECT_GT(over & 0xFF, 0x80u) << "alpha grows where layers overlap";
  EXPECT_LT(over >> 24, 0xFFu) << "the blue shows over the red";
}

TEST(Paint, RefusesMalformedStatements) {
  for (const char* bad : {"", "fill", "fill 12345", "fill zz203040", "rect 1 2 3 ff0000ff", "tri 0 0 1 1 ff0000ff",
                          "vgrad 000000ff", "rect 1 2 3 x ff0000ff", "rect 1 2 3 nan ff0000ff", "blob 1 ff0000ff"}) {
    Canvas canvas(4, 4);
    std::string error;
    // A refusal has two parts: the false result and a message for whoever wrote the statement.
    EXPECT_FALSE(Paint(&canvas, bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace

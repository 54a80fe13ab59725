// The drill guides' rules on hand-made field pictures: target marks met, left and missed, the
// reference picture that a check does not renew, frames hit by filling their cells, and what the
// guide text shows for pairs, three- and four-piece shapes and the big piece.
#include <gtest/gtest.h>

#include "lesson/guide_overlays.h"
#include "src/game/rules/player/color_buf.h"

namespace Gumo::Lesson {
namespace {

// Cell i: column i % 6 and row i / 6 from the top of the 6 x 12 visible field.
constexpr int Cell(int column, int row) { return column + row * 6; }

TEST(GuideMarks, ChecksAgainstTheStoredPicture) {
  GuideMarks marks(nullptr);
  GuideCells field{}, marksIn{};
  EXPECT_EQ(marks.Check(field), 3u) << "no marks set";
  marksIn[Cell(0, 11)] = 1;  // red in the bottom left corner
  marksIn[Cell(1, 11)] = 2;  // green beside it
  marks.SetMarks(marksIn.data(), true);
  marks.StoreReference(field);
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "the red is met, the green is left";
  EXPECT_EQ(marks.Check(field), 0u) << "the reference was not stored again: the red counts as a wrong change";
  marks.SetMarks(marksIn.data(), true);
  marks.StoreReference(field);
  field[Cell(1, 11)] = 2;
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "only the green changed: met";
  marks.StoreReference(field);
  field[Cell(0, 11)] = 1;
  EXPECT_EQ(marks.Check(field), 1u) << "no change: the red target stays";

  GuideMarks single(nullptr);
  GuideCells empty{}, one{};
  one[Cell(3, 11)] = 1;
  single.SetMarks(one.data(), true);
  single.StoreReference(empty);
  GuideCells placed{};
  placed[Cell(3, 11)] = 1;
  EXPECT_EQ(single.Check(placed), 2u) << "the last target met";
  single.SetMarks(one.data(), true);
  GuideCells elsewhere{};
  elsewhere[Cell(2, 11)] = 1;
  EXPECT_EQ(single.Check(elsewhere), 0u) << "a red beside the target";
  single.SetMarks(one.data(), false);
  EXPECT_EQ(single.Check(elsewhere), 3u) << "inactive marks";
}

TEST(GuideFrame, AllHitOnceItsEmptyCellsAreFilled) {
  GuideFrame frame(nullptr);
  GuideCells field{}, mask{};
  frame.SetMask(mask.data(), field);
  EXPECT_TRUE(frame.IsAllHit(field)) << "a frame without cells";
  mask[Cell(4, 11)] = 1;
  mask[Cell(4, 10)] = 1;
  mask[Cell(0, 11)] = 1;
  field[Cell(0, 11)] = 3;  // already filled when the frame is set
  frame.SetMask(mask.data(), field);
  EXPECT_EQ(frame.GetCount(), 3);
  field[Cell(4, 11)] = 1;
  EXPECT_FALSE(frame.IsAllHit(field));
  field[Cell(4, 10)] = 2;
  EXPECT_TRUE(frame.IsAllHit(field));
}

TEST(GuideText, ShowsTheFallingPieces) {
  struct Case {
    u32 kind;
    u32 colours[4];
    u32 big;
    int shown;
    u32 expected[4];
    bool bigIcon;
  } cases[] = {
      {0x200, {1, 2, 0, 0}, 0, 2, {1, 2, 0, 0}, false},
      {769, {3, 4, 5, 0}, 0, 3, {4, 3, 5, 0}, false},   // the three-piece shape swaps its first two
      {0x302, {3, 4, 5, 0}, 0, 3, {3, 4, 5, 0}, false},
      {0x401, {1, 1, 2, 2}, 0, 4, {1, 1, 2, 2}, false},
      {1024, {1, 1, 1, 1}, 5, 4, {5, 5, 5, 5}, true},   // the big piece takes the list's colour
      {1024, {2, 2, 2, 2}, 0, 4, {2, 2, 2, 2}, true},   // ... unless the list is used up
      {0x100, {1, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, false},  // one piece: nothing
      {0x500, {1, 2, 3, 4}, 0, 0, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    GuideText text(nullptr);
    Next::PairRecord pair;
    pair.kind = c.kind;
    for (int i = 0; i < 4; ++i) pair.colour[i] = c.colours[i];
    text.SetPair(pair, c.big);
    EXPECT_EQ(text.GetShownCount(), c.shown) << "kind " << c.kind;
    EXPECT_EQ(text.IsBig(), c.bigIcon) << "kind " << c.kind;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text.GetShownColour(i), c.expected[i]) << "kind " << c.kind << " piece " << i;
    text.Clear();
    EXPECT_EQ(text.GetShownCount(), 0);
  }
}

}  // namespace
}  // namespace Gumo::Lesson

// The battle history screen's arithmetic: cursor steps, stops and wraps, the scroll animation,
// a dense history's set-up bound, seek frames, time texts, garbage icons and icon cells.
#include "src/game/view/battle_history_nav.h"
#include "tests/game/view/history_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Gumo::View {
namespace {

TEST(BattleHistoryCursor, HoldStopsAtAnEndAFreshPressWraps) {
  HistoryCursor c;
  c.Reset(0, 5);
  // Move returns the distance the cursor really went, so four steps from 0 reach column 4, the
  // last of five.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(c.Move(1), 1);
  EXPECT_EQ(c.Move(1), 0) << "held right stops at the last column";
  c.ReleaseEnds(HistoryPad::kRight);
  EXPECT_EQ(c.Move(1), 0) << "still held";
  c.ReleaseEnds(0);
  // The wrap is reported as the difference between the positions, 0 - 4 = -4, not as the requested
  // step of 1.
  EXPECT_EQ(c.Move(1), -4) << "released and pressed again: wraps to the first";
  EXPECT_EQ(c.current, 0);
  // A page step left from column 3: stops at 0 with the stop flag, wraps to the last without.
  c.Reset(3, 5);
  // The page step is cut at the end: from 3 a step of -10 lands on 0 and reports -3.
  EXPECT_EQ(c.Move(-10), -3);
  c.ReleaseEnds(0);
  EXPECT_FALSE(c.stopAtLow);
  // The position is set directly because another Reset would arm the stop again. With the flag
  // clear, a step past the low end goes to column 4, so the result is 4 - 3 = 1.
  c.current = 3;
  EXPECT_EQ(c.Move(-10), 1);
  EXPECT_EQ(c.current, 4);
  // One column: nothing moves.
  c.Reset(0, 1);
  EXPECT_EQ(c.Move(1), 0);
  EXPECT_EQ(c.Move(-10), 0);
}

TEST(BattleHistoryCursor, StepOfAnInput) {
  struct Case {
    u32 fired, held;
    i32 step;
  };
  // A step needs a newly fired button, so a button that is merely held gives 0. Opposite
  // directions held together give 0 too, as does a single step held together with a page step
  // (0x10 with 0x110).
  const Case cases[] = {
      {0x10, 0x10, 1},   {0x20, 0x20, -1},  {0x10, 0x30, 0},   {0x100, 0x100, 10}, {0x200, 0x200, -10},
      {0x100, 0x300, 0}, {0x10, 0x110, 0}, {0x0, 0x10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CursorStep(c.fired, c.held), c.step) << std::hex << c.fired << " " << c.held;
}

TEST(BattleHistoryNav, ScrollRunsTenOrElevenSteps) {
  // Columns at 350 (start), 700 (player 0), 875 (player 1), 1225 (player 1 again).
  BattleHistoryModel h;
  // Player 0 is in both the start column and the one at frame 10, hence the gap of 350. The
  // columns at 10 and 20 share no player, hence 175; player 1 is at both 20 and 30, hence 350
  // again.
  h.Build({Mv(0, 7, 10), Mv(1, 7, 20), Mv(1, 7, 30)}, 2);
  ASSERT_EQ(h.Columns().size(), 4u);
  BattleHistoryNav nav;
  nav.Attach(&h, 2);
  nav.Open(1);
  EXPECT_EQ(nav.ScrollPosition(), 700);
  // The column at the scroll position is drawn at screen x 960.
  EXPECT_EQ(nav.View(h.Columns()[1].firstItem).screenX, 960);
  // Collects the distance of every step until nothing remains. The first entry is taken before any
  // ScrollStep call, so it is the step MoveTo makes itself.
  auto run = [&](i32 column) {
    std::vector<i32> steps;
    i32 before = nav.ScrollPosition();
    EXPECT_TRUE(nav.MoveTo(column, true));
    for (;;) {
      steps.push_back(nav.ScrollPosition() - before);
      before = nav.ScrollPosition();
      if (nav.Remaining() == 0) break;
      nav.ScrollStep();
    }
    return steps;
  };
  // A step is a tenth of the distance in whole numbers: 175 / 10 = 17, ten of them cover 170, and
  // an eleventh step makes up the last 5. A distance of 350 divides evenly into ten steps of 35.
  const std::vector<i32> by175 = {17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 5};
  EXPECT_EQ(run(2), by175);
  EXPECT_EQ(run(3), std::vector<i32>(10, 35));
  EXPECT_EQ(run(2), std::vector<i32>(10, -35));
  EXPECT_FALSE(nav.MoveTo(2, true)) << "already there";
  // With false as the second argument the view jumps, so the position is final at once and no
  // steps remain.
  EXPECT_TRUE(nav.MoveTo(0, false));
  EXPECT_EQ(nav.ScrollPosition(), 350);
  EXPECT_EQ(nav.Remaining(), 0);
}

TEST(BattleHistoryNav, ADenseFourPlayerHistoryStaysInsideThePool) {
  // Every player in fever (linked items) at every tenth frame: 4 items a column, lines through all.
  std::vector<HistoryMove> moves;
  // 120 frames plus the start items give columns 0 to 120, so the three columns opened below are
  // the first, the middle and the last.
  for (u32 f = 1; f <= 120; ++f)
    for (u32 p = 0; p < 4; ++p) moves.push_back(Mv(p, 5, f * 10));
  BattleHistoryModel h;
  h.Build(moves, 4);
  BattleHistoryNav nav;
  nav.Attach(&h, 4);
  for (u32 c : {0u, 60u, 120u}) {
    nav.Open(c);
    EXPECT_LE(nav.SetUpItems().size(), BattleHistoryNav::kMaxSetUpItems) << c;
    EXPECT_FALSE(nav.SetUpItems().empty());
    for (u32 i : nav.SetUpItems()) EXPECT_LT(i, h.Items().size());
    const u32 first = h.Columns()[c].firstItem;
    // The size limit alone would also hold if items were dropped, so the opened column's first
    // item must be among those set up.
    EXPECT_NE(std::find(nav.SetUpItems().begin(), nav.SetUpItems().end(), first), nav.SetUpItems().end())
        << "the current column is set up " << c;
  }
  // The bar of a single column stays finite.
  BattleHistoryModel empty;
  empty.Build({}, 4);
  nav.Attach(&empty, 4);
  nav.Open(0);
  EXPECT_EQ(nav.ScrollBarFrames(), (std::pair<float, float>{0.0f, 0.0f}));
}

TEST(BattleHistoryNav, DecidingOnAChainEndSeeksToWhereTheChainBegan) {
  BattleHistoryModel h;
  h.Build({Mv(0, 0, 100, 90, 0, 1), Mv(0, 1, 120, 112, 6, 2)}, 1);
  ASSERT_EQ(h.Columns().size(), 2u);
  BattleHistoryNav nav;
  nav.Attach(&h, 1);
  // The two moves merge into one item at frame 100, yet the seek goes to its start frame 90, so
  // playback shows the chain from its beginning.
  EXPECT_EQ(nav.SeekFrame(1), 90u);
  EXPECT_EQ(nav.SeekFrame(0), 0u);
}

TEST(BattleHistoryTexts, TimesIconsAndCells) {
  EXPECT_EQ(HistoryTimeText(0), u"00:00.00");
  // The last two digits are hundredths of a second at 60 frames a second, rounded down: 3599
  // frames are 59 seconds and 59 frames, and 59 * 100 / 60 gives 98.
  EXPECT_EQ(HistoryTimeText(3599), u"00:59.98");
  EXPECT_EQ(HistoryTimeText(100 * 3600 + 61), u"00:01.01") << "minutes without their hundreds";
  EXPECT_EQ(TimecountText(100 * 3600 + 61), "99:59.98") << "the corner counter stops";
  EXPECT_EQ(TimecountText(3661), "01:01.01");
  EXPECT_EQ(SplitGarbageIcons(37, false), (std::array<u8, 6>{5, 6, 7, 0, 0, 0}));
  EXPECT_EQ(SplitGarbageIcons(1440, true), (std::array<u8, 6>{2, 2, 0, 0, 0, 0}));
  // The flag rules out icon 1: the same 1440 is one icon 1 without it and two icons 2 with it.
  // Unused places stay 0, and 99999 fills all six places with the rest left out.
  EXPECT_EQ(SplitGarbageIcons(1440, false), (std::array<u8, 6>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(SplitGarbageIcons(0, false), (std::array<u8, 6>{}));
  EXPECT_EQ(SplitGarbageIcons(99999, false), (std::array<u8, 6>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(PlayerIconCell(1, 1), 9u);
  EXPECT_EQ(PlayerIconCell(3, 2), 13u);
  EXPECT_EQ(PlayerIconCell(2, 0), 11u) << "at least one person";
  EXPECT_EQ(TournamentIconCell(3, 2), 13u);
  // Unlike the player icon above, a count of 0 is not raised to one person here.
  EXPECT_EQ(TournamentIconCell(2, 0), 2u);
  EXPECT_EQ(TournamentIconCell(9, 1), 0u) << "beyond the table";
  EXPECT_EQ(TournamentIconCell(7, 9), 0u);
}

}  // namespace
}  // namespace Gumo::View

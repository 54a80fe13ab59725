// The battle history's timeline model on small hand-made move lists: which moves become items,
// what the grouping writes into them, fever marks, time order, columns and the nearest column.
#include "src/game/view/battle_history_model.h"

#include <gtest/gtest.h>

#include "src/game/replay/replay_player.h"
#include "tests/game/replay/synthetic_replay.h"
#include "tests/game/view/history_moves.h"

#include <string>
#include <vector>

namespace Gumo::View {
namespace {

// Item i as "kind@frame(start,value,chain)" plus "L" when linked and "F" when in fever.
std::vector<std::string> Describe(const BattleHistoryModel& h, u32 player) {
  std::vector<std::string> out;
  for (const auto& it : h.Items()) {
    const HistoryMove& m = h.MoveOf(it);
    // The model keeps the items of all players in one time-ordered list, so filtering by player
    // leaves this player's items still in time order.
    if (m.player != player) continue;
    out.push_back(std::to_string(m.kind) + "@" + std::to_string(m.frame) + "(" + std::to_string(m.startFrame) + "," +
                  std::to_string(m.amount) + "," + std::to_string(m.count) + ")" + (it.linked ? "L" : "") +
                  (it.inFever ? "F" : ""));
  }
  return out;
}

struct ItemCase {
  const char* name;
  std::vector<HistoryMove> moves;
  std::vector<std::string> expected;  // player 0's items in time order
};

// Each case feeds one move list for a single player and compares the text form of the resulting
// items. The start item 8@0 leads every expected list, because Build adds it even when there are
// no moves.
TEST(BattleHistoryModel, ItemBuildingRules) {
  // The expected values show what a group collects. With a chain step at 100 (start 80), a kind 2
  // at 130 with amount 5 and a kind 1 with amount 7 and count 3, both items end as (80,7,3): the 5
  // is replaced, not added to make 12. A damage item likewise gives up its own start 28 and amount
  // 40 for the group's 2 and 8.
  const std::vector<ItemCase> cases = {
      {"no moves: the start item only", {}, {"8@0(0,0,0)"}},
      {"chain step then kind 2: two linked items, the step keeps kind 0",
       {Mv(0, 0, 100, 80, 0, 1), Mv(0, 2, 130, 120, 5)},
       {"8@0(0,0,0)", "0@100(80,0,1)L", "2@130(80,5,0)L"}},
      {"kind 1 inside an open group: no item, the group's items take its start, sum and highest chain",
       {Mv(0, 0, 100, 80, 0, 1), Mv(0, 2, 130, 120, 5), Mv(0, 1, 160, 150, 7, 3)},
       {"8@0(0,0,0)", "0@100(80,7,3)L", "2@130(80,7,3)L"}},
      {"chain step then kind 3: the step turns into kind 2 with the accumulated frame, start and sum",
       {Mv(0, 0, 100, 80, 2), Mv(0, 3, 110, 104, 4, 2)},
       {"8@0(0,0,0)", "2@100(80,4,0)L", "3@110(104,4,2)"}},
      {"kind 1 without a group: one item at the earliest frame with the sum",
       {Mv(0, 0, 100, 90, 0, 1), Mv(0, 1, 120, 112, 6, 2)},
       {"8@0(0,0,0)", "1@100(90,6,2)"}},
      {"damage closes a group: only the damage item and the linked items before it take the group's values",
       {Mv(0, 2, 10, 2), Mv(0, 3, 20, 16, 8, 3), Mv(0, 4, 30, 28, 40)},
       {"8@0(0,0,0)", "2@10(2,0,0)L", "3@20(16,8,3)", "4@30(2,8,3)"}},
      {"kind 3 without accumulation and kind 7 inside a group are ignored",
       {Mv(0, 3, 5, 0, 9), Mv(0, 2, 10, 2), Mv(0, 7, 20)},
       {"8@0(0,0,0)", "2@10(2,0,0)L"}},
      {"fever: the start item is not in fever, items up to the end frame are, later ones not",
       {Mv(0, 5, 100), Mv(0, 7, 150), Mv(0, 6, 200), Mv(0, 7, 200), Mv(0, 7, 201)},
       {"8@0(0,0,0)", "5@100(0,0,0)L", "7@150(0,0,0)LF", "7@200(0,0,0)LF", "7@201(0,0,0)"}},
      {"kinds above 7 are skipped", {Mv(0, 9, 40)}, {"8@0(0,0,0)"}},
  };
  for (const auto& c : cases) {
    // A new model per case keeps one list's items from reaching the next; the case name in the
    // message tells which list failed.
    BattleHistoryModel h;
    h.Build(c.moves, 1);
    EXPECT_EQ(Describe(h, 0), c.expected) << c.name;
  }
}

TEST(BattleHistoryModel, ItemLooks) {
  // The second argument decides the look of kind 4, which turns from typ_damage into typ_fever
  // when it is true. Kind 5 gets typ_fever even when it is false.
  EXPECT_STREQ(ItemMotion(Mv(0, 5, 1), false), "typ_fever");
  EXPECT_STREQ(ItemMotion(Mv(0, 4, 1), false), "typ_damage");
  EXPECT_STREQ(ItemMotion(Mv(0, 4, 1), true), "typ_fever");
  EXPECT_STREQ(ItemMotion(Mv(0, 8, 0), false), "typ_start");
  EXPECT_STREQ(ItemMotion(Mv(0, 3, 1), false), "typ_normal");
  // The title of a damage item depends on its amount, and the values sit on the boundary: 29 gives
  // message 3, 30 already gives 4, and 50 gives 5.
  EXPECT_EQ(ItemTitleMessage(Mv(0, 4, 1, 0, 29)), 3u);
  EXPECT_EQ(ItemTitleMessage(Mv(0, 4, 1, 0, 30)), 4u);
  EXPECT_EQ(ItemTitleMessage(Mv(0, 4, 1, 0, 50)), 5u);
  EXPECT_EQ(ItemTitleMessage(Mv(0, 3, 1)), 9u);
  EXPECT_EQ(ItemTitleMessage(Mv(0, 8, 0)), 8u);
}

TEST(BattleHistoryModel, EmptyRoundIsOneColumnOfStartItems) {
  BattleHistoryModel h;
  h.Build({}, 4);
  ASSERT_EQ(h.Items().size(), 4u);
  // The four start items all lie at frame 0, and items of the same frame share a column.
  ASSERT_EQ(h.Columns().size(), 1u);
  EXPECT_EQ(h.Columns()[0].x, 350);
  for (u32 p = 0; p < 4; ++p) {
    EXPECT_EQ(h.StartRecord(p).kind, 8u);
    EXPECT_EQ(h.StartRecord(p).player, p);
  }
  // A frame past the end is clamped to the last column, which here is also the first.
  EXPECT_EQ(h.FindNearestColumn(500), 0u);
}

TEST(BattleHistoryModel, ColumnsOrderAndPlacement) {
  // Player 1's move at frame 10 is recorded before player 0's: it stays the column's first item.
  BattleHistoryModel h;
  // The order inside the braces matters: the two moves at frame 10 tie, and the tie keeps the
  // recorded order.
  h.Build({Mv(1, 7, 10), Mv(0, 7, 10), Mv(0, 7, 20), Mv(1, 7, 30)}, 2);
  ASSERT_EQ(h.Columns().size(), 4u);
  // Both players have a start item and a move at 10, so the second column is 350 further on, at
  // 700. Player 0 is at 10 and again at 20, giving 1050. The columns at 20 and 30 hold different
  // players, so the last step is 175, giving 1225.
  const std::vector<i32> xs = {350, 700, 1050, 1225};  // 175 apart unless a player is in both
  for (u32 c = 0; c < 4; ++c) EXPECT_EQ(h.Columns()[c].x, xs[c]) << c;
  EXPECT_EQ(h.ColumnFrame(1), 10u);
  EXPECT_EQ(h.MoveOf(h.Items()[h.Columns()[1].firstItem]).player, 1u);
  // Links in time order and per player.
  const auto& items = h.Items();
  // The bound is written as i + 1 < size because size() - 1 would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) EXPECT_EQ(items[i].next, static_cast<i32>(i + 1));
  EXPECT_EQ(items.back().next, -1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].nextOfPlayer >= 0) {
      EXPECT_EQ(h.MoveOf(items[items[i].nextOfPlayer]).player, h.MoveOf(items[i]).player);
      // The per-player links must agree in both directions: following nextOfPlayer and then
      // prevOfPlayer leads back to the same item.
      EXPECT_EQ(items[items[i].nextOfPlayer].prevOfPlayer, static_cast<i32>(i));
    }
  }
  // Nearest column: frames 0, 10, 20, 30.
  const std::vector<std::pair<u32, u32>> nearest = {{0, 0}, {4, 0}, {5, 1}, {14, 1}, {16, 2}, {30, 3}, {999, 3}};
  // Frame 5 is equally far from 0 and 10 and goes to the later column. Frame 14 is nearer to 10,
  // 16 nearer to 20, and 999 falls back to the last column.
  for (const auto& [frame, column] : nearest) EXPECT_EQ(h.FindNearestColumn(frame), column) << frame;
}

TEST(BattleHistoryModel, ReadsTheRoundsMovesOfAPlayingReplay) {
  // Three players' moves interleaved: each player's frames are decoded against its own last one.
  const std::vector<u8> img = Replay::Testing::MakeSyntheticReplay(3, 1, 1000);
  Replay::Player player;
  std::string error;
  ASSERT_TRUE(player.ReadHeader(img.data(), img.size(), &error)) << error;
  // Moves can be read only after StartPlayback and BeginRound; before that the list is empty
  // rather than an error.
  EXPECT_TRUE(ReadRoundMoves(player).empty()) << "no round begun yet";
  player.StartPlayback();
  player.BeginRound();
  const std::vector<HistoryMove> moves = ReadRoundMoves(player);
  ASSERT_EQ(moves.size(), 20u);
  for (u32 n = 0; n < 20; ++n) {
    // The frames run 49, 99, 149 up to 999. Their remainders by 3 are 1, 0, 2 and then repeat,
    // which is how the moves alternate between the three players.
    const u32 f = 50 * n + 49;
    EXPECT_EQ(moves[n], (HistoryMove{f, f - 16, f % 3, f * 3, 1 + f % 9, f % 31, f % 7})) << n;
  }
  BattleHistoryModel h;
  h.Build(moves, 3);
  // The first move is at frame 49, so it is the start items that put a column at frame 0.
  EXPECT_EQ(h.ColumnFrame(0), 0u);
  for (std::size_t c = 1; c < h.Columns().size(); ++c) EXPECT_LT(h.ColumnFrame(c - 1), h.ColumnFrame(c));
}

}  // namespace
}  // namespace Gumo::View

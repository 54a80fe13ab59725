// The data behind a replay's battle history: the round's recorded moves turned into timeline
// items (one box each), ordered in time and gathered into columns placed on a virtual strip.
//
// Rules of this model:
// - Moves come from the replay in recorded order (ReadRoundMoves). The replay player checked on
//   load that the round's move records lie inside the image's body; reading stops at the first
//   record it cannot decode, so a bad count never reads outside the image.
// - Every player of the match also has a start record (frame 0, kind kStartKind) and so a start
//   item; a round without moves is one column holding the start items.
// - Grouping: a chain step (kind 0) becomes an item only when a kind 2 or 3 follows it; a kind 2
//   opens a group that a kind 1 or a damage move (kind 4) closes, and the group's items then show
//   the group's earliest start frame, its value sum and its highest chain count. Fever phases
//   (kind 5 to kind 6) mark the items inside them; linked items are joined by a line on screen.
// - Items with equal frames keep their building order (a stable sort), so the first item of a
//   column, whose start frame a seek on that column goes to, is the same on every run.
// - Column x: the first column lies at 350; each further one 175 after the one before, or 350
//   when one of its players also has an item in the column before.
// - Plain data: no drawing, no tasks; main thread only like the history that owns it.
#pragma once
#include <array>
#include <vector>

#include "src/game/replay/replay_format.h"

namespace Gumo::Replay {
class Player;
}

namespace Gumo::View {

using HistoryMove = Replay::ReplayEvent;

class BattleHistoryModel {
 public:
  static constexpr u32 kMaxPlayers = 4;
  static constexpr u32 kStartKind = 8;
  static constexpr i32 kColumnStep = 175;

  struct Item {
    u32 move = 0;          // index into Moves()
    i32 next = -1;         // next item in time order
    i32 nextOfPlayer = -1;  // neighbours among the same player's items
    i32 prevOfPlayer = -1;
    i32 column = -1;
    bool inFever = false;
    bool linked = false;  // a group line runs to the player's next item
  };
  struct Column {
    u32 firstItem = 0;  // index of its first item in time order
    i32 x = 0;          // position on the strip
  };

  // Rebuilds everything from the round's moves (recorded order) for a match of playerCount
  // players (1..4; more are counted as 4).
  void Build(std::vector<HistoryMove> moves, u32 playerCount);
  void Clear();

  // Recorded moves first, then one start record per player of the match.
  const std::vector<HistoryMove>& Moves() const { return moves_; }
  u32 RecordedMoveCount() const { return recorded_; }
  const HistoryMove& StartRecord(u32 player) const { return moves_[recorded_ + player]; }
  // Items in time order (after Build).
  const std::vector<Item>& Items() const { return items_; }
  const std::vector<Column>& Columns() const { return columns_; }
  const HistoryMove& MoveOf(const Item& item) const { return moves_[item.move]; }
  u32 ColumnFrame(u32 column) const { return moves_[items_[columns_[column].firstItem].move].frame; }
  // The column nearest to a frame: the later of the two around it unless the earlier one is
  // strictly nearer; 0 without columns.
  u32 FindNearestColumn(u32 frame) const;

 private:
  void BuildItems(u32 playerCount);
  void SortItems();
  void BuildColumns();

  std::vector<HistoryMove> moves_;
  u32 recorded_ = 0;
  std::vector<Item> items_;
  std::vector<Column> columns_;
};

// The current round's moves of a playing replay, decoded in recorded order (each player's frames
// are stored as differences); none when the round has no move list.
std::vector<HistoryMove> ReadRoundMoves(const Replay::Player& player);

// What an item shows, by the kind of its move: the item layer's motion ("typ_normal",
// "typ_damage", "typ_fever" inside a fever phase or for a fever start, "typ_start") and the
// message number of its title in the history's text table (0 for none).
const char* ItemMotion(const HistoryMove& move, bool inFever);
u32 ItemTitleMessage(const HistoryMove& move);

}  // namespace Gumo::View

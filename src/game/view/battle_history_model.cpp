/*
 * Turns a round's recorded moves into the items and columns of the battle history timeline.
 * ReadRoundMoves fetches the moves from the replay player; Build then makes the items, sorts them
 * by frame and groups equal frames into columns, and that order matters because each step indexes
 * the result of the one before. Items refer to moves by index, and building also rewrites frames,
 * amounts and counts in the moves themselves, so the stored moves are no longer the raw recording.
 * The free functions at the end choose an item's motion and title from its move.
 */
#include "src/game/view/battle_history_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "src/game/replay/replay_player.h"

namespace Gumo::View {
namespace {

using u64 = std::uint64_t;
// Wider than a frame number, so it lies above every u32 frame: any frame is earlier, and an unset
// phase holds none.
constexpr u64 kNone = std::numeric_limits<u64>::max();

// A player's running group while items are built.
struct Group {
  // Index into the moves, set by kinds 0, 1 and 2; a flush leaves it and lastItem in place.
  i32 lastMove = -1;
  i32 lastItem = -1;
  u64 earliest = kNone;
  u64 earliestStart = kNone;
  u32 sum = 0;
  u32 highestChain = 0;
  bool open = false;
};

struct FeverPhase {
  u64 start = kNone;
  u64 end = kNone;
  bool Holds(u32 frame) const { return start <= frame && frame <= end; }
};

}  // namespace

void BattleHistoryModel::Clear() {
  moves_.clear();
  items_.clear();
  columns_.clear();
  recorded_ = 0;
}

void BattleHistoryModel::Build(std::vector<HistoryMove> moves, u32 playerCount) {
  Clear();
  moves_ = std::move(moves);
  // Taken before the start moves are appended, so the item loop skips them and player p's start
  // move sits at recorded_ + p.
  recorded_ = static_cast<u32>(moves_.size());
  playerCount = std::min(playerCount, kMaxPlayers);
  for (u32 p = 0; p < playerCount; ++p) {
    HistoryMove start;
    start.player = p;
    start.kind = kStartKind;
    moves_.push_back(start);
  }
  BuildItems(playerCount);
  SortItems();
  BuildColumns();
}

// Runs one group per player over the moves in recorded order. Kinds 0 to 3 gather the earliest
// frame, the sum and the highest count; kind 2 opens the group, and a flush writes the totals back
// to its linked items. For example, kind 0, kind 2, kind 3 (amount 6, count 2) and kind 1 (amount
// 10, count 3) give three items, each ending with amount 16 and count 3.
void BattleHistoryModel::BuildItems(u32 playerCount) {
  items_.reserve(moves_.size());
  std::array<Group, kMaxPlayers> groups;
  std::array<FeverPhase, kMaxPlayers> fever;
  // Group predecessors live only while building.
  std::vector<i32> predecessor;
  predecessor.reserve(moves_.size());

  // The fever test uses the move's frame at this moment, so a frame that is to be rewritten must
  // be set before the call. The predecessor list grows in step with the items and shares their
  // indices until sorting.
  auto create = [&](u32 move, i32 pred) {
    Item item;
    item.move = move;
    item.inFever = fever[moves_[move].player].Holds(moves_[move].frame);
    items_.push_back(item);
    predecessor.push_back(pred);
    return static_cast<i32>(items_.size() - 1);
  };
  auto link = [&](i32 item) {
    if (item >= 0) items_[item].linked = true;
  };
  auto lastInFever = [&](const Group& g) { return g.lastItem >= 0 && items_[g.lastItem].inFever; };
  auto accumulate = [](Group& g, const HistoryMove& m) {
    if (m.frame < g.earliest) {
      // The start frame goes with the earliest frame; it is not a minimum of its own.
      g.earliest = m.frame;
      g.earliestStart = m.startFrame;
    }
  };
  auto flush = [&](Group& g) {
    if (g.open) {
      // The last item always, then back over the group while the items are linked.
      for (i32 it = g.lastItem, first = 1; it >= 0 && (first != 0 || items_[it].linked); it = predecessor[it], first = 0) {
        HistoryMove& m = moves_[items_[it].move];
        if (g.earliestStart != kNone) m.startFrame = static_cast<u32>(g.earliestStart);
        m.amount = g.sum;
        m.count = g.highestChain;
      }
    }
    g.earliest = g.earliestStart = kNone;
    g.sum = g.highestChain = 0;
    g.open = false;
  };

  for (u32 i = 0; i < recorded_; ++i) {
    HistoryMove& m = moves_[i];
    if (m.kind > 7 || m.player >= kMaxPlayers) continue;
    Group& g = groups[m.player];
    const i32 self = static_cast<i32>(i);
    switch (m.kind) {
      case 0:
        flush(g);
        // Stops a later flush from walking back past this point into the preceding group.
        if (g.lastItem >= 0) items_[g.lastItem].linked = false;
        accumulate(g, m);
        g.lastMove = self;
        break;
      case 1:
        accumulate(g, m);
        g.sum += m.amount;
        g.highestChain = std::max(g.highestChain, m.count);
        g.lastMove = self;
        // An open group already has its items, so this move gets none of its own and its totals
        // reach them through the flush.
        if (g.open) {
          flush(g);
          break;
        }
        if (lastInFever(g)) link(g.lastItem);
        m.frame = static_cast<u32>(g.earliest);
        m.startFrame = static_cast<u32>(g.earliestStart);
        m.amount = g.sum;
        g.lastItem = create(i, g.lastItem);
        flush(g);
        break;
      case 2:
        // A kind 0 move gets an item only once a kind 2 follows it; the missing predecessor makes
        // it the first of its group.
        if (g.lastMove >= 0 && moves_[g.lastMove].kind == 0) {
          g.lastItem = create(static_cast<u32>(g.lastMove), -1);
          link(g.lastItem);
        }
        accumulate(g, m);
        m.startFrame = static_cast<u32>(g.earliestStart);
        g.lastMove = self;
        g.open = true;
        g.lastItem = create(i, g.lastItem);
        link(g.lastItem);
        break;
      case 3: {
        // Nothing has been gathered since the last flush, so there is no group to add to.
        if (g.earliest == kNone) break;
        accumulate(g, m);
        g.sum += m.amount;
        g.highestChain = std::max(g.highestChain, m.count);
        if (lastInFever(g)) link(g.lastItem);
        // The group has no kind 2 move yet, so its last move is turned into one and gets an item
        // ahead of this one.
        if (g.lastMove >= 0 && moves_[g.lastMove].kind != 2) {
          HistoryMove& last = moves_[g.lastMove];
          last.kind = 2;
          last.frame = static_cast<u32>(g.earliest);
          last.startFrame = static_cast<u32>(g.earliestStart);
          last.amount = g.sum;
          g.lastItem = create(static_cast<u32>(g.lastMove), g.lastItem);
        }
        link(g.lastItem);
        m.amount = g.sum;
        g.lastItem = create(i, g.lastItem);
        break;
      }
      case 4:
        if (g.open && lastInFever(g)) link(g.lastItem);
        g.lastItem = create(i, g.lastItem);
        flush(g);
        break;
      case 5:
        g.lastItem = create(i, g.lastItem);
        link(g.lastItem);
        // Set after the item is created, so the item is not tested against its own phase. Until a
        // kind 6 move sets the end, the phase holds every frame from its start.
        fever[m.player] = {m.frame, kNone};
        break;
      case 6:
        fever[m.player].end = m.frame;
        break;
      case 7:
        if (g.open) break;
        link(g.lastItem);
        g.lastItem = create(i, g.lastItem);
        break;
    }
  }
  // Cleared so that no start item counts as being in a fever phase.
  fever = {};
  for (u32 p = 0; p < playerCount; ++p) create(recorded_ + p, -1);
}

// Sorting moves the items, so the neighbour indices are set only afterwards and the building-time
// indices no longer hold.
void BattleHistoryModel::SortItems() {
  // Stable: items of one frame keep their building order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return moves_[a.move].frame < moves_[b.move].frame; });
  std::array<i32, kMaxPlayers> lastOfPlayer;
  lastOfPlayer.fill(-1);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    item.next = item.nextOfPlayer = item.prevOfPlayer = -1;
    if (i > 0) items_[i - 1].next = static_cast<i32>(i);
    const u32 p = moves_[item.move].player;
    if (lastOfPlayer[p] >= 0) {
      items_[lastOfPlayer[p]].nextOfPlayer = static_cast<i32>(i);
      item.prevOfPlayer = lastOfPlayer[p];
    }
    lastOfPlayer[p] = static_cast<i32>(i);
  }
}

// A column is one step from the last, or two if one of its players also has an item in the column
// just before. The first column gets two, since all positions start at 0. With player 0 in the
// first two columns and player 1 alone in the third, having been in the first, x is 2, 4 and 5
// steps.
void BattleHistoryModel::BuildColumns() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i == 0 || MoveOf(items_[i]).frame != MoveOf(items_[i - 1]).frame)
      columns_.push_back({static_cast<u32>(i), 0});
    items_[i].column = static_cast<i32>(columns_.size() - 1);
  }
  i32 prevX = 0;
  std::array<i32, kMaxPlayers> lastX{};
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const std::size_t end = c + 1 < columns_.size() ? columns_[c + 1].firstItem : items_.size();
    bool crowded = false;
    for (std::size_t i = columns_[c].firstItem; i < end; ++i) crowded |= lastX[MoveOf(items_[i]).player] == prevX;
    const i32 x = prevX + (crowded ? 2 : 1) * kColumnStep;
    for (std::size_t i = columns_[c].firstItem; i < end; ++i) lastX[MoveOf(items_[i]).player] = x;
    columns_[c].x = x;
    prevX = x;
  }
}

// A tie goes to the later column: between columns at frames 100 and 110, frame 104 gives the first
// and 105 the second. Frames past the end give the last column.
u32 BattleHistoryModel::FindNearestColumn(u32 frame) const {
  const u32 count = static_cast<u32>(columns_.size());
  u32 later = 0;
  while (later < count && ColumnFrame(later) < frame) ++later;
  if (later == 0) return 0;  // no column before it (or none at all)
  const u32 earlier = later - 1;
  if (later == count) return earlier;
  return frame - ColumnFrame(earlier) < ColumnFrame(later) - frame ? earlier : later;
}

std::vector<HistoryMove> ReadRoundMoves(const Replay::Player& player) {
  std::vector<HistoryMove> moves;
  if (!player.HasRoundEvents()) return moves;
  const u32 count = player.GetMoveCount();
  moves.reserve(count);
  // Each move is read with the frame of the same player's preceding move, 0 at first, so moves
  // must be read in order; a failed read ends the list but keeps what came before.
  std::array<u32, BattleHistoryModel::kMaxPlayers> previous{};
  for (u32 i = 0; i < count; ++i) {
    const u32 p = player.GetMovePlayer(i) & 3;
    HistoryMove m;
    if (!player.GetMove(i, previous[p], &m)) break;
    moves.push_back(m);
    previous[p] = m.frame;
  }
  return moves;
}

const char* ItemMotion(const HistoryMove& move, bool inFever) {
  // Fever outranks the kind, so damage taken during a phase shows the fever motion.
  if (inFever || move.kind == 5) return "typ_fever";
  if (move.kind == 4) return "typ_damage";
  if (move.kind == BattleHistoryModel::kStartKind) return "typ_start";
  return "typ_normal";
}

u32 ItemTitleMessage(const HistoryMove& move) {
  switch (move.kind) {
    case 0:
    case 1: return 1;
    case 2: return 2;
    case 3: return 9;
    // Damage has three titles: 29 gives 3, 30 to 49 give 4, and 50 or more gives 5.
    case 4: return move.amount < 30 ? 3 : move.amount < 50 ? 4 : 5;
    case 5: return 6;
    case 7: return 7;
    case BattleHistoryModel::kStartKind: return 8;
    default: return 0;
  }
}

}  // namespace Gumo::View

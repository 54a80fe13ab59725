// The battle history screen's arithmetic, without drawing: the cursor over the columns (steps of
// one or ten, stopping at an end while the direction is held and wrapping on a fresh press), the
// animated scroll, which columns are set up and where their items lie on the screen, where a
// group line runs, the texts and icon cells of an item, and the frame a decision seeks to.
//
// Rules:
// - Screen x of a column = its strip x - scroll position + 960; an item is on screen while its
//   box (350 wide) touches the 1920-pixel screen.
// - At most kMaxSetUpItems items are set up at once (the layer copies and text managers of the
//   screen); items beyond them in a dense history are skipped, never written past the pool.
// - Equal-frame items keep their building order (the model's stable sort), so a decision on a
//   column always seeks to the same frame.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "src/game/view/battle_history_model.h"

namespace Gumo::View {

// Pad bits the history reads.
namespace HistoryPad {
constexpr u32 kDecide = 0x1, kBack = 0x2, kRight = 0x10, kLeft = 0x20, kPageUp = 0x100, kPageDown = 0x200;
constexpr u32 kMoves = kRight | kLeft | kPageUp | kPageDown;
}  // namespace HistoryPad

struct HistoryCursor {
  i32 current = 0, low = 0, high = 0, count = 1;
  bool stopAtLow = true, stopAtHigh = true;

  void Reset(i32 column, i32 columns) { *this = {column, 0, columns - 1, columns, true, true}; }
  // Moves by step (stopping or wrapping at the ends); the distance moved.
  i32 Move(i32 step);
  // At an end with its direction released, the next press past it wraps.
  void ReleaseEnds(u32 held);
};

// The step of a cursor input: +-10 with a shoulder, +-1 with left/right; 0 with both held.
i32 CursorStep(u32 fired, u32 held);

class BattleHistoryNav {
 public:
  static constexpr i32 kScreenCentre = 960, kScreenWidth = 1920, kHalfBox = 175;
  static constexpr u32 kMaxSetUpItems = 52;

  struct ItemView {
    i32 screenX = 0;
    bool onScreen = false;
    bool spanning = false;
  };

  void Attach(const BattleHistoryModel* model, u32 playerCount);
  // Opens on a column: scroll there at once.
  void Open(u32 column);

  i32 Current() const { return current_; }
  i32 Previous() const { return previous_; }
  void SetPrevious(i32 column) { previous_ = column; }
  i32 ScrollPosition() const { return scroll_; }
  i32 Remaining() const { return remaining_; }
  // Starts a move to a column: animated over ten or eleven steps, else at once. False when it
  // does not move.
  bool MoveTo(i32 column, bool animated);
  // One step of the scroll; then the set-up columns are chosen and placed again (Place).
  void ScrollStep();
  // Chooses and places the columns to set up around the current one.
  void Place();

  // The set-up column range [first, last) and the items in it (at most kMaxSetUpItems).
  i32 FirstSetUp() const { return setUpLow_; }
  i32 EndSetUp() const { return setUpHigh_; }
  const std::vector<u32>& SetUpItems() const { return setUp_; }
  const ItemView& View(u32 item) const { return views_[item]; }

  // Range of columns to look at after a move by delta columns, before the take-part check.
  std::pair<i32, i32> ChooseColumnRange(i32 delta) const;
  bool TakesPart(u32 item) const;
  bool ColumnTakesPart(u32 column) const;
  // Where an item's box is drawn (its x, or parked left of the screen) and the length of its
  // group line to the player's next item.
  i32 TimelinePosition(u32 item) const;
  i32 GroupLineLength(u32 item, i32 position) const;
  // The frame a decision on the column seeks to: the earliest start frame or frame of its items.
  u32 SeekFrame(u32 column) const;
  // Scroll bar animation frames (length, position); both 0 with fewer than two columns.
  std::pair<float, float> ScrollBarFrames() const;

 private:
  void PlaceItems(i32 low, i32 high);
  u32 ColumnEnd(u32 column) const;

  const BattleHistoryModel* model_ = nullptr;
  u32 players_ = 0;
  std::vector<ItemView> views_;
  std::vector<u32> setUp_;
  i32 current_ = -1, previous_ = -1;
  i32 scroll_ = 0, remaining_ = 0, step_ = 0;
  i32 setUpLow_ = 0, setUpHigh_ = 0;
};

// "mm:ss.hh" at 60 frames a second; minutes keep their last two digits.
std::u16string HistoryTimeText(u32 frame);
// The corner counter's digits of a frame count, clamped to 99:59.98.
std::string TimecountText(u32 frame);
// Garbage icons of a value: six slots of unit index + 1 (0 empty), greedy from 1440, 720, 360,
// 180, 30, 6, 1 (the classic rule starts at 720).
std::array<u8, 6> SplitGarbageIcons(u32 value, bool classic);
// The player-icon cell of an item's player: in the eight-player tournament by the name-plate
// byte and the player's computer bits, else by the number of people in the match. Values beyond
// the tables give cell 0.
u32 TournamentIconCell(u32 plate, u32 computer);
u32 PlayerIconCell(u32 player, u32 people);

}  // namespace Gumo::View

/*
 * Turns pad input into cursor steps, and a chosen column into a scroll position, placed item views
 * and the list of items to set up. Attach sizes the views from the model and Open picks the first
 * column; MoveTo refuses until both have run. MoveTo sets the distance and takes the first step,
 * and further ScrollStep calls use up the rest. Open and ScrollStep end in Place, which rebuilds
 * the views that TakesPart, TimelinePosition and GroupLineLength read. The model must stay alive
 * and unchanged after Attach. The free functions format times and pick icon cells.
 */
#include "src/game/view/battle_history_nav.h"

#include <algorithm>
#include <cstdio>

namespace Gumo::View {
namespace {

constexpr i32 kBoxInner = 115;  // half the box less its rim: where a group line leaves the box
constexpr i32 kParkLimit = -960;

}  // namespace

// ---- Cursor

i32 HistoryCursor::Move(i32 step) {
  if (count < 2 || step == 0) return 0;
  const i32 old = current;
  const i32 target = current + step;
  if (step < 0) {
    if (target < low) {
      // The clamp drops the rest of a long step: from column 3, a step of -10 lands on 0, not on a
      // wrapped position.
      current = stopAtLow ? low : high;
      stopAtHigh = true;
      if (current == high) stopAtLow = true;
    } else {
      current = target;
      stopAtHigh = true;
    }
  } else if (target > high) {
    // With columns 0 to 7, a step of 10 from column 3 stops at 7 while stopAtHigh is set; once
    // ReleaseEnds has cleared it, the next step wraps to 0 and the result is -7.
    current = stopAtHigh ? high : low;
    stopAtLow = true;
    // After a wrap the end just left gets its stop back, so an input that keeps repeating halts
    // there the next time round.
    if (current == low) stopAtHigh = true;
  } else {
    current = target;
    stopAtLow = true;
  }
  return current - old;
}

// An end's flag is cleared only while the cursor rests on that end and neither input leading past
// it is held.
void HistoryCursor::ReleaseEnds(u32 held) {
  if (current == low) {
    if ((held & (HistoryPad::kLeft | HistoryPad::kPageDown)) == 0) stopAtLow = false;
  } else if (current == high) {
    if ((held & (HistoryPad::kRight | HistoryPad::kPageUp)) == 0) stopAtHigh = false;
  }
}

// held selects the pair of buttons and fired triggers the step, so a held shoulder hides left and
// right even in calls where it has not fired itself.
i32 CursorStep(u32 fired, u32 held) {
  auto pick = [&](u32 up, u32 down, i32 size) {
    if ((held & (up | down)) == (up | down)) return 0;
    if (fired & up) return size;
    if (fired & down) return -size;
    return 0;
  };
  if (held & (HistoryPad::kPageUp | HistoryPad::kPageDown)) return pick(HistoryPad::kPageUp, HistoryPad::kPageDown, 10);
  if (held & (HistoryPad::kRight | HistoryPad::kLeft)) return pick(HistoryPad::kRight, HistoryPad::kLeft, 1);
  return 0;
}

// ---- Placing

void BattleHistoryNav::Attach(const BattleHistoryModel* model, u32 playerCount) {
  model_ = model;
  players_ = std::min(playerCount, BattleHistoryModel::kMaxPlayers);
  // Views are indexed like the model's items, so a rebuilt model needs a new Attach.
  views_.assign(model->Items().size(), {});
  setUp_.clear();
  current_ = previous_ = -1;
  scroll_ = remaining_ = step_ = 0;
  setUpLow_ = setUpHigh_ = 0;
}

void BattleHistoryNav::Open(u32 column) {
  if (model_ == nullptr || model_->Columns().empty()) return;
  // Equal current_ and previous_ make Place see a move of 0 columns; a column beyond the last
  // opens the last one.
  current_ = previous_ = static_cast<i32>(std::min<std::size_t>(column, model_->Columns().size() - 1));
  scroll_ = model_->Columns()[current_].x;
  remaining_ = step_ = 0;
  Place();
}

bool BattleHistoryNav::MoveTo(i32 column, bool animated) {
  if (model_ == nullptr || current_ < 0 || column == current_ || column < 0 ||
      column >= static_cast<i32>(model_->Columns().size()))
    return false;
  previous_ = current_;
  current_ = column;
  if (animated) {
    // The distance runs from column to column, not from scroll_, so an animated move needs the
    // scroll at rest on the old column. For 175 pixels step_ is 17: ten steps cover 170 and an
    // eleventh the last 5.
    remaining_ = model_->Columns()[current_].x - model_->Columns()[previous_].x;
    step_ = remaining_ / 10;
    if (step_ == 0) step_ = remaining_;  // a distance below ten pixels goes in one step
  } else {
    scroll_ = model_->Columns()[current_].x;
    remaining_ = step_ = 0;
  }
  ScrollStep();
  return true;
}

void BattleHistoryNav::ScrollStep() {
  // step_ carries the sign of remaining_, so both branches shrink the distance toward 0, and the
  // clamp at 0 keeps the last step from overshooting.
  i32 left = remaining_;
  if (remaining_ >= 1) {
    left = std::max(remaining_ - step_, 0);
  } else if (remaining_ < 0) {
    left = std::min(remaining_ - step_, 0);
  }
  scroll_ += remaining_ - left;
  remaining_ = left;
  Place();
}

u32 BattleHistoryNav::ColumnEnd(u32 column) const {
  const auto& columns = model_->Columns();
  return column + 1 < columns.size() ? columns[column + 1].firstItem : static_cast<u32>(model_->Items().size());
}

std::pair<i32, i32> BattleHistoryNav::ChooseColumnRange(i32 delta) const {
  const auto& items = model_->Items();
  const i32 count = static_cast<i32>(model_->Columns().size());
  // The range is half open: 15 columns around the current one, widened on the side the move came
  // from. At column 20 after a move of +10 it is [3, 28), after -10 it is [13, 38), before
  // clamping.
  i32 low = current_ - 7, high = current_ + 8;
  if (delta > 0) low -= delta;
  if (delta < 0) high -= delta;
  low = std::clamp(low, 0, count);
  high = std::clamp(high, 0, count);
  // Every player of the match gets a column of its own items.
  std::array<i32, BattleHistoryModel::kMaxPlayers> noted;
  noted.fill(-1);
  u32 missing = players_;
  auto note = [&](i32 c) {
    for (u32 i = model_->Columns()[c].firstItem; i < ColumnEnd(c); ++i) {
      const u32 p = model_->MoveOf(items[i]).player;
      if (p < players_ && noted[p] < 0) {
        noted[p] = c;
        --missing;
      }
    }
  };
  for (i32 c = low; c < high && missing > 0; ++c) note(c);
  // Players without an item in the range are looked for further left, nearest column first.
  for (i32 c = low - 1; c >= 0 && missing > 0; --c) note(c);
  // A player noted left of low has no item inside the range, so a line from there could cross all
  // of it; the range grows only if one of that player's items there is linked.
  for (u32 p = 0; p < players_; ++p) {
    if (noted[p] < 0) continue;
    for (u32 i = model_->Columns()[noted[p]].firstItem; i < ColumnEnd(noted[p]); ++i)
      if (items[i].linked && model_->MoveOf(items[i]).player == p) low = std::min(low, noted[p]);
  }
  // Keep group lines whole: both ends of a line running through the range.
  for (i32 c = low; c < high; ++c) {
    // high may grow while this loop runs, so columns added on the right are scanned in turn;
    // columns added on the left are not.
    for (u32 i = model_->Columns()[c].firstItem; i < ColumnEnd(c); ++i) {
      const auto& item = items[i];
      if (item.prevOfPlayer >= 0 && items[item.prevOfPlayer].linked) low = std::min(low, items[item.prevOfPlayer].column);
      if (item.linked && item.nextOfPlayer >= 0) high = std::max(high, items[item.nextOfPlayer].column + 1);
    }
  }
  return {low, high};
}

void BattleHistoryNav::PlaceItems(i32 low, i32 high) {
  const auto& items = model_->Items();
  for (i32 c = low; c < high; ++c) {
    // A column at the scroll position lands on 960. Its box counts as on screen for x from -175 to
    // 2094.
    const i32 x = model_->Columns()[c].x - scroll_ + kScreenCentre;
    for (u32 i = model_->Columns()[c].firstItem; i < ColumnEnd(c); ++i)
      views_[i] = {x, x + kHalfBox >= 0 && x - kHalfBox < kScreenWidth, false};
  }
  // An empty range would make the column indexes below invalid.
  if (low >= high) return;
  // Spanning needs a second pass because it compares both ends of a line, and the next item's view
  // may be filled later than the item's own.
  for (u32 i = model_->Columns()[low].firstItem; i < ColumnEnd(high - 1); ++i) {
    const auto& item = items[i];
    if (!item.linked || views_[i].onScreen || item.nextOfPlayer < 0 || views_[item.nextOfPlayer].onScreen) continue;
    views_[i].spanning = item.column < current_ && current_ < items[item.nextOfPlayer].column;
  }
}

void BattleHistoryNav::Place() {
  // Views outside the new range must not keep an old onScreen flag, since TakesPart also looks at
  // neighbours.
  std::fill(views_.begin(), views_.end(), ItemView{});
  setUp_.clear();
  setUpLow_ = setUpHigh_ = 0;
  if (model_ == nullptr || model_->Items().empty() || current_ < 0) return;
  const auto [low, high] = ChooseColumnRange(current_ - previous_);
  PlaceItems(low, high);
  bool any = false;
  for (i32 c = low; c < high; ++c) {
    if (!ColumnTakesPart(c)) continue;
    // The cap can cut a column short, and setUpHigh_ still moves past that column, so the range
    // may cover items that are not in setUp_.
    for (u32 i = model_->Columns()[c].firstItem; i < ColumnEnd(c) && setUp_.size() < kMaxSetUpItems; ++i)
      setUp_.push_back(i);
    if (!any) setUpLow_ = c;
    any = true;
    setUpHigh_ = c + 1;
  }
}

bool BattleHistoryNav::TakesPart(u32 i) const {
  const auto& items = model_->Items();
  const auto& item = items[i];
  if (views_[i].onScreen || views_[i].spanning) return true;
  if (item.linked && item.nextOfPlayer >= 0 && views_[item.nextOfPlayer].onScreen) return true;
  return item.prevOfPlayer >= 0 && items[item.prevOfPlayer].linked && views_[item.prevOfPlayer].onScreen;
}

bool BattleHistoryNav::ColumnTakesPart(u32 column) const {
  for (u32 i = model_->Columns()[column].firstItem; i < ColumnEnd(column); ++i)
    if (TakesPart(i)) return true;
  return false;
}

i32 BattleHistoryNav::TimelinePosition(u32 i) const {
  const i32 x = views_[i].screenX;
  if (x + kBoxInner >= 0) return x;
  // The box's right inner edge is kept at -960 or above: an x of -2000 is parked at -1075, while
  // -500 stays.
  i32 p = std::max(x + kBoxInner, kParkLimit) - kBoxInner;
  const i32 next = model_->Items()[i].nextOfPlayer;
  if (next >= 0) {
    const i32 nx = views_[next].screenX;
    const i32 d = nx - x;
    // This applies when the gap between the boxes exceeds the screen width and the next box's left
    // inner edge is right of x 0. The box is then parked so that the line is at most 1920 long: a
    // next x of 1500 gives -650. If the next box lies beyond the right edge, the line starts at x
    // 0.
    if (nx + kBoxInner >= 0 && d - 2 * kBoxInner > kScreenWidth && 2 * kBoxInner - d < x + kBoxInner)
      p = nx - kBoxInner < kScreenWidth ? std::max(nx - 2035, kParkLimit) - kBoxInner : -kBoxInner;
  }
  return p;
}

i32 BattleHistoryNav::GroupLineLength(u32 i, i32 p) const {
  const auto& item = model_->Items()[i];
  if (!item.linked || item.nextOfPlayer < 0) return 0;
  const i32 nx = views_[item.nextOfPlayer].screenX;
  if (p + kBoxInner < 0 && nx + kBoxInner < 0) return 0;
  // The length runs between the facing inner edges: 960 to 1310 leaves 350 - 230 = 120. p should
  // come from TimelinePosition so that the line meets the parked box.
  if (p - kBoxInner < kScreenWidth || nx - kBoxInner < kScreenWidth) return nx - p - 2 * kBoxInner;
  return 0;
}

u32 BattleHistoryNav::SeekFrame(u32 column) const {
  const auto& first = model_->MoveOf(model_->Items()[model_->Columns()[column].firstItem]);
  // Only the first item's start frame counts; the other items can lower the result through their
  // frame alone.
  u32 frame = first.startFrame;
  for (u32 i = model_->Columns()[column].firstItem; i < ColumnEnd(column); ++i)
    frame = std::min(frame, model_->MoveOf(model_->Items()[i]).frame);
  return frame;
}

std::pair<float, float> BattleHistoryNav::ScrollBarFrames() const {
  const auto& columns = model_->Columns();
  // One column has no span to scroll over.
  if (columns.size() < 2 || current_ < 0) return {0.0f, 0.0f};
  const float span = static_cast<float>(columns.back().x - columns.front().x);
  const float f = static_cast<float>(kScreenWidth) / span;
  // Length and position add up to 100 at the last column: 31 columns spanning 5250 pixels give a
  // length of about 36.6 and positions from 0 to about 63.4.
  const float position = static_cast<float>(current_) / static_cast<float>(columns.size() - 1) * (1.0f - f) * 100.0f;
  return {f * 100.0f, position};
}

// ---- Texts and cells

namespace {
std::string ClockText(u32 minutes, u32 frame) {
  char text[16];
  // Frame 3725 gives 01:02.08: the 5 frames left over become 5 * 100 / 60 = 8 hundredths.
  std::snprintf(text, sizeof text, "%02u:%02u.%02u", minutes % 100, frame / 60 % 60, frame % 60 * 100 / 60);
  return text;
}
}  // namespace

std::u16string HistoryTimeText(u32 frame) {
  const std::string s = ClockText(frame / 3600, frame);
  return std::u16string(s.begin(), s.end());
}

std::string TimecountText(u32 frame) {
  // Without the clamp, frame 360000 would show 00:00.00, since ClockText keeps two minute digits.
  frame = std::min<u32>(frame, 359999);
  return ClockText(frame / 3600, frame);
}

std::array<u8, 6> SplitGarbageIcons(u32 value, bool classic) {
  static constexpr u32 kUnits[7] = {1440, 720, 360, 180, 30, 6, 1};
  std::array<u8, 6> slots{};
  u32 unit = classic ? 1 : 0;
  // unit never steps back because value only shrinks. 400 gives 3, 5, 6, 7, 7, 7 (360 + 30 + 6 + 1
  // + 1 + 1), and the 1 left after six slots is dropped.
  for (auto& slot : slots) {
    while (unit < 7 && kUnits[unit] > value) ++unit;
    if (unit == 7) break;
    slot = static_cast<u8>(unit + 1);
    value -= kUnits[unit];
  }
  return slots;
}

u32 TournamentIconCell(u32 plate, u32 computer) {
  static constexpr u8 kCells[8][8] = {
      {8, 8, 8, 8, 8, 8, 8, 0},       {9, 8, 8, 8, 8, 8, 8, 0},       {10, 11, 8, 8, 8, 8, 8, 0},
      {12, 13, 14, 8, 8, 8, 8, 0},    {15, 16, 17, 18, 8, 8, 8, 0},   {19, 20, 21, 22, 23, 8, 8, 0},
      {24, 25, 26, 27, 28, 29, 8, 0}, {30, 31, 32, 33, 34, 35, 36, 0},
  };
  if (computer == 0) return plate;
  // computer counts from 1 here: plate 3 with computer 2 reads row 3, column 1, which is cell 13.
  return plate < 8 && computer <= 8 ? kCells[plate][computer - 1] : 0;
}

u32 PlayerIconCell(u32 player, u32 people) {
  static constexpr u8 kCells[4][4] = {{0, 9, 11, 14}, {0, 1, 10, 13}, {0, 1, 2, 12}, {0, 1, 2, 3}};
  people = std::clamp<u32>(people, 1, 4);
  // Players below the number of people get their own number as the cell, the rest a cell from 9
  // up: with two people the row is 0, 1, 10, 13.
  return player < 4 ? kCells[people - 1][player] : 0;
}

}  // namespace Gumo::View

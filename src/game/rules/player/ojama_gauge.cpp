/*
 * Keeps the garbage waiting for one player, separately for each source. It enters as stock,
 * becomes reserved on landing, and is confirmed when the source's hold is released or its wait
 * runs out. Offsetting and consuming take it out again, and consuming more than is there leaves a
 * credit against later garbage. The displayed total follows behind: a change starts a
 * shrink-and-grow animation, the new total is taken at its smallest point, and the icons are cut
 * from that total.
 */
#include "src/game/rules/player/ojama_gauge.h"

namespace Gumo::OjamaGauge {
namespace {
// Must stay in descending order, since UpdateIcons takes the first value that fits; the final 1
// lets any remainder be broken down.
constexpr u32 kDenominations[7] = {1440, 720, 360, 180, 30, 6, 1};
}

GumoOjamaGaugeBase::GumoOjamaGaugeBase(IOwner* owner, u32 boostLevel, bool classic)
    : owner_(owner), boostLevel_(boostLevel), classic_(classic ? 1 : 0) {}

u32 GumoOjamaGaugeBase::GetLevelOjamaWait(u32 boostLevel) { return boostLevel >= 3 && boostLevel <= 5 ? 120 : 0; }

void GumoOjamaGaugeBase::Update() {
  UpdateSlide();
  UpdateDisplay();
  UpdateIcons();
  UpdateTimers();
}

void GumoOjamaGaugeBase::ResetSlide() {
  slideValue_ = 0;
  sliding_ = 0;
  slideBack_ = 0;
}

// Setting the hold only marks it; releasing it confirms the reserved garbage, at once or after the
// boost level's wait. Offline at level 3, a release at frame 100 sets the end to 220, and another
// at 150 changes nothing.
void GumoOjamaGaugeBase::SetHold(int src, bool hold) {
  if (!Valid(src)) return;
  OjamaSource& s = sources_[src];
  s.hold = hold ? 1 : 0;
  if (hold) return;
  const u32 w = GetLevelOjamaWait(boostLevel_);
  if (w != 0 && boostLevel_ != 0) {
    const u32 frame = owner_->GetFrame();
    if (!owner_->IsOnlinePlay()) {
      if (s.timerEnd >= frame) return;  // a wait is running
      s.timerEnd = frame + w;
      return;
    }
    // Online the wait counts from timerBase, not from the frame of this call. With base 500 and a
    // wait of 120 the end is 620: a release at 550 leaves the move to UpdateTimers, one at 620 or
    // later confirms at once.
    if (s.timerEnd < s.timerBase) s.timerEnd = s.timerBase + w;
    if (s.timerEnd > frame) return;
  }
  s.confirmed = AddCapped(s.confirmed, s.reserved);
  s.reserved = 0;
  UpdateSums(src, false);
}

// Credit pays first: with a credit of 10, an attack of 30 adds 20 to the stock. The displayed sums
// leave stock out, so they need no update here.
void GumoOjamaGaugeBase::AddIncoming(int src, u32 n) {
  if (!Valid(src)) return;
  OjamaSource& s = sources_[src];
  if (s.credit != 0) {
    if (s.credit < n) {
      n -= s.credit;
      s.credit = 0;
    } else {
      s.credit -= n;
      n = 0;
    }
  }
  s.stock = SatAdd(s.stock, n);
}

// Moves the source's whole stock, not a given amount. While lock_ is set, an unforced call drops
// the stock instead.
void GumoOjamaGaugeBase::Reserve(int src, bool force) {
  if (!Valid(src)) return;
  OjamaSource& s = sources_[src];
  if (!force && lock_ != 0) {
    s.stock = 0;
  } else {
    s.reserved = AddCapped(s.reserved, s.stock);
    s.stock = 0;
  }
  UpdateSums(src, true);
}

void GumoOjamaGaugeBase::AddConfirmed(int src, u32 n) {
  if (!Valid(src)) return;
  sources_[src].confirmed = AddCapped(sources_[src].confirmed, n);
  UpdateSums(src, false);
}

namespace {
// Takes n from a stage; returns what is left of n.
u32 TakeStage(u32& stage, u32 n) {
  if (stage >= n) {
    stage -= n;
    return 0;
  }
  n -= stage;
  stage = 0;
  return n;
}
}  // namespace

// Outstanding credit is added to n, and whatever finds no garbage to cancel is returned. Classic
// example: reserved 5, stock 10, confirmed 20 and n 18 leave only confirmed 17 and return 0.
u32 GumoOjamaGaugeBase::Offset(int src, u32 n) {
  if (!Valid(src)) return n;
  OjamaSource& s = sources_[src];
  n = SatAdd(n, s.credit);
  s.credit = 0;
  u32* order[3];
  if (classic_ != 0) {
    order[0] = &s.reserved, order[1] = &s.stock, order[2] = &s.confirmed;
  } else {
    order[0] = &s.confirmed, order[1] = &s.reserved, order[2] = &s.stock;
  }
  for (u32* stage : order) {
    n = TakeStage(*stage, n);
    if (n == 0) break;
  }
  return n;
}

// Touches confirmed garbage only and returns the shortfall, without booking it as credit as
// Consume does.
u32 GumoOjamaGaugeBase::TakeConfirmed(int src, u32 n) {
  if (!Valid(src)) return n;
  OjamaSource& s = sources_[src];
  if (s.confirmed >= n) {
    s.confirmed -= n;
    return 0;
  }
  u32 shortfall = n - s.confirmed;
  s.confirmed = 0;
  return shortfall;
}

// With confirmed 4, reserved 3 and stock 2, consuming 12 empties all three and leaves a credit of
// 3, so a following AddIncoming of 5 adds only 2.
void GumoOjamaGaugeBase::Consume(int src, u32 n) {
  if (!Valid(src)) return;
  OjamaSource& s = sources_[src];
  n = TakeStage(s.confirmed, n);
  if (n != 0) n = TakeStage(s.reserved, n);
  if (n != 0) n = TakeStage(s.stock, n);
  s.credit = SatAdd(s.credit, n);
}

u32 GumoOjamaGaugeBase::GetSourceTotal(int src) const {
  if (!Valid(src)) return 0;
  const OjamaSource& s = sources_[src];
  return SatAdd(AddCapped(s.reserved, s.confirmed), s.stock);
}

u32 GumoOjamaGaugeBase::GetTotal() const {
  // An empty gauge (most steps of most players) totals 0 whatever the cap: every sum below is of
  // zeros, and a cap of 0 caps them to 0.
  u32 any = 0;
  for (const auto& s : sources_) any |= s.reserved | s.confirmed | s.stock;
  if (any == 0) return 0;
  u32 t = 0;
  for (int i = 0; i < kSources; ++i) t = SatAdd(t, GetSourceTotal(i));
  return t;
}

u32 GumoOjamaGaugeBase::GetSourceReady(int src) const {
  if (!Valid(src)) return 0;
  return AddCapped(sources_[src].reserved, sources_[src].confirmed);
}

// The cap applies to the sum over all sources too, not just to each source; GetTotalConfirmed only
// saturates.
u32 GumoOjamaGaugeBase::GetTotalReady() const {
  u32 t = 0;
  for (int i = 0; i < kSources; ++i) t = AddCapped(t, GetSourceReady(i));
  return t;
}

u32 GumoOjamaGaugeBase::GetTotalConfirmed() const {
  u32 t = 0;
  for (const auto& s : sources_) t = SatAdd(t, s.confirmed);
  return t;
}

// Holds, timers and the displayed total stay as they are.
void GumoOjamaGaugeBase::Clear() {
  for (auto& s : sources_) s.stock = s.reserved = s.confirmed = s.credit = 0;
}

void GumoOjamaGaugeBase::MergeFrom(GumoOjamaGaugeBase& other) {
  for (int i = 0; i < kSources; ++i) {
    OjamaSource& s = sources_[i];
    const OjamaSource& o = other.sources_[i];
    s.hold = static_cast<u8>(s.hold | o.hold);
    s.reserved = AddCapped(s.reserved, o.reserved);
    s.confirmed = AddCapped(s.confirmed, o.confirmed);
    s.credit = AddCapped(s.credit, o.credit);
    // Combined credit is settled against the merged confirmed and reserved garbage and this
    // gauge's own stock; the other gauge's stock joins afterwards and is not reduced by it.
    if (s.credit != 0) {
      u32* stages[3] = {&s.confirmed, &s.reserved, &s.stock};
      for (u32* stage : stages) {
        s.credit = TakeStage(*stage, s.credit);
        if (s.credit == 0) break;
      }
    }
    s.stock = SatAdd(s.stock, o.stock);
  }
  UpdateSums(-1, false);
  UpdateIcons();
  other.Clear();
  // Zeroed directly so that the emptied gauge loses its icons at once, without the animation.
  other.shownTotal_ = 0;
  other.UpdateIcons();
}

// A src of -1 recomputes every source. force restarts the animation even when the total is
// unchanged, as a landing does.
void GumoOjamaGaugeBase::UpdateSums(int src, bool force) {
  for (int i = 0; i < kSources; ++i) {
    if (src != -1 && i != src) continue;
    sources_[i].shown = AddCapped(sources_[i].reserved, sources_[i].confirmed);
  }
  u32 total = 0;
  for (const auto& s : sources_) total = SatAdd(total, s.shown);
  if (force || total != shownTotal_) displayState_ = 1;
}

void GumoOjamaGaugeBase::SetTimerBase(int src, u32 frame) {
  if (Valid(src)) sources_[src].timerBase = frame;
}

void GumoOjamaGaugeBase::UpdateSlide() {
  if (sliding_ == 0) return;
  if (slideBack_ != 0) {
    slideValue_ -= 1.0f;
    if (slideValue_ <= 0.0f) {
      slideValue_ = 0;
      sliding_ = 0;
      slideBack_ = 0;
    }
  } else {
    // A slide takes 12 steps from 0; reaching the end sets slideBack_, so the next one runs back.
    slideValue_ += 1.0f;
    if (slideValue_ >= 12.0f) {
      slideValue_ = 12.0f;
      sliding_ = 0;
      slideBack_ = 1;
    }
  }
}

void GumoOjamaGaugeBase::UpdateDisplay() {
  if (displayState_ == 1) {
    // Shrinking from full size takes 8 steps and growing back about 12. A change while growing
    // shrinks again from the current scale.
    displayScale_ -= 0.125f;
    if (displayScale_ <= 0.0f) {
      // The total is taken only when it is shown: most steps show nothing new.
      u32 total = 0;
      for (const auto& s : sources_) total = SatAdd(total, AddCapped(s.reserved, s.confirmed));
      displayScale_ = 0;
      displayState_ = 2;
      shownTotal_ = total;
    }
  } else if (displayState_ == 2) {
    displayScale_ += 1.0f / 12.0f;
    if (displayScale_ >= 1.0f) {
      displayScale_ = 1.0f;
      displayState_ = 0;
    }
  }
}

// Greedy split: 397 becomes 360, 30, 6 and 1, giving icons 3, 5, 6 and 7, then 0 for the empty
// slots. An iconStart_ of 1 leaves 1440 out.
void GumoOjamaGaugeBase::UpdateIcons() {
  std::int64_t rest = static_cast<i32>(shownTotal_);
  for (u32& icon : icons_) {
    if (rest <= 0) {
      icon = 0;
      continue;
    }
    for (u32 k = iconStart_; k <= 6; ++k) {
      if (kDenominations[k] <= rest) {
        icon = k + 1;
        rest -= kDenominations[k];
        break;
      }
    }
  }
}

// A timerEnd of 0 means no wait is running. The hold is not consulted, so garbage reserved during
// the wait is confirmed with the rest.
void GumoOjamaGaugeBase::UpdateTimers() {
  const u32 frame = owner_->GetFrame();
  for (int i = 0; i < kSources; ++i) {
    OjamaSource& s = sources_[i];
    // Reaching or passing the end fires the timer: a frame counter that skips frames (net play
    // sets a remote player's frame from its packets) must not strand the garbage.
    if (s.timerEnd != 0 && frame >= s.timerEnd) {
      s.confirmed = AddCapped(s.confirmed, s.reserved);
      s.reserved = 0;
      s.timerEnd = 0;
      UpdateSums(i, false);
    }
  }
}

}  // namespace Gumo::OjamaGauge

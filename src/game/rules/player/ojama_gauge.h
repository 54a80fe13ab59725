// Garbage gauge: the garbage other players have sent to one player that has not yet fallen.
//
// Rules of this header:
// - Garbage is kept per source (the attacking player's index, 8 sources) in three stages: stock
//   (an attack still travelling), reserved (landed) and confirmed (ready to fall).
// - Every sum saturates at the cap (0x7FFFFFFF) and every subtraction stops at 0.
// - A reserved-to-confirmed timer fires once the owner's frame reaches or passes its end, so a
//   frame counter that jumps (a remote player in net play) never leaves garbage reserved for ever.
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo::OjamaGauge {

// What the gauge needs of its player.
class IOwner {
 public:
  virtual ~IOwner() = default;
  virtual u32 GetFrame() const = 0;
  virtual u8 GetIndex() const = 0;
  virtual bool IsOnlinePlay() const { return false; }
};

struct OjamaSource {
  u8 hold = 0;
  u32 stock = 0;
  u32 reserved = 0;
  u32 confirmed = 0;
  u32 shown = 0;
  u32 credit = 0;
  u32 timerEnd = 0;
  u32 timerBase = 0;
};

constexpr int kSources = 8;
constexpr u32 kSaturate = 0x7FFFFFFF;

class GumoOjamaGaugeBase {
 public:
  // boostLevel: bits 1-3 of the owner's set-up boost word; classic: the match plays the classic rule.
  GumoOjamaGaugeBase(IOwner* owner, u32 boostLevel, bool classic);
  virtual ~GumoOjamaGaugeBase() = default;

  void Update();  // once per logic step
  void ResetSlide();
  void StartSlide() { sliding_ = 1; }
  bool IsSliding() const { return sliding_ != 0; }
  float GetSlideRatio() const { return slideValue_ / 12.0f; }
  float GetDisplayScale() const { return displayScale_; }
  const u32* GetIcons() const { return icons_; }
  void SetHold(int src, bool hold);
  void AddIncoming(int src, u32 n);
  void Reserve(int src, bool force);
  void AddConfirmed(int src, u32 n);
  u32 Offset(int src, u32 n);        // returns what found nothing to cancel
  u32 TakeConfirmed(int src, u32 n);  // returns the shortfall
  void Consume(int src, u32 n);
  u32 GetSourceTotal(int src) const;
  u32 GetTotal() const;
  u32 GetSourceReady(int src) const;
  u32 GetTotalReady() const;
  u32 GetConfirmed(int src) const { return Valid(src) ? sources_[src].confirmed : 0; }
  u32 GetTotalConfirmed() const;
  u32 GetShownTotal() const { return shownTotal_; }
  // A test seam: the gauge sets its shown total itself as it updates its display and merges;
  // tests use it to start from a given shown total.
  void SetShownTotal(u32 v) { shownTotal_ = v; }
  void Clear();
  void MergeFrom(GumoOjamaGaugeBase& other);
  void SetIconStart(u32 k) { iconStart_ = k; }
  void SetCap(u32 v) { cap_ = v; }
  void UpdateSums(int src, bool force);
  u8 GetLock() const { return lock_; }
  void SetLock(u8 v) { lock_ = v; }
  void SetTimerBase(int src, u32 frame);
  void UpdateSlide();
  void UpdateDisplay();
  void UpdateIcons();
  u32 AddCapped(u32 a, u32 b) const { return a < cap_ - b && b <= cap_ ? a + b : cap_; }
  static u32 SubFloor(u32 a, u32 b) { return a > b ? a - b : 0; }
  void UpdateTimers();
  u8 GetOwnerIndex() const { return owner_->GetIndex(); }

  const OjamaSource& Source(int src) const { return sources_[Valid(src) ? src : 0]; }
  u32 GetDisplayState() const { return displayState_; }
  static u32 GetLevelOjamaWait(u32 boostLevel);

 private:
  static bool Valid(int src) { return src >= 0 && src < kSources; }
  static u32 SatAdd(u32 a, u32 b) { return a >= kSaturate - b || b > kSaturate ? kSaturate : a + b; }

  IOwner* owner_;
  float slideValue_ = 0;
  u8 sliding_ = 0;
  u8 slideBack_ = 0;
  OjamaSource sources_[kSources];
  u32 shownTotal_ = 0;
  u32 displayState_ = 0;
  float displayScale_ = 1.0f;
  u32 icons_[6] = {};
  u32 iconStart_ = 0;
  u32 cap_ = kSaturate;
  u8 lock_ = 0;
  u32 boostLevel_;
  u8 classic_;
};

}  // namespace Gumo::OjamaGauge

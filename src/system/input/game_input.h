// Game input: turns one input player's device buttons into game action bits through a
// controller layout, with pressed edges and the game's own auto-repeat; and the variant that
// carries the action bits between machines through the matching queue with a fixed delay.
//
// Rules:
// - Action bits: 0x01 left, 0x02 right, 0x04 hard drop, 0x08 soft drop, 0x10 rotate left,
//   0x20 rotate right, 0x40 hold.
// - A reset leaves hard drop, soft drop and the rotations "held", so a button held through a
//   reset does not count as pressed until released and pressed again.
// - Repeat: a held action fires on its press, again 10 steps later, then every step.
// - The object asks its owner (player and match) through GameInputHooks; unset hooks answer the
//   neutral value (layout 0, rotations allowed, input accepted, state 1).
#pragma once
#include <cstdint>
#include <functional>

namespace Gumo::Input {

struct GameInputHooks {
  std::function<uint32_t()> controllerLayout;  // the layout number chosen for the player
  std::function<bool()> rotationLocked;        // rule-block flag bit 13
  std::function<bool()> acceptsInput;          // the player takes input now
  std::function<int()> playerState;            // the match manager's state of the player
  std::function<uint32_t()> playerFrame;
  std::function<void(uint32_t)> setRemoteFrame;
  // Replaces the devices as the source of the player's action byte (scripts in tools and tests).
  std::function<uint8_t()> localActions;
};

class GumoInputCommon {
 public:
  GumoInputCommon(GameInputHooks hooks, uint32_t inputPlayer);
  virtual ~GumoInputCommon() = default;

  // Once per game step; returns the held actions.
  uint16_t Update();
  virtual void Clear();
  // The actions of this step into *actions; false when there is no input this step.
  virtual bool ReadButtons(uint8_t* actions);
  static constexpr int AlternativeCount() { return 2; }
  // The mask of a layout's column and alternative (columns 0-11, alternatives 0-1).
  static const uint32_t* GetButtonMap(uint32_t layout, uint32_t column, uint32_t alternative);
  // Actions of the device buttons under a layout.
  static uint8_t MapButtons(uint32_t layout, uint32_t buttons, bool rotationLocked);

  uint16_t Held() const { return held_; }
  uint16_t Triggered() const { return trigger_; }
  uint16_t Repeat() const { return repeat_; }
  void SetEnabled(bool on) { enabled_ = on; }
  uint32_t InputPlayer() const { return inputPlayer_; }

 protected:
  uint8_t ReadLocalButtons() const;

  GameInputHooks hooks_;
  uint32_t inputPlayer_;
  uint16_t held_ = 0, prevHeld_ = 0x3C, repeat_ = 0, trigger_ = 0;
  struct RepeatState {
    uint8_t repeating = 0, countdown = 0;
  } states_[12];
  bool enabled_ = true;
};

// The plain local variant.
class GumoInputBase : public GumoInputCommon {
 public:
  using GumoInputCommon::GumoInputCommon;
};

// One 64-byte entry of the matching queue as the input uses it: kind at 0 (0 empty, 22 input),
// the count of input bytes in bits 2-7 of byte 1, input bytes from byte 2, the sender's frame
// (u32) at byte 8. A reader takes up to six bytes; a sender puts at most five, because byte 7 of
// the entry carries the match's retire vote.
inline constexpr uint8_t kEntryKindInput = 22;
inline constexpr uint32_t kMaxInputBytesPerEntry = 6;
inline constexpr uint32_t kMaxInputBytesSent = 5;

class MatchingQueue {
 public:
  virtual ~MatchingQueue() = default;
  virtual uint32_t CurrentEntryFrame() const = 0;
  virtual bool IsExchangeActive() const = 0;
  virtual bool IsReady(int slot) const = 0;
  // The entry of a frame, or null when there is none.
  virtual uint8_t* GetLocalEntry(uint32_t frame) = 0;
  virtual uint8_t* GetMemberEntry(int member, uint32_t frame) = 0;
};

// The action bytes of a person carried between machines through the queue's entries.
//
// Rules:
// - The local person's byte of every step it takes goes into the input ring, and from there into
//   the entries: each byte leaves in exactly one entry, in order. The queue starts each frame's
//   local entry as a copy of the previous one, so input bytes found in an entry this object did
//   not fill itself at that frame are a copy that has already gone out: the entry is emptied
//   before anything is added, and on every frame (ReceiveInput) even when the player takes no
//   step.
// - A remote person's bytes are appended to the ring as its member's entries arrive, one entry a
//   frame; each step takes one.
// - A byte that finds the ring full is dropped and counted (DroppedBytes): a dropped byte means
//   the machines no longer play the same game.
class Wireless : public GumoInputCommon {
 public:
  Wireless(GameInputHooks hooks, uint32_t inputPlayer, MatchingQueue* queue, int member,
           int localSlot);
  void Clear() override;
  bool ReadButtons(uint8_t* actions) override;
  bool HasRemoteInput() const;
  void ReceiveInput();
  void ResetDelay();
  bool IsLocal() const { return local_; }
  uint32_t FrameCounter() const { return frameCounter_; }
  uint32_t RingCount() const { return ringCount_; }
  // Bytes this object dropped on a full ring; the same over every object since the program
  // started (instruments and tests).
  uint32_t DroppedBytes() const { return dropped_; }
  static uint64_t DroppedBytesTotal();

 private:
  bool ReadExchangeInput(uint8_t* actions);
  bool ReadEntryInput(uint8_t* actions);
  void PackInput(uint8_t* entry, uint32_t frame);
  // The local entry of the current frame when input may be written into it, else null.
  uint8_t* WritableLocalEntry(uint32_t frame);
  bool RingPush(uint8_t b);

  MatchingQueue* queue_;
  int member_;
  int localSlot_;
  bool local_;
  uint32_t frameCounter_ = 0;
  uint8_t ring_[256] = {};
  uint8_t ringRead_ = 0;
  uint32_t ringCount_ = 0;
  uint8_t delayRing_[32] = {};
  uint8_t delayStart_ = 0, delayCount_ = 0, delay_ = 3, skip_ = 0;
  // The entry (and its frame) this object last put input bytes into.
  const uint8_t* packedEntry_ = nullptr;
  uint32_t packedFrame_ = 0;
  uint32_t dropped_ = 0;
};

}  // namespace Gumo::Input

// Game actions of a player for one step, and a scripted source of them.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "src/game/rules/player/rule_block.h"

namespace Gumo::Input {

// Action bits: 0x1 left, 0x2 right, 0x4 quick drop, 0x8 soft drop, 0x10 turn counter-clockwise,
// 0x20 turn clockwise.
enum Action : u16 {
  kLeft = 0x1,
  kRight = 0x2,
  kQuickDrop = 0x4,
  kSoftDrop = 0x8,
  kTurnLeft = 0x10,
  kTurnRight = 0x20,
};

struct ActionState {
  u16 held = 0;
  u16 pressed = 0;   // newly pressed in this step
  u16 repeated = 0;  // on the press, 10 steps after it, then every step while held
};

class IActionInput {
 public:
  virtual ~IActionInput() = default;
  // Reads the actions of the coming step (once per step, before the player acts).
  virtual void Update() = 0;
  virtual ActionState Get() const = 0;
  // Input carried between machines (online matches without net play): input of the remote
  // person waits for the next step; input read but not yet taken by a step; what the message
  // queue brought is taken in. A local device always has its input.
  virtual bool HasRemoteInput() const { return true; }
  virtual bool HasPendingInput() const { return false; }
  virtual void ReceiveRemoteInput() {}
  // The input player (0-3) whose pad this input reads, or -1 when it reads no pad of this machine
  // (a computer, a replay): the pad a player's vibration goes to.
  virtual int PadPlayer() const { return -1; }
  // A new turn of input carried between machines starts without the bytes still held back by
  // the input delay.
  virtual void ResetDelay() {}
};

// Turns a stream of held-action bytes into held, pressed and repeated bits.
class HeldTracker {
 public:
  void Feed(u16 held);
  ActionState Get() const { return state_; }

 private:
  ActionState state_;
  u16 heldSteps_[16] = {};
};

// One held-action byte per step from a script; past its end nothing is held.
// Given the player's step count (the steps it has taken), the byte of a step is the script's byte
// at that count, however often the step is read: a step that waited for another player or was
// held runs again with the same actions (net play), so a script plays the same game whatever
// the timing. Without it every Update takes the next byte.
class ScriptedInput : public IActionInput {
 public:
  explicit ScriptedInput(std::vector<u8> script, std::function<u32()> stepsTaken = nullptr)
      : script_(std::move(script)), stepsTaken_(std::move(stepsTaken)) {}
  void Update() override;
  ActionState Get() const override { return tracker_.Get(); }

 private:
  std::vector<u8> script_;
  std::size_t pos_ = 0;
  HeldTracker tracker_;
  std::function<u32()> stepsTaken_;
  HeldTracker beforeStep_;  // the tracker before the step last read
  u32 lastStep_ = 0;
  bool stepRead_ = false;
};

}  // namespace Gumo::Input

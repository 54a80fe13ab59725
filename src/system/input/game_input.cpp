/*
 * Builds one action byte per game step and derives held, triggered and repeat bits from it. Update
 * drives this through the virtual ReadButtons: the common class reads the local devices, while
 * Wireless goes through the matching queue's entries. During an exchange, local bytes pass through
 * a ring into outgoing entries and are applied locally after a delay; remote bytes arrive through
 * ReceiveInput and wait in the ring until a step takes them. ReceiveInput therefore has to run
 * every frame, apart from the steps, or the ring of a remote person runs dry.
 */
#include "src/system/input/game_input.h"

#include <cstring>

#include "src/system/core/log.h"
#include "src/system/input/input.h"

namespace Gumo::Input {
namespace {

// [table][column][alternative]; tables: layouts 0/1, 2/3, 4, 5, 6/7, 8.
constexpr uint32_t kLayouts[6][12][2] = {
    {{0x20, 0}, {0x10, 0}, {0x40, 0}, {0x80, 0}, {0x01, 0}, {0x02, 0},
     {0x100, 0}, {0, 0}, {0x200, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x20, 0}, {0x10, 0}, {0x100, 0x40}, {0x80, 0}, {0x800, 0}, {0x400, 0},
     {0x01, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x800, 0}, {0x02, 0}, {0x80, 0}, {0x01, 0}, {0, 0}, {0x400, 0},
     {0x40, 0}, {0, 0}, {0x200, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x800, 0}, {0x02, 0}, {0x400, 0}, {0x01, 0}, {0x20, 0}, {0x10, 0},
     {0x40, 0}, {0, 0}, {0x200, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x20, 0}, {0x10, 0}, {0x40, 0}, {0x80, 0x100}, {0x01, 0}, {0x02, 0},
     {0x800, 0}, {0, 0}, {0x200, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0x20, 0x800}, {0x10, 0x02}, {0x40, 0x400}, {0x80, 0x01}, {0x200, 0}, {0x100, 0},
     {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0x8000, 0}, {0x4000, 0}},
};

// Unknown layouts fall back to table 0, so the result is a valid index into kLayouts for any
// input.
int TableOf(uint32_t layout) {
  switch (layout) {
    case 0: case 1: return 0;
    case 2: case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: case 7: return 4;
    case 8: return 5;
    default: return 0;
  }
}

}  // namespace

GumoInputCommon::GumoInputCommon(GameInputHooks hooks, uint32_t inputPlayer)
    : hooks_(std::move(hooks)), inputPlayer_(inputPlayer) {
  GumoInputCommon::Clear();
}

void GumoInputCommon::Clear() {
  held_ = 0;
  // 0x3C is 0x04, 0x08, 0x10 and 0x20, the drops and rotations. Left, right and hold are not in
  // it, so they trigger on the first step after a reset if they are down.
  prevHeld_ = 0x3C;
  repeat_ = trigger_ = 0;
  for (auto& s : states_) s = {};
}

uint16_t GumoInputCommon::Update() {
  if (!enabled_) {
    Clear();
    return 0;
  }
  uint8_t actions = 0;
  if (!ReadButtons(&actions)) {
    // prevHeld_ and the repeat counters keep their values, so a step without input does not turn a
    // button held on both sides of it into a new press.
    held_ = repeat_ = trigger_ = 0;
    return 0;
  }
  // Only bits that were up before count: with prevHeld_ 0x01 and actions 0x41, the trigger is
  // 0x40.
  trigger_ = uint16_t(actions & ~prevHeld_);
  held_ = actions;
  repeat_ = 0;
  for (int i = 0; i < 8; ++i) {
    const uint16_t bit = uint16_t(1u << i);
    RepeatState& s = states_[i];
    if (!(held_ & bit)) {
      s = {};
      continue;
    }
    // Traced for one press: step 0 fires and sets the countdown to 9, steps 1 to 9 count it down
    // in silence, and step 10 fires. As repeating is then already set, the countdown stays 0 and
    // each later step fires until release clears the state.
    if (s.countdown > 0) {
      --s.countdown;
      continue;
    }
    repeat_ |= bit;
    if (!s.repeating) {
      s.repeating = 1;
      s.countdown = 9;
    }
  }
  prevHeld_ = held_;
  return held_;
}

const uint32_t* GumoInputCommon::GetButtonMap(uint32_t layout, uint32_t column,
                                              uint32_t alternative) {
  // Column and alternative are range-checked here, while a bad layout still gets a mask from table
  // 0.
  if (column >= 12 || alternative >= 2) return nullptr;
  return &kLayouts[TableOf(layout)][column][alternative];
}

uint8_t GumoInputCommon::MapButtons(uint32_t layout, uint32_t buttons, bool rotationLocked) {
  const auto& t = kLayouts[TableOf(layout)];
  uint8_t a = 0;
  for (int alt = 0; alt < 2; ++alt) {
    // An empty cell has mask 0 and matches no button, so unused columns and alternatives need no
    // special case.
    auto meets = [&](int col) { return (t[col][alt] & buttons) != 0; };
    if (meets(0)) a |= 0x01;
    if (meets(1)) a |= 0x02;
    if (meets(2)) a |= 0x04;
    if (meets(3)) a |= 0x08;
    if (meets(6) || meets(10) || meets(8) || meets(11)) a |= 0x40;
    if (!rotationLocked) {
      // Layouts 1, 3 and 7 share a table with their even neighbour and differ only in this swap; 5
      // has a table of its own and is left out. For example, button 0x01 matches column 4 in table
      // 0, giving 0x10 under layout 0 and 0x20 under layout 1.
      const bool swapped = (layout & 1) != 0 && layout != 5;
      if (meets(4)) a |= swapped ? 0x20 : 0x10;
      if (meets(5)) a |= swapped ? 0x10 : 0x20;
    }
  }
  return a;
}

uint8_t GumoInputCommon::ReadLocalButtons() const {
  if (hooks_.localActions) {
    const uint8_t a = hooks_.localActions();
    const bool locked = hooks_.rotationLocked && hooks_.rotationLocked();
    return locked ? uint8_t(a & ~0x30) : a;
  }
  const uint32_t buttons = gumo::GetHeldButtons(int(inputPlayer_));
  const uint32_t layout = hooks_.controllerLayout ? hooks_.controllerLayout() : 0;
  const bool locked = hooks_.rotationLocked && hooks_.rotationLocked();
  uint8_t a = MapButtons(layout, buttons, locked);
  uint8_t keys = gumo::GetKeyboardActionBits(int(inputPlayer_));
  // Keyboard bits do not pass through MapButtons, so the rotation lock has to be applied to them
  // separately.
  if (locked) keys &= uint8_t(~0x30);
  return uint8_t(a | keys);
}

bool GumoInputCommon::ReadButtons(uint8_t* actions) {
  *actions = ReadLocalButtons();
  return true;
}

// ---------------------------------------------------------------------------------------------

Wireless::Wireless(GameInputHooks hooks, uint32_t inputPlayer, MatchingQueue* queue, int member,
                   int localSlot)
    : GumoInputCommon(std::move(hooks), inputPlayer),
      queue_(queue),
      member_(member),
      localSlot_(localSlot),
      local_(member == localSlot) {
  frameCounter_ = queue_ != nullptr ? queue_->CurrentEntryFrame() : 0;
  // A local byte is applied three steps after it is read. The three zero bytes give a remote
  // person the same delay: its first real byte is taken on the fourth step.
  if (queue_ != nullptr && queue_->IsExchangeActive() && !local_) {
    for (int i = 0; i < 3; ++i) RingPush(0);
    skip_ = 3;
  }
}

void Wireless::Clear() {
  if (queue_ == nullptr) {
    GumoInputCommon::Clear();
    return;
  }
  // With a queue, only the receive position moves, and only forward: entries up to the current
  // frame will not be read by ReceiveInput.
  uint32_t next = queue_->CurrentEntryFrame() + 1;
  if (frameCounter_ < next) frameCounter_ = next;
}

namespace game_input {
uint64_t g_droppedTotal = 0;
}  // namespace game_input

uint64_t Wireless::DroppedBytesTotal() { return game_input::g_droppedTotal; }

bool Wireless::RingPush(uint8_t b) {
  if (ringCount_ >= sizeof ring_) {
    if (dropped_++ == 0)
      gumo::log::Warn("game input: input ring of player slot %d full, byte dropped", member_);
    ++game_input::g_droppedTotal;
    return false;
  }
  // The cast wraps the index at 256, the ring's size: read position 250 with 10 bytes queued
  // writes at 4. Resizing ring_ would break this.
  ring_[uint8_t(ringRead_ + ringCount_)] = b;
  ++ringCount_;
  return true;
}

bool Wireless::ReadButtons(uint8_t* actions) {
  if (queue_ == nullptr) return GumoInputCommon::ReadButtons(actions);
  return queue_->IsExchangeActive() ? ReadExchangeInput(actions) : ReadEntryInput(actions);
}

uint8_t* Wireless::WritableLocalEntry(uint32_t frame) {
  uint8_t* e = queue_->GetLocalEntry(frame);
  // An entry already used for another kind is left alone; the input bytes then wait in the ring
  // for a later frame.
  if (e == nullptr || (e[0] != 0 && e[0] != kEntryKindInput) || !queue_->IsReady(localSlot_)) return nullptr;
  return e;
}

// Moves queued bytes into the entry of this frame. Bytes already in it count only when this
// object put them there at this frame (the entry has not gone out yet); otherwise they are the
// queue's copy of the previous frame's entry, which was sent, and the entry starts empty.
void Wireless::PackInput(uint8_t* e, uint32_t frame) {
  uint32_t have = 0;
  if (e == packedEntry_ && frame == packedFrame_ && e[0] == kEntryKindInput) {
    have = e[1] >> 2;
    if (have > kMaxInputBytesSent) have = kMaxInputBytesSent;
  }
  uint32_t n = 0;
  // What does not fit stays queued in order: with 2 bytes already packed and 4 in the ring, 3 move
  // and 1 waits for the next frame.
  while (have + n < kMaxInputBytesSent && ringCount_ > 0) {
    e[2 + have + n] = ring_[ringRead_];
    ring_[ringRead_++] = 0;
    --ringCount_;
    ++n;
  }
  const uint32_t total = have + n;
  e[0] = total > 0 ? kEntryKindInput : 0;
  // The low two bits of byte 1 are not part of the count and are kept: 3 bytes with low bits 01
  // give 0x0D.
  e[1] = uint8_t((e[1] & 0x03) | (total << 2));
  if (total > 0) {
    packedEntry_ = e;
    packedFrame_ = frame;
  }
}

bool Wireless::ReadExchangeInput(uint8_t* actions) {
  const bool accepting = (!hooks_.acceptsInput || hooks_.acceptsInput()) &&
                         (!hooks_.playerState || hooks_.playerState() == 1);
  bool have = false;
  if (local_) {
    uint8_t b = ReadLocalButtons();
    if (accepting) {
      // The byte is queued for sending at once; only its local use is delayed, which gives it time
      // to reach the other machines.
      RingPush(b);
      delayRing_[(delayStart_ + delayCount_) & 31] = b;
      ++delayCount_;
      uint8_t applied = 0;
      // With delay_ 3, steps 1 to 3 apply 0 and step 4 applies the byte of step 1. After that, one
      // byte goes in and one comes out per step, so the count never nears the 32 slots.
      if (delayCount_ > delay_) {
        applied = delayRing_[delayStart_];
        delayStart_ = uint8_t((delayStart_ + 1) & 31);
        --delayCount_;
      }
      *actions = applied;
      have = true;
    } else {
      Clear();
    }
    // Done even when no input is accepted, so bytes queued earlier still go out.
    const uint32_t frame = queue_->CurrentEntryFrame();
    if (uint8_t* e = WritableLocalEntry(frame)) {
      uint32_t pf = hooks_.playerFrame ? hooks_.playerFrame() : frame;
      std::memcpy(e + 8, &pf, 4);
      if (hooks_.setRemoteFrame) hooks_.setRemoteFrame(pf);
      PackInput(e, frame);
    }
    return have;
  }
  if (!accepting) {
    Clear();
    return false;
  }
  // False makes Update report nothing held for this step, instead of inventing a byte the sender
  // never made.
  if (ringCount_ == 0) return false;
  uint8_t b = ring_[ringRead_];
  ring_[ringRead_++] = 0;
  --ringCount_;
  if (skip_ > 0) {
    b = 0;
    --skip_;
  }
  *actions = b;
  return true;
}

bool Wireless::ReadEntryInput(uint8_t* actions) {
  const uint32_t frame = queue_->CurrentEntryFrame();
  uint8_t* e = queue_->GetMemberEntry(member_, frame);
  uint8_t b = 0;
  if (e != nullptr) {
    if (e[0] == 0 || e[0] == kEntryKindInput) b = (e[1] >> 2) != 0 ? e[2] : 0;
    else b = 0x3C;
  }
  if (local_) {
    // The own byte is written after the entry was read, so the local person also plays what the
    // entry held, not the fresh buttons.
    uint8_t own = ReadLocalButtons();
    uint8_t* le = queue_->GetLocalEntry(frame);
    if (le != nullptr && (le[0] == 0 || le[0] == kEntryKindInput)) {
      le[0] = kEntryKindInput;
      le[1] = uint8_t((le[1] & 0x03) | (1 << 2));
      le[2] = own;
    }
  }
  *actions = b;
  return true;
}

void Wireless::ReceiveInput() {
  if (queue_ == nullptr) return;
  if (local_) {
    // Every frame, stepped or not: the frame's entry loses the copy of the bytes already sent,
    // and takes what is still queued.
    if (queue_->IsExchangeActive()) {
      const uint32_t frame = queue_->CurrentEntryFrame();
      if (uint8_t* e = WritableLocalEntry(frame)) PackInput(e, frame);
    }
    return;
  }
  uint8_t* e = queue_->GetMemberEntry(member_, frameCounter_);
  // The counter stays put, so the next call tries the same frame again and no entry is passed
  // over.
  if (e == nullptr) return;
  if (e[0] == 0 || e[0] == kEntryKindInput) {
    uint32_t frame;
    std::memcpy(&frame, e + 8, 4);
    if (hooks_.setRemoteFrame) hooks_.setRemoteFrame(frame);
  }
  if (e[0] == kEntryKindInput) {
    uint32_t n = e[1] >> 2;
    if (n > kMaxInputBytesPerEntry) {
      // An entry holds at most six input bytes before its frame field.
      gumo::log::Warn("game input: entry of member %d claims %u input bytes, reading %u",
                      member_, n, kMaxInputBytesPerEntry);
      n = kMaxInputBytesPerEntry;
    }
    for (uint32_t i = 0; i < n; ++i) RingPush(e[2 + i]);
    // Marks the entry as taken, so a second look at it adds no bytes twice.
    e[0] = 0;
  }
  ++frameCounter_;
}

bool Wireless::HasRemoteInput() const {
  if (local_ || queue_ == nullptr) return false;
  if (ringCount_ > 0) return true;
  if (!queue_->IsReady(localSlot_)) return false;
  const uint8_t* e = queue_->GetMemberEntry(member_, frameCounter_);
  return e != nullptr && e[0] == kEntryKindInput;
}

// Locally the bytes still waiting are discarded, but they were already queued for sending. The
// remote side matches this by taking its next three bytes as 0.
void Wireless::ResetDelay() {
  if (!local_) skip_ = 3;
  delayStart_ = delayCount_ = 0;
}

}  // namespace Gumo::Input

/*
 * Reads pads, mouse and keyboard through one backend and turns them into button records with press
 * edges and auto-repeat. Update runs the whole frame in a fixed order: pads, then mouse, then
 * keyboard, then the combined record, because each later step reads masks or flags that an earlier
 * one has just written. The mode number decides what the same devices mean: menu buttons and a
 * free pointer, or game actions with the mouse motion acting as keys. A player map picks the
 * record a player gets, and the last step can blank the results while an overlay holds the input.
 */
#include "src/system/input/input_pf.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/system/core/log.h"
#include "src/system/core/screen.h"
#include "src/system/core/text.h"
#include "src/system/user/user_id.h"

namespace gumo::Input {
namespace {

using namespace gumo::input;

// Indexed by layout, action and column; the actions stand in the order of the Action enum. Code 0
// marks an empty column, which IsCodeActive reports as not pressed. These three fill rows 0-2 of
// layouts_, and row 3 holds the custom keys.
constexpr uint8_t kBuiltInLayouts[3][8][3] = {
    {{0xCB, 0x4B, 254}, {0xCD, 0x4D, 255}, {0x39, 0, 251}, {0xD0, 0x2F, 248},
     {0x2D, 0xC8, 252}, {0x2C, 0x1D, 0}, {0x2E, 0x2A, 253}, {0x01, 0x3B, 0}},
    {{0xCB, 0x4B, 254}, {0xCD, 0x4D, 255}, {0xC8, 0x2A, 0x2E}, {0xD0, 0x2F, 0x1D},
     {0x2D, 252, 0}, {0x2C, 251, 0}, {0x39, 0, 253}, {0x01, 0x3B, 0}},
    {{254, 0, 0}, {255, 0, 0}, {251, 0, 0}, {248, 0, 0},
     {252, 0, 0}, {0, 0, 0}, {253, 0, 0}, {0x01, 0, 0}},
};

// Action bit of each action in the key layout order (rotate right takes 0x20, left 0x10).
constexpr uint8_t kActionBits[7] = {kActionLeft, kActionRight, kActionHardDrop, kActionSoftDrop,
                                    kActionRotateRight, kActionRotateLeft, kActionHold};

// Stands in for holdThreshold_ outside mode 1, so the hold setting does not change how long a menu
// click may last.
constexpr int kMenuHoldFrames = 30;
constexpr uint16_t kMouseClickLeft = 0x01, kMouseClickRight = 0x02, kMouseRightMoved = 0x10,
                   kMouseLeftMoved = 0x20, kMouseClickMiddle = 0x40;

// GetInputRecord returns a reference, so a player without a device needs a lasting empty record to
// refer to.
const PadInputRecord kZeroRecord{};

// Truncation of a settings float, safe for values that came from a file.
int TruncSetting(float v) {
  // Converting a float that does not fit an int is undefined in C++, so NaN and infinities become
  // 0 and large values are clamped before the cast.
  if (!std::isfinite(v)) return 0;
  if (v > 1e6f) return 1000000;
  if (v < -1e6f) return -1000000;
  return int(v);
}

float SafeSetting(float v) { return std::isfinite(v) ? v : 0.5f; }

}  // namespace

// The pad and pointer arrays stay the caller's. They must hold four records and one record, and
// outlive this object, since the destructor reaches StopVibration, which writes to the pad
// records.
InputPf::InputPf(std::unique_ptr<InputBackend> backend, PadInputRecord* pads, int padCount,
                 PointerRecord* pointers, int pointerCount)
    : backend_(std::move(backend)), pads_(pads), pointers_(pointers) {
  (void)padCount;      // the facade always hands four pad records
  (void)pointerCount;  // and one pointer record
}

InputPf::~InputPf() { Term(); }

void InputPf::Init() {
  if (initialised_) return;
  // Copies three layouts into a four-layout array; the fourth row is filled by LoadKeyBindings on
  // the next line.
  std::memcpy(layouts_, kBuiltInLayouts, sizeof kBuiltInLayouts);
  LoadKeyBindings();
  mode_ = 0;
  settleReads_ = 1;
  for (auto& b : buttons_) b = {};
  wheelUp_ = wheelDown_ = false;
  wheelCounter_ = 0;
  mouseBits_ = 0;
  // The callback captures this, which is why Term deletes the manager before it tears down
  // anything else.
  CreateUserIdManager([this](int pad) { return IsPadConnected(pad); });
  initialised_ = true;
}

void InputPf::Term() {
  if (!initialised_) return;
  DeleteUserIdManager();
  for (int p = 0; p < 4; ++p) StopVibration(p);
  backend_->SetRelativeMouse(false);
  initialised_ = false;
}

void InputPf::LoadKeyBindings() {
  // Without a settings source the defaults of InputSettings apply, so the input also works before
  // one is installed.
  InputSettings s = settingsSource_ ? settingsSource_() : InputSettings{};
  std::memcpy(layouts_[3], s.keys, sizeof s.keys);
  layouts_[3][kActPause][0] = 0x01;  // Escape and F1 always pause
  layouts_[3][kActPause][1] = 0x3B;
  layoutMode_ = s.mode;
  // A higher sensitivity gives a lower threshold. At 0.5: (0.5 - 1) * 20 = -10, so the threshold
  // is 11 and the summed motion must reach 12; at 1.0 it is 1.
  motionThreshold_ = 1 - TruncSetting((SafeSetting(s.sensitivity) - 1.0f) * 20.0f);
  // At 0.5 this is 1 - (-5) = 6, so the seventh wheel read in one direction fires.
  wheelThreshold_ = 1 - TruncSetting((SafeSetting(s.wheel) - 1.0f) * 10.0f);
  // A higher setting means a longer press. At 0.5: -12.5 truncates to -12, which gives 17 updates.
  holdThreshold_ = 5 - TruncSetting(SafeSetting(s.hold) * -25.0f);
  settingsDevices_[0] = s.devices[0];
  settingsDevices_[1] = s.devices[1];
  settingsDevices_[2] = s.devices[2];
  settingsDevices_[3] = s.devices[3];
}

void InputPf::ResetPad(int pad) {
  if (pad < 0 || pad >= 4) return;
  // Wiping the record also zeroes the repeat timing, so SetRepeat must come after it. The running
  // motor speed is kept in motorSpeed_, not in the record, so StopVibration can still tell that a
  // motor has to be switched off.
  pads_[pad] = PadInputRecord{};
  ClearPadState(pad);
  SetRepeat(pad, 12, 4);
  if (connected_[pad]) StopVibration(pad);
  if (pad == 0) pointers_[0] = PointerRecord{};
}

// Keeps the repeat timing and the vibration. Since held becomes 0, a button that is still down
// counts as a new press in the next UpdateRecord.
void InputPf::ClearPadState(int pad) {
  if (pad < 0 || pad >= 4) return;
  PadInputRecord& r = pads_[pad];
  r.held = r.repeat = r.trigger = r.prevHeld = r.prevRepeat = r.prevTrigger = 0;
  std::memset(r.repeatCounters, 0, sizeof r.repeatCounters);
}

void InputPf::SetRepeat(int pad, uint8_t delay, uint8_t interval) {
  if (pad < 0 || pad >= 4) return;
  pads_[pad].repeatDelay = delay;
  pads_[pad].repeatInterval = interval;
}

void InputPf::ResetAllPads() {
  for (int p = 0; p < 4; ++p) ResetPad(p);
  kbRecord_ = PadInputRecord{};
  kbRecord_.repeatDelay = 12;
  kbRecord_.repeatInterval = 4;
  combined_ = kbRecord_;
}

void InputPf::ClearAllPadStates() {
  for (int p = 0; p < 4; ++p) ClearPadState(p);
}

int InputPf::GetConnectedPadCount() const {
  int n = 0;
  for (bool c : connected_) n += c ? 1 : 0;
  return n;
}

bool InputPf::IsPadConnected(int pad) const { return pad >= 0 && pad < 4 && connected_[pad]; }

int InputPf::CountInputDevices() const { return 1 + GetConnectedPadCount(); }

// With the map in force the player number is translated to a pad first. Entries above 3 (the
// keyboard, or no device) have no motor, so the call does nothing for them.
void InputPf::Vibrate(int player, uint16_t frames) {
  int pad;
  if (mapInForce_) {
    if (player < 0 || player >= 4 || map_[player] > 3) return;
    pad = int(map_[player]);
  } else {
    pad = player;
  }
  if (pad < 0 || pad >= 4) return;
  SetVibration(pad, 0, frames, 1);
  SetVibration(pad, 1, frames, 255);
}

// Stores the request and sends nothing; UpdateVibration drives the motors when the pad is next
// read, so a pad that is not being read does not start to shake.
void InputPf::SetVibration(int pad, int motor, uint16_t frames, uint8_t level) {
  if (pad < 0 || pad >= 4 || motor < 0 || motor > 1) return;
  pads_[pad].vibrationFrames[motor] = frames;
  pads_[pad].vibrationLevels[motor] = level;
}

void InputPf::SetMouseControlMode(uint32_t mode) {
  // The cursor may jump when it is held or freed, so the motion of the next two mouse reads is
  // thrown away.
  if (mode != mode_) settleReads_ = 2;
  if (mode == 1 && mode_ != 1) {
    motionX_ = motionY_ = 0;
    // Without focus the mouse is left free; SetInputFocus takes hold of it when the focus comes
    // back in mode 1.
    if (focus_) backend_->SetRelativeMouse(true);
  } else if (mode != 1 && mode_ == 1) {
    backend_->SetRelativeMouse(false);
  }
  mode_ = mode;
}

void InputPf::SetInputFocus(bool focus) {
  focus_ = focus;
  if (mode_ == 1) backend_->SetRelativeMouse(focus);
}

// ---------------------------------------------------------------------------------------------

void InputPf::UpdateRecord(PadInputRecord& r, uint32_t m) {
  r.prevHeld = r.held;
  r.prevRepeat = r.repeat;
  r.prevTrigger = r.trigger;
  // The edge needs the mask of the previous update, so this must run before held is overwritten.
  r.trigger = m & ~r.held;
  r.held = m;
  r.repeat = 0;
  r.directionFlag = (m & 0xF0) != 0 ? 1 : 0;
  for (int i = 0; i < 24; ++i) {
    uint16_t& c = r.repeatCounters[i];
    if (m & (1u << i)) {
      // The low 14 bits count down to the next repeat, and bit 0x4000 says that the first one has
      // been given. With delay 12 and interval 4, a button pressed in update 1 repeats in updates
      // 1, 13, 17 and 21.
      if ((c & 0x3FFF) == 0) {
        c = (c & 0x4000) ? uint16_t(r.repeatInterval | 0x4000) : uint16_t(r.repeatDelay | 0x4000);
        r.repeat |= 1u << i;
      }
      --c;
    } else {
      // Releasing the button clears the 0x4000 mark too, so the next press starts with the long
      // delay again.
      c = 0;
    }
  }
}

void InputPf::ProbePads() {
  // Looks at one pad at a time, as a probe may be slow. A missing pad is probed and the next turn
  // comes 30 updates later; a connected pad is skipped and its successor's turn comes after 10.
  if (++probeCounter_ < 30) return;
  const int p = probeIndex_ & 3;
  if (!connected_[p]) {
    probeCounter_ = 0;
    connected_[p] = backend_->ProbePad(p);
    if (connected_[p]) log::Info("input: pad %d connected", p);
  } else {
    probeCounter_ = 20;
  }
  probeIndex_ = (probeIndex_ + 1) & 3;
}

void InputPf::UpdatePointerRecord() {
  input::MouseState s;
  if (!backend_->ReadMouse(&s)) {
    // After a failed read the position stays at the last known one, so UpdateMouse sees a
    // difference of zero rather than a jump to the corner.
    pointers_[0] = PointerRecord{};
    mouse_ = input::MouseState{};
    mouse_.x = lastX_;
    mouse_.y = lastY_;
    return;
  }
  mouse_ = s;
  pointers_[0].x = s.x;
  pointers_[0].y = s.y;
  pointers_[0].leftDown = s.buttons[input::kMouseLeft] ? 1 : 0;
}

void InputPf::StopVibration(int pad) {
  PadInputRecord& r = pads_[pad];
  r.vibrationFrames[0] = r.vibrationFrames[1] = 0;
  // The backend is called just when a motor is running, so this can be called every frame for a
  // pad without focus.
  if (motorSpeed_[pad][0] != 0 || motorSpeed_[pad][1] != 0) {
    motorSpeed_[pad][0] = motorSpeed_[pad][1] = 0;
    backend_->SetPadMotors(pad, 0, 0);
  }
}

void InputPf::UpdateVibration(int pad) {
  PadInputRecord& r = pads_[pad];
  bool changed = false;
  for (int m = 0; m < 2; ++m) {
    uint16_t speed = 0;
    if (r.vibrationFrames[m] > 0) {
      --r.vibrationFrames[m];
      // Multiplying by 257 spreads 0-255 over the full 16-bit range: 255 gives 65535. The count is
      // lowered first, so a request of 3 frames runs the motor for two updates and stops it in the
      // third.
      if (r.vibrationFrames[m] > 0) speed = uint16_t(r.vibrationLevels[m] * 257);
    }
    if (speed != motorSpeed_[pad][m]) {
      motorSpeed_[pad][m] = speed;
      changed = true;
    }
  }
  if (changed) backend_->SetPadMotors(pad, motorSpeed_[pad][0], motorSpeed_[pad][1]);
}

uint32_t InputPf::ReadPad(int pad) {
  input::PadState s;
  if (!backend_->ReadPad(pad, &s)) {
    // A failed read counts as a lost pad, and ProbePads looks for it from now on. The stored
    // speeds are zeroed so that, once the pad is back, any vibration still due differs from them
    // and is sent again.
    connected_[pad] = false;
    motorSpeed_[pad][0] = motorSpeed_[pad][1] = 0;
    return 0;
  }
  uint32_t m = input::PadStateToMask(s);
  UpdateVibration(pad);
  return m;
}

// Codes below 240 look at the keyboard state and the rest at the flags UpdateMouse set for this
// frame, so UpdateMouse must have run before. 240 and 241 have no meaning and read as not pressed.
bool InputPf::IsCodeActive(uint8_t code) const {
  if (code == 0) return false;
  if (code < 240) return (keys_[code] & 0x80) != 0;
  const MouseButtonState* b = buttons_;
  switch (code) {
    case 242: return b[kMouseX1].clicked;
    case 243: return b[kMouseX1].held;
    case 244: return b[kMouseX2].clicked;
    case 245: return b[kMouseX2].held;
    case 246: return wheelDown_;
    case 247: return wheelUp_;
    case 248: return b[kMouseLeft].held;
    case 249: return b[kMouseRight].held;
    case 250: return b[kMouseMiddle].held;
    case 251: return b[kMouseLeft].clicked;
    case 252: return b[kMouseRight].clicked;
    case 253: return b[kMouseMiddle].clicked;
    case 254: return (mouseBits_ & kMouseLeftMoved) != 0;
    case 255: return (mouseBits_ & kMouseRightMoved) != 0;
    default: return false;
  }
}

void InputPf::UpdateMouse() {
  // Without focus no wheel, click or motion is evaluated, and the bits of the last focused frame
  // must not linger.
  if (!focus_) {
    mouseBits_ = 0;
    return;
  }
  uint16_t bits = 0;
  // 1. Motion.
  int dx, dy;
  if (mode_ == 1) {
    dx = mouse_.dx;
    dy = mouse_.dy;
  } else {
    dx = int(mouse_.x - lastX_);
    dy = int(mouse_.y - lastY_);
  }
  lastX_ = mouse_.x;
  lastY_ = mouse_.y;
  // The positions above are stored even for a discarded read, so the next difference starts from
  // the new place.
  if (settleReads_ > 0) {
    --settleReads_;
    dx = dy = 0;
  }
  // Shifts of one or two pixels do not count as use of the mouse, so a slight jitter does not take
  // over from the pad.
  mouseMoved_ = std::abs(dx) > 2 || std::abs(dy) > 2;
  // 2. Flags of the frame.
  for (auto& b : buttons_) b.clicked = b.held = 0;
  wheelUp_ = wheelDown_ = false;
  // 3. Wheel.
  int delta = backend_->TakeWheelDelta();
  // Counts reads with wheel motion, not the size of the delta. Turning the other way starts again
  // at 1 or -1, and reads without motion keep the count.
  if (delta > 0) wheelCounter_ = wheelCounter_ < 0 ? 1 : wheelCounter_ + 1;
  if (delta < 0) wheelCounter_ = wheelCounter_ > 0 ? -1 : wheelCounter_ - 1;
  if (wheelCounter_ > wheelThreshold_) {
    wheelCounter_ = 0;
    wheelUp_ = true;
  } else if (wheelCounter_ < -wheelThreshold_) {
    wheelCounter_ = 0;
    wheelDown_ = true;
  }
  // 4. Buttons.
  const int threshold = mode_ == 1 ? holdThreshold_ : kMenuHoldFrames;
  for (int i = 0; i < input::kMouseButtons; ++i) {
    MouseButtonState& b = buttons_[i];
    if (mouse_.buttons[i]) {
      // Stops at the largest int, since signed overflow would be undefined.
      if (b.counter < 0x7FFFFFFF) ++b.counter;
      if (b.counter > threshold) b.held = 1;
    } else {
      // A click is reported on release. With threshold 17, a press of 1-16 updates gives a click,
      // one of 18 or more gives held from the 18th on, and one of exactly 17 gives neither.
      if (b.counter > 0 && b.counter < threshold) b.clicked = 1;
      b.counter = 0;
    }
  }
  if (mode_ == 1) {
    // 5. Motion and clicks as pseudo-keys.
    motionX_ += dx;
    motionY_ += dy;
    // Motion adds up over frames, so slow movement also gets there. With threshold 11 and 5 per
    // frame the sums are 5, 10, 15: the third frame reports a move, and the rest is dropped by the
    // reset.
    if (motionX_ > motionThreshold_) {
      bits |= kMouseRightMoved;
      motionX_ = 0;
    } else if (motionX_ < -motionThreshold_) {
      bits |= kMouseLeftMoved;
      motionX_ = 0;
    }
    if (buttons_[kMouseLeft].clicked) bits |= kMouseClickLeft;
    if (buttons_[kMouseRight].clicked) bits |= kMouseClickRight;
    if (buttons_[kMouseMiddle].clicked) bits |= kMouseClickMiddle;
  } else {
    // 6. The drawn pointer follows the cursor; clicks inside the game area decide and cancel.
    if (pointerDisplay_.follow) pointerDisplay_.follow(mouse_.x, mouse_.y);
    const bool leftDown = mouse_.buttons[kMouseLeft], rightDown = mouse_.buttons[kMouseRight];
    // The left button acts on release and the right one while it is down. The latch lets one press
    // act once: without it a held right button would cancel in every frame. It opens when both
    // buttons are up and no left click is being reported.
    if (!leftDown && !rightDown && !buttons_[kMouseLeft].clicked) clickLatch_ = false;
    float nx = NormalizeScreenX(mouse_.x), ny = NormalizeScreenY(mouse_.y);
    // Strictly inside: a click on the game area's border lines counts as outside.
    bool inside = nx > 0.0f && nx < 1.0f && ny > 0.0f && ny < 1.0f;
    if (inside && !clickLatch_) {
      if (buttons_[kMouseLeft].clicked) {
        bits |= kButtonA;
        leftClicked_ = true;
        clickLatch_ = true;
      } else if (rightDown) {
        bits |= kButtonB;
        rightClicked_ = true;
        clickLatch_ = true;
      }
    }
  }
  mouseBits_ = bits;
}

// Reads keys_ after SwallowAltEnter has removed the Enter of an Alt+Enter, so that press does not
// decide in a menu. Directions are taken from two key codes each.
uint16_t InputPf::MenuKeyMask() const {
  auto down = [this](uint8_t c) { return (keys_[c] & 0x80) != 0; };
  uint16_t mask = 0;
  if (down(0x1C)) mask |= kButtonA;
  if (down(0x01)) mask |= kButtonB;
  if (down(0x9C)) mask |= kButtonStart;
  if (down(0xCD) || down(0x4D)) mask |= kButtonRight;
  if (down(0xCB) || down(0x4B)) mask |= kButtonLeft;
  if (down(0xC8) || down(0x48)) mask |= kButtonUp;
  if (down(0xD0) || down(0x50)) mask |= kButtonDown;
  return mask;
}

void InputPf::HideFromGame() {
  // What the overlay reads: the menu buttons of the keyboard (in every mode), the first pad and
  // the pointer button.
  uint32_t m = focus_ ? MenuKeyMask() : 0;
  // The masks have to be gathered here, before mouseBits_ is cleared further down, or the overlay
  // would miss the clicks.
  if (mode_ == 0) m |= mouseBits_;
  const int first = FirstConnectedPad();
  if (first >= 0) m |= padMasks_[first];
  m |= padMasks_[0] & kButtonPointer;
  // Fed with 0 while nothing is captured, so no held state from an earlier capture is left when
  // the next one begins.
  UpdateRecord(capturedRecord_, captured_ ? m : 0);
  if (!captured_ && !hiding_) return;
  // Anything still down keeps the game's input hidden once the overlay has let go.
  bool down = m != 0 || keyMask_ != 0 || keyActions_ != 0 || mouseBits_ != 0;
  for (int p = 0; p < 4; ++p) down = down || padMasks_[p] != 0;
  for (uint8_t k : keys_) down = down || (k & 0x80) != 0;
  // Hiding outlasts the capture: if the overlay closes while Enter is still down, hiding_ stays
  // set until an update finds everything released, and the game does not see that Enter as a
  // press.
  hiding_ = captured_ || down;
  if (!hiding_) return;
  // keys_ is left alone because the test above needs it in the next frame; IsKeyHeld and
  // KeyWentDown check hiding_ themselves instead.
  for (PadInputRecord* r : {&pads_[0], &pads_[1], &pads_[2], &pads_[3], &kbRecord_, &combined_}) {
    r->held = r->repeat = r->trigger = 0;
    r->prevHeld = r->prevRepeat = r->prevTrigger = 0;
  }
  keyActions_ = 0;
  mouseBits_ = 0;
  leftClicked_ = rightClicked_ = false;
}

// Alt+Enter is the window's full-screen switch: the Enter key of that press counts for nothing
// here until it is released, also when Alt is let go first (else the menu under the switch would
// see Enter go down then and decide). Both Alt keys and both Enter keys.
void InputPf::SwallowAltEnter() {
  const bool alt = (keys_[0x38] & 0x80) != 0 || (keys_[0xB8] & 0x80) != 0;
  static constexpr uint8_t kEnterKeys[2] = {0x1C, 0x9C};
  for (int i = 0; i < 2; ++i) {
    uint8_t& key = keys_[kEnterKeys[i]];
    if ((key & 0x80) == 0) {
      altEnterHeld_[i] = false;
      continue;
    }
    if (alt) altEnterHeld_[i] = true;
    // Clearing the key here also clears it in prevKeys_ at the next read, so neither the press nor
    // its release shows up anywhere later.
    if (altEnterHeld_[i]) key = 0;
  }
}

void InputPf::ReadKeyboard() {
  // The old state must be saved before the read, as KeyWentDown compares the two. A failed read
  // leaves all keys up.
  std::memcpy(prevKeys_, keys_, sizeof keys_);
  if (!backend_->ReadKeyboard(keys_)) std::memset(keys_, 0, sizeof keys_);
  SwallowAltEnter();
  keyMask_ = 0;
  keyActions_ = 0;
  if (!focus_) {
    std::memset(keys_, 0, sizeof keys_);
    return;
  }
  uint16_t mask = 0;
  if (mode_ != 1) {
    mask = MenuKeyMask();
  } else {
    // A layout number from the settings file outside 0-3 plays with the default layout.
    uint32_t layout = replayPlayback_ || layoutMode_ > 3 ? 0 : layoutMode_;
    for (int a = 0; a < kActionCount; ++a) {
      const uint8_t* k = layouts_[layout][a];
      // One active column is enough, and the columns may mix keys with mouse pseudo-keys. Pause
      // leaves as a pad button in the mask, while the other actions go to keyActions_.
      if (!IsCodeActive(k[0]) && !IsCodeActive(k[1]) && !IsCodeActive(k[2])) continue;
      if (a == kActPause) mask |= kButtonStart;
      else keyActions_ |= kActionBits[a];
    }
  }
  // Bits given to KeepPointerDevice join the keyboard's mask here; Update clears them at its end,
  // so they count for one update.
  keyMask_ = uint16_t(mask | injected_);
}

void InputPf::UpdateKeyboardRecord() {
  ReadKeyboard();
  kbRecord_.repeatDelay = 12;
  kbRecord_.repeatInterval = 4;
  UpdateRecord(kbRecord_, focus_ ? keyMask_ : 0);
}

int InputPf::FirstConnectedPad() const {
  for (int p = 0; p < 4; ++p) {
    if (connected_[p]) return p;
  }
  return -1;
}

void InputPf::UpdateCombinedRecord() {
  uint32_t m = keyMask_;
  // In mode 1 mouseBits_ holds motion and click flags instead of pad buttons, so it must stay out
  // of a button mask.
  if (mode_ == 0) m |= mouseBits_;
  int first = FirstConnectedPad();
  if (first >= 0) m |= padMasks_[first];
  combined_.repeatDelay = 12;
  combined_.repeatInterval = 4;
  UpdateRecord(combined_, m);
}

// Called once a frame, since the repeat delays, hold times, probe timing and vibration lengths all
// count calls.
void InputPf::Update() {
  // 1. Local users follow the connected pads.
  if (UserIdManager* users = UserIdManager::GetInstance()) users->Update();
  // 2. Probe one pad.
  ProbePads();
  // 3. Pointer.
  UpdatePointerRecord();
  // 4. Pads.
  for (int p = 0; p < 4; ++p) {
    uint32_t m = 0;
    if (connected_[p]) {
      // Without focus a connected pad is not read: its mask is 0, its buttons count as released,
      // and its motors stop.
      if (focus_) m = ReadPad(p);
      else StopVibration(p);
    }
    // The pointer's button travels in the first pad's mask, whether or not that pad is connected.
    if (p == 0 && pointers_[0].leftDown) m |= kButtonPointer;
    padMasks_[p] = uint16_t(m);
    UpdateRecord(pads_[p], m);
  }
  // 5. Mouse, keyboard, combined.
  UpdateMouse();
  UpdateKeyboardRecord();
  UpdateCombinedRecord();
  // 6. Which device is in use.
  if (kbmInUse_) {
    int first = FirstConnectedPad();
    // A pad button takes over just when the mouse is quiet, so a click and a pad press in the same
    // frame leave keyboard and mouse in use.
    if (first >= 0 && padMasks_[first] != 0 && mouseBits_ == 0 && injected_ == 0 &&
        !leftClicked_ && !clickLatch_) {
      kbmInUse_ = false;
    }
  } else {
    bool anyButton = false;
    for (const auto& b : buttons_) anyButton |= b.counter >= 1;
    if (mouseMoved_ || mouseBits_ != 0 || keyMask_ != 0 || anyButton) kbmInUse_ = true;
  }
  if (kbmInUse_) {
    // The mouse test comes second, so when a key and the mouse are used in the same frame, the
    // mouse counts as used last.
    if (keyMask_ != 0) lastWasKey_ = true;
    if (mouseMoved_ || mouseBits_ != 0) lastWasKey_ = false;
  }
  // 7. Pointer visibility. A mouse that has never moved nor pressed a button has not been over
  // the window yet: its pointer would stand in a corner where nobody put it.
  for (const auto& b : buttons_) mouseSeen_ = mouseSeen_ || b.counter >= 1;
  mouseSeen_ = mouseSeen_ || mouseMoved_;
  ShowPointer(kbmInUse_ && mode_ == 0 && mouseSeen_);
  // An overlay that has the input reads it alone.
  HideFromGame();
  // 8.
  injected_ = 0;
  leftClicked_ = rightClicked_ = false;
}

// ---------------------------------------------------------------------------------------------

const PadInputRecord& InputPf::GetInputRecord(int player) const {
  if (player < 0 || player >= 4) return kZeroRecord;
  // Without a map the first player can use any device through the combined record, while the
  // others read the pad of their own number.
  if (!mapInForce_) return player == 0 ? combined_ : pads_[player];
  uint32_t e = map_[player];
  if (e == kMapKeyboard) return kbRecord_;
  if (e < 4) return pads_[e];
  return kZeroRecord;
}

uint8_t InputPf::GetKeyboardActionBits(int player) const {
  return player >= 0 && player < 4 && map_[player] == kMapKeyboard ? keyActions_ : 0;
}

bool InputPf::IsKeyboardPlayer(int player) const {
  if (!mapInForce_) return player == 0;
  return IsPlayerMappedToKeyboard(player);
}

bool InputPf::IsPlayerMappedToKeyboard(int player) const {
  return player >= 0 && player < 4 && map_[player] == kMapKeyboard;
}

namespace {
KeyQueryObserver g_keyObserver = nullptr;
void* g_keyObserverUser = nullptr;
void NoteKeyQuery(uint8_t code) {
  if (g_keyObserver != nullptr) g_keyObserver(code, g_keyObserverUser);
}
}  // namespace

void SetKeyQueryObserver(KeyQueryObserver observer, void* user) {
  g_keyObserver = observer;
  g_keyObserverUser = user;
}

bool InputPf::IsKeyHeld(uint8_t code) const {
  NoteKeyQuery(code);
  return !hiding_ && (keys_[code] & 0x80) != 0;
}

bool InputPf::IsKeyPressed(uint8_t code) const {
  NoteKeyQuery(code);
  return KeyWentDown(code);
}

bool InputPf::KeyWentDown(uint8_t code) const {
  return !hiding_ && (keys_[code] & 0x80) != 0 && (prevKeys_[code] & 0x80) == 0;
}

bool InputPf::IsMouseInUse() const { return kbmInUse_ && !lastWasKey_; }

bool InputPf::TakeMouseClick(bool consume) {
  // The click was already merged into the combined record as button A. Consuming removes it there,
  // so a screen that handled the click by position does not also decide on its selected item.
  // mouseBits_ stays, so a second call in the same frame still returns true.
  if (!(mouseBits_ & kButtonA) || mode_ != 0) return false;
  if (consume) {
    for (PadInputRecord* r : {&kbRecord_, &combined_}) {
      r->held &= ~kButtonA;
      r->repeat &= ~kButtonA;
      r->trigger &= ~kButtonA;
    }
  }
  return true;
}

bool InputPf::TakeRightClick(bool consume) {
  if (!(mouseBits_ & kButtonB) || mode_ != 0) return false;
  if (consume) {
    for (PadInputRecord* r : {&kbRecord_, &combined_}) {
      r->held &= ~kButtonB;
      r->repeat &= ~kButtonB;
      r->trigger &= ~kButtonB;
    }
  }
  return true;
}

void InputPf::DefaultMap() {
  map_[0] = kMapKeyboard;
  map_[1] = 0;
  map_[2] = 1;
  map_[3] = 2;
}

void InputPf::BuildPlayerDeviceMap(bool enable) {
  mapInForce_ = enable;
  if (!enable) {
    DefaultMap();
    return;
  }
  int lastPad = -1;
  for (int p = 0; p < 4; ++p) {
    // 0 means the keyboard; any other value means the next connected pad in order, not a pad
    // number. With devices 0, 1, 2 and pads 1 and 3 connected, player 0 gets the keyboard, player
    // 1 pad 1 and player 2 pad 3.
    if (settingsDevices_[p] == 0) {
      map_[p] = kMapKeyboard;
      continue;
    }
    int next = lastPad + 1;
    while (next < 4 && !connected_[next]) ++next;
    if (next < 4) {
      map_[p] = uint32_t(next);
      lastPad = next;
    }
  }
}

void InputPf::BuildPlayerDeviceMapForKeyboardPlayer(bool enable, int keyboardPlayer) {
  mapInForce_ = enable;
  if (!enable) {
    DefaultMap();
    return;
  }
  // Starts from entries that are neither a pad nor the keyboard, so a player left over reads the
  // empty record. With keyboard player 1 and pads 0 and 2 connected, players 0 and 2 get those
  // pads and player 3 keeps 8.
  for (int p = 0; p < 4; ++p) map_[p] = uint32_t(5 + p);
  if (keyboardPlayer >= 0 && keyboardPlayer < 4) map_[keyboardPlayer] = kMapKeyboard;
  int pad = 0;
  for (int p = 0; p < 4; ++p) {
    if (p == keyboardPlayer) continue;
    while (pad < 4 && !connected_[pad]) ++pad;
    if (pad >= 4) break;
    map_[p] = uint32_t(pad++);
  }
}

void InputPf::SetPlayerToKeyboard(int player) {
  if (player >= 0 && player < 4) map_[player] = kMapKeyboard;
}

uint32_t InputPf::HitTestPointer(const HitRect* entries, uint32_t count) const {
  if (entries == nullptr) return kNoHit;
  const float x = NormalizeScreenX(pointers_[0].x) * 1920.0f;
  const float y = NormalizeScreenY(pointers_[0].y) * 1080.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const HitRect& e = entries[i];
    // Points on a border are outside, and where rectangles overlap the earlier entry wins.
    if (e.left < x && x < e.right && e.top < y && y < e.bottom) return e.id;
  }
  return kNoHit;
}

bool InputPf::GetKeyName(uint8_t code, std::u16string* out) const {
  std::string name;
  if (!backend_->GetKeyName(code, &name)) return false;
  *out = Utf8ToUtf16(name);
  return true;
}

void InputPf::ShowPointer(bool shown) {
  pointerShown_ = shown;
  if (pointerDisplay_.show) pointerDisplay_.show(shown);
}

void InputPf::BeginKeyCapture(uint32_t action, uint32_t column) {
  captureAction_ = action;
  captureColumn_ = column;
  captureArmed_ = true;
  // Motion is measured from here, so movement made before the capture began cannot be taken for a
  // key.
  captureLastX_ = mouse_.x;
  ShowPointer(false);
}

uint8_t InputPf::CaptureKey() {
  ShowPointer(false);
  const int move = mode_ == 1 ? mouse_.dx : int(mouse_.x - captureLastX_);
  captureLastX_ = mouse_.x;
  // Waits until the click latch is open, so the click that started the capture is not taken as the
  // new key. The update that finds it open still returns 0.
  if (captureArmed_) {
    if (!clickLatch_) captureArmed_ = false;
    return 0;
  }
  for (int c = 1; c <= 239; ++c) {
    if (KeyWentDown(uint8_t(c))) return uint8_t(c);
  }
  // Wheel first, then clicks, then holds. 254 and 255 are left out, since their flags are set in
  // mode 1 alone; the motion test below covers them in both modes.
  static constexpr uint8_t kOrder[] = {247, 246, 251, 253, 252, 242, 244, 248, 250, 249, 243, 245};
  for (uint8_t c : kOrder) {
    if (IsCodeActive(c)) return c;
  }
  if (move > motionThreshold_) return 255;
  if (move < -motionThreshold_) return 254;
  return 0;
}

void InputPf::AssignKey(uint8_t code, uint32_t action, uint32_t column) {
  if (action >= kActionCount || column >= 3) return;
  // Clears the code wherever the custom layout has it, so one key cannot trigger two actions. The
  // change lives in layouts_[3] until LoadKeyBindings reads the settings again.
  for (auto& a : layouts_[3]) {
    for (uint8_t& k : a) {
      if (k == code) k = 0;
    }
  }
  layouts_[3][action][column] = code;
}

void InputPf::GetCustomKeyBindings(uint8_t out[8][3]) const {
  std::memcpy(out, layouts_[3], sizeof layouts_[3]);
}

void InputPf::GetLayoutKeys(uint32_t layout, uint8_t out[8][3]) const {
  std::memcpy(out, layouts_[layout < 4 ? layout : 0], sizeof layouts_[0]);
}

void BuildGridHitRects(HitRect* entries, uint32_t entryCount, uint32_t firstId, uint32_t lastId, float left,
                       float top, float right, float bottom, uint32_t columns, uint32_t rows, float gapX,
                       float gapY, bool byRows) {
  if (entries == nullptr || columns == 0 || rows == 0) return;
  // The gap is added once because the last cell has none after it. From 0 to 100 with gap 10 and 2
  // columns: (100 + 10) / 2 = 55, so the cells span 0-45 and 55-100.
  const float width = (right - left + gapX) / float(columns);
  const float height = (bottom - top + gapY) / float(rows);
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < columns; ++c) {
      // Computed in 64 bits so a large grid cannot wrap round to a small id and overwrite a wrong
      // entry.
      const uint64_t id = (byRows ? uint64_t{r} * columns + c : uint64_t{c} * rows + r) + firstId;
      if (id > lastId || id >= entryCount) continue;
      HitRect& e = entries[id];
      e.left = float(c) * width + left;
      e.right = float(c + 1) * width + left - gapX;
      e.top = float(r) * height + top;
      e.bottom = float(r + 1) * height + top - gapY;
    }
  }
}

}  // namespace gumo::Input

// Input devices as the platform reports them: up to four pads, the keyboard by DirectInput key
// codes, and the mouse.
//
// Rules:
// - Pads report raw buttons, the left stick (y up is positive) and the triggers; PadStateToMask
//   turns them into the game's button bits with the stick dead zone and thresholds.
// - The keyboard is a 256-byte state indexed by DirectInput key code, 0x80 = down; the codes
//   stay the program's key code space because the settings file stores them.
// - The mouse reports the cursor in window client pixels, the motion since the last read (also
//   in relative mode, when the cursor is held still), five buttons and the last wheel delta.
// - Every backend operation is called from the main thread; the SDL backend needs someone to
//   pump SDL events (the window's message loop does).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace gumo::input {

// Raw pad buttons.
enum PadButton : uint16_t {
  kPadDpadUp = 0x0001,
  kPadDpadDown = 0x0002,
  kPadDpadLeft = 0x0004,
  kPadDpadRight = 0x0008,
  kPadStart = 0x0010,
  kPadBack = 0x0020,
  kPadLeftStick = 0x0040,
  kPadRightStick = 0x0080,
  kPadLeftShoulder = 0x0100,
  kPadRightShoulder = 0x0200,
  kPadA = 0x1000,
  kPadB = 0x2000,
  kPadX = 0x4000,
  kPadY = 0x8000,
};

// The game's button bits (pads, the keyboard in menus, the combined record).
enum ButtonBit : uint32_t {
  kButtonA = 0x0001,
  kButtonB = 0x0002,
  kButtonBack = 0x0004,
  kButtonStart = 0x0008,
  kButtonRight = 0x0010,
  kButtonLeft = 0x0020,
  kButtonUp = 0x0040,
  kButtonDown = 0x0080,
  kButtonRightShoulder = 0x0100,
  kButtonLeftShoulder = 0x0200,
  kButtonX = 0x0400,
  kButtonY = 0x0800,
  kButtonPointer = 0x2000,
  kButtonLeftTrigger = 0x4000,
  kButtonRightTrigger = 0x8000,
};

inline constexpr int kStickDeadZone = 7848;
inline constexpr int kStickThreshold = 10922;
inline constexpr int kStickUpThreshold = 24574;

struct PadState {
  uint16_t buttons = 0;
  int16_t leftX = 0, leftY = 0;
  uint8_t leftTrigger = 0, rightTrigger = 0;
};

// Button bits of a pad state: the button table, the left stick with its dead zone (both axes
// inside it count as centred) and direction thresholds (up needs a stronger push).
uint32_t PadStateToMask(const PadState& state);

enum MouseButton { kMouseLeft, kMouseRight, kMouseMiddle, kMouseX1, kMouseX2, kMouseButtons };

struct MouseState {
  float x = 0, y = 0;  // cursor in window client pixels
  int dx = 0, dy = 0;  // motion since the last read
  bool buttons[kMouseButtons] = {};
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Looks for the pad; opens a newly plugged one. True when it is connected now.
  virtual bool ProbePad(int pad) = 0;
  // False when the pad is not connected (it counts as disconnected from then on).
  virtual bool ReadPad(int pad, PadState* out) = 0;
  // Motor speeds 0-65535: low-frequency (left) and high-frequency (right) motor.
  virtual void SetPadMotors(int pad, uint16_t low, uint16_t high) = 0;
  virtual bool ReadKeyboard(uint8_t state[256]) = 0;
  virtual bool ReadMouse(MouseState* out) = 0;
  // The last wheel delta since the previous call (positive = away from the user), then 0.
  virtual int TakeWheelDelta() = 0;
  // Relative mode holds the cursor still and reports motion only.
  virtual void SetRelativeMouse(bool on) = 0;
  // The display name of a DirectInput key code; false when the code has no key.
  virtual bool GetKeyName(uint8_t code, std::string* name) = 0;
};

// Key presses seen between two keyboard reads. The keyboard state at a read misses a key that
// went down and up again since the read before (a short tap while a frame runs long); the backend
// notes each press as it arrives and the next read counts such a key as held for that one read.
// Presses may be noted from another thread than the reads.
class KeyPressLatch {
 public:
  void NotePress(uint8_t code);
  // ORs 0x80 into the state of every key noted since the last call, then forgets them.
  void ApplyAndClear(uint8_t state[256]);

 private:
  std::atomic<uint64_t> pressed_[4] = {};
};

// Mouse button presses seen between two mouse reads, for the same reason: a click whose press and
// release both fall between two reads (a quick tap on a touchpad, a scripted click) would be up
// at both reads and no click at all. The next read counts such a button as down for that one
// read, so the read after it ends the click. Presses may be noted from another thread.
class MouseButtonLatch {
 public:
  void NotePress(int button);  // a MouseButton; others are ignored
  // Sets every button noted since the last call down in `buttons`, then forgets them.
  void ApplyAndClear(bool buttons[kMouseButtons]);

 private:
  std::atomic<uint32_t> pressed_{0};
};

// The backend over SDL2 (game controllers, keyboard state, mouse state, wheel events), in
// gumo_input_sdl: only what links that library (the game) can make it.
std::unique_ptr<InputBackend> CreateSdlInputBackend();

// A backend whose device states the tests set directly.
class FakeInputBackend : public InputBackend {
 public:
  bool connected[4] = {};
  PadState pads[4];
  uint16_t motors[4][2] = {};
  int motorCalls = 0;
  uint8_t keys[256] = {};
  bool keyboardOk = true;
  MouseState mouse;
  bool mouseOk = true;
  int wheel = 0;
  bool relative = false;

  bool ProbePad(int pad) override { return pad >= 0 && pad < 4 && connected[pad]; }
  bool ReadPad(int pad, PadState* out) override {
    if (pad < 0 || pad >= 4 || !connected[pad]) return false;
    *out = pads[pad];
    return true;
  }
  void SetPadMotors(int pad, uint16_t low, uint16_t high) override {
    if (pad < 0 || pad >= 4) return;
    motors[pad][0] = low;
    motors[pad][1] = high;
    ++motorCalls;
  }
  bool ReadKeyboard(uint8_t state[256]) override {
    for (int i = 0; i < 256; ++i) state[i] = keys[i];
    return keyboardOk;
  }
  bool ReadMouse(MouseState* out) override {
    *out = mouse;
    mouse.dx = mouse.dy = 0;
    return mouseOk;
  }
  int TakeWheelDelta() override {
    int w = wheel;
    wheel = 0;
    return w;
  }
  void SetRelativeMouse(bool on) override { relative = on; }
  bool GetKeyName(uint8_t code, std::string* name) override;
};

}  // namespace gumo::input

// Input devices of the game: pads, keyboard and mouse read once a frame into button records
// with pressed edges and auto-repeat, the player-to-device map, the pointer, the keyboard's
// bound game actions, and the key capture of the key-binding screen.
//
// Rules:
// - Mode 0 (menus): fixed keys give pad buttons, the mouse moves a pointer and clicks inside the
//   game area give decide/cancel. Mode 1 (a match): the key layout gives game action bits, the
//   mouse is held (relative mode) and its motion, clicks, holds and wheel act as pseudo-keys.
// - Key codes are DirectInput codes 1-239; 242-255 are mouse pseudo-keys; 0 is none.
// - A device that fails reads as nothing pressed; a lost pad is found again by the probe.
// - Main thread only (the facade serialises calls from the sub-thread loop).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/platform/input/input_backend.h"

namespace gumo::Input {

struct PadInputRecord {
  uint32_t held = 0, repeat = 0, trigger = 0;
  uint32_t prevHeld = 0, prevRepeat = 0, prevTrigger = 0;
  uint8_t repeatDelay = 0, repeatInterval = 0;
  uint16_t repeatCounters[24] = {};
  uint16_t vibrationFrames[2] = {};
  uint8_t vibrationLevels[2] = {};
  uint32_t directionFlag = 0;
};

struct PointerRecord {
  float x = 0, y = 0;  // window client pixels
  uint16_t leftDown = 0;
};

// One entry of a pointer hit test: 20 bytes.
struct HitRect {
  uint32_t id;
  float left, top, right, bottom;
};

// The settings the input reads (key codes in the action order Left, Right, HardDrop, SoftDrop,
// RotateRight, RotateLeft, Hold, Pause; three columns each).
struct InputSettings {
  uint32_t mode = 0;
  uint8_t keys[8][3] = {{0xCB, 0x4B, 254}, {0xCD, 0x4D, 255}, {0x39, 0, 251}, {0xD0, 0x2F, 248},
                        {0x2D, 0xC8, 252}, {0x2C, 0x1D, 0},   {0x2E, 0x2A, 253}, {0x01, 0x3B, 0}};
  uint32_t devices[4] = {0, 1, 2, 3};
  float sensitivity = 0.5f, wheel = 0.5f, hold = 0.5f;
};

enum Action { kActLeft, kActRight, kActHardDrop, kActSoftDrop, kActRotateRight, kActRotateLeft,
              kActHold, kActPause, kActionCount };

// Game action bits (shared with the game input).
enum ActionBit : uint8_t {
  kActionLeft = 0x01,
  kActionRight = 0x02,
  kActionHardDrop = 0x04,
  kActionSoftDrop = 0x08,
  kActionRotateLeft = 0x10,
  kActionRotateRight = 0x20,
  kActionHold = 0x40,
};

inline constexpr uint32_t kMapKeyboard = 99;
inline constexpr uint32_t kNoHit = 0xFFFFFFFFu;

// Fills the rectangles of a grid of hit entries (game-area coordinates): cell size =
// (span + gap) / count; the cell in column c, row r gets id r * columns + c + firstId (byRows) or
// c * rows + r + firstId, and entry [id] gets its rectangle (the gap is left out on the right and
// bottom). Ids above lastId, or at or past entryCount, are skipped; the id fields are the
// caller's. Nothing happens for 0 columns or 0 rows.
void BuildGridHitRects(HitRect* entries, uint32_t entryCount, uint32_t firstId, uint32_t lastId, float left,
                       float top, float right, float bottom, uint32_t columns, uint32_t rows, float gapX,
                       float gapY, bool byRows);

// The renderer's pointer as the input drives it: follow moves it to a cursor position in window
// client pixels (mode 0, every frame with the focus), show sets whether it is drawn (every
// frame, and hidden while a key is captured).
struct PointerDisplay {
  std::function<void(float clientX, float clientY)> follow;
  std::function<void(bool shown)> show;
};

// Every key code a caller asks about through InputPf::IsKeyHeld or IsKeyPressed is reported to
// the observer, so a check can tell which keys a screen answers; null stops it.
using KeyQueryObserver = void (*)(uint8_t code, void* user);
// Test seam: installs the observer.
void SetKeyQueryObserver(KeyQueryObserver observer, void* user);

class InputPf {
 public:
  InputPf(std::unique_ptr<input::InputBackend> backend, PadInputRecord* pads, int padCount,
          PointerRecord* pointers, int pointerCount);
  ~InputPf();

  // Where the settings come from (read at Init and by LoadKeyBindings).
  void SetSettingsSource(std::function<InputSettings()> source) { settingsSource_ = std::move(source); }
  void SetPointerDisplay(PointerDisplay display) { pointerDisplay_ = std::move(display); }
  void Init();
  void Term();
  void ResetPad(int pad);
  void ClearPadState(int pad);
  void SetRepeat(int pad, uint8_t delay, uint8_t interval);
  void Update();
  void ResetAllPads();
  void ClearAllPadStates();
  int GetConnectedPadCount() const;
  bool IsPadConnected(int pad) const;
  void Vibrate(int player, uint16_t frames);
  void SetVibration(int pad, int motor, uint16_t frames, uint8_t level);
  void SetMouseControlMode(uint32_t mode);
  uint32_t MouseControlMode() const { return mode_; }

  void LoadKeyBindings();
  int CountInputDevices() const;
  const PadInputRecord& GetInputRecord(int player) const;
  uint8_t GetKeyboardActionBits(int player) const;
  bool IsKeyboardPlayer(int player) const;
  bool IsPlayerMappedToKeyboard(int player) const;
  bool IsKeyHeld(uint8_t code) const;
  bool IsKeyPressed(uint8_t code) const;
  bool IsMouseInUse() const;
  bool IsKeyboardAndMouseInUse() const { return kbmInUse_; }
  // Keyboard and mouse become the device in use, a key used last: for keys a screen reads
  // itself that the device tracking does not count (those of a running match's layout).
  void SetKeyboardInUse() {
    kbmInUse_ = true;
    lastWasKey_ = true;
  }
  bool TakeMouseClick(bool consume);
  bool TakeRightClick(bool consume);
  void KeepPointerDevice(uint32_t bits) { injected_ |= bits; }
  void BuildPlayerDeviceMap(bool enable);
  void BuildPlayerDeviceMapForKeyboardPlayer(bool enable, int keyboardPlayer);
  void SetPlayerToKeyboard(int player);
  uint32_t PlayerMapEntry(int player) const { return (player >= 0 && player < 4) ? map_[player] : 0; }
  bool IsPlayerMapInForce() const { return mapInForce_; }
  // The id of the first entry that holds the pointer (game-area coordinates 1920 x 1080).
  uint32_t HitTestPointer(const HitRect* entries, uint32_t count) const;

  bool GetKeyName(uint8_t code, std::u16string* out) const;
  void BeginKeyCapture(uint32_t action, uint32_t column);
  uint8_t CaptureKey();
  void AssignKey(uint8_t code, uint32_t action, uint32_t column);
  void GetCustomKeyBindings(uint8_t out[8][3]) const;
  // The keys of layout 0-3 (0-2 the fixed ones, 3 the custom one); another number gives layout 0.
  void GetLayoutKeys(uint32_t layout, uint8_t out[8][3]) const;

  void SetInputFocus(bool focus);
  // An overlay (the invitation question) takes the input: while captured, and after that until
  // every button, key and mouse button is let go, the game's records, keys and clicks read as
  // nothing pressed, so that no screen under the overlay acts on its keys and no key still held
  // when it closes reaches them as a new press. The overlay reads the menu buttons (pads, the
  // menu keys in every mode, the pointer button) from GetCapturedRecord.
  void SetCaptured(bool captured) { captured_ = captured; }
  bool IsCaptured() const { return captured_; }
  bool IsHidingInput() const { return hiding_; }
  const PadInputRecord& GetCapturedRecord() const { return capturedRecord_; }
  void SetReplayPlayback(bool playing) { replayPlayback_ = playing; }
  void SetPointerRegionTable(const void* table, uint32_t count) { regionTable_ = table; regionCount_ = count; }
  bool IsPointerShown() const { return pointerShown_; }
  const PointerRecord& Pointer() const { return pointers_[0]; }

  // Values derived from the settings (tests read them).
  int MotionThreshold() const { return motionThreshold_; }
  int WheelThreshold() const { return wheelThreshold_; }
  int HoldThreshold() const { return holdThreshold_; }
  uint16_t MouseBits() const { return mouseBits_; }

 private:
  struct MouseButtonState {
    int32_t counter = 0;
    uint8_t clicked = 0;
    uint8_t held = 0;
  };
  void ProbePads();
  void UpdatePointerRecord();
  uint32_t ReadPad(int pad);
  void UpdateVibration(int pad);
  void StopVibration(int pad);
  void UpdateMouse();
  void ShowPointer(bool shown);
  void ReadKeyboard();
  void SwallowAltEnter();
  void UpdateKeyboardRecord();
  void UpdateCombinedRecord();
  bool IsCodeActive(uint8_t code) const;
  // A key down now and up in the read before (IsKeyPressed without the test seam's report).
  bool KeyWentDown(uint8_t code) const;
  uint16_t MenuKeyMask() const;
  void HideFromGame();
  int FirstConnectedPad() const;
  static void UpdateRecord(PadInputRecord& r, uint32_t mask);
  void DefaultMap();

  std::unique_ptr<input::InputBackend> backend_;
  std::function<InputSettings()> settingsSource_;
  PointerDisplay pointerDisplay_;
  uint8_t layouts_[4][8][3] = {};
  uint8_t prevKeys_[256] = {};
  uint8_t keys_[256] = {};
  bool altEnterHeld_[2] = {};  // Return, keypad Enter: pressed with Alt, not yet released
  bool connected_[4] = {};
  bool lastWasKey_ = false;
  bool kbmInUse_ = false;
  int motionThreshold_ = 1, wheelThreshold_ = 1, wheelCounter_ = 0, holdThreshold_ = 20;
  uint32_t captureAction_ = 0, captureColumn_ = 0;
  bool captureArmed_ = false;
  float captureLastX_ = 0;
  uint32_t injected_ = 0;
  bool leftClicked_ = false, rightClicked_ = false, clickLatch_ = false;
  bool mapInForce_ = false;
  uint32_t map_[4] = {kMapKeyboard, 0, 1, 2};
  uint32_t settingsDevices_[4] = {0, 1, 2, 3};
  bool initialised_ = false;
  uint32_t mode_ = 0;
  uint32_t layoutMode_ = 0;
  bool focus_ = true;
  bool mouseMoved_ = false;
  bool mouseSeen_ = false;  // the mouse has moved or pressed a button once
  // Mouse reads whose motion does not count: the first one (it only finds the cursor) and the
  // two after a change of mode (the platform moves the cursor itself when it holds or frees it).
  int settleReads_ = 1;
  bool replayPlayback_ = false;
  bool pointerShown_ = false;
  const void* regionTable_ = nullptr;
  uint32_t regionCount_ = 0;
  float lastX_ = 0, lastY_ = 0;
  int motionX_ = 0, motionY_ = 0;
  uint16_t mouseBits_ = 0;
  uint8_t keyActions_ = 0;
  uint16_t keyMask_ = 0;
  uint16_t padMasks_[4] = {};
  PadInputRecord kbRecord_;
  PadInputRecord combined_;
  PadInputRecord capturedRecord_;
  bool captured_ = false;
  bool hiding_ = false;
  PadInputRecord* pads_;
  PointerRecord* pointers_;
  int probeCounter_ = 0, probeIndex_ = 0;
  uint16_t motorSpeed_[4][2] = {};
  MouseButtonState buttons_[input::kMouseButtons];
  bool wheelUp_ = false, wheelDown_ = false;
  input::MouseState mouse_;
};

}  // namespace gumo::Input

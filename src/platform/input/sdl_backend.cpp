// Input over SDL2: game controllers found by polling (so hot-plugging works whoever pumps the
// events), the keyboard state mapped to DirectInput codes, the mouse state, and wheel events
// caught by an event watch (which also notes key and mouse button presses, so that a tap or click
// over between two reads still counts).
#include <SDL.h>

#include <atomic>

#include "src/platform/common/log.h"
#include "src/platform/input/text_input.h"
#include "src/platform/input/dik.h"
#include "src/platform/input/input_backend.h"

namespace gumo::input {
namespace {

class SdlInputBackend final : public InputBackend {
 public:
  SdlInputBackend() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      log::Warn("input: no game controller support: %s", SDL_GetError());
    } else {
      controllers_ = true;
    }
    SDL_AddEventWatch(&SdlInputBackend::Watch, this);
  }
  ~SdlInputBackend() override {
    SDL_DelEventWatch(&SdlInputBackend::Watch, this);
    for (auto*& c : pads_) {
      if (c != nullptr) SDL_GameControllerClose(c);
      c = nullptr;
    }
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  bool ProbePad(int pad) override {
    if (!controllers_ || pad < 0 || pad >= 4) return false;
    SDL_GameControllerUpdate();
    if (pads_[pad] != nullptr) {
      if (SDL_GameControllerGetAttached(pads_[pad])) return true;
      Close(pad);
    }
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      bool taken = false;
      for (int p = 0; p < 4; ++p) taken |= pads_[p] != nullptr && ids_[p] == id;
      if (taken) continue;
      SDL_GameController* c = SDL_GameControllerOpen(i);
      if (c == nullptr) continue;
      pads_[pad] = c;
      ids_[pad] = id;
      log::Info("input: pad %d is %s", pad, SDL_GameControllerName(c));
      return true;
    }
    return false;
  }

  bool ReadPad(int pad, PadState* out) override {
    if (pad < 0 || pad >= 4 || pads_[pad] == nullptr) return false;
    SDL_GameController* c = pads_[pad];
    if (!SDL_GameControllerGetAttached(c)) {
      Close(pad);
      return false;
    }
    static constexpr struct {
      SDL_GameControllerButton sdl;
      uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftStick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightStick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kPadA},
        {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_X, kPadX},
        {SDL_CONTROLLER_BUTTON_Y, kPadY},
    };
    PadState s;
    for (const auto& b : kButtons) {
      if (SDL_GameControllerGetButton(c, b.sdl)) s.buttons |= b.bit;
    }
    s.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.leftY = int16_t(y <= -32768 ? 32767 : -y);  // SDL's y grows downwards
    s.leftTrigger = uint8_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >> 7);
    s.rightTrigger = uint8_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >> 7);
    *out = s;
    return true;
  }

  void SetPadMotors(int pad, uint16_t low, uint16_t high) override {
    if (pad < 0 || pad >= 4 || pads_[pad] == nullptr) return;
    // The motors keep their speed until told otherwise; renew well before SDL's time-out.
    SDL_GameControllerRumble(pads_[pad], low, high, (low | high) ? 60000 : 0);
  }

  bool ReadKeyboard(uint8_t state[256]) override {
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    for (int i = 0; i < 256; ++i) state[i] = 0;
    if (keys == nullptr) return false;
    for (int sc = 0; sc < n; ++sc) {
      if (!keys[sc]) continue;
      uint8_t dik = DikFromScancode(sc);
      if (dik != 0) state[dik] = 0x80;
    }
    // A key tapped between two reads is down for this one read.
    taps_.ApplyAndClear(state);
    return true;
  }

  bool ReadMouse(MouseState* out) override {
    int x = 0, y = 0, dx = 0, dy = 0;
    Uint32 b = SDL_GetMouseState(&x, &y);
    SDL_GetRelativeMouseState(&dx, &dy);
    MouseState s;
    s.x = float(x);
    s.y = float(y);
    s.dx = dx;
    s.dy = dy;
    s.buttons[kMouseLeft] = (b & SDL_BUTTON_LMASK) != 0;
    s.buttons[kMouseRight] = (b & SDL_BUTTON_RMASK) != 0;
    s.buttons[kMouseMiddle] = (b & SDL_BUTTON_MMASK) != 0;
    s.buttons[kMouseX1] = (b & SDL_BUTTON_X1MASK) != 0;
    s.buttons[kMouseX2] = (b & SDL_BUTTON_X2MASK) != 0;
    // A click pressed and released since the last read is down for this one read.
    clicks_.ApplyAndClear(s.buttons);
    *out = s;
    return true;
  }

  int TakeWheelDelta() override { return wheel_.exchange(0); }

  void SetRelativeMouse(bool on) override {
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && on) {
      log::Warn("input: relative mouse mode unavailable: %s", SDL_GetError());
    }
  }

  bool GetKeyName(uint8_t code, std::string* name) override {
    const char* n = DikKeyName(code);
    if (n == nullptr) return false;
    *name = n;
    return true;
  }

 private:
  static int Watch(void* user, SDL_Event* e) {
    if (e->type == SDL_KEYDOWN && e->key.repeat == 0) {
      auto* self = static_cast<SdlInputBackend*>(user);
      self->taps_.NotePress(DikFromScancode(e->key.keysym.scancode));
      // The Alt held with the press is part of it: a quick Alt+Enter that is over before the next
      // read must read as Alt and Enter, not as a bare Enter.
      if ((e->key.keysym.mod & KMOD_LALT) != 0) self->taps_.NotePress(DikFromScancode(SDL_SCANCODE_LALT));
      if ((e->key.keysym.mod & KMOD_RALT) != 0) self->taps_.NotePress(DikFromScancode(SDL_SCANCODE_RALT));
    }
    if (e->type == SDL_TEXTINPUT) PushTextInput(e->text.text);
    if (e->type == SDL_MOUSEBUTTONDOWN) static_cast<SdlInputBackend*>(user)->clicks_.NotePress(MouseButtonOf(e->button.button));
    if (e->type == SDL_MOUSEWHEEL) {
      auto* self = static_cast<SdlInputBackend*>(user);
      int d = e->wheel.y;
      if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
      if (d != 0) self->wheel_.store(d);  // the last message of a frame wins
    }
    return 0;
  }

  static int MouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
      case SDL_BUTTON_LEFT: return kMouseLeft;
      case SDL_BUTTON_RIGHT: return kMouseRight;
      case SDL_BUTTON_MIDDLE: return kMouseMiddle;
      case SDL_BUTTON_X1: return kMouseX1;
      case SDL_BUTTON_X2: return kMouseX2;
      default: return -1;
    }
  }

  void Close(int pad) {
    log::Info("input: pad %d disconnected", pad);
    SDL_GameControllerClose(pads_[pad]);
    pads_[pad] = nullptr;
    ids_[pad] = -1;
  }

  bool controllers_ = false;
  SDL_GameController* pads_[4] = {};
  SDL_JoystickID ids_[4] = {-1, -1, -1, -1};
  std::atomic<int> wheel_{0};
  KeyPressLatch taps_;
  MouseButtonLatch clicks_;
};

}  // namespace

std::unique_ptr<InputBackend> CreateSdlInputBackend() {
  return std::make_unique<SdlInputBackend>();
}

}  // namespace gumo::input

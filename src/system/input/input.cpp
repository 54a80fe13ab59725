/*
 * Guards one InputPf object and its record arrays behind a lock and offers them as free functions.
 * CreateInput makes the object over static pad and pointer records, UpdateInput refreshes it, and
 * the queries copy single values out while holding the lock. Without an object, button queries
 * answer from a zero record and commands do nothing. DestroyInput returns to that state, after
 * which CreateInput may run again.
 */
#include "src/system/input/input.h"

#include <mutex>

#include "src/system/core/log.h"

namespace gumo {
namespace {

// Recursive, so code that runs under the lock may call these functions again on the same thread.
std::recursive_mutex g_lock;
Input::InputPf* g_input = nullptr;
Input::PadInputRecord g_pads[4];
// The pointer queries read this array directly, not through g_input, so they answer even when no
// object exists.
Input::PointerRecord g_pointer[1];
const Input::PadInputRecord kZero{};
std::function<Input::InputSettings()> g_settingsSource;

// Returns a reference into the live records, so callers hold g_lock until they have copied what
// they need.
const Input::PadInputRecord& Record(int player) {
  return g_input != nullptr ? g_input->GetInputRecord(player) : kZero;
}

}  // namespace

void SetInputSettingsSource(std::function<Input::InputSettings()> source) {
  std::lock_guard lock(g_lock);
  // Kept here as well, so a source set before CreateInput reaches the object once it is made.
  g_settingsSource = std::move(source);
  if (g_input != nullptr) g_input->SetSettingsSource(g_settingsSource);
}

void CreateInput(std::unique_ptr<input::InputBackend> backend) {
  std::lock_guard lock(g_lock);
  // A second call keeps the existing object; the backend passed in is owned by the parameter and
  // destroyed with it.
  if (g_input != nullptr) return;
  if (backend == nullptr) {
    log::Error("input: no input devices given");
    return;
  }
  g_input = new Input::InputPf(std::move(backend), g_pads, 4, g_pointer, 1);
  if (g_settingsSource) g_input->SetSettingsSource(g_settingsSource);
  g_input->Init();
  g_input->ResetAllPads();
}

void DestroyInput() {
  std::lock_guard lock(g_lock);
  if (g_input == nullptr) return;
  g_input->Term();
  delete g_input;
  g_input = nullptr;
}

void UpdateInput() {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->Update();
}

// Takes no lock: calls made through the pointer are not serialised with the functions here, and it
// must not be used after DestroyInput.
Input::InputPf* GetInputPf() { return g_input; }

int GetMainPlayer() { return 0; }

uint32_t GetHeldButtons(int player) {
  std::lock_guard lock(g_lock);
  return Record(player).held;
}

uint32_t GetTriggeredButtons(int player) {
  std::lock_guard lock(g_lock);
  return Record(player).trigger;
}

uint32_t GetRepeatButtons(int player) {
  std::lock_guard lock(g_lock);
  return Record(player).repeat;
}

uint32_t GetReleasedButtons(int player) {
  std::lock_guard lock(g_lock);
  if (player < 0 || player >= 4) return 0;
  const auto& r = Record(player);
  // Down in the previous update and up now: prevHeld 0x30 with held 0x10 gives 0x20.
  return r.prevHeld & ~r.held;
}

bool IsKeyTriggered(uint8_t code) {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->IsKeyPressed(code);
}

bool TakeMouseClick(bool consume) {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->TakeMouseClick(consume);
}

void KeepPointerDevice(uint32_t bits) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->KeepPointerDevice(bits);
}

bool IsKeyboardAndMouseInUse() {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->IsKeyboardAndMouseInUse();
}

void SetKeyboardInUse() {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetKeyboardInUse();
}

bool IsMouseInUse() {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->IsMouseInUse();
}

// One matching bit of the mask is enough, and a mask of 0 gives false. The lock is taken inside
// the getter.
bool IsButtonHeld(int player, uint32_t mask) { return (GetHeldButtons(player) & mask) != 0; }
bool IsButtonTriggered(int player, uint32_t mask) {
  return (GetTriggeredButtons(player) & mask) != 0;
}
bool IsButtonRepeat(int player, uint32_t mask) { return (GetRepeatButtons(player) & mask) != 0; }

int GetDirectionHeld(int player) {
  std::lock_guard lock(g_lock);
  return Record(player).directionFlag != 0 ? 1 : 0;
}

void ClearInputState(int pad) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->ClearPadState(pad);
}

void ClearAllInputStates() {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->ClearAllPadStates();
}

void SetDefaultRepeat(int pad) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetRepeat(pad, 12, 4);
}

bool IsPadConnected(int pad) {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->IsPadConnected(pad);
}

// Both coordinates are copied under one lock, so they belong together; separate GetPointerX and
// GetPointerY calls may have an update between them.
void GetPointerPosition(float* x, float* y) {
  std::lock_guard lock(g_lock);
  *x = g_pointer[0].x;
  *y = g_pointer[0].y;
}

int GetPointerX() {
  std::lock_guard lock(g_lock);
  // The cast cuts toward zero: 12.7 gives 12, and -0.5 gives 0.
  return int(g_pointer[0].x);
}

int GetPointerY() {
  std::lock_guard lock(g_lock);
  return int(g_pointer[0].y);
}

bool IsPointerInRect(float x, float y, float width, float height) {
  std::lock_guard lock(g_lock);
  const float px = g_pointer[0].x, py = g_pointer[0].y;
  // All four edges count as inside: x 10 with width 20 accepts 10 through 30, so two rectangles
  // that touch both contain the shared edge.
  return x <= px && px <= x + width && y <= py && py <= y + height;
}

void SetMouseControlMode(uint32_t mode) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetMouseControlMode(mode);
}

void StartPadVibration(int player, uint16_t frames) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->Vibrate(player, frames);
}

void SetPadVibration(int pad, int motor, uint16_t frames, uint8_t level) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetVibration(pad, motor, frames, level);
}

void SetInputFocus(bool focus) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetInputFocus(focus);
}

uint8_t GetKeyboardActionBits(int player) {
  std::lock_guard lock(g_lock);
  // 0 adds no action when the game input ORs it in.
  return g_input != nullptr ? g_input->GetKeyboardActionBits(player) : 0;
}

void SetInputCaptured(bool captured) {
  std::lock_guard lock(g_lock);
  if (g_input != nullptr) g_input->SetCaptured(captured);
}

bool IsInputCaptured() {
  std::lock_guard lock(g_lock);
  return g_input != nullptr && g_input->IsCaptured();
}

uint32_t GetCapturedHeld() {
  std::lock_guard lock(g_lock);
  // Read from the captured record, separate from the player records that the other button queries
  // use.
  return g_input != nullptr ? g_input->GetCapturedRecord().held : 0;
}

uint32_t GetCapturedTriggered() {
  std::lock_guard lock(g_lock);
  return g_input != nullptr ? g_input->GetCapturedRecord().trigger : 0;
}

uint32_t GetCapturedRepeat() {
  std::lock_guard lock(g_lock);
  return g_input != nullptr ? g_input->GetCapturedRecord().repeat : 0;
}

}  // namespace gumo

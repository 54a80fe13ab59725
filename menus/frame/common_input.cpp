/*
 * Answers the menus' input questions by forwarding them to the input facade's free functions or to
 * the InputPf object that GetInputPf returns. The methods that ask that object check it for null
 * first and then fall back to a fixed answer, or do nothing. The pointer takes a path of its own:
 * the window position is normalized to a fraction of the picture and scaled to 1920 x 1080.
 */
#include "menus/frame/common_input.h"

#include <cmath>

#include "src/system/core/screen.h"
#include "src/system/input/input.h"

namespace gumo::menu {

void CommonInput::ClearAll() { ClearAllInputStates(); }
void CommonInput::Clear(int player) { ClearInputState(player); }
bool CommonInput::IsHeld(int player, uint32_t mask) { return IsButtonHeld(player, mask); }
bool CommonInput::IsTriggered(int player, uint32_t mask) { return IsButtonTriggered(player, mask); }
bool CommonInput::IsRepeated(int player, uint32_t mask) { return IsButtonRepeat(player, mask); }
uint32_t CommonInput::GetHeld(int player) { return GetHeldButtons(player); }
uint32_t CommonInput::GetTriggered(int player) { return GetTriggeredButtons(player); }
uint32_t CommonInput::GetRepeated(int player) { return GetRepeatButtons(player); }
// The gumo:: qualifier reaches the free function; the bare name would find this member and recurse
// without end.
int CommonInput::GetDirectionHeld(int player) { return gumo::GetDirectionHeld(player); }

// Both pointers must be valid, since they are written unconditionally. A normalized position of
// 0.25, 0.25 gives 480, 270.
void CommonInput::GetPointerPosition(float* x, float* y) {
    float wx = 0, wy = 0;
    gumo::GetPointerPosition(&wx, &wy);
    *x = NormalizeScreenX(wx) * 1920.0f;
    *y = NormalizeScreenY(wy) * 1080.0f;
}

// Goes through the virtual GetPointerPosition, so a replaced input source moves this value too.
// Rounding down matters left of the picture: -0.5 becomes -1, where a plain cast would give 0, a
// column inside it.
int CommonInput::GetPointerX() {
    float x = 0, y = 0;
    GetPointerPosition(&x, &y);
    return static_cast<int>(std::floor(x));
}

int CommonInput::GetPointerY() {
    float x = 0, y = 0;
    GetPointerPosition(&x, &y);
    return static_cast<int>(std::floor(y));
}

bool CommonInput::TakeMouseClick(bool consume) { return gumo::TakeMouseClick(consume); }
void CommonInput::KeepPointerDevice(uint32_t bits) { gumo::KeepPointerDevice(bits); }
bool CommonInput::IsKeyboardInUse() { return IsKeyboardAndMouseInUse(); }

bool CommonInput::IsMouseInUse() { return gumo::IsMouseInUse(); }

bool CommonInput::IsKeyTriggered(uint8_t code) { return gumo::IsKeyTriggered(code); }

bool CommonInput::IsKeyHeld(uint8_t code) {
    const Input::InputPf* pf = GetInputPf();
    return pf != nullptr && pf->IsKeyHeld(code);
}

// Without an input object the answer is 1, the same count as a keyboard with no pads.
int CommonInput::CountInputDevices() {
    const Input::InputPf* pf = GetInputPf();
    return pf != nullptr ? pf->CountInputDevices() : 1;
}

int CommonInput::CountPads() {
    int n = 0;
    for (int pad = 0; pad < 4; ++pad) n += IsPadConnected(pad) ? 1 : 0;
    return n;
}

// keyboardPlayer counts only while the map is switched on; switching it off ignores the value.
void CommonInput::SetPlayerDeviceMap(bool on, int keyboardPlayer) {
    Input::InputPf* pf = GetInputPf();
    if (pf == nullptr) return;
    if (on) {
        pf->BuildPlayerDeviceMapForKeyboardPlayer(true, keyboardPlayer);
    } else {
        pf->BuildPlayerDeviceMap(false);
    }
}

bool CommonInput::TakeRightClick(bool consume) {
    Input::InputPf* pf = GetInputPf();
    return pf != nullptr && pf->TakeRightClick(consume);
}

bool CommonInput::IsKeyboardPlayer(int player) {
    const Input::InputPf* pf = GetInputPf();
    return pf != nullptr && pf->IsKeyboardPlayer(player);
}

bool CommonInput::IsPlayerMappedToKeyboard(int player) {
    const Input::InputPf* pf = GetInputPf();
    return pf != nullptr && pf->IsPlayerMappedToKeyboard(player);
}

int CommonInput::GetMainPlayer() { return gumo::GetMainPlayer(); }

}  // namespace gumo::menu

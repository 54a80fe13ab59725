// The scripted input of the pre-game settings' tests: buttons of four pads by frame, keys of this
// frame and the pointer.
#pragma once
#include <cstdint>
#include <set>

#include "menus/frame/common_input.h"

namespace gumo::menu::pregame::testing {

// Answers the screens' input queries from plain fields that a test sets before it runs a frame.
// Press fills the three button masks of a pad, the overrides read them, and EndFrame must follow
// the frame to drop the one-frame state. Held buttons, heldKeys, the pointer position and the
// mouse flag last until the test changes them.
class PadInput : public CommonInput {
public:
    uint32_t held[4] = {}, triggered[4] = {}, repeated[4] = {};
    std::set<uint8_t> keys, heldKeys;  // keys: pressed this frame
    float pointerX = -100, pointerY = -100;
    bool click = false, mouse = false;

    // The pad index is not checked here, so it must be 0 to 3. Pressing a button that is already
    // held triggers it again.
    void Press(int pad, uint32_t mask) {
        held[pad] |= mask;
        triggered[pad] |= mask;
        repeated[pad] |= mask;
    }
    // Leaves triggered and repeated alone; those last until EndFrame.
    void Release(int pad, uint32_t mask) { held[pad] &= ~mask; }
    void EndFrame() {
        for (int p = 0; p < 4; ++p) triggered[p] = repeated[p] = 0;
        keys.clear();
        click = false;
    }
    static bool Ok(int p) { return p >= 0 && p < 4; }
    void ClearAll() override {}
    void Clear(int) override {}
    bool IsHeld(int p, uint32_t m) override { return Ok(p) && (held[p] & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return Ok(p) && (triggered[p] & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return Ok(p) && (repeated[p] & m) != 0; }
    uint32_t GetHeld(int p) override { return Ok(p) ? held[p] : 0; }
    uint32_t GetTriggered(int p) override { return Ok(p) ? triggered[p] : 0; }
    uint32_t GetRepeated(int p) override { return Ok(p) ? repeated[p] : 0; }
    // Gives 1 for whichever direction is held, not which one it is.
    int GetDirectionHeld(int p) override { return Ok(p) && (held[p] & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    // Without consume the click stays for later readers in the same frame.
    bool TakeMouseClick(bool consume) override {
        const bool c = click;
        if (consume) click = false;
        return c;
    }
    void KeepPointerDevice(uint32_t) override {}
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return mouse; }
    bool IsKeyTriggered(uint8_t code) override { return keys.count(code) != 0; }
    // A key pressed this frame counts as held even if the test did not add it to heldKeys.
    bool IsKeyHeld(uint8_t code) override { return heldKeys.count(code) != 0 || keys.count(code) != 0; }
};

}  // namespace gumo::menu::pregame::testing

// A scripted input source for the set-up screens' tests: buttons by frame (a press holds until
// released), the pointer, this frame's click and keys, and the input devices.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "menus/frame/common_input.h"

namespace gumo::menu::testing {

class SetupInput : public CommonInput {
public:
    uint32_t held = 0, triggered = 0, repeated = 0;
    float pointerX = -100, pointerY = -100;
    bool mouseClick = false;
    bool keyboard = true;
    bool mouse = false;
    int devices = 2;  // the keyboard plus the pads
    std::set<uint8_t> keys;  // keys that went down this frame
    std::vector<uint32_t> kept;
    struct DeviceMap {
        bool on;
        int keyboardPlayer;
    };
    std::vector<DeviceMap> maps;

    void Press(uint32_t mask) {
        held |= mask;
        triggered |= mask;
        repeated |= mask;
    }
    void Repeat(uint32_t mask) {
        held |= mask;
        repeated |= mask;
    }
    void Release(uint32_t mask) { held &= ~mask; }
    void EndFrame() {
        triggered = repeated = 0;
        mouseClick = false;
        keys.clear();
    }

    void ClearAll() override { held = triggered = repeated = 0; }
    void Clear(int) override { ClearAll(); }
    bool IsHeld(int p, uint32_t m) override { return p == 0 && (held & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (triggered & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && (repeated & m) != 0; }
    uint32_t GetHeld(int p) override { return p == 0 ? held : 0; }
    uint32_t GetTriggered(int p) override { return p == 0 ? triggered : 0; }
    uint32_t GetRepeated(int p) override { return p == 0 ? repeated : 0; }
    int GetDirectionHeld(int p) override { return p == 0 && (held & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    bool TakeMouseClick(bool consume) override {
        const bool c = mouseClick;
        if (consume) mouseClick = false;
        return c;
    }
    void KeepPointerDevice(uint32_t bits) override { kept.push_back(bits); }
    bool IsKeyboardInUse() override { return keyboard; }
    bool IsMouseInUse() override { return mouse; }
    bool IsKeyTriggered(uint8_t code) override { return keys.count(code) != 0; }
    int CountInputDevices() override { return devices; }
    int CountPads() override { return devices - 1; }
    void SetPlayerDeviceMap(bool on, int keyboardPlayer) override { maps.push_back({on, keyboardPlayer}); }
};

}  // namespace gumo::menu::testing

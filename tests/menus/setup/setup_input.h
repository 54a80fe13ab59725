// The scripted input of the set-up screens' tests: the menu tests' buttons by frame and pointer,
// plus the mouse-in-use flag, this frame's keys and the input devices, and the device maps set.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {

class SetupInput : public ScriptedInput {
public:
    bool mouse = false;
    int devices = 2;          // the keyboard plus the pads
    std::set<uint8_t> keys;   // keys that went down this frame
    std::set<uint8_t> polled; // every key a screen asked about (the keys it answers)
    struct DeviceMap {
        bool on;
        int keyboardPlayer;
    };
    std::vector<DeviceMap> maps;

    void EndFrame() {
        ScriptedInput::EndFrame();
        keys.clear();
    }
    bool IsMouseInUse() override { return mouse; }
    bool IsKeyTriggered(uint8_t code) override {
        polled.insert(code);
        return keys.count(code) != 0;
    }
    bool IsKeyHeld(uint8_t code) override {
        polled.insert(code);
        return ScriptedInput::IsKeyHeld(code);
    }
    int CountInputDevices() override { return devices; }
    int CountPads() override { return devices - 1; }
    void SetPlayerDeviceMap(bool on, int keyboardPlayer) override { maps.push_back({on, keyboardPlayer}); }
};

}  // namespace gumo::menu::testing

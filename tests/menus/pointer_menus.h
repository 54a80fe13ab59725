// The menu sequence (scene 5) under a keyboard and a mouse behind the game's input facade: every
// screen reads its own input source, which forwards to the facade as in the game, so a click
// acts through the input layer's decide press and the buttons a screen keeps for the pointer
// device. For the pointer tests of the menu screens.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "tests/menus/pointer_desk.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {

class PointerMenus : public SetupFixture {
protected:
    // One frame of the frame loop: input first. The screens keep their own input source.
    void Tick() {
        desk.Update();
        Frame();
        in.EndFrame();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    bool TickUntil(const std::function<bool()>& done, int max = 300) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    static bool Idle() { return Screen() != nullptr && Screen()->IsIdle(); }
    // Scene 5 from its start until the main menu takes input and its looks have settled.
    bool OpenMenus() {
        SceneSwitcher::Start(kSceneMainMenu);
        const bool idle = TickUntil(Idle);
        Ticks(10);
        return idle;
    }
    // The mouse moves onto a point (fractions of the target) and rests there for a few frames.
    void MoveTo(float fx, float fy) {
        desk.Place(fx * 1920 + 9, fy * 1080 + 9);  // a move of its own first: the mouse is in use
        Tick();
        desk.PlaceAt(fx, fy);
        Ticks(3);
    }
    // A left click where the mouse stands: down for a frame, up (the click) for a frame, then the
    // frame in which a button kept for the pointer device is pressed, and the frames in which the
    // menus' pointer handling rests after a click.
    void Click() {
        desk.Left(true);
        Tick();
        desk.Left(false);
        Tick();
        Ticks(1 + kPointerRest);
    }
    static constexpr int kPointerRest = 10;
    // A key pressed for one frame.
    void Key(uint8_t code) {
        desk.Key(code, true);
        Tick();
        desk.Key(code, false);
        Tick();
    }
    // The keyboard key of a menu button (Return, Escape, the arrows).
    void Button(uint32_t button) {
        switch (button) {
            case kButtonA: Key(0x1C); break;
            case kButtonB: Key(0x01); break;
            case kButtonUp: Key(0xC8); break;
            case kButtonDown: Key(0xD0); break;
            case kButtonLeft: Key(0xCB); break;
            case kButtonRight: Key(0xCD); break;
            default: break;
        }
    }

    PointerDesk desk;
};

}  // namespace gumo::menu::testing

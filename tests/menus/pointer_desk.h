// A keyboard and a mouse behind the game's own input facade, for the pointer tests of the menu
// screens: the screens read them through their own input source (which forwards to the facade),
// as in the game, so a click reaches a screen as the input layer makes it (the decide bit of the
// keyboard-and-mouse record in the frame the button comes up, the pointer button while it is
// down) and a button a screen keeps for the pointer device is pressed in the next frame.
//
// The window maps 1:1 onto the 1920 x 1080 target (the screen mapping's default), so the mouse
// stands at target pixels. A frame of a test calls Update first, as the frame loop does.
#pragma once
#include <cstdint>
#include <memory>

#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"

namespace gumo::menu::testing {

class PointerDesk {
public:
    PointerDesk() {
        auto backend = std::make_unique<input::FakeInputBackend>();
        backend_ = backend.get();
        CreateInput(std::move(backend));
        backend_->mouse.x = kRestX;
        backend_->mouse.y = kRestY;
    }
    ~PointerDesk() { DestroyInput(); }
    PointerDesk(const PointerDesk&) = delete;
    PointerDesk& operator=(const PointerDesk&) = delete;

    // The frame loop's input step.
    void Update() { UpdateInput(); }

    // Puts the mouse at a point of the target (pixels); the next update reads it as a move.
    void Place(float x, float y) {
        backend_->mouse.x = x;
        backend_->mouse.y = y;
    }
    // The same at fractions of the target's width and height.
    void PlaceAt(float fx, float fy) { Place(fx * 1920.0f, fy * 1080.0f); }
    void Left(bool down) { backend_->mouse.buttons[input::kMouseLeft] = down; }
    void Right(bool down) { backend_->mouse.buttons[input::kMouseRight] = down; }
    void Key(uint8_t code, bool down) { backend_->keys[code] = down ? 0x80 : 0; }
    // A pad in a port (a second input device besides the keyboard).
    void ConnectPad(int port) { backend_->connected[port] = true; }
    float X() const { return backend_->mouse.x; }
    float Y() const { return backend_->mouse.y; }

    // Where the mouse rests when a test has not placed it: the middle of the target's top edge.
    static constexpr float kRestX = 960.0f, kRestY = 4.0f;

private:
    input::FakeInputBackend* backend_ = nullptr;
};

}  // namespace gumo::menu::testing

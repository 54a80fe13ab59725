// A mouse and a keyboard behind the game's input facade, for tests that play a screen the way a
// player does: the screens keep their own input sources, which read the facade, and the facade's
// input layer turns the mouse into the pointer, its left clicks into decide, and the buttons a
// screen keeps for the pointer device into presses of the next frame.
#pragma once
#include <cstdint>
#include <memory>

#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"

namespace gumo::menu::testing {

class FacadeMouse {
public:
    FacadeMouse() {
        auto backend = std::make_unique<input::FakeInputBackend>();
        backend_ = backend.get();
        gumo::CreateInput(std::move(backend));
        gumo::UpdateInput();
    }
    ~FacadeMouse() { gumo::DestroyInput(); }
    FacadeMouse(const FacadeMouse&) = delete;
    FacadeMouse& operator=(const FacadeMouse&) = delete;

    // The pointer at a point of the screen (fractions of 1920 x 1080).
    void MoveTo(float fx, float fy) {
        backend_->mouse.x = fx * 1920.0f;
        backend_->mouse.y = fy * 1080.0f;
    }
    void SetLeft(bool down) { backend_->mouse.buttons[input::kMouseLeft] = down; }
    void SetKey(uint8_t code, bool down) { backend_->keys[code] = down ? 0x80 : 0; }
    // The input layer reads the devices (once a frame, before the tasks run).
    void Read() { gumo::UpdateInput(); }

private:
    input::FakeInputBackend* backend_ = nullptr;
};

}  // namespace gumo::menu::testing

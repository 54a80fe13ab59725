// The frame's input step of the game's own services: while a replay plays back the keyboard reads
// the default key layout, whatever layout the settings choose, and the chosen one again after it.
#include <gtest/gtest.h>

#include <memory>

#include "host/host.h"
#include "src/game/replay/replay_player.h"
#include "src/platform/input/input_backend.h"
#include "src/system/input/input.h"

namespace gumo::host {
namespace {

constexpr uint8_t kSpace = 0x39, kF1 = 0x3B;

class ReplayKeyLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Layout 2 of the settings: hard drop on the left click, Pause on Escape alone.
        SetInputSettingsSource([] {
            Input::InputSettings s;
            s.mode = 2;
            return s;
        });
        auto backend = std::make_unique<input::FakeInputBackend>();
        keys_ = backend->keys;
        CreateInput(std::move(backend));
        SetMouseControlMode(1);
        services_ = CreateHostServices();
    }
    void TearDown() override {
        services_.reset();
        DestroyInput();
        SetInputSettingsSource(nullptr);
    }
    // The keyboard's action bits and whether Pause is held, after one input step with keys down.
    std::pair<uint8_t, bool> Step(std::initializer_list<uint8_t> down) {
        for (int i = 0; i < 256; ++i) keys_[i] = 0;
        for (uint8_t k : down) keys_[k] = 0x80;
        services_->UpdateInput();
        return {GetKeyboardActionBits(0), IsButtonHeld(0, 0x0008)};
    }

    uint8_t* keys_ = nullptr;
    std::unique_ptr<FrameServices> services_;
};

TEST_F(ReplayKeyLayout, AReplayPlayingBackReadsTheDefaultLayout) {
    // Layout 2 binds neither Space nor F1.
    EXPECT_EQ(Step({kSpace, kF1}), std::make_pair(uint8_t{0}, false));
    {
        Gumo::Replay::Player replay;
        Step({});
        // The default layout: Space is hard drop (0x04), F1 pauses.
        EXPECT_EQ(Step({kSpace, kF1}), std::make_pair(uint8_t{0x04}, true));
    }
    Step({});
    EXPECT_EQ(Step({kSpace, kF1}), std::make_pair(uint8_t{0}, false));
}

}  // namespace
}  // namespace gumo::host

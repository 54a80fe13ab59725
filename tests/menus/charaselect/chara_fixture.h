// Shared set-up of the character-select tests: the menu fixture (task system, scene switch,
// recording renderer) on the generated asset folder, a fresh game-setting store, and an input
// source with four players' buttons, keys, the pointer and the device map.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "menus/charaselect/chara_select.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/graphic_funcs.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {

// Buttons by player and frame: a press is triggered (and repeated) in the frame it is made and
// held until released. Buttons the screen keeps through the pointer device arrive as presses of
// the keyboard player in the next frame.
class PadsInput : public CommonInput {
public:
    struct Pad {
        uint32_t held = 0, triggered = 0, repeated = 0;
    };
    std::array<Pad, 4> pads{};
    std::set<uint8_t> keys;            // keys that went down this frame
    int keyboardPlayer = 0;            // reads keyboard and mouse
    std::array<bool, 4> mappedToKeyboard{{true, false, false, false}};
    float pointerX = -100, pointerY = -100;
    bool leftClick = false, rightClick = false, mouse = false;
    uint32_t kept = 0;

    void Press(int p, uint32_t mask) {
        pads[p].held |= mask;
        pads[p].triggered |= mask;
        pads[p].repeated |= mask;
    }
    void Release(int p, uint32_t mask) { pads[p].held &= ~mask; }
    void EndFrame() {
        for (Pad& pad : pads) pad.triggered = pad.repeated = 0;
        keys.clear();
        leftClick = rightClick = false;
        if (kept != 0 && keyboardPlayer >= 0) Press(keyboardPlayer, kept), Release(keyboardPlayer, kept);
        kept = 0;
    }

    void ClearAll() override { pads = {}; }
    void Clear(int p) override { pads[p & 3] = {}; }
    bool IsHeld(int p, uint32_t m) override { return (pads[p & 3].held & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return (pads[p & 3].triggered & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return (pads[p & 3].repeated & m) != 0; }
    uint32_t GetHeld(int p) override { return pads[p & 3].held; }
    uint32_t GetTriggered(int p) override { return pads[p & 3].triggered; }
    uint32_t GetRepeated(int p) override { return pads[p & 3].repeated; }
    int GetDirectionHeld(int p) override { return (pads[p & 3].held & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    bool TakeMouseClick(bool consume) override {
        const bool c = leftClick;
        if (consume) leftClick = false;
        return c;
    }
    bool TakeRightClick(bool consume) override {
        const bool c = rightClick;
        if (consume) rightClick = false;
        return c;
    }
    void KeepPointerDevice(uint32_t bits) override { kept |= bits; }
    bool IsKeyboardInUse() override { return true; }
    bool IsMouseInUse() override { return mouse; }
    bool IsKeyTriggered(uint8_t code) override { return keys.count(code) != 0; }
    bool IsKeyboardPlayer(int p) override { return p == keyboardPlayer; }
    bool IsPlayerMappedToKeyboard(int p) override { return p >= 0 && p < 4 && mappedToKeyboard[p]; }
    int GetMainPlayer() override { return 0; }
};

// Game instances of an online match in one process, each with its own game-setting store and
// screen brightness. SwitchTo keeps the running instance's state and brings another's in (-1:
// none); a Task made just before an instance's screen swaps that instance in every frame.
class Machines {
public:
    struct State {
        Gumo::GameSettingRecord setting{};
        std::array<Gumo::PlayerSettingRecord, 4> players{};
        float brightness = 0;
    };
    class Task final : public TaskBase {
    public:
        Task(Machines* machines, int machine) : TaskBase(1, nullptr), machines_(machines), machine_(machine) {}
        void Update() override { machines_->SwitchTo(machine_); }

    private:
        Machines* machines_;
        int machine_;
    };

    void Resize(int count) { states_.resize(static_cast<size_t>(count)); }
    // What the store holds now becomes the machine's state.
    void Keep(int machine) {
        current_ = machine;
        SwitchTo(-1);
    }
    void SwitchTo(int machine) {
        if (current_ >= 0) {
            State& m = states_[static_cast<size_t>(current_)];
            m.setting = *Gumo::GetGameSetting();
            for (uint32_t n = 0; n < 4; ++n) m.players[n] = *Gumo::GetPlayerSetting(n);
            m.brightness = GetScreenBrightness(0);
        }
        current_ = machine;
        if (machine < 0) return;
        const State& m = states_[static_cast<size_t>(machine)];
        Gumo::SetGameSetting(m.setting);
        for (uint32_t n = 0; n < 4; ++n) Gumo::SetPlayerSetting(n, m.players[n]);
        SetScreenBrightness(0, m.brightness);
    }
    const State& operator[](int machine) const { return states_[static_cast<size_t>(machine)]; }

private:
    std::vector<State> states_;
    int current_ = -1;
};

// Screens that run without their scenes work from an empty folder (no asset folder there).
class EmptyWorkingFolder {
public:
    EmptyWorkingFolder() {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) home_ = here;
        char folder[] = "/tmp/charaselect_XXXXXX";
        if (mkdtemp(folder) != nullptr) folder_ = folder;
        EXPECT_FALSE(folder_.empty());
        EXPECT_EQ(chdir(folder_.c_str()), 0);
    }
    ~EmptyWorkingFolder() {
        EXPECT_EQ(chdir(home_.c_str()), 0);
        rmdir(folder_.c_str());
    }

private:
    std::string home_, folder_;
};

class CharaSelectFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        file::FileSystemInit();
        file::ResDatInit();
        Gumo::InitGameSettingStore();
        SysRandSetState(12345);
    }
    void TearDown() override {
        MenuFixture::TearDown();
        file::ResDatTerm();
        file::FileSystemTerm();
    }
    // One frame of the frame loop with the pads' frame ended after it.
    void Step() {
        Frame();
        pads.EndFrame();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // A press in one frame and the release in the next.
    void Tap(int player, uint32_t mask) {
        pads.Press(player, mask);
        Step();
        pads.Release(player, mask);
        Step();
    }
    // Frames until the condition holds (false after `limit` frames).
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // The screen in its character stage, taking input.
    CharacterSelect* Open() {
        screen = new CharacterSelect(nullptr, &pads, nullptr);
        screen->SetStageObserver([this](uint32_t, uint32_t to) { stages.push_back(to); });
        EXPECT_TRUE(RunUntil([&] { return screen->GetStage() == CharacterSelect::kStageCharacters && screen->IsInputActive(); }));
        return screen;
    }
    // Frames until the screen has asked for its next scene.
    bool Leave() { return RunUntil([&] { return screen->GetStage() == CharacterSelect::kStageGone; }); }

    PadsInput pads;
    CharacterSelect* screen = nullptr;
    std::vector<uint32_t> stages;
};

}  // namespace gumo::menu::testing

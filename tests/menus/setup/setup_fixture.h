// Shared set-up of the set-up screens' tests: the menu fixture (task system, scene switch,
// recording renderer) on the generated asset folder, the menu sequence with the main menu and the
// selections registered, a fresh game-setting store and return memory, and a scripted input that
// every screen of the sequence reads.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "menus/mainmenu/main_menu.h"
#include "menus/setup/setup_screens.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/menus/setup/setup_input.h"

namespace gumo::menu::testing {

class SetupFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        TideWalk::InitTideWalk();
        file::FileSystemInit();
        file::ResDatInit();
        Gumo::InitGameSettingStore();
        // The store outlives a test, and resetting it leaves the users' save data alone: every
        // test starts from empty save data, as it does alone in a fresh process.
        for (int n = 0; n < 4; ++n) {
            Gumo::UserDataBlock* user = Gumo::GetUserDataBlock(n);
            std::memset(user->game, 0, sizeof user->game);
            std::memset(user->network, 0, sizeof user->network);
            std::memset(user->systemState, 0, sizeof user->systemState);
            std::memset(user->additional, 0, sizeof user->additional);
        }
        ResetRulesOnEntry() = 0;
        RegisterMenuSequenceScenes();
        RegisterMainMenuScreens();
        RegisterSetupScreens();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        for (uint32_t id : {kScreenMainMenu, kScreenSoloSelect, kScreenLocalSelect}) RegisterMenuScreen(id, nullptr);
        for (uint32_t scene = 0; scene < kSceneCount; ++scene) RegisterSceneFactory(scene, nullptr);
        file::ResDatTerm();
        file::FileSystemTerm();
    }

    static CommonMenuTWTask* Screen() {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr ? dynamic_cast<CommonMenuTWTask*>(seq->GetCurrentScreen()) : nullptr;
    }
    // One frame; every screen of the sequence reads this test's input.
    void Step() {
        if (CommonMenuTWTask* s = Screen(); s != nullptr && &s->Input() != &in) s->SetInput(&in);
        Frame();
        in.EndFrame();
        if (afterStep) afterStep();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Frames until the condition holds (false after max frames).
    bool StepUntil(const std::function<bool()>& done, int max = 300) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // Scene 5 from its start until its screen takes input and its looks have settled (the first
    // frames read the input source of the program, before this test's is set).
    bool StartMenus() {
        SceneSwitcher::Start(kSceneMainMenu);
        const bool idle = StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); });
        Steps(10);
        return idle;
    }
    // A press in one frame, released in the next.
    void Press(uint32_t button) {
        in.Press(button);
        Step();
        in.Release(button);
    }
    // Presses and waits until the screen takes input again.
    bool PressAndSettle(uint32_t button) {
        Press(button);
        return StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); });
    }
    uint32_t TopScreen() const {
        MainMenuSeq* seq = MainMenuSeq::Get();
        return seq != nullptr && seq->GetStackCount() > 0 ? seq->GetStackEntry(seq->GetStackCount() - 1) : 99;
    }

    SetupInput in;
    std::function<void()> afterStep;  // run after every Step
};

}  // namespace gumo::menu::testing

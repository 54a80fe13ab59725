// Shared set-up of the my-data menus' tests: the set-up screens' fixture (menu sequence, main
// menu, scripted input) with the my-data screens registered, and the way from the title's main
// menu into the my-data top menu.
#pragma once
#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/replay_store.h"
#include "menus/mydata/viewing_state.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {

class MydataFixture : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
        mydata::RegisterMydataScreens();
        mydata::GetMydataMenuMemory() = {};
        mydata::ResetViewingSavedState();
    }
    void TearDown() override {
        SetupFixture::TearDown();
        for (uint32_t id : {kScreenMydataMenu, kScreenMydataViewing}) RegisterMenuScreen(id, nullptr);
        mydata::SavedReplayStore::Destroy();
        mydata::GetMydataMenuMemory() = {};
    }
    // From the main menu's first panel: up, left (my data), decide; true once the top menu takes
    // input.
    bool EnterMydata() {
        if (!StartMenus()) return false;
        if (!PressAndSettle(kButtonUp) || !PressAndSettle(kButtonLeft)) return false;
        return DecideInto(kScreenMydataMenu);
    }
    // Decides and waits until the screen is on top and takes input.
    bool DecideInto(uint32_t screen) {
        Press(kButtonA);
        const bool ok = StepUntil([&] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); }, 400);
        Steps(10);
        return ok;
    }
    bool BackInto(uint32_t screen) {
        Press(kButtonB);
        const bool ok = StepUntil([&] { return TopScreen() == screen && Screen() != nullptr && Screen()->IsIdle(); }, 400);
        Steps(10);
        return ok;
    }
};

}  // namespace gumo::menu::testing

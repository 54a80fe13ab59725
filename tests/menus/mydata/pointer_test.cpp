// The my-data top menu (screen 4) under a mouse behind the game's input facade, from its rules:
// the four button areas (ids 0-3, rectangles in window fractions) and the footer's decide (97)
// and back (98) icons. Hovering a button moves the highlight there; a click on a button or the
// decide icon decides (the button opens its screen: 5 the profile, 6 the records, 8 the viewing
// menu, 7 the options); a click on the back icon backs out; a click on no area does nothing.
#include <gtest/gtest.h>

#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/replay_store.h"
#include "menus/mydata/viewing_state.h"
#include "tests/menus/pointer_menus.h"

namespace gumo::menu::testing {
namespace {

// The middles of the four button areas (window fractions).
constexpr float kButtonX[4] = {0.1625f, 0.387f, 0.6115f, 0.8395f};
constexpr float kButtonY[4] = {0.4935f, 0.4635f, 0.4372f, 0.407f};

class MydataPointer : public PointerMenus {
protected:
    void SetUp() override {
        PointerMenus::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
        mydata::RegisterMydataScreens();
        mydata::GetMydataMenuMemory() = {};
        mydata::ResetViewingSavedState();
    }
    void TearDown() override {
        PointerMenus::TearDown();
        for (uint32_t id : {kScreenMydataMenu, kScreenMydataViewing}) RegisterMenuScreen(id, nullptr);
        mydata::SavedReplayStore::Destroy();
        mydata::GetMydataMenuMemory() = {};
    }
    // From the main menu's first panel: up, left (my data), decide.
    bool EnterMydata() {
        if (!OpenMenus()) return false;
        Button(kButtonUp);
        TickUntil(Idle, 60);
        Button(kButtonLeft);
        TickUntil(Idle, 60);
        Button(kButtonA);
        const bool ok = TickUntil([&] { return TopScreen() == kScreenMydataMenu && Idle(); }, 400);
        Ticks(10);
        return ok;
    }
};

TEST_F(MydataPointer, TopMenuHoverMovesTheHighlight) {
    ASSERT_TRUE(EnterMydata());
    for (int b : {2, 0, 3, 1}) {
        MoveTo(kButtonX[b], kButtonY[b]);
        TickUntil(Idle, 60);
        EXPECT_EQ(Screen()->GetCursor(), b);
    }
    MoveTo(0.5f, 0.82f);
    Ticks(10);
    EXPECT_EQ(Screen()->GetCursor(), 1) << "off the buttons the highlight stays";
    EXPECT_EQ(TopScreen(), kScreenMydataMenu);
}

TEST_F(MydataPointer, TopMenuClicksActByTheAreaUnderThePointer) {
    struct Case {
        const char* what;
        float x, y;
        uint32_t screen;  // on top of the stack afterwards
    };
    const Case cases[] = {
        {"profile button", kButtonX[0], kButtonY[0], kScreenMydataPlayer},
        {"records button", kButtonX[1], kButtonY[1], kScreenMydataRecords},
        {"options button", kButtonX[3], kButtonY[3], kScreenMydataOptions},
        {"footer decide: the highlighted button", 0.85f, 0.912f, kScreenMydataPlayer},
        {"footer back", 0.75f, 0.912f, kScreenMainMenu},
        {"nothing (under the buttons)", 0.5f, 0.82f, kScreenMydataMenu},
        {"nothing (top strip)", 0.5f, 0.04f, kScreenMydataMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        mydata::GetMydataMenuMemory() = {};
        ASSERT_TRUE(EnterMydata());
        ASSERT_EQ(Screen()->GetCursor(), 0);
        MoveTo(c.x, c.y);
        TickUntil(Idle, 60);
        Click();
        if (c.screen != kScreenMydataMenu) {
            EXPECT_TRUE(TickUntil([&] { return TopScreen() == c.screen; }, 400)) << TopScreen();
        } else {
            Ticks(60);
            EXPECT_EQ(TopScreen(), kScreenMydataMenu);
            ASSERT_NE(Screen(), nullptr);
            EXPECT_EQ(Screen()->GetCursor(), 0);
            EXPECT_TRUE(Idle()) << "no button was pressed";
        }
    }
}

}  // namespace
}  // namespace gumo::menu::testing

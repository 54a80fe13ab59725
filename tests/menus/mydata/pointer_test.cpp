// The my-data menus under a mouse behind the game's input facade, from their rules.
// - Top menu (screen 4): the four button areas (ids 0-3, rectangles in window fractions) and the
//   footer's decide (97) and back (98) icons. Hovering a button moves the highlight there; a click
//   on a button or the decide icon decides (the button opens its screen: 5 the profile, 6 the
//   records, 8 the viewing menu, 7 the options); a click on the back icon backs out; a click on no
//   area does nothing.
// - Records, viewing, profile and options menus: the tab bar's arrows (records (0.05, 0.253,
//   0.077, 0.307) and (0.464, 0.25, 0.493, 0.303); viewing (0.04, 0.253, 0.07, 0.307) and (0.464,
//   0.25, 0.494, 0.303); profile (0.055, 0.253, 0.08, 0.307) and (0.457, 0.25, 0.482, 0.303);
//   options (0.066, 0.253, 0.088, 0.307) and (0.45, 0.25, 0.472, 0.303)) turn the page or tab
//   while the tab bar has the focus; the menu takes every click, so one on no area (of the menu
//   or of its page: hovering a page's rows hands them the focus) leaves the focus on the tab bar
//   and the page where they were.
#include <gtest/gtest.h>

#include "menus/mydata/mydata_menu.h"
#include "menus/mydata/profile_menu.h"
#include "menus/mydata/records_menu.h"
#include "menus/mydata/viewing_menu.h"
#include "menus/options/options_menu.h"
#include "src/system/user/trophy.h"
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
        options::RegisterOptionsScreen();
        mydata::GetMydataMenuMemory() = {};
        mydata::ResetViewingSavedState();
        // The records menu reads the achievements.
        TrophyServices t;
        t.statisticsRecord = [] { return Gumo::GetStatisticsRecord(); };
        t.statisticsExtRecord = [] { return Gumo::GetStatisticsExtRecord(0); };
        CreateTrophySystem(std::move(t));
        GetTrophySystem()->Enable();
    }
    void TearDown() override {
        PointerMenus::TearDown();
        for (uint32_t id : {kScreenMydataMenu, kScreenMydataViewing, kScreenMydataOptions, kScreenMydataRecords,
                            kScreenMydataPlayer})
            RegisterMenuScreen(id, nullptr);
        DeleteTrophySystem();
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

// The sub-menus: a click on the right arrow turns to the next page (tab), one on the left arrow
// back, and a click on nothing changes nothing (the tab bar keeps the focus).
TEST_F(MydataPointer, SubMenuTabArrowsAndClicksOnNothing) {
    struct Menu {
        const char* what;
        int button;  // of the top menu
        uint32_t screen;
        float leftX, rightX, arrowY;
    };
    const Menu menus[] = {
        {"records", 1, kScreenMydataRecords, 0.0635f, 0.4785f, 0.28f},
        {"viewing", 2, kScreenMydataViewing, 0.055f, 0.479f, 0.28f},
        {"profile", 0, kScreenMydataPlayer, 0.0675f, 0.4695f, 0.28f},
        {"options", 3, kScreenMydataOptions, 0.077f, 0.461f, 0.28f},
    };
    // The page or tab shown, and whether the tab bar has the focus.
    auto state = [](uint32_t screen, uint32_t* page, bool* bar) {
        if (auto* r = dynamic_cast<mydata::RecordsMenu*>(Screen()); r != nullptr && screen == kScreenMydataRecords) {
            *page = r->Page();
            *bar = r->TabBarFocus();
            return true;
        }
        if (auto* v = dynamic_cast<mydata::ViewingMenu*>(Screen()); v != nullptr && screen == kScreenMydataViewing) {
            *page = v->CurrentPage();
            *bar = v->tabBarFocus;
            return true;
        }
        if (auto* p = dynamic_cast<mydata::ProfileMenu*>(Screen()); p != nullptr && screen == kScreenMydataPlayer) {
            *page = p->Tab();
            *bar = p->tabBarFocus;
            return true;
        }
        if (auto* o = dynamic_cast<options::OptionsMenu*>(Screen()); o != nullptr && screen == kScreenMydataOptions) {
            *page = o->CurrentTab();
            *bar = o->IsTabBarFocused();
            return true;
        }
        return false;
    };
    for (const Menu& m : menus) {
        SCOPED_TRACE(m.what);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        mydata::GetMydataMenuMemory() = {};
        ASSERT_TRUE(EnterMydata());
        MoveTo(kButtonX[m.button], kButtonY[m.button]);
        TickUntil(Idle, 60);  // the highlight's motion holds the input
        Click();
        ASSERT_TRUE(TickUntil([&] { return TopScreen() == m.screen && Idle(); }, 400)) << TopScreen();
        Ticks(30);
        uint32_t page = 99, start = 99;
        bool bar = false;
        ASSERT_TRUE(state(m.screen, &start, &bar));
        ASSERT_TRUE(bar);
        for (const auto& [x, y] : {std::pair{0.7f, 0.05f}, std::pair{0.75f, 0.45f}, std::pair{0.98f, 0.15f}}) {
            MoveTo(x, y);
            Click();
            Ticks(30);
            ASSERT_TRUE(state(m.screen, &page, &bar));
            EXPECT_TRUE(bar) << x << ", " << y << ": the tab bar keeps the focus";
            EXPECT_EQ(page, start) << x << ", " << y;
            EXPECT_EQ(TopScreen(), m.screen);
        }
        MoveTo(m.rightX, m.arrowY);
        Click();
        Ticks(30);
        ASSERT_TRUE(state(m.screen, &page, &bar));
        EXPECT_NE(page, start) << "the right arrow turns";
        MoveTo(m.leftX, m.arrowY);
        Click();
        Ticks(30);
        ASSERT_TRUE(state(m.screen, &page, &bar));
        EXPECT_EQ(page, start) << "the left arrow turns back";
    }
}

// Records: the page title lies over the tab strip. A click there never leaves the menu: with the
// tabs focused it changes nothing; with the page focused (the pointer went over a panel first) the
// tabs take the focus back. On every page (the records page and an achievement page).
TEST_F(MydataPointer, RecordsClickOnTheTabStripStaysInTheMenu) {
    struct Case {
        const char* what;
        bool pageFocusFirst;  // the pointer rests on the page's first panel or icon first
        float x, y;           // the click
    };
    const Case cases[] = {
        {"tabs focused, left of the strip", false, 0.15f, 0.28f},
        {"tabs focused, middle of the strip", false, 0.27f, 0.28f},
        {"tabs focused, right of the strip", false, 0.40f, 0.28f},
        {"tabs focused, title above the strip", false, 0.27f, 0.24f},
        {"page focused, middle of the strip", true, 0.27f, 0.28f},
        {"page focused, title below the strip", true, 0.27f, 0.31f},
    };
    for (uint32_t page : {0u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "page " << page << ": " << c.what);
            TaskManager::Term();
            TaskManager::Init();
            SceneSwitcher::Reset();
            ResetMenuPointerState();
            ClearMenuReturnMemory();
            mydata::GetMydataMenuMemory() = {};
            ASSERT_TRUE(EnterMydata());
            MoveTo(kButtonX[1], kButtonY[1]);
            TickUntil(Idle, 60);
            Click();
            ASSERT_TRUE(TickUntil([&] { return TopScreen() == kScreenMydataRecords && Idle(); }, 400));
            Ticks(30);
            auto* r = dynamic_cast<mydata::RecordsMenu*>(Screen());
            ASSERT_NE(r, nullptr);
            if (page == 1) {
                MoveTo(0.4785f, 0.28f);  // the right arrow
                Click();
                Ticks(30);
            }
            ASSERT_EQ(r->Page(), page);
            if (c.pageFocusFirst) {
                MoveTo(page == 0 ? 0.26f : 0.1f, page == 0 ? 0.53f : 0.43f);  // panel 0, icon 0
                Ticks(20);
                ASSERT_FALSE(r->TabBarFocus());
            }
            MoveTo(c.x, c.y);
            Click();
            Ticks(150);  // long enough for the closing motions and the step back of a leave
            ASSERT_EQ(TopScreen(), kScreenMydataRecords) << "the click left the menu";
            ASSERT_EQ(Screen(), r);
            EXPECT_TRUE(Idle()) << "the menu takes input";
            EXPECT_TRUE(r->TabBarFocus());
            EXPECT_EQ(r->Page(), page);
        }
    }
}

}  // namespace
}  // namespace gumo::menu::testing

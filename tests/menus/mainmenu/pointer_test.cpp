// The main menu under a mouse behind the game's input facade, from its rules: the six panel areas
// (convex quadrilaterals in window fractions, id = item + 1) and the footer's decide (0.83, 0.889,
// 0.869, 0.935) and back (0.73, 0.889, 0.769, 0.935) areas.
// - Hovering a panel moves the cursor onto it; hovering the footer moves nothing.
// - A click on a panel moves the cursor there and decides it; a click on the footer's decide area
//   decides the panel under the cursor, on its back area leaves for the title.
// - A click on no area does nothing, and neither does a click while the first-visit notice is
//   open (the pointer never answers the notice; its buttons do).
#include <gtest/gtest.h>

#include "menus/frame/popup.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "tests/menus/pointer_menus.h"

namespace gumo::menu::testing {
namespace {

// The middle of each panel's quadrilateral (the mean of its corners), in window fractions.
struct PanelPoint {
    int32_t item;
    float x, y;
};
constexpr PanelPoint kPanels[] = {
    {0, 0.197f, 0.363f}, {1, 0.519f, 0.324f}, {2, 0.824f, 0.228f},
    {3, 0.142f, 0.721f}, {4, 0.448f, 0.607f}, {5, 0.799f, 0.502f},
};
constexpr float kFooterY = 0.912f, kFooterDecideX = 0.85f, kFooterBackX = 0.75f;

class MainMenuPointer : public PointerMenus {
protected:
    void SetUp() override {
        PointerMenus::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the first-visit notice has been seen
        MenuNetworkQueries q;
        q.isOnline = [] { return true; };
        SetMenuNetworkQueries(q);
    }
    void TearDown() override {
        SetMenuNetworkQueries({});
        PointerMenus::TearDown();
    }
};

TEST_F(MainMenuPointer, HoverMovesTheCursorOntoThePanelUnderThePointer) {
    ASSERT_TRUE(OpenMenus());
    ASSERT_EQ(TopScreen(), kScreenMainMenu);
    // Every panel from the one before it (the last from the first).
    for (int round = 0; round < 2; ++round) {
        for (const PanelPoint& p : kPanels) {
            SCOPED_TRACE(p.item);
            MoveTo(p.x, p.y);
            TickUntil(Idle, 60);
            EXPECT_EQ(Screen()->GetCursor(), p.item);
        }
    }
    // Off the panels, and over the footer's hints, the cursor stays.
    for (const auto& at : {std::pair{0.5f, 0.05f}, std::pair{0.97f, 0.75f}, std::pair{kFooterDecideX, kFooterY},
                           std::pair{kFooterBackX, kFooterY}}) {
        MoveTo(at.first, at.second);
        Ticks(10);
        EXPECT_EQ(Screen()->GetCursor(), 5);
    }
    EXPECT_EQ(TopScreen(), kScreenMainMenu) << "hovering decides nothing";
}

TEST_F(MainMenuPointer, ClickActsByTheAreaUnderThePointer) {
    struct Case {
        const char* what;
        float x, y;
        int32_t cursor;   // the cursor after the click (-1: where it was, on the first panel)
        uint32_t screen;  // the screen on top of the stack afterwards
        bool title;       // the menus leave for the title
    };
    const Case cases[] = {
        {"solo panel", 0.197f, 0.363f, 0, kScreenSoloSelect, false},
        {"academy panel", 0.824f, 0.228f, 2, kScreenAcademyMenu, false},
        {"challenge panel", 0.142f, 0.721f, 3, kScreenChallengeMenu, false},
        {"my-data panel", 0.799f, 0.502f, 5, kScreenMydataMenu, false},
        {"footer decide: the cursor's panel", kFooterDecideX, kFooterY, 0, kScreenSoloSelect, false},
        {"footer back", kFooterBackX, kFooterY, 0, kScreenMainMenu, true},
        {"nothing (top strip)", 0.5f, 0.05f, 0, kScreenMainMenu, false},
        {"nothing (between the rows)", 0.66f, 0.71f, 0, kScreenMainMenu, false},
        {"nothing (the footer bar left of its hints)", 0.3f, 0.95f, 0, kScreenMainMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenMenus());
        MoveTo(c.x, c.y);
        TickUntil(Idle, 60);
        Click();
        const bool left = TickUntil(
            [&] { return c.title ? SceneSwitcher::GetRequestedScene() == kSceneTitle : TopScreen() != kScreenMainMenu; },
            200);
        if (c.title) {
            EXPECT_TRUE(left) << "the title is requested";
        } else if (c.screen != kScreenMainMenu) {
            EXPECT_EQ(TopScreen(), c.screen);
            EXPECT_EQ(GetMenuReturnMemory().cursor, static_cast<uint32_t>(c.cursor));
        } else {
            EXPECT_FALSE(left);
            EXPECT_EQ(TopScreen(), kScreenMainMenu);
            ASSERT_NE(Screen(), nullptr);
            EXPECT_EQ(Screen()->GetCursor(), c.cursor);
            EXPECT_TRUE(Screen()->IsIdle()) << "no panel was pressed";
        }
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
    }
}

// The first visit's notice is answered by its buttons (and its own OK button): a click on its
// window's text or beside the window neither closes it nor reaches the panels below.
TEST_F(MainMenuPointer, ClicksDoNotAnswerTheFirstVisitNotice) {
    Gumo::GetGameProgressFlags()[13] &= static_cast<uint8_t>(~1);
    SceneSwitcher::Start(kSceneMainMenu);
    auto owner = [] { return dynamic_cast<CommonPopupOwnerMenuTask*>(Screen()); };
    ASSERT_TRUE(TickUntil([&] { return owner() != nullptr && owner()->IsPopupOpen() && owner()->IsPopupSettled(); }, 400));
    for (const auto& at : {std::pair{0.5f, 0.5f}, std::pair{0.1f, 0.9f}, std::pair{0.197f, 0.363f}}) {
        MoveTo(at.first, at.second);
        Click();
        Ticks(30);
        ASSERT_NE(owner(), nullptr);
        EXPECT_TRUE(owner()->IsPopupOpen()) << at.first << ", " << at.second;
        EXPECT_EQ(TopScreen(), kScreenMainMenu);
    }
    Button(kButtonA);
    EXPECT_TRUE(TickUntil([&] { return !owner()->IsPopupOpen(); }, 100)) << "decide answers it";
}

// A click on the notice's OK button as it is drawn answers it, as its decide does: in the button's
// middle and near its four corners. The menu below then takes the input.
TEST_F(MainMenuPointer, ClickOnItsOkButtonAnswersTheFirstVisitNotice) {
    constexpr float kHalfW = 180 - 12, kHalfH = 50 - 10;  // the button's half size, a little inside
    const std::pair<float, float> offsets[] = {{0, 0}, {-kHalfW, -kHalfH}, {kHalfW, -kHalfH}, {-kHalfW, kHalfH},
                                               {kHalfW, kHalfH}};
    for (const auto& [dx, dy] : offsets) {
        SCOPED_TRACE(::testing::Message() << dx << ", " << dy);
        Gumo::GetGameProgressFlags()[13] &= static_cast<uint8_t>(~1);
        SceneSwitcher::Start(kSceneMainMenu);
        auto owner = [] { return dynamic_cast<CommonPopupOwnerMenuTask*>(Screen()); };
        ASSERT_TRUE(
            TickUntil([&] { return owner() != nullptr && owner()->IsPopupOpen() && owner()->IsPopupSettled(); }, 400));
        PopupController* popup = owner()->GetPopup(owner()->GetCurrentPopup());
        ASSERT_NE(popup, nullptr);
        float centre[2] = {0, 0};
        popup->GetScenePlayer()->GetLayer("ok_button").GetCast("ok_button_shadow").GetWorldPositionAndScale(centre,
                                                                                                             nullptr);
        MoveTo((centre[0] + dx) / 1920, (centre[1] + dy) / 1080);
        Click();
        EXPECT_TRUE(TickUntil([&] { return !owner()->IsPopupOpen(); }, 100)) << "the click answers it";
        EXPECT_TRUE(TickUntil(Idle, 100));
        EXPECT_EQ(TopScreen(), kScreenMainMenu);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
    }
}

}  // namespace
}  // namespace gumo::menu::testing

// The my-data top menu in the menu sequence: where each button leads, the remembered button and
// the way it enters (fresh or back from a sub-menu), the description it shows, the pointer, and
// who deletes the saved-replay store.
#include <gtest/gtest.h>

#include <string>

#include "menus/boot/boot_screens.h"
#include "menus/options/options_menu.h"
#include "src/graphic/text/cast_text_box.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/text_writer.h"
#include "tests/menus/mydata/mydata_fixture.h"

namespace gumo::menu::testing {
namespace {

using mydata::GetMydataMenuMemory;
using mydata::SavedReplayStore;

constexpr const char* kButtons[] = {"player_panel", "seiseki_panel", "kansyou_panel", "option_panel"};

class MydataMenuTest : public MydataFixture {
protected:
    // The characters the description box's writer holds, without the drawing commands (0xF800
    // and up, each with a two-unit operand).
    std::u16string Shown() {
        const CastTextBox* box = mydata::GetMydataMenuDescription(Screen());
        if (box == nullptr || box->Manager() == nullptr) return u"";
        const TextWriter* w = box->Manager()->Writer();
        std::u16string text;
        for (size_t i = 0; i < w->UnitsUsed(); ++i) {
            if (w->Buffer()[i] >= 0xF800) {
                i += 2;
            } else {
                text.push_back(w->Buffer()[i]);
            }
        }
        return text;
    }
    // A left click where the pointer is: the screen hands the button it stands for to the pointer
    // device, which presses it in the next frame.
    void Click() {
        in.kept.clear();
        in.mouseClick = true;
        Step();
        ASSERT_EQ(in.kept.size(), 1u);
        Press(in.kept.front());
    }
};

// Each button opens its screen on top of the top menu (the not yet built ones their placeholder),
// and the top menu stays below it on the stack.
TEST_F(MydataMenuTest, EachButtonLeadsToItsScreen) {
    struct Case {
        int rights;
        uint32_t screen;
    };
    const Case cases[] = {{0, kScreenMydataPlayer}, {1, kScreenMydataRecords}, {2, kScreenMydataViewing},
                          {3, kScreenMydataOptions}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        GetMydataMenuMemory() = {};
        ASSERT_TRUE(EnterMydata());
        for (int i = 0; i < c.rights; ++i) ASSERT_TRUE(PressAndSettle(kButtonRight));
        EXPECT_EQ(Screen()->GetCursor(), c.rights);
        ASSERT_TRUE(DecideInto(c.screen));
        MainMenuSeq* seq = MainMenuSeq::Get();
        ASSERT_GE(seq->GetStackCount(), 2u);
        EXPECT_EQ(seq->GetStackEntry(seq->GetStackCount() - 2), static_cast<uint32_t>(kScreenMydataMenu));
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// First entry: the profile button enters with "in_on"; after the options and back the options
// button enters with "back_in_on" and the description is the options' one. Leaving backwards and
// entering again starts on the profile button with "in_on".
TEST_F(MydataMenuTest, RemembersTheButtonAndHowItEnters) {
    ASSERT_TRUE(EnterMydata());
    EXPECT_EQ(Screen()->GetCursor(), 0);
    EXPECT_NE(Shown().find(u"プレイヤープロフィール"), std::u16string::npos);
    ASSERT_TRUE(PressAndSettle(kButtonLeft));  // wraps to the options
    EXPECT_EQ(Screen()->GetCursor(), 3);
    Steps(10);
    EXPECT_NE(Shown().find(u"グラフィック"), std::u16string::npos);
    ASSERT_TRUE(DecideInto(kScreenMydataOptions));
    // The placeholder of the options goes back on decide.
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMydataMenu && Screen() != nullptr; }, 400));
    EXPECT_TRUE(Screen()->IsLayerMotion(kButtons[3], "back_in_on"));
    EXPECT_TRUE(Screen()->IsLayerMotion(kButtons[0], "back_in_off"));
    ASSERT_TRUE(StepUntil([&] { return Screen()->IsIdle(); }));
    Steps(10);
    EXPECT_EQ(Screen()->GetCursor(), 3);
    EXPECT_NE(Shown().find(u"グラフィック"), std::u16string::npos);

    ASSERT_TRUE(BackInto(kScreenMainMenu));
    EXPECT_EQ(GetMydataMenuMemory().cursor, 0);
    EXPECT_TRUE(GetMydataMenuMemory().freshEntry);
    ASSERT_TRUE(DecideInto(kScreenMydataMenu));
    EXPECT_EQ(Screen()->GetCursor(), 0);
    EXPECT_TRUE(Screen()->IsLayerMotion(kButtons[0], "loop_on"));
}

// Hovering over a button moves the highlight there; a click on the footer's back icon acts as
// cancel; a click on a button decides it.
TEST_F(MydataMenuTest, PointerHoversClicksAndBacks) {
    ASSERT_TRUE(EnterMydata());
    in.mouse = true;
    in.pointerX = 0.61f * 1920;  // the viewing button
    in.pointerY = 0.45f * 1080;
    ASSERT_TRUE(StepUntil([&] { return Screen()->GetCursor() == 2 && Screen()->IsIdle(); }));
    Click();
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMydataViewing; }, 400));
    EXPECT_EQ(mydata::GetViewingPage(), static_cast<uint32_t>(mydata::kPageOwnReplays));
}

TEST_F(MydataMenuTest, FooterBackIconLeaves) {
    ASSERT_TRUE(EnterMydata());
    in.mouse = true;
    in.pointerX = 0.75f * 1920;
    in.pointerY = 0.91f * 1080;
    Steps(12);
    EXPECT_EQ(Screen()->GetCursor(), 0);
    Click();
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu; }, 400));
}

// The store the top menu made goes when the player leaves my data backwards; a store made by
// someone else stays.
TEST_F(MydataMenuTest, DeletesOnlyTheStoreItMade) {
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore);
        GetMydataMenuMemory() = {};
        SavedReplayStore::Destroy();
        if (madeBefore) SavedReplayStore::Create();
        ASSERT_TRUE(EnterMydata());
        ASSERT_NE(SavedReplayStore::Find(), nullptr);
        EXPECT_EQ(GetMydataMenuMemory().storeOwned, !madeBefore);
        EXPECT_EQ(SavedReplayStore::Find()->GetListingMode(), 1u);
        ASSERT_TRUE(BackInto(kScreenMainMenu));
        EXPECT_EQ(SavedReplayStore::Find() != nullptr, madeBefore);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// Forced release (the menus are left): the owned store goes, the next visit is fresh.
TEST_F(MydataMenuTest, ForcedReleaseForgetsEverything) {
    GetMydataMenuMemory() = {2, true, false};
    SavedReplayStore::Create();
    mydata::SetViewingPage(3);
    EXPECT_FALSE(mydata::ReleaseMydataState(false));
    EXPECT_NE(SavedReplayStore::Find(), nullptr);
    EXPECT_TRUE(mydata::ReleaseMydataState(true));
    EXPECT_EQ(SavedReplayStore::Find(), nullptr);
    EXPECT_EQ(GetMydataMenuMemory().cursor, 0);
    EXPECT_TRUE(GetMydataMenuMemory().freshEntry);
    EXPECT_EQ(mydata::GetViewingPage(), 0u);
}

// Every way out of the my-data menus drops what they kept: the saved-replay store the top menu
// made, the remembered button (back to the first), the fresh entry and the viewing menu's page.
// Back pops to the main menu; an invitation makes the sequencer leave; a network error's scene
// takes the player out from whichever screen is open (the sub-menus and the top menu ask the
// network manager's error stack as they end); the options menu is left the same ways. A scene
// switch without an error (a replay or the staff roll, which come back) keeps it all.
TEST_F(MydataMenuTest, LeavingTheMydataMenusReleasesTheirState) {
    enum Way { kBack, kInvite, kNetworkError, kQuietSwitch };
    struct Case {
        const char* name;
        int rights;       // buttons right of the profile; -1 stays on the top menu
        uint32_t screen;  // the screen the way is taken from
        Way way;
    };
    const Case cases[] = {
        {"back from the top menu", -1, kScreenMydataMenu, kBack},
        {"invitation on the top menu", -1, kScreenMydataMenu, kInvite},
        {"network error on the top menu", -1, kScreenMydataMenu, kNetworkError},
        {"invitation on the viewing menu", 2, kScreenMydataViewing, kInvite},
        {"network error on the viewing menu", 2, kScreenMydataViewing, kNetworkError},
        {"network error on the records", 1, kScreenMydataRecords, kNetworkError},
        {"invitation on the options", 3, kScreenMydataOptions, kInvite},
        {"network error on the options", 3, kScreenMydataOptions, kNetworkError},
        {"scene switch without an error on the viewing menu", 2, kScreenMydataViewing, kQuietSwitch},
    };
    options::RegisterOptionsScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetMydataMenuMemory() = {};
        mydata::ResetViewingSavedState();
        SavedReplayStore::Destroy();
        bool invite = false, error = false;
        MenuNetworkQueries q;
        q.isInvitePending = [&invite] { return invite; };
        q.leaveLobbyIfJoined = [] { return true; };
        q.hasError = [&error] { return error; };
        SetMenuNetworkQueries(q);
        ASSERT_TRUE(EnterMydata());
        ASSERT_NE(SavedReplayStore::Find(), nullptr);
        ASSERT_TRUE(GetMydataMenuMemory().storeOwned);
        if (c.rights >= 0) {
            for (int i = 0; i < c.rights; ++i) ASSERT_TRUE(PressAndSettle(kButtonRight));
            ASSERT_TRUE(DecideInto(c.screen));
            mydata::SetViewingPage(mydata::kPageMusic);  // the player turned the viewing menu's pages
        }
        ASSERT_EQ(TopScreen(), c.screen);
        switch (c.way) {
            case kBack:
                ASSERT_TRUE(BackInto(kScreenMainMenu));
                break;
            case kInvite:
                invite = true;
                ASSERT_TRUE(StepUntil([] { return MainMenuSeq::Get() == nullptr; }, 120));
                break;
            case kNetworkError:
            case kQuietSwitch:
                error = c.way == kNetworkError;
                SceneSwitcher::Request(23);
                ASSERT_TRUE(StepUntil([] { return MainMenuSeq::Get() == nullptr; }, 30));
                break;
        }
        if (c.way == kQuietSwitch) {
            EXPECT_NE(SavedReplayStore::Find(), nullptr);
            EXPECT_EQ(GetMydataMenuMemory().cursor, 2);
            EXPECT_FALSE(GetMydataMenuMemory().freshEntry);
            EXPECT_EQ(mydata::GetViewingPage(), static_cast<uint32_t>(mydata::kPageMusic));
        } else {
            EXPECT_EQ(SavedReplayStore::Find(), nullptr);
            EXPECT_FALSE(GetMydataMenuMemory().storeOwned);
            EXPECT_EQ(GetMydataMenuMemory().cursor, 0);
            EXPECT_TRUE(GetMydataMenuMemory().freshEntry);
            EXPECT_EQ(mydata::GetViewingPage(), static_cast<uint32_t>(mydata::kPageOwnReplays));
        }
        SetMenuNetworkQueries({});
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
    RegisterMenuScreen(kScreenMydataOptions, nullptr);
}

// Menus that start again from a replay watched from the online viewing menu (return memory kind
// 7) while the session is no longer online cannot reopen that menu: the sequencer opens the main
// menu and drops what the my-data menus kept.
TEST_F(MydataMenuTest, AReturnToTheViewingMenuThatCannotBeKeptReleasesTheState) {
    GetMydataMenuMemory() = {2, true, false};
    SavedReplayStore::Create();
    mydata::SetViewingPage(mydata::kPageOthersReplays);
    MenuReturnMemory& m = GetMenuReturnMemory();
    m.active = 1;
    m.kind = 7;
    ASSERT_TRUE(StartMenus());
    EXPECT_EQ(TopScreen(), static_cast<uint32_t>(kScreenMainMenu));
    EXPECT_EQ(SavedReplayStore::Find(), nullptr);
    EXPECT_EQ(GetMydataMenuMemory().cursor, 0);
    EXPECT_TRUE(GetMydataMenuMemory().freshEntry);
    EXPECT_EQ(mydata::GetViewingPage(), static_cast<uint32_t>(mydata::kPageOwnReplays));
}

// The title forgets the top menu's remembered button (through the hooks the my-data screens
// install with themselves); the rest of the memory stays.
TEST_F(MydataMenuTest, TheTitleResetsTheRememberedButton) {
    GetMydataMenuMemory() = {3, false, false};
    RegisterSceneFactory(kSceneTitle, [](TaskBase* parent) -> TaskBase* { return new boot::TitleTask(parent); });
    SceneSwitcher::Start(kSceneTitle);
    Steps(3);
    EXPECT_EQ(GetMydataMenuMemory().cursor, 0);
    EXPECT_FALSE(GetMydataMenuMemory().freshEntry);
    RegisterSceneFactory(kSceneTitle, nullptr);
}

}  // namespace
}  // namespace gumo::menu::testing

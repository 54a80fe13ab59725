// The my-data top menu in the menu sequence: where each button leads, the remembered button and
// the way it enters (fresh or back from a sub-menu), the description it shows, the pointer, and
// who deletes the saved-replay store.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace gumo::menu::testing

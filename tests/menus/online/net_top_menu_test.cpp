// The network top menu over a fake online link: connecting (and its failures), the hometown picker
// of a first-time player, the one-time notices, the panels' screens and the way back.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/online_menu_state.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

class NetTopMenuTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        Gumo::Online::SetNetTopMenuPanel(0);
        Gumo::Online::SetNetTopMenuEntryMode(0);
    }
    // Scene 17 (the menus at the top menu, above the main menu) until the screen takes input.
    bool StartTopMenu() {
        SceneSwitcher::Start(kSceneNetworkTop);
        return StepUntil([] { return Screen() != nullptr && Screen()->GetState() == OutgameTask::kStateInputLoop; });
    }
    CommonPopupOwnerMenuTask* Top() { return dynamic_cast<CommonPopupOwnerMenuTask*>(Screen()); }
    bool FirstVisitSeen() {
        uint32_t word = 0;
        std::memcpy(&word, Gumo::GetGameProgressFlags() + 12, sizeof word);
        return (word & 0x10) != 0;
    }
};

// A first-time player: connecting, then the hometown picker, then the first-visit notice; the
// choice lands in the league record and the notice's bit in the progress flags.
TEST_F(NetTopMenuTest, FirstConnectionAsksForAHometown) {
    link.unregistered = true;
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top() != nullptr && Top()->GetCurrentPopup() == 1 && Top()->IsPopupSettled(); }));
    EXPECT_EQ(link.starts, 1);
    EXPECT_EQ(link.signIns, 1);
    EXPECT_EQ(link.syncs, 0);  // the picker uploads the profile
    // Back does nothing in the picker; right picks the next area, down twice reaches OK.
    Press(kButtonB);
    Steps(20);
    EXPECT_EQ(Top()->GetCurrentPopup(), 1);
    for (uint32_t b : {kButtonRight, kButtonDown, kButtonDown, kButtonA}) {
        Press(b);
        Steps(20);
    }
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == 3 && Top()->IsPopupSettled(); }));
    EXPECT_EQ(link.syncs, 1);
    EXPECT_TRUE(FirstVisitSeen());
    const Gumo::LeagueRecord* record = Gumo::GetLeagueRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->hometown + record->otherHometown, 0);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle(); }));
}

// The league panel opens the league entry above the top menu.
TEST_F(NetTopMenuTest, LeaguePanelOpensTheLeagueEntry) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle() && link.syncs == 1; }));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenLeague; }));
    EXPECT_EQ(Gumo::Online::GetNetTopMenuEntryMode(), 3u);
    EXPECT_TRUE(link.active);
}

// A failed sign-in stops the session and returns to the main menu.
TEST_F(NetTopMenuTest, FailedSignInReturnsToTheMainMenu) {
    link.signInOk = false;
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu; }, 400));
    EXPECT_GE(link.stops, 1);
}

// A penalty notice after connecting when the sign-in applied one (the first-visit notice seen).
TEST_F(NetTopMenuTest, PenaltyNotice) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    link.penalty = true;
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == 6 && Top()->IsPopupSettled(); }));
}

// Back stops the session and returns to the main menu; offline, the offline error is raised.
TEST_F(NetTopMenuTest, BackAndOffline) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle() && link.syncs == 1; }));
    link.online = false;
    Steps(2);
    EXPECT_GE(link.offlineRaised, 1);
    link.online = true;
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu; }));
    EXPECT_GE(link.stops, 1);
}

}  // namespace
}  // namespace gumo::menu::testing

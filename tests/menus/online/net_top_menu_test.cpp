// The network top menu over a fake online link: connecting (and its failures), the hometown picker
// of a first-time player, the one-time notices, the panels' screens, the way back and an accepted
// lobby invitation that arrives while the session is busy.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/online_menu_state.h"
#include "menus/internet/internet_popup.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/tidewalk/image_cast.h"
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

// The picker's arrows stand still from its first frame: while the window still comes in they are
// already on "loop", not fading in with "in_on".
TEST_F(NetTopMenuTest, HometownPickerArrowsStandWhileTheWindowComesIn) {
    link.unregistered = true;
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top() != nullptr && Top()->GetCurrentPopup() == 1; }));
    ASSERT_FALSE(Top()->IsPopupSettled());
    TideWalkScenePlayer* player = Top()->GetPopup(1)->GetScenePlayer();
    ASSERT_NE(player, nullptr);
    for (const char* name : {"right_arrow_button", "left_arrow_button"}) {
        const TideWalk::Layer* arrow = player->GetLayer(name).Get();
        ASSERT_NE(arrow, nullptr) << name;
        ASSERT_NE(arrow->GetCurrentAnimationName(), nullptr) << name;
        EXPECT_STREQ(arrow->GetCurrentAnimationName(), "loop") << name;
    }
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

// The panels' "on" motion holds no input: a second move in the very next frame goes through
// (league, right to the club rooms, down to my data).
TEST_F(NetTopMenuTest, ACursorMoveFollowsAnotherWhileThePanelComesOn) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle() && link.syncs == 1; }));
    ASSERT_EQ(Top()->GetCursor(), 0);
    Press(kButtonRight);
    ASSERT_EQ(Top()->GetCursor(), 1);
    ASSERT_TRUE(Top()->IsWaitPending()) << "the club panel still plays \"on\"";
    Press(kButtonDown);
    EXPECT_EQ(Top()->GetCursor(), 3);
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

// The friends panel shows the archive's picture (texture file 2, 256 x 192) in place of the
// project's 8 x 8 stand-in "dummy_nettop_kakunin".
TEST_F(NetTopMenuTest, FriendsPanelShowsTheArchivesPicture) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartTopMenu());
    TideWalkScenePlayer* player = Screen()->GetScenePlayer();
    ASSERT_NE(player, nullptr);
    const int32_t index = Screen()->GetProject()->FindTextureIndex("dummy_nettop_kakunin");
    ASSERT_GE(index, 0);
    const TextureOverrideTable* overrides = player->GetTextureOverrides();
    ASSERT_NE(overrides, nullptr);
    ASSERT_LT(static_cast<size_t>(index), overrides->entries.size());
    const ResTex* picture = overrides->entries[static_cast<size_t>(index)].texture;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 256);
    EXPECT_EQ(picture->Height(), 192);
    EXPECT_TRUE(player->GetLayer("kakunin_panel").GetCast("kakunin_picture"));
}

// The disconnect question (popup 2, never opened by the screen itself) on the two-button base's own
// layout: its buttons stand on their anchors, their logos follow the cursor; "no" keeps the
// session, "yes" stops it and leaves for the main menu.
TEST_F(NetTopMenuTest, DisconnectQuestionOnTheTwoButtonBase) {
    std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
    ASSERT_TRUE(StartTopMenu());
    ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle() && link.syncs == 1; }));
    auto* question = dynamic_cast<InternetMenuPopupWithYesOrNo*>(Top()->GetPopup(2));
    ASSERT_NE(question, nullptr);
    const auto logo = [question](int32_t i) {
        TideWalkCastHandle c = question->Button(i).GetCast("online_01_button_logo");
        return c ? c.Get()->AsImage()->GetCellIndex(0) : -1;
    };
    const TideWalkLayerHandle window = question->GetScenePlayer()->GetLayer("window_popup_bg");
    const auto expectOn = [&](int32_t i, const char* anchor) {
        float at[2] = {}, want[2] = {};
        question->Button(i).GetCast("online_01_button_button").GetWorldPositionAndScale(at, nullptr);
        window.GetCast(anchor).GetWorldPositionAndScale(want, nullptr);
        EXPECT_FLOAT_EQ(at[0], want[0]);
        EXPECT_FLOAT_EQ(at[1], want[1]);
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "no" : "yes");
        const int stops = link.stops;
        Top()->OpenPopup(2);
        ASSERT_TRUE(StepUntil([&] { return Top()->IsPopupSettled(); }));
        Steps(5);
        expectOn(0, "pos_online_01_button2");
        expectOn(1, "pos_online_01_button1");
        EXPECT_EQ(logo(0), 2);  // "No" under the cursor
        EXPECT_EQ(logo(1), 1);  // "Yes" away from it
        if (round == 1) {
            Press(kButtonRight);
            Steps(5);
            EXPECT_EQ(logo(0), 3);
            EXPECT_EQ(logo(1), 0);
        }
        Press(kButtonA);
        if (round == 0) {
            ASSERT_TRUE(StepUntil([&] { return Top()->GetCurrentPopup() == -1 && Top()->IsIdle(); }));
            EXPECT_EQ(link.stops, stops);
            EXPECT_TRUE(link.active);
        } else {
            ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu; }, 400));
            EXPECT_EQ(link.stops, stops + 1);
        }
    }
}

// An accepted lobby invitation that arrives while the session is busy (connecting, or stopping
// after a failed sign-in) waits: the menus stay up, unfaded, on the top menu and the lobby is not
// left. Once the network manager is idle the sequencer fades out, leaves and hands over to the
// join.
TEST_F(NetTopMenuTest, InvitationWaitsWhileTheSessionIsBusy) {
    enum Busy { kConnecting, kStopping };
    struct Case {
        const char* name;
        Busy busy;
    };
    const Case cases[] = {{"connecting", kConnecting}, {"stopping after a failed sign-in", kStopping}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0]) {
            TearDown();
            link = FakeOnlineLink{};
            SetUp();
        }
        std::memset(Gumo::GetGameProgressFlags() + 12, 0x10, 1);
        bool pending = false, leftWhileBusy = false;
        int leaves = 0, joins = 0;
        MenuNetworkQueries q;
        q.isInvitePending = [&] { return pending; };
        q.leaveLobbyIfJoined = [&] {
            ++leaves;
            leftWhileBusy |= link.IsSessionBusy();
            return true;
        };
        q.beginJoin = [&] { ++joins; };
        SetMenuNetworkQueries(q);
        ASSERT_TRUE(StartTopMenu());
        if (c.busy == kConnecting) {
            ASSERT_TRUE(StepUntil([&] { return link.starts == 1; }));
            link.busyFrames = 60;  // a slow connection
        } else {
            link.signInOk = false;
            link.stopFrames = 60;  // a slow stop
            ASSERT_TRUE(StepUntil([&] { return link.stops == 1; }));
        }
        ASSERT_TRUE(link.IsSessionBusy());
        pending = true;
        Steps(40);  // well past the sequencer's 16-frame fade, the session still busy
        ASSERT_TRUE(link.IsSessionBusy());
        EXPECT_NE(MainMenuSeq::Get(), nullptr);
        EXPECT_EQ(TopScreen(), static_cast<uint32_t>(kScreenInternetMenu));
        EXPECT_EQ(GetScreenBrightness(0), 0.0f);
        EXPECT_EQ(leaves, 0);
        ASSERT_TRUE(StepUntil([] { return MainMenuSeq::Get() == nullptr; }, 120));
        EXPECT_GE(leaves, 1);
        EXPECT_FALSE(leftWhileBusy);
        EXPECT_EQ(joins, 1);
    }
}

}  // namespace
}  // namespace gumo::menu::testing

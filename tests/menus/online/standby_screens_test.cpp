// The two waiting rooms over a fake of their link: the room's start on the owner's word and a
// member leaving during the countdown, the league room's start command and acknowledgement, the
// time-out of a silent guest, and messages from places outside the rooms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "menus/online/greeting_picker.h"
#include "menus/online/standby_link.h"
#include "src/game/match/game_setting.h"
#include "menus/online/standby_rules.h"
#include "menus/online/standby_screens.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "tests/menus/online/facade_mouse.h"
#include "tests/menus/online/fake_standby_link.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

class StandbyScreensTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        SetStandbyLink(&fake);
        fake.members[0] = MakeMember(u"Owner", 2000, 1, 11, 3, 5);
        fake.members[1] = MakeMember(u"Guest", 2100, 2, 11, 3, 6);
        fake.members[2] = MakeMember(u"Third", 1900, 3, 10, 2, 7);
    }
    void TearDown() override {
        SetStandbyLink(nullptr);
        OnlineFixture::TearDown();
    }
    // The room opened as the first screen of the network menus, idle.
    bool Open(MainMenuBaseTask* (*factory)(MainMenuSeq*, MessageManager*, MessageManager*)) {
        RegisterMenuScreen(kScreenInternetMenu, factory);
        SceneSwitcher::Start(kSceneNetworkTop);
        return StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400);
    }
    void Send(uint32_t member, const online::RoomMessage& m, uint16_t length = online::kRoomMessageSize) {
        uint8_t bytes[online::kRoomMessageSize + 4] = {};
        online::WriteRoomMessage(m, bytes);
        fake.Message(member, bytes, length);
    }
    // Messages of the league room sent to all with a count field of value.
    int CountsSent(int8_t value) const {
        int n = 0;
        for (const auto& s : fake.sent)
            if (s.member == -1 && s.bytes.size() == 16 && static_cast<int8_t>(s.bytes[8]) == value) ++n;
        return n;
    }
    // A key newly pressed for one frame, then the buttons it kept pressed for one frame.
    void Key(uint8_t code) {
        in.keys.insert(code);
        Step();
        Kept();
    }
    // A click at a point of the 1920x1080 screen, then the buttons it kept.
    void Click(float x, float y) {
        in.mouse = true;
        in.pointerX = x;
        in.pointerY = y;
        Steps(2);
        in.mouseClick = true;
        Step();
        Kept();
    }
    void Kept() {
        in.PressKeptButtons();
        Step();
        in.PressKeptButtons();
        Steps(30);  // a list's opening
    }
    // In an open member list: down rows times, decide, then back to close it (the kick list
    // closes itself after a kick: close false).
    void ChooseRow(int rows, bool close = true) {
        for (int i = 0; i < rows; ++i) {
            Press(kButtonDown);
            Steps(8);
        }
        Press(kButtonA);
        Steps(20);
        if (!close) {
            Steps(30);
            return;
        }
        Press(kButtonB);
        Steps(30);
    }
    static int32_t OpenPopup() {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr ? s->GetCurrentPopup() : -2;
    }
    // The league room opened with two members, its waiting countdown running; then this player's
    // opponent leaves (own: this player's place; 0 the guest leaves, 1 the owner leaves and this
    // player moves to place 0, told as the matching module tells it) and back must leave the room.
    void LeftAloneDuringTheCountdownMayLeave(uint32_t own) {
        fake.ownIndex = own;
        fake.count = 2;
        ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
        Steps(150);  // the cards are in and the countdown runs
        ASSERT_TRUE(Screen()->GetScenePlayer()->GetLayer("time").IsVisible()) << "the countdown runs";
        if (own == 1) fake.members[0] = fake.members[1];
        fake.count = 1;
        fake.ownIndex = 0;
        fake.Event(StandbyLink::kMemberLeaving, 1 - own);
        if (own == 1) {
            fake.Event(StandbyLink::kMemberLeaving, 1);
            fake.Event(StandbyLink::kMemberPlaced, 0);
        }
        Steps(90);
        EXPECT_FALSE(Screen()->GetScenePlayer()->GetLayer("time").IsVisible());
        Press(kButtonB);
        EXPECT_TRUE(StepUntil([this] { return fake.leaves == 1; }, 200)) << "back leaves the room";
    }
    FakeStandbyLink fake;
};

constexpr uint8_t kKeyK = 0x25, kKeyP = 0x19, kKeyF = 0x21;  // keyboard codes of K, P, F

// A room for three: the owner starts once every panel has settled; the barrier's agreement closes
// the lobby and starts the queue; a member leaving during the countdown brings the barrier back to
// collecting, and the room stops the queue, reports the start as not counted, reopens the lobby
// and waits again. The next start goes through to the match set-up.
TEST_F(StandbyScreensTest, RoomStartsOnTheOwnersWordAndALeaverReturnsAllToWaiting) {
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    EXPECT_EQ(fake.barrier, StandbyLink::kBarrierCollecting);
    ASSERT_TRUE(StepUntil([] { return Screen()->IsIdle(); }, 200));
    Steps(60);
    // Right from the ready button: the start button (allowed: three settled panels).
    Press(kButtonRight);
    Steps(20);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return fake.forces == 1; }, 100));
    fake.barrier = StandbyLink::kBarrierComplete;  // the counts agree at once
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 20));
    EXPECT_EQ(fake.closes, 1);
    // Mid-countdown (61 frames from the lobby's closing) the third member goes: the barrier falls
    // back.
    fake.count = 2;
    fake.barrier = StandbyLink::kBarrierCollecting;
    fake.Event(StandbyLink::kMemberLeaving, 2);
    ASSERT_TRUE(StepUntil([this] { return fake.opens == 1; }, 100));
    EXPECT_EQ(fake.queueStops, 1);
    EXPECT_EQ(fake.interrupted, 1);
    EXPECT_EQ(fake.setUpCount, 0u);
    Steps(120);
    EXPECT_EQ(fake.setUpCount, 0u) << "no match without the barrier";
    // Everybody ready again: the barrier completes and the room leaves for the match.
    fake.barrier = StandbyLink::kBarrierCounting;
    ASSERT_TRUE(StepUntil([this] { return fake.closes == 2; }, 100));
    fake.barrier = StandbyLink::kBarrierComplete;
    ASSERT_TRUE(StepUntil([this] { return fake.setUpCount == 2; }, 300));
    EXPECT_EQ(fake.setUpOwn, 0u);
}

// The countdown ends with the greeting picker open: the room asks it to close before leaving for
// the match. A member leaving meanwhile takes the room back to the running queue's step, which
// finds the barrier fallen back: the queue stops, the start is reported as not counted and the
// lobby opens again; no match is set up.
TEST_F(StandbyScreensTest, RoomMemberLeavingWhileThePickerClosesForTheStartStopsTheQueue) {
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    ASSERT_TRUE(StepUntil([] { return Screen()->IsIdle(); }, 200));
    Steps(60);
    Press(kButtonRight);
    Steps(20);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return fake.forces == 1; }, 100));
    fake.barrier = StandbyLink::kBarrierCounting;  // the members still compare their counts
    Steps(20);
    Press(kButtonA);  // the greeting button (the start put the cursor on it): the picker opens
    ASSERT_TRUE(StepUntil([] { return OpenPopup() == 3; }, 60));
    fake.barrier = StandbyLink::kBarrierComplete;
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 20));
    TideWalkScenePlayer* player = Screen()->GetScenePlayer();
    const auto time = [player] {
        const char* name = player->GetLayer("time").Get()->GetCurrentAnimationName();
        return std::string(name != nullptr ? name : "");
    };
    ASSERT_TRUE(StepUntil([&] { return time() == "out"; }, 120)) << "the countdown ends";
    Steps(2);
    ASSERT_EQ(OpenPopup(), 3) << "the picker is still closing";
    fake.count = 2;
    fake.barrier = StandbyLink::kBarrierCollecting;
    fake.Event(StandbyLink::kMemberLeaving, 2);
    EXPECT_TRUE(StepUntil([this] { return fake.opens == 1; }, 200));
    EXPECT_EQ(fake.queueStops, 1);
    EXPECT_EQ(fake.interrupted, 1);
    Steps(120);
    EXPECT_EQ(fake.setUpCount, 0u);
}

// A member arriving at a room whose owner waits alone (no greeting shown yet) is placed at once:
// the owner tells the newcomer its ready state.
TEST_F(StandbyScreensTest, AMemberArrivingAtAWaitingOwnerIsToldTheOwnersReadyState) {
    fake.limit = 4;
    fake.count = 1;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(120);
    const size_t before = fake.readySent.size();
    fake.count = 2;
    fake.Event(StandbyLink::kMemberPlaced, 1);
    fake.Event(StandbyLink::kMemberInfo, 1);
    EXPECT_TRUE(StepUntil([&] { return fake.readySent.size() > before; }, 120));
}

// A league-top member arriving: the badge waits for the member's card to come in, then comes in
// itself in the pose of its kind and goes on looping.
TEST_F(StandbyScreensTest, TheLeagueTopBadgeComesInOnceTheMembersCardHasArrived) {
    for (const uint32_t limit : {2u, 4u}) {
        SCOPED_TRACE(limit);
        fake.limit = limit;
        fake.count = 1;
        fake.members[1].master = 0;
        ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
        Steps(120);
        fake.members[1].master = 1;
        fake.members[1].bestClass = 2;
        fake.count = 2;
        fake.Event(StandbyLink::kMemberPlaced, 1);
        TideWalkScenePlayer* player = Screen()->GetScenePlayer();
        const TideWalkLayerHandle card = player->GetLayer(limit == 2 ? "machiuke_chara_2p" : "machiuke_2p");
        const TideWalkLayerHandle badge = player->GetLayer("league_comp_2p");
        const auto motion = [](const TideWalkLayerHandle& l) {
            const char* name = l.Get() != nullptr ? l.Get()->GetCurrentAnimationName() : nullptr;
            return std::string(name != nullptr ? name : "");
        };
        ASSERT_TRUE(StepUntil([&] { return motion(card) == "in"; }, 120));
        int cardEnded = -1, badgeIn = -1;
        for (int f = 0; f < 200 && badgeIn < 0; ++f) {
            if (cardEnded < 0 && card.Get()->IsAnimationEnded()) cardEnded = f;
            if (badge.IsVisible() && motion(badge) == "in") badgeIn = f;
            Step();
        }
        ASSERT_GE(cardEnded, 0);
        EXPECT_GE(badgeIn, cardEnded) << "the badge came in before the card";
        EXPECT_TRUE(StepUntil([&] { return motion(badge) == "loop"; }, 120));
    }
}

// A member's details arriving while the pressed ready button still plays its "press" lay the
// buttons out again (their loop looks): the press is no longer waited for, and the room takes
// input again instead of holding it for good.
TEST_F(StandbyScreensTest, AMemberArrivingDuringAButtonPressLeavesTheRoomTakingInput) {
    fake.limit = 4;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    ASSERT_TRUE(Screen()->IsIdle());
    Press(kButtonA);
    ASSERT_TRUE(Screen()->IsWaitPending());
    fake.Event(StandbyLink::kMemberInfo, 1);
    EXPECT_TRUE(StepUntil([] { return Screen()->IsIdle(); }, 120));
}

// The owner's K opens the kick list and the row chosen names the member place kicked, and the list
// closes (the kicked member's row would stand empty under the cursor); P opens the profile list
// (row 1: place 1); F opens the invite dialog.
TEST_F(StandbyScreensTest, OwnersKeysOpenTheKickListTheProfileListAndTheInviteDialog) {
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Key(kKeyK);
    EXPECT_NE(OpenPopup(), -1);
    ChooseRow(1, false);  // the list opens on place 1, past the owner's own
    EXPECT_EQ(fake.kicks, std::vector<uint32_t>{2});
    EXPECT_EQ(OpenPopup(), -1) << "the kick list stays open after a kick";
    Key(kKeyP);
    ChooseRow(1);
    EXPECT_EQ(fake.profiles, std::vector<uint32_t>{1});
    EXPECT_EQ(fake.kicks, std::vector<uint32_t>{2}) << "the profile list kicks nobody";
    Key(kKeyF);
    EXPECT_EQ(fake.invites, 1);
}

// The kick list shows the owner's own place but never offers it: it opens on the first other
// place, up from there stays there, down goes on to the next place; a click on the own row kicks
// neither takes the cursor there nor kicks anybody, and the list stays open.
TEST_F(StandbyScreensTest, TheKickListPassesOverTheOwnersOwnPlace) {
    struct Case {
        const char* moves;  // U up, D down
        uint32_t kicked;
    };
    const Case cases[] = {{"", 1}, {"U", 1}, {"D", 2}, {"DU", 1}, {"DUU", 1}, {"DD", 2}};
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        fake.kicks.clear();
        Key(kKeyK);
        ASSERT_NE(OpenPopup(), -1);
        for (const char* m = c.moves; *m != 0; ++m) {
            Press(*m == 'U' ? kButtonUp : kButtonDown);
            Steps(8);
        }
        Press(kButtonA);
        ASSERT_TRUE(StepUntil([] { return OpenPopup() == -1; }, 120)) << "the list closes after a kick";
        Steps(30);
        EXPECT_EQ(fake.kicks, std::vector<uint32_t>{c.kicked});
    }
    fake.kicks.clear();
    Key(kKeyK);
    const int32_t list = OpenPopup();
    ASSERT_NE(list, -1);
    Click(0.5f * 1920, 0.33f * 1080);  // the first row of a list of three: the owner's own
    EXPECT_TRUE(fake.kicks.empty());
    EXPECT_EQ(OpenPopup(), list);
}

// The owner's way out of the room asks first (online popup 36): "no" keeps the room, "yes" leaves
// it.
TEST_F(StandbyScreensTest, TheOwnerIsAskedBeforeLeavingTheRoom) {
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Press(kButtonB);
        ASSERT_TRUE(StepUntil([] { return OpenPopup() == 0; }, 60)) << "the leave question";
        auto* room = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        ASSERT_TRUE(StepUntil([&] { return room->IsPopupSettled() && room->GetPopup(0)->IsOpen(); }, 120));
        EXPECT_EQ(fake.leaves, 0);
        if (yes) {
            Press(kButtonRight);
            Steps(10);
        }
        Press(kButtonA);
        ASSERT_TRUE(StepUntil([&] { return OpenPopup() == -1; }, 120));
        Steps(120);
        EXPECT_EQ(fake.leaves, yes ? 1 : 0);
    }
}

// A member other than the owner leaves at once: its leaving does not change the room for others.
TEST_F(StandbyScreensTest, AMemberLeavesTheRoomWithoutAQuestion) {
    fake.limit = 3;
    fake.count = 3;
    fake.ownIndex = 1;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([this] { return fake.leaves == 1; }, 120)) << "a member leaves without a question";
    EXPECT_EQ(OpenPopup(), -1);
}

// The member the room passed to (its owner left, here or while this player was on a match's end
// menu) is told once the room waits, with a notice it closes; once only.
TEST_F(StandbyScreensTest, TheMemberTheRoomPassedToIsTold) {
    fake.limit = 2;
    fake.count = 1;
    fake.inherited = true;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    ASSERT_TRUE(StepUntil([] { return OpenPopup() == 4; }, 200)) << "the notice";
    EXPECT_FALSE(fake.inherited);
    auto* room = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_TRUE(StepUntil([&] { return room->IsPopupSettled() && room->GetPopup(4)->IsOpen(); }, 120));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return OpenPopup() == -1; }, 120));
    Steps(120);
    EXPECT_EQ(OpenPopup(), -1) << "told once";
    // Passed while the room waits: told then.
    fake.count = 2;
    fake.Event(StandbyLink::kMemberPlaced, 1);
    Steps(60);
    fake.count = 1;
    fake.inherited = true;
    fake.Event(StandbyLink::kMemberLeaving, 0);
    EXPECT_TRUE(StepUntil([] { return OpenPopup() == 4; }, 300));
}

// An empty place of the kick list takes no decide: nobody is kicked and the list stays open.
TEST_F(StandbyScreensTest, AnEmptyRowOfTheKickListTakesNoDecide) {
    fake.limit = 4;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Key(kKeyK);
    const int32_t list = OpenPopup();
    ASSERT_NE(list, -1);
    ChooseRow(2, false);  // the fourth place: nobody
    EXPECT_TRUE(fake.kicks.empty());
    EXPECT_EQ(OpenPopup(), list);
}

// A member's K opens nothing: the decide that follows kicks nobody. P still opens the profiles.
TEST_F(StandbyScreensTest, OnlyTheOwnerOpensTheKickList) {
    fake.limit = 3;
    fake.count = 3;
    fake.ownIndex = 1;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Key(kKeyK);
    ChooseRow(1);
    EXPECT_TRUE(fake.kicks.empty());
    Key(kKeyP);
    ChooseRow(2);
    EXPECT_EQ(fake.profiles, std::vector<uint32_t>{2});
}

// The footer icons under a resting pointer: 96 the kick list (the owner's three-button footer),
// 97 the profile list, 100 the invite dialog; a member's two-button footer has no kick icon.
TEST_F(StandbyScreensTest, FooterIconsOpenTheListsAndTheInviteDialog) {
    fake.limit = 3;
    fake.count = 3;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Click(0.427f * 1920, 0.906f * 1080);  // area 96
    ChooseRow(1, false);
    EXPECT_EQ(fake.kicks, std::vector<uint32_t>{2}) << "down once from place 1";
    Click(0.515f * 1920, 0.911f * 1080);  // area 97
    ChooseRow(2);
    EXPECT_EQ(fake.profiles, std::vector<uint32_t>{2});
    Click(0.601f * 1920, 0.913f * 1080);  // area 100
    EXPECT_EQ(fake.invites, 1);
}

// Popup 0 is the leave question (online popup 36, a yes/no question): answered "no" (the first
// button) the room stays; "yes" (the second) leaves the room as cancel does.
TEST_F(StandbyScreensTest, RoomPopupZeroIsTheLeaveQuestion) {
    fake.limit = 3;
    fake.count = 3;
    fake.ownIndex = 1;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    auto* room = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->GetPopup(0), nullptr) << "popup 0 is registered";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        room->OpenPopup(0);
        ASSERT_TRUE(StepUntil([&] { return room->IsPopupSettled() && room->GetPopup(0)->IsOpen(); }, 120));
        if (yes) {
            Press(kButtonRight);
            Steps(10);
        }
        Press(kButtonA);
        ASSERT_TRUE(StepUntil([&] { return room->GetCurrentPopup() == -1; }, 120));
        Steps(120);
        EXPECT_EQ(fake.leaves, yes ? 1 : 0);
    }
}

// The guest takes the start command only from the owner's place; messages from places outside the
// room, of a wrong length or from itself are dropped.
TEST_F(StandbyScreensTest, LeagueGuestFollowsOnlyTheOwnersStartCommand) {
    fake.ownIndex = 1;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(5);
    online::RoomMessage start;
    start.count = online::kStartCommand;
    Send(1, start);       // from itself
    Send(3, start);       // a place a league lobby does not have
    Send(0, start, 15);   // too short
    online::RoomMessage greeting;
    greeting.b = 200;     // no such greeting
    Send(0, greeting);
    Steps(20);
    EXPECT_EQ(fake.queueStarts, 0);
    Send(0, start);
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 50));
    // The guest acknowledges the start.
    bool acked = false;
    for (const auto& s : fake.sent) acked = acked || (s.bytes.size() == 16 && s.bytes[11] == 1);
    EXPECT_TRUE(acked);
    ASSERT_TRUE(StepUntil([this] { return fake.setUpCount == 2; }, 600));
    EXPECT_EQ(fake.setUpOwn, 1u);
}

// The owner leaves the guest's league room: both cards leave, the owner's and the guest's own, and
// the guest's own card comes in again as the lobby's first member once the matching module tells
// of its move from place 1 to place 0 (it does so at once, as the real module does).
TEST_F(StandbyScreensTest, LeagueOwnerLeavingTakesBothCardsOutAndBringsTheGuestsCardBackFirst) {
    fake.ownIndex = 1;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(120);
    TideWalkScenePlayer* player = Screen()->GetScenePlayer();
    ASSERT_NE(player, nullptr);
    const TideWalkLayerHandle owner = player->GetLayer("machiuke_info_1p");
    const TideWalkLayerHandle guest = player->GetLayer("machiuke_info_2p");
    ASSERT_TRUE(owner && guest);
    const auto motion = [](const TideWalkLayerHandle& l) {
        const char* name = l.Get() != nullptr ? l.Get()->GetCurrentAnimationName() : nullptr;
        return std::string(name != nullptr ? name : "");
    };
    ASSERT_EQ(motion(owner), "in");
    ASSERT_EQ(motion(guest), "in");
    // As the matching module tells it: the owner leaves place 0 ...
    fake.Event(StandbyLink::kMemberLeaving, 0);
    EXPECT_EQ(motion(owner), "out");
    EXPECT_EQ(motion(guest), "out");
    Steps(3);
    EXPECT_EQ(motion(owner), "out") << "the owner's card leaves before this player's comes in";
    // ... and this player moves from place 1 to place 0.
    fake.members[0] = fake.members[1];
    fake.count = 1;
    fake.ownIndex = 0;
    fake.Event(StandbyLink::kMemberLeaving, 1);
    fake.Event(StandbyLink::kMemberPlaced, 0);
    EXPECT_EQ(motion(owner), "in");
    EXPECT_LT(owner.Get()->GetFrame(), 1.0f) << "the card comes in from the start of its motion";
    Steps(120);
    EXPECT_EQ(motion(owner), "in");
    EXPECT_TRUE(owner.IsVisible());
    EXPECT_EQ(motion(guest), "out");
}

// The owner leaving takes the first two greeting thumbnails out with the cards; once the guest's
// card is out they come back in (the third stays in), framed in the colour of place 0.
TEST_F(StandbyScreensTest, LeagueOwnerLeavingTakesTwoThumbnailsOutUntilTheGuestsCardIsOut) {
    fake.ownIndex = 1;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(120);
    TideWalkScenePlayer* player = Screen()->GetScenePlayer();
    ASSERT_NE(player, nullptr);
    const auto motion = [player](const char* layer) {
        const TideWalk::Layer* l = player->GetLayer(layer).Get();
        const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
        return std::string(name != nullptr ? name : "");
    };
    const std::string third = motion("greeting_tmb3");
    ASSERT_EQ(third.substr(0, 3), "in_");
    fake.Event(StandbyLink::kMemberLeaving, 0);
    EXPECT_EQ(motion("greeting_tmb1").substr(0, 4), "out_");
    EXPECT_EQ(motion("greeting_tmb2").substr(0, 4), "out_");
    EXPECT_EQ(motion("greeting_tmb3"), third);
    fake.members[0] = fake.members[1];
    fake.count = 1;
    fake.ownIndex = 0;
    fake.Event(StandbyLink::kMemberLeaving, 1);
    fake.Event(StandbyLink::kMemberPlaced, 0);
    ASSERT_TRUE(StepUntil([&] { return motion("greeting_tmb1").substr(0, 3) == "in_"; }, 200));
    EXPECT_EQ(motion("greeting_tmb2").substr(0, 3), "in_");
    EXPECT_EQ(motion("greeting_tmb3"), third);
    EXPECT_EQ(motion("machiuke_info_2p"), "out");
    EXPECT_TRUE(player->GetLayer("machiuke_info_2p").Get()->IsAnimationEnded()) << "back once the guest's card is out";
}

// A league player whose opponent leaves during the waiting countdown is left alone in the room and
// may leave it: the countdown is hidden and its lock let go (it kept the player there for good).
TEST_F(StandbyScreensTest, ALeagueOwnerWhoseGuestLeftDuringTheCountdownMayLeave) {
    LeftAloneDuringTheCountdownMayLeave(0);
}
TEST_F(StandbyScreensTest, ALeagueGuestWhoseOwnerLeftDuringTheCountdownMayLeave) {
    LeftAloneDuringTheCountdownMayLeave(1);
}

// The owner with a promotion at stake waits for the guest's acknowledgement: a silent guest lets
// the 5-step countdown run out, and the owner stops the queue, reports the start as not counted
// and reopens the lobby; with the acknowledgement the match is set up.
TEST_F(StandbyScreensTest, LeagueOwnerGivesUpOnASilentGuest) {
    fake.ownIndex = 0;
    fake.count = 2;
    fake.stake[0] = StandbyLink::kPromotion;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(60);
    online::RoomMessage ready;
    ready.mark = 2;
    Send(1, ready);
    Press(kButtonA);  // the own ready button
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 200));
    EXPECT_EQ(CountsSent(online::kStartCommand), 1);
    ASSERT_TRUE(StepUntil([this] { return fake.interrupted == 1; }, 500));
    EXPECT_EQ(fake.queueStops, 1);
    ASSERT_TRUE(StepUntil([this] { return fake.opens == 1; }, 50));
    EXPECT_EQ(fake.setUpCount, 0u);
    // An acknowledgement from a place that is not the guest's is no acknowledgement.
    Send(1, ready);
    Steps(30);
    Press(kButtonRight);  // the start left the cursor on the greeting button
    Steps(10);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 2; }, 300));
    online::RoomMessage ack;
    ack.startAck = 1;
    Send(2, ack);
    Send(0, ack);
    Steps(5);
    Send(1, ack);
    ASSERT_TRUE(StepUntil([this] { return fake.setUpCount == 2; }, 600));
    EXPECT_EQ(fake.interrupted, 1);
}

// The owner's start command goes out again while its start runs: a guest that missed the first
// one (not listening yet) follows the next.
TEST_F(StandbyScreensTest, LeagueOwnerRepeatsItsStartCommandWhileStarting) {
    fake.ownIndex = 0;
    fake.count = 2;
    fake.stake[0] = StandbyLink::kPromotion;  // a 5-step start: long enough for a repeat
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(60);
    online::RoomMessage ready;
    ready.mark = 2;
    Send(1, ready);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 200));
    EXPECT_EQ(CountsSent(online::kStartCommand), 1);
    Steps(61);
    EXPECT_GE(CountsSent(online::kStartCommand), 2);
}

// While the start counts down (the cursor on the greeting button, the ready button dark) decide
// opens the greeting picker; when the countdown ends the picker is asked to close and the match
// is set up.
TEST_F(StandbyScreensTest, LeagueGreetingPickerOpensDuringTheStartCountdown) {
    fake.ownIndex = 0;
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(60);
    online::RoomMessage ready;
    ready.mark = 2;
    Send(1, ready);
    Press(kButtonA);  // the own ready button
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 200));
    Steps(5);
    Press(kButtonA);
    EXPECT_TRUE(StepUntil([] {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->GetCurrentPopup() != -1 && s->GetPopup(s->GetCurrentPopup())->IsOpen();
    }, 60)) << "decide on the greeting button does nothing while the start counts down";
    EXPECT_TRUE(StepUntil([this] { return fake.setUpCount == 2; }, 600));
    EXPECT_EQ(fake.setUpOwn, 0u);
}

// The greeting button opens the picker; the chosen greeting goes to the front of the saved order
// and to the other member (greeting number + 1).
TEST_F(StandbyScreensTest, LeagueGreetingIsChosenSavedAndSent) {
    uint8_t* order = Gumo::GetNetworkSaveRecord() + online::kGreetingOrderOffset;
    const uint8_t start[online::kGreetingCount] = {3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::memcpy(order, start, online::kGreetingCount);
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(40);  // the screen's own entry motions
    Press(kButtonLeft);  // the greeting button
    Steps(10);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->GetCurrentPopup() != -1 && s->GetPopup(s->GetCurrentPopup())->IsOpen() &&
               !s->GetPopup(s->GetCurrentPopup())->IsInMotion();
    }, 200));
    Press(kButtonRight);  // icon 1 (greeting 1)
    Steps(5);
    Press(kButtonRight);  // icon 2: reachable (three greetings in the order)
    Steps(5);
    Press(kButtonRight);  // icon 3 is not reachable: back to icon 0
    Steps(5);
    Press(kButtonRight);
    Steps(5);
    Press(kButtonA);
    bool sent = false;
    ASSERT_TRUE(StepUntil([&] {
        for (const auto& m : fake.sent) sent = sent || (m.member == -1 && m.bytes.size() == 16 && m.bytes[4] == 2);
        return sent;
    }, 200));
    const uint8_t expected[online::kGreetingCount] = {1, 3, 7, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(order, expected, online::kGreetingCount));
}

// ---- the greeting picker with a mouse, through the input facade ----

struct Spot {
    float x, y;  // fractions of the screen
};
constexpr Spot Inside(float l, float t, float r, float b) { return {(l + r) / 2, (t + b) / 2}; }
constexpr Spot kIcon1 = Inside(0.331f, 0.195f, 0.462f, 0.37f);
constexpr Spot kIcon4 = Inside(0.754f, 0.145f, 0.882f, 0.314f);
constexpr Spot kIcon5 = Inside(0.158f, 0.409f, 0.291f, 0.582f);  // not in the saved order
constexpr Spot kPickerBack = Inside(0.733f, 0.892f, 0.769f, 0.935f);
constexpr Spot kPickerDecide = Inside(0.827f, 0.892f, 0.863f, 0.935f);
constexpr Spot kPickerProfile = Inside(0.634f, 0.892f, 0.658f, 0.935f);  // answers nothing here
constexpr Spot kPickerNowhere = {0.3f, 0.85f};

struct PickerAct {
    bool click;
    Spot at;
};
PickerAct HoverAt(Spot s) { return {false, s}; }
PickerAct ClickAt(Spot s) { return {true, s}; }

struct PickerCase {
    const char* name;
    std::vector<PickerAct> acts;
    int32_t cursor;   // the picker's cursor afterwards (-1: it has closed)
    int sent;         // the greeting sent to the other member, + 1 (0: none)
    uint8_t front;    // the first greeting of the saved order afterwards
};

class GreetingPickerPointer : public StandbyScreensTest, public ::testing::WithParamInterface<PickerCase> {
protected:
    void TearDown() override {
        mouse_.reset();
        StandbyScreensTest::TearDown();
    }
    // A frame as the game runs it: the input layer reads the mouse, the screen reads the facade.
    void Tick() {
        if (CommonMenuTWTask* s = Screen(); s != nullptr && &s->Input() == &in) s->SetInput(nullptr);
        mouse_->Read();
        Frame();
        if (afterStep) afterStep();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    void Do(const PickerAct& a) {
        mouse_->MoveTo(a.at.x, a.at.y);
        Ticks(20);
        if (a.click) {
            mouse_->SetLeft(true);
            Tick();
            mouse_->SetLeft(false);
        }
        Ticks(30);  // the click, the button it kept, the motion it started
    }
    static PopupController* Picker() {
        auto* s = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return s != nullptr && s->GetCurrentPopup() != -1 ? s->GetPopup(s->GetCurrentPopup()) : nullptr;
    }
    int Sent() const {
        for (const auto& m : fake.sent)
            if (m.member == -1 && m.bytes.size() == 16 && m.bytes[4] != 0) return m.bytes[4];
        return 0;
    }
    std::unique_ptr<FacadeMouse> mouse_;
};

// The league room's picker over a saved order of greetings 3, 7, 1: hovering an icon moves the
// cursor to it, a click on an icon or on the decide hint chooses the cursor's greeting (sent and
// put first in the order; the pointer reaches icons the keys cannot), the back hint closes the
// picker, and a click anywhere else (the profile hint's place among it) does nothing.
TEST_P(GreetingPickerPointer, AreaActsOnItsButton) {
    const PickerCase& c = GetParam();
    uint8_t* order = Gumo::GetNetworkSaveRecord() + online::kGreetingOrderOffset;
    const uint8_t start[online::kGreetingCount] = {3, 7, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::memcpy(order, start, online::kGreetingCount);
    fake.count = 2;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(40);
    Press(kButtonLeft);  // the greeting button
    Steps(10);
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return Picker() != nullptr && Picker()->IsOpen() && !Picker()->IsInMotion(); }, 200));
    mouse_ = std::make_unique<FacadeMouse>();
    Ticks(2);
    for (const PickerAct& a : c.acts) Do(a);
    Ticks(60);
    for (int i = 0; i < 200 && c.sent != 0 && Sent() == 0; ++i) Tick();
    PopupController* picker = Picker();
    if (c.cursor < 0) {
        EXPECT_TRUE(picker == nullptr || !picker->IsOpen());
    } else {
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->IsOpen());
        EXPECT_EQ(picker->GetCursor(), c.cursor);
        EXPECT_EQ(Screen()->GetCursor(), c.cursor) << "the room's cursor feeds the picker";
    }
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(order[0], c.front);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, GreetingPickerPointer,
    ::testing::Values(
        PickerCase{"HoverIcon", {HoverAt(kIcon4)}, 4, 0, 3},
        PickerCase{"HoverIconThenAnother", {HoverAt(kIcon4), HoverAt(kIcon1)}, 1, 0, 3},
        PickerCase{"ClickIcon", {ClickAt(kIcon1)}, -1, 2, 1},
        PickerCase{"ClickIconOutOfTheOrder", {ClickAt(kIcon5)}, -1, 6, 5},
        PickerCase{"DecideHint", {HoverAt(kIcon1), ClickAt(kPickerDecide)}, -1, 2, 1},
        PickerCase{"BackHint", {HoverAt(kIcon1), ClickAt(kPickerBack)}, -1, 0, 3},
        PickerCase{"ProfileHintDoesNothing", {HoverAt(kIcon1), ClickAt(kPickerProfile)}, 1, 0, 3},
        PickerCase{"Miss", {HoverAt(kIcon1), ClickAt(kPickerNowhere)}, 1, 0, 3}),
    [](const ::testing::TestParamInfo<PickerCase>& info) { return std::string(info.param.name); });

// The league room alone, with a mouse through the input facade: the pointer over the button row
// moves the cursor between the greeting and ready buttons, and the buttons stay shown whichever
// way they light up or go dark (by the pointer or by the arrow keys).
class LeagueButtonsPointer : public StandbyScreensTest {
protected:
    void TearDown() override {
        mouse_.reset();
        StandbyScreensTest::TearDown();
    }
    void Tick() {
        if (CommonMenuTWTask* s = Screen(); s != nullptr && &s->Input() == &in) s->SetInput(nullptr);
        mouse_->Read();
        Frame();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    std::unique_ptr<FacadeMouse> mouse_;
};

TEST_F(LeagueButtonsPointer, ButtonsStayShownAsThePointerAndTheKeysMoveTheCursor) {
    fake.count = 1;
    ASSERT_TRUE(Open(online::CreateLeagueStandbyScreen));
    Steps(150);  // the cards and the buttons are in
    mouse_ = std::make_unique<FacadeMouse>();
    Ticks(2);
    // The first button layer: the greeting button (cursor 0); the ready button has the cursor first.
    auto alpha = [] {
        return Screen()->GetScenePlayer()->GetLayer("button").GetCast("button_panel_shadow").GetGlobalAlpha();
    };
    ASSERT_GT(alpha(), 200);
    struct Step {
        const char* what;
        float x, y;       // the pointer's place (0: a key instead)
        uint8_t key;      // keyboard code
    };
    const Step steps[] = {
        {"pointer on greeting", 0.394f, 0.807f, 0},
        {"pointer on ready", 0.6035f, 0.775f, 0},
        {"pointer on greeting again", 0.394f, 0.807f, 0},
        {"right arrow", 0, 0, 0xCD},
        {"left arrow", 0, 0, 0xCB},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.key == 0) {
            mouse_->MoveTo(st.x, st.y);
            Ticks(30);
        } else {
            mouse_->SetKey(st.key, true);
            Tick();
            mouse_->SetKey(st.key, false);
            Ticks(30);
        }
        ASSERT_NE(Screen(), nullptr);
        EXPECT_GT(alpha(), 200) << "the greeting button is shown";
    }
}

// A member list open when the room's start comes (here every member ready: the barrier leaves
// collecting) closes as the lobby closes, and the room goes on to the match: the guest's profile
// list and the owner's kick list.
struct ListAtStart {
    const char* name;
    uint32_t ownIndex;
    uint8_t key;
    int32_t popup;
};
class RoomListAtStart : public StandbyScreensTest, public ::testing::WithParamInterface<ListAtStart> {};

TEST_P(RoomListAtStart, TheListClosesAndTheMatchFollows) {
    const ListAtStart& c = GetParam();
    fake.limit = 3;
    fake.count = 3;
    fake.ownIndex = c.ownIndex;
    ASSERT_TRUE(Open(online::CreateClubStandbyScreen));
    Steps(60);
    Key(c.key);
    ASSERT_EQ(OpenPopup(), c.popup);
    fake.barrier = StandbyLink::kBarrierCounting;
    ASSERT_TRUE(StepUntil([this] { return fake.closes == 1; }, 100));
    EXPECT_TRUE(StepUntil([] { return OpenPopup() == -1; }, 60)) << "the list stays over the starting room";
    fake.barrier = StandbyLink::kBarrierComplete;
    ASSERT_TRUE(StepUntil([this] { return fake.queueStarts == 1; }, 60));
    EXPECT_TRUE(StepUntil([this] { return fake.setUpCount == 3; }, 300));
    EXPECT_EQ(fake.setUpOwn, c.ownIndex);
}

INSTANTIATE_TEST_SUITE_P(Lists, RoomListAtStart,
                         ::testing::Values(ListAtStart{"GuestsProfileList", 1, kKeyP, 1},
                                           ListAtStart{"OwnersKickList", 0, kKeyK, 2}),
                         [](const ::testing::TestParamInfo<ListAtStart>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gumo::menu::testing

// The online layer at the end of a room match, between players meeting through the in-process
// store hub: the member table while a match runs (a member who leaves keeps the later members'
// indices), and the end menu's notices in the match's message dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/online_match.h"
#include "src/game/main/menu_codes.h"
#include "src/game/match/league_record.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/replay/save_flow.h"
#include "src/game/rules/fever/fever_mode.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/menu_link.h"
#include "src/system/core/bytes.h"
#include "src/system/core/scene.h"
#include "tests/network/matching_fixture.h"

namespace gumo::net::testing {
namespace {

// The match's message dialog as the end menu drives it: opening takes a frame (Frame), an open
// notice stays until it is closed.
struct FakeDialog final : Gumo::Replay::ISaveDialog {
    enum : int { kClosed, kOpening, kOpen } state = kClosed;
    uint16_t message = 0;
    uint32_t kind = 99;
    int opened = 0, closes = 0;
    void SetDialogMessage(uint16_t, uint16_t number, uint32_t k, const char16_t*) override {
        message = number;
        kind = k;
    }
    void Open(uint32_t) override {
        state = kOpening;
        ++opened;
    }
    void Close() override {
        state = kClosed;
        ++closes;
    }
    bool IsDialogOpen() const override { return state == kOpen; }
    bool IsClosed() const override { return state == kClosed; }
    uint32_t GetCursor() const override { return 3; }
    void Frame() {
        if (state == kOpening) state = kOpen;
    }
};

class OnlineEnd : public MatchingFixture {
protected:
    void TearDown() override {
        Gumo::Replay::SetSaveDialog(nullptr);
        MatchingFixture::TearDown();
    }
    // A room of the given players (sessions), its match started and its result reported.
    void PlayRoomMatch(size_t players) {
        for (size_t i = 0; i < players; ++i) AddPeer(std::string(1, static_cast<char>('a' + i)), true);
        MakeRoom(static_cast<uint8_t>(players));
        for (auto& p : peers_) {
            p->manager->SetRoomMode();
            p->m().StartQueue(0, 0);
        }
        ASSERT_TRUE(Until([&] {
            for (auto& p : peers_)
                if (!p->m().IsQueueStarted()) return false;
            return true;
        }));
    }
    // Two session peers in a league lobby made by a, each with its league queue started and
    // counted (a league match is under way).
    void MakeLeagueLobby() {
        Peer& a = AddPeer("a", true);
        Peer& b = AddPeer("b", true);
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, 0, 2);
        Gumo::Online::SwapRoomInfoValues(&room, 1);
        ASSERT_TRUE(a.m().CreateLobby(room, 1));
        ASSERT_TRUE(Idle(a));
        Invite(a, b);
        ASSERT_TRUE(b.m().JoinLobby(a.m().GetLobbyId()));
        ASSERT_TRUE(Idle(b));
        ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
        for (Peer* p : {&a, &b}) {
            p->manager->SetLeagueMode();
            p->m().StartQueue(1, 0);
        }
        ASSERT_TRUE(Until([&] { return a.m().IsLeagueFlagSet() && b.m().IsLeagueFlagSet(); }));
        Gumo::SetupOnlineMatch(Gumo::kPlayLeague, 2, 0);
    }
    // The league match of MakeLeagueLobby played to its end: net play took over from the queues
    // (which it suspends) and both report the counted result; the end menus are open.
    void EndLeagueMatch() {
        ratesAfterResult_.clear();
        for (auto& p : peers_) {
            p->m().SuspendQueue();
            p->manager->ReportMatchResult(1, 0, 0);
            ratesAfterResult_.push_back(Gumo::GetLeagueRecord()->rate);
        }
        for (auto& p : peers_) ASSERT_TRUE(Idle(*p));
    }
    // The league finish of a match scene, each frame until it is done.
    bool Finish(OnlineMatch& online, uint32_t decision, bool stayInLobby, uint32_t* followUp) {
        for (int i = 0; i < 300; ++i) {
            if (online.FinishMatch(decision, stayInLobby, followUp)) return true;
            Frame();
        }
        return false;
    }
    static bool Marked() { return (Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress) != 0; }
    // One end-menu frame with the item chosen.
    bool Check(OnlineMatch& online, uint32_t* item) {
        dialog_.Frame();
        const bool done = online.CheckEndMenu(item);
        Frame();
        return done;
    }
    FakeDialog dialog_;
    // The league rate right after each peer's result (the peers share this process's record).
    std::vector<uint16_t> ratesAfterResult_;
};

TEST_F(OnlineEnd, AMemberLeavingARunningMatchKeepsTheLaterMembersInPlace) {
    PlayRoomMatch(4);
    Peer& a = *peers_[0];
    Peer& d = *peers_[3];
    const uint64_t dId = d.client->GetSteamID();
    EXPECT_EQ(a.manager->GetMemberMask(), 0b1111u);
    // b leaves mid-match: its entry stays, emptied; d is still member 3 and still reached.
    peers_[1]->m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().GetMemberId(1) == 0; }));
    EXPECT_EQ(a.m().tableSize(), 4u);
    EXPECT_EQ(a.m().GetMemberId(3), dId);
    EXPECT_EQ(a.manager->GetMemberMask(), 0b1101u) << "members 0, 2 and 3";
    EXPECT_EQ(d.m().GetOwnIndex(), 3u);
    const uint8_t ping[3] = {1, 2, 3};
    d.events.clear();
    std::vector<uint8_t> got;
    d.manager->SetReceiveHandler(
        [](void* context, uint32_t member, const uint8_t* data, uint16_t length) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->assign(data, data + length);
            out->push_back(static_cast<uint8_t>(member));
        },
        &got);
    ASSERT_TRUE(a.m().SendToMember(3, ping, sizeof ping));
    ASSERT_TRUE(Until([&] { return !got.empty(); }, 20)) << "the member after the gap is still reached";
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 0}));
    // The result closes the gap: d moves down to index 2 on every table.
    for (size_t i : {0u, 2u, 3u}) peers_[i]->manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 3 && d.m().tableSize() == 3; }));
    EXPECT_EQ(a.m().GetMemberId(2), dId);
    EXPECT_EQ(d.m().GetOwnIndex(), 2u);
    EXPECT_EQ(a.manager->GetMemberMask(), 0b111u);
}

// A member who left the room from its end menu is not waited for: the other's play again turns
// into back to the room after the left notice (120 frames), with no lost connection; a choice of
// back to the room goes on at once.
TEST_F(OnlineEnd, PlayAgainAfterAMemberLeftTheRoomGoesBackToItAfterTheLeftNotice) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    Gumo::Replay::SetSaveDialog(&dialog_);
    OnlineMatch online(a.manager.get());
    a.manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    peers_[1]->m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().GetMemberCount() == 1; }));
    uint32_t item = Gumo::Main::kItemContinue;
    int frames = 0;
    bool done = false;
    for (; frames < 4000 && !done; ++frames) {
        item = Gumo::Main::kItemContinue;
        done = Check(online, &item);
        if (!done && frames > 2) {
            EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageMemberLeft);
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
    EXPECT_LE(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kLeftFrames) + 3) << "told at once";
    EXPECT_EQ(dialog_.opened, 1) << "no waiting notice before the left notice";
    EXPECT_FALSE(a.stack().HasError());
    uint32_t back = Gumo::Main::kItemRoomRematch;
    EXPECT_TRUE(Check(online, &back));
}

// Both members of a room choose play again: both get the rematch, without any notice, whoever
// chooses first (the first one waits for the other's choice under the waiting notice).
TEST_F(OnlineEnd, EveryMemberPlayingAgainGetsTheRematch) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    OnlineMatch onlineA(a.manager.get());
    OnlineMatch onlineB(b.manager.get());
    for (Peer* p : {&a, &b}) p->manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    ASSERT_TRUE(Idle(b));
    Gumo::Replay::SetSaveDialog(&dialog_);
    // Two end menus in a row: the choices of the first do not leak into the second.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        uint32_t itemA = Gumo::Main::kItemContinue, itemB = Gumo::Main::kItemContinue;
        for (int i = 0; i < 30; ++i) ASSERT_FALSE(Check(onlineA, &itemA)) << "a waits for b's choice";
        EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageMembersMissing);
        bool doneA = false, doneB = false;
        for (int i = 0; i < 60 && !(doneA && doneB); ++i) {
            if (!doneB) doneB = Check(onlineB, &itemB);
            if (!doneA) doneA = Check(onlineA, &itemA);
        }
        ASSERT_TRUE(doneA && doneB);
        EXPECT_EQ(itemA, static_cast<uint32_t>(Gumo::Main::kItemContinue)) << "a rematch, not back to the room";
        EXPECT_EQ(itemB, static_cast<uint32_t>(Gumo::Main::kItemContinue));
        EXPECT_TRUE(dialog_.IsClosed());
        EXPECT_NE(dialog_.message, Gumo::Online::EndMenuNotice::kMessageMemberLeft);
        for (int i = 0; i < 5; ++i) Frame();
    }
    EXPECT_FALSE(a.stack().HasError());
}

// The room's next start after a match that ended back in the room (straight away, or after a
// rematch played through net play) gives both members a queue that meets again: the new match's
// seed exchange passes on both with the same seed, as the first match's did.
TEST_F(OnlineEnd, EachStartFromTheRoomMeetsInTheSeedExchange) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    // A match scene's seed exchange through the queue, the seed each member reads as it passes
    // (the last member's); empty unless both pass.
    auto exchangeSeeds = [&](uint16_t seedA, uint16_t seedB) {
        std::vector<uint32_t> seeds;
        OnlineMatch onlineA(a.manager.get()), onlineB(b.manager.get());
        // Offered once the queue has started, as the match retries it each frame.
        bool offeredA = false, offeredB = false;
        if (!Until([&] {
                offeredA = offeredA || onlineA.DistributeSeed(seedA);
                offeredB = offeredB || onlineB.DistributeSeed(seedB);
                return offeredA && offeredB;
            }))
            return seeds;
        bool passed[2] = {false, false};
        uint32_t seen[2] = {0, 0};
        for (int i = 0; i < 300 && !(passed[0] && passed[1]); ++i) {
            for (int n = 0; n < 2; ++n) {
                if (passed[n]) continue;
                const uint8_t* e = peers_[n]->m().GetMemberEntry(1);
                const uint32_t before = e != nullptr ? bytes::Le32(e + 4) : 0;
                if ((n == 0 ? onlineA : onlineB).SyncSeeds()) {
                    passed[n] = true;
                    seen[n] = before;
                }
            }
            Frame();
        }
        if (passed[0] && passed[1]) seeds = {seen[0], seen[1]};
        return seeds;
    };
    // Net play takes over (suspending the queue), the match ends with a result and the decision,
    // and the match scene's net play ends (resuming the queue) a scene change later.
    auto endMatch = [&](uint32_t decision) {
        for (Peer* p : {&a, &b}) p->m().SuspendQueue();
        for (Peer* p : {&a, &b}) p->manager->ReportMatchResult(1, 0, 0);
        ASSERT_TRUE(Idle(a));
        ASSERT_TRUE(Idle(b));
        for (Peer* p : {&a, &b}) {
            OnlineMatch online(p->manager.get());
            uint32_t followUp = OnlineMatch::kKeepFollowUpScene;
            ASSERT_TRUE(Finish(online, decision, true, &followUp));
        }
        for (Peer* p : {&a, &b}) p->m().ResumeQueue();
        for (int i = 0; i < 10; ++i) Frame();
    };
    // Back in the room, which suspends the queue while it waits, the owner's start reaches the
    // room's queue start on both members.
    auto startFromTheRoom = [&] {
        for (Peer* p : {&a, &b}) p->m().SuspendQueue();
        for (Peer* p : {&a, &b}) p->m().StartQueue(1, 0);
        ASSERT_TRUE(Idle(a));
        ASSERT_TRUE(Idle(b));
    };
    ASSERT_EQ(exchangeSeeds(11, 22), (std::vector<uint32_t>{22, 22})) << "the first match";
    endMatch(Gumo::Main::kDecisionMenuScreen28);
    startFromTheRoom();
    EXPECT_EQ(exchangeSeeds(33, 44), (std::vector<uint32_t>{44, 44})) << "a second start after back to the room";
    endMatch(Gumo::Main::kDecisionRematch);
    EXPECT_EQ(exchangeSeeds(55, 66), (std::vector<uint32_t>{66, 66})) << "the rematch";
    endMatch(Gumo::Main::kDecisionMenuScreen28);
    startFromTheRoom();
    EXPECT_EQ(exchangeSeeds(77, 88), (std::vector<uint32_t>{88, 88})) << "a start after a rematch and back to the room";
    EXPECT_FALSE(a.stack().HasError());
    EXPECT_FALSE(b.stack().HasError());
}

// Play again while another member goes back to the room: back to the room, after the left notice.
TEST_F(OnlineEnd, PlayAgainWhileAnotherGoesBackToTheRoomGoesBackAfterTheLeftNotice) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    OnlineMatch online(a.manager.get());
    OnlineMatch onlineB(peers_[1]->manager.get());
    for (auto& p : peers_) p->manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    // Another message holds the dialog: the notices wait for it, and this object closes nothing.
    Gumo::Replay::SetSaveDialog(&dialog_);
    dialog_.state = FakeDialog::kOpen;
    dialog_.message = 22;
    uint32_t item = Gumo::Main::kItemContinue;
    for (int i = 0; i < 50; ++i) ASSERT_FALSE(Check(online, &item));
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemContinue)) << "b has not chosen yet";
    uint32_t itemB = Gumo::Main::kItemRoomRematch;
    EXPECT_TRUE(Check(onlineB, &itemB)) << "back to the room waits for nobody";
    for (int i = 0; i < 150; ++i) ASSERT_FALSE(Check(online, &item));
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch)) << "b goes back to the room: so does a";
    EXPECT_EQ(dialog_.message, 22);
    EXPECT_EQ(dialog_.closes, 0);
    // Once it is free the notice shows for 120 frames, then closes and the menu goes on.
    dialog_.state = FakeDialog::kClosed;
    int frames = 0;
    for (; frames < 400 && !Check(online, &item); ++frames) {
        if (frames > 2) {
            EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageMemberLeft);
            EXPECT_TRUE(dialog_.IsDialogOpen());
        }
    }
    EXPECT_EQ(dialog_.kind, Gumo::Online::EndMenuNotice::kKindProgress);
    EXPECT_GE(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kLeftFrames));
    EXPECT_LE(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kLeftFrames) + 3);
    EXPECT_TRUE(dialog_.IsClosed());
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
}

// The owner leaves from the end menu while the others play again: whether its decline reached
// them before it left the lobby or not, each other's play again turns into back to the room after
// the left notice (120 frames), not after 3600 frames of waiting for the missing member, and with
// no lost connection. The room passes to one of them, who learns it once.
TEST_F(OnlineEnd, PlayAgainWhileTheOwnerLeavesGoesBackToTheRoomAfterTheLeftNotice) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced);
        PlayRoomMatch(3);
        {
            Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 3, 1);
            OnlineMatch owner(peers_[0]->manager.get());
            OnlineMatch b(peers_[1]->manager.get());
            OnlineMatch c(peers_[2]->manager.get());
            for (auto& p : peers_) p->manager->ReportMatchResult(1, 0, 0);
            for (auto& p : peers_) ASSERT_TRUE(Idle(*p));
            Gumo::Replay::SetSaveDialog(&dialog_);
            uint32_t item = Gumo::Main::kItemLeave;
            if (announced) EXPECT_TRUE(Check(owner, &item)) << "the owner's own choice waits for nobody";
            peers_[0]->m().LeaveLobby(0);
            bool doneB = false, doneC = false;
            uint32_t itemB = Gumo::Main::kItemContinue, itemC = Gumo::Main::kItemContinue;
            int frames = 0;
            for (; frames < 4000 && !(doneB && doneC); ++frames) {
                if (!doneB) {
                    itemB = Gumo::Main::kItemContinue;
                    doneB = Check(b, &itemB);
                }
                if (!doneC) {
                    itemC = Gumo::Main::kItemContinue;
                    doneC = Check(c, &itemC);
                }
            }
            ASSERT_TRUE(doneB && doneC);
            EXPECT_EQ(itemB, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
            EXPECT_EQ(itemC, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
            EXPECT_LE(frames, 2 * static_cast<int>(Gumo::Online::EndMenuNotice::kLeftFrames) + 10);
            for (size_t i = 1; i < 3; ++i) EXPECT_FALSE(peers_[i]->stack().HasError());
            // The room stands: one of the two owns it now and is told so once.
            const bool bOwns = peers_[1]->m().IsLobbyOwner(), cOwns = peers_[2]->m().IsLobbyOwner();
            EXPECT_NE(bOwns, cOwns);
            EXPECT_EQ(peers_[1]->m().TakeInheritedOwnership(), bOwns);
            EXPECT_EQ(peers_[2]->m().TakeInheritedOwnership(), cOwns);
            EXPECT_FALSE(peers_[1]->m().TakeInheritedOwnership() || peers_[2]->m().TakeInheritedOwnership());
        }
        Gumo::Replay::SetSaveDialog(nullptr);
        dialog_ = FakeDialog{};
        TearDown();
        SetUp();
    }
}

// A member who has not chosen yet is told at once that a player left (while the menu still waits
// for the choice); the room's items stay, and play again then goes back to the room.
TEST_F(OnlineEnd, AMemberWhoHasNotChosenIsToldAtOnceThatAPlayerLeft) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    Gumo::Replay::SetSaveDialog(&dialog_);
    OnlineMatch online(a.manager.get());
    a.manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    for (int i = 0; i < 30; ++i) {
        dialog_.Frame();
        EXPECT_FALSE(online.WatchOpenEndMenu());
        Frame();
    }
    EXPECT_EQ(dialog_.opened, 0);
    peers_[1]->m().LeaveLobby(0);
    int frames = 0;
    for (; frames < 600 && dialog_.opened == 0; ++frames) {
        dialog_.Frame();
        EXPECT_FALSE(online.WatchOpenEndMenu()) << "a room keeps its items";
        Frame();
    }
    EXPECT_LT(frames, 10) << "told within frames of the departure";
    EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessagePlayerLeft);
    uint32_t item = Gumo::Main::kItemContinue;
    bool done = false;
    for (int i = 0; i < 400 && !done; ++i) {
        item = Gumo::Main::kItemContinue;
        done = Check(online, &item);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
    EXPECT_FALSE(a.stack().HasError());
}

// Play again while the other member never chooses: after 3600 frames of waiting, back to the
// room (no lost connection), and the other member learns it: its own play again goes back too.
TEST_F(OnlineEnd, PlayAgainWithoutTheOthersChoiceGoesBackToTheRoomInTime) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    OnlineMatch online(a.manager.get());
    OnlineMatch onlineB(peers_[1]->manager.get());
    for (auto& p : peers_) p->manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    Gumo::Replay::SetSaveDialog(&dialog_);
    uint32_t item = Gumo::Main::kItemContinue;
    int frames = 0;
    for (; frames < 4000 && item == Gumo::Main::kItemContinue; ++frames) ASSERT_FALSE(Check(online, &item));
    EXPECT_EQ(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kMissingFrames));
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
    EXPECT_FALSE(a.stack().HasError());
    // b chooses play again now, while a's left notice runs; like the menu, both hand over their
    // chosen item afresh every frame.
    bool doneA = false, doneB = false;
    uint32_t itemB = Gumo::Main::kItemContinue;
    for (int i = 0; i < 400 && !(doneA && doneB); ++i) {
        if (!doneA) {
            item = Gumo::Main::kItemContinue;
            doneA = Check(online, &item);
        }
        if (!doneB) {
            itemB = Gumo::Main::kItemContinue;
            doneB = Check(onlineB, &itemB);
        }
    }
    ASSERT_TRUE(doneA && doneB);
    EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch));
    EXPECT_TRUE(dialog_.IsClosed());
    EXPECT_EQ(itemB, static_cast<uint32_t>(Gumo::Main::kItemRoomRematch)) << "a went back to the room";
}

// A league match that counted: its end menu offers to play on, which waits for the other player's
// choice under the league's waiting notice. The other leaving (or choosing to leave) turns it into
// leaving the lobby after the notice that the opponent left (120 frames): no lost connection, and
// the finish goes to the network top menu. Both playing on go on together, without a notice.
TEST_F(OnlineEnd, PlayingOnInALeagueLobbyWaitsForTheOtherAndIsToldWhenItLeaves) {
    for (const bool declineFirst : {false, true}) {
        SCOPED_TRACE(declineFirst);
        MakeLeagueLobby();
        {
            Peer& a = *peers_[0];
            Peer& b = *peers_[1];
            Gumo::Replay::SetSaveDialog(&dialog_);
            OnlineMatch online(a.manager.get());
            OnlineMatch onlineB(b.manager.get());
            EndLeagueMatch();
            uint32_t item = Gumo::Main::kItemContinue;
            for (int i = 0; i < 60; ++i) {
                item = Gumo::Main::kItemContinue;
                ASSERT_FALSE(Check(online, &item)) << "b has not chosen";
            }
            EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageOpponentWaiting);
            // b leaves its end menu: its choice is announced, then it leaves the lobby.
            if (declineFirst) {
                uint32_t itemB = Gumo::Main::kItemLeave;
                EXPECT_TRUE(Check(onlineB, &itemB));
            }
            b.m().LeaveLobby(0);
            int frames = 0;
            bool done = false;
            for (; frames < 4000 && !done; ++frames) {
                item = Gumo::Main::kItemContinue;
                done = Check(online, &item);
            }
            ASSERT_TRUE(done);
            EXPECT_EQ(item, static_cast<uint32_t>(Gumo::Main::kItemLeave));
            EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageOpponentLeft);
            EXPECT_LE(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kLeftFrames) + 10);
            EXPECT_FALSE(a.stack().HasError()) << "a departure after the match's end is no lost connection";
            const Gumo::LeagueRecord before = *Gumo::GetLeagueRecord();
            uint32_t follow = OnlineMatch::kKeepFollowUpScene;
            ASSERT_TRUE(Finish(online, Gumo::Main::kDecisionLeave, false, &follow));
            EXPECT_EQ(follow, static_cast<uint32_t>(gumo::kSceneNetworkTop));
            EXPECT_FALSE(a.stack().HasError());
            EXPECT_EQ(Gumo::GetLeagueRecord()->rate, before.rate);
        }
        Gumo::Replay::SetSaveDialog(nullptr);
        dialog_ = FakeDialog{};
        TearDown();
        SetUp();
    }
}

// Both players play on: each end menu goes on once the other's choice has come, with play on, and
// no notice but the waiting one of whoever chose first.
TEST_F(OnlineEnd, BothPlayingOnInALeagueLobbyGoOnTogether) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    Gumo::Replay::SetSaveDialog(&dialog_);
    OnlineMatch onlineA(a.manager.get());
    OnlineMatch onlineB(b.manager.get());
    EndLeagueMatch();
    uint32_t itemA = Gumo::Main::kItemContinue, itemB = Gumo::Main::kItemContinue;
    for (int i = 0; i < 30; ++i) ASSERT_FALSE(Check(onlineA, &itemA));
    bool doneA = false, doneB = false;
    for (int i = 0; i < 60 && !(doneA && doneB); ++i) {
        if (!doneB) doneB = Check(onlineB, &itemB);
        if (!doneA) doneA = Check(onlineA, &itemA);
    }
    ASSERT_TRUE(doneA && doneB);
    EXPECT_EQ(itemA, static_cast<uint32_t>(Gumo::Main::kItemContinue));
    EXPECT_EQ(itemB, static_cast<uint32_t>(Gumo::Main::kItemContinue));
    EXPECT_NE(dialog_.message, Gumo::Online::EndMenuNotice::kMessageOpponentLeft);
    EXPECT_TRUE(dialog_.IsClosed());
    EXPECT_FALSE(a.stack().HasError());
    EXPECT_FALSE(b.stack().HasError());
}

// A league player who has not chosen yet is told at once that the opponent left, and play on and
// the rematch are no longer offered (the watch answers true); an uncounted league match's menu
// offers no play on, and is not watched.
TEST_F(OnlineEnd, ALeaguePlayerWhoHasNotChosenIsToldAtOnceThatTheOpponentLeft) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    Gumo::Replay::SetSaveDialog(&dialog_);
    OnlineMatch online(a.manager.get());
    EndLeagueMatch();
    for (int i = 0; i < 30; ++i) {
        dialog_.Frame();
        EXPECT_FALSE(online.WatchOpenEndMenu());
        Frame();
    }
    b.m().LeaveLobby(0);
    int frames = 0;
    bool off = false;
    for (; frames < 600 && !off; ++frames) {
        dialog_.Frame();
        off = online.WatchOpenEndMenu();
        Frame();
    }
    EXPECT_TRUE(off);
    EXPECT_LT(frames, 10) << "told within frames of the departure";
    dialog_.Frame();
    EXPECT_TRUE(online.WatchOpenEndMenu());
    EXPECT_EQ(dialog_.message, Gumo::Online::EndMenuNotice::kMessageOpponentLeft);
    EXPECT_TRUE(dialog_.IsDialogOpen());
    EXPECT_FALSE(a.stack().HasError());
    // The menu's countdown runs out meanwhile and leaves the lobby: the notice still goes in time.
    a.m().LeaveLobby(0);
    for (int i = 0; i < 200 && !dialog_.IsClosed(); ++i) {
        dialog_.Frame();
        EXPECT_TRUE(online.WatchOpenEndMenu());
        Frame();
    }
    EXPECT_TRUE(dialog_.IsClosed());
    EXPECT_EQ(dialog_.opened, 1);
}

// Nobody chooses at the end of a counted league match: a's menu runs out of time and leaves the
// lobby through the match's menu link. a is told that its time ran out, and b that a's did (not
// that a left), whether b's watch saw a go or only began once a was gone (a slower machine that
// shows its menu later); play on is off on both sides, the log says the time ran out, and nothing
// counts as a lost connection.
TEST_F(OnlineEnd, ALeagueMenuWhoseTimeRunsOutIsToldAsTheTimeOnBothSides) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late);
        MakeLeagueLobby();
        {
            Peer& a = *peers_[0];
            Peer& b = *peers_[1];
            OnlineMatch onlineA(a.manager.get());
            OnlineMatch onlineB(b.manager.get());
            EndLeagueMatch();
            FakeDialog dialogA, dialogB;
            // Each side's frame of the open end menu with its own dialog.
            auto watch = [&](OnlineMatch& online, FakeDialog& dialog) {
                Gumo::Replay::SetSaveDialog(&dialog);
                dialog.Frame();
                const bool off = online.WatchOpenEndMenu();
                Gumo::Replay::SetSaveDialog(nullptr);
                return off;
            };
            for (int i = 0; i < 30; ++i) {
                EXPECT_FALSE(watch(onlineA, dialogA));
                if (!late) EXPECT_FALSE(watch(onlineB, dialogB));
                Frame();
            }
            onlineA.OnMatchCreated(nullptr);  // a's match installs its menu link
            Gumo::MatchMenuLink& link = Gumo::GetMatchMenuLink();
            ASSERT_TRUE(link.IsInLobby());
            link.LeaveLobby();  // what a's menu does when its countdown runs out
            EXPECT_FALSE(a.m().IsInLobby());
            if (late) {
                ASSERT_TRUE(Until([&] { return b.m().GetMemberCount() == 1; }));
                for (int i = 0; i < 30; ++i) Frame();
            }
            bool offA = false, offB = false;
            for (int i = 0; i < 60 && (dialogA.opened == 0 || dialogB.opened == 0); ++i) {
                offA = watch(onlineA, dialogA) || offA;
                offB = watch(onlineB, dialogB) || offB;
                Frame();
            }
            EXPECT_TRUE(offA);
            EXPECT_TRUE(offB);
            EXPECT_EQ(dialogA.opened, 1);
            EXPECT_EQ(dialogB.opened, 1);
            EXPECT_EQ(dialogA.message, Gumo::Online::EndMenuNotice::kMessageTimeRanOut);
            EXPECT_EQ(dialogB.message, Gumo::Online::EndMenuNotice::kMessageOpponentTimeRanOut);
            EXPECT_FALSE(a.stack().HasError());
            EXPECT_FALSE(b.stack().HasError());
        }
        TearDown();
        SetUp();
    }
}

// The online kind a replay of the match records: 1 for a league match, 2 for a room match.
TEST_F(OnlineEnd, AReplayRecordsWhetherTheMatchWasALeagueOrARoomMatch) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    EXPECT_EQ(OnlineMatch(a.manager.get()).GetReplayOnlineKind(), 1u);
    a.manager->SetRoomMode();
    EXPECT_EQ(OnlineMatch(a.manager.get()).GetReplayOnlineKind(), 2u);
}

// Both players play on after a counted league match: each finish starts a new queue in the lobby
// (each start marks a league match under way), and the rematch counts as a new league match only
// once both have started it. The one who plays on first waits for the other's new queue: the
// other's old queue (suspended under net play) does not answer for it.
TEST_F(OnlineEnd, BothPlayingOnInALeagueLobbyStartANewCountedLeagueMatch) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    OnlineMatch onlineA(a.manager.get());
    OnlineMatch onlineB(b.manager.get());
    const uint16_t rateAtJoin = Gumo::GetLeagueRecord()->rate;
    EndLeagueMatch();
    EXPECT_FALSE(Marked()) << "the result cleared the mark";
    // Each result republishes the player's record in the lobby: the rematch's stake and rates
    // start from the records as the result left them.
    ASSERT_NE(ratesAfterResult_[0], rateAtJoin);
    Gumo::Online::MemberInfo seen{};
    EXPECT_TRUE(Until([&] { return b.m().GetMemberInfo(0, &seen) && seen.rate == ratesAfterResult_[0]; }))
        << "b sees a's rate " << seen.rate << " for " << ratesAfterResult_[0];
    uint32_t followA = OnlineMatch::kKeepFollowUpScene, followB = OnlineMatch::kKeepFollowUpScene;
    ASSERT_TRUE(Finish(onlineA, Gumo::Main::kDecisionRematch, true, &followA));
    for (int i = 0; i < 200; ++i) {
        Frame();
        ASSERT_FALSE(a.m().IsQueueStarted()) << "b has not played on yet (frame " << i << ")";
    }
    EXPECT_FALSE(a.m().IsLeagueFlagSet());
    EXPECT_TRUE(Marked()) << "a's new league match is under way from its queue start";
    ASSERT_TRUE(Finish(onlineB, Gumo::Main::kDecisionRematch, true, &followB));
    ASSERT_TRUE(Until([&] { return a.m().IsLeagueFlagSet() && b.m().IsLeagueFlagSet(); }));
    EXPECT_TRUE(Marked()) << "a new league match is under way";
    EXPECT_EQ(followA, OnlineMatch::kKeepFollowUpScene) << "the match scene again";
    EXPECT_EQ(followB, OnlineMatch::kKeepFollowUpScene);
    // The new queues run in step: the first seed barrier of the new match passes on both.
    bool passedA = false, passedB = false;
    ASSERT_TRUE(Until([&] {
        passedA = passedA || a.m().Barrier(16);
        passedB = passedB || b.m().Barrier(16);
        return passedA && passedB;
    }));
    EXPECT_FALSE(a.stack().HasError());
    EXPECT_FALSE(b.stack().HasError());
}

// One player plays on while the other leaves the lobby: the rematch's queue had started (its league
// match is under way) and the other player left it, so the stay ends as a lost connection, credited
// to the one who stays as a lost league match is; nothing more is counted.
TEST_F(OnlineEnd, PlayingOnWhileTheOtherLeavesEndsAsALostLeagueMatch) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    OnlineMatch onlineA(a.manager.get());
    OnlineMatch onlineB(b.manager.get());
    EndLeagueMatch();
    const Gumo::LeagueRecord before = *Gumo::GetLeagueRecord();
    const uint16_t flagsBefore = Gumo::GetPlayerSetting(a.m().GetOwnIndex())->flags;
    uint32_t followA = OnlineMatch::kKeepFollowUpScene, followB = OnlineMatch::kKeepFollowUpScene;
    ASSERT_TRUE(Finish(onlineA, Gumo::Main::kDecisionRematch, true, &followA));
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(Finish(onlineB, Gumo::Main::kDecisionLeave, false, &followB));
    EXPECT_EQ(followB, static_cast<uint32_t>(gumo::kSceneNetworkTop)) << "the loser goes to the network top menu";
    ASSERT_TRUE(Until([&] { return a.stack().HasError(); })) << "the stay ends as a lost connection";
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(a.m().IsLeagueFlagSet());
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, before.rate + 32) << "the lost connection's credit";
    EXPECT_EQ(Gumo::GetLeagueRecord()->leagueCount, before.leagueCount);
    EXPECT_EQ(Gumo::GetPlayerSetting(a.m().GetOwnIndex())->flags, static_cast<uint16_t>(flagsBefore | Gumo::kFlagSetWon));
}

// A league queue that meets no other member never counts for the end menu (no league flag) and a
// lost connection afterwards credits nothing (nobody left it); its start marks a league match
// under way all the same. A rematch whose other player has already left the lobby starts no queue
// at all: the stay ends as a lost connection, through the network error screen.
TEST_F(OnlineEnd, ALeagueQueueAloneNeverCounts) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    OnlineMatch onlineA(a.manager.get());
    EndLeagueMatch();
    b.m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().GetMemberCount() == 1; }));
    const Gumo::LeagueRecord before = *Gumo::GetLeagueRecord();
    uint32_t follow = OnlineMatch::kKeepFollowUpScene;
    ASSERT_TRUE(Finish(onlineA, Gumo::Main::kDecisionRematch, true, &follow));
    EXPECT_EQ(follow, static_cast<uint32_t>(gumo::kSceneNetworkError));
    EXPECT_TRUE(a.stack().HasError());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(a.m().IsQueueStarted());
    EXPECT_FALSE(Marked());
    // The queue started by hand in the lobby alone: it starts, but counts for nothing.
    while (a.stack().HasError()) a.stack().PopError();
    a.m().StartQueue(1, 0);
    ASSERT_TRUE(Until([&] { return a.m().IsQueueStarted() && !a.m().IsBusy(); }));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(a.m().IsLeagueFlagSet());
    EXPECT_TRUE(Marked());
    a.manager->HandleConnectionLost();
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, before.rate) << "no win without an opponent";
    EXPECT_EQ(Gumo::GetLeagueRecord()->abandonCounter, before.abandonCounter);
}

// One player plays on while the other neither plays on nor leaves: the new match's wait for the
// other's queue ends after 3600 frames as a lost connection, crediting nobody.
TEST_F(OnlineEnd, ARematchTheOtherNeverStartsEndsInTime) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    OnlineMatch onlineA(a.manager.get());
    EndLeagueMatch();
    const Gumo::LeagueRecord before = *Gumo::GetLeagueRecord();
    uint32_t follow = OnlineMatch::kKeepFollowUpScene;
    ASSERT_TRUE(Finish(onlineA, Gumo::Main::kDecisionRematch, true, &follow));
    int frames = 0;
    for (; frames < 4000 && !a.stack().HasError(); ++frames) {
        onlineA.Execute();  // the match scene's frame
        Frame();
    }
    EXPECT_EQ(frames, static_cast<int>(Gumo::Online::EndMenuNotice::kMissingFrames));
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, before.rate);
}

// The match's online steps install the in-match menus' link when their online match is created and
// take it back when they go; a later match scene's link (made before the old scene goes) stays. The
// link answers from the session: its mode, lobby, net play and the matching module's mode word.
TEST_F(OnlineEnd, TheMenuLinkIsTheOnlineMatchsWhileItRuns) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Gumo::SetupOnlineMatch(Gumo::kPlayLeague, 2, 0);  // the play kind both waiting rooms set up
    EXPECT_FALSE(Gumo::GetMatchMenuLink().IsActive()) << "offline without a match";
    auto online = std::make_unique<OnlineMatch>(a.manager.get());
    EXPECT_FALSE(Gumo::GetMatchMenuLink().IsActive()) << "installed once the match exists";
    online->OnMatchCreated(nullptr);
    {
        Gumo::MatchMenuLink& link = Gumo::GetMatchMenuLink();
        EXPECT_TRUE(link.IsActive());
        EXPECT_TRUE(link.IsInternetMode());
        EXPECT_FALSE(link.IsLocalMode());
        EXPECT_TRUE(link.HasNetPlay());
        EXPECT_TRUE(link.IsInLobby());
        EXPECT_TRUE(link.IsLobbyOwner());
        EXPECT_EQ(link.GetMatchModeWord(), 1u) << "a room match";
        a.manager->SetLeagueMode();
        EXPECT_EQ(link.GetMatchModeWord(), 0u) << "a league match";
        a.manager->SetRoomMode();
        EXPECT_NE(link.GetMemberEntry(1), nullptr) << "the lobby's member entries";
    }
    auto next = std::make_unique<OnlineMatch>(a.manager.get());
    next->OnMatchCreated(nullptr);
    online.reset();
    EXPECT_TRUE(Gumo::GetMatchMenuLink().IsActive()) << "the next match's link stays";
    next.reset();
    EXPECT_FALSE(Gumo::GetMatchMenuLink().IsActive());
    // A replay played back while the session runs is no online match: no link.
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.playKind = Gumo::kPlayReplay;
    Gumo::SetGameSetting(g);
    OnlineMatch replay(a.manager.get());
    replay.OnMatchCreated(nullptr);
    EXPECT_FALSE(Gumo::GetMatchMenuLink().IsActive());
}

// A league match plays one set whatever the players' own rule settings ask; a room match, set up
// by the same waiting rooms (play kind 2 as well), plays the sets they ask. As the match scene
// does: the manager, its game mode (which reads the settings), then the online match.
TEST_F(OnlineEnd, ALeagueMatchPlaysOneSetWhateverTheSettingsAsk) {
    MakeLeagueLobby();
    Peer& a = *peers_[0];
    const Gumo::GameSettingRecord savedGame = *Gumo::GetGameSetting();
    const Gumo::Gumo2ModeSetting savedClassic = *Gumo::GetGumo2ModeSetting();
    const Gumo::FeverModeSetting savedFever = *Gumo::GetFeverModeSetting();
    Gumo::GetGumo2ModeSetting()->setsToWin = 3;
    Gumo::GetFeverModeSetting()->setsToWin = 4;
    struct Case {
        const char* name;
        uint32_t rule;  // 0 fever, 1 classic
        uint32_t playKind;
        bool leagueLobby;
        uint16_t setsToWin;
    };
    const Case cases[] = {
        {"classic league", 1, Gumo::kPlayLeague, true, 1},
        {"fever league", 0, Gumo::kPlayLeague, true, 1},
        {"classic room through the waiting rooms", 1, Gumo::kPlayLeague, false, 3},
        {"fever room through the waiting rooms", 0, Gumo::kPlayLeague, false, 4},
        {"classic room", 1, Gumo::kPlayRoom, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gumo::SetupOnlineMatch(c.playKind, 2, 0);
        Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
        g.rule = c.rule;
        Gumo::SetGameSetting(g);
        if (c.leagueLobby) {
            a.manager->SetLeagueMode();
        } else {
            a.manager->SetRoomMode();
        }
        Gumo::Manager match(c.rule, 2);
        std::unique_ptr<Gumo::GameMode::Base> mode = Gumo::GameMode::CreateGameMode(c.rule);
        match.SetGameMode(mode.get());
        OnlineMatch online(a.manager.get());
        online.OnMatchCreated(&match);
        EXPECT_EQ(match.GetSetsToWin(), c.setsToWin);
        match.SetGameMode(nullptr);
    }
    *Gumo::GetGumo2ModeSetting() = savedClassic;
    *Gumo::GetFeverModeSetting() = savedFever;
    Gumo::SetGameSetting(savedGame);
}

// The after-match menu's continue choice and the end menu's check are one announcement on the
// room's ready list: a member's "play again" sent by its menu alone lets the other member's "play
// again" go on to the rematch; its "back to the room" turns the other's "play again" into back to
// the room, after the notice that a player left.
TEST_F(OnlineEnd, TheMenusContinueChoiceIsTheRoomsAnnouncement) {
    for (const bool continuing : {true, false}) {
        SCOPED_TRACE(continuing);
        PlayRoomMatch(2);
        Peer& a = *peers_[0];
        Peer& b = *peers_[1];
        {
            Gumo::SetupOnlineMatch(Gumo::kPlayLeague, 2, 0);
            OnlineMatch onlineA(a.manager.get());
            OnlineMatch onlineB(b.manager.get());
            for (Peer* p : {&a, &b}) p->manager->ReportMatchResult(1, 0, 0);
            ASSERT_TRUE(Idle(a));
            ASSERT_TRUE(Idle(b));
            Gumo::Replay::SetSaveDialog(&dialog_);
            onlineA.OnMatchCreated(nullptr);
            Gumo::GetMatchMenuLink().SendContinueChoice(continuing);  // a's menu reports its decision
            uint32_t itemB = Gumo::Main::kItemContinue;
            bool doneB = false;
            for (int i = 0; i < 300 && !doneB; ++i) doneB = Check(onlineB, &itemB);
            ASSERT_TRUE(doneB);
            EXPECT_EQ(itemB, static_cast<uint32_t>(continuing ? Gumo::Main::kItemContinue : Gumo::Main::kItemRoomRematch));
            EXPECT_EQ(dialog_.message == Gumo::Online::EndMenuNotice::kMessageMemberLeft, !continuing);
            // a's own end-menu check of the same item finds its choice announced already.
            uint32_t itemA = continuing ? Gumo::Main::kItemContinue : Gumo::Main::kItemRoomRematch;
            bool doneA = false;
            for (int i = 0; i < 300 && !doneA; ++i) doneA = Check(onlineA, &itemA);
            EXPECT_TRUE(doneA);
            EXPECT_FALSE(a.stack().HasError());
            EXPECT_FALSE(b.stack().HasError());
        }
        Gumo::Replay::SetSaveDialog(nullptr);
        dialog_ = FakeDialog{};
        TearDown();
        SetUp();
    }
}

// The in-match menus' pause packets go through the link to net play and on to the other member: a
// pause request (an agreement on the requester and the frame) and the mirrored menu state; the
// other member's menu state comes back, its owner mark set by who sent it, not by what it claims.
TEST_F(OnlineEnd, ThePauseMenusPacketsTravelThroughTheLink) {
    PlayRoomMatch(2);
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    Gumo::SetupOnlineMatch(Gumo::kPlayRoom, 2, 0);
    Gumo::Manager manager(1, 2);
    OnlineMatch online(a.manager.get());
    online.OnMatchCreated(&manager);
    std::vector<std::vector<uint8_t>> atB;
    b.manager->SetReceiveHandler(
        [](void* context, uint32_t, const uint8_t* data, uint16_t length) {
            static_cast<std::vector<std::vector<uint8_t>>*>(context)->emplace_back(data, data + length);
        },
        &atB);
    Gumo::MatchMenuLink& link = Gumo::GetMatchMenuLink();
    ASSERT_TRUE(link.HasNetPlay());
    EXPECT_TRUE(link.IsLocallyControlled(0));
    EXPECT_FALSE(link.IsLocallyControlled(1));
    ASSERT_TRUE(link.SendPauseRequest(0, 1, 300));     // player 0 asks for player 0's pause at 300
    ASSERT_TRUE(link.SendPauseState(0, 2, true, 12));  // the cursor on item 2, decided, frame 12
    auto find = [&](uint32_t type) -> const std::vector<uint8_t>* {
        for (const auto& p : atB)
            if (p.size() >= 4 && (p[0] & 15) == type) return &p;
        return nullptr;
    };
    ASSERT_TRUE(Until([&] {
        online.Execute();
        return find(Gumo::NetPlay::kAgreement) != nullptr && find(Gumo::NetPlay::kPause) != nullptr;
    }, 30));
    const std::vector<uint8_t>& agreement = *find(Gumo::NetPlay::kAgreement);
    ASSERT_EQ(agreement.size(), 12u);
    EXPECT_EQ(bytes::Le32(agreement.data()), Gumo::NetPlay::kAgreement | (0u << 4) | (300u << 8));
    EXPECT_EQ(agreement[4], 1) << "the requester + 1";
    const std::vector<uint8_t>& pause = *find(Gumo::NetPlay::kPause);
    ASSERT_EQ(pause.size(), 8u);
    EXPECT_EQ(bytes::Le32(pause.data()), Gumo::NetPlay::kPause | (0u << 4) | (12u << 8));
    EXPECT_EQ(pause[4], 2);
    EXPECT_EQ(pause[5], 1);
    EXPECT_EQ(pause[6], 1) << "a owns the lobby";
    // b's decided menu state for player 1 (item 3), claiming to be the owner's.
    uint8_t state[8] = {};
    bytes::PutLe32(state, Gumo::NetPlay::kPause | (1u << 4) | (5u << 8));
    state[4] = 3;
    state[5] = 1;
    state[6] = 1;
    ASSERT_TRUE(b.m().SendToMember(0, state, sizeof state));
    uint32_t value = 0;
    uint8_t decided = 9, ownerFlag = 9;
    ASSERT_TRUE(Until([&] { return link.TakePauseState(&value, &decided, &ownerFlag); }, 30));
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(decided, 1);
    EXPECT_EQ(ownerFlag, 0) << "b is not the owner";
    link.ClearPauseRing();
    EXPECT_FALSE(link.TakePauseState(&value, &decided, &ownerFlag));
}

}  // namespace
}  // namespace gumo::net::testing

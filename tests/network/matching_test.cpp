// The matching module over the in-process store hub, with two to four players: the league search
// and its candidates, the room search, the member table and its order, kicks, owner migration,
// the sync barrier, the lock-step message queue, the refusal of messages a peer may not send, and
// a member leaving during a match.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "network/base64.h"
#include "network/leaderboard.h"
#include "network/ranking.h"
#include "network/message_queue.h"
#include "src/game/match/league_record.h"
#include "src/game/online/online_menu_state.h"
#include "src/system/core/bytes.h"
#include "tests/network/matching_fixture.h"

namespace gumo::net::testing {
namespace {

using Gumo::Online::RoomInfo;

class Matching : public MatchingFixture {
protected:
    // A league lobby of another player (a bare store client) at a rate and with a rule.
    uint64_t OtherLeagueLobby(const std::string& profile, int rate, int rule) {
        store::ClientConfig c;
        c.profile = profile;
        c.persona = profile;
        others_.push_back(hub_->NewClient(c));
        store::Client& o = *others_.back();
        EXPECT_TRUE(Until([&] {
            o.RunCallbacks();
            return o.IsConnected();
        }));
        uint64_t lobby = 0;
        store::CallResult<store::LobbyCreated> created;
        created.Set(&o, o.CreateLobby(store::kLobbyInvisible, 2), [&](const store::LobbyCreated& r, bool) { lobby = r.lobby; });
        EXPECT_TRUE(Until([&] {
            o.RunCallbacks();
            return lobby != 0;
        }));
        o.SetLobbyData(lobby, "PuzzleLeague", "TRUE");
        o.SetLobbyData(lobby, "PuzzleLeagueRate", std::to_string(rate));
        o.SetLobbyData(lobby, "rule", std::to_string(rule));
        Until([&] {
            o.RunCallbacks();
            return false;
        }, 3);
        return lobby;
    }
    std::vector<std::unique_ptr<store::Client>> others_;
};

TEST_F(Matching, LeagueSearchJoinsTheNearestCandidateWithAnAcceptedRule) {
    Gumo::GetLeagueRecord()->rate = 2000;
    const uint64_t far = OtherLeagueLobby("far", 2520, 0);
    const uint64_t mid = OtherLeagueLobby("mid", 2300, 0);
    const uint64_t near = OtherLeagueLobby("near", 2100, 1);
    (void)far;
    Peer& me = AddPeer("me");
    // Both rules accepted: the nearest lobby (2100) is joined; 2520 is more than 500 away. The
    // candidate's join is state 5, and the module stays busy until the lobby is entered.
    ASSERT_TRUE(me.m().SearchLeagueLobby(3));
    ASSERT_TRUE(Until([&] { return me.m().requestState() == MatchingInet_Win::kLeagueJoin; }));
    EXPECT_FALSE(me.m().IsInLobby());
    Frame();
    EXPECT_TRUE(me.m().IsBusy() || me.m().IsInLobby()) << "never idle with the join under way";
    ASSERT_TRUE(Idle(me));
    EXPECT_TRUE(me.m().IsInLobby());
    EXPECT_TRUE(me.m().IsSucceeded());
    EXPECT_EQ(me.m().GetLobbyId(), near);
    EXPECT_TRUE(me.m().IsLeagueLobby());
    // Only the classic rule (0): the nearest lobby plays fever, so 2300 is joined.
    me.m().LeaveLobby(0);
    ASSERT_TRUE(Idle(me));
    ASSERT_TRUE(me.m().SearchLeagueLobby(1));
    ASSERT_TRUE(Idle(me));
    EXPECT_EQ(me.m().GetLobbyId(), mid);
}

TEST_F(Matching, LeagueSearchWithoutAFitMakesALobbyOfAnAcceptedRule) {
    Gumo::GetLeagueRecord()->rate = 2000;
    OtherLeagueLobby("far", 2600, 1);
    OtherLeagueLobby("classic", 2050, 0);
    Peer& me = AddPeer("me");
    Gumo::ResetFeverModeSetting();
    const Gumo::FeverModeSetting fever = *Gumo::GetFeverModeSetting();
    ASSERT_TRUE(me.m().SearchLeagueLobby(2));  // fever only
    ASSERT_TRUE(Idle(me));
    ASSERT_TRUE(me.m().IsSucceeded());
    ASSERT_TRUE(me.m().IsLobbyOwner());
    store::Client& c = *me.client;
    const uint64_t lobby = me.m().GetLobbyId();
    EXPECT_EQ(c.GetLobbyData(lobby, "PuzzleLeague"), "TRUE");
    EXPECT_EQ(c.GetLobbyData(lobby, "PuzzleLeagueRate"), "2000");
    EXPECT_EQ(c.GetLobbyData(lobby, "rule"), "1");
    const std::vector<uint8_t> room = DecodeBase64(c.GetLobbyData(lobby, "roominfo"));
    ASSERT_EQ(room.size(), 76u);
    EXPECT_EQ(room[36], 1) << "fever";
    EXPECT_EQ(room[37], 2) << "two members";
    EXPECT_EQ(room[68], 1) << "the rule values' byte order of a league record";
    // The two u16 values stand byte-reversed: margin time at 62, target points at 64.
    EXPECT_EQ(room[62], fever.marginTime >> 8);
    EXPECT_EQ(room[63], fever.marginTime & 0xFF);
    EXPECT_EQ(room[64], fever.targetPoints >> 8);
    EXPECT_EQ(room[65], fever.targetPoints & 0xFF);
    EXPECT_EQ(room[0], 'm');
    EXPECT_EQ(room[2], 'e');
}

// A league list that fails (the hub connection went down before its answer) goes on to the
// candidate pick as any list does: it lists nothing, and the player hosts a league lobby once the
// store answers again, rather than searching anew.
TEST_F(Matching, AFailedLeagueListGoesOnToHostALeagueLobby) {
    Gumo::GetLeagueRecord()->rate = 2000;
    const uint64_t near = OtherLeagueLobby("near", 2050, 0);  // the list would have offered it
    Peer& me = AddPeer("me");
    ASSERT_TRUE(me.m().SearchLeagueLobby(3));
    me.client->DropConnection();
    me.client->RunCallbacks();  // the list's answer: an input/output failure
    EXPECT_EQ(me.m().requestState(), MatchingInet_Win::kLeaguePick);
    EXPECT_FALSE(me.m().IsSucceeded());
    EXPECT_EQ(me.m().GetLobbyListCount(), 0u);
    // The store comes back before the module's next step.
    for (int i = 0; i < 400 && !me.client->IsConnected(); ++i) {
        hub_->Advance();
        me.client->RunCallbacks();
    }
    ASSERT_TRUE(me.client->IsConnected());
    ASSERT_TRUE(Idle(me));
    EXPECT_TRUE(me.m().IsSucceeded());
    EXPECT_TRUE(me.m().IsLobbyOwner());
    EXPECT_TRUE(me.m().IsLeagueLobby());
    EXPECT_NE(me.m().GetLobbyId(), near);
    EXPECT_EQ(me.client->GetLobbyData(me.m().GetLobbyId(), "PuzzleLeague"), "TRUE");
}

TEST_F(Matching, RoomSearchListsRoomsOfTheRuleAndTag) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    Peer& me = AddPeer("me");
    for (auto [p, rule, tag] : {std::tuple{&a, 0, 3}, std::tuple{&b, 1, 3}, std::tuple{&c, 0, 5}}) {
        RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, static_cast<uint8_t>(rule), 4);
        room.roomTag = static_cast<uint8_t>(tag);
        room.ownerCountry = p->wrapper->GetRegionIndex();
        ASSERT_TRUE(p->m().CreateLobby(room, 0));
        ASSERT_TRUE(Idle(*p));
    }
    OtherLeagueLobby("league", 2000, 0);  // a league lobby is never a room
    ASSERT_TRUE(me.m().SearchFreeLobbies(0, 3));
    ASSERT_TRUE(Idle(me));
    ASSERT_EQ(me.m().GetLobbyListCount(), 1u);
    EXPECT_EQ(me.m().GetLobbyListEntry(0), a.m().GetLobbyId());
    RoomInfo listed{};
    ASSERT_TRUE(me.m().ReadLobbyRoomInfo(0, &listed));
    EXPECT_EQ(listed.roomTag, 3);
    EXPECT_EQ(listed.distanceClass, 0u) << "same country";
    EXPECT_FALSE(me.m().ReadLobbyRoomInfo(1, &listed));
    ASSERT_TRUE(me.m().SearchFreeLobbies(0, 0));
    ASSERT_TRUE(Idle(me));
    EXPECT_EQ(me.m().GetLobbyListCount(), 2u);
    ASSERT_TRUE(me.m().JoinLobbyAt(1));
    ASSERT_TRUE(Idle(me));
    EXPECT_EQ(me.m().GetLobbyId(), c.m().GetLobbyId());
}

TEST_F(Matching, EveryMemberKeepsTheOwnersOrderAndADepartureMovesTheLaterOnesDown) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    MakeRoom(4);
    const std::vector<uint64_t> order = Table(a);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], a.client->GetSteamID());
    ASSERT_TRUE(Until([&] { return Table(b) == order && Table(c) == order; }));
    EXPECT_EQ(b.m().GetOwnIndex(), 1u);
    EXPECT_EQ(c.m().GetOwnerIndex(), 0u);
    // Everybody's published information arrives.
    ASSERT_TRUE(Until([&] {
        for (Peer* p : {&a, &b, &c})
            for (uint32_t i = 0; i < 3; ++i)
                if (p->m().member(i).infoReceived == 0 && p->m().member(i).id != p->client->GetSteamID()) return false;
        return true;
    }));
    Gumo::Online::MemberInfo info{};
    ASSERT_TRUE(a.m().GetMemberInfo(2, &info));
    EXPECT_EQ(std::u16string(info.name), u"c");
    // The member at index 1 of 3 leaves outside a match.
    a.events.clear();
    b.m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && c.m().tableSize() == 2; }));
    EXPECT_EQ(a.events, (std::vector<std::string>{"left 1", "left 2", "joined 1"}));
    EXPECT_EQ(Table(a), (std::vector<uint64_t>{a.client->GetSteamID(), c.client->GetSteamID()}));
    EXPECT_EQ(Table(c), Table(a));
    EXPECT_EQ(c.m().GetOwnIndex(), 1u);
}

TEST_F(Matching, OnlyTheOwnersKickRemovesAMember) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    MakeRoom(3);
    const uint64_t lobby = a.m().GetLobbyId();
    // A member that is not the owner says "KICK2", or asks the hub to remove c: nobody obeys.
    const char kick2[6] = "KICK2";
    b.client->SendLobbyChatMsg(lobby, kick2, sizeof kick2);
    b.m().KickMember(2);
    EXPECT_TRUE(b.client->KickLobbyMember(lobby, c.client->GetSteamID()));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(c.stack().HasError());
    EXPECT_EQ(a.m().tableSize(), 3u);
    // The owner kicks slot 2: the member at index 2 is told and is out, the one at index 1 is not.
    a.m().KickMember(2);
    ASSERT_TRUE(Until([&] { return c.stack().HasError() && a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
    EXPECT_EQ(c.stack().entry(c.stack().top()).code, kErrorKicked);
    EXPECT_EQ(c.stack().entry(c.stack().top()).level, 4);
    EXPECT_FALSE(c.m().IsInLobby());
    EXPECT_FALSE(b.stack().HasError());
    EXPECT_FALSE(a.stack().HasError());
    // The kicked member cannot come back on its own, only when invited again.
    c.stack().PopError();
    ASSERT_TRUE(c.m().JoinLobby(lobby));
    ASSERT_TRUE(Idle(c));
    EXPECT_FALSE(c.m().IsSucceeded());
    Invite(b, c);
    ASSERT_TRUE(c.m().JoinLobby(lobby));
    ASSERT_TRUE(Idle(c));
    EXPECT_TRUE(c.m().IsSucceeded());
}

TEST_F(Matching, ARoomNumberReachesOnlyARoomOfTheChosenRuleAndAPrivateOneOnlyWhenInvited) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 1, 4);
    room.isPrivate = 1;
    ASSERT_TRUE(a.m().CreateLobby(room, 0));
    ASSERT_TRUE(Idle(a));
    const uint32_t number = static_cast<uint32_t>(a.m().GetLobbyId());
    auto joinNumber = [&](uint32_t rule) {
        EXPECT_TRUE(b.m().JoinLobbyByNumber(number, rule));
        EXPECT_TRUE(Idle(b));
        return b.m().IsSucceeded() && b.m().IsInLobby();
    };
    EXPECT_FALSE(joinNumber(1)) << "a private room, not invited";
    Invite(a, b);
    EXPECT_FALSE(joinNumber(0)) << "the classic rule asked, the room plays fever";
    EXPECT_TRUE(joinNumber(1));
    EXPECT_EQ(b.m().GetLobbyId(), a.m().GetLobbyId());
}

TEST_F(Matching, OwnershipPassesOnAndTheNewOwnerRewritesTheRoomRecord) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    MakeRoom(4);
    const uint64_t lobby = b.m().GetLobbyId();
    a.m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return b.m().IsLobbyOwner() && b.m().tableSize() == 2 && c.m().tableSize() == 2; }));
    EXPECT_EQ(c.m().GetOwnerIndex(), 0u);
    RoomInfo room{};
    ASSERT_TRUE(Until([&] {
        const std::vector<uint8_t> bytes = DecodeBase64(c.client->GetLobbyData(lobby, "roominfo"));
        if (bytes.size() != sizeof room) return false;
        std::memcpy(&room, bytes.data(), sizeof room);
        return room.title[0] == u'b';
    }));
    EXPECT_EQ(room.title[1], 0);
    EXPECT_EQ(room.memberCount, 2);
}

TEST_F(Matching, TheBarrierCompletesWhenEveryExpectedMemberIsReadyAndResetsOnADeparture) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Peer& c = AddPeer("c");
    MakeRoom(3);
    for (Peer* p : {&a, &b, &c}) p->m().syncManager().Start();
    a.m().syncManager().SendReady(1);
    b.m().syncManager().SendReady(1);
    for (int i = 0; i < 10; ++i) Frame();
    for (Peer* p : {&a, &b, &c}) EXPECT_EQ(p->m().syncManager().state(), NetworkSyncManager::kCollecting) << p->name;
    EXPECT_TRUE(c.m().syncManager().IsMemberReady(0));
    EXPECT_FALSE(c.m().syncManager().IsMemberReady(2));
    c.m().syncManager().SendReady(1);
    ASSERT_TRUE(Until([&] {
        for (Peer* p : {&a, &b, &c})
            if (p->m().syncManager().state() != NetworkSyncManager::kComplete) return false;
        return true;
    }));
    // A member leaves: back to collecting, every flag cleared.
    c.m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().syncManager().state() == NetworkSyncManager::kCollecting; }));
    EXPECT_FALSE(a.m().syncManager().IsMemberReady(0));
    EXPECT_FALSE(a.m().syncManager().IsMemberReady(1));
}

TEST_F(Matching, AReadyFlagSentBeforeTheLastMemberJoinedReachesItAtAnyFrameRate) {
    // b readies in a room for three while only a and b are there; c joins later and runs at a
    // quarter of the others' frame rate (it is stepped every fourth frame). Nobody sends its flag
    // a second time by hand: c must still learn b's flag and the barrier complete everywhere.
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 3);
    ASSERT_TRUE(a.m().CreateLobby(room, 0));
    ASSERT_TRUE(Idle(a));
    ASSERT_TRUE(b.m().JoinLobby(a.m().GetLobbyId()));
    ASSERT_TRUE(Idle(b));
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
    for (Peer* p : {&a, &b}) p->m().syncManager().Start();
    b.m().syncManager().SendReady(1);
    ASSERT_TRUE(Until([&] { return a.m().syncManager().IsMemberReady(1); }));
    Peer& c = AddPeer("c");
    ASSERT_TRUE(c.m().JoinLobby(a.m().GetLobbyId()));
    ASSERT_TRUE(Idle(c));
    c.m().syncManager().Start();
    // From here c runs slower: one frame of its own for every four of the others.
    int frame = 0;
    auto slowFrame = [&] {
        hub_->Advance();
        for (auto& p : peers_) {
            p->client->RunCallbacks();
            if (p.get() == &c && ++frame % 4 != 0) continue;
            p->wrapper->Update();
            p->m().Update();
        }
    };
    for (int i = 0; i < 400 && !c.m().syncManager().IsMemberReady(1); ++i) slowFrame();
    EXPECT_TRUE(c.m().syncManager().IsMemberReady(1)) << "the newcomer sees the early ready flag";
    a.m().syncManager().SendReady(1);
    c.m().syncManager().SendReady(1);
    bool complete = false;
    for (int i = 0; i < 600 && !complete; ++i) {
        slowFrame();
        complete = true;
        for (Peer* p : {&a, &b, &c}) complete = complete && p->m().syncManager().state() == NetworkSyncManager::kComplete;
    }
    EXPECT_TRUE(complete);
    for (Peer* p : {&a, &b, &c}) EXPECT_EQ(p->m().syncManager().member(2).reportedCount, 3) << p->name;
}

TEST_F(Matching, OnlyTheOwnerForcesTheBarrier) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    MakeRoom(3);  // room for three, two present
    for (Peer* p : {&a, &b}) p->m().syncManager().Start();
    b.m().syncManager().SendForce();  // not the owner: only b's own barrier moves
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(a.m().syncManager().forced());
    EXPECT_NE(a.m().syncManager().state(), NetworkSyncManager::kComplete);
    b.m().syncManager().ResetFlags();
    b.m().syncManager().Start();
    a.m().syncManager().SendForce();
    ASSERT_TRUE(Until([&] {
        return a.m().syncManager().state() == NetworkSyncManager::kComplete &&
               b.m().syncManager().state() == NetworkSyncManager::kComplete;
    }));
    EXPECT_EQ(b.m().syncManager().member(0).reportedCount, 2);
}

TEST_F(Matching, BarriersHoldWhenAMemberRunsSlowerAndScenesSkipFrames) {
    // Two members pass ten barriers in a row; b runs at a third of a's frame rate, and each
    // member's scene looks at its barrier on some frames only (a held queue or a busy screen
    // skips it). Every member must pass every barrier (none waits for ever on a meeting frame it
    // did not look at).
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    MakeRoom(2);
    for (Peer* p : {&a, &b}) p->m().StartQueue(0, 0);
    ASSERT_TRUE(Until([&] { return a.m().IsQueueStarted() && b.m().IsQueueStarted(); }));
    std::mt19937 rng(7);
    const uint8_t ids[] = {50, 51, 16, 18, 19, 24, 25, 26, 50, 51};
    Peer* members[] = {&a, &b};
    size_t next[2] = {0, 0};
    int frame = 0;
    for (int i = 0; i < 6000 && (next[0] < std::size(ids) || next[1] < std::size(ids)); ++i) {
        hub_->Advance();
        ++frame;
        for (int k = 0; k < 2; ++k) {
            Peer& p = *members[k];
            p.client->RunCallbacks();
            if (k == 1 && frame % 3 != 0) continue;  // b: one frame in three
            p.wrapper->Update();
            p.m().Update();
            // The scene: polls only when the queue flows, and then on one frame in four (busy
            // with a motion or a load on the others).
            if (next[k] >= std::size(ids) || !p.m().IsQueueReady() || rng() % 4 != 0) continue;
            if (p.m().Barrier(ids[next[k]])) ++next[k];
        }
    }
    EXPECT_EQ(next[0], std::size(ids));
    EXPECT_EQ(next[1], std::size(ids));
}

class QueueTest : public Matching, public ::testing::WithParamInterface<int> {};

TEST_P(QueueTest, EveryMemberSeesTheSameEntriesAndASilentMemberHoldsEveryone) {
    const int n = GetParam();
    for (int i = 0; i < n; ++i) AddPeer("p" + std::to_string(i));
    MakeRoom(static_cast<uint8_t>(n));
    for (auto& p : peers_) p->m().StartQueue(0, 0);
    ASSERT_TRUE(Until([&] {
        for (auto& p : peers_)
            if (!p->m().IsQueueStarted()) return false;
        return true;
    }));
    EXPECT_EQ(peers_[0]->m().queue()->framesPerPacket(), n == 2 ? 3u : 5u);
    std::mt19937 rng(static_cast<uint32_t>(n));
    std::vector<std::vector<std::vector<uint8_t>>> seen(peers_.size());
    const int frames = 1500, silentFrom = 1200;
    for (int frame = 0; frame < frames; ++frame) {
        for (size_t i = 0; i < peers_.size(); ++i) {
            MatchingInet_Win& m = peers_[i]->m();
            if (i + 1 == peers_.size() && frame == silentFrom) m.SuspendQueue();
            uint8_t* e = m.GetLocalEntry();
            if (e != nullptr && rng() % 4 == 0) {
                const uint32_t used = rng() % 65;
                std::memset(e, 0, 64);
                for (uint32_t k = 0; k < used; ++k) e[k] = static_cast<uint8_t>(rng());
            }
        }
        Frame();
        for (size_t i = 0; i < peers_.size(); ++i) {
            MatchingInet_Win& m = peers_[i]->m();
            const uint32_t f = m.GetLocalFrame();
            std::vector<uint8_t> row;
            for (uint32_t member = 0; member < peers_.size(); ++member) {
                const uint8_t* e = m.GetMemberEntry(member);
                ASSERT_NE(e, nullptr);
                row.insert(row.end(), e, e + 64);
            }
            if (seen[i].size() <= f) seen[i].resize(f + 1);
            seen[i][f] = row;
        }
    }
    // The silent member stopped at its frame; the others are held a few frames later.
    const uint32_t last = peers_.back()->m().GetLocalFrame();
    for (size_t i = 0; i + 1 < peers_.size(); ++i) {
        EXPECT_FALSE(peers_[i]->m().IsQueueReady()) << i;
        EXPECT_LT(peers_[i]->m().GetLocalFrame(), last + 20) << i;
        EXPECT_GT(peers_[i]->m().GetLocalFrame(), 1000u) << i;
    }
    for (size_t i = 1; i < peers_.size(); ++i) {
        const size_t common = std::min(seen[0].size(), seen[i].size());
        for (size_t f = 0; f < common; ++f) ASSERT_EQ(seen[0][f], seen[i][f]) << "peer " << i << " frame " << f;
    }
    // Byte 0 agreement: each member passes the barrier in the same frame.
    for (auto& p : peers_) p->m().ResumeQueue();
    std::vector<uint32_t> passedAt(peers_.size(), 0);
    ASSERT_TRUE(Until([&] {
        bool all = true;
        for (size_t i = 0; i < peers_.size(); ++i) {
            if (passedAt[i] == 0 && peers_[i]->m().Barrier(16)) passedAt[i] = peers_[i]->m().GetLocalFrame();
            all = all && passedAt[i] != 0;
        }
        return all;
    }));
    for (size_t i = 1; i < peers_.size(); ++i) EXPECT_EQ(passedAt[i], passedAt[0]);
    // The owner-led command: every member succeeds, none before the owner has seen everybody.
    std::vector<bool> agreed(peers_.size(), false);
    ASSERT_TRUE(Until([&] {
        bool all = true;
        for (size_t i = 0; i < peers_.size(); ++i) {
            if (!agreed[i]) agreed[i] = peers_[i]->m().SyncCommand(7);
            all = all && agreed[i];
        }
        return all;
    }));
}

INSTANTIATE_TEST_SUITE_P(Members, QueueTest, ::testing::Values(2, 3, 4));

TEST_F(Matching, MessagesAPeerMayNotSendAreRefused) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    MakeRoom(2);
    int received = 0;
    a.m().SetReceiveCallback([](void* c, uint32_t, const uint8_t*, uint16_t) { ++*static_cast<int*>(c); }, &received);
    // A user outside the lobby: its game data is dropped.
    store::ClientConfig cfg;
    cfg.profile = "stranger";
    auto stranger = hub_->NewClient(cfg);
    const uint8_t game[6] = {0, 0, 2, 0, 1, 2};
    stranger->SendP2PPacket(a.client->GetSteamID(), game, sizeof game, store::kSendReliable);
    // A member's packet with two messages, the second running past the end: the first counts.
    const uint8_t twoMessages[14] = {0, 0, 2, 0, 1, 2, 0, 0, 9, 0, 1, 2, 3, 4};
    b.client->SendP2PPacket(a.client->GetSteamID(), twoMessages, sizeof twoMessages, store::kSendReliable);
    // A ready state that names another member is refused; the member's own is taken.
    uint8_t ready[24] = {5, 0, 20, 0};
    bytes::PutLe64(ready + 8, a.client->GetSteamID());
    ready[16] = 1;
    ready[17] = 1;
    ready[18] = 1;
    b.client->SendP2PPacket(a.client->GetSteamID(), ready, sizeof ready, store::kSendReliable);
    for (int i = 0; i < 10; ++i) {
        stranger->RunCallbacks();
        Frame();
    }
    EXPECT_EQ(received, 1);
    EXPECT_EQ(a.m().CountReadyMembers(), 0u);
    b.m().SetReadyState(1, 1);
    ASSERT_TRUE(Until([&] { return a.m().CountReadyMembers() == 1; }));
    EXPECT_EQ(a.m().CountReadyFlags(), 1u);
    // A sync message from a member counts only for that member's own entry; a force from a member
    // who is not the owner counts for nothing.
    const uint8_t force[8] = {6, 0, 4, 0, 3, 0, 0, 0};
    b.client->SendP2PPacket(a.client->GetSteamID(), force, sizeof force, store::kSendReliable);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(a.m().syncManager().forced());
}

TEST_F(Matching, AProfileMessageIsAnsweredOnceAndBroughtIntoRange) {
    Peer& a = AddPeer("a");
    Peer& b = AddPeer("b");
    MakeRoom(2);
    // Forget what b published, so that a answers b's profile.
    std::vector<std::string> answers;
    uint8_t profile[4 + 68] = {7, 0, 68, 0, 2 /* big-endian sender */};
    Gumo::Online::MemberInfo info{};
    info.name[0] = u'x';
    for (int i = 1; i < 18; ++i) info.name[i] = u'y';  // no terminator
    info.character = 99;
    info.leagueRank = 40;
    info.rate = 0xD007;  // 2000, byte-reversed
    std::memcpy(profile + 8, &info, sizeof info);
    // A profile of the wrong length is dropped.
    uint8_t shortProfile[4 + 67] = {7, 0, 67, 0};
    b.client->SendP2PPacket(a.client->GetSteamID(), shortProfile, sizeof shortProfile, store::kSendReliable);
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_TRUE(Until([&] { return a.m().member(1).infoReceived != 0; }));  // "userdata" first
    const_cast<MatchingInet_Win::MemberEntry&>(a.m().member(1)).infoReceived = 0;
    a.events.clear();
    b.client->SendP2PPacket(a.client->GetSteamID(), profile, sizeof profile, store::kSendReliable);
    ASSERT_TRUE(Until([&] { return a.m().member(1).infoReceived != 0; }));
    const Gumo::Online::MemberInfo& got = a.m().member(1).info;
    EXPECT_EQ(got.rate, 2000);
    EXPECT_EQ(got.character, 0);
    EXPECT_EQ(got.leagueRank, 15);
    EXPECT_EQ(got.name[17], 0);
    EXPECT_EQ(a.events, (std::vector<std::string>{"info 1"}));
}

TEST_F(Matching, AMemberLeavingDuringALeagueMatchEndsItWithTheCreditForTheOneWhoStays) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();
    league->rate = 2000;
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
    EXPECT_NE(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    league->abandonCounter = 3;
    // b's game goes away during the match.
    b.manager.reset();
    b.client->DropConnection();
    ASSERT_TRUE(Until([&] { return a.stack().HasError(); }));
    EXPECT_EQ(a.stack().entry(a.stack().top()).code, kErrorConnectionLost);
    EXPECT_EQ(a.stack().entry(a.stack().top()).level, 2);
    EXPECT_EQ(league->rate, 2032) << "the one who stays is credited with the win";
    EXPECT_NE(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon, 0);
    EXPECT_EQ(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    EXPECT_EQ(league->abandonCounter, 2);
}

// The hub goes down in the middle of a league match: each player loses its own link to the hub
// (the service's loss, not the other player's). Nobody is credited; before, both players gained
// the win's 32 points in their saves while the boards could not follow.
TEST_F(Matching, AHubOutageDuringALeagueMatchCreditsNobody) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();  // one record for both players here
    league->rate = 2000;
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
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    hub_->SetDown(true);
    ASSERT_TRUE(Until([&] { return a.stack().HasError() && b.stack().HasError(); }));
    for (Peer* p : {&a, &b}) EXPECT_EQ(p->stack().entry(p->stack().top()).code, kErrorConnectionLost) << p->name;
    EXPECT_EQ(league->rate, 2000);
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon, 0);
    EXPECT_EQ(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
}

// A player cuts his own link while the other stays: the hub tells the one who stayed, who is
// credited; the one who cut is not.
TEST_F(Matching, APlayerWhoCutsHisOwnLinkIsNotCredited) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();
    league->rate = 2000;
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
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    // Only b's record is watched here (the two players share one in this process): a stops
    // counting before b cuts.
    a.manager->SetRoomMode();
    b.client->DropConnection();
    ASSERT_TRUE(Until([&] { return b.stack().HasError(); }));
    EXPECT_EQ(b.stack().entry(b.stack().top()).code, kErrorConnectionLost);
    EXPECT_EQ(league->rate, 2000) << "the one who cut his link gains nothing";
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon, 0);
    EXPECT_EQ(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    // a, still connected, hears from the hub that b left.
    ASSERT_TRUE(Until([&] { return a.m().HasMemberDeparted(); }));
}

// The credit reaches the boards too: the network error screen leaves the lobby at once, before
// the result's rate upload, and the upload still follows (the save held 2032 while the
// hometown's board never heard of it).
TEST_F(Matching, TheCreditForTheOneWhoStaysIsUploadedAfterTheLobbyIsLeft) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    SetSteamWrapper(a.wrapper.get());  // the ranking module uploads through the process's wrapper
    Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();
    league->rate = 2000;
    Gumo::Online::SetRecordHometown(league, 12);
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
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    b.manager.reset();
    b.client->DropConnection();
    ASSERT_TRUE(Until([&] { return a.stack().HasError(); }));
    ASSERT_EQ(league->rate, 2032);
    a.m().LeaveLobby(0);  // as the error screen does
    ASSERT_TRUE(Until([&] { return !a.m().IsBusy() && !a.manager->GetRanking()->IsBusy(); }, 600));
    for (int area : {0, 12}) {
        SCOPED_TRACE(area);
        CSteamLeaderboard* board = a.wrapper->GetAreaLeaderboard(area);
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(Until([&] { return board->state() == kBoardIdle; }));
        ASSERT_TRUE(board->DownloadOwnEntry());
        ASSERT_TRUE(Until([&] { return board->state() == kBoardIdle || board->state() == kBoardFailed; }));
        ASSERT_EQ(board->entryCount(), 1);
        EXPECT_EQ(board->entry(0).score, 2032);
    }
}

TEST_F(Matching, AMemberLeavingALeagueStartBeforeItsPlayCreditsTheOneWhoStays) {
    // The league mark is set and saved as the queue starts; the first round never began: the
    // guest's game goes away in character select. The owner, told by the hub, is credited as in
    // a match under way.
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::LeagueRecord* league = Gumo::GetLeagueRecord();
    league->rate = 2000;
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 2);
    Gumo::Online::SwapRoomInfoValues(&room, 1);
    ASSERT_TRUE(a.m().CreateLobby(room, 1));
    ASSERT_TRUE(Idle(a));
    Invite(a, b);
    ASSERT_TRUE(b.m().JoinLobby(a.m().GetLobbyId()));
    ASSERT_TRUE(Idle(b));
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
    a.manager->SetLeagueMode();
    a.m().StartQueue(1, 0);
    EXPECT_NE(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0) << "marked at the queue start";
    EXPECT_FALSE(a.m().IsLeagueFlagSet()) << "not met yet";
    b.manager->SetLeagueMode();
    b.m().StartQueue(1, 0);
    ASSERT_TRUE(Until([&] { return a.m().IsLeagueFlagSet() && b.m().IsLeagueFlagSet(); }));
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = 0;
    Gumo::SetPlayerSetting(0, self);
    league->abandonCounter = 3;
    b.manager.reset();
    b.client->DropConnection();
    ASSERT_TRUE(Until([&] { return a.stack().HasError(); }));
    EXPECT_EQ(a.stack().entry(a.stack().top()).code, kErrorConnectionLost);
    EXPECT_EQ(league->rate, 2032);
    EXPECT_NE(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagSetWon, 0);
    EXPECT_EQ(league->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
    EXPECT_EQ(league->abandonCounter, 2);
}

TEST_F(Matching, AfterARoomMatchIsReportedAMemberMayLeave) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 2);
    ASSERT_TRUE(a.m().CreateLobby(room, 0));
    ASSERT_TRUE(Idle(a));
    ASSERT_TRUE(b.m().JoinLobby(a.m().GetLobbyId()));
    ASSERT_TRUE(Idle(b));
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
    for (Peer* p : {&a, &b}) {
        p->manager->SetRoomMode();
        p->m().StartQueue(0, 0);
    }
    ASSERT_TRUE(Until([&] { return a.m().IsQueueStarted() && b.m().IsQueueStarted(); }));
    EXPECT_TRUE(a.m().IsRoomFlagSet());
    Gumo::PlayerSettingRecord self = *Gumo::GetPlayerSetting(0);
    self.flags = Gumo::kFlagSetWon;
    Gumo::SetPlayerSetting(0, self);
    const Gumo::LeagueRecord before = *Gumo::GetLeagueRecord();
    a.manager->ReportMatchResult(1, 0, 0);
    ASSERT_TRUE(Idle(a));
    EXPECT_EQ(Gumo::GetLeagueRecord()->roomCount, before.roomCount + 1);
    EXPECT_EQ(Gumo::GetLeagueRecord()->roomWins, before.roomWins + 1);
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, before.rate) << "a room match leaves the rating alone";
    b.m().LeaveLobby(0);
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 1; }));
    EXPECT_FALSE(a.stack().HasError());
}

TEST_F(Matching, ALeagueStartTheOwnerAbandonsNeverCountsForTheGuest) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 2);
    ASSERT_TRUE(a.m().CreateLobby(room, 1));
    ASSERT_TRUE(Idle(a));
    Invite(a, b);
    ASSERT_TRUE(b.m().JoinLobby(a.m().GetLobbyId()));
    ASSERT_TRUE(Idle(b));
    ASSERT_TRUE(Until([&] { return a.m().tableSize() == 2 && b.m().tableSize() == 2; }));
    // The owner starts and stops again before the guest's queue answers.
    a.manager->SetLeagueMode();
    a.m().StartQueue(1, 0);
    Frame();
    a.m().StopQueue();
    a.manager->ReportMatchResult(0, 0, 1);
    for (int i = 0; i < 5; ++i) Frame();
    b.manager->SetLeagueMode();
    b.m().StartQueue(1, 0);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_FALSE(b.m().IsQueueStarted());
    EXPECT_FALSE(b.m().IsLeagueFlagSet());
    EXPECT_NE(Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress, 0)
        << "the guest's league match is under way from its queue start";
    // The guest's time-out then declares the connection lost. The owner is still in the lobby:
    // no win, no points; the mark goes.
    const uint16_t rate = Gumo::GetLeagueRecord()->rate;
    b.manager->HandleConnectionLost();
    EXPECT_EQ(Gumo::GetLeagueRecord()->rate, rate);
    EXPECT_EQ(Gumo::GetLeagueRecord()->leagueFlags & Gumo::kLeagueMatchInProgress, 0);
}

TEST_F(Matching, ARefusedJoinEndsTheRequestAsFailed) {
    Peer& a = AddPeer("a");
    AddPeer("b");
    MakeRoom(2);
    Peer& c = AddPeer("c");
    ASSERT_TRUE(c.m().JoinLobby(a.m().GetLobbyId()));  // the room is full
    ASSERT_TRUE(Idle(c));
    EXPECT_FALSE(c.m().IsSucceeded());
    EXPECT_FALSE(c.m().IsInLobby());
    ASSERT_TRUE(c.m().JoinLobby(store::MakeId(1, 8, 0, 12345)));  // no such lobby
    ASSERT_TRUE(Idle(c));
    EXPECT_FALSE(c.m().IsSucceeded());
}

}  // namespace
}  // namespace gumo::net::testing

namespace gumo::net::testing {
namespace {

TEST(Base64, MatchesTheRfcVectors) {
    const std::pair<std::string, std::string> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, text] : vectors) {
        EXPECT_EQ(EncodeBase64(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), text);
        const std::vector<uint8_t> back = DecodeBase64(text);
        EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    }
    // Decoding stops at the first character outside the alphabet; the capacity is never passed.
    const std::vector<uint8_t> cut = DecodeBase64("Zm9v!Zm9v");
    EXPECT_EQ(std::string(cut.begin(), cut.end()), "foo");
    uint8_t small[2] = {7, 7};
    size_t n = 0;
    EXPECT_FALSE(DecodeBase64Into("Zm9v", small, sizeof small, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(small[0], 7);
}

// A queue of two members whose messages are recorded as they would go out.
class RecordingMatching : public BaseMatching {
public:
    bool IsBusy() const override { return false; }
    bool IsSucceeded() const override { return true; }
    void Start() override {}
    void Terminate() override {}
    uint32_t GetOwnIndex() const override { return 0; }
    uint32_t GetMemberCount() const override { return 2; }
    void LeaveLobby(uint8_t) override {}
    bool SendPacketToAll(const uint8_t* m, uint32_t n) override {
        sent.emplace_back(m, m + n);
        return true;
    }
    bool SendPacket(uint32_t, const uint8_t* m, uint32_t n) override { return SendPacketToAll(m, n); }
    std::vector<std::vector<uint8_t>> sent;
};

TEST(MessageQueue, MessagesFollowTheirFormat) {
    RecordingMatching m;
    m.StartQueue(0, 0);
    m.queue()->Update();  // initialise
    m.queue()->Update();  // handshake: asks member 1
    ASSERT_EQ(m.sent.size(), 1u);
    EXPECT_EQ(m.sent[0], (std::vector<uint8_t>{1, 0, 2, 0, 1, 1}));
    const uint8_t hello[2] = {3, 0};
    ASSERT_TRUE(m.queue()->Receive(1, 1, hello, 2));
    m.queue()->Update();  // both heard: running, and the first (empty) message goes out
    ASSERT_TRUE(m.IsQueueStarted());
    EXPECT_EQ(m.queue()->framesPerPacket(), 3u);
    m.sent.clear();
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) m.queue()->Update();
    };
    // Three frames of the same non-empty entry: one entry for all three.
    frames(1);
    ASSERT_EQ(m.sent.size(), 1u);
    EXPECT_EQ(m.sent[0], (std::vector<uint8_t>{3, 0, 0, 0})) << "the first message: empty input";
    uint8_t* e = m.GetLocalEntry();
    e[0] = 0x11;
    e[2] = 0x22;
    // The member sends its first message too, so the frames move on.
    const uint8_t nothing[1] = {};
    ASSERT_TRUE(m.queue()->Receive(1, 3, nothing, 0));
    ASSERT_TRUE(m.queue()->Receive(1, 3, nothing, 0));
    ASSERT_TRUE(m.queue()->Receive(1, 3, nothing, 0));
    frames(3);
    ASSERT_EQ(m.sent.size(), 2u);
    EXPECT_EQ(m.sent[1], (std::vector<uint8_t>{3, 0, 3, 0, 0x11, 0, 0x22}));
    // Unchanged for three more frames: no payload.
    frames(3);
    ASSERT_EQ(m.sent.size(), 3u);
    EXPECT_EQ(m.sent[2], (std::vector<uint8_t>{4, 0, 0, 0}));
    // A change within the packet: every entry, cut to the longest used length.
    e = m.GetLocalEntry();
    e[0] = 0x33;
    frames(1);
    e = m.GetLocalEntry();
    e[1] = 0x44;
    frames(2);
    ASSERT_EQ(m.sent.size(), 4u);
    EXPECT_EQ(m.sent[3], (std::vector<uint8_t>{2, 0, 9, 0, 0x33, 0, 0x22, 0x33, 0x44, 0x22, 0x33, 0x44, 0x22}));
    // A frames message that does not fit 64-byte entries, or comes from outside the queue, is refused.
    const uint8_t big[200] = {};
    EXPECT_FALSE(m.queue()->Receive(1, 2, big, 195));
    EXPECT_FALSE(m.queue()->Receive(1, 3, big, 65));
    EXPECT_FALSE(m.queue()->Receive(1, 4, big, 1));
    EXPECT_FALSE(m.queue()->Receive(2, 3, big, 0));
    EXPECT_FALSE(m.queue()->Receive(0, 3, big, 0)) << "the own member's messages are its echo";
}

}  // namespace

namespace link_level {

// The probes' clock: ten milliseconds a hub tick (one frame of the fixture).
store::InProcessHub* g_clockHub = nullptr;
uint32_t HubMicroseconds() { return g_clockHub != nullptr ? static_cast<uint32_t>(g_clockHub->Now() * 10000) : 0; }

class LinkLevel : public Matching {
protected:
    void TearDown() override {
        g_clockHub = nullptr;
        Matching::TearDown();
    }
    // A room of two whose hub holds every unreliable packet `delay` ticks on its way: a probe and
    // its answer are held `delay` ticks each, so a round trip takes 2 * delay ticks (two ticks,
    // the way to the hub and back out, without a delay).
    void TwoInARoom(int delay) {
        faults_.delayTicks = delay;
        hub_ = std::make_unique<store::InProcessHub>(faults_);
        g_clockHub = hub_.get();
        AddPeer("a");
        AddPeer("b");
        MakeRoom(2);
        for (auto& p : peers_) p->m().SetLatencyClock(&HubMicroseconds);
    }
};

// The level is the signal level of the round trip: 2d ticks of 10 ms. Below 150 ms four bars,
// below 200 ms three, below 450 ms two, else one; nothing is shown before the ring holds eight
// samples (probes go every 10 frames).
TEST_F(LinkLevel, FollowsTheRoundTripOfTheProbes) {
    struct Case {
        int delay;
        uint32_t level;
    };
    for (const Case c : {Case{2, 4}, Case{8, 3}, Case{15, 2}, Case{30, 1}}) {
        SCOPED_TRACE(c.delay);
        TwoInARoom(c.delay);
        Peer& a = *peers_[0];
        Peer& b = *peers_[1];
        EXPECT_EQ(a.m().GetLinkLevel(), 0u) << "nothing measured yet";
        for (int i = 0; i < 70; ++i) Frame();
        EXPECT_EQ(a.m().GetLinkLevel(), 0u) << "fewer than eight samples after 70 frames";
        ASSERT_TRUE(Until([&] { return a.m().GetLinkLevel() != 0 && b.m().GetLinkLevel() != 0; }, 400));
        const uint32_t roundTrip = static_cast<uint32_t>(2 * c.delay) * 10000;
        EXPECT_GE(a.m().GetMemberLatency(1), roundTrip);
        EXPECT_LE(a.m().GetMemberLatency(1), roundTrip + 10000);
        EXPECT_EQ(a.m().GetMemberLatency(0), 0u) << "the own member is never measured";
        EXPECT_EQ(a.m().GetLinkLevel(), c.level);
        EXPECT_EQ(b.m().GetLinkLevel(), c.level);
        // The other member leaves: nobody is measured any more.
        b.m().LeaveLobby(0);
        ASSERT_TRUE(Until([&] { return a.m().GetMemberCount() == 1; }));
        EXPECT_EQ(a.m().GetLinkLevel(), 0u);
        TearDown();
        SetUp();
    }
}

// A probe is answered with the prober's own clock value, so that the two clocks need not agree; a
// malformed one (another length) is dropped.
TEST_F(LinkLevel, AnswersCarryTheProbersClockAndMalformedProbesAreDropped) {
    TwoInARoom(0);
    Peer& a = *peers_[0];
    Peer& b = *peers_[1];
    b.m().SetLatencyClock([] { return 123456789u; });  // b's clock is somewhere else entirely
    ASSERT_TRUE(Until([&] { return a.m().GetLinkLevel() != 0; }, 200));
    EXPECT_GE(a.m().GetMemberLatency(1), 20000u) << "two ticks whatever b's clock says";
    EXPECT_LE(a.m().GetMemberLatency(1), 30000u);
    EXPECT_EQ(b.m().GetMemberLatency(0), 0u) << "b's clock stands still: every sample of its own is 0";
    // An answer of another length is no answer: had a taken this one (sent at clock 0), its
    // sample would be the whole time since the hub started.
    for (int i = 0; i < 200; ++i) Frame();
    uint8_t bad[4 + 6] = {BaseMatching::kLatencyProbe, 0, 6, 0, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(b.m().SendPacketUnreliable(0, bad, sizeof bad));
        Frame();
    }
    EXPECT_GE(a.m().GetMemberLatency(1), 20000u);
    EXPECT_LE(a.m().GetMemberLatency(1), 30000u);
}

}  // namespace link_level

}  // namespace gumo::net::testing

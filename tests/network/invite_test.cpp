// The invitation follower over the in-process store hub: an invitation accepted while the player
// sits in another room, one to a full room, one while another is being followed, and the
// hand-over of the running scene.
#include <gtest/gtest.h>

#include "network/invite_checker.h"
#include "network/steam_wrapper.h"
#include "src/system/core/task.h"
#include "tests/network/matching_fixture.h"

namespace gumo::net::testing {
namespace {

class Invitation : public MatchingFixture {
protected:
    void SetUp() override {
        MatchingFixture::SetUp();
        gumo::TaskManager::Init();
    }
    void TearDown() override {
        SetInvitationHandler(nullptr);
        delete GetInviteChecker();
        gumo::TaskManager::Term();
        MatchingFixture::TearDown();
    }
    // Follows invitations in the session of peer p; scenes asked for are noted.
    void Follow(Peer& p) {
        InviteFollowerHooks hooks;
        hooks.manager = p.manager.get();
        hooks.requestScene = [this](uint32_t scene) { scenes.push_back(scene); };
        hooks.fadeToBlack = [this](uint16_t) { return ++fadeFrames % 4 == 0; };
        InstallInvitationFollower(hooks);
    }
    Gumo::Online::RoomInfo Room(uint8_t limit) {
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, 0, limit);
        return room;
    }
    // Frames with the follower's step until it has ended.
    bool RunFollower() {
        return Until([&] {
            if (NetworkInviteCheckerTask* t = GetInviteChecker()) {
                if (t->state() == 1) t->BeginJoin();
                t->Update();
                if (t->IsKilled()) delete t;
            }
            return GetInviteChecker() == nullptr;
        }, 600);
    }
    std::vector<uint32_t> scenes;
    int fadeFrames = 0;
};

TEST_F(Invitation, LeavesTheRoomThePlayerIsInAndOpensTheInvitedOne) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    ASSERT_TRUE(a.m().CreateLobby(Room(4), 0));
    ASSERT_TRUE(b.m().CreateLobby(Room(4), 0));
    ASSERT_TRUE(Idle(a) && Idle(b));
    const uint64_t own = a.m().GetLobbyId(), invited = b.m().GetLobbyId();
    Follow(a);
    ASSERT_TRUE(b.client->InviteUserToLobby(invited, a.client->GetSteamID()));
    ASSERT_TRUE(Until([&] { return GetInviteChecker() != nullptr; }));
    EXPECT_FALSE(IsLobbyInvitePending()) << "state 0: not yet waiting";
    GetInviteChecker()->Update();
    EXPECT_TRUE(IsLobbyInvitePending());
    GetInviteChecker()->BeginJoin();
    EXPECT_FALSE(IsLobbyInvitePending());
    EXPECT_EQ(Gumo::GetGameSetting()->gameType, 0xFFFFFFFFu);
    ASSERT_TRUE(RunFollower());
    EXPECT_EQ(scenes, (std::vector<uint32_t>{NetworkInviteCheckerTask::kSceneRoomWaiting}));
    EXPECT_EQ(a.m().GetLobbyId(), invited);
    EXPECT_NE(a.m().GetLobbyId(), own);
    EXPECT_EQ(a.manager->GetMatchingInet()->GetMatchMode(), BaseMatchingInet::kRoomMatch);
}

TEST_F(Invitation, AFullRoomLeadsToTheNetworkTopMenu) {
    Peer& a = AddPeer("a", true);
    Peer& b = AddPeer("b", true);
    Peer& c = AddPeer("c", true);
    ASSERT_TRUE(b.m().CreateLobby(Room(2), 0));
    ASSERT_TRUE(Idle(b));
    ASSERT_TRUE(c.m().JoinLobby(b.m().GetLobbyId()));
    ASSERT_TRUE(Idle(c));
    Follow(a);
    ASSERT_TRUE(b.client->InviteUserToLobby(b.m().GetLobbyId(), a.client->GetSteamID()));
    ASSERT_TRUE(Until([&] { return GetInviteChecker() != nullptr; }));
    // A second invitation while the first is followed is dropped.
    NetworkInviteCheckerTask* first = GetInviteChecker();
    ASSERT_TRUE(c.client->InviteUserToLobby(b.m().GetLobbyId(), a.client->GetSteamID()));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(GetInviteChecker(), first);
    ASSERT_TRUE(RunFollower());
    EXPECT_EQ(scenes, (std::vector<uint32_t>{NetworkInviteCheckerTask::kSceneNetworkTop}));
    EXPECT_FALSE(a.m().IsInLobby());
}

TEST_F(Invitation, LeavingTheLobbyWaitsForAnIdleSession) {
    Peer& a = AddPeer("a", true);
    EXPECT_TRUE(LeaveLobbyIfJoined(a.manager.get())) << "in no lobby";
    ASSERT_TRUE(a.m().CreateLobby(Room(2), 0));
    EXPECT_FALSE(LeaveLobbyIfJoined(a.manager.get())) << "the session is busy";
    ASSERT_TRUE(Idle(a));
    EXPECT_FALSE(LeaveLobbyIfJoined(a.manager.get())) << "leaving";
    ASSERT_TRUE(Until([&] { return LeaveLobbyIfJoined(a.manager.get()); }));
    EXPECT_FALSE(a.m().IsInLobby());
}

}  // namespace
}  // namespace gumo::net::testing

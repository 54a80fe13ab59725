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

// A friend's invitation is put to the player first: the question names the inviter and the
// room's number; a no drops it (the player stays where it is, the inviter's room is untouched), a
// yes follows it into the room. Another invitation while one is asked about is dropped.
TEST_F(Invitation, AFriendsInvitationIsAskedAboutBeforeItIsFollowed) {
    Peer& a = AddPeer("alice", true);
    Peer& b = AddPeer("bob", true);
    Peer& c = AddPeer("carol", true);
    SetSteamWrapper(a.wrapper.get());
    ASSERT_TRUE(b.m().CreateLobby(Room(4), 0));
    ASSERT_TRUE(c.m().CreateLobby(Room(4), 0));
    ASSERT_TRUE(Idle(b) && Idle(c));
    const uint64_t room = b.m().GetLobbyId();
    std::vector<InvitationQuestion> asked;
    std::function<void(bool)> answer;
    InviteFollowerHooks hooks;
    hooks.manager = a.manager.get();
    hooks.requestScene = [this](uint32_t scene) { scenes.push_back(scene); };
    hooks.askInvitation = [&](const InvitationQuestion& q, std::function<void(bool)> reply) {
        asked.push_back(q);
        answer = std::move(reply);
    };
    InstallInvitationFollower(hooks);

    ASSERT_TRUE(b.client->InviteUserToLobby(room, a.client->GetSteamID()));
    ASSERT_TRUE(Until([&] { return !asked.empty(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].lobby, room);
    EXPECT_EQ(asked[0].friendId, b.client->GetSteamID());
    EXPECT_EQ(asked[0].inviter, "bob");
    EXPECT_EQ(asked[0].roomNumber, static_cast<uint32_t>(room & 0xFFFFFFFFu));
    EXPECT_TRUE(IsInvitationAsked());
    EXPECT_EQ(GetInviteChecker(), nullptr) << "nothing is followed before the player answers";
    EXPECT_FALSE(IsLobbyInvitePending()) << "the running scene is not asked to let go";

    // Carol's invitation while Bob's is asked about is dropped.
    ASSERT_TRUE(c.client->InviteUserToLobby(c.m().GetLobbyId(), a.client->GetSteamID()));
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(asked.size(), 1u);

    answer(false);
    EXPECT_FALSE(IsInvitationAsked());
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(GetInviteChecker(), nullptr) << "declined";
    EXPECT_TRUE(scenes.empty());
    EXPECT_FALSE(a.m().IsInLobby());
    EXPECT_EQ(b.m().GetLobbyId(), room) << "the inviter stays in its room";
    answer(true);
    EXPECT_EQ(GetInviteChecker(), nullptr) << "a second answer to one question does nothing";

    // Asked again, the player joins.
    ASSERT_TRUE(b.client->InviteUserToLobby(room, a.client->GetSteamID()));
    ASSERT_TRUE(Until([&] { return asked.size() == 2; }));
    answer(true);
    ASSERT_NE(GetInviteChecker(), nullptr);
    EXPECT_FALSE(IsInvitationAsked());
    ASSERT_TRUE(RunFollower());
    EXPECT_EQ(scenes, (std::vector<uint32_t>{NetworkInviteCheckerTask::kSceneRoomWaiting}));
    EXPECT_EQ(a.m().GetLobbyId(), room);
}

// An invitation on the command line was accepted outside the game: it is followed without a question.
TEST_F(Invitation, TheCommandLinesInvitationIsNotAskedAbout) {
    Peer& a = AddPeer("alice", true);
    Peer& b = AddPeer("bob", true);
    SetSteamWrapper(a.wrapper.get());
    ASSERT_TRUE(b.m().CreateLobby(Room(4), 0));
    ASSERT_TRUE(Idle(b));
    int asked = 0;
    InviteFollowerHooks hooks;
    hooks.manager = a.manager.get();
    hooks.requestScene = [this](uint32_t scene) { scenes.push_back(scene); };
    hooks.askInvitation = [&](const InvitationQuestion&, std::function<void(bool)>) { ++asked; };
    InstallInvitationFollower(hooks);
    JoinLobbyFromCommandLine(b.m().GetLobbyId());
    ASSERT_NE(GetInviteChecker(), nullptr);
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(RunFollower());
    EXPECT_EQ(scenes, (std::vector<uint32_t>{NetworkInviteCheckerTask::kSceneRoomWaiting}));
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

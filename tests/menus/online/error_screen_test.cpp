// The network error scene by error kind: the message's path (back, leave the lobby, shut the
// session down), where it closes to, and what it asks of the online services on the way.
#include <gtest/gtest.h>

#include "src/system/core/scene.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

class ErrorScreenTest : public OnlineFixture {
protected:
    // Opens scene 23 for an error kind, with a session running (and a lobby joined when asked).
    void Open(uint32_t kind, bool lobby) {
        link.active = true;
        link.inLobby = lobby;
        link.pendingKind = kind;
        SceneSwitcher::Start(kSceneNetworkError);
        StepUntil([this] { return Root() != nullptr; }, 10);
    }
    void StepRoot(int n) {
        for (int i = 0; i < n; ++i) {
            Root();
            Step();
        }
    }
    void PressOk() {
        Root();
        in.Press(kButtonA);
        Step();
        in.Release(kButtonA);
    }
    // The scene the screen switched to (31 while it stays).
    uint32_t Closed() {
        const uint32_t requested = SceneSwitcher::GetRequestedScene();
        return SceneSwitcher::GetCurrentScene() != kSceneNetworkError ? SceneSwitcher::GetCurrentScene() : requested;
    }
};

struct Flow {
    uint32_t kind;
    uint32_t scene;  // where OK, OK leads
    int stops, leaves, pops, reports;
};

TEST_F(ErrorScreenTest, EveryKindLeavesByItsPath) {
    const Flow flows[] = {
        // shut down: OK stops the session, OK again goes to the main menu; the stack goes with it
        {0, kSceneMainMenu, 1, 0, 0, 0},
        {2, kSceneMainMenu, 1, 0, 0, 0},
        {4, kSceneMainMenu, 1, 0, 0, 0},
        // leave the lobby: the interrupted match is closed without result, then the top menu
        {1, kSceneNetworkTop, 0, 1, 1, 1},
        {12, kSceneNetworkTop, 0, 1, 1, 1},
        // back: the top menu (removed from a room: the room list)
        {3, kSceneNetworkTop, 0, 0, 1, 0},
        {5, kSceneNetworkTop, 0, 0, 1, 0},
        {6, kSceneNetworkTop, 0, 0, 1, 0},
        {7, kSceneNetworkTop, 0, 0, 1, 0},
        {8, kSceneNetworkTop, 0, 0, 1, 0},
        {9, kSceneNetworkTop, 0, 0, 1, 0},
        {10, kSceneNetworkTop, 0, 0, 1, 0},
        {11, kSceneClubRoomList, 0, 0, 1, 0},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.kind);
        link = FakeOnlineLink{};
        Open(f.kind, false);
        StepRoot(60);
        PressOk();
        StepRoot(120);
        PressOk();
        StepRoot(60);
        EXPECT_EQ(Closed(), f.scene);
        EXPECT_EQ(link.stops, f.stops);
        EXPECT_EQ(link.leaves, f.leaves);
        EXPECT_EQ(link.pops, f.pops);
        EXPECT_EQ(link.reports, f.reports);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// Connection lost inside a lobby: the lobby is left at once; after OK the screen waits at least
// 60 frames before it leaves for the top menu.
TEST_F(ErrorScreenTest, ConnectionLostWaitsBeforeLeaving) {
    Open(1, true);
    EXPECT_EQ(link.leaves, 1);
    StepRoot(60);
    PressOk();
    StepRoot(50);
    EXPECT_EQ(link.reports, 1);
    EXPECT_EQ(link.leaves, 1);
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), kSceneNetworkError);
    StepRoot(60);
    EXPECT_EQ(link.leaves, 2);
    StepRoot(40);
    EXPECT_EQ(Closed(), kSceneNetworkTop);
}

// While the session works, OK takes no input; the kind's message comes once it is idle.
TEST_F(ErrorScreenTest, BusySessionHoldsTheButton) {
    Open(3, false);
    link.busyFrames = 150;
    StepRoot(40);
    PressOk();
    StepRoot(60);
    EXPECT_EQ(link.pops, 0);
    StepRoot(80);
    PressOk();
    StepRoot(60);
    EXPECT_EQ(link.pops, 1);
    EXPECT_EQ(Closed(), kSceneNetworkTop);
}

// An invitation accepted while the window is open: the lobby is left, the screen fades out, the
// error stack is emptied and the invitation's join goes on.
TEST_F(ErrorScreenTest, InvitationTakesOver) {
    Open(1, true);
    StepRoot(40);
    link.invitePending = true;
    StepRoot(40);
    EXPECT_EQ(link.clears, 1);
    EXPECT_EQ(link.inviteJoins, 1);
    EXPECT_GE(link.leaves, 1);
}

// Without a session the shut-down path still ends at the main menu.
TEST_F(ErrorScreenTest, OfflineWithoutASession) {
    link.pendingKind = 0;
    SceneSwitcher::Start(kSceneNetworkError);
    StepRoot(60);
    PressOk();
    StepRoot(120);
    PressOk();
    StepRoot(60);
    EXPECT_EQ(Closed(), kSceneMainMenu);
}

}  // namespace
}  // namespace gumo::menu::testing

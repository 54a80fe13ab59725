// The room waiting room of the owner, bound to its real network session through the host's link,
// with two headless members on one in-process store hub: the room for three starts on the owner's
// start button, and a member leaving during the countdown brings the owner's room and the other
// member back to waiting, after which a newcomer joins and the owner's next start goes through.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "menus/online/room_link.h"
#include "menus/online/room_screens.h"
#include "menus/online/standby_link.h"
#include "menus/online/standby_screens.h"
#include "network/matching_inet.h"
#include "network/network_manager.h"
#include "network/steam_wrapper.h"
#include "network/sync_manager.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"
#include "src/game/online/room_info.h"
#include "host/online_menu_link.h"
#include "host/room_menu_link.h"
#include "host/standby_services_link.h"
#include "src/platform/store/inprocess_hub.h"
#include "tests/menus/online/online_fixture.h"
#include "tests/online_road/hub_client.h"

namespace gumo::menu::testing {
namespace standby_hub_test {

using State = test::HubClient::State;

class StandbyHubTest : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        char tmpl[] = "/tmp/gumo_standby_hub_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        hub_ = std::make_unique<store::InProcessHub>();
        ownerClient_ = hub_->NewClient(Config("Owner"));
        ownerWrapper_ = std::make_unique<net::SteamWrapper>(ownerClient_.get(), dir_);
        net::SetSteamWrapper(ownerWrapper_.get());
        ownerWrapper_->Init();
        // The headless members' sessions first: the last network manager made is the process's
        // current one, which the host's link reaches, and that must be the owner's.
        for (const char* name : {"Bee", "Cee", "Dee"})
            guests_.push_back(std::make_unique<test::HubClient>(hub_->NewClient(Config(name)), dir_, name));
        net::CreateNetworkManager();
        afterStep = [this] {
            link.Tick();
            NetFrame();
        };
        ASSERT_TRUE(NetUntil([this] {
            for (const auto& g : guests_)
                if (g->state() != State::kIdle) return false;
            return Matching() != nullptr && !Matching()->IsBusy();
        })) << "everybody signed in";
        SetStandbyLink(host::GetStandbyServicesLink());
    }
    void TearDown() override {
        SetStandbyLink(nullptr);
        afterStep = nullptr;
        OnlineFixture::TearDown();
        guests_.clear();
        net::DeleteNetworkManager();
        net::SetSteamWrapper(nullptr);
        ownerWrapper_.reset();
        ownerClient_.reset();
        hub_.reset();
        std::filesystem::remove_all(dir_);
    }
    static store::ClientConfig Config(const std::string& name) { return test::TestProfile(name); }
    static net::MatchingInet_Win* Matching() { return test::ActiveMatching(); }
    // One frame of the hub, the owner's session (as the frame loop runs it around the scene) and
    // the headless members.
    void NetFrame() {
        hub_->Advance();
        ownerClient_->RunCallbacks();
        ownerWrapper_->Update();
        net::NetworkManager* m = net::GetNetworkManager();
        if (!started_ && ownerWrapper_->IsOnline() && ownerWrapper_->RetryCount() == 0) {
            m->Start(net::NetworkManager::Mode::Internet);
            started_ = true;
        }
        if (m->IsActive()) m->Update();
        if (m->IsActive()) m->PostUpdate();
        for (auto& g : guests_) g->Frame();
    }
    bool NetUntil(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames && !done(); ++i) NetFrame();
        return done();
    }
    // The owner's room for three with two guests in it, then the waiting room opened and idle.
    void OpenRoomForThree() {
        Gumo::Online::RoomInfo room{};
        Gumo::Online::InitRoomRule(&room, 0, 3);
        net::GetNetworkManager()->SetRoomMode();
        ASSERT_TRUE(Matching()->CreateLobby(room, 0));
        ASSERT_TRUE(NetUntil([] { return !Matching()->IsBusy(); }));
        ASSERT_TRUE(Matching()->IsInLobby());
        number_ = Matching()->GetLobbyId() & 0xFFFFFFFFull;
        for (size_t i = 0; i < 2; ++i) {
            test::HubClient& g = *guests_[i];
            ASSERT_TRUE(g.JoinRoomNumber(number_));
            ASSERT_TRUE(NetUntil([&] { return g.state() == State::kWaiting; })) << Events();
        }
        RegisterMenuScreen(kScreenInternetMenu, online::CreateClubStandbyScreen);
        SceneSwitcher::Start(kSceneNetworkTop);
        ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400));
        ASSERT_TRUE(StepUntil([] { return Matching()->GetMemberCount() == 3 && Matching()->tableSize() == 3; }));
        Steps(120);  // the arrivals' panels settle
    }
    // Right from the ready button to the start button, decide.
    void PressStart() {
        Press(kButtonRight);
        Steps(20);
        Press(kButtonA);
    }
    // Every guest in the room (not idle outside it, not gone) is in state s.
    bool GuestsIn(State s) const {
        for (const auto& g : guests_)
            if (g->state() != State::kLeft && g->state() != State::kIdle && g->state() != s) return false;
        return true;
    }
    std::string Events() const {
        std::string text;
        for (const auto& g : guests_) text += g->EventText();
        return text;
    }

    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::unique_ptr<store::Client> ownerClient_;
    std::unique_ptr<net::SteamWrapper> ownerWrapper_;
    std::vector<std::unique_ptr<test::HubClient>> guests_;
    uint64_t number_ = 0;
    bool started_ = false;
};

// Nobody ready: the owner's start alone starts the room; everybody reaches the match, and the
// owner's screen sets up an online match of three with itself at place 0.
TEST_F(StandbyHubTest, OwnersStartButtonStartsTheRoomForThree) {
    ASSERT_NO_FATAL_FAILURE(OpenRoomForThree());
    Steps(60);
    EXPECT_TRUE(GuestsIn(State::kWaiting)) << Events();
    EXPECT_EQ(Matching()->syncManager().state(), net::NetworkSyncManager::kCollecting);
    PressStart();
    ASSERT_TRUE(StepUntil([this] { return GuestsIn(State::kMatch); }, 300)) << Events();
    ASSERT_TRUE(StepUntil([] { return Gumo::GetGameSetting()->playerCount == 3; }, 300));
    EXPECT_EQ(Gumo::GetGameSetting()->localSlot, 0u);
    EXPECT_TRUE(Matching()->IsQueueStarted());
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(guests_[i]->matchMembers(), 3u) << guests_[i]->name();
}

// The owner, ready, starts; the last member leaves while the countdown runs: the owner's room
// stops the queue, reports the start as not counted and reopens the lobby; the other guest is back
// to waiting too, and nobody is ready any more: one press of the ready button readies the owner
// again. A newcomer joins by number, and the owner's next start takes all three into the match.
TEST_F(StandbyHubTest, MemberLeavingDuringTheCountdownReturnsAllToWaiting) {
    ASSERT_NO_FATAL_FAILURE(OpenRoomForThree());
    Gumo::GameSettingRecord before = *Gumo::GetGameSetting();
    before.playerCount = 0;
    Gumo::SetGameSetting(before);
    const net::NetworkSyncManager& sync = Matching()->syncManager();
    Press(kButtonA);  // the ready button, where the cursor starts
    ASSERT_TRUE(StepUntil([&] { return sync.IsMemberReady(0); }, 60));
    PressStart();
    ASSERT_TRUE(StepUntil([this] { return GuestsIn(State::kQueueRunning) && Matching()->IsQueueStarted(); }, 200)) << Events();
    Steps(10);  // mid-countdown
    guests_[1]->Leave();
    ASSERT_TRUE(StepUntil([this] {
        return guests_[0]->state() == State::kWaiting && !Matching()->IsQueueStarted() && Matching()->GetMemberCount() == 2;
    }, 200)) << Events();
    Steps(120);  // past a running match's grace for a departure: no lost connection
    EXPECT_FALSE(net::GetNetworkManager()->HasError());
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 0u) << "no match was set up";
    EXPECT_EQ(guests_[0]->interruptedStarts(), 1u);
    EXPECT_EQ(sync.state(), net::NetworkSyncManager::kCollecting);
    EXPECT_FALSE(sync.IsMemberReady(0)) << "the fallen-back barrier cleared every ready flag";
    // The start left the cursor on the greeting button: right to the ready button, decide.
    Press(kButtonRight);
    Steps(20);
    Press(kButtonA);
    EXPECT_TRUE(StepUntil([&] { return sync.IsMemberReady(0); }, 60)) << "the button's look and the flag agree";
    test::HubClient& newcomer = *guests_[2];
    ASSERT_TRUE(newcomer.JoinRoomNumber(number_));
    ASSERT_TRUE(StepUntil([&] { return newcomer.state() == State::kWaiting && Matching()->GetMemberCount() == 3; }))
        << Events();
    Steps(120);
    PressStart();
    ASSERT_TRUE(StepUntil([this] { return GuestsIn(State::kMatch); }, 300)) << Events();
    ASSERT_TRUE(StepUntil([] { return Gumo::GetGameSetting()->playerCount == 3; }, 300));
    EXPECT_EQ(guests_[0]->matchMembers(), 3u);
    EXPECT_EQ(newcomer.matchMembers(), 3u);
    EXPECT_FALSE(net::GetNetworkManager()->HasError());
}

// The league room of the owner with a headless guest in a league lobby: both ready, the owner
// sends the start command; with a promotion at stake it waits for the guest's acknowledgement,
// which the guest sends as it starts its queue, and the match is set up for two without the
// start being given up.
TEST_F(StandbyHubTest, LeagueGuestAcknowledgesTheOwnersStart) {
    // Three wins at the first rank: a promotion match for both members (who publish the same
    // league record in this process).
    Gumo::GetLeagueRecord()->rank = 1;
    Gumo::GetLeagueRecord()->rankWins = 3;
    Gumo::Online::RoomInfo room{};
    Gumo::Online::InitRoomRule(&room, 0, 2);
    test::HubClient& guest = *guests_[0];
    ASSERT_TRUE(test::PairInLeagueLobby(*net::GetNetworkManager(), guest, room, [this] { NetFrame(); })) << Events();
    ASSERT_TRUE(NetUntil([] { return Matching()->GetLeagueMatchStake(0) == net::BaseMatchingInet::kPromotionMatch; }));
    Gumo::GameSettingRecord before = *Gumo::GetGameSetting();
    before.playerCount = 0;
    Gumo::SetGameSetting(before);
    RegisterMenuScreen(kScreenInternetMenu, online::CreateLeagueStandbyScreen);
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400));
    Steps(60);
    guest.SetReady(true);
    Steps(10);
    Press(kButtonA);  // the own ready button
    ASSERT_TRUE(StepUntil([&] { return guest.state() == State::kMatch; }, 300)) << Events();
    EXPECT_EQ(guest.startAcksSent(), 1u);
    ASSERT_TRUE(StepUntil([] { return Gumo::GetGameSetting()->playerCount == 2; }, 600)) << Events();
    EXPECT_EQ(Gumo::GetGameSetting()->localSlot, 0u);
    EXPECT_TRUE(Matching()->IsQueueStarted());
    EXPECT_FALSE(net::GetNetworkManager()->HasError());
}

// A guest owns a room for three and the player joins it by number; in the waiting room the owner
// kicks the player's place: the player's session leaves the room, the network error scene opens
// through the real online link and, after OK, closes to the room list (only the "removed from the
// room" kind goes there).
TEST_F(StandbyHubTest, KickedMemberLandsInTheRoomList) {
    test::HubClient& owner = *guests_[0];
    ASSERT_TRUE(owner.MakeRoom(3));
    ASSERT_TRUE(NetUntil([&] { return owner.state() == State::kWaiting; })) << Events();
    const uint32_t number = static_cast<uint32_t>(owner.roomNumber());
    net::GetNetworkManager()->SetRoomMode();
    ASSERT_TRUE(Matching()->JoinLobbyByNumber(number, 0));
    ASSERT_TRUE(NetUntil([] { return !Matching()->IsBusy(); }));
    ASSERT_TRUE(Matching()->IsInLobby());
    SetOnlineMenuLink(host::GetOnlineServicesLink());
    SetRoomMenuLink(host::GetRoomServicesLink());
    online::RegisterRoomScreens();
    RegisterMenuScreen(kScreenInternetMenu, online::CreateClubStandbyScreen);
    SceneSwitcher::Start(kSceneNetworkTop);
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400));
    ASSERT_TRUE(StepUntil([] { return Matching()->GetMemberCount() == 2 && Matching()->GetOwnIndex() == 1; }));
    Steps(60);
    EXPECT_FALSE(owner.Kick(2)) << "no member at place 2";
    ASSERT_TRUE(owner.Kick(1));
    ASSERT_TRUE(StepUntil([] { return SceneSwitcher::GetCurrentScene() == kSceneNetworkError; }, 300)) << Events();
    EXPECT_FALSE(Matching()->IsInLobby());
    bool roomList = false;
    for (int i = 0; i < 900 && !roomList; ++i) {
        Root();
        if (i % 30 == 29) {
            Press(kButtonA);
        } else {
            Step();
        }
        roomList = SceneSwitcher::GetCurrentScene() == kSceneClubRoomList;
    }
    ASSERT_TRUE(roomList) << "the kicked player's OK leads to the room list";
    ASSERT_TRUE(StepUntil([] { return Screen() != nullptr && Screen()->IsIdle(); }, 400));
    const MainMenuSeq* seq = MainMenuSeq::Get();
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->GetStackEntry(seq->GetStackCount() - 1), static_cast<uint32_t>(kScreenClubSelect));
    EXPECT_FALSE(net::GetNetworkManager()->HasError()) << "the error entry was taken off the stack";
    NetUntil([] { return false; }, 5);
    EXPECT_EQ(owner.memberCount(), 1u);
    SetOnlineMenuLink(&link);
    SetRoomMenuLink(nullptr);
    for (uint32_t id : {kScreenClubPrev, kScreenClubSelect, kScreenClubEntry, kScreenRoomMaking, kScreenClubMatching})
        RegisterMenuScreen(id, nullptr);
}

}  // namespace standby_hub_test
}  // namespace gumo::menu::testing

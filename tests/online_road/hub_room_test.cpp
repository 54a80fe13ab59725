// Rooms for three between headless members on one in-process store hub, through the game's own
// network session, matching module and sync barrier: the start goes only on the owner's word, and
// a member leaving during the start's countdown returns everybody to waiting, with the lobby open
// again for a newcomer and a second start that goes through.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/matching_inet.h"
#include "network/sync_manager.h"
#include "src/game/match/game_setting.h"
#include "src/platform/store/inprocess_hub.h"
#include "tests/online_road/hub_client.h"

namespace gumo::test {
namespace hub_room_test {

using State = HubClient::State;

class HubRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/gumo_hubroom_XXXXXX";
        dir_ = std::string(mkdtemp(tmpl)) + "/";
        Gumo::SetGameSettingServices({});
        Gumo::InitGameSettingStore();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Gumo::ResetNetworkSaveRecord(Gumo::GetNetworkSaveRecord());
        hub_ = std::make_unique<store::InProcessHub>();
    }
    void TearDown() override {
        clients_.clear();
        hub_.reset();
        std::filesystem::remove_all(dir_);
    }
    HubClient& Add(const std::string& name) {
        store::ClientConfig c;
        c.profile = name;
        c.persona = name;
        c.country = "JP";
        clients_.push_back(std::make_unique<HubClient>(hub_->NewClient(c), dir_, name));
        HubClient& client = *clients_.back();
        EXPECT_TRUE(Until([&] { return client.state() == State::kIdle; })) << Events();
        return client;
    }
    void Frame() {
        hub_->Advance();
        for (auto& c : clients_) c->Frame();
    }
    bool Until(const std::function<bool()>& done, int frames = 400) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool AllIn(std::initializer_list<HubClient*> members, State s) {
        for (HubClient* m : members)
            if (m->state() != s) return false;
        return true;
    }
    std::string Events() const {
        std::string text;
        for (const auto& c : clients_) text += c->EventText();
        return text;
    }
    // An owner's room for three with two guests joined by its number, everybody waiting and
    // seeing three members.
    void MakeRoomForThree(HubClient& owner, HubClient& b, HubClient& c) {
        ASSERT_TRUE(owner.MakeRoom(3));
        ASSERT_TRUE(Until([&] { return owner.state() == State::kWaiting; })) << Events();
        ASSERT_TRUE(b.JoinRoomNumber(owner.roomNumber()));
        ASSERT_TRUE(Until([&] { return b.state() == State::kWaiting; })) << Events();
        ASSERT_TRUE(c.JoinRoomNumber(owner.roomNumber()));
        ASSERT_TRUE(Until([&] {
            return AllIn({&owner, &b, &c}, State::kWaiting) && owner.memberCount() == 3 && b.memberCount() == 3 &&
                   c.memberCount() == 3;
        })) << Events();
        EXPECT_TRUE(owner.isOwner());
        EXPECT_EQ(b.ownIndex(), 1u);
        EXPECT_EQ(c.ownIndex(), 2u);
    }

    void LeaveMidCountdown(uint32_t leaver);

    std::string dir_;
    std::unique_ptr<store::InProcessHub> hub_;
    std::vector<std::unique_ptr<HubClient>> clients_;
};

// Two of three ready is no start; a guest has no start; the owner's word starts the room for
// all three, who set up the same match of three. Greetings and latency probes cross meanwhile.
TEST_F(HubRoomTest, RoomForThreeStartsOnlyOnTheOwnersWord) {
    HubClient& owner = Add("Owner");
    HubClient& b = Add("Bee");
    HubClient& c = Add("Cee");
    MakeRoomForThree(owner, b, c);
    b.SetReady(true);
    c.SendGreeting(4);
    Steps(150);
    EXPECT_TRUE(AllIn({&owner, &b, &c}, State::kWaiting)) << Events();
    EXPECT_EQ(owner.barrierState(), net::NetworkSyncManager::kCollecting);
    EXPECT_FALSE(c.Start()) << "only the owner starts a room";
    // The greeting reached both others, from member 2; the probes were answered both ways.
    for (HubClient* m : {&owner, &b}) {
        ASSERT_EQ(m->greetings().size(), 1u) << m->name();
        EXPECT_EQ(m->greetings()[0].member, 2u);
        EXPECT_EQ(m->greetings()[0].number, 4u);
        EXPECT_GT(m->probesAnswered(), 0u);
        EXPECT_GT(m->latency(2), 0u) << m->name();
    }
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(Until([&] { return AllIn({&owner, &b, &c}, State::kMatch); })) << Events();
    for (HubClient* m : {&owner, &b, &c}) {
        EXPECT_EQ(m->matchMembers(), 3u) << m->name();
        EXPECT_TRUE(m->isQueueStarted()) << m->name();
        EXPECT_EQ(m->interruptedStarts(), 0u) << m->name();
    }
}

// Ten rooms for three at unequal frame rates: the second member readies before the third has
// joined, the third runs at a quarter of the others' frame rate (and readies too), the owner
// readies last. Every room reaches the match with three members; none waits for ever.
TEST_F(HubRoomTest, RoomsForThreeWithAnEarlyReadyAndASlowMemberAllStart) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const std::string r = std::to_string(round);
        HubClient& owner = Add("Owner" + r);
        HubClient& b = Add("Bee" + r);
        HubClient& c = Add("Cee" + r);
        ASSERT_TRUE(owner.MakeRoom(3));
        ASSERT_TRUE(Until([&] { return owner.state() == State::kWaiting; })) << Events();
        ASSERT_TRUE(b.JoinRoomNumber(owner.roomNumber()));
        ASSERT_TRUE(Until([&] { return b.state() == State::kWaiting && owner.memberCount() == 2; })) << Events();
        b.SetReady(true);
        Steps(5 + round * 7);  // the early flag goes out at different moments before c arrives
        ASSERT_TRUE(c.JoinRoomNumber(owner.roomNumber()));
        // From here c steps one frame in four.
        int frame = 0;
        auto slowUntil = [&](const std::function<bool()>& done, int frames) {
            for (int i = 0; i < frames; ++i) {
                if (done()) return true;
                hub_->Advance();
                owner.Frame();
                b.Frame();
                if (++frame % 4 == 0) c.Frame();
            }
            return done();
        };
        ASSERT_TRUE(slowUntil([&] { return c.state() == State::kWaiting && c.memberCount() == 3; }, 2000)) << Events();
        c.SetReady(true);
        slowUntil([] { return false; }, 40 + round * 3);
        owner.SetReady(true);
        ASSERT_TRUE(slowUntil([&] { return AllIn({&owner, &b, &c}, State::kMatch); }, 4000)) << Events();
        for (HubClient* m : {&owner, &b, &c}) EXPECT_EQ(m->matchMembers(), 3u) << m->name();
        for (HubClient* m : {&owner, &b, &c}) m->Leave();
        Steps(20);
        clients_.clear();
    }
}

// A member leaving while the start counts down (queue started, members frozen) returns the
// others to waiting: the queue stops, the start is not counted, nobody gets a lost-connection
// error, the lobby takes a newcomer, and the owner's next start goes through with the newcomer.
void HubRoomTest::LeaveMidCountdown(uint32_t leaver) {
    const std::string round = std::to_string(leaver);
    HubClient& owner = Add("Owner" + round);
    HubClient& b = Add("Bee" + round);
    HubClient& c = Add("Cee" + round);
    MakeRoomForThree(owner, b, c);
    HubClient& gone = leaver == 1 ? b : c;
    HubClient& stays = leaver == 1 ? c : b;
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(Until([&] { return AllIn({&owner, &b, &c}, State::kQueueRunning); })) << Events();
    Steps(10);  // mid-countdown
    ASSERT_TRUE(AllIn({&owner, &b, &c}, State::kQueueRunning)) << Events();
    gone.Leave();
    ASSERT_TRUE(Until([&] {
        return AllIn({&owner, &stays}, State::kWaiting) && owner.memberCount() == 2 && stays.memberCount() == 2;
    })) << Events();
    // Well past the departure grace of a running match: no lost connection.
    Steps(120);
    for (HubClient* m : {&owner, &stays}) {
        EXPECT_EQ(m->state(), State::kWaiting) << m->name() << "\n" << Events();
        EXPECT_EQ(m->interruptedStarts(), 1u) << m->name();
        EXPECT_FALSE(m->isQueueStarted()) << m->name();
        EXPECT_EQ(m->barrierState(), net::NetworkSyncManager::kCollecting) << m->name();
    }
    EXPECT_EQ(owner.ownIndex(), 0u);
    EXPECT_EQ(stays.ownIndex(), 1u) << "the members close up";
    // The lobby is open again: a newcomer joins by number and the owner starts for three.
    HubClient& d = Add("Dee" + round);
    ASSERT_TRUE(d.JoinRoomNumber(owner.roomNumber()));
    ASSERT_TRUE(Until([&] {
        return d.state() == State::kWaiting && owner.memberCount() == 3 && stays.memberCount() == 3;
    })) << Events();
    EXPECT_EQ(d.ownIndex(), 2u);
    ASSERT_TRUE(owner.Start());
    ASSERT_TRUE(Until([&] { return AllIn({&owner, &stays, &d}, State::kMatch); })) << Events();
    for (HubClient* m : {&owner, &stays, &d}) EXPECT_EQ(m->matchMembers(), 3u) << m->name();
}

TEST_F(HubRoomTest, LastMemberLeavingMidCountdownReturnsAllToWaiting) { LeaveMidCountdown(2); }

// The member in the middle leaves: the member table was frozen for the match, so its place is left
// empty, and the third member must move up to place 1 once the start is reported as not counted.
TEST_F(HubRoomTest, MiddleMemberLeavingMidCountdownReturnsAllToWaiting) { LeaveMidCountdown(1); }

}  // namespace hub_room_test
}  // namespace gumo::test

// Character select online: two, three and four lobby members run their own screens in one
// process over an in-memory lock-step queue (an entry written in a frame is read by everybody in
// the next). Each member has its own game-setting store and screen brightness, swapped in by a
// task that runs just before its screen. The members reach the match together with the same
// records; entries that claim the owner's flags from another member, or hold cells, teams or
// flags out of range, are refused; members are matched to player slots by id.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menus/charaselect/chara_select.h"
#include "menus/charaselect/chara_sync.h"
#include "src/graphic/graphic_funcs.h"
#include "src/system/core/frame_clock.h"
#include "tests/menus/charaselect/chara_fixture.h"

namespace gumo::menu::testing {
namespace {

using CS = CharacterSelect;
using charasel::SelectEntry;

// The lobby: members by index with their ids, the member order that gives each player slot its
// member, and the queue's entries of the frame being written and of the frame being read.
struct Lobby {
    static constexpr int kMax = 4;
    int members = 2;
    std::array<uint64_t, kMax> ids{};
    std::array<uint64_t, kMax> slotIds{};
    uint64_t ownerId = 0;
    std::array<std::array<uint8_t, SelectEntry::kSize>, kMax> local{}, shown{};
    std::map<uint32_t, std::array<bool, kMax>> reached;
    int connectionLost = 0;
    // The queue's frame counter: it moves one frame every `pace` steps (the slowest member's
    // pace), never while frozen.
    uint32_t queueFrame = 0;
    int pace = 1;
    bool frozen = false;
    int steps = 0;
    // Members whose entries come only on the steps the queue moves (a slower machine); on the
    // others their slot holds nothing yet.
    std::array<bool, kMax> slow{};

    void Advance() {
        shown = local;
        const bool moved = !frozen && ++steps % pace == 0;
        if (moved) ++queueFrame;
        for (int m = 0; m < kMax; ++m)
            if (slow[m] && !moved) shown[m].fill(0);
    }
};

class LobbyLink final : public charasel::CharaSelectLink {
public:
    LobbyLink(Lobby* lobby, int member) : lobby_(lobby), member_(member) {}
    bool IsActive() override { return true; }
    bool IsOnline() override { return true; }
    void RaiseOfflineError() override {}
    bool IsLobbyOwner() override { return lobby_->ids[member_] == lobby_->ownerId; }
    bool IsInLobby() override { return true; }
    bool IsQueueStarted() override { return true; }
    bool IsQueueFlowing() override { return true; }
    uint32_t GetQueueFrame() override { return lobby_->queueFrame; }
    void SetQueueHold(bool) override {}
    // As the lobby's queue does, the meeting's id stands in byte 0 of the member's entry until
    // everybody came (the rest of the entry stays as the screen wrote it).
    bool SyncPoint(uint32_t id) override {
        auto& at = lobby_->reached[id];
        at[member_] = true;
        lobby_->local[member_][0] = static_cast<uint8_t>(id);
        for (int m = 0; m < lobby_->members; ++m)
            if (!at[m]) return false;
        lobby_->local[member_][0] = 0;
        return true;
    }
    uint8_t* GetLocalEntry() override { return lobby_->local[member_].data(); }
    void ClearLocalEntry() override { lobby_->local[member_].fill(0); }
    uint32_t GetMemberCount() override { return static_cast<uint32_t>(lobby_->members); }
    uint64_t GetMemberId(uint32_t m) override { return m < Lobby::kMax ? lobby_->ids[m] : 0; }
    const uint8_t* GetMemberEntry(uint32_t m) override { return m < Lobby::kMax ? lobby_->shown[m].data() : nullptr; }
    uint64_t GetOwnerId() override { return lobby_->ownerId; }
    uint64_t GetPlayerMemberId(uint32_t slot) override { return slot < Lobby::kMax ? lobby_->slotIds[slot] : 0; }
    void HandleConnectionLost() override { ++lobby_->connectionLost; }
    uint32_t GetMatchMode() override { return 0; }

private:
    Lobby* lobby_;
    int member_;
};

class OnlineTest : public MenuFixture {
protected:
    // The screens run without their scenes (an empty working folder has no asset folder): the
    // lock-step is what these tests check, and a frame then costs little.
    void SetUp() override {
        MenuFixture::SetUp();
        Gumo::InitGameSettingStore();
        SysRandSetState(99);
        folder_ = std::make_unique<EmptyWorkingFolder>();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        folder_.reset();
    }
    // Members by index: ids, the slots they play and the owner; each machine set up for its slot.
    void MakeLobby(int count, std::vector<uint64_t> ids, std::vector<int> slots, uint64_t owner) {
        lobby.members = count;
        lobby.ownerId = owner;
        machines.Resize(count);
        stages.reserve(static_cast<size_t>(count));  // the observers keep pointers into it
        for (int m = 0; m < count; ++m) {
            lobby.ids[m] = ids[static_cast<size_t>(m)];
            lobby.slotIds[slots[static_cast<size_t>(m)]] = ids[static_cast<size_t>(m)];
            Gumo::SetupOnlineMatch(Gumo::kPlayLeague, static_cast<uint8_t>(count), static_cast<uint8_t>(slots[static_cast<size_t>(m)]));
            machines.Keep(m);
        }
        for (int m = 0; m < count; ++m) {
            links.push_back(std::make_unique<LobbyLink>(&lobby, m));
            inputs.push_back(std::make_unique<PadsInput>());
            stages.emplace_back();
            screens.push_back(nullptr);
            if (m != lateMember) OpenScreen(m);
        }
    }
    // Member m's screen opens (a member still in its waiting room opens it later).
    void OpenScreen(int m) {
        new Machines::Task(&machines, m);
        machines.SwitchTo(m);
        auto* screen = new CharacterSelect(nullptr, inputs[static_cast<size_t>(m)].get(), links[static_cast<size_t>(m)].get());
        std::vector<uint32_t>* path = &stages[static_cast<size_t>(m)];
        screen->SetStageObserver([path](uint32_t, uint32_t to) { path->push_back(to); });
        screens[static_cast<size_t>(m)] = screen;
        machines.SwitchTo(-1);
    }
    // A frame of the frame loop without the draw (the members' screens are checked by their state).
    void Step() {
        // The frame loop stamps each frame's start time; a frame lasts msPerFrame of clock time.
        clockMs += msPerFrame;
        SetFrameStartTimeMs(static_cast<uint64_t>(clockMs));
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        machines.SwitchTo(-1);
        for (auto& in : inputs) in->EndFrame();
        lobby.Advance();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Tap(int member, uint32_t mask) {
        inputs[static_cast<size_t>(member)]->Press(0, mask);
        Step();
        inputs[static_cast<size_t>(member)]->Release(0, mask);
        Step();
    }
    bool AllAt(uint32_t stage) const {
        for (CharacterSelect* s : screens)
            if (s->GetStage() != stage) return false;
        return true;
    }
    bool AllChoosing() const {
        for (CharacterSelect* s : screens)
            if (s->GetStage() != CS::kStageCharacters || !s->IsInputActive()) return false;
        return true;
    }
    int Team(int member, int slot) const { return (machines[member].players[slot].flags >> 10) & 15; }
    int32_t Character(int member, int slot) const { return machines[member].players[slot].character; }

    Lobby lobby;
    Machines machines;
    std::vector<std::unique_ptr<LobbyLink>> links;
    std::vector<std::unique_ptr<PadsInput>> inputs;
    std::vector<CharacterSelect*> screens;
    std::vector<std::vector<uint32_t>> stages;
    std::unique_ptr<EmptyWorkingFolder> folder_;
    int lateMember = -1;  // a member whose screen MakeLobby leaves closed
    double clockMs = 5000000.0;
    double msPerFrame = 1000.0 / 60.0;
};

// The owner plays slot 0 but is listed second: slots follow the member ids, not the list.
TEST_F(OnlineTest, TwoMembersReachTheMatchTogether) {
    MakeLobby(2, {1002, 1001}, {1, 0}, 1001);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    Tap(0, kButtonRight);  // slot 1: 15 -> 16
    Tap(0, kButtonA);
    Tap(1, kButtonDown);   // slot 0: 2 -> 7
    Tap(1, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }));
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle2P) << m;
        EXPECT_EQ(stages[m], (std::vector<uint32_t>{1, 2, 3, 4, 6, 10, 12})) << m;
        EXPECT_EQ(Character(m, 0), 7) << m;
        EXPECT_EQ(Character(m, 1), 16) << m;
        EXPECT_EQ(screens[m]->GetRefusedEntries(), 0u) << m;
    }
    EXPECT_EQ(lobby.connectionLost, 0);
}

TEST_F(OnlineTest, FourMembersChooseTeamsAndGoToTheFourPlayerMatch) {
    MakeLobby(4, {11, 12, 13, 14}, {0, 1, 2, 3}, 11);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    for (int m = 0; m < 4; ++m) inputs[m]->Press(0, kButtonA);
    Step();
    for (int m = 0; m < 4; ++m) inputs[m]->Release(0, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageTeams); }));
    Tap(1, kButtonLeft);  // slot 1 joins team 0
    for (int m = 0; m < 4; ++m) inputs[m]->Press(0, kButtonA);
    Step();
    for (int m = 0; m < 4; ++m) inputs[m]->Release(0, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }));
    const int characters[4] = {2, 15, 7, 1};
    const int teams[4] = {1, 1, 3, 4};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle8P) << m;
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(Character(m, slot), characters[slot]) << m << " " << slot;
            EXPECT_EQ(Team(m, slot), teams[slot]) << m << " " << slot;
        }
    }
}

// Member 2 (not the owner) claims cancel and done, then sends a cell, a team and flags out of
// range: the other screens keep going and keep his last choice.
TEST_F(OnlineTest, SpoofedAndOutOfRangeEntriesAreRefused) {
    MakeLobby(3, {21, 22, 23}, {0, 1, 2}, 21);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    Step();
    const int8_t before = screens[1]->GetChoice(2).cell;
    auto tamper = [&](const std::function<void(SelectEntry&)>& change) {
        SelectEntry e;
        ASSERT_TRUE(SelectEntry::Read(lobby.shown[2].data(), &e));
        change(e);
        e.Write(lobby.shown[2].data());
        Step();
    };
    tamper([](SelectEntry& e) { e.ownerFlags = charasel::kOwnerCancel | charasel::kOwnerDone; });
    tamper([](SelectEntry& e) { e.seconds = 1; e.ownerFlags = charasel::kOwnerCharacterTimeUp; });
    tamper([](SelectEntry& e) { e.cell = 30; });
    tamper([](SelectEntry& e) { e.team = 9; });
    tamper([](SelectEntry& e) { e.flags = 0x80 | e.flags; });
    tamper([](SelectEntry& e) { e.cell = -1; });
    Steps(3);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(screens[m]->GetStage(), CS::kStageCharacters) << m;
        EXPECT_EQ(screens[m]->GetChoice(2).cell, before) << m;
        EXPECT_EQ(screens[m]->GetPlayerStage(2), CS::kPlayerCharacter) << m;
        EXPECT_EQ(screens[m]->GetChoice(2).team, 2) << m;
    }
    EXPECT_EQ(screens[1]->GetOwnerFlags() & (charasel::kOwnerCancel | charasel::kOwnerDone | charasel::kOwnerCharacterTimeUp), 0);
    EXPECT_EQ(screens[0]->GetRefusedEntries(), 6u);
    EXPECT_EQ(screens[1]->GetRefusedEntries(), 6u);
    EXPECT_GT(screens[1]->GetTimerSeconds(), 25);
}

// Nobody decides: after 30 seconds (1800 frames) the owner raises time-up and every member's
// own player decides at once; the timer shows 0 everywhere.
TEST_F(OnlineTest, CountdownDecidesForEveryone) {
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    Steps(120);
    EXPECT_EQ(screens[0]->GetTimerSeconds(), 28);
    EXPECT_EQ(screens[1]->GetTimerSeconds(), 28);
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }, 2000));
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(screens[m]->GetTimerSeconds(), 0) << m;
        EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle2P) << m;
        EXPECT_EQ(Character(m, 0), 2) << m;
        EXPECT_EQ(Character(m, 1), 15) << m;
    }
}

// The countdown is 30 seconds of clock time whatever the frame rate: frames that take longer
// (a slow machine) count down faster in frames, not slower in seconds.
struct FrameRateRow {
    double fps;
    int frames;       // run after both choose
    int32_t seconds;  // the timer then, on both
};

class OnlineFrameRateTest : public OnlineTest, public ::testing::WithParamInterface<FrameRateRow> {};

TEST_P(OnlineFrameRateTest, TheCountdownCountsClockTime) {
    const FrameRateRow& r = GetParam();
    msPerFrame = 1000.0 / r.fps;
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    EXPECT_GE(screens[0]->GetTimerSeconds(), 29);
    Steps(r.frames);
    for (int m = 0; m < 2; ++m) EXPECT_NEAR(screens[m]->GetTimerSeconds(), r.seconds, 1) << m;
    // Time is up once the 30 seconds have passed: within the seconds left and a little more.
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }, static_cast<int>((r.seconds + 2) * r.fps) + 120));
    for (int m = 0; m < 2; ++m) EXPECT_EQ(screens[m]->GetTimerSeconds(), 0) << m;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, OnlineFrameRateTest,
                         ::testing::Values(FrameRateRow{60, 600, 20}, FrameRateRow{30, 600, 10},
                                           FrameRateRow{20, 300, 15}, FrameRateRow{120, 1200, 20}));

// The owner runs slower: its entry comes only every third frame, and in between its slot holds
// nothing. The guest's timer keeps the last countdown it was given (never a 0 from a missing
// entry), the owner's time-up reaches it, and both go on to the match with the choices forced.
TEST_F(OnlineTest, TheCountdownOfASlowerOwnerEndsTheScreenForEveryone) {
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    lobby.pace = 3;
    lobby.slow[0] = true;
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }, 2000));
    for (int i = 0; i < 300; ++i) {
        Step();
        ASSERT_GE(screens[1]->GetTimerSeconds(), 24) << "step " << i;
    }
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }, 3000));
    EXPECT_EQ(lobby.connectionLost, 0);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle2P) << m;
        EXPECT_EQ(Character(m, 0), 2) << m;
        EXPECT_EQ(Character(m, 1), 15) << m;
    }
}

// A slower owner runs two frames in one of the queue's: the frame after its choices raised
// "done", its entry already names the leave meeting (before the queue took the entry that said
// "done"). The members take "done" from that entry and meet it there.
TEST_F(OnlineTest, MembersOfASlowerOwnerLeaveWhenItsDoneComesWithTheMeeting) {
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    lobby.pace = 2;
    lobby.slow[0] = true;
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }, 2000));
    Tap(1, kButtonA);
    Steps(10);
    Tap(0, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }, 2000));
    EXPECT_EQ(lobby.connectionLost, 0);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle2P) << m;
}

// A third member joins the meeting but never reaches the meeting point after the choices: the
// two screens wait there, bright, and declare the connection lost after 600 queue frames
// instead of waiting for ever.
TEST_F(OnlineTest, AMemberMissingAtTheLeaveMeetingPointIsALostConnection) {
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    ASSERT_TRUE(RunUntil([&] { return AllChoosing(); }));
    lobby.members = 3;
    ASSERT_TRUE(RunUntil([&] { return lobby.connectionLost > 0; }, 3000));
    for (int m = 0; m < 2; ++m) EXPECT_NE(screens[m]->GetStage(), CS::kStageGone) << m;
}

// The owner is still in its waiting room's countdown (its queue runs, at a quarter of the
// guest's pace) while the guest's character select waits dark for it: 1500 of the guest's frames
// (375 of the queue's) are no lost connection. Both then reach the match together.
TEST_F(OnlineTest, TheFirstToArriveWaitsForASlowerMemberWhoseQueueRuns) {
    lateMember = 0;
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    lobby.pace = 4;
    Steps(1500);
    EXPECT_EQ(lobby.connectionLost, 0);
    EXPECT_NE(screens[1]->GetStage(), CS::kStageCharacters);
    OpenScreen(0);
    lobby.pace = 1;
    ASSERT_TRUE(RunUntil([&] { return AllAt(CS::kStageGone); }, 4000));
    EXPECT_EQ(lobby.connectionLost, 0);
    for (int m = 0; m < 2; ++m) EXPECT_EQ(screens[m]->GetRequestedScene(), kSceneBattle2P) << m;
}

// The waits that do end: a member whose queue runs but who never comes (600 queue frames, here
// 1200 steps at half pace), and a queue that does not move at all (1800 frames of the screen).
TEST_F(OnlineTest, AMemberWhoNeverComesWhileItsQueueRunsIsLostAfter600QueueFrames) {
    lateMember = 0;
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    lobby.pace = 2;
    Steps(1190);
    EXPECT_EQ(lobby.connectionLost, 0);
    Steps(20);
    EXPECT_EQ(lobby.connectionLost, 1);
}

TEST_F(OnlineTest, AQueueThatDoesNotMoveIsLostAfter1800Frames) {
    lateMember = 0;
    MakeLobby(2, {31, 32}, {0, 1}, 31);
    lobby.frozen = true;
    Steps(1790);
    EXPECT_EQ(lobby.connectionLost, 0);
    Steps(20);
    EXPECT_EQ(lobby.connectionLost, 1);
}

}  // namespace
}  // namespace gumo::menu::testing

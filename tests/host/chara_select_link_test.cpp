// Character select over the real network layer: two and four game instances meet in a room of
// the in-process store hub, start the lobby's lock-step queue, and run their own character-select
// screens through the host's link (each with its own game-setting store, swapped in by a task
// that runs just before its screen). They reach the match together with the same records.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "menus/charaselect/chara_select.h"
#include "host/chara_select_link.h"
#include "host/lobby_queue.h"
#include "tests/host/lobby_fixture.h"

namespace gumo::host {
namespace {

using menu::CharacterSelect;
using menu::testing::Machines;
using menu::testing::PadsInput;
using input::kButtonA;
using input::kButtonDown;
using input::kButtonLeft;
using input::kButtonRight;

class CharaSelectLinkTest : public testing::LobbyFixture {
protected:
    // The screens run without their scenes (from an empty folder): the lock-step is checked here.
    void SetUp() override {
        LobbyFixture::SetUp();
        TaskManager::Init();
        SceneSwitcher::Reset();
        SetScreenBrightness(0, 0.0f);
        folder_ = std::make_unique<menu::testing::EmptyWorkingFolder>();
    }
    void TearDown() override {
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        folder_.reset();
        LobbyFixture::TearDown();
    }
    // count instances in one room with the queue running, each screen playing its member slot.
    void Meet(int count) {
        LobbyFixture::Meet(count, Gumo::kPlayLeague);
        for (int i = 0; i < count; ++i) {
            net::testing::Peer* peer = peers_[static_cast<size_t>(i)].get();
            links_.push_back(std::make_unique<MatchingCharaSelectLink>(ManagerOf(i), [peer] { return peer->wrapper.get(); }));
            inputs_.push_back(std::make_unique<PadsInput>());
        }
        for (int i = 0; i < count; ++i) {
            new Machines::Task(&machines_, i);
            machines_.SwitchTo(i);
            screens_.push_back(new CharacterSelect(nullptr, inputs_[static_cast<size_t>(i)].get(), links_[static_cast<size_t>(i)].get()));
            machines_.SwitchTo(-1);
        }
    }
    // One frame of the frame loop's order: the network, the scene and the tasks, the network's
    // after-pass.
    void Step() {
        Frame();
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        machines_.SwitchTo(-1);
        for (auto& p : peers_) p->manager->PostUpdate();
        for (auto& in : inputs_) in->EndFrame();
    }
    bool StepUntil(const std::function<bool()>& done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Press(int peer, uint32_t mask) {
        inputs_[static_cast<size_t>(peer)]->Press(0, mask);
        Step();
        inputs_[static_cast<size_t>(peer)]->Release(0, mask);
        Step();
    }
    bool AllAt(uint32_t stage) const {
        for (CharacterSelect* s : screens_)
            if (s->GetStage() != stage) return false;
        return true;
    }
    bool AllChoosing() const {
        for (CharacterSelect* s : screens_)
            if (s->GetStage() != CharacterSelect::kStageCharacters || !s->IsInputActive()) return false;
        return true;
    }
    int32_t Character(int peer, int slot) const { return machines_[peer].players[slot].character; }
    int Team(int peer, int slot) const { return (machines_[peer].players[slot].flags >> 10) & 15; }

    std::vector<std::unique_ptr<MatchingCharaSelectLink>> links_;
    std::vector<std::unique_ptr<PadsInput>> inputs_;
    std::vector<CharacterSelect*> screens_;
    std::unique_ptr<menu::testing::EmptyWorkingFolder> folder_;
};

// The link tells each instance who owns the lobby and who plays which slot, by the members' ids.
TEST_F(CharaSelectLinkTest, TheLinkNamesTheOwnerAndTheMembersOfTheSlots) {
    Meet(2);
    for (int i = 0; i < 2; ++i) {
        MatchingCharaSelectLink& link = *links_[static_cast<size_t>(i)];
        EXPECT_TRUE(link.IsActive());
        EXPECT_TRUE(link.IsOnline());
        EXPECT_TRUE(link.IsInLobby());
        EXPECT_TRUE(link.IsQueueStarted());
        EXPECT_EQ(link.IsLobbyOwner(), i == 0) << i;
        EXPECT_EQ(link.GetMemberCount(), 2u);
        EXPECT_EQ(link.GetOwnerId(), peers_[0]->wrapper->GetOwnUserId());
        for (int other = 0; other < 2; ++other)
            EXPECT_EQ(link.GetPlayerMemberId(static_cast<uint32_t>(Slot(other))), peers_[static_cast<size_t>(other)]->wrapper->GetOwnUserId());
        EXPECT_EQ(link.GetPlayerMemberId(2), 0u);
        EXPECT_EQ(link.GetMemberEntry(2), nullptr);
    }
}

// Both pick a character; the owner's "done" reaches the guest, they pass sync point 51 together
// and both ask for the two-player match with the same records.
TEST_F(CharaSelectLinkTest, TwoInstancesReachTheMatchTogether) {
    Meet(2);
    ASSERT_TRUE(StepUntil([&] { return AllChoosing(); }));
    Press(0, kButtonDown);
    Press(0, kButtonA);
    Press(1, kButtonRight);
    Press(1, kButtonA);
    ASSERT_TRUE(StepUntil([&] { return AllAt(CharacterSelect::kStageGone); }));
    const int32_t first = Character(0, Slot(0)), second = Character(0, Slot(1));
    EXPECT_NE(first, second);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetRequestedScene(), kSceneBattle2P) << i;
        EXPECT_EQ(Character(i, Slot(0)), first) << i;
        EXPECT_EQ(Character(i, Slot(1)), second) << i;
        EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetRefusedEntries(), 0u) << i;
    }
}

// Four instances: characters, then teams, then the four-player match, all records alike.
TEST_F(CharaSelectLinkTest, FourInstancesChooseTeamsTogether) {
    Meet(4);
    ASSERT_TRUE(StepUntil([&] { return AllChoosing(); }));
    for (int i = 0; i < 4; ++i) Press(i, kButtonA);
    ASSERT_TRUE(StepUntil([&] {
        for (CharacterSelect* s : screens_)
            if (s->GetStage() != CharacterSelect::kStageTeams || !s->IsInputActive()) return false;
        return true;
    }));
    Press(1, kButtonLeft);
    for (int i = 0; i < 4; ++i) Press(i, kButtonA);
    ASSERT_TRUE(StepUntil([&] { return AllAt(CharacterSelect::kStageGone); }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetRequestedScene(), kSceneBattle8P) << i;
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(Character(i, slot), Character(0, slot)) << i << " " << slot;
            EXPECT_EQ(Team(i, slot), Team(0, slot)) << i << " " << slot;
        }
    }
    EXPECT_EQ(Team(0, Slot(1)), Team(0, Slot(0)));
}

// The screens' sync points over the lobby's queue, through the host's queue link, without the
// screens: the lobby owner leads. It writes the id only once every other member's entry carries
// it, so while it waits alone its entry never shows the id; once the others come, everyone
// passes on one queue frame. A run of the screens' ids in a row passes alike with either member
// updating on one frame in three (each polling on every frame its queue flows, as the screens do).
class SyncPointTest : public testing::LobbyFixture {
protected:
    void Meet() {
        LobbyFixture::Meet(2, Gumo::kPlayLeague);
        for (int i = 0; i < 2; ++i) queues_.push_back(std::make_unique<LobbyQueue>(ManagerOf(i)));
    }
    std::vector<std::unique_ptr<LobbyQueue>> queues_;
};

TEST_F(SyncPointTest, TheOwnerWritesTheIdOnlyOnceTheOthersCarryIt) {
    Meet();
    ASSERT_TRUE(queues_[0]->IsLobbyOwner());
    ASSERT_FALSE(queues_[1]->IsLobbyOwner());
    const uint32_t owner = static_cast<uint32_t>(queues_[1]->GetOwnerMember());
    for (int f = 0; f < 60; ++f) {
        EXPECT_FALSE(queues_[0]->SyncPoint(50)) << f;
        Frame();
        const uint8_t* seen = queues_[1]->GetMemberEntry(owner);
        ASSERT_NE(seen, nullptr);
        EXPECT_NE(seen[0], 50) << "the owner wrote the id alone, frame " << f;
    }
    uint32_t passed[2] = {0, 0};
    ASSERT_TRUE(Until([&] {
        for (int i = 0; i < 2; ++i)
            if (passed[i] == 0 && queues_[static_cast<size_t>(i)]->SyncPoint(50))
                passed[i] = queues_[static_cast<size_t>(i)]->GetQueueFrame();
        return passed[0] != 0 && passed[1] != 0;
    }));
    EXPECT_EQ(passed[0], passed[1]);
}

class SyncPointRates : public SyncPointTest, public ::testing::WithParamInterface<int> {};

// The parameter: the member that updates on one frame in three (0 the owner, 1 the other).
TEST_P(SyncPointRates, ARunOfIdsPassesOnOneQueueFrameForBoth) {
    const uint8_t ids[] = {3, 50, 51, 2, 3, 50, 51, 2, 3};
    const int slow = GetParam();
    Meet();
    size_t next[2] = {0, 0};
    std::vector<uint32_t> frames[2];
    for (int i = 0; i < 20000 && (next[0] < std::size(ids) || next[1] < std::size(ids)); ++i) {
        hub_->Advance();
        for (int k = 0; k < 2; ++k) {
            net::testing::Peer& p = *peers_[static_cast<size_t>(k)];
            p.client->RunCallbacks();
            if (k == slow && i % 3 != 0) continue;
            p.wrapper->Update();
            p.manager->Update();
            LobbyQueue& q = *queues_[static_cast<size_t>(k)];
            if (next[k] >= std::size(ids) || !q.IsQueueFlowing()) continue;
            if (q.SyncPoint(ids[next[k]])) {
                ++next[k];
                frames[k].push_back(q.GetQueueFrame());
            }
        }
    }
    EXPECT_EQ(next[0], std::size(ids));
    EXPECT_EQ(next[1], std::size(ids));
    EXPECT_EQ(frames[0], frames[1]) << "every id is passed on one queue frame by both";
}

INSTANTIATE_TEST_SUITE_P(SlowMember, SyncPointRates, ::testing::Values(0, 1));

}  // namespace
}  // namespace gumo::host

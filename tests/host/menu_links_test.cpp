// The pre-game settings and the local multiplayer selection over the real network layer: three
// game instances meet in a room of the in-process store hub, start the lobby's lock-step
// queue and run their own screens through the host's links (each with its own game-setting store,
// swapped in by a task that runs just before its screen).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menus/frame/menu_tw_task.h"
#include "menus/pregame/pregame_task.h"
#include "menus/setup/setup_screens.h"
#include "src/game/rules/player/rule_block.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "host/menu_links.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/host/lobby_fixture.h"
#include "tests/menus/pregame/pad_input.h"
#include "tests/menus/setup/setup_input.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::host {
namespace {

using menu::pregame::PreGameSettingTask;
using menu::testing::Machines;

constexpr uint32_t kA = 1, kB = 2, kStart = 8, kRight = 16, kUp = 64, kDown = 128;

class MenuLinksTest : public testing::LobbyFixture {
protected:
    gumo::testing::StubScenes stubScenes_;  // the match scenes the screens lead to
    void SetUp() override {
        LobbyFixture::SetUp();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        SetScreenBrightness(0, 0.0f);
        auto device = std::make_unique<gpu::RecordingDevice>(1920, 1080);
        // These tests read neither texels nor the device's log of calls and draws.
        device->keepTexels = false;
        device->keepLog = false;
        ASSERT_TRUE(CreateGraphicDeviceWith(std::move(device)));
        SetFramePacer([] { return 1; });
        SetMainWindowHandle(nullptr);
        CreateGraphic();
        TideWalk::InitTideWalk();
        file::FileSystemInit();
        file::ResDatInit();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        menu::ResetRulesOnEntry() = 0;
        menu::pregame::PreGameSettingTask::SetSaveWriter([] { return true; });
    }
    void TearDown() override {
        menu::SetMenuMirrorLink(nullptr);
        menu::pregame::PreGameSettingTask::SetSaveWriter(nullptr);
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
        LobbyFixture::TearDown();
    }
    // count instances in an online room; instance i plays slot i (the members join in order).
    void Meet(int count) {
        LobbyFixture::Meet(count, Gumo::kPlayRoom);
        for (int i = 0; i < count; ++i) ASSERT_EQ(Slot(i), i);
    }
    // One frame of the frame loop's order: the network, the tasks, the network's after-pass.
    void Step() {
        Frame();
        TaskManager::Execute();
        GetGraphic()->BeginFrame();
        GetGraphic()->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        GetGraphic()->FlushBatches();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        machines_.SwitchTo(-1);
        for (auto& p : peers_) p->manager->PostUpdate();
        for (auto& in : pads_) in->EndFrame();
        for (auto& in : setupInputs_) in->EndFrame();
    }
    bool StepUntil(const std::function<bool()>& done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    bool LostConnection(int peer) const {
        const net::NetworkResult& s = peers_[static_cast<size_t>(peer)]->stack();
        return s.HasError() && s.entry(0).code == -11;
    }

    std::vector<std::unique_ptr<menu::pregame::testing::PadInput>> pads_;
    std::vector<std::unique_ptr<menu::testing::SetupInput>> setupInputs_;
};

// ---- the pre-game settings ----

class PreGameLinkTest : public MenuLinksTest {
protected:
    void OpenScreens(int count) {
        Meet(count);
        for (int i = 0; i < count; ++i) {
            links_.push_back(std::make_unique<MatchingPreGameLink>(ManagerOf(i)));
            pads_.push_back(std::make_unique<menu::pregame::testing::PadInput>());
        }
        for (int i = 0; i < count; ++i) {
            new Machines::Task(&machines_, i);
            machines_.SwitchTo(i);
            screens_.push_back(new PreGameSettingTask(nullptr, pads_[static_cast<size_t>(i)].get(), links_[static_cast<size_t>(i)].get()));
            machines_.SwitchTo(-1);
        }
    }
    bool AllInput() const {
        for (PreGameSettingTask* s : screens_)
            if (s->GetState() != PreGameSettingTask::kStateInput) return false;
        return true;
    }
    bool AllGone() const {
        for (PreGameSettingTask* s : screens_)
            if (s->GetState() != PreGameSettingTask::kStateGone) return false;
        return true;
    }
    void Press(int peer, uint32_t mask) {
        pads_[static_cast<size_t>(peer)]->Press(0, mask);
        Step();
        pads_[static_cast<size_t>(peer)]->Release(0, mask);
        ASSERT_TRUE(StepUntil([&] { return AllInput(); }, 120));
    }
    int Handicap(int machine, int slot) const { return machines_[machine].players[static_cast<size_t>(slot)].flags & Gumo::kFlagHandicapMask; }

    std::vector<std::unique_ptr<MatchingPreGameLink>> links_;
    std::vector<PreGameSettingTask*> screens_;
};

// The link names the owner's slot and reads each member's entry by slot.
TEST_F(PreGameLinkTest, TheLinkNamesTheOwnersSlotAndThePresentMembers) {
    Meet(3);
    for (int i = 0; i < 3; ++i) {
        MatchingPreGameLink link(ManagerOf(i));
        EXPECT_TRUE(link.IsActive());
        EXPECT_EQ(link.IsLobbyOwner(), i == 0) << i;
        for (uint32_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(link.IsSlotOwner(slot), slot == 0) << i << " " << slot;
            EXPECT_EQ(link.IsSlotPresent(slot), slot < 3) << i << " " << slot;
        }
        EXPECT_EQ(link.GetSlotEntry(3), nullptr);
        EXPECT_EQ(link.GetSlotEntry(99), nullptr);
    }
    MatchingPreGameLink offline([] { return nullptr; });
    EXPECT_FALSE(offline.IsActive());
    EXPECT_TRUE(offline.IsQueueRunning());
    EXPECT_FALSE(offline.IsSlotPresent(0));
    EXPECT_EQ(offline.GetLocalEntry(), nullptr);
}

// Three instances: the owner's edited rule value and a member's handicap reach everyone; the
// members mark themselves ready, the owner starts, and all screens leave together.
TEST_F(PreGameLinkTest, OwnersRulesAndMembersHandicapsReachEveryoneAndAllStartTogether) {
    const int count = 3;
    OpenScreens(count);
    ASSERT_TRUE(StepUntil([&] { return AllInput(); }));
    const int16_t wins = screens_[0]->GetValues()[1];
    // The owner: down into the rule panel at its first item, the second value one step up, back
    // (stored and sent at once).
    Press(0, kDown);
    Press(0, kDown);
    Press(0, kRight);
    Press(0, kB);
    ASSERT_EQ(screens_[0]->GetValues()[1], wins + 1);
    // The last member: right along the buttons to the handicap page, one level down (0 wraps to
    // 4), decided.
    const int last = count - 1;
    Press(last, kRight);
    Press(last, kA);
    Press(last, kUp);
    Press(last, kA);
    ASSERT_TRUE(StepUntil([&] {
        for (int i = 0; i < count; ++i)
            if (Handicap(i, last) != Handicap(last, last)) return false;
        return true;
    }, 60));
    EXPECT_EQ(Handicap(last, last), 4);
    for (int i = 1; i < count; ++i) Press(i, kStart);
    ASSERT_TRUE(StepUntil([&] { return screens_[0]->GetReadyMask() == ((1u << count) - 1) - 1u; }, 60));
    Press(0, kStart);
    ASSERT_TRUE(StepUntil([&] { return AllGone(); }));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetValues()[1], wins + 1) << i;
        EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetRefusedEntries(), 0u) << i;
        EXPECT_FALSE(LostConnection(i)) << i;
    }
}

// A member that leaves the lobby while the others wait for the start ends their wait with the
// lost connection, within a few frames, instead of holding them.
TEST_F(PreGameLinkTest, AMemberLeavingEndsTheOthersWait) {
    OpenScreens(3);
    ASSERT_TRUE(StepUntil([&] { return AllInput(); }));
    Press(1, kStart);
    Press(2, kStart);
    peers_[2]->m().LeaveLobby(0);
    Press(0, kStart);
    ASSERT_TRUE(StepUntil([&] { return LostConnection(0) && LostConnection(1); }, 120));
}

// ---- the local multiplayer selection's mirror ----

class MirrorLinkTest : public MenuLinksTest {
protected:
    void OpenScreens(int count) {
        Meet(count);
        for (int i = 0; i < count; ++i) {
            links_.push_back(std::make_unique<MatchingMenuMirrorLink>(ManagerOf(i)));
            setupInputs_.push_back(std::make_unique<menu::testing::SetupInput>());
        }
        for (int i = 0; i < count; ++i) {
            new Machines::Task(&machines_, i);
            machines_.SwitchTo(i);
            menu::SetMenuMirrorLink(links_[static_cast<size_t>(i)].get());
            auto* screen = static_cast<menu::CommonMenuTWTask*>(menu::CreateLocalSelectScreen(nullptr, nullptr, nullptr));
            screen->SetInput(setupInputs_[static_cast<size_t>(i)].get());
            screens_.push_back(screen);
            machines_.SwitchTo(-1);
        }
        menu::SetMenuMirrorLink(nullptr);
    }
    void Press(int peer, uint32_t mask) {
        setupInputs_[static_cast<size_t>(peer)]->Press(mask);
        Step();
        setupInputs_[static_cast<size_t>(peer)]->Release(mask);
    }

    std::vector<std::unique_ptr<MatchingMenuMirrorLink>> links_;
    std::vector<menu::CommonMenuTWTask*> screens_;
};

// Three instances: the guests follow the owner's cursor and decision over the lobby's queue, and
// a guest's own buttons do nothing.
TEST_F(MirrorLinkTest, GuestsFollowTheOwnerOverTheLobbysQueue) {
    OpenScreens(3);
    ASSERT_TRUE(StepUntil([&] {
        for (auto* s : screens_)
            if (!s->IsIdle()) return false;
        return true;
    }));
    Press(1, menu::kButtonRight);
    for (int i = 0; i < 20; ++i) Step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screens_[static_cast<size_t>(i)]->GetCursor(), 0) << i;
    Press(0, menu::kButtonRight);
    ASSERT_TRUE(StepUntil([&] {
        for (auto* s : screens_)
            if (s->GetCursor() != 1) return false;
        return true;
    }, 60));
    Press(0, menu::kButtonA);
    ASSERT_TRUE(StepUntil([&] {
        for (auto* s : screens_)
            if (!s->IsLayerMotion("fever_panel", menu::kMotionPress)) return false;
        return true;
    }, 60));
    EXPECT_EQ(links_[1]->GetOwnerMember(), 0);
    EXPECT_FALSE(LostConnection(1));
}

}  // namespace
}  // namespace gumo::host

// The credits scroller and the staff roll over the generated asset folder: when the last credit
// leaves the screen, where lines are drawn, skipping, the end, invitations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "menus/staffroll/staff_roll.h"
#include "menus/staffroll/staff_roll_loader.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "src/system/input/input.h"
#include "src/platform/input/input_backend.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::staffroll {
namespace {

class Owner final : public TaskBase {
public:
    Owner() : TaskBase(2, nullptr) {}
};

class StaffRollTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetSink([this](log::Level level, const std::string& line) {
            if (level != log::Level::Info) problems.push_back(line);
        });
        file::FileSystemInit();
        file::ResDatInit();
        file::SetLanguage(1);
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        menu::SetMenuNetworkQueries({});
        menu::ClearMenuReturnMemory();
        SetScreenBrightness(0, 0.0f);
        SysRandSetState(12345);
        RegisterStaffRollScene();
        RegisterSceneFactory(kSceneTitle, [](TaskBase*) -> TaskBase* { return new Owner(); });
    }
    void TearDown() override {
        TaskManager::Term();
        SceneSwitcher::Reset();
        RegisterSceneFactory(kSceneStaffRoll, nullptr);
        RegisterSceneFactory(kSceneTitle, nullptr);
        menu::SetMenuNetworkQueries({});
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        SetScreenBrightness(0, 0.0f);
        log::SetSink(nullptr);
    }
    void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The title first, then the staff roll as scene 16 with the title to come back to.
    AdventureStaffRoll* StartFromTitle() {
        if (TaskBase* running = SceneSwitcher::GetRootTask()) running->Kill();
        SceneSwitcher::Start(kSceneTitle);
        for (int i = 0; i < 6 && SceneSwitcher::GetRootTask() == nullptr; ++i) Frame();
        SceneSwitcher::PushHistory(kSceneTitle);
        SceneSwitcher::Request(kSceneStaffRoll);
        for (int i = 0; i < 6 && GetStaffRoll() == nullptr; ++i) Frame();
        AdventureStaffRoll* roll = GetStaffRoll();
        if (roll != nullptr) roll->SetInput(&input);
        return roll;
    }
    // Frames until the show runs.
    void RunUntilShow(AdventureStaffRoll* roll) {
        for (int i = 0; i < 20 && roll->GetState() != AdventureStaffRoll::kStateShow; ++i) Frame();
        ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateShow);
    }

    menu::testing::ScriptedInput input;
    std::vector<std::string> problems;
};

// ---- the scroller ----

// With the generated credits and a duration of 900 steps: nothing is on screen at first, the last
// entry is still drawn on step 899 and has left on step 900, where the scroller is done.
TEST_F(StaffRollTest, LastCreditLeavesWhenTheDurationEnds) {
    auto* owner = new Owner();
    const std::vector<std::u16string> lines = LoadCreditsTable();
    ASSERT_GT(lines.size(), 50u);
    constexpr uint32_t kDuration = 900;
    StaffRollNameManager names(owner, kDuration);
    names.Build(lines, nullptr, 1);
    EXPECT_GE(names.GetLineHeight(), 30u);  // the 40-pixel font plus the gap
    const CreditStrip& strip = names.GetStrip();
    ASSERT_FALSE(strip.entries.empty());
    EXPECT_FLOAT_EQ(strip.length, strip.entries.back().endY);
    EXPECT_FLOAT_EQ(names.GetSpeed(), strip.length / kDuration);
    int lastSlot = -1;
    for (uint32_t step = 1; step < kDuration; ++step) {
        names.Step();
        ASSERT_FALSE(names.IsDone()) << "step " << step;
        // The position never runs back and never passes the strip.
        ASSERT_LE(names.GetPosition(), static_cast<int32_t>(strip.length));
    }
    for (int k = 0; k < StaffRollNameManager::kSlots; ++k)
        if (names.GetSlotEntry(k) == static_cast<int32_t>(strip.entries.size() - 1)) lastSlot = k;
    ASSERT_GE(lastSlot, 0) << "the last entry is on screen on the step before the end";
    MessageManager* box = names.GetBox(lastSlot);
    EXPECT_TRUE(box->IsVisible());
    // Drawn at 1080 - (p - start): just above the top edge by less than one line.
    const float y = 1080.0f - (static_cast<float>(names.GetPosition()) - strip.entries.back().startY);
    EXPECT_FLOAT_EQ(box->BaseY(), y);
    EXPECT_LT(y, 0.0f);
    names.Step();
    EXPECT_TRUE(names.IsDone());
    EXPECT_EQ(names.GetPosition(), static_cast<int32_t>(strip.length));
    EXPECT_FALSE(box->IsVisible());
    owner->Kill();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The longest table the reader takes (mostly gaps, so that few lines are laid out at once), over
// the show's whole clock: the position never wraps and the last line leaves on the last step.
TEST_F(StaffRollTest, LongestTableOverTheWholeShow) {
    auto* owner = new Owner();
    std::vector<std::u16string> lines(kMaxCreditLines);
    for (size_t i = 0; i < lines.size(); i += 16) lines[i] = u"\tName";
    const uint32_t duration = Schedule::kEnd;
    StaffRollNameManager names(owner, duration);
    names.Build(lines, nullptr, 1);
    int32_t previous = 0;
    for (uint32_t step = 1; step < duration; ++step) {
        names.Step();
        ASSERT_FALSE(names.IsDone()) << "step " << step;
        ASSERT_GE(names.GetPosition(), previous);
        previous = names.GetPosition();
    }
    names.Step();
    EXPECT_TRUE(names.IsDone());
    EXPECT_EQ(names.GetPosition(), static_cast<int32_t>(names.GetStrip().length));
    owner->Kill();
}

// The entries' texts: the middle dot follows the text language; names and headings take their
// columns and colours.
TEST_F(StaffRollTest, SlotsTakeColumnsAndColours) {
    auto* owner = new Owner();
    StaffRollNameManager names(owner, 100);
    names.Build({u"Role", u"\tA\u30FBB", u"@@\tEnd"}, nullptr, 4);
    // Strip length = 2 x line height + line height + 1080; entries start at 0, h, 2h.
    const float h = static_cast<float>(names.GetLineHeight());
    int32_t started = 0;
    for (int i = 0; i < 100 && started < 3; ++i) {
        names.Step();
        started = 0;
        for (int k = 0; k < 3; ++k) started += names.GetSlotEntry(k) >= 0 ? 1 : 0;
    }
    ASSERT_EQ(started, 3);
    EXPECT_EQ(names.GetBox(0)->GetColor(), 0xFFDD33FFu);
    EXPECT_EQ(names.GetBox(1)->GetColor(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(names.GetBox(0)->BaseX(), 1030.0f);
    EXPECT_FLOAT_EQ(names.GetBox(1)->BaseX(), 1090.0f);
    // Centred on 1386.
    const float width = names.GetBox(2)->GetTextWidth(u"End");
    EXPECT_NEAR(names.GetBox(2)->BaseX(), 1386.0f - width / 2, 1.0f);
    EXPECT_GT(h, 0);
    owner->Kill();
}

// ---- the show ----

TEST_F(StaffRollTest, StartsInSceneSixteenWithTheGeneratedScene) {
    AdventureStaffRoll* roll = StartFromTitle();
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateFirstLoad);
    ASSERT_NE(roll->GetScenePlayer(), nullptr);
    // The generated scene's lengths make the timetable of the hand-worked case.
    EXPECT_EQ(roll->GetAnimationLengths().title, 460);
    EXPECT_EQ(roll->GetAnimationLengths().plateIn, 30);
    EXPECT_EQ(roll->GetAnimationLengths().leftIn, 40);
    EXPECT_EQ(roll->GetAnimationLengths().fadeIn, 30);
    EXPECT_EQ(roll->GetAnimationLengths().fadeOut, 30);
    // Every character once: twelve on each side, the end marks last.
    const StaffRollLoader* loader = roll->GetLoader();
    std::vector<int32_t> all;
    for (int i = 0; i < 12; ++i) {
        all.push_back(loader->GetRightOrder()[i]);
        all.push_back(loader->GetLeftOrder()[i]);
    }
    std::sort(all.begin(), all.end());
    for (int i = 0; i < 24; ++i) EXPECT_EQ(all[i], i);
    EXPECT_EQ(loader->GetRightOrder()[12], kNoChara);
    EXPECT_EQ(loader->GetLeftOrder()[12], kNoChara);
    RunUntilShow(roll);
    ASSERT_NE(roll->GetBackgroundPlayer(), nullptr);
    EXPECT_NE(loader->GetRightTexture(), nullptr);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// Decide and B skip the show: the screen fades to black over 16 frames, the staff roll ends and
// the scene before comes back.
TEST_F(StaffRollTest, DecideOrBSkips) {
    for (const uint32_t button : {static_cast<uint32_t>(menu::kButtonA), static_cast<uint32_t>(menu::kButtonStart),
                                  static_cast<uint32_t>(menu::kButtonB)}) {
        AdventureStaffRoll* roll = StartFromTitle();
        ASSERT_NE(roll, nullptr);
        RunUntilShow(roll);
        Frames(10);
        input.Press(button);
        Frame();
        EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateSkipFade);
        EXPECT_TRUE(roll->IsSkipping());
        input.Release(button);
        for (int i = 1; i < 16; ++i) {
            Frame();
            ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateSkipFade) << "fade frame " << i;
        }
        Frame();
        EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateFinish);
        EXPECT_FLOAT_EQ(GetScreenBrightness(0), -16.0f);
        for (int i = 0; i < 10 && GetStaffRoll() != nullptr; ++i) Frame();
        EXPECT_EQ(GetStaffRoll(), nullptr);
        EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneTitle);
        EXPECT_FLOAT_EQ(GetScreenBrightness(0), 0.0f);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The keyboard's back key (Escape) leaves the staff roll through the input the game reads, from
// its first frame, while the first background is still being built, as well as in the show.
TEST_F(StaffRollTest, TheBackKeyLeavesFromTheFirstFrame) {
    auto backend = std::make_unique<input::FakeInputBackend>();
    input::FakeInputBackend* keys = backend.get();
    CreateInput(std::move(backend));
    SetMouseControlMode(0);
    const auto frame = [&] {
        UpdateInput();
        Frame();
    };
    for (const int showFrames : {-1, 0, 30}) {
        SCOPED_TRACE(showFrames);
        AdventureStaffRoll* roll = StartFromTitle();
        ASSERT_NE(roll, nullptr);
        roll->SetInput(nullptr);  // the input facade, as the game has it
        ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateFirstLoad);
        if (showFrames >= 0) {
            for (int i = 0; i < 20 && roll->GetState() != AdventureStaffRoll::kStateShow; ++i) frame();
            ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateShow);
            for (int i = 0; i < showFrames; ++i) frame();
        }
        keys->keys[0x01] = 0x80;
        frame();
        keys->keys[0x01] = 0;
        EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateSkipFade);
        EXPECT_TRUE(roll->IsSkipping());
        for (int i = 0; i < 60 && GetStaffRoll() != nullptr; ++i) frame();
        EXPECT_EQ(GetStaffRoll(), nullptr) << "the staff roll has ended";
        EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneTitle);
        EXPECT_FLOAT_EQ(GetScreenBrightness(0), 0.0f);
    }
    DestroyInput();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// A resource that is not ready when the timetable needs it pauses the show: music, scene players
// and credits stop with the clock and resume together. Here the left character of segment 0 is
// still being built when the clock is moved to its entrance: it is marked on the second frame
// of the show and built on the fourth, so frames 2 and 3 are paused.
TEST_F(StaffRollTest, LateResourcePausesTheShow) {
    AdventureStaffRoll* roll = StartFromTitle();
    ASSERT_NE(roll, nullptr);
    RunUntilShow(roll);
    const uint32_t t = roll->GetSchedule().leftIn[0];
    roll->SetClock(t);
    Frame();  // the right character comes in; the credits run
    EXPECT_EQ(roll->GetPhase(), AdventureStaffRoll::kPhaseLeftIn);
    EXPECT_EQ(roll->GetClock(), t + 1);
    const uint32_t steps = roll->GetNameManager()->GetStepCount();
    for (int i = 0; i < 2; ++i) {
        Frame();
        EXPECT_TRUE(roll->IsPaused());
        EXPECT_EQ(roll->GetClock(), t + 1);
        EXPECT_EQ(roll->GetNameManager()->GetStepCount(), steps);
        EXPECT_NE(roll->GetScenePlayer()->GetFlags() & TideWalkPlayerObjBase::kHidden, 0);
    }
    Frame();
    EXPECT_FALSE(roll->IsPaused());
    EXPECT_EQ(roll->GetClock(), t + 2);
    EXPECT_EQ(roll->GetNameManager()->GetStepCount(), steps + 1);
    EXPECT_EQ(roll->GetScenePlayer()->GetFlags() & TideWalkPlayerObjBase::kHidden, 0);
    EXPECT_EQ(roll->GetPhase(), AdventureStaffRoll::kPhaseCover);
    EXPECT_NE(roll->GetLoader()->GetLeftTexture(), nullptr);
}

// The end: at 13620 the last picture holds; B does nothing there, the hold ends after 91 frames
// (black at once) or decide skips it with the fade.
TEST_F(StaffRollTest, EndHold) {
    AdventureStaffRoll* roll = StartFromTitle();
    ASSERT_NE(roll, nullptr);
    RunUntilShow(roll);
    roll->SetClock(Schedule::kEnd);
    Frame();
    ASSERT_EQ(roll->GetState(), AdventureStaffRoll::kStateEndHold);
    input.Press(menu::kButtonB);
    Frame();
    input.Release(menu::kButtonB);
    EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateEndHold);
    int frames = 1;
    while (roll->GetState() == AdventureStaffRoll::kStateEndHold && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 92);
    EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateFinish);
    EXPECT_FLOAT_EQ(GetScreenBrightness(0), -16.0f);

    roll = StartFromTitle();
    ASSERT_NE(roll, nullptr);
    RunUntilShow(roll);
    roll->SetClock(Schedule::kEnd);
    Frame();
    input.Press(menu::kButtonA);
    Frame();
    EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateSkipFade);
}

// An accepted invitation inside scene 16: the screen fades out, the staff roll ends and its
// destruction hands the join on, the menus to resume at the main menu's cursor 3.
TEST_F(StaffRollTest, InvitationEndsItAndBeginsTheJoin) {
    AdventureStaffRoll* roll = StartFromTitle();
    ASSERT_NE(roll, nullptr);
    RunUntilShow(roll);
    int joins = 0;
    menu::MenuNetworkQueries net;
    net.isInvitePending = [] { return true; };
    net.beginJoin = [&joins] { ++joins; };
    menu::SetMenuNetworkQueries(net);
    menu::GetMenuReturnMemory().cursor = 9;
    menu::GetMenuReturnMemory().active = 1;
    for (int i = 0; i < 40 && GetStaffRoll() != nullptr; ++i) Frame();
    EXPECT_EQ(GetStaffRoll(), nullptr);
    EXPECT_EQ(joins, 1);
    EXPECT_EQ(menu::GetMenuReturnMemory().cursor, 3u);
    EXPECT_EQ(menu::GetMenuReturnMemory().active, 0);
    EXPECT_FLOAT_EQ(GetScreenBrightness(0), -16.0f);
}

// Made under another screen (the viewing menu) outside scene 16: it ignores invitations and,
// at its end, only ends itself.
TEST_F(StaffRollTest, OutsideSceneSixteen) {
    SceneSwitcher::Start(kSceneTitle);
    for (int i = 0; i < 6 && SceneSwitcher::GetRootTask() == nullptr; ++i) Frame();
    TaskBase* title = SceneSwitcher::GetRootTask();
    ASSERT_NE(title, nullptr);
    auto* roll = static_cast<AdventureStaffRoll*>(CreateStaffRollTask(title));
    EXPECT_EQ(roll->GetState(), -1);  // not started
    StartStaffRoll(roll);
    roll->SetInput(&input);
    RunUntilShow(roll);
    menu::MenuNetworkQueries net;
    net.isInvitePending = [] { return true; };
    menu::SetMenuNetworkQueries(net);
    Frames(30);
    EXPECT_EQ(roll->GetState(), AdventureStaffRoll::kStateShow);
    input.Press(menu::kButtonA);
    for (int i = 0; i < 40 && GetStaffRoll() != nullptr; ++i) Frame();
    EXPECT_EQ(GetStaffRoll(), nullptr);
    EXPECT_EQ(SceneSwitcher::GetRootTask(), title);
    EXPECT_EQ(SceneSwitcher::GetCurrentScene(), kSceneTitle);
}

// A second staff roll kills the first.
TEST_F(StaffRollTest, OnlyOneExists) {
    auto* first = new Owner();
    TaskHandle a(CreateStaffRollTask(first));
    TaskHandle b(CreateStaffRollTask(first));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(GetStaffRoll(), b.Get());
    first->Kill();
    Frame();
    EXPECT_EQ(GetStaffRoll(), nullptr);
}

}  // namespace
}  // namespace gumo::staffroll

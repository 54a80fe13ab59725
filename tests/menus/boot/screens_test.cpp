// The boot road's screens over the generated asset folder: attention, logo, auto-save notice,
// title and the attract-demo bridge. Frame counts are worked out by hand from the screens' rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/frame/outgame_task.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "tests/menus/boot/boot_fixture.h"

namespace gumo::boot::testing {
namespace {

using namespace gumo::menu;

// Frames from now until a scene request leaves the running scene (the root task is killed at
// once by the request); -1 when maxFrames pass.
int FramesUntilLeaving(BootFixture* f, void (BootFixture::*frame)(), int maxFrames) {
    TaskBase* root = SceneSwitcher::GetRootTask();
    for (int i = 1; i <= maxFrames; ++i) {
        (f->*frame)();
        if (SceneSwitcher::GetRootTask() != root || root == nullptr) return i;
    }
    return -1;
}

class BootScreens : public BootFixture {
protected:
    int UpdatesUntilLeaving(int maxFrames) { return FramesUntilLeaving(this, &BootScreens::Frame, maxFrames); }
};

// ---- attention ----

TEST_F(BootScreens, AttentionWithEnglishTextLastsOneUpdate) {
    StartScene<clAttention>(kSceneAttention);
    EXPECT_EQ(UpdatesUntilLeaving(5), 1);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneLogo);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootScreens, AttentionPagesHoldThreeHundredFramesOrEndByDecideFromTheHundredTwentieth) {
    file::SetLanguage(0);  // Japanese
    // Without input: per page 1 load + 16 fade in + 300 hold + 16 fade out = 333 updates.
    auto* attention = StartScene<clAttention>(kSceneAttention);
    attention->SetInput(&input);
    EXPECT_EQ(UpdatesUntilLeaving(1000), 2 * 333);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneLogo);

    // A decide at hold frame 119 is ignored, at 120 it ends the page.
    TaskManager::Term();
    TaskManager::Init();
    attention = StartScene<clAttention>(kSceneAttention);
    attention->SetInput(&input);
    Frames(1 + 16 + 118);
    ASSERT_EQ(attention->GetState(), clAttention::kStateHold);
    Press(kButtonA);
    Frame();  // hold 119
    EXPECT_EQ(attention->GetState(), clAttention::kStateHold);
    Press(kButtonA);
    Frame();  // hold 120
    EXPECT_EQ(attention->GetState(), clAttention::kStateFadeOut);
    EXPECT_EQ(attention->GetPage(), 1u);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- logo ----

TEST_F(BootScreens, LogoCutsInAfterASecondHoldsFadesToWhiteAndLeadsToTheNoticeOnlyOnce) {
    SetScreenBrightness(0, -16.0f);
    auto* logo = StartScene<clLogo>(kSceneLogo);
    // Black until 1000 ms of the clock have passed: the 61st update sees 60 frames of 1000 / 60 ms.
    int black = 0;
    while (logo->GetState() == clLogo::kStateWaitBlack && black < 100) {
        Frame();
        ++black;
    }
    EXPECT_EQ(black, 61);
    EXPECT_EQ(GetScreenBrightness(0), -16.0f);
    Frame();  // the cut: normal brightness and the jingle
    EXPECT_EQ(GetScreenBrightness(0), 0.0f);
    EXPECT_EQ(logo->GetState(), clLogo::kStateHold);
    Frames(120);
    EXPECT_EQ(logo->GetState(), clLogo::kStateFadeWhite);
    Frames(30);
    EXPECT_EQ(GetScreenBrightness(0), 16.0f);
    EXPECT_EQ(logo->GetState(), clLogo::kStateWaitWhite);
    ASSERT_TRUE(RunUntilScene(kSceneAutoSaveCheck, 70)) << "a second of white, then the notice";
    EXPECT_EQ(Gumo::GetAttractState()->flags & 1, 1);

    StartScene<clLogo>(kSceneLogo);
    ASSERT_TRUE(RunUntilScene(kSceneTitle, 400)) << "a later logo leads to the title";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- auto-save notice ----

TEST_F(BootScreens, NoticeShowsItsTextForOneHundredTwentyOneFramesThenHandsTheInvitationOver) {
    BootServices services = GetBootServices();
    services.commandLine = "/name tester +connect_lobby 10954235467883417 /addr 127.0.0.1";
    SetBootServices(services);
    StartScene<AutoSaveCheck>(kSceneAutoSaveCheck);
    // loopFrame: the frame in which "in" ended; outFrame: the frame in which "out" started.
    int loopFrame = -1, outFrame = -1;
    for (int f = 0; f < 400 && outFrame < 0; ++f) {
        Frame();
        auto* root = static_cast<AutoSaveCheck*>(SceneSwitcher::GetRootTask());
        if (root == nullptr) break;
        if (loopFrame < 0 && root->GetState() == AutoSaveCheck::kStateHold) loopFrame = f;
        if (root->GetState() == AutoSaveCheck::kStateWaitOut) outFrame = f;
    }
    ASSERT_GE(loopFrame, 0);
    EXPECT_EQ(outFrame - loopFrame - 1, 121);
    ASSERT_TRUE(RunUntilScene(kSceneTitle, 100));
    EXPECT_EQ(invitations, (std::vector<uint64_t>{10954235467883417ull}));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootScreens, NoticeNeverHandsOverLobbyZero) {
    BootServices services = GetBootServices();
    services.commandLine = "+connect_lobby x";
    SetBootServices(services);
    StartScene<AutoSaveCheck>(kSceneAutoSaveCheck);
    ASSERT_TRUE(RunUntilScene(kSceneTitle, 400));
    EXPECT_TRUE(invitations.empty());
}

// ---- title ----

class Title : public BootScreens {
protected:
    TitleTask* Open() {
        title = StartScene<TitleTask>(kSceneTitle);
        title->SetInput(&input);
        return title;
    }
    // Runs until the intro of "mainmenu" has ended (the menu is active).
    void UntilActive() {
        for (int i = 0; i < 200 && !title->IsMenuActive(); ++i) Frame();
        ASSERT_TRUE(title->IsMenuActive());
    }
    void Move(uint32_t direction) {
        Press(direction);
        Frame();
        input.Release(direction);
        Frames(12);  // the cursor motion ends
    }
    TitleTask* title = nullptr;
};

// A reset of the game from the title would start again at the attention screen.
TEST_F(Title, NamesTheAttentionScreenAsTheResetTarget) {
    SetResetTargetScene(kSceneNone);
    Open();
    EXPECT_EQ(GetResetTargetScene(), kSceneAttention);
}

TEST_F(Title, CursorLinksWithTheirRunTimeRewrite) {
    Open();
    UntilActive();
    EXPECT_EQ(title->GetCursor(), TitleTask::kItemMainMenu);
    struct Step {
        uint32_t direction;
        int32_t expected;
    };
    // Up and down on "mainmenu" go to "challenge"; from "challenge" left to "gumo2", then right
    // back to "challenge"; from "mainmenu" left to "gumo2", then right back to "mainmenu"; the
    // middle row wraps.
    const Step steps[] = {
        {kButtonUp, TitleTask::kItemChallenge},  {kButtonDown, TitleTask::kItemMainMenu},
        {kButtonDown, TitleTask::kItemChallenge}, {kButtonLeft, TitleTask::kItemGumo2},
        {kButtonRight, TitleTask::kItemChallenge}, {kButtonUp, TitleTask::kItemMainMenu},
        {kButtonLeft, TitleTask::kItemGumo2},     {kButtonRight, TitleTask::kItemMainMenu},
        {kButtonRight, TitleTask::kItemGumoFever}, {kButtonRight, TitleTask::kItemGumo2},
        {kButtonLeft, TitleTask::kItemGumoFever}, {kButtonLeft, TitleTask::kItemMainMenu},
    };
    for (const Step& s : steps) {
        Move(s.direction);
        EXPECT_EQ(title->GetCursor(), s.expected) << "after direction " << s.direction;
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Title, DecisionsBeforeTheIntroEndsAreDropped) {
    Open();
    Frames(10);  // fading in and into the intro
    ASSERT_FALSE(title->IsMenuActive());
    Press(kButtonA);
    Frame();
    Frame();
    EXPECT_EQ(title->GetState(), OutgameTask::kStateInputLoop);
    UntilActive();
    Press(kButtonA);
    Frame();
    EXPECT_EQ(title->GetState(), OutgameTask::kStateDecided);
    EXPECT_EQ(UpdatesUntilLeaving(100), 14 + 16 + 2) << "press, leaving, fade out, leave";
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
}

TEST_F(Title, QuickClassicMatchSetsTheStoreAndReturnsToTheTitle) {
    Open();
    UntilActive();
    Move(kButtonLeft);
    ASSERT_EQ(title->GetCursor(), TitleTask::kItemGumo2);
    ASSERT_EQ(Gumo::GetGameSetting()->titleDecided, 0u);
    Press(kButtonStart);
    Frame();
    const Gumo::GameSettingRecord* setting = Gumo::GetGameSetting();
    EXPECT_EQ(setting->gameType, 0u);
    EXPECT_EQ(setting->rule, 1u);
    EXPECT_EQ(setting->playerCount, 2);
    EXPECT_EQ(setting->titleDecided, 1u);
    EXPECT_EQ(Gumo::GetPlayerSetting(0)->flags & Gumo::kFlagHandicapMask, 2);
    // Record 1: handicap 2, computer field 1, bit 8 set, bits 7 and 9 clear.
    EXPECT_EQ(Gumo::GetPlayerSetting(1)->flags & 0x3FF, 2 | (1 << 3) | (1 << 8));
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), kSceneTitle);
    ASSERT_GT(UpdatesUntilLeaving(100), 0);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
}

TEST_F(Title, ChallengeIsRefusedWithANoticeWhileNoScreenServesIt) {
    RegisterSceneFactory(kSceneEndlessPractice2, nullptr);
    Open();
    UntilActive();
    Move(kButtonUp);
    ASSERT_EQ(title->GetCursor(), TitleTask::kItemChallenge);
    EXPECT_FALSE(title->IsNotYetShown());
    Press(kButtonA);
    Frame();
    EXPECT_EQ(title->GetState(), OutgameTask::kStateInputLoop);
    EXPECT_TRUE(title->IsNotYetShown());
    EXPECT_EQ(Gumo::GetGameSetting()->gameType, 0xFFFFFFFFu) << "nothing written";
    Move(kButtonDown);  // moving on hides the line
    EXPECT_FALSE(title->IsNotYetShown());
}

TEST_F(Title, IdleTitleStartsTheAttractDemoAndStaysOnTheHistory) {
    Open();
    // The idle counter passes 1109 in the 1111th update (it counts from 0), then one update to
    // start the fade, 16 frames of fade to black, and the leave.
    const int frames = UpdatesUntilLeaving(2000);
    EXPECT_EQ(frames, 1111 + 1 + 16 + 1);
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneDemoPlay);
    EXPECT_EQ(SceneSwitcher::GetHistory(SceneSwitcher::GetHistoryTop()), kSceneTitle);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(Title, QuitPromptClosesOnNoResetsTheIdleCountAndQuitsOnYes) {
    Open();
    UntilActive();
    Frames(300);
    Key(kEscape);
    Frame();
    ASSERT_TRUE(title->IsQuitPromptOpen());
    EXPECT_EQ(title->GetQuitChoice(), TitleTask::kChoiceYes);
    Frames(20);  // "ShowExit"
    Press(kButtonLeft);
    Frame();
    EXPECT_EQ(title->GetQuitChoice(), TitleTask::kChoiceNo);
    Key(kReturn);
    Frame();
    Frames(20);  // "HideExit"
    EXPECT_FALSE(title->IsQuitPromptOpen());
    EXPECT_EQ(quitRequests, 0);
    EXPECT_LT(title->GetIdleCounter(), 30u) << "the count starts again after the prompt";

    Press(kButtonB);
    Frame();
    ASSERT_TRUE(title->IsQuitPromptOpen());
    Frames(20);
    Press(kButtonA);
    Frame();
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// ---- attract demo ----

TEST_F(BootScreens, AttractDemosAlternateClassicAndFever) {
    for (const uint32_t rule : {1u, 0u, 1u}) {
        StartScene<DemoPlay>(kSceneDemoPlay);
        Frame();
        EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneBattle2P);
        EXPECT_EQ(Gumo::GetGameSetting()->gameType, 3u);
        EXPECT_EQ(Gumo::GetGameSetting()->rule, rule);
        const Gumo::PlayerSettingRecord* a = Gumo::GetPlayerSetting(0);
        const Gumo::PlayerSettingRecord* b = Gumo::GetPlayerSetting(1);
        EXPECT_TRUE(a->IsCpu() && b->IsCpu());
        EXPECT_NE(a->character, b->character);
        SceneSwitcher::Reset();
        TaskManager::Term();
        TaskManager::Init();
    }
}

}  // namespace
}  // namespace gumo::boot::testing

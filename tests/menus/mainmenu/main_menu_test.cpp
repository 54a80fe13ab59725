// The main menu in the menu sequence: where every panel leads (worked out from the item table and
// the cursor links), the refusals (offline, keyboard alone), the diagonal guard, the way back to
// the title, and the store and return memory it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/online/online_menu_state.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/text_writer.h"
#include "src/system/core/scene.h"
#include "src/system/file/localize.h"
#include "src/system/user/user_id.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

class MainMenuTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the first-visit notice has been seen
        // The descriptions compared below are the English menu table's.
        language_ = file::GetLanguage();
        file::SetLanguage(1);
        // The platform's users: one for the keyboard plus one per pad plugged in.
        CreateUserIdManager([this](int pad) { return pad < pads_; });
        UserIdManager::GetInstance()->Update();
    }
    void TearDown() override {
        DeleteUserIdManager();
        SetMenuNetworkQueries({});
        SetupFixture::TearDown();
        file::SetLanguage(language_);
    }
    uint32_t language_ = 0;
    int pads_ = 0;
    // Plugs or unplugs pads: the devices the screens count and the users the registry keeps
    // (as the input layer's update does first in a frame), then one frame.
    void SetPads(int pads) {
        pads_ = pads;
        in.devices = 1 + pads;
        UserIdManager::GetInstance()->Update();
        Step();
    }
    // The characters the message window's writer holds: its buffer without the drawing commands
    // (0xF800 and up, each with a two-unit operand).
    static std::u16string Shown() {
        const TextWriter* w = MainMenuSeq::Get()->GetMessagesA()->Writer();
        std::u16string text;
        for (size_t i = 0; i < w->UnitsUsed(); ++i) {
            if (w->Buffer()[i] >= 0xF800) {
                i += 2;
            } else {
                text.push_back(w->Buffer()[i]);
            }
        }
        return text;
    }
    // As the input layer does with a kept pointer button: the buttons kept in a frame are
    // pressed in the next one.
    void PressKeptButtonsNextFrame() {
        afterStep = [this] { in.PressKeptButtons(); };
    }
    void SetOnline(bool online) {
        MenuNetworkQueries q;
        q.isOnline = [online] { return online; };
        SetMenuNetworkQueries(q);
    }
};

struct Destination {
    const char* what;
    std::vector<uint32_t> moves;  // direction presses from the first panel
    bool online;
    int devices;
    int32_t cursor;   // the panel under the cursor
    uint32_t screen;  // the screen on top of the stack afterwards (1: refused)
};

const Destination kDestinations[] = {
    {"solo", {}, true, 2, 0, kScreenSoloSelect},
    {"local multiplayer", {kButtonRight}, true, 2, 1, kScreenLocalSelect},
    {"local multiplayer, keyboard alone: refused", {kButtonRight}, true, 1, 1, kScreenMainMenu},
    {"academy (left wraps)", {kButtonLeft}, true, 2, 2, kScreenAcademyMenu},
    {"challenge (down)", {kButtonDown}, true, 2, 3, kScreenChallengeMenu},
    {"online", {kButtonDown, kButtonRight}, true, 2, 4, kScreenInternetMenu},
    {"online while offline: refused", {kButtonDown, kButtonRight}, false, 2, 4, kScreenMainMenu},
    {"my data (up, then left wraps)", {kButtonUp, kButtonLeft}, true, 2, 5, kScreenMydataMenu},
};

TEST_F(MainMenuTest, EveryPanelsDestination) {
    for (const Destination& d : kDestinations) {
        SCOPED_TRACE(d.what);
        SetOnline(d.online);
        in.devices = d.devices;
        ClearMenuReturnMemory();
        ASSERT_TRUE(StartMenus());
        for (uint32_t move : d.moves) ASSERT_TRUE(PressAndSettle(move));
        EXPECT_EQ(Screen()->GetCursor(), d.cursor);
        Press(kButtonA);
        StepUntil([&] { return TopScreen() == d.screen && Screen() != nullptr && Screen()->IsIdle(); });
        Steps(30);
        EXPECT_EQ(TopScreen(), d.screen);
        if (d.screen != kScreenMainMenu) { EXPECT_EQ(GetMenuReturnMemory().cursor, static_cast<uint32_t>(d.cursor)); }
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// The message window describes the panel under the cursor, the local multiplayer panel too while
// the keyboard alone refuses it, and whether a pad is plugged in or not. The text changes once the
// cursor's "on" has given way to its loop, not in the frame of the move.
TEST_F(MainMenuTest, LocalPanelKeepsItsDescriptionWhileRefused) {
    in.devices = 1;
    ASSERT_TRUE(StartMenus());
    Steps(10);
    EXPECT_NE(Shown().find(u"Play on your own"), std::u16string::npos);
    Press(kButtonRight);
    EXPECT_NE(Shown().find(u"Play on your own"), std::u16string::npos) << "the move's own frame";
    ASSERT_TRUE(StepUntil([] { return Screen()->IsLayerMotion("minnade_panel", "loop_on_black"); }));
    Steps(2);
    EXPECT_NE(Shown().find(u"Play together at one computer"), std::u16string::npos);
    SetPads(1);
    Steps(10);
    EXPECT_NE(Shown().find(u"Play together at one computer"), std::u16string::npos);
    SetPads(0);
    Steps(10);
    EXPECT_NE(Shown().find(u"Play together at one computer"), std::u16string::npos);
    // Refused after its "press": the panel loops again and keeps its description.
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([] { return Screen()->IsLayerMotion("minnade_panel", kMotionPress); }));
    ASSERT_TRUE(StepUntil([] { return Screen()->IsLayerMotion("minnade_panel", "loop_on_black"); }));
    Steps(10);
    EXPECT_EQ(TopScreen(), kScreenMainMenu);
    EXPECT_NE(Shown().find(u"Play together at one computer"), std::u16string::npos);
}

// On the local multiplayer selection, the pad's user leaving its slot sends the screen back to the
// main menu with the cursor on the local multiplayer panel; a second pad coming and going does not.
TEST_F(MainMenuTest, LosingThePadOnTheLocalSelectionGoesBackToTheLocalPanel) {
    SetPads(2);
    ClearMenuReturnMemory();
    ASSERT_TRUE(StartMenus());
    ASSERT_TRUE(PressAndSettle(kButtonRight));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenLocalSelect && Screen() != nullptr && Screen()->IsIdle(); }));
    SetPads(1);
    Steps(30);
    EXPECT_EQ(TopScreen(), kScreenLocalSelect);
    SetPads(0);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr && Screen()->IsIdle(); }));
    EXPECT_EQ(Screen()->GetCursor(), 1);
    EXPECT_EQ(GetMenuReturnMemory().flag2, 1u) << "the selection marks its leaving for a lost device";
}

// A user taking a player slot hides the frame's controller layers.
TEST_F(MainMenuTest, AUserTakingASlotHidesTheControllerLayers) {
    ASSERT_TRUE(StartMenus());
    MenuFrame* frame = MainMenuSeq::GetMenuFrame();
    ASSERT_NE(frame, nullptr);
    TideWalk::Layer* layer = FindLayer(frame->GetScenePlayer(), "controller_1p");
    ASSERT_NE(layer, nullptr);
    frame->SetControllerLayersVisible(true);
    SetPads(0);  // no user changes slot
    EXPECT_FALSE(layer->IsHidden());
    SetPads(1);
    EXPECT_TRUE(layer->IsHidden());
}

// Offline, the internet panel keeps its own description, refused or not, and so it does online.
TEST_F(MainMenuTest, InternetPanelKeepsItsDescriptionOffline) {
    SetOnline(false);
    ASSERT_TRUE(StartMenus());
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    ASSERT_TRUE(PressAndSettle(kButtonRight));
    Steps(10);
    EXPECT_NE(Shown().find(u"Play online"), std::u16string::npos);
    Press(kButtonA);
    Steps(10);
    EXPECT_EQ(TopScreen(), kScreenMainMenu);
    EXPECT_NE(Shown().find(u"Play online"), std::u16string::npos);
    SetOnline(true);
    Steps(10);
    EXPECT_NE(Shown().find(u"Play online"), std::u16string::npos);
}

// After the decided panel's "press" the panels leave ("next_on" on it) in the next frame; the
// internet panel's first decision goes round two frames more.
TEST_F(MainMenuTest, FirstInternetDecisionWaitsTwoFramesMore) {
    struct Case {
        const char* layer;
        std::vector<uint32_t> moves;
        int frames;  // from the frame that ends with "press" ended to the one that plays "next_on"
    };
    const Case cases[] = {{"hitoride_panel", {}, 1}, {"internet_panel", {kButtonDown, kButtonRight}, 3}};
    SetOnline(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        ClearMenuReturnMemory();
        ASSERT_TRUE(StartMenus());
        for (uint32_t move : c.moves) ASSERT_TRUE(PressAndSettle(move));
        Press(kButtonA);
        ASSERT_TRUE(StepUntil(
            [&] { return Screen()->IsLayerMotion(c.layer, kMotionPress) && Screen()->IsLayerMotionEnded(c.layer); }));
        int frames = 0;
        while (frames < 10 && !Screen()->IsLayerMotion(c.layer, kMotionNextOn)) {
            Step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// In a frame in which a shoulder button is let go while the other is not held, a move and a back
// reach the cursor and the flags only: the move's "on" / "off" and the leaving motions come in the
// next frame. With the other shoulder still held nothing waits.
TEST_F(MainMenuTest, LettingGoOfAShoulderHoldsOverAMoveAndABack) {
    struct Case {
        const char* what;
        uint32_t letGo, stillHeld;
        bool waits;  // the looks wait for the next frame
    };
    const Case cases[] = {{"left shoulder let go", kButtonLeftShoulder, 0, true},
                          {"right shoulder let go", kButtonRightShoulder, 0, true},
                          {"right let go, left held", kButtonRightShoulder, kButtonLeftShoulder, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMenuReturnMemory();
        ASSERT_TRUE(StartMenus());
        in.Press(c.letGo | c.stillHeld);
        Step();
        in.Release(c.letGo);
        in.Press(kButtonRight);
        Step();
        in.Release(kButtonRight);
        EXPECT_EQ(Screen()->GetCursor(), 1);
        EXPECT_EQ(Screen()->IsLayerMotion("minnade_panel", kMotionOn), !c.waits);
        Step();
        EXPECT_TRUE(Screen()->IsLayerMotion("minnade_panel", kMotionOn));
        ASSERT_TRUE(StepUntil([] { return Screen()->IsIdle() && Screen()->IsLayerMotion("minnade_panel", kMotionLoopOn); }));
        in.Press(c.letGo);
        Step();
        in.Release(c.letGo);
        in.Press(kButtonB);
        Step();
        in.Release(kButtonB);
        EXPECT_EQ(Screen()->IsLayerMotion("minnade_panel", kMotionOutOn), !c.waits);
        Step();
        EXPECT_TRUE(Screen()->IsLayerMotion("minnade_panel", kMotionOutOn));
        EXPECT_TRUE(StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneTitle; }));
        in.Release(c.stillHeld);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// The main menu resets the coming match's kind and challenge, and the online item resets the
// online menu's entry mode and panel.
TEST_F(MainMenuTest, WritesTheStoreAndTheOnlineMenuState) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameVersus;
    g.challengeKind = 2;
    Gumo::SetGameSetting(g);
    Gumo::Online::SetNetTopMenuEntryMode(3);
    Gumo::Online::SetNetTopMenuPanel(2);
    SetOnline(true);
    ASSERT_TRUE(StartMenus());
    EXPECT_EQ(Gumo::GetGameSetting()->gameType, 0xFFFFFFFFu);
    EXPECT_EQ(Gumo::GetGameSetting()->challengeKind, -1);
    EXPECT_EQ(GetDeviceLossGuardCount(), 1);
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    ASSERT_TRUE(PressAndSettle(kButtonRight));
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenInternetMenu; }));
    EXPECT_EQ(Gumo::Online::GetNetTopMenuEntryMode(), 0u);
    EXPECT_EQ(Gumo::Online::GetNetTopMenuPanel(), 0u);
    Steps(5);
    EXPECT_EQ(GetDeviceLossGuardCount(), 0) << "the guard goes with the screen";
}

// Up and right held together: the move is undone.
TEST_F(MainMenuTest, DiagonalMoveIsUndone) {
    ASSERT_TRUE(StartMenus());
    in.held = kButtonUp;
    in.Press(kButtonRight);
    Step();
    in.Release(kButtonRight | kButtonUp);
    Steps(10);
    EXPECT_EQ(Screen()->GetCursor(), 0);
}

// The footer's hints answer a click as their keys do: the click (which the input layer also
// reports as decide) is taken and the hint's button is pressed in the next frame, so back leaves
// for the title and decide opens the panel under the cursor. A click on no hint and no panel does
// nothing.
struct FooterClick {
    const char* what;
    float x, y;  // target pixels
    bool toTitle;
    uint32_t screen;  // otherwise: the screen on top of the stack afterwards
};

const FooterClick kFooterClicks[] = {
    {"back hint's key", 1400, 1040, true, kScreenMainMenu},
    {"back hint's label", 1540, 1040, true, kScreenMainMenu},
    {"decide hint's key", 1640, 1040, false, kScreenSoloSelect},
    {"decide hint's label", 1850, 1040, false, kScreenSoloSelect},
    {"the footer left of the hints", 1000, 1040, false, kScreenMainMenu},
};

TEST_F(MainMenuTest, FooterHintsAnswerAClick) {
    PressKeptButtonsNextFrame();
    for (const FooterClick& c : kFooterClicks) {
        SCOPED_TRACE(c.what);
        ClearMenuReturnMemory();
        ResetMenuPointerState();
        ASSERT_TRUE(StartMenus());
        in.mouse = true;
        in.pointerX = c.x;
        in.pointerY = c.y;
        Step();  // the pointer comes to rest over the hint
        in.mouseClick = true;
        Press(kButtonA);
        const bool toTitle = StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneTitle; }, 120);
        EXPECT_EQ(toTitle, c.toTitle);
        if (!c.toTitle) { EXPECT_EQ(TopScreen(), c.screen); }
        in.mouse = false;
        in.pointerX = in.pointerY = -100;
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

// With a pad plugged in the input layer also reports the left button as the pointer button, held
// from its press to its release. A click on the online panel while offline is refused, and the
// menu goes on answering: the click's release does not decide a second time later on and leave
// the menu in its decided state, where no key answers.
TEST_F(MainMenuTest, RefusedPanelClickWithThePointerButtonLeavesTheMenuAnswering) {
    SetOnline(false);
    PressKeptButtonsNextFrame();
    ASSERT_TRUE(StartMenus());
    ASSERT_TRUE(PressAndSettle(kButtonDown));
    ASSERT_TRUE(PressAndSettle(kButtonRight));
    in.mouse = true;
    in.pointerX = 0.45f * 1920;  // the online panel, under the cursor
    in.pointerY = 0.60f * 1080;
    Step();
    in.Press(kButtonPointer);
    Step();
    in.Release(kButtonPointer);
    in.mouseClick = true;
    Press(kButtonA);
    Steps(30);
    EXPECT_EQ(Screen()->GetState(), OutgameTask::kStateInputLoop);
    EXPECT_EQ(TopScreen(), kScreenMainMenu);
    Press(kButtonB);
    EXPECT_TRUE(StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneTitle; }));
}

// Back: the panels leave, then the sequencer leaves the menus for the title.
TEST_F(MainMenuTest, BackLeavesForTheTitle) {
    ASSERT_TRUE(StartMenus());
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneTitle; }));
    EXPECT_EQ(SceneSwitcher::GetHistory(SceneSwitcher::GetHistoryTop()), kSceneMainMenu);
}

// Back from the solo selection (the menus resumed there after a match): the main menu enters with
// the "back_in" motions, its cursor on the remembered panel.
TEST_F(MainMenuTest, ReturnPutsTheCursorOnTheRememberedPanel) {
    MenuReturnMemory& m = GetMenuReturnMemory();
    m.active = 1;
    m.kind = 1;
    m.cursor = 1;
    ASSERT_TRUE(StartMenus());
    EXPECT_EQ(TopScreen(), kScreenSoloSelect);
    Press(kButtonB);
    ASSERT_TRUE(StepUntil([&] { return TopScreen() == kScreenMainMenu && Screen() != nullptr; }));
    Step();
    EXPECT_EQ(Screen()->GetCursor(), 0);
    EXPECT_TRUE(Screen()->IsLayerMotion("hitoride_panel", kMotionBackInOn));
    EXPECT_TRUE(Screen()->IsLayerMotion("mydata_panel", kMotionBackInOff));
}

// A fresh save: once the six panels have entered, the first-visit notice opens and the flag is
// set; the save write fails here (no save file) and nothing tells it: once the notice has closed
// the message window describes the panel under the cursor. The notice does not open again.
TEST_F(MainMenuTest, FirstVisitNoticeOpensOnceWhateverItsWrite) {
    Gumo::GetGameProgressFlags()[13] &= static_cast<uint8_t>(~1u);
    SceneSwitcher::Start(kSceneMainMenu);
    CommonPopupOwnerMenuTask* owner = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return owner != nullptr && owner->GetCurrentPopup() == 0 && owner->IsPopupSettled();
    }));
    EXPECT_NE(Gumo::GetGameProgressFlags()[13] & 1, 0) << "bit 8 of the u32 at byte 12";
    Press(kButtonA);
    ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1 && owner->IsIdle(); }));
    Steps(20);
    EXPECT_NE(Shown().find(u"Play on your own"), std::u16string::npos);
    // Leaving and coming back: no notice.
    TaskManager::Term();
    TaskManager::Init();
    SceneSwitcher::Reset();
    ASSERT_TRUE(StartMenus());
    EXPECT_EQ(dynamic_cast<CommonPopupOwnerMenuTask*>(Screen())->GetCurrentPopup(), -1);
}

// Back closes the notice at once (its OK button only loops while it waits for an answer).
TEST_F(MainMenuTest, BackClosesTheFirstVisitNotice) {
    Gumo::GetGameProgressFlags()[13] &= static_cast<uint8_t>(~1u);
    SceneSwitcher::Start(kSceneMainMenu);
    CommonPopupOwnerMenuTask* owner = nullptr;
    ASSERT_TRUE(StepUntil([&] {
        owner = dynamic_cast<CommonPopupOwnerMenuTask*>(Screen());
        return owner != nullptr && owner->GetCurrentPopup() == 0 && owner->IsPopupSettled();
    }));
    Press(kButtonB);
    EXPECT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 30));
}

}  // namespace
}  // namespace gumo::menu::testing

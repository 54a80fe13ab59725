// The boot road's screens under a mouse behind the game's input facade: what a click does where,
// what hovering does, and what a click on nothing does, worked out from the screens' rules.
// - Title: the five item layers (items from the generated title's item table: centres and sizes in
//   target pixels); hovering one moves the cursor there, a click decides it (the quit item opens
//   the quit prompt); a click on no item does nothing.
// - Quit prompt: the "No" area (0.22, 0.636)-(0.48, 0.749) and the "Yes" area (0.51, 0.636)-
//   (0.78, 0.749) highlight their answer under a resting pointer and answer on a click; a click
//   outside both does nothing (the prompt stays open on its highlighted answer).
// - Attention page: a click anywhere ends the page once it has been held 120 frames.
// - System dialog: hovering a button's hit cast selects it, never decides; a click anywhere is a
//   decide of the selected button.
#include <gtest/gtest.h>

#include <string>

#include "menus/boot/system_dialog.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "tests/menus/boot/boot_fixture.h"
#include "tests/menus/pointer_desk.h"

namespace gumo::boot::testing {
namespace {

using namespace gumo::menu;
using menu::testing::PointerDesk;

class BootPointer : public BootFixture {
protected:
    // One frame of the frame loop: input first.
    void Tick() {
        desk.Update();
        Frame();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    // The mouse moves onto a point (pixels) and rests there for a few frames.
    void MoveTo(float x, float y) {
        desk.Place(x + 9, y + 9);  // a move of its own first: the input layer sees the mouse in use
        Tick();
        desk.Place(x, y);
        Ticks(3);
    }
    // A click where the mouse stands: down for a frame, up (the click) for a frame.
    void Click() {
        desk.Left(true);
        Tick();
        desk.Left(false);
        Tick();
    }

    TitleTask* OpenTitle() {
        auto* title = StartScene<TitleTask>(kSceneTitle);
        for (int i = 0; i < 200 && !title->IsMenuActive(); ++i) Tick();
        EXPECT_TRUE(title->IsMenuActive());
        Ticks(20);  // the first cursor motion ends
        return title;
    }
    PointerDesk desk;
};

// Centres of the title's item layers (target pixels).
struct TitleItem {
    const char* name;
    int32_t item;
    float x, y;
};
constexpr TitleItem kTitleItems[] = {
    {"mainmenu", TitleTask::kItemMainMenu, 960, 700},  {"gumo2", TitleTask::kItemGumo2, 450, 700},
    {"gumofever", TitleTask::kItemGumoFever, 1470, 700}, {"challenge", TitleTask::kItemChallenge, 960, 870},
    {"game_quit", TitleTask::kItemQuit, 1760, 1010},
};
// No item there: above the middle row, beside the logo.
constexpr float kTitleMissX = 200, kTitleMissY = 400;

TEST_F(BootPointer, TitleHoverMovesTheCursorOntoEachItem) {
    TitleTask* title = OpenTitle();
    // From each item to each other one (the hover runs when the pointer moves).
    for (const TitleItem& to : kTitleItems) {
        SCOPED_TRACE(to.name);
        MoveTo(to.x, to.y);
        EXPECT_EQ(title->GetCursor(), to.item);
        EXPECT_EQ(title->GetState(), OutgameTask::kStateInputLoop) << "hovering decides nothing";
        Ticks(20);
    }
    // Off every item the cursor stays where it was.
    MoveTo(kTitleMissX, kTitleMissY);
    EXPECT_EQ(title->GetCursor(), TitleTask::kItemQuit);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootPointer, TitleClickDecidesTheItemUnderThePointerAndAMissDoesNothing) {
    struct Case {
        const char* name;
        float x, y;
        bool decides;  // the title leaves for the item's scene
        uint32_t scene;
        bool prompt;  // the quit prompt opens
    };
    const Case cases[] = {
        {"mainmenu", 960, 700, true, kSceneMainMenu, false},
        {"gumo2", 450, 700, true, kSceneBattle2P, false},
        {"gumofever", 1470, 700, true, kSceneBattle2P, false},
        {"game_quit", 1760, 1010, false, 0, true},
        {"no item", kTitleMissX, kTitleMissY, false, 0, false},
        {"below the items", 960, 1060, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleTask* title = OpenTitle();
        const int32_t before = title->GetCursor();
        MoveTo(c.x, c.y);
        Click();
        Ticks(40);  // the kept button, "press", the fade out
        if (c.decides) {
            EXPECT_EQ(SceneSwitcher::GetRequestedScene(), c.scene);
            EXPECT_NE(SceneSwitcher::GetRootTask(), title);
        } else {
            ASSERT_EQ(SceneSwitcher::GetRootTask(), title);
            EXPECT_EQ(title->IsQuitPromptOpen(), c.prompt);
            if (c.prompt) EXPECT_EQ(title->GetQuitChoice(), TitleTask::kChoiceYes);
            if (!c.prompt) {
                EXPECT_EQ(title->GetState(), OutgameTask::kStateInputLoop);
                EXPECT_EQ(title->GetCursor(), before);
            }
        }
        EXPECT_EQ(quitRequests, 0);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ResetTitleCursorLinks();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootPointer, QuitPromptAnswersByItsTwoAreasAndAClickElsewhereDoesNothing) {
    constexpr float kNoX = 0.35f * 1920, kYesX = 0.645f * 1920, kAnswerY = 0.69f * 1080;
    struct Case {
        const char* name;
        float hoverX;  // where the pointer rests first (0: not moved)
        uint32_t highlighted;
        float clickX, clickY;
        bool quits;
        bool closes;  // the prompt closes (No)
    };
    const Case cases[] = {
        {"No", kNoX, TitleTask::kChoiceNo, kNoX, kAnswerY, false, true},
        {"Yes", kYesX, TitleTask::kChoiceYes, kYesX, kAnswerY, true, false},
        {"outside both, No highlighted", kNoX, TitleTask::kChoiceNo, 960, 200, false, false},
        {"outside both, Yes highlighted", kYesX, TitleTask::kChoiceYes, 960, 200, false, false},
        {"on the question, Yes highlighted", kYesX, TitleTask::kChoiceYes, 960, 0.58f * 1080, false, false},
        {"between the answers, Yes highlighted", kYesX, TitleTask::kChoiceYes, 0.495f * 1920, kAnswerY, false, false},
        {"between the answers, No highlighted", kNoX, TitleTask::kChoiceNo, 0.495f * 1920, kAnswerY, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quitRequests = 0;
        TitleTask* title = OpenTitle();
        desk.Key(kEscape, true);
        Tick();
        desk.Key(kEscape, false);
        ASSERT_TRUE(title->IsQuitPromptOpen());
        Ticks(20);  // "ShowExit"
        MoveTo(c.hoverX, kAnswerY);
        EXPECT_EQ(title->GetQuitChoice(), c.highlighted) << "a resting pointer highlights its answer";
        MoveTo(c.clickX, c.clickY);
        EXPECT_EQ(title->GetQuitChoice(), c.highlighted) << "outside the areas the choice stays";
        Click();
        Ticks(20);  // the kept decide, "HideExit"
        EXPECT_EQ(quitRequests, c.quits ? 1 : 0);
        EXPECT_EQ(title->IsQuitPromptOpen(), !c.closes) << "only No closes the prompt";
        EXPECT_EQ(title->GetQuitChoice(), c.highlighted);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ResetTitleCursorLinks();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(BootPointer, AttentionPageEndsOnAClickAnywhereFromItsHundredTwentiethFrame) {
    file::SetLanguage(0);  // Japanese: the pages show
    struct Case {
        int holdBefore;  // hold frames before the click's press
        bool ends;
    };
    for (const Case c : {Case{50, false}, Case{130, true}}) {
        SCOPED_TRACE(c.holdBefore);
        auto* attention = StartScene<clAttention>(kSceneAttention);
        Ticks(1 + 16);  // load, fade in
        ASSERT_EQ(attention->GetState(), clAttention::kStateHold);
        MoveTo(300, 900);
        Ticks(c.holdBefore - 4);
        Click();
        Tick();
        EXPECT_EQ(attention->GetState(), c.ends ? clAttention::kStateFadeOut : clAttention::kStateHold);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
    }
}

class DialogPointer : public BootPointer {
protected:
    SystemDialog* Make(uint32_t buttons) {
        owner = new TaskBase(0, nullptr);
        auto* d = new SystemDialog(owner, 1, "vosk/text/error/errorJapanese.narc", "vosk/text/error/errorJapanese.mtx");
        d->Setup(0, 1, buttons);
        d->Open();
        for (int i = 0; i < 100 && d->GetState() != SystemDialog::kStateChoice; ++i) Tick();
        EXPECT_EQ(d->GetState(), SystemDialog::kStateChoice);
        return d;
    }
    // The centre of a button's hit cast (target pixels, the casts' own space): the dialog lays it
    // on its anchor in the window (button 0, yes, on "pos_window02__button2"; button 1, no, on
    // "pos_window02__button1").
    static void ButtonCentre(SystemDialog* d, int index, float* x, float* y) {
        const char* anchor = index == 0 ? "pos_window02__button2" : "pos_window02__button1";
        float p[2] = {0, 0};
        d->GetScenePlayer()->GetLayer("window_popup_bg").GetCast(anchor).GetWorldPositionAndScale(p, nullptr);
        *x = p[0];
        *y = p[1];
    }
    TaskBase* owner = nullptr;
};

TEST_F(DialogPointer, HoverSelectsAButtonAndAClickAnywhereDecidesTheSelectedOne) {
    struct Case {
        const char* name;
        int hover;  // button hovered first (0 yes, 1 no)
        bool clickOnIt;
        uint32_t answer;
    };
    const Case cases[] = {
        {"click on yes", 0, true, SystemDialog::kCursorYes},
        {"click on no", 1, true, SystemDialog::kCursorNo},
        {"yes hovered, click on nothing", 0, false, SystemDialog::kCursorYes},
        {"no hovered, click on nothing", 1, false, SystemDialog::kCursorNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemDialog* d = Make(2);
        float x = 0, y = 0;
        ButtonCentre(d, c.hover, &x, &y);
        MoveTo(x, y);
        EXPECT_EQ(d->GetCursor(), static_cast<uint32_t>(c.hover));
        EXPECT_EQ(d->GetState(), SystemDialog::kStateChoice) << "hovering never decides";
        if (!c.clickOnIt) {
            MoveTo(960, 60);
            EXPECT_EQ(d->GetCursor(), static_cast<uint32_t>(c.hover)) << "off the buttons the choice stays";
        }
        Click();
        for (int i = 0; i < 100 && !d->IsClosed(); ++i) Tick();
        EXPECT_TRUE(d->IsClosed());
        EXPECT_EQ(d->GetCursor(), c.answer);
        owner->Kill();
        Tick();
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace gumo::boot::testing

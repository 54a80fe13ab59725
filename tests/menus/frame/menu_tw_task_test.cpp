// Scene-driven screens and popups: actions, motion waits, the popup chain, result delivery and
// the repeat gate, on projects built from text with short motions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menus/frame/menu_tw_task.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

constexpr const char* kScreenText = R"(
scene screen size 1920 1080
  layer panel
    cast panel_box image size 200 100 pos 960 540
    animation in end 6
    animation out end 4
    animation loop_on end 10 loop
)";

constexpr const char* kPopupText = R"(
scene popup size 1920 1080
  layer window_popup_bg
    cast window image size 400 300 pos 960 540
    animation in end 5
    animation out end 3
)";

constexpr int kPopupIn = 5;
constexpr int kPopupOut = 3;

// The owner's own items: a row of three.
constexpr MenuCursorLink kOwnerLinks[] = {
    {"a", -1, -1, -1, 1, 0, 0, 0, 0, 0},
    {"b", -1, -1, 0, 2, 0, 0, 0, 0, 0},
    {"c", -1, -1, 1, -1, 0, 0, 0, 0, 0},
};
constexpr MenuCursorLinkTable kOwnerTable = MakeLinkTable(kOwnerLinks);

// A popup value stepped by left and right (held directions repeat).
constexpr MenuCursorLink kValueLinks[] = {
    {"v", -1, -1, -1, 1, 0, 0, 1, 1, 0}, {"v", -1, -1, 0, 2, 0, 0, 1, 1, 0}, {"v", -1, -1, 1, 3, 0, 0, 1, 1, 0},
    {"v", -1, -1, 2, 4, 0, 0, 1, 1, 0},  {"v", -1, -1, 3, -1, 0, 0, 1, 1, 0},
};
constexpr MenuCursorLinkTable kValueTable = MakeLinkTable(kValueLinks);

std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
    if (g_log != nullptr) g_log->push_back(s);
}

class ValuePopup : public PopupController {
public:
    ValuePopup(TaskBase* owner, ResTideWalkProject* project, std::string name)
        : PopupController(new TideWalkScenePlayer(owner, project, "popup"), &kValueTable, true), name_(std::move(name)) {}
    void OnOpened() override { Log(name_ + " opened"); }
    void OnClosed() override { Log(name_ + " closed"); }
    void OnAction(uint32_t action, int32_t cursor) override {
        Log(name_ + " action " + std::to_string(action) + " at " + std::to_string(cursor));
        if (action == 0 || action == 1) {
            SetResult(action == 0 ? kResultDecided : kResultCancelled);
            Close();
        }
    }

private:
    std::string name_;
};

enum WaitId : uint32_t { kWaitIn = 7 };

class OwnerScreen : public CommonPopupOwnerMenuTask {
public:
    OwnerScreen(ResTideWalkProject* screen, ResTideWalkProject* popup) : CommonPopupOwnerMenuTask(nullptr) {
        SetNoFrame(true);
        SetCursorTable(&kOwnerTable);
        SetScenePlayer(new TideWalkScenePlayerWithObserver(this, screen, "screen", this));
        ReservePopups(2);
        RegisterPopup(0, std::make_unique<ValuePopup>(this, popup, "p0"));
        RegisterPopup(1, std::make_unique<ValuePopup>(this, popup, "p1"));
    }
    void OnInputStart() override {
        if (waitOnStart) {
            PlayLayerMotion("panel", kMotionIn);
            WaitMotionByName(GetScenePlayer(), "panel", kWaitIn);
        }
    }
    bool OnWaitMotionEnd(const char* layer, uint32_t id) override {
        Log(std::string("wait end ") + layer + " " + std::to_string(id));
        return keepWaiting;
    }
    void OnAction(uint32_t action, int32_t cursor) override {
        Log("action " + std::to_string(action) + " at " + std::to_string(cursor));
    }
    void OnPopupResult(int32_t index, uint32_t result) override {
        Log("result " + std::to_string(index) + " " + std::to_string(result));
    }
    void OnPopupOpened(int32_t index) override { Log("popup opened " + std::to_string(index)); }
    void OnPopupClosed(int32_t index, uint32_t result) override {
        Log("popup closed " + std::to_string(index) + " " + std::to_string(result));
    }
    void RefreshCursor(int32_t cursor) override { Log("refresh " + std::to_string(cursor)); }

    bool waitOnStart = false;
    bool keepWaiting = false;
};

class MenuTWTaskTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        g_log = &log;
        screenProject = BuildProject(kScreenText);
        popupProject = BuildProject(kPopupText);
    }
    void TearDown() override {
        MenuFixture::TearDown();
        g_log = nullptr;
    }
    // A screen past its fade-in, in the input loop.
    OwnerScreen* Start(bool waitOnStart = false) {
        auto* s = new OwnerScreen(screenProject.get(), popupProject.get());
        s->SetInput(&input);
        s->waitOnStart = waitOnStart;
        SetScreenBrightness(0, -16.0f);
        Frames(16);  // fade in
        EXPECT_EQ(s->GetState(), OutgameTask::kStateStart);
        Frame();     // start
        EXPECT_EQ(s->GetState(), OutgameTask::kStateInputLoop);
        log.clear();
        return s;
    }
    // Opens popup index and runs until it reports opened.
    void OpenSettled(OwnerScreen* s, int32_t index) {
        s->OpenPopup(index);
        Frames(kPopupIn + 2);
        ASSERT_TRUE(s->IsPopupOpen());
        ASSERT_TRUE(s->IsPopupSettled());
    }

    std::vector<std::string> log;
    std::unique_ptr<ResTideWalkProject> screenProject, popupProject;
};

struct ActionCase {
    uint32_t pressed;
    std::string expected;  // empty: no action
};

TEST_F(MenuTWTaskTest, ButtonsBecomeOneActionAFrame) {
    const ActionCase cases[] = {
        {kButtonA | kButtonX, "action 0 at 0"},  // decide beats X
        {kButtonStart, "action 0 at 0"},
        {kButtonB | kButtonY, "action 1 at 0"},
        {kButtonX | kButtonY, "action 2 at 0"},
        {kButtonY | kButtonLeftShoulder, "action 3 at 0"},
        {kButtonLeftShoulder | kButtonRightShoulder, "action 4 at 0"},
        {kButtonRightShoulder, "action 5 at 0"},
        {kButtonRight, ""},  // a move is no action
    };
    for (const ActionCase& c : cases) {
        SetUp();
        OwnerScreen* s = Start();
        input.Press(c.pressed);
        Frame();
        EXPECT_EQ(log, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
        EXPECT_EQ(s->IsDecidedThisFrame(), (c.pressed & kButtonDecide) != 0);
        input.Release(~0u);
        TearDown();
    }
}

TEST_F(MenuTWTaskTest, CursorMoveVeto) {
    class Vetoing : public OwnerScreen {
    public:
        using OwnerScreen::OwnerScreen;
        bool OnCursorMove(int32_t cursor) override { return cursor != 2; }
    };
    auto* s = new Vetoing(screenProject.get(), popupProject.get());
    s->SetInput(&input);
    Frames(17);
    input.Press(kButtonRight);
    Frame();
    EXPECT_EQ(s->GetCursor(), 1);
    input.Press(kButtonRight);
    Frame();
    EXPECT_EQ(s->GetCursor(), 1);  // 2 was refused
    EXPECT_FALSE(s->cursorMoved);
}

TEST_F(MenuTWTaskTest, MotionWaitHoldsInputUntilTheMotionEnds) {
    OwnerScreen* s = Start(true);
    ASSERT_TRUE(s->IsWaitPending());
    // "in" has 6 frames: the layer advanced once in the start frame and ends in the work pass of
    // the fifth frame after it; the sixth frame's update ends the wait and still holds its input.
    for (int i = 0; i < 6; ++i) {
        input.Press(kButtonA);
        Frame();
        EXPECT_EQ(s->IsWaitPending(), i < 5) << "frame " << i;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"wait end panel 7"}));
    input.Press(kButtonA);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"wait end panel 7", "action 0 at 0"}));
}

TEST_F(MenuTWTaskTest, AWaitThatKeepsWaitingHoldsTheInputAfterTheEnd) {
    OwnerScreen* s = Start(true);
    s->keepWaiting = true;
    Frames(20);
    input.Press(kButtonA);
    Frame();
    EXPECT_TRUE(s->IsWaitPending());
    EXPECT_EQ(std::count(log.begin(), log.end(), "action 0 at 0"), 0);
}

// A screen that moves a waited layer on to a looping motion would hold its input for good; it
// drops the wait instead, and the next frame's buttons act without the wait's end being told.
TEST_F(MenuTWTaskTest, ADroppedWaitFreesTheInputWithoutItsEnd) {
    OwnerScreen* s = Start(true);
    s->PlayLayerMotion("panel", kMotionLoopOn);
    Frames(30);
    input.Press(kButtonA);
    Frame();
    ASSERT_TRUE(s->IsWaitPending()) << "a looping motion never ends";
    EXPECT_TRUE(log.empty());
    s->DropMotionWait();
    EXPECT_FALSE(s->IsWaitPending());
    input.Press(kButtonA);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"action 0 at 0"}));
    EXPECT_TRUE(s->IsIdle());
}

TEST_F(MenuTWTaskTest, TooLongWaitNameIsNotWaitedFor) {
    OwnerScreen* s = Start();
    s->WaitMotionByName(s->GetScenePlayer(), "a_layer_name_of_twenty_nine__", 1);
    EXPECT_FALSE(s->IsWaitPending());
    s->WaitMotionByName(s->GetScenePlayer(), "a_missing_layer_of_twenty_8_", 1);
    EXPECT_TRUE(s->IsWaitPending());  // 28 characters fit; a missing layer counts as ended
    Frame();
    EXPECT_FALSE(s->IsWaitPending());
}

TEST_F(MenuTWTaskTest, PopupResultReachesTheOwnerOnceAndTheOwnerKeepsItsInput) {
    OwnerScreen* s = Start();
    input.Press(kButtonRight);
    Frame();
    ASSERT_EQ(s->GetCursor(), 1);
    OpenSettled(s, 0);
    EXPECT_EQ(s->GetCursorTable(), &kValueTable);
    log.clear();
    input.Press(kButtonB);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"p0 action 1 at 0", "result 0 1"}));
    log.clear();
    Frames(kPopupOut + 2);
    EXPECT_EQ(log, (std::vector<std::string>{"p0 closed", "p0 closed", "popup closed 0 1"}));
    EXPECT_EQ(s->GetCurrentPopup(), -1);
    EXPECT_EQ(s->GetCursorTable(), &kOwnerTable);
    EXPECT_EQ(s->GetCursor(), 1);  // back where it was before the popup
    log.clear();
    input.Press(kButtonA);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"action 0 at 1"}));  // the cancel did not lock the owner
}

TEST_F(MenuTWTaskTest, DecidedPopupDeliversResultZero) {
    OwnerScreen* s = Start();
    OpenSettled(s, 1);
    log.clear();
    input.Press(kButtonRight);
    Frame();
    input.Release(kButtonRight);
    input.Press(kButtonA);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"p1 action 0 at 1", "result 1 0"}));
    EXPECT_TRUE(s->GetPopup(1)->decided);
    Frames(kPopupOut + 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "result 1 0"), 1);
}

TEST_F(MenuTWTaskTest, ChainedPopupsOpenAfterTheCloseAndRestoreTheFirstCursor) {
    OwnerScreen* s = Start();
    input.Press(kButtonRight);
    Frame();
    input.Press(kButtonRight);
    Frame();
    ASSERT_EQ(s->GetCursor(), 2);
    OpenSettled(s, 0);
    input.Press(kButtonRight);  // the popup's own cursor moves to 1
    Frame();
    EXPECT_EQ(s->GetCursor(), 1);
    log.clear();
    s->OpenPopup(1);  // closes popup 0 first
    EXPECT_EQ(s->GetCurrentPopup(), 0);
    // Popup 0 plays "out" (3 frames, ended in the third frame's work pass); the fourth frame's
    // update handles its close; popup 1 starts opening in that same update.
    Frames(kPopupOut);
    EXPECT_FALSE(s->GetPopup(1)->IsOpen());
    Frame();
    EXPECT_EQ(s->GetCurrentPopup(), 1);
    EXPECT_TRUE(s->GetPopup(1)->IsOpen());
    EXPECT_EQ(log, (std::vector<std::string>{"p0 closed", "p0 closed", "popup closed 0 0"}));
    Frames(kPopupIn + 2);
    input.Press(kButtonB);
    Frame();
    Frames(kPopupOut + 2);
    EXPECT_EQ(s->GetCurrentPopup(), -1);
    EXPECT_EQ(s->GetCursor(), 2);  // the cursor from before popup 0
    EXPECT_EQ(s->GetCursorTable(), &kOwnerTable);
}

TEST_F(MenuTWTaskTest, HeldRightStepsAPopupAtMostEveryEightFrames) {
    OwnerScreen* s = Start();
    OpenSettled(s, 0);
    log.clear();
    // The facade's timing: a press, then pulses after 12 frames and every 4 frames.
    std::vector<int32_t> cursorAt;
    for (int f = 0; f <= 30; ++f) {
        if (f == 0) input.Press(kButtonRight);
        else if (f >= 12 && (f - 12) % 4 == 0) input.Repeat(kButtonRight);
        else input.held |= kButtonRight;
        Frame();
        cursorAt.push_back(s->GetCursor());
    }
    // Moves at 0 (press), 12 and 20 (gate open), not at 16, 24 or 28... 28 is 8 after 20.
    EXPECT_EQ(cursorAt[0], 1);
    EXPECT_EQ(cursorAt[11], 1);
    EXPECT_EQ(cursorAt[12], 2);
    EXPECT_EQ(cursorAt[16], 2);
    EXPECT_EQ(cursorAt[20], 3);
    EXPECT_EQ(cursorAt[24], 3);
    EXPECT_EQ(cursorAt[28], 4);
    EXPECT_EQ(s->GetPopup(0)->GetCursor(), 4);
    EXPECT_TRUE(log.empty());
    input.Release(kButtonRight);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"refresh 4"}));
    Frame();
    EXPECT_EQ(log.size(), 1u);
}

// While an accepted invitation waits to be handed over (the sequencer fades the menus out), the
// cursor of the screen and of its open popup stays where it is; the buttons still act.
TEST_F(MenuTWTaskTest, APendingInvitationHoldsTheCursorButNotTheButtons) {
    for (const bool inPopup : {false, true}) {
        SCOPED_TRACE(inPopup ? "popup" : "screen");
        SetUp();
        bool pending = false;
        MenuNetworkQueries q;
        q.isInvitePending = [&] { return pending; };
        SetMenuNetworkQueries(q);
        OwnerScreen* s = Start();
        if (inPopup) OpenSettled(s, 0);
        log.clear();
        pending = true;
        input.Press(kButtonRight);
        Frame();
        EXPECT_EQ(s->GetCursor(), 0);
        input.Release(~0u);
        Frame();
        input.Press(kButtonX);
        Frame();
        EXPECT_EQ(log, std::vector<std::string>{inPopup ? "p0 action 2 at 0" : "action 2 at 0"});
        input.Release(~0u);
        Frame();
        pending = false;
        input.Press(kButtonRight);
        Frame();
        EXPECT_EQ(s->GetCursor(), 1);
        input.Release(~0u);
        TearDown();
    }
}

TEST_F(MenuTWTaskTest, OpeningAnUnknownPopupClosesTheOpenOnes) {
    OwnerScreen* s = Start();
    OpenSettled(s, 0);
    s->OpenPopup(5);
    Frames(kPopupOut + 2);
    EXPECT_FALSE(s->GetPopup(0)->IsOpen());
    EXPECT_EQ(s->GetCurrentPopup(), -1);
}

TEST_F(MenuTWTaskTest, ReserveAndRegisterRefuseOutOfRange) {
    OwnerScreen* s = Start();
    s->ReservePopups(5);  // already reserved: ignored
    EXPECT_EQ(s->GetPopupCount(), 2);
    s->RegisterPopup(2, std::make_unique<ValuePopup>(s, popupProject.get(), "p2"));
    EXPECT_EQ(s->GetPopup(2), nullptr);
    s->DestroyPopups();
    s->ReservePopups(10);
    EXPECT_EQ(s->GetPopupCount(), 0);
    s->ReservePopups(9);
    EXPECT_EQ(s->GetPopupCount(), 9);
}

constexpr const char* kItemsText = R"(
scene items size 1920 1080
  layer item_a
    cast a_root pos 400 300
    cast a_box image parent a_root size 200 100
  layer item_b
    cast b_box image pos 460 300 size 200 100
  layer item_c
    cast c_box image pos 1200 300 size 100 100 hidden
  layer backdrop
    cast bg image pos 960 540 size 1920 1080
)";

TEST_F(MenuTWTaskTest, PointerFindsTheItemLayerUnderThePoint) {
    std::unique_ptr<ResTideWalkProject> items = BuildProject(kItemsText);
    OwnerScreen* s = Start();
    auto* player = new TideWalkScenePlayer(s, items.get(), "items");
    s->CollectSceneLayers(true, "items", items.get());
    ASSERT_EQ(s->GetLayerTable().size(), 4u);
    const MenuCursorLink entries[] = {
        {"item_a", -1, -1, -1, -1, 0, 0, 0, 0, 0},
        {"item_b", -1, -1, -1, -1, 0, 0, 0, 0, 0},
        {"item_c", -1, -1, -1, -1, 0, 0, 0, 0, 0},
        {"backdrop", -1, -1, -1, -1, 0, 0, 0, 0, 0},
    };
    Frame();  // transforms up to date
    const struct {
        int x, y;
        uint32_t layers;
        int32_t found;
    } cases[] = {
        {320, 300, 3, 0},    // only a's child holds it (a's root has no size)
        {540, 300, 3, 1},    // only b
        {420, 300, 3, 1},    // both: the later entry is tested first
        {1200, 300, 3, -1},  // c is hidden
        {100, 900, 3, -1},   // only the backdrop, which is beyond the first three layers
        {100, 900, 4, 3},
        {320, 300, 0, -1},   // no layers to compare with
    };
    for (const auto& c : cases)
        EXPECT_EQ(s->FindLayerAtPoint(c.x, c.y, player, c.layers, entries, 4), c.found) << c.x << "," << c.y;
    // The same layers tested by their centred rectangles in the screen's (second) player.
    s->SetSecondScenePlayer(player);
    const float onB[2] = {540, 300}, offAll[2] = {900, 100};
    EXPECT_TRUE(s->IsPointOnLayer(s->GetLayerTable()[1], onB));
    EXPECT_FALSE(s->IsPointOnLayer(s->GetLayerTable()[0], onB));
    EXPECT_FALSE(s->IsPointOnLayer(s->GetLayerTable()[1], offAll));
    s->CollectSceneLayers(false, "no such scene", nullptr);
    EXPECT_TRUE(s->GetLayerTable().empty());
}

}  // namespace
}  // namespace gumo::menu::testing

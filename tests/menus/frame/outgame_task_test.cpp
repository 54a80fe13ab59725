// The menu task base: cursor links with repeat flags, the move countdown, the input loop's order,
// pointer clicks, fades and leaving.
#include <gtest/gtest.h>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/outgame_task.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::testing {
namespace {

// A 2 x 3 grid:  0 1 2
//                3 4 5   (rows 2 and 5 wrap right to the row's start)
constexpr MenuCursorLink kGrid[] = {
    // layer     up  down left right  repeats u d l r
    {"item_0", -1, 3, -1, 1, 0, 0, 0, 1, 0},
    {"item_1", -1, 4, 0, 2, 0, 0, 1, 1, 0},
    {"item_2", -1, 5, 1, 0, 0, 0, 1, 0, 0},
    {"item_3", 0, -1, -1, 4, 1, 0, 0, 1, 0},
    {"item_4", 1, -1, 3, 5, 0, 1, 1, 1, 0},
    {"item_5", 2, -1, 4, 3, 1, 1, 1, 0, 0},
};
constexpr MenuCursorLinkTable kGridTable = MakeLinkTable(kGrid);

// A screen in its input loop that records what the base tells it.
class GridScreen : public OutgameTask {
public:
    explicit GridScreen(uint32_t state = kStateInputLoop) : OutgameTask(nullptr) {
        SetCursorTable(&kGridTable);
        SetState(state);
        path.clear();
    }
    uint32_t HitTestPointer(int x, int y) override {
        for (const auto& a : areas) {
            if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) {
                if (a.code >= kHitItem) SetCursor(static_cast<int32_t>(a.code - kHitItem));
                return a.code;
            }
        }
        return kHitNone;
    }
    void OnDecide(int32_t cursor) override { decisions.push_back(cursor); }
    void OnStateChanged(uint32_t, uint32_t to) override { path.push_back(to); }

    struct Area {
        int left, top, right, bottom;
        uint32_t code;
    };
    std::vector<Area> areas;
    std::vector<int32_t> decisions;
    std::vector<uint32_t> path;
};

class OutgameTaskTest : public MenuFixture {
protected:
    GridScreen* MakeScreen(uint32_t state = OutgameTask::kStateInputLoop) {
        auto* s = new GridScreen(state);
        s->SetInput(&input);
        return s;
    }
};

struct MoveCase {
    int32_t start;
    uint32_t triggered;
    uint32_t repeatedOnly;  // pulses of held buttons that were not pressed this frame
    int32_t cursor;         // expected
    bool moved;
    bool horizontalRepeat;
};

TEST_F(OutgameTaskTest, CursorLinksAndRepeatFlags) {
    const MoveCase cases[] = {
        {0, kButtonUp, 0, 0, false, false},                // no neighbour up
        {0, kButtonRight, 0, 1, true, false},              // a press moves
        {0, 0, kButtonRight, 1, true, true},               // repeat flag 1: the pulse moves too
        {2, 0, kButtonRight, 2, false, false},             // repeat flag 0: only a press moves
        {2, kButtonRight, 0, 0, true, false},              // wrap
        {2, kButtonLeft, 0, 1, true, false},
        {3, kButtonUp | kButtonRight, 0, 4, true, false},  // horizontal beats vertical
        {0, kButtonDown, kButtonRight, 1, true, true},     // ... also a repeating one
        {1, kButtonUp, kButtonLeft, 0, true, true},        // vertical blocked, horizontal pulse moves
        {3, 0, kButtonUp, 0, true, false},                 // vertical repeat flag 1
        {4, 0, kButtonUp, 4, false, false},                // vertical repeat flag 0
        {4, kButtonLeft | kButtonRight, 0, 3, true, false},  // left is tested before right
        {1, kButtonUp | kButtonDown, 0, 1, false, false},    // up (no neighbour) is tested before down
        {-1, kButtonRight, 0, -1, false, false},             // a negative cursor never moves
        {6, kButtonLeft, 0, 6, false, false},                // nor one outside the table
    };
    for (const MoveCase& c : cases) {
        SetUp();
        GridScreen* s = MakeScreen();
        s->InitCursor(c.start);
        input.Press(c.triggered);
        input.Repeat(c.repeatedOnly);
        Frame();
        EXPECT_EQ(s->GetCursor(), c.cursor) << "start " << c.start;
        EXPECT_EQ(s->cursorMoved, c.moved) << "start " << c.start;
        if (c.moved) {
            EXPECT_EQ(s->GetPreviousCursor(), c.start);
            EXPECT_EQ(s->horizontalRepeatMove, c.horizontalRepeat) << "start " << c.start;
        }
        input.Release(~0u);
        TearDown();
    }
}

TEST_F(OutgameTaskTest, HeldDirectionFollowsTheRepeatFlag) {
    // Holding right from 0: 0 -> 1 on the press, 1 -> 2 on the first pulse (row 1 repeats right),
    // and then never again (row 2 does not).
    GridScreen* s = MakeScreen();
    input.Press(kButtonRight);
    Frame();
    EXPECT_EQ(s->GetCursor(), 1);
    for (int pulse = 0; pulse < 4; ++pulse) {
        Frames(3);
        input.Repeat(kButtonRight);
        Frame();
    }
    EXPECT_EQ(s->GetCursor(), 2);
}

TEST_F(OutgameTaskTest, MoveCountdownTakesTheFirstCursorOnceAndStopsOnDecide) {
    GridScreen* s = MakeScreen();
    EXPECT_EQ(s->GetMoveCountdown(), -1);
    input.Press(kButtonDown);  // 0 -> 3
    Frame();
    EXPECT_EQ(s->GetFirstMoveCursor(), 0);
    EXPECT_EQ(s->GetMoveCountdown(), 20);
    Frames(5);
    EXPECT_EQ(s->GetMoveCountdown(), 15);
    input.Press(kButtonRight);  // 3 -> 4: reloads, keeps the first cursor
    Frame();
    EXPECT_EQ(s->GetMoveCountdown(), 20);
    EXPECT_EQ(s->GetFirstMoveCursor(), 0);
    Frames(25);
    EXPECT_EQ(s->GetMoveCountdown(), 0);
    input.Press(kButtonLeft);  // at 0 a change no longer reloads it
    Frame();
    EXPECT_EQ(s->GetCursor(), 3);
    EXPECT_EQ(s->GetMoveCountdown(), 0);
}

TEST_F(OutgameTaskTest, CancelStopsARunningCountdown) {
    GridScreen* s = MakeScreen();
    input.Press(kButtonRight);
    Frame();
    input.Press(kButtonB);
    Frame();
    EXPECT_TRUE(s->cancelled);
    EXPECT_EQ(s->GetMoveCountdown(), 0);
    EXPECT_EQ(s->GetState(), OutgameTask::kStateInputLoop);
}

struct ButtonCase {
    uint32_t pressed;
    bool decided, cancelled, x, y;
};

TEST_F(OutgameTaskTest, ButtonOrder) {
    const ButtonCase cases[] = {
        {kButtonA | kButtonB, true, false, false, false},  // decide beats cancel
        {kButtonStart, true, false, false, false},         // Start decides too
        {kButtonB | kButtonX, false, true, false, false},
        {kButtonX | kButtonY, false, false, true, false},
        {kButtonY | kButtonRight, false, false, false, true},  // an action stops the move
    };
    for (const ButtonCase& c : cases) {
        SetUp();
        GridScreen* s = MakeScreen();
        input.Press(c.pressed);
        Frame();
        EXPECT_EQ(s->decided, c.decided);
        EXPECT_EQ(s->cancelled, c.cancelled);
        EXPECT_EQ(s->pressedX, c.x);
        EXPECT_EQ(s->pressedY, c.y);
        EXPECT_EQ(s->GetCursor(), 0);
        EXPECT_EQ(s->GetState(), c.decided ? OutgameTask::kStateDecided : OutgameTask::kStateInputLoop);
        if (c.decided) {
            EXPECT_EQ(s->decisions, std::vector<int32_t>{0});
        }
        input.Release(~0u);
        TearDown();
    }
}

TEST_F(OutgameTaskTest, InputLockHoldsEverything) {
    GridScreen* s = MakeScreen();
    s->SetInputLock(true);
    input.Press(kButtonA | kButtonRight);
    Frame();
    EXPECT_FALSE(s->decided);
    EXPECT_EQ(s->GetCursor(), 0);
}

class PointerTest : public OutgameTaskTest {
protected:
    GridScreen* MakePointerScreen() {
        GridScreen* s = MakeScreen();
        s->areas = {{0, 0, 100, 100, kHitItem + 2},
                    {100, 0, 200, 100, kHitItem + 3},
                    {0, 200, 100, 300, kHitCancel},
                    {100, 200, 200, 300, kHitExtra}};
        return s;
    }
    void PointAt(float x, float y) {
        input.pointerX = x;
        input.pointerY = y;
    }
};

TEST_F(PointerTest, HoverPutsTheCursorOnTheItem) {
    GridScreen* s = MakePointerScreen();
    PointAt(120, 50);
    Frame();
    PointAt(150, 50);
    Frame();
    EXPECT_EQ(s->GetCursor(), 3);
    EXPECT_EQ(s->GetPreviousCursor(), 0);
    EXPECT_TRUE(s->cursorMoved);
    EXPECT_EQ(s->GetMoveCountdown(), 20);
}

// A screen that opens under a resting pointer keeps its cursor; a key press moves it from there;
// a pointer moved while the keyboard is the device in use changes nothing, and once the mouse
// is in use again its next move hovers.
TEST_F(PointerTest, OnlyAPointerMovedByThePlayerHovers) {
    GridScreen* s = MakePointerScreen();
    PointAt(150, 50);
    Frames(3);
    EXPECT_EQ(s->GetCursor(), 0) << "the screen appeared under the pointer";
    input.mouse = false;  // a key press makes the keyboard the device in use
    input.Press(kButtonDown);
    Frame();
    input.Release(kButtonDown);
    EXPECT_EQ(s->GetCursor(), 3) << "down from the keyboard's item 0, not from the item under the pointer";
    PointAt(160, 50);  // the platform put the cursor elsewhere
    Frame();
    EXPECT_EQ(s->GetCursor(), 3);
    input.mouse = true;
    PointAt(50, 50);
    Frame();
    EXPECT_EQ(s->GetCursor(), 2);
    input.mouse = false;
    input.Press(kButtonDown);
    Frame();
    input.Release(kButtonDown);
    EXPECT_EQ(s->GetCursor(), 5) << "a key press after a hover moves on from the hovered item";
    Frames(2);
    EXPECT_EQ(s->GetCursor(), 5) << "the resting pointer does not take the cursor back";
}

TEST_F(PointerTest, PressAndReleaseOverOneItemDecidesIt) {
    GridScreen* s = MakePointerScreen();
    PointAt(50, 50);
    Frame();
    input.Press(kButtonPointer);
    Frame();
    EXPECT_FALSE(s->decided);
    input.Release(kButtonPointer);
    Frame();
    EXPECT_TRUE(s->decided);
    EXPECT_EQ(s->decisions, std::vector<int32_t>{2});
}

TEST_F(PointerTest, MovingOffBeforeTheReleaseCancelsTheClick) {
    GridScreen* s = MakePointerScreen();
    PointAt(50, 50);
    Frame();
    input.Press(kButtonPointer);
    Frame();
    PointAt(150, 50);
    Frame();
    input.Release(kButtonPointer);
    Frame();
    EXPECT_FALSE(s->decided);
    EXPECT_TRUE(s->decisions.empty());
}

TEST_F(PointerTest, ReleaseOverTheCancelAreaCancels) {
    GridScreen* s = MakePointerScreen();
    PointAt(50, 250);
    input.Press(kButtonPointer);
    Frame();
    input.Release(kButtonPointer);
    Frame();
    EXPECT_TRUE(s->cancelled);
    EXPECT_FALSE(s->decided);
}

struct ClickCase {
    float x, y;
    std::vector<uint32_t> kept;  // the button pressed in the next frame
};

TEST_F(PointerTest, MouseClickPressesTheAreasButtonNextFrameAndRests) {
    const ClickCase cases[] = {
        {50, 50, {kButtonA}},    // an item decides
        {50, 250, {kButtonB}},   // the cancel area backs out
        {150, 250, {kButtonY}},  // the Y area
        {500, 500, {}},          // nothing under the pointer: the click is only taken
    };
    for (const ClickCase& c : cases) {
        SetUp();
        GridScreen* s = MakePointerScreen();
        PointAt(c.x, c.y);
        Frame();
        input.mouseClick = true;
        Frame();
        EXPECT_EQ(input.kept, c.kept) << c.x << "," << c.y;
        EXPECT_FALSE(input.mouseClick);  // consumed either way
        if (!c.kept.empty()) {
            // Ten frames of rest: hovering another item changes nothing meanwhile.
            PointAt(150, 50);
            Frames(10);
            EXPECT_NE(s->GetCursor(), 3);
            Frame();
            EXPECT_EQ(s->GetCursor(), 3);
        }
        input.kept.clear();
        TearDown();
    }
}

TEST_F(OutgameTaskTest, FadeInAndLeaveRequestTheNextScene) {
    SceneSwitcher::Start(kSceneTitle);
    GridScreen* s = MakeScreen(OutgameTask::kStateFadeIn);
    SetScreenBrightness(0, -16.0f);
    s->nextScene = kSceneMainMenu;
    s->returnScene = kSceneTitle;
    Frames(15);
    EXPECT_EQ(s->GetState(), OutgameTask::kStateFadeIn);
    Frame();  // the 16th step reaches normal brightness
    EXPECT_EQ(GetScreenBrightness(0), 0.0f);
    // start -> leaving -> fade out (16 frames) -> leave
    Frames(1 + 1 + 16);
    EXPECT_EQ(s->path, (std::vector<uint32_t>{4, 11, 13, 0}));
    Frame();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    EXPECT_EQ(SceneSwitcher::GetHistory(SceneSwitcher::GetHistoryTop()), kSceneTitle);
}

// A screen sets the default layer depths when it is made; a scene-driven screen then puts every
// layer back to depth 0.
TEST_F(OutgameTaskTest, ScreensSetTheDrawLayerDepths) {
    SetDrawLayerDepthRange(0, kDrawLayerCount, 7.0f);
    MakeScreen();
    const struct {
        int layer;
        float depth;
    } cases[] = {{0, 0}, {1, 0}, {20, 0}, {21, 5}, {40, 5}, {41, 10}, {80, 10}, {81, 40}, {120, 40}, {121, 50}, {127, 50}};
    for (const auto& c : cases) EXPECT_EQ(GetDrawLayerDepth(c.layer), c.depth) << c.layer;
    auto* tw = new CommonMenuTWTask(nullptr);
    tw->SetNoFrame(true);
    for (int layer = 0; layer < kDrawLayerCount; ++layer) EXPECT_EQ(GetDrawLayerDepth(layer), 0.0f) << layer;
}

TEST_F(OutgameTaskTest, PendingInvitationFreezesTheScreen) {
    bool pending = true;
    MenuNetworkQueries q;
    q.isInvitePending = [&] { return pending; };
    SetMenuNetworkQueries(q);
    GridScreen* s = MakeScreen(OutgameTask::kStateFadeOutBlack);
    Frames(20);
    EXPECT_EQ(s->GetState(), OutgameTask::kStateFadeOutBlack);
    EXPECT_EQ(GetScreenBrightness(0), 0.0f);
    pending = false;
    Frames(16);
    EXPECT_EQ(s->GetState(), OutgameTask::kStateLeave);
}

}  // namespace
}  // namespace gumo::menu::testing

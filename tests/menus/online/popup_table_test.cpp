// The online popups' id table (id -> kind and message key -> message), written out by hand from
// the popup list, and what the factory makes of each kind.
#include <gtest/gtest.h>

#include "menus/internet/internet_popup.h"
#include "menus/frame/popup.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "tests/menus/online/online_fixture.h"

namespace gumo::menu::testing {
namespace {

struct Row {
    uint32_t id, kind, key;
    int group, number;  // -1: the key has no message (the popup shows message 0 of group 0)
};
constexpr Row kRows[] = {
    {0, 3, 3, 1, 3},    {1, 4, 5, 1, 5},    {2, 9, 12, 1, 13},  {3, 11, 0, 1, 0},   {4, 1, 2, 1, 2},
    {5, 4, 9, 1, 9},    {6, 4, 10, 1, 10},  {7, 3, 2, 1, 2},    {8, 9, 38, -1, -1}, {9, 2, 0, 1, 0},
    {10, 0, 0, 1, 0},   {11, 5, 39, -1, -1}, {12, 4, 40, 1, 21}, {13, 4, 41, 1, 22}, {14, 4, 42, 1, 23},
    {15, 4, 43, 1, 24}, {16, 4, 44, 1, 25}, {17, 4, 45, 1, 26}, {18, 4, 46, 1, 27}, {19, 5, 47, 1, 28},
    {20, 5, 48, 1, 29}, {21, 5, 49, 1, 30}, {22, 5, 50, 1, 31}, {23, 8, 51, 1, 32}, {24, 5, 52, 1, 33},
    {25, 7, 53, -1, -1}, {26, 5, 54, -1, -1}, {27, 9, 55, 0, 19}, {28, 4, 56, 1, 41}, {29, 4, 57, 1, 42},
    {30, 4, 58, 1, 43}, {31, 5, 59, -1, -1}, {32, 5, 60, -1, -1}, {33, 5, 61, -1, -1}, {34, 10, 64, 1, 37},
    {35, 5, 31, -1, -1}, {36, 9, 32, 1, 15}, {37, 9, 65, -1, -1}, {38, 5, 66, 1, 38}, {39, 5, 67, 1, 14},
    {40, 9, 68, -1, -1}, {41, 4, 69, -1, -1}, {42, 11, 1, 1, 1}, {43, 9, 71, 1, 24}, {44, 4, 70, 1, 24},
    {45, 5, 72, 1, 48}, {46, 7, 73, 1, 49}, {47, 4, 74, 1, 16},
};

TEST(OnlinePopupTable, IdsKindsAndMessages) {
    for (const Row& r : kRows) {
        const InternetPopupKind k = GetInternetPopupKind(r.id);
        EXPECT_EQ(k.kind, r.kind) << "id " << r.id;
        EXPECT_EQ(k.key, r.key) << "id " << r.id;
        if (r.kind == 0 || r.kind == 2 || r.kind == 11) continue;
        uint32_t group = 99, number = 99;
        const bool found = GetInternetPopupMessage(r.key, &group, &number);
        EXPECT_EQ(found, r.group >= 0) << "key " << r.key;
        if (!found) continue;
        EXPECT_EQ(static_cast<int>(group), r.group) << "key " << r.key;
        EXPECT_EQ(static_cast<int>(number), r.number) << "key " << r.key;
    }
    EXPECT_EQ(GetInternetPopupKind(48).kind, 0u);
    EXPECT_EQ(GetInternetPopupKind(0xffffffff).kind, 0u);
}

class OnlinePopupFactoryTest : public OnlineFixture {};

// Every id of a built kind gives a popup over its own archive; ids 10 and 48 give none.
TEST_F(OnlinePopupFactoryTest, EveryBuiltKindMakesAPopup) {
    ProbeScreen* owner = MakeProbe();
    for (const Row& r : kRows) {
        auto popup = CreateInternetPopup(r.id, owner);
        const bool expected = r.kind != 0;
        EXPECT_EQ(popup != nullptr, expected) << "id " << r.id;
        if (popup != nullptr) {
            EXPECT_NE(popup->GetScenePlayer(), nullptr) << "id " << r.id;
        }
    }
    EXPECT_EQ(CreateInternetPopup(48, owner), nullptr);
}

// A confirm popup answers -1 for back, 1 for decide on the second button, and opens on the first
// button again.
TEST_F(OnlinePopupFactoryTest, ConfirmAnswers) {
    ProbeScreen* owner = MakeProbe();
    owner->ReservePopups(1);
    owner->RegisterPopup(0, CreateInternetPopup(2, owner));
    PopupController* p = owner->GetPopup(0);
    ASSERT_NE(p, nullptr);
    auto run = [&](std::initializer_list<uint32_t> presses) {
        owner->OpenPopup(0);
        ASSERT_TRUE(StepUntil([&] { return owner->IsPopupSettled() && p->IsOpen(); }, 120));
        for (uint32_t b : presses) {
            Press(b);
            Steps(2);
        }
        ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120));
    };
    run({kButtonB});
    EXPECT_EQ(owner->results.back(), static_cast<uint32_t>(-1));
    run({kButtonRight, kButtonA});
    EXPECT_EQ(owner->results.back(), 1u);
    EXPECT_EQ(p->GetCursor(), 0);
    run({kButtonA});
    EXPECT_EQ(owner->results.back(), 0u);
}

// In the art of popup kind 10 (id 34, the system dialog's window) button 0 stands on the right,
// at "pos_window02__button1" (1160, 650), and button 1 on the left (760, 650): a click answers
// the button it lands on.
TEST_F(OnlinePopupFactoryTest, AKindTenClickAnswersTheButtonUnderThePointer) {
    ProbeScreen* owner = MakeProbe();
    owner->ReservePopups(1);
    owner->RegisterPopup(0, CreateInternetPopup(34, owner));
    PopupController* p = owner->GetPopup(0);
    ASSERT_NE(p, nullptr);
    const struct {
        float x, y;
        uint32_t result;
    } clicks[] = {{1160, 650, 0u}, {760, 650, 1u}, {1250, 690, 0u}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.x);
        owner->OpenPopup(0);
        ASSERT_TRUE(StepUntil([&] { return owner->IsPopupSettled() && p->IsOpen(); }, 120));
        in.mouse = true;
        in.pointerX = c.x;
        in.pointerY = c.y;
        Steps(2);
        in.mouseClick = true;
        Step();
        ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120));
        EXPECT_EQ(owner->results.back(), c.result);
        in.mouse = false;
        in.pointerX = in.pointerY = -100;
    }
}

// A click on the OK button of a check popup over the online window (id 13, kind 4; id 11, kind 5),
// where it is drawn, answers it: in the button's middle and near its four corners.
TEST_F(OnlinePopupFactoryTest, AClickOnTheDrawnOkButtonAnswersAnOnlineCheckPopup) {
    constexpr float kHalfW = 170 - 12, kHalfH = 50 - 10;  // the button panel's half size, a little inside
    const std::pair<float, float> offsets[] = {{0, 0}, {-kHalfW, -kHalfH}, {kHalfW, -kHalfH}, {-kHalfW, kHalfH},
                                               {kHalfW, kHalfH}};
    for (const uint32_t id : {13u, 11u}) {
        ProbeScreen* owner = MakeProbe();
        owner->ReservePopups(1);
        owner->RegisterPopup(0, CreateInternetPopup(id, owner));
        PopupController* p = owner->GetPopup(0);
        ASSERT_NE(p, nullptr);
        for (const auto& [dx, dy] : offsets) {
            SCOPED_TRACE(::testing::Message() << "id " << id << " at " << dx << ", " << dy);
            const int closed = owner->closedCount;
            owner->OpenPopup(0);
            ASSERT_TRUE(StepUntil([&] { return owner->IsPopupSettled() && p->IsOpen(); }, 120));
            float centre[2] = {0, 0};
            p->GetScenePlayer()->GetLayer("ok_button").GetCast("ok_button_shadow").GetWorldPositionAndScale(centre,
                                                                                                          nullptr);
            in.mouse = true;
            in.pointerX = centre[0] + dx;
            in.pointerY = centre[1] + dy;
            Steps(2);
            in.mouseClick = true;
            Step();
            // The input layer presses the button a click keeps in the next frame.
            in.PressKeptButtons();
            Step();
            in.PressKeptButtons();
            EXPECT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120)) << "the click answers it";
            EXPECT_EQ(owner->closedCount, closed + 1);
            in.mouse = false;
            in.pointerX = in.pointerY = -100;
            if (owner->GetCurrentPopup() != -1) p->Close();
            StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120);
        }
    }
}

// A waiting logo left open closes by itself after 3600 frames with result 2; closed earlier it
// reports 1.
TEST_F(OnlinePopupFactoryTest, WaitingLogoTimesOut) {
    ProbeScreen* owner = MakeProbe();
    owner->ReservePopups(1);
    owner->RegisterPopup(0, CreateInternetPopup(9, owner));
    PopupController* p = owner->GetPopup(0);
    ASSERT_NE(p, nullptr);
    owner->OpenPopup(0);
    ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 3700));
    EXPECT_EQ(owner->closedResults.back(), 2u);
    owner->OpenPopup(0);
    Steps(100);
    p->Close();
    ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120));
    EXPECT_EQ(owner->closedResults.back(), 1u);
}

// A check popup answered with decide closes once "press" has ended; a second decide meanwhile is
// ignored.
TEST_F(OnlinePopupFactoryTest, CheckClosesAfterPress) {
    ProbeScreen* owner = MakeProbe();
    owner->ReservePopups(1);
    owner->RegisterPopup(0, CreateInternetPopup(13, owner));
    owner->OpenPopup(0);
    ASSERT_TRUE(StepUntil([&] { return owner->IsPopupSettled() && owner->GetPopup(0)->IsOpen(); }, 120));
    Press(kButtonA);
    Press(kButtonA);
    EXPECT_EQ(owner->GetCurrentPopup(), 0);
    ASSERT_TRUE(StepUntil([&] { return owner->GetCurrentPopup() == -1; }, 120));
    EXPECT_EQ(owner->closedCount, 1);
}

}  // namespace
}  // namespace gumo::menu::testing

// The controller binding dialog: its seat rules as tables (device counts 1-5, every slot
// resolution worked out by hand from the rules), and the dialog's steps on the generated project.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "menus/setup/bind_controller_dialog.h"
#include "menus/frame/menu_scene.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

using Rows = std::array<int32_t, 4>;
constexpr int32_t O = BindSlots::kOff, C = BindSlots::kComputer, P = BindSlots::kPad, K = BindSlots::kKeyboard;

Rows Values(const BindSlots& s) { return {s.slots[0].value, s.slots[1].value, s.slots[2].value, s.slots[3].value}; }
Rows Maxima(const BindSlots& s) {
    return {s.slots[0].maximum, s.slots[1].maximum, s.slots[2].maximum, s.slots[3].maximum};
}

// ---- device counts ----

struct DeviceCase {
    int32_t devices;  // the keyboard plus the pads (CountInputDevices)
    bool enough;
    Rows values, maxima;
};

// A new dialog (1P keyboard, 2P pad, 3P and 4P computers) told the devices: more than four count
// as four; with the keyboard alone the dialog cannot run, and 1P and 2P keep their people.
const DeviceCase kDeviceCases[] = {
    {1, false, {K, P, C, C}, {K, K, C, C}},
    {2, true, {K, P, C, C}, {K, K, C, C}},
    {3, true, {K, P, C, C}, {K, K, K, C}},
    {4, true, {K, P, C, C}, {K, K, K, K}},
    {5, true, {K, P, C, C}, {K, K, K, K}},
};

TEST(BindSlots, DeviceCountsOneToFive) {
    for (const DeviceCase& c : kDeviceCases) {
        BindSlots s;
        EXPECT_EQ(s.RefreshDevices(c.devices, c.devices - 1), c.enough) << c.devices;
        EXPECT_EQ(Values(s), c.values) << c.devices;
        EXPECT_EQ(Maxima(s), c.maxima) << c.devices;
        EXPECT_EQ(s.deviceCount, std::min(c.devices, 4)) << c.devices;
        EXPECT_EQ(s.slots[2].minimum, O);
        EXPECT_EQ(s.slots[0].minimum, P);
        EXPECT_EQ(s.slots[1].minimum, P);
    }
}

// ---- steps and their resolution ----

struct Step {
    int32_t row, step;
    bool steps;  // false: the row cannot step
};

struct StepCase {
    const char* what;
    int32_t devices;
    std::vector<Step> steps;
    Rows values;
    int32_t maxFourth;
    int32_t players, people, keyboardRow;
};

const StepCase kStepCases[] = {
    {"1P to the pad swaps keyboard and pad with 2P", 2, {{0, 1, true}}, {P, K, C, C}, C, 2 + 2, 2, 1},
    {"2P to the keyboard takes it from 1P", 2, {{1, 1, true}}, {P, K, C, C}, C, 4, 2, 1},
    {"3P off turns 4P off and locks it", 2, {{2, 1, true}, {3, 1, false}, {3, -1, false}}, {K, P, O, O}, C, 2, 2, 0},
    {"3P off, then a computer again: 4P stays off", 2, {{2, -1, true}, {2, 1, true}}, {K, P, C, O}, C, 3, 2, 0},
    {"4P off: players 3, people 2", 2, {{3, -1, true}}, {K, P, C, O}, C, 3, 2, 0},
    {"two pads: 3P takes the second pad, 4P stays a computer", 3, {{2, 1, true}}, {K, P, P, C}, C, 4, 3, 0},
    {"two pads: 3P to the keyboard gives 1P the pad", 3, {{2, 1, true}, {2, 1, true}}, {P, P, K, C}, C, 4, 3, 2},
    {"two pads: 3P from the keyboard wraps to off", 3, {{2, 1, true}, {2, 1, true}, {2, 1, true}},
     {P, P, O, O}, C, 2, 2, -1},
    {"two pads: 1P to the pad while 3P has one gives 3P the keyboard", 3, {{2, 1, true}, {0, 1, true}},
     {P, P, K, C}, C, 4, 3, 2},
    {"three pads: four people", 4, {{2, 1, true}, {3, 1, true}}, {K, P, P, P}, K, 4, 4, 0},
    {"three pads: 3P back to a computer turns the person on 4P into one", 4,
     {{2, 1, true}, {3, 1, true}, {2, -1, true}}, {K, P, C, C}, C, 4, 2, 0},
    {"four pads: every seat on a pad", 5, {{2, 1, true}, {3, 1, true}, {0, 1, true}}, {P, P, P, P}, K, 4, 4, -1},
    {"OK and rows outside 0..3 do not step", 2, {{4, 1, false}, {-1, 1, false}}, {K, P, C, C}, C, 4, 2, 0},
};

TEST(BindSlots, StepsAndResolution) {
    for (const StepCase& c : kStepCases) {
        BindSlots s;
        s.RefreshDevices(c.devices, c.devices - 1);
        for (const Step& st : c.steps) EXPECT_EQ(s.StepSlot(st.row, st.step), st.steps) << c.what;
        EXPECT_EQ(Values(s), c.values) << c.what;
        EXPECT_EQ(s.slots[3].maximum, c.maxFourth) << c.what;
        int32_t players = 0, people = 0;
        s.Count(&players, &people);
        EXPECT_EQ(players, c.players) << c.what;
        EXPECT_EQ(people, c.people) << c.what;
        EXPECT_EQ(s.KeyboardRow(), c.keyboardRow) << c.what;
    }
}

// ---- devices coming and going ----

struct LossCase {
    const char* what;
    int32_t devices;
    std::vector<Step> steps;
    int32_t devicesAfter;
    Rows values;
};

const LossCase kLossCases[] = {
    {"a pad goes: 3P's pad becomes a computer", 3, {{2, 1, true}}, 2, {K, P, C, C}},
    {"a pad goes while nobody is on the keyboard: 2P takes it", 3, {{2, 1, true}, {2, 1, true}}, 2, {P, K, C, C}},
    {"the last pad goes: 1P and 2P stay people", 2, {}, 1, {K, P, C, C}},
};

TEST(BindSlots, DevicesComingAndGoing) {
    for (const LossCase& c : kLossCases) {
        BindSlots s;
        s.RefreshDevices(c.devices, c.devices - 1);
        for (const Step& st : c.steps) s.StepSlot(st.row, st.step);
        s.RefreshDevices(c.devicesAfter, c.devicesAfter - 1);
        EXPECT_EQ(Values(s), c.values) << c.what;
    }
}

// A row that a lost device turned down does not come back as a computer when 1P or 2P; 2P keeps
// stepping between pad and keyboard once the pad is back (a computer on 2P would count as a person).
TEST(BindSlots, SecondSeatStaysAPersonThroughALoss) {
    BindSlots s;
    s.RefreshDevices(2, 1);
    s.RefreshDevices(1, 0);
    s.RefreshDevices(2, 1);
    EXPECT_EQ(s.slots[1].minimum, P);
    EXPECT_TRUE(s.StepSlot(1, -1));
    EXPECT_EQ(Values(s), (Rows{P, K, C, C}));
}

// ---- the dialog ----

class BindDialogTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        owner = new CommonMenuTWTask(nullptr);
        owner->SetInput(&in);
        owner->SetInputAccepted(false);  // the screen holds its own input while its dialog is open
        project = LoadMenuProjectFile(owner, "arcade_select/minnade/minnade.narc");
        ASSERT_NE(project, nullptr);
        dialog = new BindControllerDialog(owner, project);
    }
    void OpenAndSettle() {
        dialog->Open();
        ASSERT_TRUE(StepUntil([&] { return dialog->GetState() == BindControllerDialog::kStateInput; }));
    }
    void PressKey(uint32_t button) {
        in.Press(button);
        Step();
        in.Release(button);
    }
    CommonMenuTWTask* owner = nullptr;
    ResTideWalkProject* project = nullptr;
    BindControllerDialog* dialog = nullptr;
};

TEST_F(BindDialogTest, CursorWrapsAndOkCommitsTheSeatsAndTheDeviceMap) {
    in.devices = 3;
    Step();
    OpenAndSettle();
    EXPECT_EQ(dialog->GetCursor(), BindSlots::kOkItem);
    PressKey(kButtonDown);  // OK -> 1P
    EXPECT_EQ(dialog->GetCursor(), 0);
    PressKey(kButtonUp);  // 1P -> OK
    EXPECT_EQ(dialog->GetCursor(), BindSlots::kOkItem);
    PressKey(kButtonUp);  // OK -> 4P
    PressKey(kButtonUp);  // 4P -> 3P
    EXPECT_EQ(dialog->GetCursor(), 2);
    PressKey(kButtonRight);  // 3P: computer -> pad
    PressKey(kButtonA);      // decide on a row does nothing
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateInput);
    PressKey(kButtonDown);
    PressKey(kButtonDown);  // OK
    PressKey(kButtonA);
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateOkPressed);
    ASSERT_TRUE(StepUntil([&] { return !dialog->IsBusy(); }));
    EXPECT_EQ(dialog->GetResult(), BindControllerDialog::kResultDecided);
    EXPECT_EQ(dialog->GetPlayers(), 4);
    EXPECT_EQ(dialog->GetPeople(), 3);
    ASSERT_FALSE(in.maps.empty());
    EXPECT_TRUE(in.maps.back().on);
    EXPECT_EQ(in.maps.back().keyboardPlayer, 0);
}

TEST_F(BindDialogTest, BackCancelsAndTheRowsStayForTheNextOpening) {
    OpenAndSettle();
    PressKey(kButtonUp);
    PressKey(kButtonRight);  // 4P: computer -> off
    PressKey(kButtonB);
    ASSERT_TRUE(StepUntil([&] { return !dialog->IsBusy(); }));
    EXPECT_EQ(dialog->GetResult(), BindControllerDialog::kResultCancelled);
    OpenAndSettle();
    EXPECT_EQ(dialog->GetCursor(), BindSlots::kOkItem);
    EXPECT_EQ(Values(dialog->GetSlots()), (Rows{K, P, C, O}));
}

// A value step on a row changes that row only: the OK button, whose "off" has played out since the
// cursor left it, does not play it again; a cursor move does.
TEST_F(BindDialogTest, AValueStepLeavesTheOkButtonsMotionAlone) {
    in.devices = 3;
    Step();
    OpenAndSettle();
    TideWalkLayerHandle button = dialog->GetScenePlayer()->GetLayer(BindControllerDialog::kButtonLayer);
    ASSERT_TRUE(button);
    const uint32_t off = button.GetAnimationId("off");
    PressKey(kButtonUp);  // OK -> 4P
    PressKey(kButtonUp);  // 4P -> 3P
    ASSERT_EQ(dialog->GetCursor(), 2);
    EXPECT_EQ(button.GetCurrentAnimationId(), off);
    ASSERT_TRUE(StepUntil([&] { return button.IsAnimationEnded(); }));
    for (uint32_t step : {kButtonRight, kButtonLeft, kButtonRight}) {
        const int before = dialog->GetSlots().slots[2].value;
        PressKey(step);
        EXPECT_NE(dialog->GetSlots().slots[2].value, before) << "the row took the step";
        EXPECT_TRUE(button.IsAnimationEnded()) << "the button's motion was played again";
    }
    PressKey(kButtonDown);  // 3P -> 4P: the cursor's poses, the button's "off" with them
    EXPECT_EQ(button.GetCurrentAnimationId(), off);
    EXPECT_FALSE(button.IsAnimationEnded());
}

// With the keyboard alone an open dialog cancels itself; a closed one stays closed (it does not
// close and sound again every frame while the loss lasts).
TEST_F(BindDialogTest, KeyboardAloneCancelsAnOpenDialogAndLeavesAClosedOneAlone) {
    in.devices = 1;
    Steps(3);
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateClosed);
    dialog->Open();
    ASSERT_TRUE(StepUntil([&] { return !dialog->IsBusy(); }));
    EXPECT_EQ(dialog->GetResult(), BindControllerDialog::kResultCancelled);
    Steps(3);
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateClosed);
}

// A click on an arrow moves the cursor to its row and steps the row; a click on OK decides.
TEST_F(BindDialogTest, PointerArrowsAndOk) {
    OpenAndSettle();
    in.mouse = true;
    in.pointerX = 0.585f * 1920;  // 3P right arrow
    in.pointerY = 0.53f * 1080;
    in.mouseClick = true;
    Step();
    EXPECT_EQ(dialog->GetCursor(), 2);
    EXPECT_EQ(dialog->GetSlots().slots[2].value, O);  // computer -> off (wrap: 1 + 1 > maximum 1)
    in.pointerX = 0.49f * 1920;  // OK
    in.pointerY = 0.84f * 1080;
    in.mouseClick = true;
    Step();
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateOkPressed);
}

}  // namespace
}  // namespace gumo::menu::testing

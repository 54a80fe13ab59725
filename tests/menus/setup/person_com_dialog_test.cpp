// The person/CPU dialog on its generated project: focus over enabled selectors and OK, value steps
// with wrap-around only on a fresh press, the change callback, decide and back.
#include <gtest/gtest.h>

#include <vector>

#include "menus/setup/person_com_dialog.h"
#include "tests/menus/setup/setup_fixture.h"

namespace gumo::menu::testing {
namespace {

class PersonComTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        owner = new CommonMenuTWTask(nullptr);
        owner->SetInput(&in);
        owner->SetInputAccepted(false);
        dialog = new PersonComDialog(owner, 38, [this](PersonComDialog& d) {
            ++callbacks;
            d.SetTotalValue(d.GetCpuValue() + 1);
        });
    }
    // The solo selection's dialog: players in total shown disabled (2..4), computers 1..3.
    void OpenSolo() {
        dialog->Open({false, 2, 4}, {true, 1, 3}, 0);
        ASSERT_TRUE(StepUntil([&] { return dialog->GetState() == PersonComDialog::kStateActive; }));
    }
    CommonMenuTWTask* owner = nullptr;
    PersonComDialog* dialog = nullptr;
    int callbacks = 0;
};

// One frame of input and what the dialog shows after it.
struct InputRow {
    uint32_t pressed;   // fresh presses (also repeat pulses)
    uint32_t repeated;  // auto-repeat pulses of held buttons
    uint8_t focus;
    int32_t total, cpu;
    int callbacks;      // callbacks so far (one at opening)
};

// Worked out from the rules: selector 0 is disabled, so the focus skips it both ways; a repeat
// pulse at the end of the range stops there, a fresh press wraps; every frame that changed a
// value calls the callback once, which keeps the total at computers + 1.
const InputRow kSoloRows[] = {
    {0, 0, PersonComDialog::kFocusCpu, 2, 1, 1},
    {kButtonUp, 0, PersonComDialog::kFocusOk, 2, 1, 1},
    {kButtonDown, 0, PersonComDialog::kFocusCpu, 2, 1, 1},
    {kButtonDown, 0, PersonComDialog::kFocusOk, 2, 1, 1},
    {kButtonRight, 0, PersonComDialog::kFocusOk, 2, 1, 1},  // no selector under the focus
    {kButtonUp, 0, PersonComDialog::kFocusCpu, 2, 1, 1},
    {kButtonRight, 0, PersonComDialog::kFocusCpu, 3, 2, 2},
    {0, kButtonRight, PersonComDialog::kFocusCpu, 4, 3, 3},
    {0, kButtonRight, PersonComDialog::kFocusCpu, 4, 3, 3},  // held at the maximum: no wrap
    {kButtonRight, 0, PersonComDialog::kFocusCpu, 2, 1, 4},  // a fresh press wraps
    {0, kButtonLeft, PersonComDialog::kFocusCpu, 2, 1, 4},   // held at the minimum
    {kButtonLeft, 0, PersonComDialog::kFocusCpu, 4, 3, 5},
    {kButtonLeft | kButtonRight, 0, PersonComDialog::kFocusCpu, 4, 3, 5},  // down then up: no change
    {kButtonUp | kButtonDown, 0, PersonComDialog::kFocusOk, 4, 3, 5},      // down wins
};

TEST_F(PersonComTest, SoloFocusAndValues) {
    OpenSolo();
    for (size_t i = 0; i < std::size(kSoloRows); ++i) {
        const InputRow& r = kSoloRows[i];
        in.Press(r.pressed);
        in.Repeat(r.repeated);
        Step();
        in.Release(r.pressed | r.repeated);
        EXPECT_EQ(dialog->GetFocus(), r.focus) << "row " << i;
        EXPECT_EQ(dialog->GetTotalValue(), r.total) << "row " << i;
        EXPECT_EQ(dialog->GetCpuValue(), r.cpu) << "row " << i;
        EXPECT_EQ(callbacks, r.callbacks) << "row " << i;
    }
}

TEST_F(PersonComTest, DecideOnASelectorGoesToOkThenOkCloses) {
    OpenSolo();
    in.Press(kButtonRight);
    Step();
    in.Release(kButtonRight);
    in.Press(kButtonA);
    Step();
    in.Release(kButtonA);
    EXPECT_EQ(dialog->GetFocus(), PersonComDialog::kFocusOk);
    EXPECT_TRUE(dialog->IsBusy());
    in.Press(kButtonA);
    Step();
    in.Release(kButtonA);
    EXPECT_EQ(dialog->GetState(), PersonComDialog::kStateOkPressed);
    ASSERT_TRUE(StepUntil([&] { return !dialog->IsBusy(); }));
    EXPECT_EQ(dialog->GetResult(), PersonComDialog::kResultDecided);
    EXPECT_EQ(dialog->GetCpuValue(), 2);
    EXPECT_EQ(dialog->GetTotalValue(), 3);
}

TEST_F(PersonComTest, BackCancelsAtAnyFocus) {
    for (uint32_t move : {0u, static_cast<uint32_t>(kButtonDown)}) {
        OpenSolo();
        in.Press(move);
        Step();
        in.Release(move);
        in.Press(kButtonB);
        Step();
        in.Release(kButtonB);
        ASSERT_TRUE(StepUntil([&] { return !dialog->IsBusy(); }));
        EXPECT_EQ(dialog->GetResult(), PersonComDialog::kResultCancelled);
    }
}

// Opening sets both selectors to their new minimum and the focus to the first enabled one.
TEST_F(PersonComTest, OpeningStartsAtTheMinimum) {
    dialog->SetCpuValue(3);
    dialog->Open({true, 3, 8}, {true, 0, 5}, 1);
    EXPECT_EQ(dialog->GetFocus(), PersonComDialog::kFocusTotal);
    EXPECT_EQ(dialog->GetCpuValue(), 0);
    EXPECT_EQ(dialog->GetTotalValue(), 3);  // the callback's 0 + 1, raised to the minimum
}

}  // namespace
}  // namespace gumo::menu::testing

// The set-up screens under a mouse behind the game's input facade, from their rules:
// - Solo selection: the two panel quadrilaterals ((71, 240), (845, 184), (1008, 750), (92, 807)
//   and (879, 193), (1806, 129), (1814, 682), (1036, 738) in target pixels) while the panels are
//   up, the popup's two rectangles ((435, 386)-(919, 527) against computers, (1000, 385)-(1488,
//   528) endless) while it is open. Hovering moves the cursor, a click decides the item under it,
//   a click on nothing does nothing.
// - Local multiplayer selection: the same panels; the mode popup's rectangles 10 (0.22, 0.34,
//   0.48, 0.48) and 11 (0.51, 0.34, 0.78, 0.48): a resting pointer turns the mode cursor to its
//   rectangle, a click there decides that mode.
// - Person/CPU dialog: a selector's arrows step its value by a click, OK confirms by a click,
//   hovering takes the focus; the click is taken in every case, so one on nothing does nothing.
// - Controller binding dialog: thirteen rectangles (arrows, rows, OK); hovering moves the cursor
//   to the row, a click on an arrow steps that row, on OK confirms; a click on no rectangle is
//   left in the input, where it is the decide press of every click: it confirms with the cursor
//   on OK and does nothing with the cursor on a row.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/setup/bind_controller_dialog.h"
#include "menus/setup/person_com_dialog.h"
#include "menus/setup/rule_panels.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/archive.h"
#include "tests/menus/pointer_menus.h"

namespace gumo::menu::testing {
namespace {

// The world position (target pixels, the casts' own space) of the first cast of that name on a
// layer of that name of the scene, among the shown layers when shownOnly.
bool CastAt(const TideWalkScenePlayer* player, const char* layer, const char* cast, bool shownOnly, float* x, float* y) {
    for (const TideWalk::LayerRef& l : player->GetScene()->Layers()) {
        if (l->GetName() != layer || (shownOnly && l->IsHidden())) continue;
        TideWalkCastHandle c(l->FindCast(cast));
        if (c.IsEmpty()) continue;
        float p[2] = {0, 0};
        c.GetWorldPositionAndScale(p, nullptr);
        *x = p[0];
        *y = p[1];
        return true;
    }
    return false;
}

class SetupPointer : public PointerMenus {
protected:
    void SetUp() override {
        PointerMenus::SetUp();
        Gumo::GetGameProgressFlags()[13] |= 1;  // the main menu's first-visit notice has been seen
    }
    // The mouse onto a point in target pixels.
    void MoveToPixel(float x, float y) { MoveTo(x / 1920, y / 1080); }
    // From the main menu's panel (0 solo, 1 local) into its screen, taking input.
    bool OpenSelection(int32_t panel, uint32_t screen) {
        if (!OpenMenus()) return false;
        if (panel == 1) Button(kButtonRight);
        TickUntil(Idle, 60);
        Button(kButtonA);
        return TickUntil([&] { return TopScreen() == screen && Idle(); }, 400);
    }
    // A pad in port 0, once the input layer's probe has found it.
    void ConnectPad() {
        desk.ConnectPad(0);
        ASSERT_TRUE(TickUntil([] { return IsPadConnected(0); }, 600));
    }
    static RulePanelsScreen* Panels() { return dynamic_cast<RulePanelsScreen*>(Screen()); }
    bool LeftForCharacterSelect() {
        return TickUntil([] { return SceneSwitcher::GetRequestedScene() == kSceneCharacterSelect; }, 400);
    }
    // The first child task of the screen that is a T.
    template <class T>
    static T* DialogOf(TaskBase* screen) {
        for (TaskBase* c = screen != nullptr ? screen->FirstChild() : nullptr; c != nullptr; c = c->NextSibling())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    void Reset() {
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        ClearMenuReturnMemory();
        Gumo::InitGameSettingStore();
        Gumo::GetGameProgressFlags()[13] |= 1;
    }
};

// Middles of the two rule panels and of the solo popup's two items (target pixels).
constexpr float kClassicX = 504, kClassicY = 495, kFeverX = 1384, kFeverY = 436;
constexpr float kVersusX = 677, kEndlessX = 1244, kItemY = 456;
constexpr float kNothingX = 960, kNothingY = 40;  // the top strip: no area of these screens

TEST_F(SetupPointer, SoloSelectionPanelsAndPopupItems) {
    ASSERT_TRUE(OpenSelection(0, kScreenSoloSelect));
    // The panels: hover, a click on nothing, a click on the fever panel.
    MoveToPixel(kFeverX, kFeverY);
    TickUntil(Idle, 60);
    EXPECT_EQ(Screen()->GetCursor(), RulePanelsScreen::kPanelFever);
    MoveToPixel(kClassicX, kClassicY);
    TickUntil(Idle, 60);
    EXPECT_EQ(Screen()->GetCursor(), RulePanelsScreen::kPanelClassic);
    MoveToPixel(kNothingX, kNothingY);
    Click();
    Ticks(30);
    EXPECT_EQ(Screen()->GetCursor(), RulePanelsScreen::kPanelClassic) << "a click on nothing decides nothing";
    EXPECT_EQ(GetMenuReturnMemory().kind, 0u);
    MoveToPixel(kFeverX, kFeverY);
    Click();
    ASSERT_TRUE(TickUntil([] { return Idle() && !Panels()->IsPanel(Screen()->GetCursor()); }, 200)) << "the popup opens";
    Ticks(30);  // its window's motion: the pointer does not act on the popup meanwhile
    // The popup: hover both items, a click on nothing.
    for (const auto& [x, cursor] : {std::pair{kEndlessX, 3}, std::pair{kVersusX, 2}, std::pair{kEndlessX, 3}}) {
        MoveToPixel(x, kItemY);
        TickUntil(Idle, 60);
        EXPECT_EQ(Screen()->GetCursor(), cursor);
    }
    MoveToPixel(kNothingX, kNothingY);
    Click();
    Ticks(30);
    EXPECT_EQ(Screen()->GetCursor(), 3);
    EXPECT_TRUE(Idle() && Screen()->IsInputAccepted()) << "still in the popup";
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneCharacterSelect);
    // A click on the endless item starts the endless mode of the fever rule.
    MoveToPixel(kEndlessX, kItemY);
    Click();
    ASSERT_TRUE(LeftForCharacterSelect());
    EXPECT_EQ(Gumo::GetGameSetting()->rule, 0u);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 1);
}

TEST_F(SetupPointer, SoloSelectionVersusItemOpensThePersonCpuDialog) {
    ASSERT_TRUE(OpenSelection(0, kScreenSoloSelect));
    MoveToPixel(kClassicX, kClassicY);
    Click();
    ASSERT_TRUE(TickUntil([] { return Idle() && !Panels()->IsPanel(Screen()->GetCursor()); }, 200));
    Ticks(30);
    MoveToPixel(kVersusX, kItemY);
    Click();
    ASSERT_TRUE(TickUntil([&] {
        PersonComDialog* d = DialogOf<PersonComDialog>(Screen());
        return d != nullptr && d->GetState() == PersonComDialog::kStateActive;
    }));
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneCharacterSelect);
}

class PersonComPointer : public SetupPointer {
protected:
    void SetUp() override {
        SetupPointer::SetUp();
        owner = new CommonMenuTWTask(nullptr);
        owner->SetInputAccepted(false);  // the screen holds its own input while its dialog is open
        dialog = new PersonComDialog(owner, 38, nullptr);
        dialog->Open({false, 2, 4}, {true, 1, 3}, 0);  // the solo selection's
        ASSERT_TRUE(TickUntil([&] { return dialog->GetState() == PersonComDialog::kStateActive; }));
    }
    void MoveToCast(const char* layer, const char* cast) {
        float x = 0, y = 0;
        ASSERT_TRUE(CastAt(dialog->GetScenePlayer(), layer, cast, true, &x, &y)) << layer << " " << cast;
        MoveToPixel(x, y);
    }
    CommonMenuTWTask* owner = nullptr;
    PersonComDialog* dialog = nullptr;
};

TEST_F(PersonComPointer, ArrowsStepOkConfirmsAndAClickOnNothingDoesNothing) {
    ASSERT_EQ(dialog->GetFocus(), PersonComDialog::kFocusCpu);
    struct Row {
        const char* what;
        const char* layer;  // null: the top strip, on nothing
        const char* cast;
        int32_t cpu;
        uint8_t focus;
    };
    const Row rows[] = {
        {"right arrow", "arrow", "tab_arrow_right_shadow0", 2, PersonComDialog::kFocusCpu},
        {"right arrow again", "arrow", "tab_arrow_right_shadow0", 3, PersonComDialog::kFocusCpu},
        {"left arrow", "arrow", "tab_arrow_left_shadow0", 2, PersonComDialog::kFocusCpu},
        {"nothing", nullptr, nullptr, 2, PersonComDialog::kFocusCpu},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.layer != nullptr) {
            MoveToCast(r.layer, r.cast);
        } else {
            MoveToPixel(kNothingX, kNothingY);
        }
        Click();
        Ticks(8);
        EXPECT_EQ(dialog->GetCpuValue(), r.cpu);
        EXPECT_EQ(dialog->GetFocus(), r.focus);
        EXPECT_EQ(dialog->GetState(), PersonComDialog::kStateActive);
    }
    // Hovering OK takes the focus without confirming; a click there confirms.
    MoveToCast(PersonComDialog::kButtonLayer, "window02_button_outline");
    EXPECT_EQ(dialog->GetFocus(), PersonComDialog::kFocusOk);
    EXPECT_EQ(dialog->GetState(), PersonComDialog::kStateActive);
    Click();
    ASSERT_TRUE(TickUntil([&] { return !dialog->IsBusy(); }, 200));
    EXPECT_EQ(dialog->GetResult(), PersonComDialog::kResultDecided);
    EXPECT_EQ(dialog->GetCpuValue(), 2);
}

class BindPointer : public SetupPointer {
protected:
    void SetUp() override {
        SetupPointer::SetUp();
        ConnectPad();  // the dialog needs two devices: the keyboard and a pad
        owner = new CommonMenuTWTask(nullptr);
        owner->SetInputAccepted(false);
        project = LoadMenuProjectFile(owner, "arcade_select/minnade/minnade.narc");
        ASSERT_NE(project, nullptr);
        dialog = new BindControllerDialog(owner, project);
        dialog->Open();
        ASSERT_TRUE(TickUntil([&] { return dialog->GetState() == BindControllerDialog::kStateInput; }))
            << dialog->GetState() << " devices " << owner->Input().CountInputDevices() << " pads "
            << owner->Input().CountPads();
    }
    std::vector<int32_t> Values() const {
        std::vector<int32_t> v;
        for (int i = 0; i < BindSlots::kRows; ++i) v.push_back(dialog->GetSlots().slots[i].value);
        return v;
    }
    CommonMenuTWTask* owner = nullptr;
    ResTideWalkProject* project = nullptr;
    BindControllerDialog* dialog = nullptr;
};

TEST_F(BindPointer, RectanglesMoveStepAndConfirmAndAMissIsTheDecidePress) {
    ASSERT_EQ(dialog->GetCursor(), BindSlots::kOkItem);
    // Hovering each row (the middle of its rectangle) moves the cursor there.
    const float rowY[4] = {0.2395f, 0.381f, 0.534f, 0.682f};
    for (int32_t row : {1, 3, 0, 2}) {
        MoveTo(0.42f, rowY[row]);
        EXPECT_EQ(dialog->GetCursor(), row);
    }
    // The 1P arrows: the cursor goes to their row, a click steps it there and back.
    const std::vector<int32_t> start = Values();
    MoveTo(0.582f, 0.2335f);  // 1P right arrow
    EXPECT_EQ(dialog->GetCursor(), 0);
    EXPECT_EQ(Values(), start) << "hovering steps nothing";
    Click();
    Ticks(4);
    const std::vector<int32_t> stepped = Values();
    EXPECT_NE(stepped[0], start[0]);
    MoveTo(0.468f, 0.238f);  // 1P left arrow
    Click();
    Ticks(4);
    EXPECT_EQ(Values(), start);
    // On nothing with the cursor on a row: nothing.
    MoveTo(0.2f, 0.5f);
    Click();
    Ticks(4);
    EXPECT_EQ(dialog->GetState(), BindControllerDialog::kStateInput);
    EXPECT_EQ(dialog->GetCursor(), 0);
    EXPECT_EQ(Values(), start);
    // On nothing with the cursor on OK: the click's decide press confirms.
    MoveTo(0.4915f, 0.843f);
    EXPECT_EQ(dialog->GetCursor(), BindSlots::kOkItem);
    MoveTo(0.2f, 0.5f);
    EXPECT_EQ(dialog->GetCursor(), BindSlots::kOkItem) << "off the rectangles the cursor stays";
    Click();
    ASSERT_TRUE(TickUntil([&] { return !dialog->IsBusy(); }, 200));
    EXPECT_EQ(dialog->GetResult(), BindControllerDialog::kResultDecided);
}

TEST_F(BindPointer, AClickOnOkConfirms) {
    MoveTo(0.4f, 0.381f);  // 2P row first
    EXPECT_EQ(dialog->GetCursor(), 1);
    MoveTo(0.4915f, 0.843f);
    Click();
    ASSERT_TRUE(TickUntil([&] { return !dialog->IsBusy(); }, 200));
    EXPECT_EQ(dialog->GetResult(), BindControllerDialog::kResultDecided);
}

// Local multiplayer: the rule panels, then the mode popup's two rectangles.
TEST_F(SetupPointer, LocalSelectionPanelsAndModePopup) {
    ConnectPad();  // a second device: the keyboard and a pad
    struct Case {
        const char* what;
        float modeX;  // where the pointer rests in the mode popup (0: not moved there)
        float clickX, clickY;
        bool versus;      // the binding dialog opens
        bool tournament;  // the person/CPU dialog opens
    };
    const Case cases[] = {
        {"versus", 0.35f, 0.35f, 0.41f, true, false},
        {"tournament", 0.645f, 0.645f, 0.41f, false, true},
        {"nothing", 0.645f, 0.5f, 0.03f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ticks(10);
        ASSERT_TRUE(OpenSelection(1, kScreenLocalSelect)) << TopScreen();
        MoveToPixel(kFeverX, kFeverY);
        TickUntil(Idle, 60);
        EXPECT_EQ(Screen()->GetCursor(), RulePanelsScreen::kPanelFever);
        Click();
        Ticks(60);  // "press", the mode popup's "in"
        MoveTo(c.modeX, 0.41f);
        Ticks(10);
        MoveTo(c.clickX, c.clickY);
        Click();
        Ticks(60);
        TaskBase* screen = Screen();
        BindControllerDialog* bind = DialogOf<BindControllerDialog>(screen);
        PersonComDialog* personCom = DialogOf<PersonComDialog>(screen);
        EXPECT_EQ(bind != nullptr && bind->GetState() != BindControllerDialog::kStateClosed, c.versus);
        EXPECT_EQ(personCom != nullptr && personCom->GetState() != PersonComDialog::kStateClosed, c.tournament);
        EXPECT_EQ(TopScreen(), kScreenLocalSelect);
        Reset();
    }
}

}  // namespace
}  // namespace gumo::menu::testing

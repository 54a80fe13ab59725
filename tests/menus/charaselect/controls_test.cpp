// The character-select layer controls on a small UI project built from text: wait states that
// take effect on the second update, stack labels, the pad layout selector's wrap, the timer's
// clamp, the grid's layout wait and the panels' part names per layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "menus/charaselect/chara_controls.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "tests/graphic/tidewalk/ui_fixture.h"
#include "tests/menus/frame/menu_fixture.h"

namespace gumo::menu::CharaSelect {
namespace {


// A cast with `cells` cells of a 4 x 4 texture.
std::string CellCast(const std::string& name, int cells, const std::string& extra = "") {
    // Builds one line of project text, with the newline added only after the last cell so that the
    // whole cast stays on that line. `extra` goes between the size and the cells, which is where
    // ProjectText puts a parent.
    std::ostringstream s;
    s << "    cast " << name << " image size 10 10" << extra;
    // The project's texture has only four crops, 0 to 3, so the crop number wraps. Cells 1 and 5
    // therefore share a picture but keep different cell indexes, and the index is what the tests
    // read.
    for (int i = 0; i < cells; ++i) s << " cell t " << i % 4;
    s << "\n";
    return s.str();
}

// The lines name no layer, so the result has to be appended after the text of the layer it belongs
// to. The motions all have the same end, and the tests tell them apart by name alone.
std::string Animations(std::initializer_list<const char*> names) {
    std::ostringstream s;
    for (const char* n : names) s << "    animation " << n << " end 3\n";
    return s.str();
}

// The cell counts follow the value ranges under test: 9 for the pad layouts 0 to 8, 10 for a timer
// digit, 24 for the characters. A shorter cast would leave the highest values without a cell.
std::string ProjectText() {
    std::ostringstream s;
    s << "texture t size 4 4\ncrop_px 0 0 1 1\ncrop_px 1 0 2 1\ncrop_px 2 0 3 1\ncrop_px 3 0 4 1\n"
      << "scene test size 1920 1080\n"
      << "  layer chara_cursor\n    cast cursor_nul\n" << CellCast("bg", 1, " parent cursor_nul")
      << Animations({"1p", "1_2p", "2_3_5_7p", "1_2_3_4p"})
      << "  layer chara_cursor_p\n    cast cursor_nul\n" << CellCast("cursor2p", 6, " parent cursor_nul")
      << Animations({"1p", "2p", "loop_on", "loop_off"})
      << "  layer control_select\n    cast null_control size 100 40\n" << CellCast("control_txt", 9)
      << Animations({"in", "out", "press_r", "press_l"})
      << "  layer time\n" << CellCast("time_number0", 10) << CellCast("time_number1", 10)
      << Animations({"pos_chara", "pos_team", "in", "out"})
      << "  layer chara_icon\n" << CellCast("lock1", 1) << Animations({"pos_1_2p", "pos_4p", "in", "out", "loop"})
      << "  layer chara_info\n" << CellCast("chara", 24) << CellCast("chara_name", 24) << CellCast("chara_2p", 24)
      << CellCast("chara_name_2p", 24) << CellCast("chara_3p", 24) << CellCast("team_2p", 4)
      << Animations({"pos_1p", "pos_2p", "pos_4p", "in", "out"});
    return s.str();
}

class ControlsTest : public menu::testing::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The project comes first because the player is built on a bare pointer to it.
        project = tidewalk_test::MakePaintedResource(ProjectText());
        owner = new TaskBase(1, nullptr);
        player = new TideWalkScenePlayer(owner, project.get(), "test");
        // The list is filled completely before a test runs. Layer() hands out addresses of its
        // elements, and a later push_back could move them.
        for (const char* name : {"chara_cursor", "chara_cursor_p", "control_select", "time", "chara_icon", "chara_info"})
            layers.push_back(player->GetLayer(name));
    }
    // Runs against the order of SetUp: handles first, then the base fixture, and the project last,
    // so that the player's bare pointer to it stays good during the base teardown.
    void TearDown() override {
        layers.clear();
        MenuFixture::TearDown();
        project.reset();
    }
    // Finds only the layers listed in SetUp and gives nullptr for any other name. The tests use
    // the result unchecked, so a layer added to ProjectText must be added to that list too.
    TideWalkLayerHandle* Layer(const char* name) {
        for (TideWalkLayerHandle& l : layers)
            if (l.Get()->GetName() == name) return &l;
        return nullptr;
    }
    // Works for image casts only, since the result of AsImage() is used without a check.
    static int Cell(TideWalkLayerHandle* layer, const char* cast) {
        return layer->GetCast(cast).Get()->AsImage()->GetCellIndex(0);
    }
    static bool Hidden(TideWalkLayerHandle* layer, const char* cast) { return layer->GetCast(cast).Get()->IsHidden(); }
    // An empty string stands for "no motion yet", which keeps a null name out of std::string and
    // lets tests compare the result directly.
    static std::string Motion(TideWalkLayerHandle* layer) {
        const char* name = layer->Get()->GetCurrentAnimationName();
        return name != nullptr ? name : "";
    }

    std::unique_ptr<ResTideWalkProject> project;
    TaskBase* owner = nullptr;
    TideWalkScenePlayer* player = nullptr;
    std::vector<TideWalkLayerHandle> layers;
};

TEST_F(ControlsTest, CursorDecidedWhileWaitingTakesEffectOnTheSecondUpdate) {
    LayerControlCharaCursor cursor;
    cursor.SetLayer(Layer("chara_cursor"));
    cursor.SetCursorLayer(Layer("chara_cursor_p"));
    // Players count from 0 here while motion names count from 1, so player 1 plays "2p".
    cursor.SetPlayer(1);
    EXPECT_EQ(Motion(Layer("chara_cursor_p")), "2p");
    cursor.Decide();
    EXPECT_EQ(cursor.GetState(), LayerControlCharaCursor::kWaitPlayer);
    cursor.Update();
    EXPECT_EQ(cursor.GetState(), LayerControlCharaCursor::kWaitPlayer);
    // The label layer must still show between the two updates; it is hidden only when the decision
    // takes effect.
    EXPECT_TRUE(Layer("chara_cursor")->IsVisible());
    cursor.Update();
    EXPECT_EQ(cursor.GetState(), LayerControlCharaCursor::kDecided);
    EXPECT_FALSE(Layer("chara_cursor")->IsVisible());
    EXPECT_EQ(Motion(Layer("chara_cursor_p")), "loop_off");
    EXPECT_FALSE(cursor.IsIdle());
}

TEST_F(ControlsTest, StackLabelsPlayOnlyWhenTheMaskChanges) {
    LayerControlCharaCursor cursor;
    cursor.SetLayer(Layer("chara_cursor"));
    cursor.SetCursorLayer(Layer("chara_cursor_p"));
    cursor.SetPlayer(1);
    cursor.Activate(false);
    cursor.Update();
    cursor.Update();  // idle (active)
    ASSERT_TRUE(cursor.IsIdle());
    // 0x56 is binary 0101 0110: bits 1, 2, 4 and 6 are set, which gives players 2, 3, 5 and 7 in
    // the motion name.
    cursor.SetStackLabel(0x56);
    EXPECT_EQ(Motion(Layer("chara_cursor")), "2_3_5_7p");
    EXPECT_EQ(cursor.GetState(), LayerControlCharaCursor::kWaitLabel);
    EXPECT_TRUE(cursor.IsIdle());  // waiting, but active underneath
    cursor.SetStackLabel(0x56);    // unchanged: nothing, even while busy
    EXPECT_EQ(cursor.GetStackMask(), 0x56u);
    // The label wait from 0x56 is still running, yet a changed mask is taken at once. Bits 0 to 4
    // are set and the fifth player is left out of the name.
    cursor.SetStackLabel(0x1F);    // five players: the four lowest
    EXPECT_EQ(Motion(Layer("chara_cursor")), "1_2_3_4p");
    cursor.SetStackLabel(0);
    EXPECT_FALSE(Layer("chara_cursor")->IsVisible());
    // A decided cursor is not idle and takes no label.
    cursor.Update();
    cursor.Update();
    // The two updates before this let the label wait run out. During a wait the decision would
    // only be pending, as the first cursor test shows.
    cursor.Decide();
    cursor.SetStackLabel(0x3);
    // The mask was set to 0 above, so reading 0 here proves that 0x3 was refused.
    EXPECT_EQ(cursor.GetStackMask(), 0u);
}

TEST_F(ControlsTest, CursorVariantsLabelTheComputers) {
    EXPECT_EQ(CursorVariantCell(0, 3), -1);
    EXPECT_EQ(CursorVariantCell(1, 0), 2);
    EXPECT_EQ(CursorVariantCell(1, 1), 3);
    EXPECT_EQ(CursorVariantCell(2, 2), 3);
    EXPECT_EQ(CursorVariantCell(3, 3), 4);
    EXPECT_EQ(CursorVariantCell(6, 5), 1);
    LayerControlCharaCursor cursor;
    cursor.SetLayer(Layer("chara_cursor"));
    cursor.SetCursorLayer(Layer("chara_cursor_p"));
    cursor.SetPlayer(1);
    cursor.SetCursorVariant(1);
    // Agrees with CursorVariantCell(1, 1) above. The reset below brings back cell 1.
    EXPECT_EQ(Cell(Layer("chara_cursor_p"), "cursor2p"), 3);
    cursor.ResetCursorVariant();
    EXPECT_EQ(Cell(Layer("chara_cursor_p"), "cursor2p"), 1);
}

TEST_F(ControlsTest, PadLayoutSelectorWrapsOnlyWhenLive) {
    LayerControlControlSelect selector;
    selector.SetLayer(Layer("control_select"));
    selector.SetValue(8);
    selector.Step(true);
    EXPECT_EQ(selector.GetValue(), 8u);  // not live yet
    selector.Open();
    EXPECT_EQ(selector.GetState(), 1u);
    // Frame() and Update() are both called each turn, as the selector's opening is not over after
    // updates alone. The limit of five turns makes a selector that never goes live fail the ASSERT
    // below instead of looping forever.
    for (int i = 0; i < 5 && selector.GetState() != 2; ++i) {
        Frame();
        selector.Update();
    }
    ASSERT_EQ(selector.GetState(), 2u);
    // With nine values, a step right from 8 gives 0, and the step left below gives 8 again.
    selector.Step(true);
    EXPECT_EQ(selector.GetValue(), 0u);
    EXPECT_EQ(Motion(Layer("control_select")), "press_r");
    selector.Step(false);
    EXPECT_EQ(selector.GetValue(), 8u);
    EXPECT_EQ(Cell(Layer("control_select"), "control_txt"), 8);
}

TEST_F(ControlsTest, TimerClampsItsSeconds) {
    LayerControlTimer timer;
    timer.SetLayer(Layer("time"));
    timer.SetSeconds(-5);
    EXPECT_EQ(Cell(Layer("time"), "time_number0"), 0);
    EXPECT_EQ(Cell(Layer("time"), "time_number1"), 0);
    // The limit is 99, shown as two nines. time_number0 holds the tens and time_number1 the units,
    // as 27 shows below with cells 2 and 7.
    timer.SetSeconds(120);
    EXPECT_EQ(Cell(Layer("time"), "time_number0"), 9);
    EXPECT_EQ(Cell(Layer("time"), "time_number1"), 9);
    timer.SetSeconds(27);
    EXPECT_EQ(Cell(Layer("time"), "time_number0"), 2);
    EXPECT_EQ(Cell(Layer("time"), "time_number1"), 7);
    // A request in the wait state waits for the wait.
    timer.SetPlace(1);
    EXPECT_EQ(Motion(Layer("time")), "pos_team");
    timer.RequestIn();
    // State 4 is the wait begun by SetPlace. The request is kept, and "in" starts on the second
    // update.
    EXPECT_EQ(timer.GetState(), 4u);
    timer.Update();
    timer.Update();
    EXPECT_EQ(timer.GetState(), 1u);
    EXPECT_EQ(Motion(Layer("time")), "in");
}

TEST_F(ControlsTest, GridLayoutOfAnUnknownKindStillWaits) {
    LayerControlCharaIcon icons;
    icons.SetLayer(Layer("chara_icon"));
    // The motion is compared with whatever was there before, so the test does not depend on how
    // the layer starts.
    const std::string before = Motion(Layer("chara_icon"));
    icons.SetLayout(5);
    EXPECT_EQ(Motion(Layer("chara_icon")), before);
    EXPECT_EQ(icons.GetState(), 4u);
    // Slots count from 0 and lock casts from 1, so slot 0 is "lock1".
    icons.SetSlotLocked(0, true);
    EXPECT_FALSE(Hidden(Layer("chara_icon"), "lock1"));
    icons.SetSlotLocked(0, false);
    EXPECT_TRUE(Hidden(Layer("chara_icon"), "lock1"));
    // Slots end at 23. No expectation follows; the call only has to return.
    icons.SetSlotLocked(24, true);  // no such cell: ignored
}

TEST_F(ControlsTest, PanelsTouchOnlyThePlayersTheirLayoutHas) {
    LayerControlCharaInfo info;
    info.SetLayer(Layer("chara_info"));
    info.SetLayout(0);
    info.ShowCharacter(1, 5);  // one-player layout: player 0 only
    // Each refused call is checked on a cast still at cell 0 and uses a non-zero value, so a wrong
    // write would show.
    EXPECT_EQ(Cell(Layer("chara_info"), "chara"), 0);
    info.ShowCharacter(0, 5);
    EXPECT_EQ(Cell(Layer("chara_info"), "chara"), 5);
    EXPECT_EQ(Cell(Layer("chara_info"), "chara_name"), 5);
    info.SetLayout(1);
    info.ShowCharacter(2, 7);  // two-player layout: player 2 is ignored
    EXPECT_EQ(Cell(Layer("chara_info"), "chara_3p"), 0);
    info.ShowCharacter(1, 9);
    EXPECT_EQ(Cell(Layer("chara_info"), "chara_2p"), 9);
    // A character of -1 means none: the cast is hidden rather than given a cell.
    info.ShowCharacter(1, -1);
    EXPECT_TRUE(Hidden(Layer("chara_info"), "chara_2p"));
    // Teams show in the four-player layout only; a closed panel takes nothing.
    info.SetTeam(1, 2);
    EXPECT_EQ(Cell(Layer("chara_info"), "team_2p"), 0);
    info.SetLayout(2);
    info.SetTeam(1, 2);
    EXPECT_EQ(Cell(Layer("chara_info"), "team_2p"), 2);
    info.ClosePanel(1);
    info.SetTeam(1, 3);
    // Still 2 from the call before the panel closed, not 3.
    EXPECT_EQ(Cell(Layer("chara_info"), "team_2p"), 2);
}

}  // namespace
}  // namespace gumo::menu::CharaSelect

// Character select under a mouse behind the game's input facade, from its rules (a one-player
// endless set-up: the four-box footer list 50, 51, 97, 98).
// - Character stage: hovering an icon moves the cursor onto its cell; a click on an icon decides
//   that cell; a click on a footer box presses its button (98 back, 97 decide); a click on no
//   icon and no box is not taken, so it stays the decide press the input layer makes of every
//   click and decides the cell under the cursor.
#include <gtest/gtest.h>

#include "tests/menus/charaselect/chara_fixture.h"
#include "tests/menus/pointer_desk.h"

namespace gumo::menu::testing {
namespace {

using CS = CharacterSelect;

class CharaPointer : public CharaSelectFixture {
protected:
    // The screen reads the input facade.
    CharacterSelect* OpenOnFacade() {
        screen = new CharacterSelect(nullptr, nullptr, nullptr);
        EXPECT_TRUE(RunUntil([&] { return screen->GetStage() == CS::kStageCharacters && screen->IsInputActive(); }));
        return screen;
    }
    void Tick() {
        desk.Update();
        Frame();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }
    bool RunUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    void MoveTo(float x, float y) {
        desk.Place(x + 9, y + 9);
        Tick();
        desk.Place(x, y);
        Ticks(3);
    }
    void Click() {
        desk.Left(true);
        Tick();
        desk.Left(false);
        Ticks(3);
    }
    // The middle of a cell's icon (target pixels, the casts' space).
    void MoveToCell(int cell) {
        const CharaSelect::Point p = screen->GetCellPosition(cell);
        MoveTo(p.x, p.y);
    }
    PointerDesk desk;
};

TEST_F(CharaPointer, HoverMovesTheCursorOntoTheIconUnderThePointer) {
    Gumo::SetupEndlessMatch(1);
    OpenOnFacade();
    for (int cell : {7, 0, 23, 12, 5}) {
        MoveToCell(cell);
        EXPECT_EQ(screen->GetCursorCell(0), cell);
        EXPECT_EQ(screen->GetPlayerStage(0), CS::kPlayerCharacter) << "hovering decides nothing";
    }
    MoveTo(100, 60);  // no icon
    EXPECT_EQ(screen->GetCursorCell(0), 5) << "off the icons the cursor stays";
}

TEST_F(CharaPointer, ClicksActByWhatIsUnderThePointer) {
    struct Case {
        const char* what;
        int cell;       // an icon to click (-1: the point below)
        float x, y;
        int32_t stage;  // player 0's stage afterwards (-1: the screen cancelled)
        int8_t chosen;  // the decided cell
    };
    const Case cases[] = {
        {"icon 7", 7, 0, 0, CS::kPlayerCharacterOk, 7},
        {"icon 18", 18, 0, 0, CS::kPlayerCharacterOk, 18},
        {"nothing: the decide press decides the cursor's cell", -1, 100, 60, CS::kPlayerCharacterOk, 3},
        {"footer decide (97)", -1, 0.855f * 1920, 0.912f * 1080, CS::kPlayerCharacterOk, 3},
        {"footer back (98)", -1, 0.765f * 1920, 0.912f * 1080, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        Gumo::InitGameSettingStore();
        Gumo::SetupEndlessMatch(1);
        OpenOnFacade();
        MoveToCell(3);  // the cursor on cell 3 first
        ASSERT_EQ(screen->GetCursorCell(0), 3);
        if (c.cell >= 0) {
            MoveToCell(c.cell);
        } else {
            MoveTo(c.x, c.y);
        }
        Click();
        if (c.stage < 0) {
            EXPECT_TRUE(RunUntil([&] { return screen->GetStage() == CS::kStageGone; }, 120));
            EXPECT_TRUE(screen->WentBack());
        } else {
            EXPECT_EQ(screen->GetPlayerStage(0), c.stage);
            EXPECT_EQ(screen->GetChoice(0).cell, c.chosen);
        }
    }
}

}  // namespace
}  // namespace gumo::menu::testing

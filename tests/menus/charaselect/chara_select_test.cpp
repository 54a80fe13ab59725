// Character select played by scripted pads on the generated scenes: the set-ups of one player,
// two people, three people with teams, one person with three computers and the tournament write
// the records the rules give and ask for the scene the rules name; cancel, the random pick, the
// pointer and a record naming a character outside the roster.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "menus/charaselect/chara_select.h"
#include "menus/frame/menu_frame.h"
#include "menus/frame/notice.h"
#include "src/game/match/set_counter_state.h"
#include "tests/menus/charaselect/chara_fixture.h"

namespace gumo::menu::testing {
namespace {

using CS = CharacterSelect;

Gumo::PlayerSettingRecord Record(uint32_t n) { return *Gumo::GetPlayerSetting(n); }
Gumo::PlayerSettingRecord Record8P(uint32_t n) { return *Gumo::GetPlayerSetting8P(n); }
int Team(const Gumo::PlayerSettingRecord& r) { return (r.flags >> 10) & 15; }
int Handicap(const Gumo::PlayerSettingRecord& r) { return r.flags & 7; }

class CharaSelectTest : public CharaSelectFixture {
protected:
    // Every one of the eight records of the set leaves with the normal handicap (2).
    void ExpectNormalHandicaps(bool tournament) {
        for (uint32_t n = 0; n < 8; ++n) {
            const Gumo::PlayerSettingRecord r = !tournament && n < 4 ? Record(n) : Record8P(n);
            EXPECT_EQ(Handicap(r), 2) << "record " << n;
        }
    }
    uint32_t HintLayout() const { return screen->GetMenuFrame()->GetHintLayout(); }
};

TEST_F(CharaSelectTest, OnePlayerEndlessGoesToThePreGameSettingsWithTwoPlayers) {
    Gumo::SetupEndlessMatch(1);
    Open();
    EXPECT_EQ(screen->GetLayout(), CS::kLayout1P);
    EXPECT_EQ(HintLayout(), 29u);  // "random_alldecision_return_decision"
    Tap(0, kButtonRight);
    Tap(0, kButtonRight);
    EXPECT_EQ(screen->GetCursorCell(0), 2);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPlayerStage(0), CS::kPlayerCharacterOk);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(stages, (std::vector<uint32_t>{1, 2, 3, 4, 6, 10, 12}));
    EXPECT_EQ(screen->GetRequestedScene(), kScenePreGameSetting);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 2);
    EXPECT_EQ(Record(0).character, 2);
    EXPECT_EQ(Team(Record(0)), 0);
    EXPECT_EQ(Record(1).character, 1);  // the endless opponent stays as set up
    EXPECT_NE(Record(1).flags & Gumo::kFlagEndlessOpponent, 0);
    ExpectNormalHandicaps(false);
}

TEST_F(CharaSelectTest, TwoPeopleChooseCharactersAndAPadLayout) {
    Gumo::SetupVersusMatch(1, 2, 0);
    pads.mappedToKeyboard = {{true, false, false, false}};
    Open();
    EXPECT_EQ(screen->GetLayout(), CS::kLayout2P);
    EXPECT_EQ(HintLayout(), 32u);  // "random_return_decision_01"
    Tap(1, kButtonB);              // only player 0 may go back: nothing happens
    EXPECT_EQ(screen->GetStage(), CS::kStageCharacters);
    Tap(0, kButtonDown);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPlayerStage(0), CS::kPlayerCharacterOk);  // on the keyboard: no pad layout
    Tap(1, kButtonLeft);
    Tap(1, kButtonA);
    ASSERT_EQ(screen->GetPlayerStage(1), CS::kPlayerPadLayout);
    Steps(12);  // the selector opens
    Tap(1, kButtonRight);
    Tap(1, kButtonA);
    EXPECT_EQ(screen->GetPlayerStage(1), CS::kPlayerCharacterOk);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(screen->GetRequestedScene(), kScenePreGameSetting);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 2);
    EXPECT_EQ(Record(0).character, 5);
    EXPECT_EQ(Record(1).character, 12);
    EXPECT_EQ(Record(1).layout & 0x7F, 1);
    EXPECT_EQ(Team(Record(0)), 0);
    EXPECT_EQ(Team(Record(1)), 0);
    ExpectNormalHandicaps(false);
}

TEST_F(CharaSelectTest, ThreePeopleChooseTeamsButNotAllTheSame) {
    Gumo::SetupVersusMatch(1, 3, 0);
    pads.mappedToKeyboard = {{true, true, true, false}};
    Open();
    EXPECT_EQ(screen->GetLayout(), CS::kLayout4P);
    for (int p = 0; p < 3; ++p) pads.Press(p, kButtonA);
    Step();
    for (int p = 0; p < 3; ++p) pads.Release(p, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return screen->GetStage() == CS::kStageTeams && screen->IsInputActive(); }));
    for (int p = 0; p < 3; ++p) EXPECT_EQ(screen->GetTeamCursor(p).team, p);
    Tap(1, kButtonLeft);
    Tap(2, kButtonLeft);
    Tap(2, kButtonLeft);
    Tap(0, kButtonA);
    Tap(1, kButtonA);
    Tap(2, kButtonA);  // the last one may not join the others' team
    EXPECT_EQ(screen->GetPlayerStage(2), CS::kPlayerTeam);
    Tap(2, kButtonRight);
    Tap(2, kButtonA);
    EXPECT_EQ(screen->GetPlayerStage(2), CS::kPlayerTeamOk);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(stages, (std::vector<uint32_t>{1, 2, 3, 4, 6, 7, 8, 9, 10, 12}));
    EXPECT_EQ(screen->GetRequestedScene(), kScenePreGameSetting);
    EXPECT_EQ(Record(0).character, 0);
    EXPECT_EQ(Record(1).character, 13);
    EXPECT_EQ(Record(2).character, 15);
    EXPECT_EQ(Team(Record(0)), 1);
    EXPECT_EQ(Team(Record(1)), 1);
    EXPECT_EQ(Team(Record(2)), 2);
    EXPECT_EQ(Team(Record(3)), 0);
    ExpectNormalHandicaps(false);
}

TEST_F(CharaSelectTest, OnePersonPicksForThreeComputers) {
    Gumo::SetupVersusCpuMatch(1, 4);
    Open();
    EXPECT_TRUE(screen->HasComputers());
    EXPECT_EQ(HintLayout(), 29u);
    Tap(0, kButtonRight);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPicker(), 1);
    Tap(0, kButtonDown);  // computer 1: 13 -> 18
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPicker(), 2);
    Tap(0, kButtonB);  // back from computer 2 reopens computer 1
    EXPECT_EQ(screen->GetPicker(), 1);
    EXPECT_EQ(screen->GetPlayerStage(1), CS::kPlayerCharacter);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPicker(), 2);
    pads.Press(0, kButtonLeftShoulder);  // decide with the shoulder held: the strongest computer
    Tap(0, kButtonA);
    pads.Release(0, kButtonLeftShoulder);
    EXPECT_EQ(screen->GetPicker(), 3);
    Tap(0, kButtonA);
    ASSERT_TRUE(RunUntil([&] { return screen->GetStage() == CS::kStageTeams && screen->IsInputActive(); }));
    EXPECT_EQ(screen->GetPicker(), 0);
    Tap(0, kButtonRight);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(screen->GetPicker(), p);
        Tap(0, kButtonA);
    }
    ASSERT_TRUE(Leave());
    EXPECT_EQ(screen->GetRequestedScene(), kScenePreGameSetting);
    const int characters[4] = {1, 18, 15, 19};
    const int teams[4] = {2, 2, 3, 4};
    // Computer types (bits 3-6 of the roster's parameter bytes 16, 9, 48, 8) in bits 2-5, the
    // strongest bit only where the shoulder was held.
    const int strength[4] = {2 << 2, 1 << 2, (6 << 2) | 1, 1 << 2};
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(Record(n).character, characters[n]) << n;
        EXPECT_EQ(Team(Record(n)), teams[n]) << n;
        EXPECT_EQ(Record(n).strength & 0x3D, strength[n]) << n;
    }
    ExpectNormalHandicaps(false);
}

std::vector<uint32_t> g_notices;

// The strongest-computer controls tell the player through the notice overlay: F2 on a computer's
// pick toggles it (notice 7 on, 11 off); a decide with the shoulder held makes it (notice 1).
TEST_F(CharaSelectTest, StrongestComputerControlsShowTheirNotices) {
    g_notices.clear();
    SetNoticeShower([](uint32_t id) { g_notices.push_back(id); });
    Gumo::SetupVersusCpuMatch(1, 3);
    Open();
    Tap(0, kButtonA);  // the person's character; now the first computer's pick
    ASSERT_EQ(screen->GetPicker(), 1);
    constexpr uint8_t kF2 = 0x3C;
    pads.keys.insert(kF2);
    Step();
    pads.keys.insert(kF2);
    Step();
    EXPECT_EQ(g_notices, (std::vector<uint32_t>{7, 11}));
    Tap(0, kButtonA);  // the first computer decided, not the strongest
    ASSERT_EQ(screen->GetPicker(), 2);
    pads.Press(0, kButtonLeftShoulder);
    Tap(0, kButtonA);
    pads.Release(0, kButtonLeftShoulder);
    EXPECT_EQ(g_notices, (std::vector<uint32_t>{7, 11, 1}));
    EXPECT_EQ(Record(1).strength & 1, 0);
    EXPECT_EQ(Record(2).strength & 1, 1);
    SetNoticeShower(nullptr);
}

// "Decide all" (Space on the keyboard, the start button) decides the person's character and then
// every computer's on its cell, without further presses, and the screen goes on.
TEST_F(CharaSelectTest, DecideAllDecidesEveryComputerToo) {
    Gumo::SetupVersusCpuMatch(1, 3);
    Open();
    Tap(0, kButtonStart);
    ASSERT_TRUE(RunUntil([&] { return screen->GetStage() >= CS::kStageCharactersDone; }));
    for (int p = 0; p < 3; ++p) EXPECT_NE(screen->GetPlayerStage(p), CS::kPlayerCharacter) << p;
}

TEST_F(CharaSelectTest, TournamentMainPlayerPicksForEveryPerson) {
    Gumo::Setup8PMatch(1, 6, 3);
    pads.mappedToKeyboard = {{true, false, false, false}};
    Open();
    EXPECT_EQ(screen->GetLayout(), CS::kLayout8P);
    EXPECT_EQ(screen->GetPlayerCount(), 3);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPicker(), 1);
    Tap(0, kButtonRight);  // 13 -> 14
    Tap(0, kButtonA);
    ASSERT_EQ(screen->GetPlayerStage(1), CS::kPlayerPadLayout);
    Steps(12);
    Tap(0, kButtonRight);
    Tap(0, kButtonRight);
    Tap(0, kButtonA);
    EXPECT_EQ(screen->GetPicker(), 2);
    Tap(0, kButtonA);
    Steps(12);
    Tap(0, kButtonA);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(screen->GetRequestedScene(), kScenePreGameSetting);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 2);
    EXPECT_EQ(Record8P(0).character, 0);
    EXPECT_EQ(Record8P(1).character, 14);
    EXPECT_EQ(Record8P(1).layout & 0x7F, 2);
    EXPECT_EQ(Record8P(2).character, 15);
    EXPECT_EQ(Record8P(2).layout & 0x7F, 0);
    EXPECT_EQ(Record8P(3).character, 19);  // computers keep theirs
    ExpectNormalHandicaps(true);
}

// Sets won before a rematch (saved by the match for its retry) end when the players choose again:
// the next match starts from no sets, whichever set-up led here.
TEST_F(CharaSelectTest, OpeningForgetsTheSetsSavedForARematch) {
    Gumo::SetupVersusMatch(1, 2, 0);
    Gumo::SavedSetCounterState& saved = Gumo::GetSavedSetCounterState();
    saved = {{2, 1, 0, 3}, {1, 0, 2, 0}};
    Open();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saved.points[i], 0) << "position " << i;
        EXPECT_EQ(saved.boosts[i], 0) << "player " << i;
    }
}

TEST_F(CharaSelectTest, BackOfPlayerZeroCancelsToTheSceneBefore) {
    Gumo::SetupVersusMatch(1, 2, 0);
    SceneSwitcher::Start(kSceneMainMenu);
    Open();
    Tap(0, kButtonB);
    EXPECT_EQ(screen->GetStage(), CS::kStageCancel);
    ASSERT_TRUE(Leave());
    EXPECT_TRUE(screen->WentBack());
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    EXPECT_EQ(Record(0).character, 0);  // nothing written
    EXPECT_EQ(Handicap(Record(0)), 0);
}

TEST_F(CharaSelectTest, RandomPickRollsEveryThirdFrameAndDecides) {
    Gumo::SetupEndlessMatch(1);
    Open();
    pads.Press(0, kButtonY);
    Step();
    pads.Release(0, kButtonY);
    std::vector<int> picks;
    int frames = 0;
    int8_t last = screen->GetCursorCell(0);
    while (screen->GetPlayerStage(0) == CS::kPlayerCharacter && frames < 100) {
        Step();
        ++frames;
        const int8_t cell = screen->GetCursorCell(0);
        if (frames % 3 == 1) {
            picks.push_back(cell);
        } else {
            EXPECT_EQ(cell, last) << "frame " << frames;
        }
        last = cell;
    }
    EXPECT_EQ(frames, 61);  // 60 frames of rolling, then the decision
    picks.pop_back();       // the deciding frame picks nothing
    ASSERT_EQ(picks.size(), 20u);
    for (size_t i = 0; i < picks.size(); ++i)
        for (size_t j = i > 5 ? i - 5 : 0; j < i; ++j) EXPECT_NE(picks[i], picks[j]) << i << " " << j;
    ASSERT_TRUE(Leave());
    EXPECT_EQ(Record(0).character, last);
}

TEST_F(CharaSelectTest, PointerOverAnIconMovesThereAndAClickDecides) {
    Gumo::SetupVersusMatch(1, 2, 0);
    Open();
    // Cell 7: the grid's centre (960, 540) in the two-player layout, one row up, middle column.
    pads.mouse = true;
    pads.pointerX = 960;
    pads.pointerY = 410;
    Step();
    EXPECT_EQ(screen->GetCursorCell(0), 7);
    pads.leftClick = true;
    Step();
    Step();
    EXPECT_EQ(screen->GetPlayerStage(0), CS::kPlayerCharacterOk);
    EXPECT_EQ(screen->GetChoice(0).cell, 7);
}

TEST_F(CharaSelectTest, CharacterOutsideTheRosterReadsAsCharacterZero) {
    Gumo::SetupEndlessMatch(1);
    Gumo::PlayerSettingRecord r = Record(0);
    r.character = 99;
    Gumo::SetPlayerSetting(0, r);
    Open();
    EXPECT_EQ(screen->GetCursorCell(0), 0);
    Tap(0, kButtonA);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(Record(0).character, 0);
}

}  // namespace
}  // namespace gumo::menu::testing

// The tournament screen (scene 30) headless on the generated assets, driven by scripted pads and
// keys: eight CPUs drawn through to the champion without leaving the scene; a person's match set
// up for the match scene (player records, game type, resume block, return slot) and its result
// read back when the scene comes back; a refused resume block; a person's match without a winner (won by its first position);
// a watched CPU match left before its end; the way back to pre-game; and the bracket at the start
// and at the end of a tournament as golden pictures.
#include <optional>

#include "tests/system/core/scene_stubs.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "menus/boot/system_dialog.h"
#include "menus/charaselect/chara_grid.h"
#include "menus/frame/menu_scene.h"
#include "menus/tournament/bracket_pictures.h"
#include "menus/tournament/tournament_task.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/graphic/tidewalk/text.h"
#include "src/system/file/archive.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/footer_hint_spots.h"
#include "tests/menus/pointer_desk.h"
#include "tests/menus/pregame/pad_input.h"

namespace gumo::tournament {
namespace {

using boot::SystemDialog;
using menu::pregame::testing::PadInput;

constexpr uint32_t kA = 1, kB = 2, kLeft = 32;
constexpr uint8_t kReturnKey = 28;

class TournamentScreen : public menu::MenuGoldenFixture {
protected:
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        // Run-time glyphs (the champion's name) on this test's device, the start-up's kept "abc"
        // first, as the game does.
        ReleaseAllSharedGlyphs();
        CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), u"abc", false);
        file::SetLanguage(1);
        SysRandSetState(2026);
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetFeverModeSetting();
        RegisterTournamentScene();
        // The match scene and pre-game are built elsewhere: stand-ins take the screen's requests.
        stubs_.emplace();
    }
    std::optional<gumo::testing::StubScenes> stubs_;

    // A frame of the tasks without the draw.
    void Update() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
        Track();
    }
    void Track() {
        auto* t = Task();
        if (t != nullptr && (path.empty() || path.back() != t->GetStep())) path.push_back(t->GetStep());
        if (SceneSwitcher::GetRequestedScene() == kSceneBattle2P) matchRequested = true;
    }
    TournamentTask* Task() { return dynamic_cast<TournamentTask*>(SceneSwitcher::GetRootTask()); }

    // Pre-game's set-up of a tournament, then scene 30 until the screen takes input.
    TournamentTask* Open(uint8_t entrants, uint8_t cpus, bool third) {
        Gumo::Setup8PMatch(1, entrants, cpus);
        Gumo::GameSetting8PRecord s = *Gumo::GetGameSetting8P();
        s.tournamentFlag = third ? 1 : 0;
        Gumo::SetGameSetting8P(s);
        SceneSwitcher::Start(kSceneTournament);
        return Attach();
    }
    TournamentTask* Attach() {
        for (int i = 0; i < 10 && Task() == nullptr; ++i) Update();
        TournamentTask* t = Task();
        if (t != nullptr) t->SetInput(&input);
        for (int i = 0; i < 40 && t != nullptr && t->GetState() != menu::OutgameTask::kStateInputLoop; ++i) Update();
        return t;
    }
    void Press(uint32_t mask, int pad = 0) {
        input.Press(pad, mask);
        Update();
        input.Release(pad, mask);
        Update();
    }
    void Key(uint8_t code) {
        input.keys.insert(code);
        Update();
        Update();
    }
    // Answers an open question: yes (the first button) or no.
    bool Answer(TournamentTask* t, bool yes) {
        SystemDialog* d = t->Dialog();
        if (d->GetState() != SystemDialog::kStateChoice) return false;
        if (yes && d->GetCursor() != SystemDialog::kCursorYes) Press(kLeft);
        else if (!yes && d->GetCursor() != SystemDialog::kCursorNo) Press(kLeft);
        else Press(kA);
        return true;
    }
    // Runs until the step is reached (or the limit): questions answered `yes`, A pressed now and
    // then to hurry the waits.
    bool RunTo(TournamentTask* t, uint16_t step, bool yes = true, int limit = 20000) {
        for (int f = 0; f < limit; ++f) {
            if (t->GetStep() == step) return true;
            if (Answer(t, yes)) continue;
            if (f % 7 == 0) Press(kA);
            else Update();
        }
        return t->GetStep() == step;
    }
    // The match scene was asked for: let the switch happen, write the result into the player
    // records as the match leaves them, and come back to scene 30.
    TournamentTask* ReturnFromMatch(int winner, uint16_t rounds0, uint16_t rounds1) {
        for (int i = 0; i < 60 && SceneSwitcher::GetCurrentScene() != kSceneBattle2P; ++i) Update();
        EXPECT_EQ(SceneSwitcher::GetCurrentScene(), kSceneBattle2P);
        for (uint32_t n = 0; n < 2; ++n) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(n);
            if (static_cast<int>(n) == winner) r.flags |= Gumo::kFlagSetWon;
            r.roundWins = n == 0 ? rounds0 : rounds1;
            r.setsWon = static_cast<int>(n) == winner ? 1 : 0;
            Gumo::SetPlayerSetting(n, r);
        }
        SceneSwitcher::Request(SceneSwitcher::GetReturnScene(0));
        path.clear();
        return Attach();
    }
    // One person and CPUs: the person is placed at the cursor, the bracket confirmed, and the
    // first match announced and claimed with the keyboard.
    TournamentTask* PersonToFirstMatch(uint8_t entrants, uint8_t cpus) {
        TournamentTask* t = Open(entrants, cpus, false);
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        EXPECT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
        for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
        Press(kA);
        EXPECT_TRUE(RunTo(t, TournamentTask::kStepClaims));
        for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
        Key(kReturnKey);
        for (int i = 0; i < 200 && !matchRequested; ++i) Update();
        return t;
    }

    // Plays on until `done` holds (or the limit): the entry screen places every person at the
    // cursor, questions are answered yes (CPU matches drawn), a person's match is claimed with
    // pads 0 and 1 and comes back won by the side `winner` picks (by default the first person's).
    // Returns the task of the scene as it stands then (a new one after every match).
    TournamentTask* PlayUntil(TournamentTask* t, const std::function<bool(TournamentTask*)>& done,
                              const std::function<int(TournamentTask*)>& winner = nullptr, int limit = 60000) {
        for (int f = 0; f < limit && t != nullptr && !done(t); ++f) {
            const uint16_t step = t->GetStep();
            if (step == TournamentTask::kStepEntry) {
                for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
                Press(kA);
                continue;
            }
            if (step != TournamentTask::kStepClaims) {
                if (Answer(t, true)) continue;
                if (f % 7 == 0) Press(kA);
                else Update();
                continue;
            }
            matchRequested = false;
            for (int pad = 0; pad < 2 && !matchRequested; ++pad) {
                for (int i = 0; i < 120 && !t->View().IsIdle(); ++i) Update();
                Press(kA, pad);
                for (int i = 0; i < 200 && !matchRequested && !t->View().IsIdle(); ++i) Update();
            }
            for (int i = 0; i < 300 && !matchRequested; ++i) Update();
            if (!matchRequested) return t;
            int side = Gumo::GetPlayerSetting(0)->IsCpu() ? 1 : 0;
            if (winner) side = winner(t);
            t = ReturnFromMatch(side, side == 0 ? 2 : 0, side == 1 ? 2 : 0);
        }
        return t;
    }
    static std::function<bool(TournamentTask*)> AtStep(uint16_t step) {
        return [step](TournamentTask* t) { return t->GetStep() == step; };
    }

    PadInput input;
    std::vector<uint16_t> path;
    bool matchRequested = false;
};

// A reset of the game from the tournament would start again at the attention screen.
TEST_F(TournamentScreen, NamesTheAttentionScreenAsTheResetTarget) {
    SetResetTargetScene(kSceneNone);
    ASSERT_NE(Open(8, 8, false), nullptr);
    EXPECT_EQ(GetResetTargetScene(), kSceneAttention);
}

TEST_F(TournamentScreen, EightCpusAreDrawnToTheChampionWithoutLeavingTheScene) {
    TournamentTask* t = Open(8, 8, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    EXPECT_TRUE(t->View().IsChampionShown());
    const int champion = t->Bracket().ChampionSlot();
    EXPECT_GE(champion, 0);
    EXPECT_LT(champion, 8);
    // Seven matches, each asked about and drawn.
    EXPECT_EQ(std::count(path.begin(), path.end(), TournamentTask::kStepDrawnResult), 7);
    EXPECT_EQ(std::count(path.begin(), path.end(), TournamentTask::kStepClaims), 0);
    for (uint8_t p = 8; p <= 14; ++p) {
        EXPECT_TRUE(t->View().IsIconShown(p)) << int(p);
        EXPECT_TRUE(t->View().IsScoreShown(p)) << int(p);
    }
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepFinished));
    for (int i = 0; i < 60 && SceneSwitcher::GetRequestedScene() != kSceneMainMenu; ++i) Update();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    EXPECT_FALSE(matchRequested);
}

TEST_F(TournamentScreen, PersonsMatchIsSetUpForTheMatchSceneAndItsResultReadBack) {
    TournamentTask* t = PersonToFirstMatch(3, 2);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(matchRequested);
    // Game type 4 with two players; the person on the keyboard as input player 1.
    EXPECT_EQ(Gumo::GetGameSetting()->gameType, Gumo::kGameEightPlayers);
    EXPECT_EQ(Gumo::GetGameSetting()->playerCount, 2);
    const Gumo::PlayerSettingRecord& p0 = *Gumo::GetPlayerSetting(0);
    const Gumo::PlayerSettingRecord& p1 = *Gumo::GetPlayerSetting(1);
    EXPECT_FALSE(p0.IsCpu());
    EXPECT_EQ(p0.pad, 1);
    EXPECT_EQ(p1.CpuNumber(), 1);
    EXPECT_EQ(p1.pad, 0);
    EXPECT_EQ(Gumo::NameOf(p0.name), Gumo::NameOf(Gumo::GetPlayerSetting8P(0)->name));
    EXPECT_EQ(p0.character, Gumo::GetPlayerSetting8P(0)->character);
    EXPECT_EQ(SceneSwitcher::GetReturnScene(0), kSceneTournament);
    const Gumo::GameSetting8PRecord& s = *Gumo::GetGameSetting8P();
    EXPECT_EQ(s.seats[0], 0);
    EXPECT_EQ(s.seats[1], 1);
    EXPECT_EQ(s.tournamentResume[52], kResumeMarker);

    t = ReturnFromMatch(0, 2, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->WasResumeRefused());
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    const MatchRecord* x = t->Bracket().Find(1, 0);
    EXPECT_EQ(x->winner, 0);
    EXPECT_EQ(t->View().GetScoreText(8), "Rounds 2 - 1");
    EXPECT_TRUE(t->View().IsMarkLost(1));
    EXPECT_FALSE(t->View().IsMarkLost(0));
    // The bye of slot 2, then the person's second match is announced.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepClaims));
    EXPECT_EQ(t->Bracket().round, 2);
    EXPECT_EQ(t->Bracket().match, 0);
    EXPECT_TRUE(t->View().IsIconShown(9));  // the bye winner
}

TEST_F(TournamentScreen, RefusedResumeBlockStartsAFreshTournamentAndSaysSo) {
    TournamentTask* t = PersonToFirstMatch(3, 2);
    ASSERT_TRUE(matchRequested);
    Gumo::GameSetting8PRecord s = *Gumo::GetGameSetting8P();
    s.tournamentResume[18] = 9;  // nine entrants
    Gumo::SetGameSetting8P(s);
    const std::u16string name = Gumo::NameOf(Gumo::GetPlayerSetting8P(2)->name);
    t = ReturnFromMatch(0, 2, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->WasResumeRefused());
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 100));
    EXPECT_EQ(t->Bracket().placedCount, 0);
    EXPECT_EQ(t->Bracket().entrantCount, 3);
    EXPECT_EQ(t->View().GetNoticeText(), t->View().GetMessage(6));
    EXPECT_FALSE(t->View().GetNoticeText().empty());
    EXPECT_TRUE(t->View().IsNoticeShown());
    // The set-up records are untouched.
    EXPECT_EQ(Gumo::NameOf(Gumo::GetPlayerSetting8P(2)->name), name);
    EXPECT_EQ(Gumo::GetGameSetting8P()->playerCount, 3);
}

// A person's match that came back without a winner counts as won by its first position, and the
// tournament goes on to the next match.
TEST_F(TournamentScreen, PersonsMatchWithoutAWinnerGoesToItsFirstPosition) {
    TournamentTask* t = PersonToFirstMatch(3, 2);
    ASSERT_TRUE(matchRequested);
    t = ReturnFromMatch(-1, 1, 1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    const MatchRecord* x = t->Bracket().Find(1, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->winner, 0);
    EXPECT_TRUE(t->View().IsMarkLost(1));
    EXPECT_FALSE(t->View().IsMarkLost(0));
    // The bye of slot 2, then the winner's second match is announced.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepClaims));
    EXPECT_EQ(t->Bracket().round, 2);
    EXPECT_EQ(t->Bracket().match, 0);
}

TEST_F(TournamentScreen, WatchedCpuMatchLeftBeforeItsEndIsDrawnOnReturn) {
    TournamentTask* t = Open(2, 2, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepCpuMatchAnswer));
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepFinished, false, 400));
    for (int i = 0; i < 100 && !matchRequested; ++i) Update();
    ASSERT_TRUE(matchRequested);
    EXPECT_TRUE(Gumo::GetPlayerSetting(0)->IsCpu());
    EXPECT_TRUE(Gumo::GetPlayerSetting(1)->IsCpu());
    t = ReturnFromMatch(-1, 1, 0);
    ASSERT_NE(t, nullptr);
    const MatchRecord* x = t->Bracket().Find(1, 0);
    ASSERT_LE(x->winner, 1);
    const uint8_t goal = Gumo::GetGumo2ModeSetting()->winsToTakeSet;
    EXPECT_EQ(std::max(x->rounds[0], x->rounds[1]), goal);
    EXPECT_GE(x->rounds[0], 1);  // the round already won stays
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    EXPECT_EQ(t->Bracket().ChampionSlot(), x->winner);
}

// The claim prompt keeps at most 127 bytes and never splits a character: a two-byte character
// (を, Shift_JIS 82 F0) at bytes 126-127 is left out whole; one at bytes 125-126 is kept, and the
// letter after it, at byte 127, is not.
TEST_F(TournamentScreen, ClaimPromptIsCutBeforeACharacterThatDoesNotFit) {
    TournamentTask* t = Open(5, 4, false);
    ASSERT_NE(t, nullptr);
    const struct {
        std::u16string message;
        std::string prompt;
    } cases[] = {
        {u"\u25CB" + std::u16string(125, u'a') + u"\u3092", "3" + std::string(125, 'a')},
        {u"\u25CB" + std::u16string(124, u'a') + u"\u3092a", "3" + std::string(124, 'a') + "\x82\xF0"},
        {u"\u25CB\u3092", "3\x82\xF0"},
    };
    for (const auto& c : cases) {
        t->View().SetMessage(4, c.message);
        t->View().SetClaimPromptNumber(3);
        EXPECT_EQ(t->View().GetClaimPrompt(), c.prompt) << c.prompt.size();
    }
}

TEST_F(TournamentScreen, CancelWithNothingPlacedGoesBackToPreGame) {
    TournamentTask* t = Open(4, 2, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 100));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(kA);  // the first person placed
    Press(kB);  // taken back
    EXPECT_EQ(t->Bracket().placedCount, 0);
    Press(kB);  // nothing placed: back to pre-game
    EXPECT_EQ(t->GetStep(), TournamentTask::kStepFinished);
    for (int i = 0; i < 40 && SceneSwitcher::GetRequestedScene() != kScenePreGameSetting; ++i) Update();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kScenePreGameSetting);
    EXPECT_EQ(Gumo::GetGameSetting8P()->tournamentResume[52], kResumeMarker);
}

TEST_F(TournamentScreen, StartPlacesEveryPersonAtRandom) {
    TournamentTask* t = Open(5, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 100));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(8);  // Start
    EXPECT_EQ(t->Bracket().placedCount, 5);
    bool seen[8] = {};
    for (uint8_t s = 0; s < 5; ++s) {
        ASSERT_TRUE(t->Bracket().slots[s].placed);
        const uint8_t e = t->Bracket().slots[s].entrant;
        ASSERT_LT(e, 5);
        EXPECT_FALSE(seen[e]);
        seen[e] = true;
    }
    // No CPUs: the confirm question comes at once.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepConfirmAnswer, true, 20));
}

TEST_F(TournamentScreen, QuitFromThePauseMenuLeavesWithoutWritingTheResumeBlock) {
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    Press(8);  // Start: the pause menu
    ASSERT_TRUE(t->View().IsPauseMenuOpen());
    const uint16_t step = t->GetStep();
    for (int i = 0; i < 30; ++i) Update();
    EXPECT_EQ(t->GetStep(), step);  // the tournament stands still
    Press(128);  // down: quit
    EXPECT_EQ(t->View().GetPauseCursor(), 1);
    Press(kA);
    for (int i = 0; i < 80 && SceneSwitcher::GetRequestedScene() != kSceneMainMenu; ++i) Update();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
    EXPECT_EQ(Gumo::GetGameSetting8P()->tournamentResume[52], 0);
    EXPECT_FALSE(matchRequested);
}

// The slot panels (the template and its seven copies) stand on their lines' bases, 92 pixels
// apart from y 190, 400 x 80 around x 270: the pointer finds each, none in the gaps, and moves the
// entry cursor to the slot under it.
TEST_F(TournamentScreen, SlotPanelsStandOnTheirLinesAndTakeThePointer) {
    TournamentTask* t = Open(8, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    for (uint16_t slot = 0; slot < 8; ++slot) {
        const float y = 190.0f + 92.0f * slot;
        EXPECT_EQ(t->View().HitTestEntrySlot(270, y), slot);
        EXPECT_EQ(t->View().HitTestEntrySlot(72, y - 38), slot);   // near the top-left corner
        EXPECT_EQ(t->View().HitTestEntrySlot(270, y + 46), 0xFFFF);  // the gap below
    }
    EXPECT_EQ(t->View().HitTestEntrySlot(600, 190), 0xFFFF);
    input.mouse = true;
    input.pointerX = 270;
    input.pointerY = 190 + 92 * 3;
    Update();
    EXPECT_EQ(t->Bracket().cursor, 3);
}

// A slot's line grows by its frame (0-100): along round 1's horizontal part to x 700 at 20, down to
// the node of match 2 at 33, along round 2 to x 930 at 45, to the node at 60, to x 1160 at 75 and
// to the final's node at 100 (slot 5: y 650, nodes at 604, 696 and 512). The slot's mark, once an
// entrant stands in the slot, rides on the line's end.
TEST_F(TournamentScreen, SlotLineEndFollowsItsFrame) {
    TournamentTask* t = Open(8, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    const struct {
        float frame, x, y;
    } cases[] = {{0, 470, 650},  {10, 585, 650},  {20, 700, 650},  {33, 700, 604}, {45, 930, 604},
                 {60, 930, 696}, {75, 1160, 696}, {100, 1160, 512}, {87.5f, 1160, 604}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        t->View().SetSlotLineLength(5, c.frame);
        for (int i = 0; i < 3; ++i) Update();  // the line stays where it was put
        float xy[2] = {0, 0};
        ASSERT_TRUE(t->View().GetSlotLineEnd(5, xy));
        EXPECT_NEAR(xy[0], c.x, 0.5f);
        EXPECT_NEAR(xy[1], c.y, 0.5f);
    }
    EXPECT_FALSE(t->View().IsSlotMarkDrawn(5));
    t->View().SetMark(5, 2, 0, 7);
    t->View().ShowMark(5, true);
    EXPECT_TRUE(t->View().IsSlotMarkDrawn(5));
    for (const auto& c : {cases[2], cases[5]}) {
        t->View().SetSlotLineLength(5, c.frame);
        Update();
        float xy[2] = {0, 0};
        ASSERT_TRUE(t->View().GetSlotMarkPosition(5, xy));
        EXPECT_NEAR(xy[0], c.x, 0.5f);
        EXPECT_NEAR(xy[1], c.y, 0.5f);
    }
}

// The icons stand where the bracket puts them: a first-round slot's on its panel's portrait place
// (x 130), a winner's on its match's node (round 1 at x 700, round 2 at 930, the final at 1160;
// nodes at y 236 + 184 i, 328 + 368 i and 512) and the third-place players' on the third-place box
// (x 1540 and 1760, y 820), where their marks stand too. Each played match shows its score text.
TEST_F(TournamentScreen, IconsMarksAndScoresStandOnTheirPlaces) {
    TournamentTask* t = Open(8, 8, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    const struct {
        uint8_t position;
        float x, y;
    } cases[] = {{0, 130, 190},  {5, 130, 650},  {8, 700, 236},  {9, 700, 420},   {11, 700, 788},
                 {12, 930, 328}, {13, 930, 696}, {14, 1160, 512}, {15, 1540, 820}, {16, 1760, 820}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.position));
        float xy[2] = {0, 0};
        EXPECT_TRUE(t->View().IsIconDrawn(c.position));
        ASSERT_TRUE(t->View().GetIconPosition(c.position, xy));
        EXPECT_NEAR(xy[0], c.x, 0.5f);
        EXPECT_NEAR(xy[1], c.y, 0.5f);
        if (c.position >= 8 && c.position <= 14) {
            EXPECT_TRUE(t->View().IsScoreTextDrawn(c.position));
        }
    }
    // The match for third place shows its score at the winner's place only.
    EXPECT_NE(t->View().IsScoreTextDrawn(15), t->View().IsScoreTextDrawn(16));
    for (uint8_t mark : {8, 9}) {
        float xy[2] = {0, 0};
        EXPECT_TRUE(t->View().IsSlotMarkDrawn(mark));
        ASSERT_TRUE(t->View().GetSlotMarkPosition(mark, xy));
        EXPECT_NEAR(xy[0], mark == 8 ? 1540 : 1760, 0.5f);
        EXPECT_NEAR(xy[1], 820, 0.5f);
    }
}

// The final's score stands where nothing covers it: clear of the champion's icon and of every other
// score, inside the screen, and, once the champion screen has come in, clear of its window.
TEST_F(TournamentScreen, FinalsScoreStandsWhereNothingCoversIt) {
    TournamentTask* t = Open(8, 8, true);
    ASSERT_NE(t, nullptr);
    const auto apart = [](const float a[4], const float b[4]) {
        return a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
    };
    const auto expectClear = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(t->View().IsScoreTextDrawn(14));
        float plate[4] = {}, icon[2] = {};
        ASSERT_TRUE(t->View().GetScorePlateBox(14, plate));
        EXPECT_GE(plate[0], 0.0f);
        EXPECT_GE(plate[1], 0.0f);
        EXPECT_LE(plate[2], 1920.0f);
        EXPECT_LE(plate[3], 1080.0f);
        // The champion's icon, its ring at its largest (150 across, flaring to 1.35 times).
        ASSERT_TRUE(t->View().GetIconPosition(14, icon));
        const float ring[4] = {icon[0] - 102, icon[1] - 102, icon[0] + 102, icon[1] + 102};
        EXPECT_TRUE(apart(plate, ring)) << "the champion's icon and ring cover the final's score";
        for (uint8_t p = 8; p <= 16; ++p) {
            float other[4] = {};
            if (p == 14 || !t->View().IsScoreTextDrawn(p) || !t->View().GetScorePlateBox(p, other)) continue;
            EXPECT_TRUE(apart(plate, other)) << "the score of position " << int(p);
        }
    };
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepBeforeChampion));
    for (int i = 0; i < 10; ++i) Update();
    expectClear("the bracket at the end");
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    for (int i = 0; i < 40; ++i) Update();
    expectClear("the champion shown");
    float window[4] = {}, plate[4] = {};
    ASSERT_TRUE(t->View().GetChampionWindowBox(window));
    ASSERT_TRUE(t->View().GetScorePlateBox(14, plate));
    EXPECT_TRUE(apart(plate, window)) << "the champion's window covers the final's score: window (" << window[0]
                                      << ", " << window[1] << ")-(" << window[2] << ", " << window[3] << "), plate ("
                                      << plate[0] << ", " << plate[1] << ")-(" << plate[2] << ", " << plate[3] << ")";
}

// The champion's window writes its title on its stripe and its line under the name plate, from
// the table of the player's language; the title stands inside the stripe, the line inside the
// window below the plate and clear of the picture; the backdrop behind the window is the dimming
// alone (no empty window of its own half under the champion's).
struct ChampionWordsCase {
    uint32_t language;
    const char16_t* title;
    const char16_t* line;
};

class TournamentChampionWords : public TournamentScreen, public ::testing::WithParamInterface<ChampionWordsCase> {};

TEST_P(TournamentChampionWords, TitleOnTheStripeAndLineUnderThePlate) {
    const ChampionWordsCase c = GetParam();
    file::SetLanguage(c.language);
    TournamentTask* t = Open(2, 2, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    for (int i = 0; i < 40; ++i) Update();  // the window has come in
    EXPECT_EQ(t->View().GetChampionWords(0), c.title);
    EXPECT_EQ(t->View().GetChampionWords(1), c.line);
    const auto inside = [](const float in[4], const float out[4]) {
        return in[0] >= out[0] && in[1] >= out[1] && in[2] <= out[2] && in[3] <= out[3];
    };
    const auto apart = [](const float a[4], const float b[4]) {
        return a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
    };
    float title[4], line[4], stripe[4], panel[4], plate[4], picture[4];
    ASSERT_TRUE(t->View().GetChampionWordsBox(0, title));
    ASSERT_TRUE(t->View().GetChampionWordsBox(1, line));
    ASSERT_TRUE(t->View().GetChampionCastBox("bg", "stripe", stripe));
    ASSERT_TRUE(t->View().GetChampionCastBox("bg", "panel", panel));
    ASSERT_TRUE(t->View().GetChampionCastBox("username", "plate", plate));
    ASSERT_TRUE(t->View().GetChampionCastBox("Charactor", "picture_bg", picture));
    EXPECT_TRUE(inside(title, stripe)) << "the title leaves the stripe";
    EXPECT_TRUE(inside(line, panel)) << "the line leaves the window";
    EXPECT_GE(line[1], plate[3]) << "the line is not under the name plate";
    EXPECT_TRUE(apart(line, picture)) << "the line covers the picture";
    EXPECT_TRUE(apart(line, plate)) << "the line covers the name plate";
    EXPECT_FALSE(t->View().IsBackdropWindowDrawn()) << "the backdrop shows a window of its own";
    // Closed, the words go with the window.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEnd));
    EXPECT_EQ(t->View().GetChampionWords(0), u"");
    EXPECT_EQ(t->View().GetChampionWords(1), u"");
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, TournamentChampionWords,
                         ::testing::Values(ChampionWordsCase{1, u"CHAMPION", u"wins the tournament!"},
                                           ChampionWordsCase{0, u"\u512A\u52DD", u"\u30C8\u30FC\u30CA\u30E1\u30F3\u30C8\u512A\u52DD\uFF01"}),
                         [](const auto& info) { return std::string(info.param.language == 0 ? "ja" : "en"); });

// After the last real match the champion stands on the champion's ring (position 14, the final's
// node): whatever round the last real match is played in (three or four entrants play it in round
// 2 and the final is a bye), with people or CPUs, won by either side. The champion's own mark is
// not greyed out, and the icon shows the champion's character.
struct ChampionCase {
    uint8_t entrants, cpus;
    bool third;
    int lastWinner;  // the side that wins the people's last match (-1: the first person's side)
};

void PrintTo(const ChampionCase& c, std::ostream* os) {
    *os << int(c.entrants) << " entrants, " << int(c.cpus) << " CPUs" << (c.third ? ", third place" : "")
        << ", last winner " << c.lastWinner;
}

class TournamentChampionRing : public TournamentScreen, public ::testing::WithParamInterface<ChampionCase> {};

TEST_P(TournamentChampionRing, ChampionStandsOnTheRing) {
    const ChampionCase c = GetParam();
    TournamentTask* t = Open(c.entrants, c.cpus, c.third);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    t = PlayUntil(t, AtStep(TournamentTask::kStepBeforeChampion), [&](TournamentTask* task) {
        const int side = Gumo::GetPlayerSetting(0)->IsCpu() ? 1 : 0;
        return c.lastWinner >= 0 && task->Bracket().CountRemainingMatches() <= 1 ? c.lastWinner : side;
    });
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetStep(), TournamentTask::kStepBeforeChampion);
    for (int i = 0; i < 10; ++i) Update();
    const int slot = t->Bracket().ChampionSlot();
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, c.entrants);
    const uint8_t entrant = t->Bracket().slots[slot].entrant;
    EXPECT_TRUE(t->View().IsIconDrawn(14)) << "the champion's ring stays empty";
    EXPECT_EQ(t->View().GetIconEntrant(14), entrant);
    float xy[2] = {};
    ASSERT_TRUE(t->View().GetIconPosition(14, xy));
    EXPECT_NEAR(xy[0], 1160, 0.5f);
    EXPECT_NEAR(xy[1], 512, 0.5f);
    // The champion's mark rides on its line to the ring, not greyed out.
    ASSERT_TRUE(t->View().GetSlotMarkPosition(static_cast<uint8_t>(slot), xy));
    EXPECT_NEAR(xy[0], 1160, 0.5f);
    EXPECT_NEAR(xy[1], 512, 0.5f);
    EXPECT_FALSE(t->View().IsMarkLost(static_cast<uint8_t>(slot)));
    // The champion screen shows the same entrant.
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    EXPECT_TRUE(t->View().IsChampionShown());
    EXPECT_EQ(t->View().GetChampionEntrant(), entrant);
}

INSTANTIATE_TEST_SUITE_P(Counts, TournamentChampionRing,
                         ::testing::Values(ChampionCase{3, 0, false, 0}, ChampionCase{3, 0, false, 1},
                                           ChampionCase{3, 0, true, 1}, ChampionCase{2, 0, false, 1},
                                           ChampionCase{4, 0, true, 0}, ChampionCase{5, 1, false, -1},
                                           ChampionCase{6, 0, true, 1}, ChampionCase{7, 7, false, -1},
                                           ChampionCase{8, 8, true, -1}));

// No score plate is covered by a mark (its picture, ring and label) or an icon: after the first
// match of three people, and on the whole bracket at the end of tournaments of three, five and
// eight entrants.
struct PlatesCase {
    uint8_t entrants, cpus;
    bool third;
    bool afterFirstMatch;
};

void PrintTo(const PlatesCase& c, std::ostream* os) {
    *os << int(c.entrants) << " entrants, " << int(c.cpus) << " CPUs" << (c.afterFirstMatch ? ", after match 1" : ", at the end");
}

class TournamentPlates : public TournamentScreen, public ::testing::WithParamInterface<PlatesCase> {};

TEST_P(TournamentPlates, StandClearOfMarksAndIcons) {
    const PlatesCase c = GetParam();
    TournamentTask* t = Open(c.entrants, c.cpus, c.third);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    const auto firstPlayed = [](TournamentTask* task) {
        const MatchRecord* x = task->Bracket().Find(1, 0);
        return task->GetStep() == TournamentTask::kStepNextMatch && x != nullptr && task->Bracket().IsPlayed(*x);
    };
    t = PlayUntil(t, c.afterFirstMatch ? std::function<bool(TournamentTask*)>(firstPlayed)
                                      : AtStep(TournamentTask::kStepBeforeChampion));
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 10; ++i) Update();
    const auto apart = [](const float a[4], const float b[4]) {
        return a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
    };
    int plates = 0;
    for (uint8_t p = 8; p < 17; ++p) {
        float plate[4];
        if (!t->View().IsScoreTextDrawn(p) || !t->View().GetScorePlateBox(p, plate)) continue;
        ++plates;
        for (uint8_t m = 0; m < 10; ++m) {
            float box[4];
            if (t->View().GetMarkBox(m, box))
                EXPECT_TRUE(apart(plate, box)) << "mark " << int(m) << " (" << box[0] << ", " << box[1] << ")-(" << box[2]
                                               << ", " << box[3] << ") covers the plate of position " << int(p) << " ("
                                               << plate[0] << ", " << plate[1] << ")-(" << plate[2] << ", " << plate[3] << ")";
        }
        for (uint8_t q = 0; q < 17; ++q) {
            float box[4];
            if (t->View().GetIconBox(q, box))
                EXPECT_TRUE(apart(plate, box)) << "icon " << int(q) << " (" << box[0] << ", " << box[1] << ")-(" << box[2]
                                               << ", " << box[3] << ") covers the plate of position " << int(p) << " ("
                                               << plate[0] << ", " << plate[1] << ")-(" << plate[2] << ", " << plate[3] << ")";
        }
    }
    EXPECT_GT(plates, 0);
}

INSTANTIATE_TEST_SUITE_P(Brackets, TournamentPlates,
                         ::testing::Values(PlatesCase{3, 0, false, true}, PlatesCase{3, 0, false, false},
                                           PlatesCase{5, 2, false, false}, PlatesCase{8, 8, true, false}));

// A mark's label cell: a person's label is cell 0, computer n is cell n + 1 (entrant 2 as
// computer 1 included).
TEST_F(TournamentScreen, MarkLabelCells) {
    TournamentTask* t = Open(8, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    const struct {
        uint8_t entrant, cpu;
        int cell;
    } cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 1, 2}, {1, 1, 2}, {1, 2, 3}, {7, 8, 9}, {6, 3, 4}};
    for (const auto& c : cases) {
        t->View().SetMark(5, c.entrant, c.cpu, 7);
        EXPECT_EQ(t->View().GetMarkLabelCell(5), c.cell) << int(c.entrant) << " " << int(c.cpu);
    }
}

// The footer is the menu frame's: the entry's hints (layout 34) while the entrants are placed, the
// champion's (35) and the end's (36) until the player leaves.
TEST_F(TournamentScreen, FooterTakesTheFramesHintLayouts) {
    TournamentTask* t = Open(8, 8, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    EXPECT_EQ(t->View().GetHintLayout(), 34u);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    for (int i = 0; i < 200 && t->View().GetHintLayout() != 35u; ++i) Update();
    EXPECT_EQ(t->View().GetHintLayout(), 35u);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEnd));
    EXPECT_EQ(t->View().GetHintLayout(), 36u);
}

// The bracket comes in fading: the marks and icons take the lines' alpha, which reaches 1.
TEST_F(TournamentScreen, FollowersTakeTheBracketsAlpha) {
    TournamentTask* t = Open(8, 0, false);
    ASSERT_NE(t, nullptr);
    float least = 1;
    for (int i = 0; i < 40; ++i) {
        Update();
        if (t->View().IsLoaded()) least = std::min(least, t->View().GetFollowAlpha());
    }
    EXPECT_LT(least, 0.9f);
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    EXPECT_NEAR(t->View().GetFollowAlpha(), 1.0f, 0.01f);
}

// The pause menu is the match's: the pointer finds its items on the window's anchors (the window's
// centre 960 x 540, its item anchors 23 and 118 pixels below, the labels 500 x 40), and moves the
// cursor there.
TEST_F(TournamentScreen, PauseItemsFollowThePointerOnTheWindowsAnchors) {
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    Press(8);
    ASSERT_TRUE(t->View().IsPauseMenuOpen());
    for (int i = 0; i < 20; ++i) Update();  // the window and the items have come in
    const struct {
        float x, y;
    } points[] = {{960, 563}, {760, 563}, {960, 658}, {1160, 660}, {960, 610}, {960, 470}, {600, 563}};
    const int expected[] = {0, 0, 1, 1, -1, -1, -1};
    for (size_t i = 0; i < std::size(points); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->View().HitTestPauseItem(points[i].x, points[i].y), expected[i]);
    }
    input.mouse = true;
    input.pointerX = 960;
    input.pointerY = 658;
    Update();
    EXPECT_EQ(t->View().GetPauseCursor(), 1);
    input.mouse = false;
    Press(kA);
    EXPECT_TRUE(t->View().IsPauseDecided());
    for (int i = 0; i < 80 && SceneSwitcher::GetRequestedScene() != kSceneMainMenu; ++i) Update();
    EXPECT_EQ(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
}

// Continue closes the menu: the window goes out and is put away, and the tournament goes on.
TEST_F(TournamentScreen, ContinueFromThePauseMenuPutsTheWindowAway) {
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    Press(8);
    ASSERT_TRUE(t->View().IsPauseMenuOpen());
    for (int i = 0; i < 20; ++i) Update();
    Press(kA);
    for (int i = 0; i < 40 && t->View().IsPauseMenuOpen(); ++i) Update();
    EXPECT_FALSE(t->View().IsPauseMenuOpen());
    for (int i = 0; i < 30; ++i) Update();
    EXPECT_FALSE(t->View().IsPauseWindowShown());
    EXPECT_NE(SceneSwitcher::GetRequestedScene(), kSceneMainMenu);
}

// The title of each announced match comes from the table of the player's language, its match
// number counted from 1.
struct AnnouncedTitle {
    uint8_t round, index;
    bool final, third;
    const char16_t* english;
    const char16_t* japanese;
};
constexpr AnnouncedTitle kAnnouncedTitles[] = {
    {1, 0, false, false, u"Round 1 - Match 1", u"1回戦 第1試合"},
    {1, 3, false, false, u"Round 1 - Match 4", u"1回戦 第4試合"},
    {2, 1, false, false, u"Semi-final 2", u"準決勝 第2試合"},
    {3, 0, false, false, u"Final", u"決勝戦"},
    {1, 0, true, false, u"Final", u"決勝戦"},  // two entrants: the first match is the final
    {2, 0, true, false, u"Final", u"決勝戦"},
    {0, 0, false, true, u"Match for third place", u"3位決定戦"},
};

class TournamentTitles : public TournamentScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TournamentTitles, AnnouncementTitlesComeFromTheTableOfTheLanguage) {
    const int language = GetParam();
    file::SetLanguage(language);
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    for (const auto& c : kAnnouncedTitles) {
        if (c.third) t->View().AnnounceThirdPlaceMatch();
        else t->View().AnnounceMatch(c.round, c.index, c.final);
        const char16_t* expected = language == 1 ? c.english : c.japanese;
        EXPECT_EQ(t->View().GetAnnounceTitle(), TideWalk::EncodeTextCastString(expected))
            << "round " << int(c.round) << " match " << int(c.index);
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, TournamentTitles, ::testing::Values(1, 0));

// The announced pictures: the character's picture archive, and on the right side the alternate
// costume of the two characters that have one; a slot outside the grid reads as the first.
TEST(TournamentPictures, AnnouncedPictureByCharacterAndSide) {
    const struct {
        uint8_t slot, position;
        const char* archive;
    } cases[] = {
        {0, 0, "common/chara_tex_LL_ami.narc"},    {0, 1, "common/chara_tex_LL_ami.narc"},
        {2, 0, "common/chara_tex_LL_cal.narc"},    {2, 1, "common/chara_tex_LL_cal_2p.narc"},
        {6, 0, "common/chara_tex_LL_gus.narc"},    {6, 1, "common/chara_tex_LL_gus_2p.narc"},
        {3, 1, "common/chara_tex_LL_dor.narc"},    {23, 1, "common/chara_tex_LL_yan.narc"},
        {24, 1, "common/chara_tex_LL_ami.narc"},   {255, 0, "common/chara_tex_LL_ami.narc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnnouncePictureArchive(c.slot, c.position), c.archive) << int(c.slot) << "/" << int(c.position);
}

// The champion's picture is the member of the result pictures that shows the character; the
// members of the two alternate costumes (16, 21) are never a champion's.
TEST(TournamentPictures, ChampionPictureByCharacter) {
    const struct {
        uint8_t slot;
        int member;
    } cases[] = {{0, 3}, {1, 2}, {2, 15}, {6, 20}, {12, 24}, {13, 1}, {17, 25}, {23, 0}, {24, 3}, {255, 3}};
    for (const auto& c : cases) EXPECT_EQ(ChampionPictureMember(c.slot), c.member) << int(c.slot);
    for (uint8_t slot = 0; slot < 24; ++slot) {
        EXPECT_NE(ChampionPictureMember(slot), 16) << int(slot);
        EXPECT_NE(ChampionPictureMember(slot), 21) << int(slot);
    }
}

// The label cell of an announced player: a person's by the entrant, a CPU's by the entrant and its
// CPU number in the triangle of cells from 8 (a CPU entrant 3 with number 2 is cell 8 + 3 + 1); a
// CPU with every entrant before it a CPU (number e + 1) has a cell of its own from 36, where the
// triangle would give it the label of another CPU number.
TEST(TournamentPictures, AnnouncedLabelCells) {
    const struct {
        uint8_t entrant, cpu;
        int cell;
    } cases[] = {{0, 0, 0}, {3, 0, 3}, {7, 0, 7}, {1, 1, 8},  {2, 1, 9},  {2, 2, 10}, {3, 2, 12},
                 {7, 1, 29}, {7, 7, 35}, {0, 1, 36}, {1, 2, 37}, {3, 4, 39}, {7, 8, 43}};
    for (const auto& c : cases)
        EXPECT_EQ(AnnounceLabelCell(c.entrant, c.cpu), c.cell) << int(c.entrant) << "/" << int(c.cpu);
    // No two labels (person e; CPU c of entrant e, c up to e + 1) share a cell.
    std::vector<int> owner(kAnnounceLabelCells, -1);
    for (int e = 0; e < 8; ++e) {
        for (int c = 0; c <= e + 1; ++c) {
            const int cell = AnnounceLabelCell(static_cast<uint8_t>(e), static_cast<uint8_t>(c));
            ASSERT_GE(cell, 0);
            ASSERT_LT(cell, kAnnounceLabelCells);
            EXPECT_EQ(owner[static_cast<size_t>(cell)], -1) << "entrant " << e << " CPU " << c << " cell " << cell;
            owner[static_cast<size_t>(cell)] = e * 16 + c;
        }
    }
}

// The announcement's project of each language has every layer, cast and motion the view plays,
// and the pose of its own language.
class TournamentAnnounceProject : public TournamentScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TournamentAnnounceProject, HasWhatTheViewNames) {
    const int language = GetParam();
    file::SetLanguage(static_cast<uint32_t>(language));
    ResTideWalkProject* project = menu::LoadMenuProjectFile(nullptr, kAnnounceArchive);
    ASSERT_NE(project, nullptr);
    auto* player = new TideWalkScenePlayer(nullptr, project, kAnnounceScene);
    const TideWalkLayerHandle entry = player->GetLayer("entry_controller");
    ASSERT_FALSE(entry.IsEmpty());
    for (const char* cast : {"text_title", "text_title_num", "sysfont1", "null_text"})
        EXPECT_FALSE(entry.GetCast(cast).IsEmpty()) << cast;
    for (const char* motion : {"in", "loop", "out", "typ_normal", "typ_semi", "typ_final", "typ_third",
                               language == 0 ? "pos_ja" : "pos_en"})
        EXPECT_NE(entry.GetAnimationId(motion), 0xFFFFFFFFu) << motion;
    for (int side = 0; side < 2; ++side) {
        const TideWalkLayerHandle chara = player->GetLayer(side == 0 ? "chara_1" : "chara_2");
        ASSERT_FALSE(chara.IsEmpty()) << side;
        for (const char* cast : {side == 0 ? "pattern_icon1" : "pattern_icon2", "img_controller_icon", "name"})
            EXPECT_FALSE(chara.GetCast(cast).IsEmpty()) << side << " " << cast;
        for (const char* motion : {"loop_entry", "loop", "in_mark", "out_mark"})
            EXPECT_NE(chara.GetAnimationId(motion), 0xFFFFFFFFu) << side << " " << motion;
    }
    for (const char* texture : {"dummy_chara_tex_L_01", "dummy_chara_tex_L_02"})
        EXPECT_GE(project->FindTextureIndex(texture), 0) << texture;
    delete player;
    delete project;
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndEnglish, TournamentAnnounceProject, ::testing::Values(0, 1));

// Every picture the view may name is among the generated assets.
TEST_F(TournamentScreen, EveryAnnouncedPictureArchiveExists) {
    for (uint8_t slot = 0; slot < 24; ++slot) {
        for (uint8_t position = 0; position < 2; ++position) {
            const std::string path = AnnouncePictureArchive(slot, position);
            const uint32_t id = file::ArchiveOpen(path.c_str(), 0, false);
            EXPECT_NE(id, file::kInvalidArchiveId) << path;
            if (id != file::kInvalidArchiveId) file::ArchiveRelease(id);
        }
    }
}

// Once the CPUs have landed, watched or skipped, every slot's portrait shows its entrant's own
// character (not the last picture of the shuffle).
class TournamentLanding : public TournamentScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(TournamentLanding, LandedCpusShowTheirOwnCharacters) {
    const bool skip = GetParam();
    TournamentTask* t = Open(7, 6, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(kA);  // the person in slot 0; the CPUs land
    for (int i = 0; i < 600 && t->GetStep() != TournamentTask::kStepConfirmAnswer; ++i) {
        if (skip && i % 5 == 0) Press(kA);
        else Update();
    }
    ASSERT_EQ(t->GetStep(), TournamentTask::kStepConfirmAnswer);
    int checked = 0;
    for (uint8_t slot = 0; slot < 8; ++slot) {
        if (!t->Bracket().slots[slot].placed) continue;
        const uint8_t e = t->Bracket().slots[slot].entrant;
        EXPECT_EQ(t->View().GetSlotPortrait(slot), t->Bracket().entrants[e].character) << "slot " << int(slot);
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

INSTANTIATE_TEST_SUITE_P(WatchedAndSkipped, TournamentLanding, ::testing::Bool());

// A whole tournament with people and CPUs, every person's match won by a person: each entrant
// keeps the character it was given when the bracket was sealed, on the bracket, in every
// announcement (the side's picture) and in the player record the match scene plays with.
struct WalkCase {
    uint8_t entrants, cpus;
    bool third;
};

class TournamentWalk : public TournamentScreen, public ::testing::WithParamInterface<WalkCase> {
protected:
    uint8_t sealed[8] = {};

    void ExpectSealedCharacters(TournamentTask* t, const char* where) {
        for (uint8_t e = 0; e < t->Bracket().entrantCount; ++e)
            EXPECT_EQ(t->Bracket().entrants[e].character, sealed[e]) << where << ": entrant " << int(e);
    }
    uint8_t EntrantAt(TournamentTask* t, uint8_t side) {
        const uint8_t slot = t->Bracket().matchSlots[side];
        return slot < 8 ? t->Bracket().slots[slot].entrant : 0;
    }
    void ExpectAnnounced(TournamentTask* t) {
        for (uint8_t side = 0; side < 2; ++side) {
            const uint8_t e = EntrantAt(t, side);
            EXPECT_EQ(t->View().GetMatchPicturePath(side), AnnouncePictureArchive(sealed[e], side))
                << "round " << int(t->Bracket().round) << " side " << int(side) << " entrant " << int(e);
        }
    }
};

TEST_P(TournamentWalk, EveryEntrantKeepsItsCharacterToTheEnd) {
    const WalkCase c = GetParam();
    TournamentTask* t = Open(c.entrants, c.cpus, c.third);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int guard = 0; guard < 20 && t->GetStep() == TournamentTask::kStepEntry; ++guard) {
        for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
        Press(kA);
    }
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    for (uint8_t e = 0; e < c.entrants; ++e) sealed[e] = t->Bracket().entrants[e].character;
    for (uint8_t e = c.entrants - c.cpus; e < c.entrants; ++e) ASSERT_NE(t->Bracket().entrants[e].cpuNumber, 0);

    int personMatches = 0;
    for (int f = 0; f < 60000 && t->GetStep() != TournamentTask::kStepChampionShown; ++f) {
        const uint16_t step = t->GetStep();
        if (step == TournamentTask::kStepCpuMatchAnswer) {
            ExpectAnnounced(t);
            while (Answer(t, true)) {}
            for (int i = 0; i < 40 && t->GetStep() == TournamentTask::kStepCpuMatchAnswer; ++i) Update();
            continue;
        }
        if (step != TournamentTask::kStepClaims) {
            if (Answer(t, true)) continue;
            if (f % 7 == 0) Press(kA);
            else Update();
            continue;
        }
        // A person's match: every person claims (pad 0, then pad 1), the match scene is asked for.
        ExpectAnnounced(t);
        ExpectSealedCharacters(t, "announcement");
        ++personMatches;
        matchRequested = false;
        for (int pad = 0; pad < 2 && !matchRequested; ++pad) {
            for (int i = 0; i < 120 && !t->View().IsIdle(); ++i) Update();
            Press(kA, pad);
            for (int i = 0; i < 200 && !matchRequested && !t->View().IsIdle(); ++i) Update();
        }
        for (int i = 0; i < 300 && !matchRequested; ++i) Update();
        ASSERT_TRUE(matchRequested) << "round " << int(t->Bracket().round);
        int personSide = 0;
        for (uint8_t side = 0; side < 2; ++side) {
            const uint8_t e = Gumo::GetGameSetting8P()->seats[side];
            ASSERT_LT(e, c.entrants);
            const Gumo::PlayerSettingRecord& r = *Gumo::GetPlayerSetting(side);
            EXPECT_EQ(r.character, menu::charasel::GetCharacterAtGridSlot(sealed[e])) << "seat " << int(side);
            EXPECT_EQ(r.CpuNumber(), t->Bracket().entrants[e].cpuNumber) << "seat " << int(side);
            if (!r.IsCpu()) personSide = side;
        }
        t = ReturnFromMatch(personSide, personSide == 0 ? 2 : 0, personSide == 1 ? 2 : 0);
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(t->WasResumeRefused());
        ExpectSealedCharacters(t, "back from the match");
    }
    ASSERT_EQ(t->GetStep(), TournamentTask::kStepChampionShown);
    ExpectSealedCharacters(t, "champion");
    ASSERT_GE(personMatches, 2) << "the walk must pass more than one claim round";
}

INSTANTIATE_TEST_SUITE_P(PeopleAndCpus, TournamentWalk,
                         ::testing::Values(WalkCase{5, 4, false}, WalkCase{8, 6, true}));

// ---- Pictures

// The announcement of a person's first match: both players' pictures loaded from their archives.
class TournamentAnnouncement : public TournamentScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TournamentAnnouncement, Golden) {
    const int language = GetParam();
    file::SetLanguage(language);
    TournamentTask* t = Open(3, 2, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(kA);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepClaims));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    EXPECT_TRUE(t->View().HasMatchPicture(0));
    EXPECT_TRUE(t->View().HasMatchPicture(1));
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), language == 1 ? "tournament_announce" : "tournament_announce_ja"));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, TournamentAnnouncement, ::testing::Values(1, 0));

// The titles of a semi-final (its number in the gap of the language's title) and of the match for
// third place (no number), in both languages.
struct AnnouncedKind {
    int language;
    bool third;
    const char* golden;
};

class TournamentAnnouncedKinds : public TournamentScreen, public ::testing::WithParamInterface<AnnouncedKind> {};

TEST_P(TournamentAnnouncedKinds, Golden) {
    const AnnouncedKind k = GetParam();
    file::SetLanguage(static_cast<uint32_t>(k.language));
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    if (k.third) t->View().AnnounceThirdPlaceMatch();
    else t->View().AnnounceMatch(2, 1, false);
    for (int i = 0; i < 30; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), k.golden));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, TournamentAnnouncedKinds,
                         ::testing::Values(AnnouncedKind{1, false, "tournament_semi"},
                                           AnnouncedKind{0, false, "tournament_semi_ja"},
                                           AnnouncedKind{1, true, "tournament_third"},
                                           AnnouncedKind{0, true, "tournament_third_ja"}));

TEST_F(TournamentScreen, GoldenBracketAtTheStart) {
    // Seven entrants, two people placed in slots 0 and 3, five CPUs, third place on.
    TournamentTask* t = Open(7, 5, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 100));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(kA);
    Press(16);  // right: slot 2
    Press(16);  // slot 3
    Press(kA);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    for (int i = 0; i < 200 && t->GetStep() != TournamentTask::kStepWaitLines; ++i) Update();
    ASSERT_EQ(t->GetStep(), TournamentTask::kStepWaitLines);
    for (int i = 0; i < 45; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_start"));
}

// In Japanese the bracket's labels, the announcement and the champion's texts come from the
// Japanese table and draw with their own glyphs.
TEST_F(TournamentScreen, GoldenBracketAndAnnouncementInJapanese) {
    file::SetLanguage(0);
    TournamentTask* t = Open(7, 5, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 100));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_entry_ja"));
    Press(kA);
    Press(16);
    Press(16);
    Press(kA);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    for (int i = 0; i < 200 && t->GetStep() != TournamentTask::kStepWaitLines; ++i) Update();
    ASSERT_EQ(t->GetStep(), TournamentTask::kStepWaitLines);
    for (int i = 0; i < 45; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_start_ja"));
}

TEST_F(TournamentScreen, GoldenEndAndChampionInJapanese) {
    file::SetLanguage(0);
    TournamentTask* t = Open(8, 8, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepBeforeChampion));
    for (int i = 0; i < 10; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_end_ja"));
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    EXPECT_TRUE(t->View().HasChampionPicture());
    EXPECT_TRUE(t->View().HasChampionIcon());
    for (int i = 0; i < 40; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_champion_ja"));
}

TEST_F(TournamentScreen, GoldenBracketAtTheEnd) {
    TournamentTask* t = Open(8, 8, true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepBeforeChampion));
    for (int i = 0; i < 10; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_end"));
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepChampionShown));
    for (int i = 0; i < 40; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "tournament_champion"));
}

// The pause menu over the bracket, its second item under the cursor: the match's window with its
// title and the tournament's two items, in both languages.
class TournamentPause : public TournamentScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TournamentPause, Golden) {
    const int language = GetParam();
    file::SetLanguage(static_cast<uint32_t>(language));
    TournamentTask* t = Open(4, 4, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    Press(8);
    ASSERT_TRUE(t->View().IsPauseMenuOpen());
    Press(128);  // down: quit
    for (int i = 0; i < 30; ++i) Update();
    Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), language == 1 ? "tournament_pause" : "tournament_pause_ja"));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, TournamentPause, ::testing::Values(1, 0));

// The entry screen and the pause menu under a mouse behind the game's input facade (the screen's
// own input source reads the facade). Entry: hovering a free slot moves the cursor there, a click
// on the cursor's slot places the person there, a click on nothing is taken and does nothing.
// Pause menu: hovering an item moves its cursor there, a click on it presses it; any other left
// click presses the item under the cursor (decide, Return or a left click press it).
class TournamentPointer : public TournamentScreen {
protected:
    void Tick() {
        desk.Update();
        Update();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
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
    menu::testing::PointerDesk desk;
    menu::CommonInput facade;  // the screen's own input source, over the facade
};

TEST_F(TournamentPointer, EntrySlotsTakeTheCursorAndAClickOnNothingPlacesNobody) {
    TournamentTask* t = Open(8, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    t->SetInput(&facade);
    // The slot panels stand 92 pixels apart from y 190 around x 270.
    MoveTo(270, 190 + 92 * 5);
    EXPECT_EQ(t->Bracket().cursor, 5);
    MoveTo(270, 190 + 92 * 2);
    EXPECT_EQ(t->Bracket().cursor, 2);
    const uint8_t placed = t->Bracket().placedCount;
    MoveTo(1700, 300);  // nothing there
    EXPECT_EQ(t->Bracket().cursor, 2);
    Click();
    Ticks(30);
    EXPECT_EQ(t->Bracket().placedCount, placed) << "a click on nothing places nobody";
    EXPECT_TRUE(t->Bracket().IsSlotFree(2));
    MoveTo(270, 190 + 92 * 2);
    Click();
    Ticks(30);
    EXPECT_EQ(t->Bracket().placedCount, placed + 1);
    EXPECT_FALSE(t->Bracket().IsSlotFree(2)) << "the person stands in the slot clicked";
}

// The entry screen's random hint places the next person at a free slot on a click on its glyph or
// its label, where the frame draws them (read from the frame's scene); a click just left of the
// glyph places nobody and takes nobody back.
TEST_F(TournamentPointer, ClickOnTheDrawnRandomHintPlacesThePersonAtRandom) {
    TournamentTask* t = Open(4, 0, false);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(RunTo(t, TournamentTask::kStepEntry, true, 200));
    for (int i = 0; i < 60 && !t->View().IsIdle(); ++i) Update();
    t->SetInput(&facade);
    Ticks(2);
    const menu::testing::FooterHintSpots hint = menu::testing::ReadFooterHint(t->View().GetMenuFrame(), menu::kFooterHintRandom);
    ASSERT_TRUE(hint.found);
    MoveTo(hint.glyphLeft - 12, hint.y);
    Click();
    Ticks(30);
    EXPECT_EQ(t->Bracket().placedCount, 0) << "a click beside the hint";
    EXPECT_EQ(t->GetStep(), TournamentTask::kStepEntry);
    MoveTo(hint.glyphX, hint.y);
    Click();
    Ticks(30);
    EXPECT_EQ(t->Bracket().placedCount, 1) << "a click on the glyph";
    MoveTo(hint.labelX, hint.y);
    Click();
    Ticks(30);
    EXPECT_EQ(t->Bracket().placedCount, 2) << "a click on the label";
    EXPECT_EQ(t->GetStep(), TournamentTask::kStepEntry);
}

TEST_F(TournamentPointer, PauseItemsTakeTheCursorAndAnyClickPressesTheCursorsItem) {
    struct Case {
        const char* what;
        float hoverY;        // the item hovered first (563 continue, 658 quit)
        float clickX, clickY;
        bool quits;
    };
    const Case cases[] = {
        {"click on quit", 658, 960, 658, true},
        {"click on continue", 563, 960, 563, false},
        {"quit hovered, click on nothing", 658, 300, 900, true},
        {"continue hovered, click on nothing", 563, 300, 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskManager::Term();
        TaskManager::Init();
        SceneSwitcher::Reset();
        stubs_.reset();
        stubs_.emplace();
        matchRequested = false;
        TournamentTask* t = Open(4, 4, false);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(RunTo(t, TournamentTask::kStepNextMatch));
        Press(8);
        ASSERT_TRUE(t->View().IsPauseMenuOpen());
        for (int i = 0; i < 20; ++i) Update();
        t->SetInput(&facade);
        MoveTo(960, c.hoverY);
        EXPECT_EQ(t->View().GetPauseCursor(), c.hoverY > 600 ? 1 : 0);
        EXPECT_FALSE(t->View().IsPauseDecided()) << "hovering presses nothing";
        MoveTo(c.clickX, c.clickY);
        Click();
        EXPECT_TRUE(t->View().IsPauseDecided());
        for (int i = 0; i < 80 && SceneSwitcher::GetRequestedScene() != kSceneMainMenu; ++i) Tick();
        EXPECT_EQ(SceneSwitcher::GetRequestedScene() == kSceneMainMenu, c.quits);
        if (!c.quits) { EXPECT_FALSE(t->View().IsPauseMenuOpen()); }
    }
}

}  // namespace
}  // namespace gumo::tournament


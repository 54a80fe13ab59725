// The pre-game settings drawn headless on the software rasteriser and compared with PNG goldens
// (a quarter of the 1920x1080 frame): the main page of a two-player classic match, and its
// game-setting page, handicap and options pages, in English and (goldens "..._ja") in Japanese,
// two people's handicap balloons (and the longest names beside them), the four-player panels with
// names and teams, the tournament's handicaps in turn with an OK mark, and the options window's
// skin preview:
// every name, value and line of the screen comes from its message table in the screen's fonts. Regenerate with GUMO_UPDATE_GOLDENS=1 and look at every changed picture
// before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "menus/boot/overlays.h"
#include "menus/pregame/pregame_task.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/rule_block.h"
#include "src/system/file/localize.h"
#include "tests/menus/frame/menu_golden.h"
#include "tests/menus/pregame/pad_input.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::pregame {
namespace {

class PreGameGolden : public MenuGoldenFixture {
protected:
    gumo::testing::StubScenes stubScenes_;  // every mode's match scene counts as built
    void SetUp() override {
        MenuGoldenFixture::SetUp();
        file::SetLanguage(1);  // English unless a test asks for Japanese
        Gumo::InitGameSettingStore();
        Gumo::ResetGumo2ModeSetting();
        Gumo::ResetGameSaveRecord(Gumo::GetGameSaveRecord());
        Setup(1, 2);
        RegisterPreGameScene();
    }
    // A match against computers as character select leaves it: every handicap normal.
    static void Setup(uint32_t rule, uint8_t players) {
        Gumo::SetupVersusCpuMatch(rule, players);
        for (uint32_t s = 0; s < players; ++s) {
            Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
            r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | Gumo::kNormalHandicap);
            Gumo::SetPlayerSetting(s, r);
        }
    }
    PreGameSettingTask* Start() {
        SceneSwitcher::Start(kScenePreGameSetting);
        for (int i = 0; i < 6 && SceneSwitcher::GetRootTask() == nullptr; ++i) Frame();
        auto* task = dynamic_cast<PreGameSettingTask*>(SceneSwitcher::GetRootTask());
        if (task != nullptr) task->SetInput(&input);
        return task;
    }
    void Press(uint32_t mask) {
        input.Press(0, mask);
        Frame();
        input.EndFrame();
        input.Release(0, mask);
    }
    static constexpr uint32_t kButtonA = 1, kButtonRight = 16, kButtonLeft = 32, kButtonUp = 64, kButtonDown = 128;
    testing::PadInput input;

    static void SetName(uint32_t slot, const std::u16string& name) {
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(slot);
        std::fill(std::begin(r.name), std::end(r.name), u'\0');
        std::copy(name.begin(), name.end(), r.name);
        Gumo::SetPlayerSetting(slot, r);
    }

    void MainPageAndGameSettings(const std::string& suffix);
    void HandicapsOfFourPlayers(const std::string& suffix);
    void LongNamesOfTwoPeople(const std::string& suffix);
    void NamesAndTeamsOfThreePeopleAndAComputer(const std::string& suffix);
    void PresentationOptions(const std::string& suffix);
};

// The longest names a record holds (seventeen letters, and fourteen wide characters) are fitted
// into their strip along the bottom of the panel, clear of the level's name and gauge.
void PreGameGolden::LongNamesOfTwoPeople(const std::string& suffix) {
    Gumo::SetupVersusMatch(1, 2, 0);
    SetName(0, u"Maximiliana Woods");
    SetName(1, u"ながいなまえのプレイヤーです");
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout2P);
    Press(kButtonRight);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_long_names_2p" + suffix));
}

TEST_F(PreGameGolden, LongNamesOfTwoPeople) { LongNamesOfTwoPeople(""); }

TEST_F(PreGameGolden, LongNamesOfTwoPeopleInJapanese) {
    file::SetLanguage(0);
    LongNamesOfTwoPeople("_ja");
}

// Three people and a computer in teams: every part of the four-player panel shown at once (label,
// character, level, team and, for more than one person with a computer, the user names).
void PreGameGolden::NamesAndTeamsOfThreePeopleAndAComputer(const std::string& suffix) {
    Gumo::SetupVersusMatch(1, 4, 1);
    const std::u16string names[4] = {u"Maximiliana Woods", u"Player 2", u"ながいなまえのプレイヤーです", u"CPU"};
    for (uint32_t s = 0; s < 4; ++s) {
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagTeamMask) | ((s % 2 + 1) << Gumo::kFlagTeamShift));
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagHandicapMask) | (s == 0 ? 4 : s));
        Gumo::SetPlayerSetting(s, r);
        SetName(s, names[s]);
    }
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout4P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_names_teams_4p" + suffix));
}

TEST_F(PreGameGolden, NamesAndTeamsOfThreePeopleAndAComputer) { NamesAndTeamsOfThreePeopleAndAComputer(""); }

TEST_F(PreGameGolden, NamesAndTeamsOfThreePeopleAndAComputerInJapanese) {
    file::SetLanguage(0);
    NamesAndTeamsOfThreePeopleAndAComputer("_ja");
}

void PreGameGolden::MainPageAndGameSettings(const std::string& suffix) {
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetState(), PreGameSettingTask::kStateInput);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_main" + suffix));
    Press(kButtonRight);
    Press(kButtonRight);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    Press(kButtonDown);
    Press(kButtonRight);
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageGameSetting);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_game_settings" + suffix));
}

TEST_F(PreGameGolden, MainPageAndGameSettings) { MainPageAndGameSettings(""); }

TEST_F(PreGameGolden, MainPageAndGameSettingsInJapanese) {
    file::SetLanguage(0);
    MainPageAndGameSettings("_ja");
}

// F3 on the main page: the auto-play notice slides in at the top right, over the screen's
// corner, and leaves the rule's title and its rows clear; in both languages (the notice reads
// its table in the language it was made in, as the boot makes it).
class PreGameAutoPlayNotice : public PreGameGolden, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PreGameAutoPlayNotice, Golden) {
    file::SetLanguage(GetParam());
    boot::CreateTrickDisp();
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    input.keys.insert(0x3D);  // F3
    Frame();
    input.EndFrame();
    EXPECT_TRUE(Gumo::GetPlayerSetting(0)->IsCpu());  // the person's side now plays by itself
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_NE(boot::GetTrickDisp(), nullptr);
    EXPECT_EQ(boot::GetTrickDisp()->GetState(), 2u);
    const test::Image frame = Capture();
    boot::ReleaseTrickDisp();
    EXPECT_TRUE(test::MatchesGolden(frame, GetParam() == 0 ? "pregame_auto_play_ja" : "pregame_auto_play"));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndJapanese, PreGameAutoPlayNotice, ::testing::Values(1u, 0u));

// The endless mode: one player's page, with the two records' panels character select leaves.
TEST_F(PreGameGolden, EndlessMainPage) {
    Gumo::SetupEndlessMatch(0);
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.playerCount = 2;  // as character select leaves it for the endless match
    Gumo::SetGameSetting(g);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout1P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_endless"));
}

// The challenges' main page: a time challenge shows start, handicap, reset and options, the
// official challenge start alone, each button where the placement of all five puts it (the hidden
// ones leave their places empty); in both languages.
struct ChallengePage {
    int32_t kind;
    uint32_t language;
    const char* golden;
};

class PreGameChallengeGolden : public PreGameGolden, public ::testing::WithParamInterface<ChallengePage> {};

TEST_P(PreGameChallengeGolden, ButtonsInTheirPlacesOfTheFullRow) {
    file::SetLanguage(GetParam().language);
    Gumo::SetupChallengeMatch(1, GetParam().kind);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout1P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(KindsAndLanguages, PreGameChallengeGolden,
                         ::testing::Values(ChallengePage{1, 1, "pregame_challenge"}, ChallengePage{1, 0, "pregame_challenge_ja"},
                                           ChallengePage{0, 1, "pregame_challenge_official"},
                                           ChallengePage{0, 0, "pregame_challenge_official_ja"}));

void PreGameGolden::HandicapsOfFourPlayers(const std::string& suffix) {
    Setup(0, 4);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    Press(kButtonRight);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    Press(kButtonUp);
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_handicaps" + suffix));
}

TEST_F(PreGameGolden, HandicapsOfFourPlayers) { HandicapsOfFourPlayers(""); }

TEST_F(PreGameGolden, HandicapsOfFourPlayersInJapanese) {
    file::SetLanguage(0);
    HandicapsOfFourPlayers("_ja");
}

// Two people at one machine: both balloons open at once, player 2's on the second art in his own
// colour.
TEST_F(PreGameGolden, HandicapsOfTwoPeople) {
    Setup(1, 2);
    Gumo::PlayerSettingRecord second = *Gumo::GetPlayerSetting(1);
    second.flags = static_cast<uint16_t>(second.flags & ~Gumo::kFlagCpuMask);
    Gumo::SetPlayerSetting(1, second);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    Press(kButtonRight);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    input.Press(1, kButtonDown);  // player 2 on his own pad: one level harder
    Frame();
    input.EndFrame();
    input.Release(1, kButtonDown);
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_handicaps_2p"));
}

// Four players in teams (one person, three computers): each card names its team inside the card.
TEST_F(PreGameGolden, FourPlayerTeamCards) {
    Setup(1, 4);
    const int teams[4] = {1, 2, 3, 4};
    for (uint32_t s = 0; s < 4; ++s) {
        Gumo::PlayerSettingRecord r = *Gumo::GetPlayerSetting(s);
        r.flags = static_cast<uint16_t>((r.flags & ~Gumo::kFlagTeamMask) | (teams[s] << Gumo::kFlagTeamShift));
        Gumo::SetPlayerSetting(s, r);
    }
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout4P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_team_cards_4p"));
}

TEST_F(PreGameGolden, TournamentOfThreePeopleAndFiveComputers) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameEightPlayers;
    g.challengeKind = -1;
    Gumo::SetGameSetting(g);
    Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
    t.playerCount = 8;
    t.cpuCount = 5;
    for (int s = 0; s < 8; ++s) {
        t.players[s] = Gumo::PlayerSettingRecord{};
        t.players[s].character = (s * 5) % 24;
        t.players[s].flags = static_cast<uint16_t>(Gumo::kNormalHandicap | (s >= 3 ? 1 << Gumo::kFlagCpuShift : 0));
    }
    Gumo::SetGameSetting8P(t);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout8P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_tournament"));
}

// The tournament's handicaps: one controller goes through the people in turn; the first has
// decided (his OK mark on his panel), the second's balloon is open.
TEST_F(PreGameGolden, HandicapsOfATournamentInTurn) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameEightPlayers;
    g.challengeKind = -1;
    Gumo::SetGameSetting(g);
    Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
    t.playerCount = 8;
    t.cpuCount = 5;
    for (int s = 0; s < 8; ++s) {
        t.players[s] = Gumo::PlayerSettingRecord{};
        t.players[s].character = (s * 5) % 24;
        t.players[s].flags = static_cast<uint16_t>(Gumo::kNormalHandicap | (s >= 3 ? 1 << Gumo::kFlagCpuShift : 0));
    }
    Gumo::SetGameSetting8P(t);
    file::SetLanguage(0);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    Press(kButtonRight);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    Press(kButtonUp);
    Press(kButtonUp);
    for (int i = 0; i < 10; ++i) Frame();
    Press(kButtonA);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageHandicap);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_handicaps_tournament_ja"));
}

// Two people and four computers: the computers' panels are lit, the two slots past the entrants
// dimmed.
TEST_F(PreGameGolden, TournamentOfSixDimsTheSlotsPastItsEntrants) {
    Gumo::GameSettingRecord g = *Gumo::GetGameSetting();
    g.gameType = Gumo::kGameEightPlayers;
    g.challengeKind = -1;
    Gumo::SetGameSetting(g);
    Gumo::GameSetting8PRecord t = *Gumo::GetGameSetting8P();
    t.playerCount = 6;
    t.cpuCount = 4;
    for (int s = 0; s < 8; ++s) {
        t.players[s] = Gumo::PlayerSettingRecord{};
        t.players[s].character = (s * 7) % 24;
        t.players[s].flags = static_cast<uint16_t>(Gumo::kNormalHandicap | (s >= 2 ? 1 << Gumo::kFlagCpuShift : 0));
    }
    Gumo::SetGameSetting8P(t);
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(task->GetLayout(), PreGameSettingTask::kLayout8P);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_tournament_six"));
}

void PreGameGolden::PresentationOptions(const std::string& suffix) {
    auto* task = Start();
    ASSERT_NE(task, nullptr);
    for (int i = 0; i < 60; ++i) Frame();
    Press(kButtonLeft);
    Press(kButtonA);
    for (int i = 0; i < 40; ++i) Frame();
    Press(kButtonDown);
    for (int i = 0; i < 20; ++i) Frame();
    ASSERT_EQ(task->GetPage(), PreGameSettingTask::kPageOption);
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_options" + suffix));
    if (!suffix.empty()) return;
    // The skin row previews the skin (the same words in both languages).
    Press(kButtonDown);
    Press(kButtonRight);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(test::MatchesGolden(Capture(), "pregame_options_skin"));
}

TEST_F(PreGameGolden, PresentationOptions) { PresentationOptions(""); }

TEST_F(PreGameGolden, PresentationOptionsInJapanese) {
    file::SetLanguage(0);
    PresentationOptions("_ja");
}

}  // namespace
}  // namespace gumo::menu::pregame

// Scene 15 headless with the generated asset folder: the scene factory, the services the root
// installs, two CPU players playing a whole match, the choices of skin and music, and golden
// frames of a match in play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "src/game/main/facade_input.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/cpu/com.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/operate.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/field_pieces.h"
#include "src/game/view/next_pieces.h"
#include "src/game/view/pause_menu.h"
#include "src/game/view/round_effects.h"
#include "src/game/view/set_counter.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/system/core/random.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/sound/sound_names.h"
#include "src/platform/audio/engine.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using MatchScene = MatchViewFixture;

TEST_F(MatchScene, FactoryMakesTheRootWithItsServices) {
  SetupVersusMatch(1, 2, 1);
  RegisterMatchScenes();
  gumo::SceneFactory factory = gumo::GetSceneFactory(gumo::kSceneBattle2P);
  ASSERT_NE(factory, nullptr);
  gumo::TaskBase* task = factory(nullptr);
  root = dynamic_cast<cGumo2P*>(task);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(cGumo2P::Get(), root);
  EXPECT_NE(GetMatchAudio(), nullptr) << "the match's sounds go to the audio manager";
  EXPECT_NE(dynamic_cast<const Main::FacadeMatchInput*>(root->GetServices().input), nullptr);
  EXPECT_NE(root->GetServices().recorder, nullptr) << "a local versus match is recorded";
  EXPECT_EQ(root->GetServices().player, nullptr);
  RunFrame(false);  // state 0: the match is built
  EXPECT_NE(root->GetMatchManager(), nullptr);
  EXPECT_EQ(root->GetPauseMenu(), PauseMenu::Get());
  EXPECT_NE(PauseMenu::Get(), nullptr);
  EXPECT_EQ(root->GetSetCounter(), SetCounter::Get());
  EXPECT_TRUE(root->GetEffect()->IsGameStartDone());
  task->Kill();
  root = nullptr;
  RunFrame(false);  // the killed root goes after the frame
  EXPECT_EQ(GetMatchAudio(), nullptr);
  EXPECT_EQ(Main::GetMatchTask(), nullptr);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// While a network session runs, the online layer's factory gives the root its online steps: they
// hear of the match manager once it is made and send what is due once a frame after it stepped.
TEST_F(MatchScene, TheRootTakesTheOnlineStepsOfTheInstalledFactory) {
  struct Steps final : Main::OfflineSteps {
    Manager* created = nullptr;
    int executed = 0;
    void OnMatchCreated(Manager* m) override { created = m; }
    void Execute() override { ++executed; }
  };
  static Steps* made = nullptr;
  made = nullptr;
  Main::SetOnlineStepsFactory([]() -> std::unique_ptr<Main::IOnlineSteps> {
    auto steps = std::make_unique<Steps>();
    made = steps.get();
    return steps;
  });
  StartVersus(1, 2, 1);
  Main::SetOnlineStepsFactory(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(root->GetServices().online, made);
  RunFrame(false);
  EXPECT_EQ(made->created, root->GetMatchManager());
  ASSERT_NE(made->created, nullptr);
  const int before = made->executed;
  for (int i = 0; i < 3; ++i) RunFrame(false);
  EXPECT_EQ(made->executed, before + 3);
}

TEST_F(MatchScene, TwoCpusPlayAWholeMatch) {
  gumo::SysRandSetState(20240611);
  ResetGumo2ModeSetting();
  GetGumo2ModeSetting()->winsToTakeSet = 2;
  GetGumo2ModeSetting()->setsToWin = 1;
  gumo::SceneSwitcher::SetReturnScene(gumo::kSceneMainMenu, 0);  // where the menus would have come from
  StartVersus(1, 2, 2, 9);
  int frames = 0;
  bool sawPairs[2] = {};
  const auto endMenuOpen = [] {
    const PauseMenu* menu = PauseMenu::Get();
    return menu != nullptr && menu->IsOpen() && menu->IsAfterMatchMenu();
  };
  for (; frames < 60000 && root->GetState() != Main::Base::kStopped && !endMenuOpen(); ++frames) {
    RunFrame(frames % 120 == 0);
    for (u32 n = 0; n < 2; ++n) {
      const Player::GumoPlayerBase* p = root->GetFieldPanel(n) != nullptr ? root->GetFieldPanel(n)->GetPlayer() : nullptr;
      if (p != nullptr && p->GetOperate() != nullptr && p->GetOperate()->IsActive()) sawPairs[n] = true;
    }
  }
  ASSERT_TRUE(endMenuOpen()) << "after " << frames << " frames";
  ASSERT_TRUE(ChooseMenuItem(Main::kItemLeave));
  ASSERT_TRUE(RunUntilStopped(600));
  const Manager* m = root->GetMatchManager();
  ASSERT_NE(m, nullptr);
  const int winner = m->GetRoundWins(0) == 2 ? 0 : 1;
  EXPECT_EQ(m->GetRoundWins(winner), 2);
  EXPECT_LE(m->GetRoundWins(1 - winner), 1);
  EXPECT_EQ(m->GetSetsWon(winner), 1);
  EXPECT_TRUE(sawPairs[0] && sawPairs[1]);
  // Leaving from the after-match menu goes back to the scene the match came from.
  EXPECT_EQ(root->GetDecision(), static_cast<u32>(Main::kDecisionLeave));
  EXPECT_EQ(gumo::SceneSwitcher::GetRequestedScene(), gumo::kSceneMainMenu);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The match scene's game mode hands a person marked for auto play (SetAutoPlay during a round) to
// the CPU when the next round starts: a CPU opponent and a CPU pair controller steer his pairs.
TEST_F(MatchScene, AutoPlayHandsThePersonToTheCpuFromTheNextRound) {
  SetupVersusMatch(1, 2, 1);
  GetGumo2ModeSetting()->winsToTakeSet = 3;
  root = new cGumo2P(nullptr, false);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
  auto* p0 = dynamic_cast<Player::GumoPlayerBase*>(root->GetMatchManager()->GetPlayer(0));
  ASSERT_NE(p0, nullptr);
  EXPECT_FALSE(p0->IsCpu());
  p0->SetAutoPlay(true);
  // The person presses nothing and tops out; the next round starts.
  for (int f = 0; f < 20000 && root->GetState() == Main::Base::kStatePlay; ++f) RunFrame(false);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 3000));
  p0 = dynamic_cast<Player::GumoPlayerBase*>(root->GetMatchManager()->GetPlayer(0));
  ASSERT_NE(p0, nullptr);
  EXPECT_TRUE(p0->IsCpu());
  EXPECT_NE(p0->GetThink(), nullptr);
  EXPECT_NE(dynamic_cast<Operate::Com*>(p0->GetOperate()), nullptr);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The person at the keyboard pauses the match with Escape or F1 and closes the pause menu with the
// same key: it resumes play (the first item) wherever the cursor stands.
TEST_F(MatchScene, TheKeyThatPausedTheMatchClosesThePauseMenu) {
  constexpr u8 kKeyEscape = 0x01, kKeyF1 = 0x3B, kKeyDown = 0xD0;
  SetupVersusMatch(1, 2, 1);
  GetGumo2ModeSetting()->winsToTakeSet = 3;
  root = new cGumo2P(nullptr, false);
  CreateFakeInput();
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));
  const PauseMenu* menu = PauseMenu::Get();
  ASSERT_NE(menu, nullptr);
  const auto shown = [&] {
    const PauseMenuTideWalkScenePlayer* p = menu->GetMainPlayer();
    return menu->IsOpen() && menu->GetState() == PauseMenu::kInput && p != nullptr &&
           p->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown;
  };
  for (const u8 key : {kKeyEscape, kKeyF1}) {
    SCOPED_TRACE(key);
    PressKey(key);
    ASSERT_TRUE(menu->IsOpen()) << "the key pauses the match";
    EXPECT_FALSE(menu->IsAfterMatchMenu());
    EXPECT_TRUE(menu->IsHeld());
    for (int f = 0; f < 300 && !shown(); ++f) RunFrame(false);
    ASSERT_TRUE(shown());
    PressKey(kKeyDown);
    EXPECT_EQ(menu->GetCursor(), 1);
    PressKey(key);
    EXPECT_EQ(menu->GetDecidedItem(), static_cast<u32>(Main::kItemContinue));
    for (int f = 0; f < 300 && menu->IsOpen(); ++f) RunFrame(false);
    EXPECT_FALSE(menu->IsOpen()) << "the same key closes the menu";
    EXPECT_FALSE(menu->IsHeld()) << "play runs again";
    EXPECT_EQ(root->GetState(), static_cast<u32>(Main::Base::kStatePlay));
    // A few frames of play before the next pause.
    for (int f = 0; f < 10; ++f) RunFrame(false);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// A pause asked for while the round's start call plays (Start: keypad Enter, the keys read as the
// menus' buttons until the round runs): the menu is drawn in front of the call and of the boost
// panel that the effect dispatcher shows over a player with a boost level. Draw layers go from the
// back (127) to the front (1).
TEST_F(MatchScene, APauseDuringTheRoundsStartStandsInFrontOfTheCallAndTheBoostPanel) {
  SetupVersusMatch(1, 2, 1);
  PlayerSettingRecord r0 = *GetPlayerSetting(0);
  r0.boost = static_cast<u16>(2 << 1);
  SetPlayerSetting(0, r0);
  root = new cGumo2P(nullptr, false);
  CreateFakeInput();
  const auto find = [this](const std::type_info& type) -> GameStartEffectBaseTask* {
    std::vector<gumo::TaskBase*> open = {root};
    while (!open.empty()) {
      gumo::TaskBase* t = open.back();
      open.pop_back();
      if (typeid(*t) == type) return static_cast<GameStartEffectBaseTask*>(t);
      for (gumo::TaskBase* c = t->FirstChild(); c != nullptr; c = c->NextSibling()) open.push_back(c);
    }
    return nullptr;
  };
  for (int f = 0; f < 2000 && find(typeid(GameStartEffectTask)) == nullptr; ++f) RunFrame(false);
  GameStartEffectBaseTask* call = find(typeid(GameStartEffectTask));
  ASSERT_NE(call, nullptr);
  ASSERT_NE(GetMatchEffect(), nullptr);
  GetMatchEffect()->PlayInfoBoost();
  GameStartEffectBaseTask* boost = find(typeid(InfoBoostEffectTask));
  ASSERT_NE(boost, nullptr);
  ASSERT_NE(call->GetScenePlayer(), nullptr);
  ASSERT_NE(boost->GetScenePlayer(), nullptr) << "player 1's boost level shows no panel";
  const gumo::TaskHandle callAlive(call), boostAlive(boost);
  PressKey(0x9C);
  const PauseMenu* menu = PauseMenu::Get();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->IsOpen()) << "Start pauses during the call";
  for (int f = 0; f < 300 && menu->GetMainPlayer() == nullptr; ++f) RunFrame(false);
  ASSERT_NE(menu->GetMainPlayer(), nullptr);
  ASSERT_TRUE(callAlive && boostAlive) << "the pause holds both";
  EXPECT_LT(menu->GetMainPlayer()->Layer(), call->GetScenePlayer()->Layer());
  EXPECT_LT(menu->GetMainPlayer()->Layer(), boost->GetScenePlayer()->Layer());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(MatchScene, TheLoadingScreenCoversTheLoadsUntilTheFirstRoundStarts) {
  ASSERT_TRUE(CreateLoadingScreen()) << "common/loading.narc";
  StartVersus(1, 2, 2, 5);
  EXPECT_TRUE(gumo::IsNowloadingActive()) << "the root holds the screen from its construction";
  EXPECT_EQ(gumo::GetNowloadingHoldCount(), 1u);
  int frames = 0, coveredFrames = 0;
  bool sawOut = false;
  for (; frames < 2000 && root->GetState() < 12; ++frames) {
    RunFrame(true);
    if (gumo::IsNowloadingActive()) ++coveredFrames;
    if (gumo::GetNowloadingState() == 2) sawOut = true;
  }
  ASSERT_GE(root->GetState(), 12u) << "the round reached its panels after " << frames << " frames";
  EXPECT_TRUE(sawOut) << "the sequence closed the screen (\"out\")";
  EXPECT_GT(coveredFrames, 1);
  EXPECT_FALSE(gumo::IsNowloadingActive()) << "and gave its hold back once \"out\" ended";
  EXPECT_EQ(gumo::GetNowloadingHoldCount(), 0u);
  // The field shows once the screen is gone.
  for (int i = 0; i < 30; ++i) RunFrame(false);
  EXPECT_NE(root->GetFieldPanel(0), nullptr);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(MatchScene, ARootKilledWhileLoadingGivesTheScreenBack) {
  ASSERT_TRUE(CreateLoadingScreen());
  StartVersus(1, 2, 2, 5);
  RunFrame(false);
  EXPECT_TRUE(gumo::IsNowloadingActive());
  root->Kill();
  root = nullptr;
  RunFrame(false);
  EXPECT_FALSE(gumo::IsNowloadingActive());
  EXPECT_EQ(gumo::GetNowloadingHoldCount(), 0u);
}

TEST_F(MatchScene, SkinAndMusicChoices) {
  SetupVersusMatch(1, 2, 2);
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  ASSERT_NE(style, nullptr);
  root = new cGumo2P(nullptr, false);
  i32 cue[3];
  struct Case {
    i32 challenge;
    u8 flags;
    i16 skin, oneShotSkin;
    i32 music, oneShotMusic;
    u8 musicOn;
    int wantSkin;
    i32 wantCue;
    bool wantMusic;
  };
  const Case cases[] = {
      {-1, 0, 7, -1, 20, -1, 1, 7, 20, true},   // the fixed values
      {-1, 0x0A, 7, 5, 20, 33, 1, 5, 33, true}, // random flags with one-shot values
      {-1, 0, -3, -1, -1, -1, 0, 0, 6, false},  // nothing chosen: skin 0, cue 6; music off
      {0, 0x0A, 7, 5, 20, 33, 1, 0, 6, true},   // challenge kind 0 never takes the style's
  };
  for (const Case& c : cases) {
    GetGameSetting()->challengeKind = c.challenge;
    style->randomFlags = c.flags;
    style->skin = c.skin;
    style->randomSkin = c.oneShotSkin;
    style->music = c.music;
    style->randomMusic = c.oneShotMusic;
    style->musicOn = c.musicOn;
    EXPECT_EQ(root->SelectGumoSkin(), c.wantSkin);
    EXPECT_EQ(root->SelectStageAndBgm(&cue[0], &cue[1], &cue[2]), c.wantMusic);
    EXPECT_EQ(cue[0], c.wantCue);
    EXPECT_EQ(cue[2], 11);
    if (c.challenge != 0 && c.oneShotSkin >= 0) {
      EXPECT_EQ(style->randomSkin, -1) << "a one-shot value is used once";
      EXPECT_EQ(style->randomMusic, -1);
    }
  }
}

// The pre-game screen's one-shot background, skin and music hold for one match: when the match
// scene ends they are gone from all three style records (the classic, fever and challenge ones),
// not only from the record of the rule just played; the fixed choices stay.
TEST_F(MatchScene, TheEndOfAMatchClearsTheOneShotChoicesOfEveryStyleRecord) {
  SetupVersusMatch(1, 2, 2);
  for (int i = 0; i < kStyleOptionRecords; ++i) {
    StyleOptionRecord* style = GetStyleOptionRecord(i);
    ASSERT_NE(style, nullptr);
    style->background = 9;
    style->randomBackground = 12;
    style->randomSkin = 4;
    style->randomMusic = 30;
  }
  EXPECT_EQ(GetStyleOptionRecord(0), GetCurrentStyleOptionRecord()) << "the classic rule's record";
  root = new cGumo2P(nullptr, false);
  RunFrame(false);
  root->Kill();
  root = nullptr;
  RunFrame(false);
  for (int i = 0; i < kStyleOptionRecords; ++i) {
    const StyleOptionRecord* style = GetStyleOptionRecord(i);
    EXPECT_EQ(style->randomBackground, -1) << "record " << i;
    EXPECT_EQ(style->randomSkin, -1) << "record " << i;
    EXPECT_EQ(style->randomMusic, -1) << "record " << i;
    EXPECT_EQ(style->background, 9) << "record " << i;
  }
}

// The attract demo chooses no music: whatever the style record holds (a cue, music off), its
// match plays the fallback cue 6.
TEST_F(MatchScene, TheAttractDemoPlaysTheFallbackCue) {
  SetupVersusMatch(1, 2, 2);
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  ASSERT_NE(style, nullptr);
  style->randomFlags = 0;
  style->music = 20;
  style->musicOn = 0;
  root = new cGumo2P(nullptr, false);
  GetGameSetting()->gameType = kGameDemo;
  GetGameSetting()->challengeKind = -1;
  i32 cue[3];
  EXPECT_TRUE(root->SelectStageAndBgm(&cue[0], &cue[1], &cue[2]));
  EXPECT_EQ(cue[0], 6);
  EXPECT_EQ(cue[1], -1);
  EXPECT_EQ(cue[2], 11);
}

// A match of the five-to-eight-player set-up plays cue 6, except the tournament's opening match
// (bracket round 1, match 0) outside replay playback, which plays cue 44.
TEST_F(MatchScene, TournamentMusicFollowsTheBracketPosition) {
  SetupVersusMatch(1, 2, 2);
  root = new cGumo2P(nullptr, false);
  struct Case {
    u8 round, match;
    u32 playKind;
    i32 wantCue;
  };
  const Case cases[] = {
      {1, 0, kPlayLocal, 44}, {0, 0, kPlayLocal, 6}, {1, 1, kPlayLocal, 6},
      {2, 0, kPlayLocal, 6},  {0, 1, kPlayLocal, 6}, {1, 0, kPlayReplay, 6},
  };
  for (const Case& c : cases) {
    GetGameSetting()->gameType = kGameEightPlayers;
    GetGameSetting()->playKind = c.playKind;
    GetGameSetting8P()->bracketRound = c.round;
    GetGameSetting8P()->bracketMatch = c.match;
    i32 cue[3];
    EXPECT_TRUE(root->SelectStageAndBgm(&cue[0], &cue[1], &cue[2]));
    EXPECT_EQ(cue[0], c.wantCue) << int(c.round) << "/" << int(c.match) << " kind " << c.playKind;
    EXPECT_EQ(cue[1], -1);
    EXPECT_EQ(cue[2], 11);
  }
  GetGameSetting()->playKind = kPlayLocal;
}

// A tournament match gives each field panel its entrant's seat (0-7) as its colour key, so the
// frame, the next window and the cut-ins keep the entrant's colour through the bracket; the
// offsetting cut-in background follows it. Other matches give -1 (the display side's colour).
TEST_F(MatchScene, TournamentPanelsTakeTheirEntrantsColours) {
  struct Case {
    u32 gameType;
    u8 seats[2];
    i32 wantKey[2];
    int wantNextColour[2];
  };
  const Case cases[] = {
      {kGameEightPlayers, {6, 3}, {6, 3}, {0, 3}},
      {kGameEightPlayers, {1, 0}, {1, 0}, {1, 0}},
      {kGameVersus, {6, 3}, {-1, -1}, {0, 1}},
  };
  for (const Case& c : cases) {
    SetupVersusMatch(1, 2, 2);
    GetGameSetting()->gameType = c.gameType;
    GetGameSetting8P()->seats[0] = c.seats[0];
    GetGameSetting8P()->seats[1] = c.seats[1];
    root = new cGumo2P(nullptr, false);
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 1500)) << "state " << root->GetState();
    for (u32 n = 0; n < 2; ++n) {
      const GumoField2P* panel = root->GetFieldPanel(n);
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetExtra(), c.wantKey[n]) << "game type " << c.gameType << " player " << n;
      EXPECT_EQ(root->GetPlayerColourKey(n), c.wantKey[n]);
      ASSERT_NE(panel->GetNext(), nullptr);
      EXPECT_EQ(panel->GetNext()->GetColourIndex(), c.wantNextColour[n]) << "player " << n;
    }
    root->Kill();
    root = nullptr;
    RunFrame(false);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The match loads the sound-effect banks of set 6 and of its rule's set (both banks 0 and 1),
// and in an internet match also those of set 19 (banks 8 and 3).
TEST_F(MatchScene, InternetMatchesLoadTheirOwnSoundEffects) {
  struct InternetLink final : MatchMenuLink {
    bool IsActive() const override { return true; }
    bool IsInternetMode() const override { return internet; }
    bool internet = true;
  };
  SetupVersusMatch(1, 2, 2);
  root = new cGumo2P(nullptr, false);
  std::set<std::string> asked;
  gumo::SetSoundBankReader([&asked](const std::string& path, std::vector<uint8_t>*) {
    asked.insert(path);
    return false;
  });
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::SetAudioDeviceLister([] { return std::vector<gumo::audio::OutputDeviceInfo>{}; });
  struct Case {
    u32 rule;
    bool online, internet;
    bool wantInternetBanks;
  };
  const Case cases[] = {{1, false, false, false}, {2, false, false, false}, {1, true, false, false},
                        {1, true, true, true},    {2, true, true, true}};
  InternetLink link;
  for (const Case& c : cases) {
    gumo::CreateAudioManager();
    asked.clear();
    GetGameSetting()->rule = c.rule;
    link.internet = c.internet;
    SetMatchMenuLink(c.online ? &link : nullptr);
    root->LoadSoundEffects();
    SetMatchMenuLink(nullptr);
    gumo::DestroyAudioManager();
    const std::string where = "rule " + std::to_string(c.rule) + (c.internet ? " internet" : "");
    EXPECT_TRUE(asked.count(gumo::sound::SeBankPath(0)) && asked.count(gumo::sound::SeBankPath(1))) << where;
    EXPECT_EQ(asked.count(gumo::sound::SeBankPath(8)) == 1, c.wantInternetBanks) << where;
    EXPECT_EQ(asked.count(gumo::sound::SeBankPath(3)) == 1, c.wantInternetBanks) << where;
  }
  gumo::SetSoundBankReader(nullptr);
  gumo::SetAudioEngineFactory(nullptr);
  gumo::SetAudioDeviceLister(nullptr);
}

// Each player's voice bank goes into the player's slot: the alternate-language bank (bank id
// character + 24, file "_01") for a player whose record asks for it, else the first one ("_00").
TEST_F(MatchScene, PlayerVoicesTakeTheAlternateBankWhereTheRecordAsksForIt) {
  SetupVersusMatch(1, 2, 2);
  PlayerSettingRecord r0 = *GetPlayerSetting(0);
  r0.character = 3;
  r0.boost = static_cast<u16>(2 << 1);  // a boost level, no alternate voice
  SetPlayerSetting(0, r0);
  PlayerSettingRecord r1 = *GetPlayerSetting(1);
  r1.character = 5;
  r1.boost = static_cast<u16>((2 << 1) | kBoostAlternateVoice);
  SetPlayerSetting(1, r1);
  root = new cGumo2P(nullptr, false);
  ASSERT_TRUE(RunUntilState(Main::Base::kStatePlay, 2000));  // the round's players are built
  std::vector<std::string> asked;
  gumo::SetSoundBankReader([&asked](const std::string& path, std::vector<uint8_t>*) {
    asked.push_back(path);
    return false;
  });
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::SetAudioDeviceLister([] { return std::vector<gumo::audio::OutputDeviceInfo>{}; });
  gumo::CreateAudioManager();
  root->LoadPlayerVoices();
  gumo::DestroyAudioManager();
  gumo::SetSoundBankReader(nullptr);
  gumo::SetAudioEngineFactory(nullptr);
  gumo::SetAudioDeviceLister(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"sound/voice/snd_dor_00.narc", "sound/voice/snd_fin_01.narc"}));
}

TEST_F(MatchScene, SkinTexturesAreRebuiltOnlyWhenTheSkinChanges) {
  SetupVersusMatch(1, 2, 2);
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  style->randomFlags = 0;
  style->skin = 2;
  root = new cGumo2P(nullptr, false);
  RunFrame(false);
  root->SetupGumoSkin();
  const gumo::ResTex* first = root->GetGumoSkinTexture();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetFieldSkinId(), 2);
  root->SetupGumoSkin();
  EXPECT_EQ(root->GetGumoSkinTexture(), first);
  style->skin = 8;
  root->SetupGumoSkin();
  EXPECT_EQ(GetFieldSkinId(), 8);
  EXPECT_EQ(root->GetGumoSkinTexture()->Width(), Skin::GetSheetLayout(8).width);
}

// Both fields in play: pieces with their joins, a falling pair on each side that is partly
// above the field's top (its upper piece clipped), the next pieces and the panels.
// A column of three pieces of different colours (no joins) in a fever field: when the bottom
// piece is squashed, it stays on the floor and the two above sink with it on screen, each drawn
// resting on the one below; nothing opens a gap.
TEST_F(MatchScene, ASquashedPieceTakesTheStackAboveDownOnScreen) {
  gumo::SysRandSetState(5);
  StartVersus(0, 2, 2, 3);
  ASSERT_TRUE(RunUntilState(14, 1500));
  for (u32 n = 0; n < 2; ++n) root->GetFieldPanel(n)->GetPlayer()->PauseField();
  GumoField2P* panel = root->GetFieldPanel(0);
  Field::GumoFieldBase* field = panel->GetPlayer()->GetField();
  field->ClearField();
  Obj::GumoObjBase* bottom = field->CreateObject(1, 14, 1, Obj::kRest);
  field->CreateObject(1, 13, 2, Obj::kRest);
  field->CreateObject(1, 12, 3, Obj::kRest);
  for (int i = 0; i < 3; ++i) field->RebuildColumns();
  RunFrame(true);
  const float cellH = panel->GetCellSize().y;
  // Mesh records (fever draws meshes): point 0 is the top of the left edge, point 1 its bottom;
  // y grows upwards.
  struct Edge {
    float top, bottom;
  };
  const auto edge = [&](int row) {
    const PieceDrawRecord* r = panel->GetPieces()->GetCellDrawRecord(1, row);
    return r != nullptr ? Edge{r->p[0].y, r->p[1].y} : Edge{0, 0};
  };
  const Edge before[3] = {edge(12), edge(13), edge(14)};
  // Stacked whole: each piece one cell high, the one above resting on the one below (the stack's
  // own squash, at most a few hundredths of a cell, aside).
  EXPECT_NEAR(before[0].bottom, before[1].top, 0.05f * cellH);
  EXPECT_NEAR(before[1].bottom, before[2].top, 0.05f * cellH);
  EXPECT_NEAR(before[1].top - before[1].bottom, cellH, 0.05f * cellH);
  // Squashed by 0.3 and eased back once (0.3 * 52 / 256): 0.7609375 of a cell high.
  bottom->Squash(0.3f);
  field->RebuildColumns();
  RunFrame(true);
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/squashed_stack.png", Capture());
  const float sink = (1.0f - 0.7609375f) * cellH;
  const Edge after[3] = {edge(12), edge(13), edge(14)};
  EXPECT_NEAR(after[2].bottom, before[2].bottom, 0.05f * cellH) << "the squashed piece stays on the floor";
  EXPECT_NEAR(after[2].top, before[2].top - sink, 0.05f * cellH);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(after[i].top, before[i].top - sink, 0.05f * cellH) << "row " << 12 + i << " sinks";
    EXPECT_NEAR(after[i].bottom, after[i + 1].top, 0.05f * cellH) << "row " << 12 + i << " rests on the piece below";
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Three pieces of the colour of the person's lower falling piece, stacked under it: the pair
// would pop them where it lands, so they pulse brighter while it falls; a piece of another colour
// beside them does not.
TEST_F(MatchScene, PiecesTheFallingPairWouldPopFlash) {
  gumo::SysRandSetState(11);
  StartVersus(1, 2, 1);
  ASSERT_TRUE(RunUntilState(14, 1500));
  GumoField2P* panel = root->GetFieldPanel(0);
  Player::GumoPlayerBase* player = panel->GetPlayer();
  ASSERT_FALSE(player->IsCpu());
  Obj::GumoObjBase* shape[4] = {};
  for (int f = 0; f < 300 && player->GetShapePieces(shape) < 2; ++f) RunFrame(false);
  ASSERT_GE(player->GetShapePieces(shape), 2u);
  const Obj::GumoObjBase* lower = shape[0]->GetRow() >= shape[1]->GetRow() ? shape[0] : shape[1];
  const int column = lower->GetColumn();
  const u32 colour = lower->GetKind();
  const u32 other = colour == 1 ? 2 : 1;
  Field::GumoFieldBase* field = player->GetField();
  std::vector<const Obj::GumoObjBase*> group;
  for (int row = 12; row <= 14; ++row) group.push_back(field->CreateObject(column, row, colour, Obj::kRest));
  const int side = column < 6 ? column + 1 : column - 1;
  const Obj::GumoObjBase* beside = field->CreateObject(side, 14, other, Obj::kRest);
  ASSERT_NE(beside, nullptr);
  for (int i = 0; i < 3; ++i) field->RebuildColumns();
  RunFrame(true);
  const FieldGumo2P* pieces = panel->GetPieces();
  ASSERT_GT(pieces->GetFlashLevel(), 0.0f);
  for (const Obj::GumoObjBase* p : group) {
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsMarked()) << "row " << p->GetRow();
    EXPECT_EQ(pieces->GetCellDrawRecord(p->GetColumn(), p->GetRow())->flash, pieces->GetFlashLevel())
        << "row " << p->GetRow();
  }
  EXPECT_FALSE(beside->IsMarked());
  EXPECT_EQ(pieces->GetCellDrawRecord(beside->GetColumn(), beside->GetRow())->flash, 0.0f);
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/erase_preview.png", Capture());
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(MatchScene, GoldenFramesOfAMatchInPlay) {
  gumo::SysRandSetState(777);
  StartVersus(1, 2, 2, 6);
  int frame = 0;
  auto clippedPair = [&](u32 n) {
    const GumoField2P* panel = root->GetFieldPanel(n);
    const Player::GumoPlayerBase* p = panel != nullptr ? panel->GetPlayer() : nullptr;
    const Operate::GumoOperateBase* op = p != nullptr ? p->GetOperate() : nullptr;
    return op != nullptr && op->IsActive() && op->GetDrawPosition().y < 0.0f && op->GetDrawPosition().y > -1.0f &&
           op->GetRotation() == 0;
  };
  for (; frame < 4000; ++frame) {
    RunFrame(false);
    if (frame > 1500 && clippedPair(0) && clippedPair(1)) break;
  }
  ASSERT_LT(frame, 4000) << "no frame with both pairs at the top";
  RunFrame(true);
  const gumo::test::Image image = Capture();
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/golden_frame.png", image);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(image, 2), "match_2p_half"));
  // The top of the left field at full size: the clipped pair, the death mark, the frame.
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(image, 252, 100, 440, 260), "match_2p_left_top"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The notice of a replay cut short: one line of white text over the top of the match, above the
// fields' frames (checked by eye once), where nothing else is drawn.
TEST_F(MatchScene, ReplayCutNoticeIsDrawnOverTheMatch) {
  gumo::CacheSharedFontGlyphs(&gumo::ResSharedFont::GetInstance(), u"abc", false);  // as at start-up
  StartVersus(1, 2, 2);
  ASSERT_TRUE(RunUntilState(14, 2000));
  auto whitePixels = [this] {
    const gumo::test::Image band = Crop(Capture(), 400, 20, 1120, 60);
    int n = 0;
    for (size_t i = 0; i + 3 < band.rgba.size(); i += 4)
      if (band.rgba[i] > 200 && band.rgba[i + 1] > 200 && band.rgba[i + 2] > 200) ++n;
    return n;
  };
  RunFrame(true);
  EXPECT_EQ(whitePixels(), 0);
  root->GetServices().presentation->ShowReplayCut(true);
  RunFrame(true);
  EXPECT_GT(whitePixels(), 500);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The scene comes in from black after a screen that faded to black, else from white, and the
// match sequence brings the screen back to normal before the round is played.
TEST_F(MatchScene, TheMatchComesInFromTheBrightnessOfTheScreenBefore) {
  const struct {
    float before, start;
  } cases[] = {{-16, -16}, {-3, -16}, {0, 16}, {7, 16}};
  for (const auto& c : cases) {
    gumo::SetScreenBrightness(0, c.before);
    StartVersus(1, 2, 2);
    EXPECT_EQ(gumo::GetScreenBrightness(0), c.start) << "from " << c.before;
    ASSERT_TRUE(RunUntilState(Main::Base::kStatePreRoundSync, 2000)) << "from " << c.before;
    EXPECT_EQ(gumo::GetScreenBrightness(0), 0.0f) << "from " << c.before;
    root->Kill();
    root = nullptr;
    RunFrame(false);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing

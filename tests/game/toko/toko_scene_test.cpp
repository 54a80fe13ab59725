// Scenes 6 and 7 headless: an endless run against the opponent series with the user as an auto
// player, its record stored only on a strict improvement and written to the save file; a score
// challenge to its result window, ranking and name entry, with the record written to the save
// file; a challenge played back from its recorded actions; golden frames of the displays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "src/game/main/menu_codes.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/match/replay_hook.h"
#include "src/game/replay/replay_record.h"
#include "src/game/rules/field/field_object.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/challenge_result.h"
#include "src/game/toko/ranking_list.h"
#include "src/game/toko/ranking_result.h"
#include "src/game/toko/save_notice.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/toko/toko_loader.h"
#include "src/game/toko/toko_root.h"
#include "src/game/replay/save_flow.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/menu_link.h"
#include "src/game/view/point_display.h"
#include "src/game/view/replay_save_dialog.h"
#include "src/game/view/result_window.h"
#include "src/game/view/win_dialogue.h"
#include "src/game/skin/player_icon.h"
#include "src/graphic/res_tex.h"
#include "src/game/view/round_effects.h"
#include "src/graphic/sprite.h"
#include "src/game/rules/player/input.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/sound/sound_names.h"
#include "src/platform/audio/engine.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::Toko {
namespace {

using P2P::Testing::MatchViewFixture;

constexpr u8 kKeyReturn = 0x1C, kKeyDown = 0xD0, kKeyUp = 0xC8, kKeyRight = 0xCD;

// The user as an auto player of the given strength (as the pre-game screen's hidden keys make
// one).
void MakeUserAuto(int strength) {
  PlayerSettingRecord r = *GetPlayerSetting(0);
  r.flags = static_cast<u16>((r.flags & ~kFlagCpuMask & ~kFlagHandicapMask) | (1u << kFlagCpuShift) | 2);
  r.strength = static_cast<u16>(strength << 2);
  SetPlayerSetting(0, r);
}

Player::GumoPlayerBase* PlayerAt(int n) {
  Manager* m = GetManager();
  return m != nullptr ? dynamic_cast<Player::GumoPlayerBase*>(m->GetPlayer(n)) : nullptr;
}

class TokoSceneTest : public MatchViewFixture {
 protected:
  cGumoToko* StartEndless(int character) {
    SetupEndlessMatch(1);
    PlayerSettingRecord r = *GetPlayerSetting(0);
    r.character = character;
    SetPlayerSetting(0, r);
    MakeUserAuto(9);
    SetPlayerCount(2);
    gumo::SysRandSetState(4321);  // the round seeds come from the system generator
    auto* toko = new cGumoToko(nullptr);
    root = toko;
    return toko;
  }
  cGumoToko* StartChallenge(i32 kind, u16 seconds, u32 target) {
    ResetGumo2ModeSetting();
    Gumo2ModeSetting rules = *GetGumo2ModeSetting();
    rules.challengeTimeLimit = seconds;
    rules.challengeTargetScore = target;
    SetGumo2ModeSetting(rules);
    SetupChallengeMatch(1, static_cast<u32>(kind));
    PlayerSettingRecord r = *GetPlayerSetting(0);
    r.character = 3;
    SetPlayerSetting(0, r);
    MakeUserAuto(9);
    gumo::SysRandSetState(seed_);
    auto* toko = new cGumoToko(nullptr);
    root = toko;
    return toko;
  }
  u32 seed_ = 1234;
  // A frame as the frame loop runs it: the file requests are polled first (the opponents' art is
  // opened asynchronously).
  void Step(bool draw = false) {
    gumo::file::FileRequestPoll();
    RunFrame(draw);
  }
  template <typename Pred>
  bool RunUntil(Pred pred, int frames, bool draw = false) {
    for (int f = 0; f < frames; ++f) {
      if (pred()) return true;
      Step(draw);
    }
    return pred();
  }
  // Plays an endless run until `wins` opponents are down, then the user loses; the run's result
  // is confirmed. Returns the wins reached.
  int PlayEndlessRun(cGumoToko* toko, int wins, bool capture = false) {
    EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStatePlay; }, 3000)) << "state " << toko->GetState();
    EXPECT_TRUE(RunUntil([&] { return toko->GetEndlessWinCount() >= static_cast<u32>(wins); }, 60000))
        << "the auto player defeated " << toko->GetEndlessWinCount() << " opponents; state " << toko->GetState();
    if (Player::GumoPlayerBase* user = PlayerAt(0)) user->LoseByAttack();
    EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 3000)) << "state " << toko->GetState();
    if (capture) {
      // The count defeated comes in ("Score").
      for (int f = 0; f < 40; ++f) Step(true);
      score_ = Crop(Capture(), 470, 280, 980, 380);
    }
    for (int i = 0; i < 10 && toko->GetState() == Main::Base::kStateStageReady; ++i) PressKey(kKeyReturn);
    return static_cast<int>(toko->GetEndlessWinCount());
  }

  gumo::test::Image score_;
};

TEST_F(TokoSceneTest, EndlessRunRecordIsStoredOnlyOnAStrictImprovement) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  cGumoToko* toko = StartEndless(0);
  const int wins = PlayEndlessRun(toko, 2, true);
  ASSERT_GE(wins, 2);
  // Every character's voices were read once, for all the opponents of the scene.
  int voiced = 0;
  for (gumo::SoundBankRecord* archive : toko->VoiceArchives()) voiced += archive != nullptr ? 1 : 0;
  EXPECT_EQ(voiced, 24);
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 2000));
  const EndlessRecord& stored = GetEndlessRecords()[1];
  EXPECT_EQ(stored.defeated, wins);
  EXPECT_EQ(stored.characterPlusOne, 1) << "character 0 is stored as 1";
  EXPECT_EQ(GetEndlessRecords()[0].defeated, 0) << "the fever rule's record is separate";
  // The record reached the save file.
  ASSERT_EQ(gumo::save::LoadSaveFile(), true);
  std::vector<u8> game(kGameSaveSize);
  ASSERT_EQ(gumo::save::ReadSaveBlock(0, game.data(), static_cast<u32>(game.size())), gumo::save::kSaveOk);
  u16 savedCount;
  std::memcpy(&savedCount, game.data() + kGameEndlessOffset + 16 + 4, 2);
  EXPECT_EQ(savedCount, wins);
  EXPECT_TRUE(gumo::test::MatchesGolden(score_, "endless_score")) << "the count defeated";
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// At the run's end the result windows the match scene makes hand the count of defeated
// opponents to the point display (the game's own factory of point displays, installed with the
// match scenes).
TEST_F(TokoSceneTest, TheEndlessCountReachesThePointDisplay) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  P2P::RegisterMatchScenes();
  cGumoToko* toko = StartEndless(1);
  const int wins = PlayEndlessRun(toko, 2);
  ASSERT_GE(wins, 2);
  ASSERT_TRUE(RunUntil([] { return P2P::ResultWindowManager::Get() != nullptr; }, 3000)) << "state " << toko->GetState();
  const P2P::ResultWindowManager* windows = P2P::ResultWindowManager::Get();
  EXPECT_EQ(windows->GetMode(), 2);
  const auto* point = dynamic_cast<const PointGetTypeNormal*>(windows->GetPointDisplay());
  ASSERT_NE(point, nullptr) << "the result windows made no point display";
  EXPECT_EQ(point->GetValue(), static_cast<u32>(wins));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The opponent who ends a run wins the result window's dialogue, which shows its icon: each
// opponent of the run brings its own (its character's default), not the empty placeholder.
TEST_F(TokoSceneTest, TheOpponentWhoEndsTheRunShowsItsIcon) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  P2P::RegisterMatchScenes();
  cGumoToko* toko = StartEndless(1);
  const int wins = PlayEndlessRun(toko, 1);
  ASSERT_GE(wins, 1);
  ASSERT_TRUE(RunUntil([] { return P2P::ResultWindowManager::Get() != nullptr; }, 3000)) << "state " << toko->GetState();
  const P2P::WinDialogue* dialogue = P2P::ResultWindowManager::Get()->GetWinDialogue();
  ASSERT_NE(dialogue, nullptr);
  ASSERT_TRUE(RunUntil([&] { return dialogue->GetWinner() >= 0; }, 600));
  EXPECT_EQ(dialogue->GetWinner(), 1) << "the opponent won";
  const PlayerSettingRecord* opponent = GetPlayerSetting(1);
  const Skin::PlayerIcon own = Skin::GetCharacterDefaultPlayerIcon(opponent->character);
  EXPECT_EQ(opponent->icon, own.picture);
  for (auto part : {P2P::cGumo2P::IconPart::kBackground, P2P::cGumo2P::IconPart::kPicture,
                    P2P::cGumo2P::IconPart::kFrame}) {
    const gumo::ResTex* icon = toko->GetMediumIcon(1, part);
    ASSERT_NE(icon, nullptr) << "icon part " << static_cast<int>(part);
    EXPECT_GT(icon->Width(), 0);
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Each win is told as the endless status (kind 3 for the classic rule, the wins its number);
// when the run's round ends the opponent's cut-in goes with it.
TEST_F(TokoSceneTest, AnEndlessRunTellsItsWinsAndLeavesNoOpponentBehind) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  cGumoToko* toko = StartEndless(1);
  EXPECT_EQ(toko->GetPresence().kind, 3);
  EXPECT_EQ(toko->GetPresence().value1, gumo::kPresenceUnset);
  const int wins = PlayEndlessRun(toko, 2);
  ASSERT_GE(wins, 2);
  EXPECT_EQ(toko->GetPresence().kind, 3);
  EXPECT_EQ(toko->GetPresence().value1, wins);
  EXPECT_EQ(toko->GetPresence().value2, gumo::kPresenceUnset);
  EXPECT_EQ(toko->GetPresence().sent, 1) << "sent once the wins changed";
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 2000));
  P2P::CutIn2P* cut = P2P::GetCutInObject();
  ASSERT_NE(cut, nullptr);
  cut->ShowCharacterCutIn(1, 2);
  ASSERT_NE(cut->GetCharacterCutIn(1), nullptr);
  toko->EndRound();
  Step();
  EXPECT_EQ(cut->GetCharacterCutIn(1), nullptr) << "the removed opponent's cut-in is released";
}

TEST_F(TokoSceneTest, AnEqualEndlessRunLeavesTheRecordAndTheSaveAlone) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  // A stored record of one opponent; a run that also defeats one is no record.
  EndlessRecord& stored = GetEndlessRecords()[1];
  stored.defeated = 1;
  stored.characterPlusOne = 5;
  cGumoToko* toko = StartEndless(2);
  const int wins = PlayEndlessRun(toko, 1);
  ASSERT_EQ(wins, 1);
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 2000));
  EXPECT_EQ(GetEndlessRecords()[1].defeated, 1);
  EXPECT_EQ(GetEndlessRecords()[1].characterPlusOne, 5) << "the stored record stays";
  // Nothing was written: the file still holds the fresh record.
  ASSERT_EQ(gumo::save::LoadSaveFile(), true);
  std::vector<u8> game(kGameSaveSize);
  ASSERT_EQ(gumo::save::ReadSaveBlock(0, game.data(), static_cast<u32>(game.size())), gumo::save::kSaveOk);
  EXPECT_EQ(game[kGameEndlessOffset + 16 + 4], 0);
}

// A new endless record that cannot be written: the match's message dialog tells the player
// (message 25 of the replay popups) and the sequence waits on the record until the player has
// closed the notice; the record stays in memory.
TEST_F(TokoSceneTest, AnEndlessRecordThatCannotBeWrittenIsTold) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  cGumoToko* toko = StartEndless(2);
  const int wins = PlayEndlessRun(toko, 1);
  ASSERT_GE(wins, 1);
  gumo::save::ResetSaveDataReady();  // the writes fail from here on
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateRecordShown; }, 2000));
  auto* dialog = dynamic_cast<P2P::ReplaySaveDialog*>(Replay::GetSaveDialog());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(RunUntil([&] { return dialog->IsDialogOpen(); }, 120));
  EXPECT_EQ(dialog->GetMessageNumber(), kNoticeEndlessRecordNotSaved);
  for (int f = 0; f < 600; ++f) Step();
  EXPECT_EQ(toko->GetState(), static_cast<u32>(Main::Base::kStateRecordShown)) << "waits for the player";
  EXPECT_EQ(GetEndlessRecords()[1].defeated, wins);
  PressKey(kKeyReturn);
  EXPECT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 2000))
      << "state " << toko->GetState();
  for (const std::string& p : problems)
    if (p.find("the endless record could not be saved") == std::string::npos) ADD_FAILURE() << p;
}

// The first opponent slides in with its field bent: the top row 2 cells aside, the rows below
// less and less, the bottom one nearly not; once it has come to rest and swung out, every row is
// straight again and the opponent plays.
TEST_F(TokoSceneTest, TheOpponentSlidesInWithItsRowsBent) {
  cGumoToko* toko = StartEndless(0);
  Field::GumoFieldBase* field = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    Player::GumoPlayerBase* p = PlayerAt(1);
    field = p != nullptr ? p->GetField() : nullptr;
    return field != nullptr && field->GetRowValue(1) != 0.0f;
  }, 3000)) << "state " << toko->GetState();
  const int n = static_cast<int>(field->GetRowCount()) - 2;
  Step();
  EXPECT_NEAR(field->GetRowValue(1), 2.0f, 1e-4f) << "the top row while sliding";
  EXPECT_GT(field->GetRowValue(n / 2), 0.5f);
  EXPECT_LT(field->GetRowValue(n / 2), 1.5f);
  EXPECT_LT(field->GetRowValue(n), 0.1f) << "the bottom row";
  for (int f = 0; f < 60; ++f) Step();
  for (int i = 1; i <= n; ++i) EXPECT_EQ(field->GetRowValue(i), 0.0f) << "row " << i;
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The live children of type T of a task.
template <typename T>
std::vector<T*> ChildrenOf(gumo::TaskBase* parent) {
  std::vector<T*> found;
  for (gumo::TaskBase* c = parent != nullptr ? parent->FirstChild() : nullptr; c != nullptr; c = c->NextSibling()) {
    if (auto* t = dynamic_cast<T*>(c); t != nullptr && !t->IsKilled()) found.push_back(t);
  }
  return found;
}

// While the panel slides, a puff comes on every frame whose frames left are divisible by 3,
// standing half a panel left of where the panel was drawn and a quarter of its height down;
// none comes once the panel rests, and every puff is gone 39 frames after it came.
TEST_F(TokoSceneTest, TheSlidingPanelLeavesAPuffEveryThirdFrame) {
  cGumoToko* toko = StartEndless(0);
  P2P::GumoField2P* panel = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    panel = toko->GetFieldPanel(1);
    return panel != nullptr && !ChildrenOf<TokoPlayerAppear>(panel).empty();
  }, 3000)) << "state " << toko->GetState();
  ASSERT_TRUE(ChildrenOf<FieldMoveSmokeEff>(panel).empty()) << "no puff before the first move";
  std::vector<int> puffFramesLeft;
  std::vector<FieldMoveSmokeEff*> seen;
  int stepsSinceLastPuff = 0;  // counting the step the last puff came on
  for (int f = 0; f < 40; ++f) {
    const std::vector<TokoPlayerAppear*> appear = ChildrenOf<TokoPlayerAppear>(panel);
    if (appear.empty() || appear[0]->GetState() != 0) break;
    const Vec2 drawnAt = {panel->GetPosition().x + panel->GetDrawOffset().x, panel->GetPosition().y + panel->GetDrawOffset().y};
    Step();
    const std::vector<FieldMoveSmokeEff*> puffs = ChildrenOf<FieldMoveSmokeEff>(panel);
    ASSERT_LE(puffs.size(), seen.size() + 1) << "one puff a frame at most";
    if (puffs.size() == seen.size() + 1) {
      puffFramesLeft.push_back(appear[0]->GetFramesLeft());
      const FieldMoveSmokeEff* fresh = nullptr;
      for (FieldMoveSmokeEff* p : puffs)
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) fresh = p;
      ASSERT_NE(fresh, nullptr);
      const gumo::Float2 at = fresh->GetSprite()->GetPosition();
      EXPECT_FLOAT_EQ(at.x, drawnAt.x - 200) << "half the panel's width left";
      EXPECT_FLOAT_EQ(at.y, drawnAt.y + 725.0f / 4) << "a quarter of its height down";
      EXPECT_EQ(fresh->GetCell(), 44);
    }
    stepsSinceLastPuff = puffs.size() > seen.size() ? 1 : stepsSinceLastPuff + 1;
    seen = puffs;
  }
  // The panel comes to rest after 25 frames of the 30 (the deceleration reaches 0 early).
  EXPECT_EQ(puffFramesLeft, (std::vector<int>{27, 24, 21, 18, 15, 12, 9, 6}));
  // The puffs end: the last one lives its 39 frames (counted from the frame it came on).
  ASSERT_FALSE(seen.empty());
  int frames = stepsSinceLastPuff;
  while (!ChildrenOf<FieldMoveSmokeEff>(panel).empty() && frames < 60) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 39);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// The opponent's panel halfway in, its rows bent, a trail of puffs in their several cells
// behind it.
TEST_F(TokoSceneTest, SlideInWithSmokeGolden) {
  cGumoToko* toko = StartEndless(0);
  ASSERT_TRUE(RunUntil([&] {
    P2P::GumoField2P* panel = toko->GetFieldPanel(1);
    return panel != nullptr && !ChildrenOf<TokoPlayerAppear>(panel).empty();
  }, 3000, true)) << "state " << toko->GetState();
  for (int f = 0; f < 22; ++f) Step(true);
  ASSERT_FALSE(ChildrenOf<FieldMoveSmokeEff>(toko->GetFieldPanel(1)).empty());
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(Capture(), 960, 0, 960, 1080), 2), "endless_slide_in_smoke"));
}

// A puff's life frame by frame: seven frames waiting on cell 44, then the eight puff cells four
// frames each, ending on its 39th frame.
TEST_F(TokoSceneTest, ASmokePuffPlaysItsEightCellsAfterItsDelay) {
  cGumoToko* toko = StartEndless(0);
  ASSERT_TRUE(RunUntil([&] { return toko->GetFieldPanel(1) != nullptr; }, 3000)) << "state " << toko->GetState();
  gumo::TaskHandle puff(new FieldMoveSmokeEff(toko->GetFieldPanel(1)));
  struct Case {
    int frame;  // frames run since the puff came
    int cell;   // -1: the puff has ended
  };
  const Case cases[] = {{1, 44},  {7, 44},  {8, 44},  {10, 44}, {11, 45}, {14, 45}, {15, 46}, {19, 47},
                        {23, 48}, {27, 49}, {31, 50}, {34, 50}, {35, 51}, {38, 51}, {39, -1}};
  int frame = 0;
  for (const Case& c : cases) {
    while (frame < c.frame) {
      Step();
      ++frame;
    }
    auto* p = puff.As<FieldMoveSmokeEff>();
    if (c.cell < 0) {
      EXPECT_TRUE(p == nullptr || p->IsKilled()) << "frame " << c.frame;
    } else {
      ASSERT_NE(p, nullptr) << "frame " << c.frame;
      EXPECT_EQ(p->GetCell(), c.cell) << "frame " << c.frame;
    }
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(TokoSceneTest, EndlessBannerGolden) {
  cGumoToko* toko = StartEndless(0);
  // The best-record banner stands until play begins.
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateGameStart; }, 3000, true));
  Step(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Crop(Capture(), 712, 677, 496, 166), "endless_banner"));
}

TEST_F(TokoSceneTest, ScoreChallengeFilesItsResultUnderTheEnteredName) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  ResetChallengeMemory();
  cGumoToko* toko = StartChallenge(kChallengeScore, 60, 5000);
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStatePlay; }, 3000));
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 80))
      << "state " << toko->GetState();
  TokoDisp* disp = toko->GetChallengeDisplay();
  ASSERT_NE(disp, nullptr);
  TokoChallengeResultDisp* window = disp->GetResultWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->GetState() == 6; }, 1200, true));
  EXPECT_TRUE(window->HasNewRecord()) << "the first result of an empty list is a record";
  for (int f = 0; f < 30; ++f) Step(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), "challenge_result_window"));
  const u32 total = static_cast<u32>(window->GetResultValue());
  PressKey(kKeyReturn);
  ChallengeRankingResultTask* ranking = disp->GetRankingResult();
  ASSERT_NE(ranking, nullptr);
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 3; }, 600, true));
  EXPECT_EQ(ranking->GetRank(), 0);
  // The ranking result (the Japanese texts) with the player's character picture, the rule line
  // and the title.
  for (int f = 0; f < 20; ++f) Step(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), "challenge_ranking_result_ja"));
  Step();  // the cursor comes to the first letter
  // "C", "~", "A": down twice on the first letter, up once on the second (from "A" it wraps to
  // the last letter), right twice to the end mark.
  PressKey(kKeyDown);
  PressKey(kKeyDown);
  PressKey(kKeyRight);
  PressKey(kKeyUp);
  PressKey(kKeyRight);
  PressKey(kKeyRight);
  // Then the pointer: hovering the first letter chooses it, a click on the cursor's down arrow
  // makes it "D", a click on the end mark moves there and a second one stores the name.
  ChallengeRankingList* list = ranking->GetList();
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  auto pointAt = [&](int target) {
    float p[2] = {0, 0};
    ASSERT_TRUE(list->GetNameEntryPoint(target, p)) << "target " << target;
    in->mouse.x = p[0];
    in->mouse.y = p[1];
    for (int f = 0; f < 3; ++f) Step();
  };
  auto click = [&] {
    in->mouse.buttons[gumo::input::kMouseLeft] = true;
    Step();
    in->mouse.buttons[gumo::input::kMouseLeft] = false;
    Step();
    Step();  // the button rests before the next click
  };
  pointAt(2);
  EXPECT_EQ(ranking->GetSlot(), 0) << "the hovered first letter";
  pointAt(1);
  click();
  EXPECT_EQ(list->GetLetter(0), 3) << "the down arrow";
  pointAt(5);
  click();
  EXPECT_EQ(ranking->GetSlot(), 3) << "the end mark";
  click();
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 4; }, 10));
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 600));
  const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
  const ChallengeRecord r = ReadChallengeRecord(ChallengeList(GetAdditionalSaveRecord(), kChallengeScore, group, 0), 0);
  EXPECT_TRUE(r.Occupied());
  EXPECT_EQ(r.value, total);
  EXPECT_EQ(FormatChallengeName(r), "D~A");
  EXPECT_EQ(r.character, 3);
  EXPECT_EQ(GetRememberedName(), (std::array<u8, 3>{3, 68, 0}));
  // The block reached the save file.
  ASSERT_EQ(gumo::save::LoadSaveFile(), true);
  std::vector<u8> block(kAdditionalSaveSize);
  ASSERT_EQ(gumo::save::ReadSaveBlock(3, block.data(), static_cast<u32>(block.size())), gumo::save::kSaveOk);
  const ChallengeRecord saved = ReadChallengeRecord(ChallengeList(block.data(), kChallengeScore, group, 0), 0);
  EXPECT_EQ(saved.value, total);
  EXPECT_EQ(FormatChallengeName(saved), "D~A");
  for (const std::string& p : problems) ADD_FAILURE() << p;
  ResetChallengeMemory();
}

// After the name's end mark, the ranking stores the name, stands 120 frames, goes out by itself
// and the match opens its end menu, in Japanese and in English, for a first result and for one
// that slides in under an earlier one.
TEST_F(TokoSceneTest, TheRankingLeavesByItselfAfterTheEndMark) {
  const uint32_t language = gumo::file::GetLanguage();
  struct Restore {
    uint32_t language;
    ~Restore() { gumo::file::SetLanguage(language); }
  } restore{language};
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  ResetChallengeMemory();
  ResetAdditionalSaveRecord(GetAdditionalSaveRecord());
  for (const u32 lang : {0u, 1u}) {
    SCOPED_TRACE(lang);
    gumo::file::SetLanguage(lang);
    seed_ = 1234 + lang * 7;
    cGumoToko* toko = StartChallenge(kChallengeOfficial, 60, 5000);
    ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 80));
    TokoDisp* disp = toko->GetChallengeDisplay();
    ASSERT_NE(disp, nullptr);
    TokoChallengeResultDisp* window = disp->GetResultWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(RunUntil([&] { return window->GetState() == 6; }, 1200));
    PressKey(kKeyReturn);
    ChallengeRankingResultTask* ranking = disp->GetRankingResult();
    ASSERT_NE(ranking, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 3; }, 600));
    // Decide on the three letters and on the end mark.
    for (int i = 0; i < 4; ++i) {
      for (int f = 0; f < 20; ++f) Step();
      PressKey(kKeyReturn);
    }
    ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 4; }, 10));
    for (int f = 0; f < 110; ++f) Step();
    EXPECT_EQ(ranking->GetState(), 4u) << "the ranking stands 120 frames";
    EXPECT_TRUE(RunUntil([&] { return ranking->GetState() >= 5; }, 300)) << "the ranking went out by itself";
    EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateMenu; }, 300))
        << "the end menu opened; state " << toko->GetState();
    toko->Kill();
    root = nullptr;
    Step();
    Step();
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
  ResetChallengeMemory();
}

// The match's own end ("LOSE" over the field when the time runs out) must not stay behind the
// challenge's result window, its ranking and end menu: once the challenge takes the screen the
// title goes.
TEST_F(TokoSceneTest, TheLoseTitleDoesNotStandBehindTheChallengeResult) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  ResetChallengeMemory();
  cGumoToko* toko = StartChallenge(kChallengeScore, 60, 5000);
  auto titles = [&] {
    P2P::GumoField2P* panel = toko->GetFieldPanel(0);
    return panel == nullptr ? 0 : ChildrenOf<P2P::LoseFontTask>(panel).size() + ChildrenOf<P2P::WinFontTask>(panel).size();
  };
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStatePlay; }, 3000));
  // The field tops out: the match puts its "LOSE" up (else there would be nothing to take down).
  for (int f = 0; f < 120; ++f) Step();
  ASSERT_NE(PlayerAt(0), nullptr);
  PlayerAt(0)->LoseByAttack();
  ASSERT_TRUE(RunUntil([&] { return titles() > 0; }, 600)) << "state " << toko->GetState();
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 40))
      << "state " << toko->GetState();
  TokoChallengeResultDisp* window = toko->GetChallengeDisplay()->GetResultWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->GetState() == 6; }, 1200));
  EXPECT_EQ(titles(), 0u) << "a win or lose title still stands behind the result window";
  PressKey(kKeyReturn);
  ChallengeRankingResultTask* ranking = toko->GetChallengeDisplay()->GetRankingResult();
  ASSERT_NE(ranking, nullptr);
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 3; }, 600));
  EXPECT_EQ(titles(), 0u) << "a win or lose title stands behind the ranking";
  for (const std::string& p : problems) ADD_FAILURE() << p;
  ResetChallengeMemory();
}

// The same seed and the same (automatic) inputs play the same challenge: the play's figures and
// its end frame come out equal, so a challenge played again gives the same result.
// The ranking result in English: the list's headings and the rule line in English, with the
// player's character picture.
TEST_F(TokoSceneTest, RankingResultInEnglishGolden) {
  const uint32_t language = gumo::file::GetLanguage();
  struct Restore {
    uint32_t language;
    ~Restore() { gumo::file::SetLanguage(language); }
  } restore{language};
  gumo::file::SetLanguage(1);
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  ResetChallengeMemory();
  ResetAdditionalSaveRecord(GetAdditionalSaveRecord());  // the ranking lists empty, whatever ran before
  cGumoToko* toko = StartChallenge(kChallengeScore, 60, 5000);
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 80))
      << "state " << toko->GetState();
  TokoChallengeResultDisp* window = toko->GetChallengeDisplay()->GetResultWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(RunUntil([&] { return window->GetState() == 6; }, 1200, true));
  for (int f = 0; f < 30; ++f) Step(true);
  PressKey(kKeyReturn);
  ChallengeRankingResultTask* ranking = toko->GetChallengeDisplay()->GetRankingResult();
  ASSERT_NE(ranking, nullptr);
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 3; }, 600, true));
  for (int f = 0; f < 20; ++f) Step(true);
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Capture(), 2), "challenge_ranking_result"));
}

TEST_F(TokoSceneTest, AChallengePlaysTheSameForTheSameSeed) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  auto play = [this](u32 seed) {
    seed_ = seed;
    cGumoToko* toko = StartChallenge(kChallengeScore, 60, 5000);
    EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 80));
    Player::GumoPlayerBase* p = PlayerAt(0);
    std::vector<u32> figures;
    if (p != nullptr) {
      figures = {p->GetScore()->GetScore(), p->GetScore()->GetTotalErased(), p->GetField()->GetMaxChain(),
                 p->GetFinishFrame(), p->GetFrame(), p->IsFinished() ? 1u : 0u};
    }
    toko->Kill();
    root = nullptr;
    Step();
    Step();
    return figures;
  };
  const std::vector<u32> first = play(1234);
  const std::vector<u32> second = play(1234);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_GT(first[0], 5000u) << "the auto player scores within the minute";
  EXPECT_EQ(first[5], 1u) << "the time limit finishes the play";
}

// Player 0's actions through the replay hook, the way the replay recorder and player take them:
// live, a scripted person plays and every action byte the player takes is kept on the tape;
// played back, the tape stands in for the person.
class InputTape : public IReplayHook {
 public:
  std::vector<u8> script;  // what the person does, live
  std::vector<u8> tape;
  bool playback = false;
  std::unique_ptr<Input::IActionInput> WrapInput(int player, std::unique_ptr<Input::IActionInput> input) override {
    if (player != 0) return input;
    return std::make_unique<TapeInput>(this, std::make_unique<Input::ScriptedInput>(script));
  }

 private:
  class TapeInput : public Input::IActionInput {
   public:
    TapeInput(InputTape* tape, std::unique_ptr<Input::IActionInput> live) : tape_(tape), live_(std::move(live)) {}
    void Update() override {
      if (!tape_->playback && live_ != nullptr) live_->Update();
      u8 held = 0;
      if (Replay::TakesOperation(0)) {
        if (tape_->playback) {
          held = pos_ < tape_->tape.size() ? tape_->tape[pos_++] : 0;
        } else {
          held = static_cast<u8>((live_ != nullptr ? live_->Get().held : 0) & 0x7F);
          tape_->tape.push_back(held);
        }
      }
      tracker_.Feed(held);
    }
    Input::ActionState Get() const override { return tracker_.Get(); }

   private:
    InputTape* tape_;
    std::unique_ptr<Input::IActionInput> live_;
    std::size_t pos_ = 0;
    Input::HeldTracker tracker_;
  };
};

// A person placing pieces: a shift, a few turns, a soft drop, from a fixed generator.
std::vector<u8> PlacingScript(u32 length) {
  Random r{0x51ED270Bu};
  std::vector<u8> out;
  while (out.size() < length) {
    const int shift = static_cast<int>(r.Rand(6)) - 3;
    for (int i = 0; i < (shift < 0 ? -shift : shift); ++i) {
      out.push_back(shift < 0 ? Input::kLeft : Input::kRight);
      out.push_back(0);
    }
    for (int i = static_cast<int>(r.Rand(4)); i > 0; --i) {
      out.push_back(Input::kTurnLeft);
      out.push_back(0);
    }
    for (int i = 0; i < 12; ++i) out.push_back(Input::kSoftDrop);
    out.push_back(0);
  }
  return out;
}

// FNV-1a over the user's field (every cell's kind and its piece's kind) and the play's figures.
u64 FinalStateHash(Player::GumoPlayerBase& p) {
  u64 h = 1469598103934665603ull;
  auto mix = [&h](u64 v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  const Field::GumoFieldBase* f = p.GetField();
  for (u32 y = 0; y < f->GetRowCount(); ++y) {
    for (u32 x = 0; x < f->GetColumnCount(); ++x) {
      const Field::Cell* c = f->GetCell(static_cast<int>(x), static_cast<int>(y));
      mix(c != nullptr ? c->kind : 0xFFFF);
      mix(c != nullptr && c->piece != nullptr ? c->piece->GetKind() : 0xFFFF);
    }
  }
  mix(p.GetScore()->GetScore());
  mix(p.GetScore()->GetTotalErased());
  mix(f->GetMaxChain());
  mix(f->GetAllClearCount());
  mix(p.GetFrame());
  mix(p.GetFinishFrame());
  mix(p.IsFinished() ? 1 : 0);
  return h;
}

// A score challenge played by a person and recorded through the replay hook, then played back
// from the recording alone: the play ends in the same state (field, score, chains, frames), so
// the challenge result the playback shows is the live one.
TEST_F(TokoSceneTest, AChallengePlayedBackFromItsRecordingEndsInTheSameState) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  InputTape tape;
  auto play = [&](bool playback) {
    tape.playback = playback;
    SetReplayHook(&tape);
    cGumoToko* toko = StartChallenge(kChallengeScore, 30, 5000);
    PlayerSettingRecord r = *GetPlayerSetting(0);
    r.flags = static_cast<u16>(r.flags & ~kFlagCpuMask);  // a person, not the auto player
    SetPlayerSetting(0, r);
    EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStateStageReady; }, 60 * 50))
        << "state " << toko->GetState();
    Player::GumoPlayerBase* p = PlayerAt(0);
    std::pair<u64, u32> out{0, 0};
    if (p != nullptr && p->GetField() != nullptr) out = {FinalStateHash(*p), p->GetScore()->GetScore()};
    toko->Kill();
    root = nullptr;
    Step();
    Step();
    SetReplayHook(nullptr);
    return out;
  };
  tape.script = PlacingScript(60 * 60);
  const auto live = play(false);
  tape.script.clear();
  ASSERT_FALSE(tape.tape.empty());
  const auto played = play(true);
  EXPECT_NE(live.first, 0u);
  EXPECT_GT(live.second, 0u) << "the scripted person scored";
  EXPECT_EQ(played, live) << "the playback ended elsewhere than the live play";
  for (const std::string& pr : problems) ADD_FAILURE() << pr;
}

// An audio device for the match: a voice sounds for `voiceFrames` frames after it was started
// (counted by the device's own clock, one tick a frame), 0 answering at once that it is done.
class DelayingMatchAudio : public IMatchAudio {
 public:
  explicit DelayingMatchAudio(u32 voiceFrames) : voiceFrames_(voiceFrames) {}
  void Tick() { ++now_; }
  u32 PlaySe(u32) override { return 0; }
  void PlayCharacterVoice(u32 channel, u32, u32, bool) override {
    ++voices_;
    if (channel < 4) endsAt_[channel] = now_ + voiceFrames_;
  }
  u32 Voices() const { return voices_; }
  bool IsVoicePlaying(u32 channel) const override { return channel < 4 && now_ < endsAt_[channel]; }
  void FadeBgmVolume(u32, u32, u32) override {}
  void PauseBgm(u32, bool) override {}
  void StartBgm(u32) override {}
  void StopBgm(u32, bool) override {}

 private:
  u32 voiceFrames_;
  u32 voices_ = 0;
  u64 now_ = 0;
  u64 endsAt_[4] = {};
};

// The next opponent of an endless run waits for the defeated one's voice and no longer: with
// voices that end at once it is swapped in soon after the defeat; with voices that sound for five
// seconds it waits for them to end.
TEST_F(TokoSceneTest, TheNextOpponentWaitsOnlyWhileTheVoicePlays) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  auto framesToTheSwap = [&](u32 voiceFrames) {
    DelayingMatchAudio audio(voiceFrames);
    cGumoToko* toko = StartEndless(0);
    SetMatchAudio(&audio);
    auto step = [&] {
      Step();
      audio.Tick();
      SetMatchAudio(&audio);  // the scene root may set its own sink while it starts
    };
    int run = 0;
    while (run < 60000 && toko->GetEndlessWinCount() < 1) {
      step();
      ++run;
    }
    const Player::GumoPlayerBase* defeated = PlayerAt(1);
    int frames = 0;
    while (frames < 3000 && PlayerAt(1) == defeated) {
      step();
      ++frames;
    }
    EXPECT_GT(audio.Voices(), 0u) << "the voices went to the device";
    SetMatchAudio(nullptr);
    toko->Kill();
    root = nullptr;
    Step();
    Step();
    return frames;
  };
  const int prompt = framesToTheSwap(0);
  const int late = framesToTheSwap(300);
  EXPECT_LT(prompt, 3000) << "the defeated opponent was never swapped";
  EXPECT_LT(prompt, 120) << "voices that end at once hold nothing up";
  EXPECT_GE(late, 300 - 60) << "the swap waited for the voice";
  EXPECT_LT(late, 3000);
  for (const std::string& pr : problems) ADD_FAILURE() << pr;
}

// The warning scores of the time challenge by target, and none for a target outside the table.
TEST(TimeChallengeWarningTable, ScoresByTarget) {
  const std::pair<u32, u32> cases[] = {{5000, 3000},     {9000, 4000},     {20000, 15000}, {40000, 30000},
                                       {100000, 90000}, {300000, 290000}, {10000000, 9990000}, {6000, 0}, {0, 0}};
  for (const auto& [target, warning] : cases) EXPECT_EQ(TimeChallengeWarningScore(target), warning) << target;
}

// The countdown of the displays: a time challenge (target 5000) starts its warning once the score
// reaches 3000 ("count_in", then "count_loop" on "count", "count_loop" on the target row) and
// ends it at the target ("end"); a score challenge's count pulses ("count") in its last ten
// seconds and ends ("end") at 0.
TEST_F(TokoSceneTest, ChallengeCountdownsWarnAndEnd) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  const uint32_t language = gumo::file::GetLanguage();
  struct Restore {
    uint32_t language;
    ~Restore() { gumo::file::SetLanguage(language); }
  } restore{language};
  // The warning in Japanese and in English (the displays' labels of each language).
  for (const auto& [shown, suffix] : {std::pair<uint32_t, std::string>{0, "_ja"}, {1, ""}}) {
    SCOPED_TRACE(shown);
    gumo::file::SetLanguage(shown);
    cGumoToko* toko = StartChallenge(kChallengeTime, 120, 5000);
    ASSERT_TRUE(RunUntil([&] { return toko->GetChallengeDisplay() != nullptr && toko->GetState() == Main::Base::kStatePlay; }, 3000));
    TokoDisp* disp = toko->GetChallengeDisplay();
    EXPECT_TRUE(disp->IsLayerShowing("count", "loop"));
    ASSERT_TRUE(RunUntil([&] { return disp->GetValue(5) >= 3000; }, 60 * 100)) << "score " << disp->GetValue(5);
    Step();
    Step();
    EXPECT_TRUE(disp->IsLayerShowing("count", "count_in") || disp->IsLayerShowing("count", "count_loop"));
    EXPECT_TRUE(disp->IsLayerShowing("list_02", "count_loop"));
    EXPECT_TRUE(disp->IsLayerShowing("bar_01", "count"));
    if (disp->GetValue(5) < 5000) {
      ASSERT_TRUE(RunUntil([&] { return disp->IsLayerShowing("count", "count_loop"); }, 30));
      Step(true);
      EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(Capture(), 960, 0, 960, 1080), 2), "time_challenge_warning" + suffix));
    }
    ASSERT_TRUE(RunUntil([&] { return disp->GetValue(5) >= 5000 || toko->GetState() != Main::Base::kStatePlay; }, 60 * 100));
    Step();
    EXPECT_TRUE(disp->IsLayerShowing("count", "end"));
    EXPECT_TRUE(disp->IsLayerShowing("bar_01", "loop"));
    toko->Kill();
    root = nullptr;
    Step();
    Step();
  }
  {
    cGumoToko* toko = StartChallenge(kChallengeScore, 30, 5000);
    ASSERT_TRUE(RunUntil([&] { return toko->GetChallengeDisplay() != nullptr && toko->GetState() == Main::Base::kStatePlay; }, 3000));
    TokoDisp* disp = toko->GetChallengeDisplay();
    Player::GumoPlayerBase* p = PlayerAt(0);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(RunUntil([&] { return p->GetFrame() >= 21 * 60; }, 60 * 40));
    Step();
    EXPECT_TRUE(disp->IsLayerShowing("count", "count")) << "under ten seconds";
    EXPECT_TRUE(disp->IsLayerShowing("bar_03", "count"));
    ASSERT_TRUE(RunUntil([&] { return disp->IsLayerShowing("count", "end"); }, 60 * 12));
    EXPECT_TRUE(disp->IsLayerShowing("bar_02", "loop"));
    toko->Kill();
    root = nullptr;
    Step();
    Step();
  }
  for (const std::string& pr : problems) ADD_FAILURE() << pr;
}

// The challenge background counts the level on past 99 with the steps beyond it: level 99 with
// 15 steps past is 114 (next milestone 120), and 21 steps past reach that milestone.
TEST_F(TokoSceneTest, ChallengeMilestonesCountTheLevelPastNinetyNine) {
  cGumoToko* toko = StartChallenge(kChallengeScore, 120, 99999999);
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStatePlay; }, 3000));
  const cTokoBG* bg = nullptr;
  std::vector<gumo::TaskBase*> tasks{toko};
  for (size_t i = 0; i < tasks.size() && bg == nullptr; ++i) {
    bg = dynamic_cast<const cTokoBG*>(tasks[i]);
    for (gumo::TaskBase* c = tasks[i]->FirstChild(); c != nullptr; c = c->NextSibling()) tasks.push_back(c);
  }
  ASSERT_NE(bg, nullptr);
  Field::GumoFieldBase* field = PlayerAt(0)->GetField();
  Step();
  ASSERT_EQ(bg->GetFlash().challengeState, 1);
  const int index = bg->GetFlash().backgroundIndex;
  field->SetLevel(99);
  field->SetSubLevel(15);
  Step();
  Step();
  EXPECT_EQ(bg->GetFlash().nextMark, 120);
  EXPECT_EQ(bg->GetFlash().backgroundIndex, index);
  field->SetSubLevel(21);
  Step();
  EXPECT_EQ(bg->GetFlash().backgroundIndex, (index + 1) % 3) << "the milestone at 120 fired";
  toko->Kill();
  root = nullptr;
  Step();
  for (const std::string& pr : problems) ADD_FAILURE() << pr;
}

// The music and sounds of a run: the match's second music (cue 15) for slot 2 like every match
// scene, the effect sets 12 and 21, and in an internet match set 19 as well (banks 8 and 3).
TEST_F(TokoSceneTest, ARunLoadsTheSecondMusicAndTheInternetSounds) {
  struct InternetLink final : MatchMenuLink {
    bool IsActive() const override { return true; }
    bool IsInternetMode() const override { return true; }
  };
  std::set<std::string> asked;
  gumo::SetSoundBankReader([&asked](const std::string& path, std::vector<uint8_t>*) {
    asked.insert(path);
    return false;
  });
  gumo::SetAudioEngineFactory([](int) { return gumo::audio::Engine::CreateWithoutDevice(48000); });
  gumo::SetAudioDeviceLister([] { return std::vector<gumo::audio::OutputDeviceInfo>{}; });
  gumo::CreateAudioManager();
  StyleOptionRecord* style = GetCurrentStyleOptionRecord();
  ASSERT_NE(style, nullptr);
  style->musicOn = 1;
  cGumoToko* toko = StartEndless(3);
  EXPECT_TRUE(RunUntil([&] { return toko->GetState() == Main::Base::kStatePlay; }, 3000));
  EXPECT_EQ(asked.count(gumo::sound::BgmPath(15)), 1u) << "the second music for slot 2";
  EXPECT_EQ(asked.count(gumo::sound::SeBankPath(8)), 0u) << "no internet sounds offline";
  for (bool internet : {false, true}) {
    InternetLink link;
    asked.clear();
    SetMatchMenuLink(internet ? &link : nullptr);
    toko->StartBgm();
    SetMatchMenuLink(nullptr);
    EXPECT_EQ(asked.count(gumo::sound::SeBankPath(8)) == 1, internet);
    EXPECT_EQ(asked.count(gumo::sound::SeBankPath(3)) == 1, internet);
  }
  toko->Kill();
  root = nullptr;
  Step();
  gumo::DestroyAudioManager();
  gumo::SetSoundBankReader(nullptr);
  gumo::SetAudioEngineFactory(nullptr);
  gumo::SetAudioDeviceLister(nullptr);
}

// The time challenge's gauge runs up to the score's share of the target at one frame a frame
// and waits there: half the target fills it to 50 over some fifty frames, not at once.
TEST_F(TokoSceneTest, TheTimeChallengeGaugeRunsUpToTheScore) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  cGumoToko* toko = StartChallenge(kChallengeTime, 120, 20000);
  ASSERT_TRUE(RunUntil([&] { return toko->GetChallengeDisplay() != nullptr && toko->GetState() == Main::Base::kStatePlay; }, 3000));
  TokoDisp* disp = toko->GetChallengeDisplay();
  Player::GumoPlayerBase* p = PlayerAt(0);
  ASSERT_NE(p, nullptr);
  Step();
  const float start = disp->GetGaugeFrame();
  ASSERT_GE(start, 0.0f);
  ASSERT_LT(start, 5.0f);
  p->GetScore()->SetScore(10000);
  Step();
  EXPECT_LT(disp->GetGaugeFrame(), 10.0f) << "the gauge does not jump";
  ASSERT_TRUE(RunUntil([&] { return disp->GetGaugeFrame() >= 49.0f; }, 120)) << disp->GetGaugeFrame();
  for (int f = 0; f < 30; ++f) Step();
  const float score = static_cast<float>(disp->GetValue(5));
  EXPECT_NEAR(disp->GetGaugeFrame(), score / 20000.0f * 100.0f, 1.0f) << "it waits at the score's share";
}

// The challenge clock after the play: a score challenge's player finishes at its time limit;
// when its field's end had begun (the death test hit while a shake held the knock-out back), the
// end frame F keeps running with the player's frame counter, so the time shown is F - E past the
// finish; otherwise F stays at the finish frame E.
TEST_F(TokoSceneTest, TheEndFrameRunsOnWhenTheFieldsEndHadBegun) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  for (const bool endBegun : {false, true}) {
    SCOPED_TRACE(endBegun);
    cGumoToko* toko = StartChallenge(kChallengeScore, 8, 99999999);
    ASSERT_TRUE(RunUntil([&] { return toko->GetChallengeDisplay() != nullptr && toko->GetState() == Main::Base::kStatePlay; }, 3000));
    TokoDisp* disp = toko->GetChallengeDisplay();
    Player::GumoPlayerBase* p = PlayerAt(0);
    ASSERT_NE(p, nullptr);
    Field::GumoFieldBase* field = p->GetField();
    ASSERT_NE(field, nullptr);
    if (endBegun) {
      // The death cell taken; the field's shake keeps the knock-out waiting.
      field->GetCell(3, 3)->kind = 6;
      ASSERT_TRUE(RunUntil([&] {
        field->StartFieldShake(64);
        return field->GetEndFlag() != 0;
      }, 60 * 10));
    }
    ASSERT_TRUE(RunUntil([&] {
      if (endBegun) field->StartFieldShake(64);
      return p->IsFinished();
    }, 60 * 12)) << "frame " << p->GetFrame();
    EXPECT_FALSE(p->IsOut());
    EXPECT_EQ(field->GetEndFlag() != 0, endBegun);
    const u32 finish = p->GetFinishFrame();
    for (int f = 0; f < 90; ++f) Step();
    const int past = disp->GetValue(13) * 3600 + disp->GetValue(14) * 60 + disp->GetValue(15) * 60 / 100;
    if (endBegun) {
      ASSERT_GT(p->GetFrame(), finish + 60);
      EXPECT_GE(past, static_cast<int>(p->GetFrame() - finish) - 2) << "frame " << p->GetFrame() << " finish " << finish;
    } else {
      EXPECT_EQ(past, 0);
    }
    toko->Kill();
    root = nullptr;
    Step();
    Step();
  }
}

// The display's values of the rule block's other challenge fields (no layout shows them): the
// levels to go to the level target, the lines to go to the line target, what is left of the second and third times, the third time
// raw, each clamped to its maximum.
TEST_F(TokoSceneTest, TheDisplayReadsTheRuleBlocksOtherChallengeValues) {
  ASSERT_TRUE(CreateSaveData());
  CreateFakeInput();
  cGumoToko* toko = StartChallenge(kChallengeScore, 120, 5000);
  ASSERT_TRUE(RunUntil([&] { return toko->GetChallengeDisplay() != nullptr && toko->GetState() == Main::Base::kStatePlay; }, 3000));
  TokoDisp* disp = toko->GetChallengeDisplay();
  Player::GumoPlayerBase* p = PlayerAt(0);
  ASSERT_NE(p, nullptr);
  Step();
  ASSERT_GT(p->GetFrame(), 0u);
  ASSERT_LT(p->GetFrame(), 2000u) << "early in the first minute";
  RuleBlock rules = p->GetRuleBlock();
  rules.challengeSpeedLevel = 30;
  rules.challengeTimes[1] = 3000;  // 50 minutes: 49 whole minutes left in the first minute
  rules.challengeTimeValue = 1234;  // 20 minutes 34 seconds
  rules.challengeTimes[0] = 1500;   // the line target: all 1500 to go (the rules clear no lines)
  p->SetRuleBlock(rules);
  p->GetField()->SetLevel(12);
  struct Case {
    int value;
    int expected;
  };
  const Case cases[] = {{3, 0},   {6, 12},  {7, 18},   {8, 0},  {9, 999}, {16, 49}, {27, 999}, {28, 20},
                        {31, 99}, {32, 0}};
  for (const Case& c : cases) EXPECT_EQ(disp->GetValue(c.value), c.expected) << "value " << c.value;
  rules.challengeSpeedLevel = 5;  // below the level: nothing to go
  rules.challengeTimes[1] = 0;    // passed: nothing left
  rules.challengeTimeValue = 0;
  rules.challengeTimes[0] = 0;    // no line target: no lines to go
  p->SetRuleBlock(rules);
  for (int value : {7, 9, 16, 17, 18, 27, 28, 29, 30, 31}) EXPECT_EQ(disp->GetValue(value), 0) << "value " << value;
}

TEST(TokoFlashMachine, EndlessFlashAndChallengeMilestones) {
  TokoFlash f;
  f.request = true;
  EXPECT_TRUE(f.StepEndless());
  int frames = 0;
  while (f.endlessState != 0 && frames < 100) {
    f.StepEndless();
    ++frames;
  }
  EXPECT_EQ(frames, 16 + 8 + 16) << "16 frames in, 8 held, 16 out";
  EXPECT_EQ(f.alpha, 0.0f);
  // Milestones at 10, 20, ..., 190 from level 0, none after.
  TokoFlash c;
  std::vector<int> fired;
  for (int level = 0; level <= 220; ++level) {
    for (int k = 0; k < 50; ++k)
      if (c.StepChallenge(true, level)) fired.push_back(level);
  }
  std::vector<int> expected;
  for (int m = 10; m <= 190; m += 10) expected.push_back(m);
  EXPECT_EQ(fired, expected);
}

}  // namespace
}  // namespace Gumo::Toko

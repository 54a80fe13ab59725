// Scenes 6 and 7 headless: an endless run against the opponent series with the user as an auto
// player, its record stored only on a strict improvement and written to the save file; a score
// challenge to its result window, ranking and name entry, with the record written to the save
// file; golden frames of the displays.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/player.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/toko/challenge_records.h"
#include "src/game/toko/challenge_result.h"
#include "src/game/toko/ranking_list.h"
#include "src/game/toko/ranking_result.h"
#include "src/game/toko/toko_displays.h"
#include "src/game/toko/toko_loader.h"
#include "src/game/toko/toko_root.h"
#include "src/system/core/random.h"
#include "src/system/file/archive.h"
#include "src/system/save/save_file.h"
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
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 3; }, 600));
  EXPECT_EQ(ranking->GetRank(), 0);
  Step();  // the cursor comes to the first letter
  // "C", "~", "A": down twice on the first letter, up once on the second (from "A" it wraps to
  // the last letter), right twice to the end mark, decide.
  PressKey(kKeyDown);
  PressKey(kKeyDown);
  PressKey(kKeyRight);
  PressKey(kKeyUp);
  PressKey(kKeyRight);
  PressKey(kKeyRight);
  PressKey(kKeyReturn);
  ASSERT_TRUE(RunUntil([&] { return ranking->GetState() == 4; }, 10));
  ASSERT_TRUE(RunUntil([&] { return toko->GetState() >= Main::Base::kStateNextRoundSync; }, 600));
  const u8 group = GetChallengeRecordGroup(static_cast<u16>(GetPlayerSetting(0)->HandicapLevel()));
  const ChallengeRecord r = ReadChallengeRecord(ChallengeList(GetAdditionalSaveRecord(), kChallengeScore, group, 0), 0);
  EXPECT_TRUE(r.Occupied());
  EXPECT_EQ(r.value, total);
  EXPECT_EQ(FormatChallengeName(r), "C~A");
  EXPECT_EQ(r.character, 3);
  EXPECT_EQ(GetRememberedName(), (std::array<u8, 3>{2, 68, 0}));
  // The block reached the save file.
  ASSERT_EQ(gumo::save::LoadSaveFile(), true);
  std::vector<u8> block(kAdditionalSaveSize);
  ASSERT_EQ(gumo::save::ReadSaveBlock(3, block.data(), static_cast<u32>(block.size())), gumo::save::kSaveOk);
  const ChallengeRecord saved = ReadChallengeRecord(ChallengeList(block.data(), kChallengeScore, group, 0), 0);
  EXPECT_EQ(saved.value, total);
  EXPECT_EQ(FormatChallengeName(saved), "C~A");
  for (const std::string& p : problems) ADD_FAILURE() << p;
  ResetChallengeMemory();
}

// The same seed and the same (automatic) inputs play the same challenge: the play's figures and
// its end frame come out equal, so a challenge played again gives the same result.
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

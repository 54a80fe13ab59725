// Cut-ins on a two-player classic match in play (fields standing still): a player's character
// cut-in is not replaced while it plays, the offsetting cut-in's admission rules, its gauge, and
// the finish's "in", two "loop"s and "out".
#include <gtest/gtest.h>

#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/field_panel.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/project.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/random.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class CutIns : public MatchViewFixture {
 protected:
  void SetUp() override {
    MatchViewFixture::SetUp();
    gumo::SysRandSetState(31337);
    StartVersus(1, 2, 2, 3);
    for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
    ASSERT_EQ(root->GetState(), 14u);
    cutIn = GetCutInObject();
    ASSERT_NE(cutIn, nullptr);
    for (u32 n = 0; n < 2; ++n) {
      players[n] = root->GetFieldPanel(n)->GetPlayer();
      players[n]->PauseField();
    }
  }

  // Frames until the player's character cut-in is gone (deleted once its animation ended).
  int CharacterCutInFrames(uint8_t player) {
    for (int f = 1; f < 400; ++f) {
      RunFrame(false);
      if (cutIn->GetCharacterCutIn(player) == nullptr) return f;
    }
    return -1;
  }

  // Raises the field's accumulated attack: a chain link of `chain` worth 30 garbage pieces.
  uint32_t AccumulateAttack(u32 player, u32 chain) {
    Field::GumoFieldBase* f = players[player]->GetField();
    players[player]->GetScore()->SetPending(30 * std::max<u32>(players[player]->GetTargetPoints(), 1));
    f->SetChainCount(chain);
    f->StartChainEffect();
    return f->GetAccumulatedAttack();
  }

  CutIn2P* cutIn = nullptr;
  Player::GumoPlayerBase* players[2] = {};
};

TEST_F(CutIns, ACharacterCutInIsNotReplacedWhileItPlays) {
  cutIn->PlayCharacterCutIn(0, 2, 5, 30);
  gumo::TideWalkScenePlayer* first = cutIn->GetCharacterCutIn(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetScene()->GetName(), "kime1");
  // The player's chain picture stands in the kind's placeholder.
  const int32_t placeholder = cutIn->GetProject() != nullptr
                                  ? cutIn->GetProject()->FindTextureIndex("dummy_cutin_chara_tex_2p_kime1")
                                  : -1;
  ASSERT_GE(placeholder, 0);
  ASSERT_NE(first->GetTextureOverrides(), nullptr);
  gumo::ResTex* pictures[cGumo2P::kPlayers];
  root->GetPlayerPictures(cGumo2P::PlayerPicture::kChainKind2, pictures);
  ASSERT_LT(static_cast<size_t>(placeholder), first->GetTextureOverrides()->entries.size());
  EXPECT_EQ(first->GetTextureOverrides()->entries[static_cast<size_t>(placeholder)].texture, pictures[0]);
  cutIn->PlayCharacterCutIn(0, 3, 5, 30);
  EXPECT_EQ(cutIn->GetCharacterCutIn(0), first) << "dropped while the first plays";
  cutIn->PlayCharacterCutIn(1, 4, 5, 30);
  ASSERT_NE(cutIn->GetCharacterCutIn(1), nullptr) << "the other player has its own";
  EXPECT_EQ(cutIn->GetCharacterCutIn(1)->GetScene()->GetName(), "kime3");
  // Kinds 0, 1 and 6 show nothing.
  for (uint8_t kind : {0, 1, 6}) cutIn->PlayCharacterCutIn(2, kind, 5, 30);
  EXPECT_GT(CharacterCutInFrames(0), 1);
  cutIn->PlayCharacterCutIn(0, 3, 5, 30);
  ASSERT_NE(cutIn->GetCharacterCutIn(0), nullptr);
  EXPECT_EQ(cutIn->GetCharacterCutIn(0)->GetScene()->GetName(), "kime2");
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(CutIns, CutInsTurnedOffShowNothingButOffsetsAreGranted) {
  root->GetMatchManager()->SetCutInEnabled(false);
  cutIn->PlayCharacterCutIn(0, 2, 5, 30);
  cutIn->PlayFeverCutIn(0);
  EXPECT_EQ(cutIn->GetCharacterCutIn(0), nullptr);
  EXPECT_EQ(cutIn->GetFeverCutIn(0), nullptr);
  ASSERT_GE(AccumulateAttack(0, 6), 12u);
  EXPECT_TRUE(cutIn->StartOffsetCutIn(0, 30));
  EXPECT_EQ(cutIn->GetOffsetTask(0), nullptr);
}

TEST_F(CutIns, OffsetCutInAdmission) {
  EXPECT_FALSE(cutIn->StartOffsetCutIn(0, 40)) << "no attack built up yet";
  ASSERT_GE(AccumulateAttack(0, 6), 12u);
  ASSERT_GE(AccumulateAttack(1, 6), 12u);
  EXPECT_FALSE(cutIn->StartOffsetCutIn(0, 17));
  EXPECT_TRUE(cutIn->StartOffsetCutIn(0, 18));
  auto* first = dynamic_cast<CutinSousaiTask2p*>(cutIn->GetOffsetTask(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPlayer(), 0);
  EXPECT_FALSE(cutIn->StartOffsetCutIn(0, 30)) << "the same player's cut-in runs";
  EXPECT_EQ(cutIn->GetOffsetTask(0), first);
  // While it runs, chain cut-ins of either player are suppressed; the counter of the offsetting
  // task itself is not.
  cutIn->PlayCharacterCutIn(1, 2, 5, 30);
  EXPECT_EQ(cutIn->GetCharacterCutIn(1), nullptr);
  first->OnAttackStateChanged(1);
  ASSERT_NE(cutIn->GetCharacterCutIn(0), nullptr);
  EXPECT_EQ(cutIn->GetCharacterCutIn(0)->GetScene()->GetName(), "hangeki");
  gumo::TaskHandle firstHandle(first);
  EXPECT_TRUE(cutIn->StartOffsetCutIn(1, 30)) << "another player's request replaces it";
  EXPECT_FALSE(firstHandle);
  ASSERT_NE(cutIn->GetOffsetTask(0), nullptr);
  EXPECT_EQ(dynamic_cast<CutinSousaiTask*>(cutIn->GetOffsetTask(0))->GetPlayer(), 1);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(CutIns, OffsetGaugeStaysInRangeAndEndsOnTheWinner) {
  ASSERT_GE(AccumulateAttack(0, 6), 12u);
  for (int f = 0; f < 90; ++f) RunFrame(false);  // the link's attack goes out (nothing to offset yet)
  ASSERT_GE(players[0]->GetField()->GetAccumulatedAttack(), 12u) << "the standing field ends no chain";
  players[0]->GetOjamaGaugeAt(0)->AddConfirmed(1, 40);  // player 0 has 40 pieces coming
  ASSERT_EQ(players[0]->GetPendingOjama(), 40u);
  ASSERT_TRUE(cutIn->StartOffsetCutIn(0, 40));
  auto* task = dynamic_cast<CutinSousaiTask*>(cutIn->GetOffsetTask(0));
  ASSERT_NE(task, nullptr);
  gumo::TaskHandle handle(task);
  for (int f = 0; f < 120 && task->GetStage() != 3; ++f) RunFrame(false);
  ASSERT_EQ(task->GetStage(), 3) << "past the intro";
  for (int f = 0; f < 200; ++f) {
    RunFrame(false);
    ASSERT_GE(task->GetShown(), 0.0f);
    ASSERT_LE(task->GetShown(), 1.0f);
  }
  // Nothing of the 40 was offset yet: the gauge heads for 0.2 + 0.6 * 0 (player 0 on the left).
  EXPECT_NEAR(task->GetTarget(), 0.2f, 1e-6f);
  EXPECT_NEAR(task->GetLength(), 0.2f, 0.02f);
  // Half of it offset: 0.2 + 0.6 * 0.5.
  players[0]->OffsetGarbage(20);
  RunFrame(false);
  EXPECT_NEAR(task->GetTarget(), 0.5f, 1e-6f);
  // At play speed 0 the length stops.
  root->GetMatchManager()->SetSpeed(0);
  const float held = task->GetLength();
  for (int f = 0; f < 10; ++f) RunFrame(false);
  EXPECT_EQ(task->GetLength(), held);
  root->GetMatchManager()->SetSpeed(1);
  task->OnFieldFinished();  // the offsetting player won the exchange
  EXPECT_EQ(task->GetStage(), 4);
  EXPECT_EQ(task->GetTarget(), 1.0f);
  for (int f = 0; f < 400 && handle; ++f) RunFrame(false);
  EXPECT_FALSE(handle) << "the win animation ended and the task with it";
}

TEST_F(CutIns, FinishPlaysInTwoLoopsAndOut) {
  cutIn->PlayStartCutIn();
  auto* finish = dynamic_cast<CutinFinishTask*>(cutIn->GetFinishTask());
  ASSERT_NE(finish, nullptr);
  gumo::TaskHandle handle(finish);
  const gumo::TideWalkLayerHandle layer = finish->GetScenePlayer()->GetLayer("finish");
  // The scene's "in", "loop" and "out" (assets/match/scene.txt): 30, 40 twice, 20 frames.
  std::vector<int> stageAt(4, -1);
  for (int f = 1; f <= 200 && handle; ++f) {
    RunFrame(false);
    const int stage = handle ? finish->GetStage() : 3;
    if (stageAt[stage] < 0) stageAt[stage] = f;
  }
  EXPECT_EQ(stageAt[1], 30);
  EXPECT_EQ(stageAt[2], 110);
  EXPECT_EQ(stageAt[3], 130);
  EXPECT_FALSE(handle);
}

// A player without a character (a set-up record with a negative id) gets neither the chain
// cut-in nor its voice; the other player's predicted chain shows its own.
class CharacterlessCutIns : public MatchViewFixture {};

TEST_F(CharacterlessCutIns, APlayerWithoutACharacterGetsNoChainCutIn) {
  gumo::SysRandSetState(31337);
  SetupVersusMatch(1, 2, 0);  // two persons: no CPU reads the missing character
  for (u32 n = 0; n < 2; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
  }
  GetPlayerSetting(1)->character = -1;
  root = new cGumo2P(nullptr, false);
  for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
  ASSERT_EQ(root->GetState(), 14u);
  CutIn2P* cutIn = GetCutInObject();
  ASSERT_NE(cutIn, nullptr);
  Player::GumoPlayerBase* players[2];
  for (u32 n = 0; n < 2; ++n) {
    players[n] = root->GetFieldPanel(n)->GetPlayer();
    players[n]->PauseField();
  }
  EXPECT_TRUE(players[0]->HasCharacter());
  EXPECT_FALSE(players[1]->HasCharacter());
  players[1]->GetField()->PlayChainCutIn(6, 6);  // a predicted six-chain: cut-in kind 3
  EXPECT_EQ(cutIn->GetCharacterCutIn(1), nullptr);
  players[0]->GetField()->PlayChainCutIn(6, 6);
  ASSERT_NE(cutIn->GetCharacterCutIn(0), nullptr);
  EXPECT_EQ(cutIn->GetCharacterCutIn(0)->GetScene()->GetName(), "kime2");
}

}  // namespace
}  // namespace Gumo::P2P::Testing

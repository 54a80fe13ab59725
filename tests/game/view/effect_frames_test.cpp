// Golden frames of the effects (Mesa's software rasteriser, shrunk to a quarter): the round-start
// call, a chain cut-in, the finish cut-in, and the fever gauge with a field in fever (the tunnel),
// in Japanese (the plain archives); the calls and the cut-in's word also in English ("_en").
// GUMO_UPDATE_GOLDENS=1 rewrites them; check every one by eye before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/game/rules/fever/fever_gauge.h"
#include "src/game/rules/fever/fever_player.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/cut_in.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class EffectFrames : public MatchViewFixture {
 protected:
  void Start(u32 rule) {
    gumo::SysRandSetState(60606);
    StartVersus(rule, 2, 2, 4);
  }
  // Runs to the round start's call and `frames` frames into it.
  void RunIntoCall(int frames) {
    for (int f = 0; f < 1500 && GetMatchEffect() == nullptr; ++f) RunFrame(false);
    Effect2P* effect = GetMatchEffect();
    ASSERT_NE(effect, nullptr);
    for (int f = 0; f < 1500 && effect->GetGameStartTask() == nullptr; ++f) RunFrame(false);
    ASSERT_NE(effect->GetGameStartTask(), nullptr);
    for (int f = 0; f < frames; ++f) RunFrame(f == frames - 1);
  }
  void RunToPlay() {
    for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
    ASSERT_EQ(root->GetState(), 14u);
    for (u32 n = 0; n < 2; ++n) root->GetFieldPanel(n)->GetPlayer()->PauseField();
  }
  void Expect(const char* golden) {
    const gumo::test::Image frame = Capture();
    // GUMO_DUMP_FRAMES=<folder>: the whole frame as well, to look at.
    if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/" + golden + ".png", frame);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(frame, 4), golden));
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
};

// The same frames with English words.
class EffectFramesEnglish : public EffectFrames {
 protected:
  void SetUp() override {
    language_ = gumo::file::GetLanguage();
    gumo::file::SetLanguage(1);
    EffectFrames::SetUp();
  }
  void TearDown() override {
    EffectFrames::TearDown();
    gumo::file::SetLanguage(language_);
  }
  u32 language_ = 0;
};

TEST_F(EffectFrames, RoundStartCall) {
  Start(1);
  RunIntoCall(70);  // both portraits in, "READY?" shown
  Expect("effects_round_start");
}

TEST_F(EffectFrames, ChainCutIn) {
  Start(1);
  RunToPlay();
  GetCutInObject()->PlayCharacterCutIn(0, 3, 5, 30);
  for (int f = 0; f < 20; ++f) RunFrame(f == 19);
  Expect("effects_chain_cut_in");
}

TEST_F(EffectFrames, FinishCutIn) {
  Start(1);
  RunToPlay();
  GetCutInObject()->PlayStartCutIn();
  for (int f = 0; f < 40; ++f) RunFrame(f == 39);
  Expect("effects_finish_cut_in");
}

TEST_F(EffectFrames, FeverGaugeAndTunnel) {
  Start(0);
  RunToPlay();
  auto* left = dynamic_cast<Player::FeverPlayer*>(root->GetFieldPanel(0)->GetPlayer());
  auto* right = dynamic_cast<Player::FeverPlayer*>(root->GetFieldPanel(1)->GetPlayer());
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  left->SetInFever(true);
  while (right->GetFeverGauge()->GetShownCount() < 5) right->GetFeverGauge()->AddShownCount();
  for (int f = 0; f < 24; ++f) RunFrame(f == 23);
  Expect("effects_fever");
}

// The fever rule's bigger pieces in both next-piece windows: a 2x2 block first and a group of
// three next after it, each inside its window's frame (the right window mirrors the left one).
TEST_F(EffectFrames, FeverNextWindowsHoldBigPieces) {
  Start(0);
  RunToPlay();
  Next::PairRecord block;
  block.kind = 0x400;  // four pieces, one colour: the 2x2 block
  for (u32& c : block.colour) c = 2;
  Next::PairRecord three;
  three.kind = 0x300;  // three pieces of one colour
  for (u32& c : three.colour) c = 4;
  for (u32 n = 0; n < 2; ++n) {
    Next::Normal* next = root->GetFieldPanel(n)->GetPlayer()->GetNext();
    ASSERT_NE(next, nullptr);
    next->SetPair(0, block);
    next->SetPair(1, three);
  }
  for (int f = 0; f < 3; ++f) RunFrame(f == 2);
  const gumo::test::Image frame = Capture();
  if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/effects_fever_next.png", frame);
  // Both windows (the left player's at x 676-832, the right one's at 1072-1228), at half size.
  EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(Crop(frame, 660, 100, 600, 360), 2), "effects_fever_next"));
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

TEST_F(EffectFramesEnglish, RoundStartCall) {
  Start(1);
  RunIntoCall(70);
  Expect("effects_round_start_en");
}

TEST_F(EffectFramesEnglish, ChainCutIn) {
  Start(1);
  RunToPlay();
  GetCutInObject()->PlayCharacterCutIn(0, 3, 5, 30);
  for (int f = 0; f < 20; ++f) RunFrame(f == 19);
  Expect("effects_chain_cut_in_en");
}

TEST_F(EffectFramesEnglish, FinishCutIn) {
  Start(1);
  RunToPlay();
  GetCutInObject()->PlayStartCutIn();
  for (int f = 0; f < 40; ++f) RunFrame(f == 39);
  Expect("effects_finish_cut_in_en");
}

}  // namespace
}  // namespace Gumo::P2P::Testing

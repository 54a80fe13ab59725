// Golden frames of the four-column view (three and four players; Mesa's software rasteriser,
// shrunk to a quarter): the round-start call with one portrait over each player's column, and
// the win and lose titles of a round's end, each inside its own field. In three-player frames
// the fourth column stays empty. GUMO_UPDATE_GOLDENS=1 rewrites them; check each one by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/game/rules/player/player.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/system/core/random.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

class FourColumnFrames : public MatchViewFixture, public ::testing::WithParamInterface<int> {
 protected:
  void Start() {
    gumo::SysRandSetState(60606);
    StartVersus(1, static_cast<u8>(GetParam()), static_cast<u8>(GetParam() - 1), 4);
  }
  std::string Name(const char* what) const { return std::string("view4p_") + what + "_" + std::to_string(GetParam()) + "p"; }
  void Expect(const std::string& golden) {
    const gumo::test::Image frame = Capture();
    if (const char* dir = std::getenv("GUMO_DUMP_FRAMES")) gumo::test::WritePng(std::string(dir) + "/" + golden + ".png", frame);
    EXPECT_TRUE(gumo::test::MatchesGolden(Shrink(frame, 4), golden));
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
};

TEST_P(FourColumnFrames, RoundStartCall) {
  Start();
  for (int f = 0; f < 1500 && GetMatchEffect() == nullptr; ++f) RunFrame(false);
  Effect2P* effect = GetMatchEffect();
  ASSERT_NE(effect, nullptr);
  for (int f = 0; f < 1500 && effect->GetGameStartTask() == nullptr; ++f) RunFrame(false);
  ASSERT_NE(effect->GetGameStartTask(), nullptr);
  for (int f = 0; f < 70; ++f) RunFrame(f == 69);  // every portrait in, "READY?" shown
  Expect(Name("round_start"));
}

// The round's end as the match shows it: the first player wins, every other one loses.
TEST_P(FourColumnFrames, ResultTitles) {
  Start();
  for (int f = 0; f < 1500 && root->GetState() != 14; ++f) RunFrame(false);
  ASSERT_EQ(root->GetState(), 14u);
  const int players = GetParam();
  for (int n = 0; n < players; ++n) root->GetFieldPanel(static_cast<u32>(n))->GetPlayer()->PauseField();
  Effect2P* effect = GetMatchEffect();
  ASSERT_NE(effect, nullptr);
  effect->PlayWinFont(0);
  for (int n = 1; n < players; ++n) effect->PlayLoseFont(static_cast<uint8_t>(n));
  for (int f = 0; f < 20; ++f) RunFrame(f == 19);
  Expect(Name("result"));
}

INSTANTIATE_TEST_SUITE_P(Players, FourColumnFrames, ::testing::Values(3, 4));

}  // namespace
}  // namespace Gumo::P2P::Testing

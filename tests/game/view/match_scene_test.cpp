// Scene 15 headless with the generated asset folder: two CPU players play whole matches.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/game/match/manager.h"
#include "src/graphic/graphic.h"
#include "tests/game/view/match_view_fixture.h"

namespace Gumo::P2P::Testing {
namespace {

using MatchScene = MatchViewFixture;

TEST_F(MatchScene, DumpFrames) {
  const char* dir = std::getenv("GUMO_DUMP_FRAMES");
  if (dir == nullptr) GTEST_SKIP();
  StartVersus(1, 2, 2);
  for (int f = 0; f < 1200; ++f) {
    RunFrame(true);
    if (f % 300 == 299) gumo::test::WritePng(std::string(dir) + "/frame" + std::to_string(f) + ".png", Capture());
  }
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace Gumo::P2P::Testing

// Scene 15 headless with the generated asset folder: two CPU players play whole matches.
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/game/match/manager.h"
#include "src/graphic/graphic.h"
#include "src/graphic/text/shared_font.h"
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

}  // namespace
}  // namespace Gumo::P2P::Testing

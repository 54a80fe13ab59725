// Scene 15 headless: the renderer on EGL (Mesa's software rasteriser), the file system over the
// build's generated asset folder, the task manager and the game-setting store, and the match
// scene root made as the scene table makes it. Frames run as the frame loop runs them: the task
// passes, then the draw of the registered layers into the 1920 x 1080 target.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/view/match_root.h"
#include "tests/graphic/png_image.h"

namespace Gumo::P2P::Testing {

class MatchViewFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets up a versus match of the rule with `cpus` CPU players out of `players` and creates the
  // scene root; a CPU level of 0-9 for the CPU players.
  void StartVersus(u32 rule, u8 players, u8 cpus, int cpuLevel = 5);
  // One frame: the task passes and, when drawing, the layers into the target.
  void RunFrame(bool draw = true);
  // Runs until the sequence reaches `state` (or frames run out); true when it did.
  bool RunUntilState(u32 state, int frames, bool draw = false);
  // The whole 1920 x 1080 target, and a picture of it shrunk by `factor` (box filter).
  gumo::test::Image Capture();
  static gumo::test::Image Shrink(const gumo::test::Image& image, int factor);
  static gumo::test::Image Crop(const gumo::test::Image& image, int x, int y, int w, int h);

  cGumo2P* root = nullptr;
  std::vector<std::string> problems;  // warnings and errors logged while the match ran
};

}  // namespace Gumo::P2P::Testing

// Scene 15 headless in a test (see headless_scene.h), with the frame captured as a picture and
// every warning and error logged while the match ran.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/game/match/feedback.h"
#include "tests/game/view/headless_scene.h"
#include "tests/graphic/png_image.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo {
class MessageManager;
}

namespace Gumo::P2P::Testing {

// Keeps the ids of the match's sound effects in the order they were played.
struct RecordingAudio final : IMatchAudio {
  u32 PlaySe(u32 id) override {
    sounds.push_back(id);
    return 1;
  }
  void PlayCharacterVoice(u32, u32, u32, bool) override {}
  bool IsVoicePlaying(u32) const override { return false; }
  void FadeBgmVolume(u32, u32, u32) override {}
  void PauseBgm(u32, bool) override {}
  void StartBgm(u32) override {}
  void StopBgm(u32, bool) override {}
  std::vector<u32> sounds;
};

class MatchViewFixture : public ::testing::Test {
 protected:
  gumo::testing::StubScenes stubScenes_;  // where the screens lead
  void SetUp() override;
  void TearDown() override;

  void StartVersus(u32 rule, u8 players, u8 cpus, int cpuLevel = 5) {
    root = scene_->StartVersus(rule, players, cpus, cpuLevel);
  }
  void RunFrame(bool draw = true) { scene_->RunFrame(draw); }
  // Runs frames until the match sequence is in the state (at most `frames`).
  bool RunUntilState(u32 state, int frames, bool draw = false);
  bool CreateLoadingScreen() { return scene_->CreateLoadingScreen(); }
  // The keyboard and pads of the test (see HeadlessScene::CreateFakeInput).
  gumo::input::FakeInputBackend* CreateFakeInput() { return scene_->CreateFakeInput(); }
  bool CreateSaveData() { return scene_->CreateSaveData(); }
  // Holds a key (a DirectInput code) for one frame, then one frame released.
  void PressKey(u8 code, bool draw = false);
  // Once the after-match (or pause) menu takes input: moves its cursor down onto the item and
  // decides it with the keyboard; false when the menu never offered it within `frames`.
  bool ChooseMenuItem(u32 item, int frames = 3000);
  // When the after-match menu takes input, leaves the match through it (keys, a few frames);
  // false while it does not.
  bool LeaveFromEndMenu();
  // Runs until the root has asked for its next scene (at most `frames`).
  bool RunUntilStopped(int frames, bool draw = false);
  // The whole 1920 x 1080 target as shown (opaque), and pictures cut from it.
  gumo::test::Image Capture();
  static gumo::test::Image Shrink(const gumo::test::Image& image, int factor);
  static gumo::test::Image Crop(const gumo::test::Image& image, int x, int y, int w, int h);
  // The pixels of two pictures of one size whose colour differs by more than 64 in some channel.
  static int DifferingPixels(const gumo::test::Image& a, const gumo::test::Image& b);
  // The characters a message box's writer has placed (empty for none).
  static std::u16string PlacedText(const gumo::MessageManager* box);

  cGumo2P* root = nullptr;
  std::vector<std::string> problems;

 private:
  std::unique_ptr<HeadlessScene> scene_;
  // The league record and the rest of the network save block as the test found them, put back
  // after it (a league test's record otherwise shows in the next test's local replay).
  std::vector<u8> networkRecord_;
};

}  // namespace Gumo::P2P::Testing

/*
 * Runs a headless match for the view tests and turns what it shows into values they can compare.
 * SetUp builds the scene and TearDown removes it, putting back the network save block and the log
 * sink, which outlive a single test. In between, the helpers advance the match frame by frame,
 * pressing fake keys and polling the sequence or the pause menu until it is ready. The picture
 * helpers read the offscreen target and reduce it for comparison.
 */
#include "tests/game/view/match_view_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "src/game/main/menu_codes.h"
#include "src/game/match/game_setting.h"
#include "src/game/view/pause_menu.h"
#include "src/graphic/graphic.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/text_writer.h"
#include "src/system/core/log.h"
#include "src/system/core/random.h"

namespace Gumo::P2P::Testing {

void MatchViewFixture::SetUp() {
  // Every test starts from the process-wide random word a fresh process has: a match recorded by
  // CPU players otherwise depends on what the tests before it drew or seeded.
  gumo::SysRandSetState(0);
  networkRecord_.assign(GetNetworkSaveRecord(), GetNetworkSaveRecord() + kNetworkSaveSize);
  // Installed before the scene is built, so warnings from its construction are collected too. The
  // lambda captures this, so TearDown has to remove it before the fixture dies.
  gumo::log::SetSink([this](gumo::log::Level level, const std::string& line) {
    if (level != gumo::log::Level::Info) problems.push_back(line);
  });
  scene_ = std::make_unique<HeadlessScene>();
  ASSERT_TRUE(scene_->Ready());
}

// The order matters: the scene goes while the sink still listens, and the save block is copied
// back last so that nothing the scene writes on its way out survives.
void MatchViewFixture::TearDown() {
  root = nullptr;
  scene_.reset();
  gumo::log::SetSink(nullptr);
  std::copy(networkRecord_.begin(), networkRecord_.end(), GetNetworkSaveRecord());
}

// The state is tested before each frame and once more after the last, so zero frames just tests it
// and a state reached on the final frame still counts.
bool MatchViewFixture::RunUntilState(u32 state, int frames, bool draw) {
  for (int f = 0; f < frames; ++f) {
    if (root->GetState() == state) return true;
    RunFrame(draw);
  }
  return root->GetState() == state;
}

// The released frame lets a following press of the same key count as a new one.
void MatchViewFixture::PressKey(u8 code, bool draw) {
  gumo::input::FakeInputBackend* in = CreateFakeInput();
  in->keys[code] = 0x80;
  RunFrame(draw);
  in->keys[code] = 0;
  RunFrame(draw);
}

// Waits up to `frames` undrawn frames for the menu; the key presses run further frames on top of
// that.
bool MatchViewFixture::ChooseMenuItem(u32 item, int frames) {
  constexpr u8 kKeyDown = 0xD0, kKeyReturn = 0x1C;
  CreateFakeInput();
  for (int f = 0; f < frames; ++f) {
    PauseMenu* menu = PauseMenu::Get();
    const PauseMenuTideWalkScenePlayer* player = menu != nullptr ? menu->GetMainPlayer() : nullptr;
    if (menu != nullptr && menu->IsOpen() && menu->GetState() == PauseMenu::kInput && player != nullptr &&
        player->GetPanelState() == PauseMenuTideWalkScenePlayer::kShown) {
      // At most one press per item, enough to go round the menu once: from the first item to the
      // third takes two presses. An item the menu lacks ends the loop and returns false.
      for (u32 k = 0; k < menu->GetItemCount() && menu->GetItemAt(menu->GetCursor()) != item; ++k) PressKey(kKeyDown);
      if (menu->GetItemAt(menu->GetCursor()) != item) return false;
      PressKey(kKeyReturn);
      return true;
    }
    RunFrame(false);
  }
  return false;
}

bool MatchViewFixture::LeaveFromEndMenu() {
  const PauseMenu* menu = PauseMenu::Get();
  const PauseMenuTideWalkScenePlayer* player = menu != nullptr ? menu->GetMainPlayer() : nullptr;
  if (menu == nullptr || !menu->IsOpen() || !menu->IsAfterMatchMenu() || menu->GetState() != PauseMenu::kInput ||
      player == nullptr || player->GetPanelState() != PauseMenuTideWalkScenePlayer::kShown) {
    return false;
  }
  // The checks above already found the menu ready, so one pass is enough.
  return ChooseMenuItem(Main::kItemLeave, 1);
}

bool MatchViewFixture::RunUntilStopped(int frames, bool draw) {
  return RunUntilState(Main::Base::kStopped, frames, draw);
}

gumo::test::Image MatchViewFixture::Capture() {
  gumo::Graphic* g = gumo::GetGraphic();
  // Draws still waiting in batches would be absent from the pixels read below.
  g->FlushBatches();
  gumo::test::Image img;
  img.width = 1920;
  img.height = 1080;
  gumo::gpu::Device* d = gumo::GetGraphicDevice();
  d->SetRenderTarget(g->OffscreenTarget());
  EXPECT_TRUE(d->ReadPixels({0, 0, 1920, 1080}, &img.rgba));
  // The target is shown opaque (the letterbox blit ignores its alpha).
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Averages factor x factor blocks, so factor 2 turns 1920 x 1080 into 960 x 540. Columns and rows
// left over by the division are dropped.
gumo::test::Image MatchViewFixture::Shrink(const gumo::test::Image& in, int factor) {
  gumo::test::Image out;
  out.width = in.width / factor;
  out.height = in.height / factor;
  out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int k = 0; k < 4; ++k) {
        int sum = 0;
        for (int dy = 0; dy < factor; ++dy)
          for (int dx = 0; dx < factor; ++dx)
            sum += in.rgba[((static_cast<size_t>(y) * factor + dy) * in.width + x * factor + dx) * 4 + k];
        // The mean is cut, not rounded: 10, 11, 11, 11 sum to 43 and give 10.
        out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + k] = static_cast<uint8_t>(sum / (factor * factor));
      }
  return out;
}

std::u16string MatchViewFixture::PlacedText(const gumo::MessageManager* box) {
  const gumo::TextWriter* w = box != nullptr ? box->Writer() : nullptr;
  std::u16string placed;
  if (w == nullptr) return placed;
  // In the writer's buffer each placed character follows its position code (0xF801, two operands).
  const char16_t* b = w->Buffer();
  for (size_t i = 0; i + 3 < w->UnitsUsed(); ++i) {
    if (b[i] != 0xF801) continue;
    // Steps over the code and its two operands onto the character, so an operand equal to 0xF801
    // is not read as a code.
    i += 3;
    if (b[i] < 0xF800 || b[i] > 0xF8FF) placed += b[i];
  }
  return placed;
}

// The rectangle must lie inside the picture, since the coordinates are not clipped.
gumo::test::Image MatchViewFixture::Crop(const gumo::test::Image& in, int x0, int y0, int w, int h) {
  gumo::test::Image out;
  out.width = w;
  out.height = h;
  out.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k)
        out.rgba[(static_cast<size_t>(y) * w + x) * 4 + k] =
            in.rgba[((static_cast<size_t>(y0) + y) * in.width + x0 + x) * 4 + k];
  return out;
}

int MatchViewFixture::DifferingPixels(const gumo::test::Image& a, const gumo::test::Image& b) {
  int differ = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a.rgba[i + k] - b.rgba[i + k]));
    // Judged by the largest channel difference, alpha left out: red 100 against 165 counts,
    // against 164 does not.
    differ += d > 64;
  }
  return differ;
}

}  // namespace Gumo::P2P::Testing

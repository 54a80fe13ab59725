#include "tests/game/view/match_view_fixture.h"

#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"

namespace Gumo::P2P::Testing {

void MatchViewFixture::SetUp() {
  gumo::log::SetSink([this](gumo::log::Level level, const std::string& line) {
    if (level != gumo::log::Level::Info) problems.push_back(line);
  });
  gumo::SetMainWindowHandle(nullptr);
  ASSERT_TRUE(gumo::CreateGraphicDevice(1920, 1080));
  gumo::SetFramePacer([] { return 1; });
  gumo::CreateGraphic();
  gumo::VramSystemInit(256);
  gumo::file::FileSystemInit();
  gumo::file::ResDatInit();
  gumo::TaskManager::Init();
  gumo::ResetDrawLayers();
  gumo::SceneSwitcher::Reset();
  SetMatchAudio(nullptr);
  InitGameSettingStore();
  ResetGameSaveRecord(GetGameSaveRecord());
  ResetGumo2ModeSetting();
  ResetFeverModeSetting();
}

void MatchViewFixture::TearDown() {
  root = nullptr;
  gumo::TaskManager::Term();
  gumo::ClearDrawLayerLists();
  gumo::file::ResDatTerm();
  gumo::file::FileSystemTerm();
  gumo::VramSystemShutdown();
  gumo::DestroyGraphic();
  gumo::ReleaseGraphicDevice();
  gumo::SetFramePacer(nullptr);
  gumo::SetScreenBrightness(0, 0);
  gumo::log::SetSink(nullptr);
}

void MatchViewFixture::StartVersus(u32 rule, u8 players, u8 cpus, int cpuLevel) {
  SetupVersusMatch(rule, players, cpus);
  for (u32 n = 0; n < players; ++n) {
    PlayerSettingRecord* r = GetPlayerSetting(n);
    r->flags = static_cast<u16>((r->flags & ~kFlagHandicapMask) | kNormalHandicap);
    if (r->IsCpu()) r->strength = static_cast<u16>(cpuLevel << 2);
  }
  root = new cGumo2P(nullptr, false);
}

void MatchViewFixture::RunFrame(bool draw) {
  gumo::TaskManager::Execute();
  gumo::Graphic* g = gumo::GetGraphic();
  if (draw && g != nullptr) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    gumo::DrawRegisteredLayers(0);
  }
  gumo::ClearDrawLayerLists();
  gumo::TaskManager::DeleteKilled();
}

bool MatchViewFixture::RunUntilState(u32 state, int frames, bool draw) {
  for (int f = 0; f < frames; ++f) {
    if (root->GetState() == state) return true;
    RunFrame(draw);
  }
  return root->GetState() == state;
}

gumo::test::Image MatchViewFixture::Capture() {
  gumo::Graphic* g = gumo::GetGraphic();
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
        out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + k] = static_cast<uint8_t>(sum / (factor * factor));
      }
  return out;
}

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

}  // namespace Gumo::P2P::Testing

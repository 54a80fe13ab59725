// Sprite drawing: frame time on the software rasteriser and CPU time of the draw pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/graphic/null_device.h"
#include "src/graphic/dds.h"
#include "src/graphic/graphic.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/platform/os/window/window.h"

namespace gumo {
namespace {

using bench::NullDevice;

std::unique_ptr<ResTex> SpriteTexture() {
  std::vector<uint8_t> px(64 * 64 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 31);
  auto d = std::make_shared<ResDat>();
  d->bytes = WriteDds(64, 64, gpu::Format::RGBA8, {px});
  d->id = 1;
  return ResTex::FromData(d);
}

std::vector<std::unique_ptr<Sprite>> MakeSprites(ResTex* tex, int n) {
  std::vector<std::unique_ptr<Sprite>> v;
  const float cell[6] = {0, 0, 32, 32, 16, 16};
  for (int i = 0; i < n; ++i) {
    auto s = std::make_unique<Sprite>(nullptr, tex);
    s->SetCell(cell);
    s->SetPosition({float((i * 37) % 1900), float((i * 53) % 1060)});
    s->SetRotation(static_cast<uint16_t>(i * 977));
    v.push_back(std::move(s));
  }
  return v;
}

void Setup(std::unique_ptr<gpu::Device> dev) {
  SetMainWindowHandle(nullptr);
  if (dev) CreateGraphicDeviceWith(std::move(dev));
  else CreateGraphicDevice(1920, 1080);
  SetFramePacer([] { return 1; });
  CreateGraphic();
}

void Teardown() {
  DestroyGraphic();
  ReleaseGraphicDevice();
  SetFramePacer(nullptr);
}

// CPU time of the draw pass: N sprites through the immediate-mode API into batches.
void BM_DrawPassCpu(benchmark::State& state) {
  Setup(std::make_unique<NullDevice>());
  auto tex = SpriteTexture();
  auto sprites = MakeSprites(tex.get(), static_cast<int>(state.range(0)));
  Graphic* g = GetGraphic();
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    for (auto& s : sprites) s->Draw();
    g->EndFrame(0);
  }
  state.counters["draw_calls"] = g->LastFrameStats().drawCalls;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  sprites.clear();
  tex.reset();
  Teardown();
}
BENCHMARK(BM_DrawPassCpu)->Arg(10000)->Unit(benchmark::kMillisecond);

// Whole frames on the software rasteriser (EGL, llvmpipe): draw, present, and wait for the
// picture (a one-pixel read), so the time is the frame's real cost.
void BM_SpriteFrameGl(benchmark::State& state) {
  Setup(nullptr);
  auto tex = SpriteTexture();
  auto sprites = MakeSprites(tex.get(), static_cast<int>(state.range(0)));
  Graphic* g = GetGraphic();
  std::vector<uint8_t> px;
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    for (auto& s : sprites) s->Draw();
    g->EndFrame(0);
    GetGraphicDevice()->SetRenderTarget(0);
    GetGraphicDevice()->ReadPixels({0, 0, 1, 1}, &px);
  }
  state.counters["sprites"] = static_cast<double>(state.range(0));
  sprites.clear();
  tex.reset();
  Teardown();
}
BENCHMARK(BM_SpriteFrameGl)
    ->Arg(0)->Arg(250)->Arg(500)->Arg(750)->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// The number of sprites whose whole frame (as BM_SpriteFrameGl draws it) still fits the
// 16.67 ms of one display frame: a bisection over the count, each step judged by the median of
// nine frames. Reported as the counter "sprites"; the time column is that of the search.
void BM_SpritesWithinFrameBudget(benchmark::State& state) {
  Setup(nullptr);
  auto tex = SpriteTexture();
  auto sprites = MakeSprites(tex.get(), 20000);
  Graphic* g = GetGraphic();
  std::vector<uint8_t> px;
  auto frameMs = [&](size_t n) {
    double t[9];
    for (double& ms : t) {
      auto t0 = std::chrono::steady_clock::now();
      g->BeginFrame();
      g->SelectScreen(0, true);
      for (size_t i = 0; i < n; ++i) sprites[i]->Draw();
      g->EndFrame(0);
      GetGraphicDevice()->SetRenderTarget(0);
      GetGraphicDevice()->ReadPixels({0, 0, 1, 1}, &px);
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::nth_element(t, t + 4, t + 9);
    return t[4];
  };
  size_t fits = 0;
  for (auto _ : state) {
    size_t lo = 0, hi = sprites.size();
    if (frameMs(0) > 1000.0 / 60.0) hi = 0;
    while (hi - lo > 25) {
      size_t mid = (lo + hi) / 2;
      if (frameMs(mid) <= 1000.0 / 60.0) lo = mid;
      else hi = mid;
    }
    fits = lo;
  }
  state.counters["sprites"] = static_cast<double>(fits);
  sprites.clear();
  tex.reset();
  Teardown();
}
BENCHMARK(BM_SpritesWithinFrameBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

// Whole frames on a window of the given client size (needs a display, for example a virtual
// one under xvfb-run): one full-screen quad drawn into the target, the letterboxed blit and the
// buffer swap, with no pacing. The frame rate the window can reach is 1000 / time.
void BM_WindowFrameGl(benchmark::State& state) {
  if (!os::HasDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  // One window for every size: it is made once and resized.
  static os::Window window;
  os::WindowDesc desc;
  desc.title = "bench";
  desc.width = static_cast<int>(state.range(0));
  desc.height = static_cast<int>(state.range(1));
  if (!window.IsOpen() && !window.Create(desc)) {
    state.SkipWithError("no window on the display");
    return;
  }
  if (window.IsHeadless()) {
    state.SkipWithError("the window is headless");
    return;
  }
  window.SetGeometry(0, 0, desc.width, desc.height);
  window.Show();
  SetMainWindowHandle(window.NativeHandle());
  CreateGraphicDevice(desc.width, desc.height);
  SetFramePacer([] { return 1; });
  CreateGraphic();
  Graphic* g = GetGraphic();
  std::vector<uint8_t> px;
  for (auto _ : state) {
    window.PumpEvents([](const os::WindowEvent&) {});
    g->BeginFrame();
    g->SelectScreen(0, true);
    g->SetTexture(nullptr);
    g->SetColor(0.2f, 0.6f, 0.3f);
    g->DrawRect(0, 0, 0, 1920, 1080);
    g->EndFrame(0);
    GetGraphicDevice()->SetRenderTarget(0);
    GetGraphicDevice()->ReadPixels({0, 0, 1, 1}, &px);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  Teardown();
  SetMainWindowHandle(nullptr);
}
BENCHMARK(BM_WindowFrameGl)
    ->Args({1280, 720})->Args({1920, 1080})->Args({1920, 1200})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace gumo

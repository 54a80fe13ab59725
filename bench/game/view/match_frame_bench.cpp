// A frame of a match of CPU players (arguments: the rule, 1 classic or 0 fever, and the player
// count: two in scene 15, four in the four-column scene 26; the generated asset folder; every
// effect of the match on): CPU time of the update (the task passes: the match sequence, the rules
// engine, the CPU searches, the views' per-frame work) and of the draw pass, on a device that
// draws nothing;
// and the whole frame on Mesa's software rasteriser (EGL), update plus draw plus waiting for the
// rasteriser to finish the frame, in a window of 1280x720 or 1920x1080 (the frame's target takes the
// window's size), with the overdraw: pixels written into the target per pixel of the target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/graphic/null_device.h"
#include "src/game/main/base.h"
#include "src/graphic/graphic.h"
#include "src/graphic/window_mapping.h"
#include "src/system/core/random.h"
#include "src/system/file/file.h"
#include "tests/game/view/headless_scene.h"

namespace Gumo::P2P::Testing {
namespace {

using Clock = std::chrono::steady_clock;

// A match in play: the scene is made and run to its play state; a match that ends is replaced.
class RunningMatch {
 public:
  RunningMatch(std::unique_ptr<gumo::gpu::Device> device, u32 rule, u8 players)
      : scene_(std::move(device)), rule_(rule), players_(players) {
    gumo::file::SetAssetRoot(GUMO_ASSET_ROOT);
    Start();
  }
  HeadlessScene& Scene() { return scene_; }
  void KeepPlaying() {
    if (root_ != nullptr && root_->GetState() != Main::Base::kStopped) return;
    if (root_ != nullptr) root_->Kill();
    scene_.EndFrame();
    Start();
  }

 private:
  void Start() {
    gumo::SysRandSetState(4242);
    root_ = scene_.StartVersus(rule_, players_, players_, 7);
    for (int f = 0; f < 400 && root_->GetState() != 14; ++f) scene_.RunFrame(false);
  }
  HeadlessScene scene_;
  u32 rule_;
  u8 players_;
  cGumo2P* root_ = nullptr;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_MatchFrameUpdate(benchmark::State& state) {
  RunningMatch match(std::make_unique<gumo::bench::NullDevice>(), static_cast<u32>(state.range(0)), static_cast<u8>(state.range(1)));
  for (auto _ : state) {
    match.KeepPlaying();
    const auto t0 = Clock::now();
    match.Scene().Update();
    state.SetIterationTime(Seconds(Clock::now() - t0));
    match.Scene().Draw();
    match.Scene().EndFrame();
  }
}
BENCHMARK(BM_MatchFrameUpdate)->Args({1, 2})->Args({0, 2})->Args({1, 4})->Args({0, 4})->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_MatchFrameDrawCpu(benchmark::State& state) {
  RunningMatch match(std::make_unique<gumo::bench::NullDevice>(), static_cast<u32>(state.range(0)), static_cast<u8>(state.range(1)));
  // The renderer's counts go on across the headless frames: each draw's share is taken apart.
  double calls = 0, vertices = 0, primitives = 0;
  for (auto _ : state) {
    match.KeepPlaying();
    match.Scene().Update();
    const gumo::FrameStats before = gumo::GetGraphic()->CurrentFrameStats();
    const auto t0 = Clock::now();
    match.Scene().Draw();
    state.SetIterationTime(Seconds(Clock::now() - t0));
    const gumo::FrameStats after = gumo::GetGraphic()->CurrentFrameStats();
    calls += after.drawCalls - before.drawCalls;
    vertices += after.vertices - before.vertices;
    primitives += after.primitives - before.primitives;
    match.Scene().EndFrame();
  }
  state.counters["draw_calls"] = benchmark::Counter(calls, benchmark::Counter::kAvgIterations);
  state.counters["vertices"] = benchmark::Counter(vertices, benchmark::Counter::kAvgIterations);
  state.counters["primitives"] = benchmark::Counter(primitives, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchFrameDrawCpu)->Args({1, 2})->Args({0, 2})->Args({1, 4})->Args({0, 4})->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The whole frame on the software rasteriser: the update, the draw handed to the driver, and the
// wait for the rasteriser's threads to finish the picture (the work a GPU would do). The third
// argument is the window's height (16:9); the target follows the window as it does in the game.
// The overdraw counts the samples the draw writes into the target (the clear and the copy to the
// window are not draws), divided by the target's pixels.
void BM_MatchFrameLlvmpipe(benchmark::State& state) {
  RunningMatch match(nullptr, static_cast<u32>(state.range(0)), static_cast<u8>(state.range(1)));
  gumo::GraphicsConfig config = gumo::GetGraphicsConfig();
  config.Height = static_cast<uint32_t>(state.range(2));
  config.Width = config.Height * 16 / 9;
  config.FullScreen = 0;
  gumo::ApplyGraphicsConfig(&config);
  gumo::Graphic* g = gumo::GetGraphic();
  g->SetTargetFollowsWindow(true);
  gumo::gpu::Device* device = gumo::GetGraphicDevice();
  std::vector<uint8_t> pixel;
  double update = 0, submit = 0, raster = 0, written = 0;
  bool counted = true;
  for (auto _ : state) {
    match.KeepPlaying();
    const auto t0 = Clock::now();
    match.Scene().Update();
    const auto t1 = Clock::now();
    const bool counting = device->BeginSampleCount();
    match.Scene().Draw();
    const auto t2 = Clock::now();
    device->ReadPixels({0, 0, 1, 1}, &pixel);
    const auto t3 = Clock::now();
    uint64_t samples = 0;
    counted = counted && counting && device->EndSampleCount(&samples);
    written += static_cast<double>(samples);
    state.SetIterationTime(Seconds(t3 - t0));
    update += Seconds(t1 - t0);
    submit += Seconds(t2 - t1);
    raster += Seconds(t3 - t2);
    match.Scene().EndFrame();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["update_ms"] = update * 1e3 / n;
  state.counters["draw_submit_ms"] = submit * 1e3 / n;
  state.counters["raster_wait_ms"] = raster * 1e3 / n;
  state.counters["target_w"] = g->TargetWidth();
  state.counters["target_h"] = g->TargetHeight();
  if (counted) state.counters["overdraw"] = written / n / (double(g->TargetWidth()) * g->TargetHeight());
}
BENCHMARK(BM_MatchFrameLlvmpipe)
    ->ArgsProduct({{1, 0}, {2, 4}, {720, 1080}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
}  // namespace Gumo::P2P::Testing

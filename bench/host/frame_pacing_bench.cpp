// Frame pacing of an idle frame loop: the period between frame starts over 600 frames, against
// the 16.67 ms target of 60 fps. Runs the real loop and pacer on the real clock; the window and
// renderer are idle stand-ins, so the figures show the pacer and the sleeps alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "src/platform/os/time.h"
#include "host/fps.h"
#include "host/frame_loop.h"

namespace {

using namespace gumo;

class IdleWindow final : public host::WindowPort {
public:
    void PumpEvents(const std::function<void(const os::WindowEvent&)>&) override {}
    void PostQuit() override {}
    void GetClientSize(int* w, int* h) const override { *w = 1280, *h = 720; }
    void GetPosition(int* x, int* y) const override { *x = 0, *y = 0; }
    void Minimize() override {}
};

class IdleRenderer final : public host::FrameRenderer {
public:
    bool Init(void*, int, int) override { return true; }
    void Shutdown() override {}
    void Lock() override {}
    void Unlock() override {}
    void SetFramePacer(std::function<int()> pacer) override { pacer_ = std::move(pacer); }
    bool PresentScene() override {
        bool b = begun_;
        begun_ = false;
        if (b && pacer_) pacer_();
        return b;
    }
    void BeginScene() override { begun_ = true; }
    void ApplyGraphicsConfig(const host::GraphicsConfig&, bool) override {}
    void AdvanceFrameCounter() override {}

private:
    std::function<int()> pacer_;
    bool begun_ = false;
};

class MemorySettings final : public host::SettingsPort {
public:
    host::GraphicsConfig GetGraphicsConfig() override { return config_; }
    void SetGraphicsConfig(const host::GraphicsConfig& c) override { config_ = c; }

private:
    host::GraphicsConfig config_;
};

void BM_IdleLoopFramePeriod(benchmark::State& state) {
    const int frames = 600;
    std::vector<double> periods;
    for (auto _ : state) {
        IdleWindow window;
        IdleRenderer renderer;
        MemorySettings settings;
        host::FrameServices services;
        host::FrameLoop loop(window, renderer, settings, services, fps::SystemClock());
        loop.RunFrame();  // the first frame presents nothing and does not wait
        loop.RunFrame();
        uint64_t last = os::GetTickTimeUs();
        periods.clear();
        for (int i = 0; i < frames; ++i) {
            loop.RunFrame();
            uint64_t now = os::GetTickTimeUs();
            periods.push_back((now - last) / 1000.0);
            last = now;
        }
    }
    double sum = 0;
    for (double p : periods) sum += p;
    double mean = sum / periods.size();
    state.counters["frames"] = frames;
    state.counters["mean_ms"] = mean;
    state.counters["worst_ms"] = *std::max_element(periods.begin(), periods.end());
    state.counters["best_ms"] = *std::min_element(periods.begin(), periods.end());
    state.counters["target_ms"] = 1000.0 / 60.0;
    state.counters["fps"] = 1000.0 / mean;
}
BENCHMARK(BM_IdleLoopFramePeriod)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

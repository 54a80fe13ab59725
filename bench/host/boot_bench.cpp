// Boot time to the first title frame: the whole program's start (services, boot tasks, save data,
// attention, logo, auto-save notice) until the title's first frame is drawn, on the real renderer
// (headless EGL) and the real save folder.
//
// The game's own waits (the logo's 1000 ms, the frame-counted holds and fades) run on a virtual
// clock that moves one 60 fps period a frame. So the wall time is the work the road costs (here
// mostly the software rasteriser drawing every frame), and "frames" (with "player_s", frames at
// 60 fps) what a player waits on a machine that keeps 60 fps; "boot_ms" and "boot_frames" the part
// until the first scene (the boot tasks with the save data's load or creation). Two cases: the
// first start (no save file: the boot writes data.bin) and a later start (it loads it). A third
// case runs on to the attract demo's match and reports the peak resident memory of every scene.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/fps.h"
#include "host/host.h"
#include "host/renderer_adapter.h"
#include "host/settings_binding.h"
#include "src/platform/os/window/window.h"
#include "src/platform/store/store.h"
#include "src/system/core/heap.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/save/save_io.h"

namespace {

using namespace gumo;
using Steady = std::chrono::steady_clock;

// Time that passes only by the pacer's sleeps: each frame takes exactly the 60 fps period, however
// long its work took, and nothing really sleeps.
class VirtualClock final : public fps::Clock {
public:
    uint64_t NowMs() override { return slept_; }
    void SleepMs(uint32_t ms) override { slept_ += ms; }

private:
    uint64_t slept_ = 0;
};

// Ends the loop in the iteration after the title's first frame was drawn (or, with stopAtTitle
// off, runs on until the frame limit).
std::function<void()> frameHook;  // run every 30 frames when set

class TitleWatchWindow final : public host::WindowPort {
public:
    explicit TitleWatchWindow(os::Window& window) : window_(window) {}
    void PumpEvents(const std::function<void(const os::WindowEvent&)>& onEvent) override {
        ++pumps;
        if (frameHook && pumps % 30 == 0) frameHook();
        if (stopAtTitle && titleEntered && !done) {
            done = true;
            end = Steady::now();
        }
        if (done) onEvent({os::WindowEventType::Quit});
        window_.PumpEvents([&](const os::WindowEvent& e) {
            if (e.type != os::WindowEventType::Quit) onEvent(e);
        });
    }
    // The frame limit: the next pump ends the loop.
    void PostQuit() override {
        if (!done) end = Steady::now();
        done = true;
    }
    void GetClientSize(int* w, int* h) const override { window_.GetClientSize(w, h); }
    void GetPosition(int* x, int* y) const override { window_.GetPosition(x, y); }
    void Minimize() override {}
    bool stopAtTitle = true;
    bool titleEntered = false;
    bool done = false;
    uint64_t pumps = 0;  // one a frame
    Steady::time_point end;

private:
    os::Window& window_;
};

// The generated asset folder of this build, whatever the working folder: without it every scene
// runs on with empty pictures and the times and memory figures would measure nothing.
bool UseBuildAssets() {
    file::SetAssetRoot(GUMO_ASSET_ROOT);
    return std::filesystem::is_directory(GUMO_ASSET_ROOT);
}

struct Program {
    os::Window window;
    std::unique_ptr<host::FrameRenderer> renderer;
    bool ok = false;
    bool assets = UseBuildAssets();
    Program() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        os::WindowDesc desc;
        desc.title = host::kWindowTitle;
        desc.width = 1280;
        desc.height = 720;
        if (!window.Create(desc)) return;
        renderer = host::CreateFrameRenderer(window);
        int w = 0, h = 0;
        window.GetClientSize(&w, &h);
        ok = renderer->Init(window.NativeHandle(), w, h);
    }
};

Program& TheProgram() {
    static Program program;
    return program;
}

struct Run {
    bool ok = false;
    double seconds = 0;
    uint64_t frames = 0;      // frames run, the title's first frame the last but one
    double bootSeconds = 0;   // until the first scene was entered: the boot tasks and the save data
    uint64_t bootFrames = 0;
};

// One start of the program in the save folder under dir, until the title's first frame.
Run RunToTitle(Program& program, const std::string& dir) {
    std::filesystem::create_directories(dir);
    store::SteamStartup();
    save::SetSaveFolder(dir + "/GumoGumoTarvexium/");
    host::BindSettingsSources();
    host::ConfigSettings settings;
    TitleWatchWindow window(program.window);
    VirtualClock clock;
    auto services = host::CreateHostServices();
    Run run;
    const Steady::time_point start = Steady::now();
    log::SetSink([&](log::Level, const std::string& line) {
        constexpr const char* kEnded = "host: frame loop ended after ";
        if (line.rfind(kEnded, 0) == 0) run.frames = std::strtoull(line.c_str() + std::strlen(kEnded), nullptr, 10);
        if (line == "scene 3 (title)") window.titleEntered = true;
        if (line == "scene 1 (attention)") {
            run.bootFrames = window.pumps;
            run.bootSeconds = std::chrono::duration<double>(Steady::now() - start).count();
        }
    });
    host::RunApplication("", host::HostPorts{&window, program.renderer.get(), &settings, services.get(), &clock}, 20000);
    log::SetSink(nullptr);
    run.ok = window.done;
    run.seconds = std::chrono::duration<double>(window.end - start).count();
    return run;
}

void BootToTitle(benchmark::State& state, bool saveFileExists) {
    Program& program = TheProgram();
    if (!program.ok) {
        state.SkipWithError("no headless renderer");
        return;
    }
    if (!program.assets) {
        state.SkipWithError("no asset folder at " GUMO_ASSET_ROOT " (build the gumo_assets target)");
        return;
    }
    const std::string dir = "/tmp/gumo_boot_bench";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    std::filesystem::remove_all(dir);
    if (saveFileExists && !RunToTitle(program, dir).ok) {
        state.SkipWithError("the title was not reached");
        return;
    }
    uint64_t frames = 0, bootFrames = 0;
    double bootSeconds = 0;
    for (auto _ : state) {
        if (!saveFileExists) std::filesystem::remove_all(dir);
        const Run run = RunToTitle(program, dir);
        if (!run.ok) {
            state.SkipWithError("the title was not reached");
            break;
        }
        state.SetIterationTime(run.seconds);
        frames = run.frames;
        bootFrames = run.bootFrames;
        bootSeconds += run.bootSeconds;
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["boot_frames"] = static_cast<double>(bootFrames);
    state.counters["boot_ms"] = bootSeconds * 1000.0 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["player_s"] = static_cast<double>(frames) / 60.0;
    std::filesystem::remove_all(dir);
}

// The process's peak resident set since the last reset, in MiB (VmHWM), and a reset of it.
double PeakResidentMib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtod(line + 6, nullptr);
    }
    std::fclose(f);
    return kib / 1024.0;
}
void ResetPeakResident() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return;
    std::fputs("5", f);
    std::fclose(f);
}

// What holds the memory now, by kind, in MiB:
// - "gl_library": resident pages of the GL driver's code and data files (llvmpipe, LLVM);
// - "archives": archive files held whole (opened, kept for the game, or cached after release);
// - "own_heap": resident pages of the program's own heap arenas (the game's objects);
// - "c_heap": the rest of the anonymous memory (the C allocator's heap and mappings) without the
//   archives: mostly the GL driver's textures, render targets, compiled shaders and command
//   buffers, and the libraries' own data;
// - "other": the rest of the resident set (program code, other libraries, shared memory).
struct Holders {
    double glLibrary = 0, archives = 0, ownHeap = 0, cHeap = 0, other = 0, resident = 0;
};
Holders MeasureHolders() {
    constexpr double kMib = 1024.0 * 1024.0;
    Holders h;
    // A block of the program's own heap shows which mapping its arenas are.
    const auto probe = std::make_unique<char>();
    const uintptr_t ownBlock = SysMemUsesSystemAllocator() ? 0 : reinterpret_cast<uintptr_t>(probe.get());
    if (FILE* f = std::fopen("/proc/self/smaps", "r")) {
        char line[512];
        bool gl = false, own = false, anon = false;
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned long lo = 0, hi = 0;
            char dash = 0;
            if (std::sscanf(line, "%lx%c%lx ", &lo, &dash, &hi) == 3 && dash == '-') {
                gl = std::strstr(line, "dri.so") != nullptr || std::strstr(line, "libLLVM") != nullptr ||
                     std::strstr(line, "libgallium") != nullptr;
                own = ownBlock >= lo && ownBlock < hi;
                // No file name after the inode: an anonymous mapping ([heap], [stack] and the like
                // have a bracketed name).
                int fields = 0;
                for (const char* c = line; *c != '\0' && *c != '\n';) {
                    while (*c == ' ') ++c;
                    if (*c == '\0' || *c == '\n') break;
                    ++fields;
                    while (*c != ' ' && *c != '\0' && *c != '\n') ++c;
                }
                anon = !own && (fields == 5 || std::strstr(line, "[heap]") != nullptr);
            } else if (std::strncmp(line, "Rss:", 4) == 0) {
                const double mib = std::strtod(line + 4, nullptr) / 1024.0;
                h.resident += mib;
                if (gl) h.glLibrary += mib;
                if (own) h.ownHeap += mib;
                if (anon) h.cHeap += mib;
            }
        }
        std::fclose(f);
    }
    const file::ArchiveMemory a = file::GetArchiveMemory();
    h.archives = static_cast<double>(a.referenced + a.kept + a.cached) / kMib;
    h.cHeap = std::max(0.0, h.cHeap - h.archives);
    h.other = std::max(0.0, h.resident - h.glLibrary - h.archives - h.ownHeap - h.cHeap);
    return h;
}

// Peak resident memory per scene on the road a player meets first: boot, title, and (after the
// title's idle time) the attract demo's match, 3000 frames in all, in the game's own headless
// set-up (one EGL context, the frame's 1920x1080 target, here shown on a 1280x720 back buffer).
// Each scene's peak is taken while it runs (the kernel's peak is reset at every scene change), so
// a scene that keeps what an earlier one loaded shows it. Counters: "<scene number>_<name>_MiB"
// per scene and "peak_MiB" over the whole road; the limit is 256 MiB in any scene.
//
// The virtual clock never sleeps, so the program runs as far ahead of the software rasteriser as
// the device lets it. The device's headless present waits for the frame before it, as a window's
// swap does, so here as in the game at most two frames are in flight and the figure is the game's
// own at the same point (both 213-224 MiB in the match). When a headless present only flushed,
// the driver queued frame after frame with their binned commands whenever the program ran ahead,
// which this case always did: it reported 227-269 MiB, the more the busier the machine, while the
// game, whose clock sleeps when it is early, mostly kept up. The driver starts one rasteriser
// thread per processor the process may use (LP_NUM_THREADS sets the count); the match's peak
// moves by a few MiB from run to run.
void BM_BootToDemoMatch_PeakMemory(benchmark::State& state) {
    Program& program = TheProgram();
    if (!program.ok) {
        state.SkipWithError("no headless renderer");
        return;
    }
    if (!program.assets) {
        state.SkipWithError("no asset folder at " GUMO_ASSET_ROOT " (build the gumo_assets target)");
        return;
    }
    const std::string dir = "/tmp/gumo_boot_bench_memory";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    std::map<std::string, double> peaks;
    double overall = 0;
    std::string peakScene;
    Holders largest;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store::SteamStartup();
        save::SetSaveFolder(dir + "/GumoGumoTarvexium/");
        host::BindSettingsSources();
        host::ConfigSettings settings;
        TitleWatchWindow window(program.window);
        window.stopAtTitle = false;
        VirtualClock clock;
        auto services = host::CreateHostServices();
        std::string scene = "boot";
        ResetPeakResident();
        auto closeScene = [&] {
            const double peak = PeakResidentMib();
            double& kept = peaks[scene];
            kept = std::max(kept, peak);
            if (peak > overall) {
                overall = peak;
                peakScene = scene;
            }
            ResetPeakResident();
        };
        // The holders are sampled every 30 frames; the sample with the largest resident set of
        // the road names them.
        frameHook = [&] {
            const Holders now = MeasureHolders();
            if (now.resident > largest.resident) largest = now;
        };
        const Steady::time_point start = Steady::now();
        log::SetSink([&](log::Level, const std::string& line) {
            if (line.rfind("scene ", 0) != 0) return;
            closeScene();
            // "scene 15 (battle 2P)" -> "15_battle_2P"
            scene.clear();
            for (char c : line.substr(6)) {
                if (c == '(' || c == ')') continue;
                scene += c == ' ' ? '_' : c;
            }
        });
        host::RunApplication("", host::HostPorts{&window, program.renderer.get(), &settings, services.get(), &clock}, 3000);
        log::SetSink(nullptr);
        closeScene();
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
    }
    for (const auto& [name, mib] : peaks) state.counters[name + "_MiB"] = mib;
    state.counters["peak_MiB"] = overall;
    state.counters["at_largest_resident_MiB"] = largest.resident;
    state.counters["at_largest_gl_library_MiB"] = largest.glLibrary;
    state.counters["at_largest_archives_MiB"] = largest.archives;
    state.counters["at_largest_own_heap_MiB"] = largest.ownHeap;
    state.counters["at_largest_c_heap_MiB"] = largest.cHeap;
    state.counters["at_largest_other_MiB"] = largest.other;
    std::fprintf(stderr, "largest resident set %.1f MiB (peak scene %s): GL library %.1f, archives %.1f, own heap %.1f, "
                 "C heap (GL textures, targets, buffers) %.1f, other %.1f\n",
                 largest.resident, peakScene.c_str(), largest.glLibrary, largest.archives, largest.ownHeap, largest.cHeap,
                 largest.other);
    frameHook = nullptr;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BootToDemoMatch_PeakMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BootToTitle_FirstStart(benchmark::State& state) { BootToTitle(state, false); }
void BM_BootToTitle_SaveFileExists(benchmark::State& state) { BootToTitle(state, true); }

BENCHMARK(BM_BootToTitle_FirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BootToTitle_SaveFileExists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

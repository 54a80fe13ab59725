// UI runtime costs: one frame's update of a generated scene (300 casts, 1,000 keyframe tracks),
// cloning it (what a scene player does when it starts), and loading its file.
#include <benchmark/benchmark.h>

#include "src/graphic/tidewalk/project.h"
#include "src/system/core/log.h"
#include "tools/uibuild/uibuild.h"

namespace {

using namespace gumo::uibuild;

// 20 groups of one parent and 14 children; 1,000 tracks spread over the casts (parents get
// position and alpha, children position, rotation, scale and colour tracks), each with 4-8 keys.
std::vector<uint8_t> GeneratedScene(int casts, int tracks, uint32_t interp) {
  ProjectDesc p;
  p.scenes.emplace_back();
  SceneDesc& s = p.scenes.back();
  s.name = "bench";
  s.layers.emplace_back();
  LayerDesc& l = s.layers.back();
  l.name = "main";
  for (int i = 0; i < casts; ++i) {
    CastDesc c;
    c.name = "c" + std::to_string(i);
    if (i % 15 != 0) c.parent = "c" + std::to_string(i - i % 15);
    c.pos[0] = float(i % 15) * 10;
    c.pos[1] = float(i / 15) * 10;
    l.casts.push_back(c);
  }
  AnimationDesc a;
  a.name = "loop";
  a.end = 240;
  a.loop = true;
  const uint16_t codes[] = {0, 1, 5, 6, 7, 24, 9};
  for (int i = 0; i < casts; ++i) a.motions.push_back({"c" + std::to_string(i), {}});
  for (int t = 0; t < tracks; ++t) {
    MotionDesc& m = a.motions[size_t(t % casts)];
    TrackDesc td;
    td.code = codes[size_t(t / casts) % 7];
    td.type = td.code == 5 ? 4 : td.code == 9 ? 5 : 1;
    td.interp = td.code == 9 ? 1 : interp;
    int keys = 4 + t % 5;
    for (int k = 0; k < keys; ++k) {
      KeyDesc kd;
      kd.frame = k * 240 / (keys - 1);
      kd.value = (k % 2) ? 1.0 : 0.5;
      kd.bits = (k % 2) ? 0xFFFFFFFF : 0x80808080;
      td.keys.push_back(kd);
    }
    m.tracks.push_back(td);
  }
  l.animations.push_back(a);
  std::string error;
  return WriteProject(p, &error);
}

void BM_UpdateFrame(benchmark::State& state) {
  std::vector<uint8_t> bytes = GeneratedScene(300, 1000, uint32_t(state.range(0)));
  TideWalk::ProjectRef project = TideWalk::LoadProjectFromMemory(bytes.data(), bytes.size(), false);
  TideWalk::SceneRef scene = TideWalk::Scene::Clone(project->Scenes()[0]);
  for (auto _ : state) {
    scene->Update(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["casts"] = 300;
  state.counters["tracks"] = 1000;
}
// Argument: interpolation of the numeric tracks (1 linear, 2 Hermite).
BENCHMARK(BM_UpdateFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CloneScene(benchmark::State& state) {
  std::vector<uint8_t> bytes = GeneratedScene(int(state.range(0)), 1000, 1);
  TideWalk::ProjectRef project = TideWalk::LoadProjectFromMemory(bytes.data(), bytes.size(), false);
  for (auto _ : state) {
    TideWalk::SceneRef clone = TideWalk::Scene::Clone(project->Scenes()[0]);
    benchmark::DoNotOptimize(clone.get());
  }
}
BENCHMARK(BM_CloneScene)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_LoadProject(benchmark::State& state) {
  std::vector<uint8_t> bytes = GeneratedScene(300, 1000, 1);
  for (auto _ : state) {
    TideWalk::ProjectRef p = TideWalk::LoadProjectFromMemory(bytes.data(), bytes.size(), false);
    benchmark::DoNotOptimize(p.get());
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMicrosecond);

}  // namespace

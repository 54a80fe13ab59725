// A scene player's frame on the game side: the update (animation, transforms, cell builds) and
// the draw (cells through the draw interface and the renderer's batches) of a 300-cast menu-like
// scene, on a null graphics device, so only CPU time is measured.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/graphic/null_device.h"
#include "src/graphic/dds.h"
#include "src/graphic/graphic.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/resdat.h"
#include "tools/uibuild/uibuild.h"

namespace gumo {
namespace {

// 20 groups of 15 casts: an anchor, a nine-slice panel, a text cast of 12 characters, 11 image
// casts cut from one texture (two of them additive) and a hit box; every group moves and fades,
// its images hop and change cells.
std::string SceneText() {
  std::string t =
      "texture a size 64 64\npaint fill ff8040ff\ncrop 0 0 0.5 0.5\ncrop 0.5 0 1 0.5\ncrop 0 0.5 0.5 1\n"
      "texture b size 64 64\npaint rrect 0 0 64 64 16 ffffffff\ncrop 0 0 1 1\n"
      "texture glyphs size 256 64\nfont f texture glyphs size 20 fixed\nchars 0123456789AB\n"
      "scene s\nlayer l\n";
  std::string anim = "animation loop end 120 loop\n";
  for (int g = 0; g < 20; ++g) {
    std::string G = "g" + std::to_string(g);
    t += "cast " + G + " pos " + std::to_string(100 + (g % 5) * 360) + " " + std::to_string(120 + (g / 5) * 240) + "\n";
    t += "cast " + G + "panel slice 3 3 parent " + G + " size 320 200 cell b 0\n";
    t += "cast " + G + "text image parent " + G + " pos 0 -70 size 300 30\ntext f\nstring 0123456789AB\n";
    anim += "motion " + G + "\ntrack pos_y hermite\nkey 0 0 out 0\nkey 60 20 in 0 out 0\nkey 120 0 in 0\n"
            "track color_a linear\nkey 0 1\nkey 60 0.7\nkey 120 1\n";
    for (int i = 0; i < 11; ++i) {
      std::string I = G + "i" + std::to_string(i);
      t += "cast " + I + " image parent " + G + " pos " + std::to_string(-135 + (i % 6) * 54) + " " +
           std::to_string(i < 6 ? -10 : 50) + " size 48 48 cell a 0 cell a 1 cell a 2" +
           (i >= 9 ? " blend add" : "") + "\n";
      anim += "motion " + I + "\ntrack pos_y hermite\nkey " + std::to_string(i * 6) + " " +
              std::to_string(i < 6 ? -10 : 50) + " out 0\nkey " + std::to_string(i * 6 + 10) + " " +
              std::to_string(i < 6 ? -24 : 36) + " in 0\ntrack cell\nkey 0 0\nkey 40 1\nkey 80 2\n";
    }
    t += "cast null_" + G + " parent " + G + " size 320 200\n";
  }
  return t + anim;
}

struct Fixture {
  std::vector<uint8_t> project, pack;
  std::unique_ptr<ResTideWalkProject> resource;
  std::unique_ptr<TideWalkScenePlayer> player;

  Fixture() {
    if (!GetGraphic()) {
      CreateGraphicDeviceWith(std::make_unique<bench::NullDevice>());
      SetFramePacer([] { return 1; });
      CreateGraphic();
      TideWalk::InitTideWalk();
    }
    std::string error;
    uibuild::ProjectDesc desc;
    uibuild::ParseProjectText(SceneText(), &desc, &error);
    std::vector<std::pair<std::string, uibuild::Canvas>> images;
    uibuild::PaintTextures(desc, 0, &images, &error);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (auto& [name, img] : images)
      files.emplace_back(name, WriteDds(uint32_t(img.width), uint32_t(img.height), gpu::Format::RGBA8, {img.rgba}));
    project = uibuild::WriteProject(desc, &error);
    pack = uibuild::WriteTexturePack(files);
    file::ResDat* p = file::WrapResDat(project.data(), uint32_t(project.size()));
    file::ResDat* t = file::WrapResDat(pack.data(), uint32_t(pack.size()));
    p->AddRef();
    t->AddRef();
    resource = ResTideWalkProject::FromData(nullptr, p, t, 3);
    p->Release();
    t->Release();
    player = std::make_unique<TideWalkScenePlayer>(nullptr, resource.get(), "s");
  }
};

void BM_PlayerUpdate(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    f.player->UpdateAnimation();
    benchmark::ClobberMemory();
  }
  state.counters["casts"] = double(f.player->GetScene()->Layers()[0]->GetCastCount());
}
BENCHMARK(BM_PlayerUpdate)->Unit(benchmark::kMicrosecond);

void BM_PlayerDraw(benchmark::State& state) {
  Fixture f;
  f.player->UpdateAnimation();
  Graphic* g = GetGraphic();
  for (auto _ : state) {
    g->BeginFrame();
    g->SelectScreen(0, true);
    f.player->Draw();
    g->FlushBatches();
    g->EndFrame(0);
  }
  state.counters["cells"] = double(g->LastFrameStats().primitives);
  state.counters["drawCalls"] = double(g->LastFrameStats().drawCalls);
}
BENCHMARK(BM_PlayerDraw)->Unit(benchmark::kMicrosecond);

// Both, as a frame of the game does them.
void BM_PlayerFrame(benchmark::State& state) {
  Fixture f;
  Graphic* g = GetGraphic();
  for (auto _ : state) {
    f.player->UpdateAnimation();
    g->BeginFrame();
    g->SelectScreen(0, true);
    f.player->Draw();
    g->FlushBatches();
    g->EndFrame(0);
  }
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gumo

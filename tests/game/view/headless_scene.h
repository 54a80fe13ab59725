// Scene 15 without a window, for tests and benchmarks: the renderer on a device of the caller's
// choice (EGL on Mesa's software rasteriser by default), the file system over the build's
// generated asset folder, the task manager and the game-setting store; frames run as the
// frame loop runs them (the task passes, then the draw of the registered layers).
#pragma once
#include <memory>
#include <string>

#include "src/game/view/match_root.h"
#include "src/platform/gpu/device.h"
#include "src/platform/input/input_backend.h"

namespace Gumo::P2P::Testing {

class HeadlessScene {
 public:
  // device null: the default device (EGL headless).
  explicit HeadlessScene(std::unique_ptr<gumo::gpu::Device> device = nullptr);
  ~HeadlessScene();
  bool Ready() const { return ready_; }
  // Makes the process's loading screen (common/loading.narc) as the host does; frames then
  // update it and, while it is held, draw it in place of the layers.
  bool CreateLoadingScreen();
  // Makes the input facade over a backend whose keys and pads the test sets (pad 0 connected);
  // frames then read it first, as the frame loop does.
  gumo::input::FakeInputBackend* CreateFakeInput();
  // Makes fresh save data in a temporary save folder (removed with the scene): the primary
  // user's data.bin and the save-data utility, which frames then step as the frame loop does.
  bool CreateSaveData();
  const std::string& SaveFolder() const { return saveFolder_; }

  // A versus match of the rule with `cpus` CPU players (the last ones) out of `players`, all
  // on the normal handicap, CPUs at `cpuLevel`; makes the scene root (scene 26's with three or
  // four players).
  cGumo2P* StartVersus(u32 rule, u8 players, u8 cpus, int cpuLevel);
  // The task passes of one frame, and the draw when asked.
  void Update();
  void Draw();
  // After the draw: empties the layer lists and deletes the killed tasks.
  void EndFrame();
  void RunFrame(bool draw) {
    Update();
    if (draw) Draw();
    EndFrame();
  }

 private:
  bool ready_ = false;
  bool loadingScreen_ = false;
  gumo::input::FakeInputBackend* input_ = nullptr;
  std::string saveFolder_;
};

}  // namespace Gumo::P2P::Testing

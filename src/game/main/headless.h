// A match scene root without a screen: the match sequence over the real match manager, with the
// presentation reached only through the Services interfaces. Tests and headless tools use it;
// the game's own scene roots add the drawing.
#pragma once
#include <memory>
#include <vector>

#include "src/game/main/base.h"
#include "src/game/match/manager.h"

namespace Gumo::Main {

class HeadlessMatch : public Base {
 public:
  // Makes the game mode of the match once the manager exists (the mode registers itself with it).
  using ModeFactory = std::unique_ptr<IGameMode> (*)(void* context);

  HeadlessMatch(gumo::TaskBase* parent, const Services& services, ModeFactory factory, void* context);
  ~HeadlessMatch() override;

  // One frame: the sequence, then one frame of the manager (its players stand still while a menu
  // is up or the match tasks are paused).
  void Update() override;
  // Builds the manager for the game setting's rule and player count, and the game mode.
  void Init() override;
  void PlayStartCutIn() override;
  bool OpenResultWindow(u32) override;
  void OnStateChanged(u32 from, u32 to) override;

  // Runs frames until the sequence has stopped or the frame limit is reached; returns the frames.
  u32 RunToEnd(u32 frameLimit);

  Manager* GetMatchManager() const { return manager_.get(); }
  const std::vector<u32>& GetPath() const { return path_; }
  // A result window before the end menu (off by default).
  bool useResultWindow = false;

 private:
  ModeFactory factory_;
  void* context_;
  std::unique_ptr<Manager> manager_;
  std::unique_ptr<IGameMode> mode_;  // destroyed before the manager it registered with
  std::vector<u32> path_{0};
};

}  // namespace Gumo::Main

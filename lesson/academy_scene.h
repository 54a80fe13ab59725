// The academy scene (scene 10): plays one lesson or drill and goes back to the menus.
//
// Rules of the scene:
// - Its root task (AcademyMode) makes the lesson controller for the lesson selection of the
//   game-setting store, loads the lesson's script and steps the controller every frame; the lesson
//   match and its script live under it and die with it. The match leaves the scene for the menus
//   (through the return memory) once the lesson has ended.
// - Steps: 0 starts, 1 plays until the controller's exit flag is set, 2 waits for the match to go.
// - An accepted lobby invitation is followed by the lesson match (it fades out, ends itself and
//   hands over); the scene task then ends too.
// - Main thread only.
#pragma once
#include <cstdint>

#include "src/system/core/task.h"

namespace Gumo::Lesson {

class GumoAcademy;

class AcademyMode final : public gumo::TaskBase {
 public:
  explicit AcademyMode(gumo::TaskBase* parent);
  ~AcademyMode() override;
  void Update() override;
  std::uint32_t GetStep() const { return step_; }

 private:
  std::uint32_t step_ = 0;
  GumoAcademy* academy_ = nullptr;
};

// Registers the factory of scene 10.
void RegisterAcademyScene();

}  // namespace Gumo::Lesson

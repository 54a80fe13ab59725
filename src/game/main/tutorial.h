// The lesson hook: while a lesson or drill runs, the match reports numbered phases to the
// lesson's script manager, and players report a cleared or failed lesson through it.
//
// Outside lessons no hook exists and every report is dropped. At most one hook lives at a time;
// the global pointer names it from its construction to its destruction. Main thread only.
#pragma once
#include "src/game/rules/player/rule_block.h"
#include "src/system/core/task.h"

namespace Gumo {

// The script side of a lesson: runs the script of a phase for a player slot.
class ITutorialScripts {
 public:
  virtual ~ITutorialScripts() = default;
  virtual void RunPhase(u32 phase, u32 slot) = 0;
};

class Tutorial : public gumo::TaskBase::WorkClass {
 public:
  explicit Tutorial(gumo::TaskBase* task);
  ~Tutorial() override;
  void Execute() override {}
  virtual void OnLessonCleared(u32 player) = 0;
  virtual void OnLessonFailed(u32 player) = 0;

  void SetScriptManager(ITutorialScripts* scripts) { scripts_ = scripts; }
  ITutorialScripts* GetScriptManager() const { return scripts_; }
  // Runs the phase's script when a script manager is set.
  void RunPhase(u32 phase, u32 slot);

 private:
  ITutorialScripts* scripts_ = nullptr;
};

// The live hook, or null.
Tutorial* GetTutorial();
// Phase 0: set-up and each later round start; 2: play begins (the match sequence); others come
// from players and fields. Nothing without a hook.
void NotifyTutorialPhase(u32 phase, u32 slot);
void NotifyLessonCleared(u32 player);
void NotifyLessonFailed(u32 player);

}  // namespace Gumo

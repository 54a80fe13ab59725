/*
 * Forwards match reports to the live lesson hook, which the constructor registers in a global
 * pointer.
 */
#include "src/game/main/tutorial.h"

namespace Gumo {
namespace {
Tutorial* g_tutorial = nullptr;
}

Tutorial::Tutorial(gumo::TaskBase* task) : WorkClass(task) { g_tutorial = this; }

Tutorial::~Tutorial() {
  // Clears only its own registration, so a newer hook that has already replaced this one keeps
  // receiving reports.
  if (g_tutorial == this) g_tutorial = nullptr;
}

void Tutorial::RunPhase(u32 phase, u32 slot) {
  if (scripts_ != nullptr) scripts_->RunPhase(phase, slot);
}

Tutorial* GetTutorial() { return g_tutorial; }

void NotifyTutorialPhase(u32 phase, u32 slot) {
  if (g_tutorial != nullptr) g_tutorial->RunPhase(phase, slot);
}

void NotifyLessonCleared(u32 player) {
  if (g_tutorial != nullptr) g_tutorial->OnLessonCleared(player);
}

void NotifyLessonFailed(u32 player) {
  if (g_tutorial != nullptr) g_tutorial->OnLessonFailed(player);
}

}  // namespace Gumo

#include "lesson/academy_scene.h"

#include "lesson/academy.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"

namespace Gumo::Lesson {

AcademyMode::AcademyMode(gumo::TaskBase* parent) : TaskBase(2, parent) {
  GumoAcademy* academy = GumoAcademy::Create();
  academy_ = academy;
  const LessonSelection selection = *GetLessonSelection();
  gumo::log::Info("lesson: category %u number %u", selection.category, selection.number);
  academy->SetupLesson(this, selection.category, selection.number);
  academy->LoadScript();
}

// Only the controller this scene made goes (a later scene may already have made its own).
AcademyMode::~AcademyMode() {
  if (GumoAcademy::Get() == academy_) {
    academy_->ForgetOwnedTasks();
    GumoAcademy::Destroy();
  }
}

void AcademyMode::Update() {
  GumoAcademy* academy = GumoAcademy::Get();
  // The match left for an accepted lobby invitation (it faded out and handed over): the scene
  // ends with it.
  if (academy != nullptr && academy->GetMatchTask() == nullptr && Main::IsInvitePending()) {
    Kill();
    return;
  }
  if (step_ == 0) step_ = 1;
  if (step_ == 1 && academy != nullptr && academy->IsExitRequested()) step_ = 2;
  if (academy != nullptr) academy->Update();
}

namespace {
gumo::TaskBase* AcademySceneFactory(gumo::TaskBase* parent) { return new AcademyMode(parent); }
}  // namespace

void RegisterAcademyScene() { gumo::RegisterSceneFactory(gumo::kSceneAcademy, &AcademySceneFactory); }

}  // namespace Gumo::Lesson

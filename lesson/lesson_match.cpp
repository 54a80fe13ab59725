#include "lesson/lesson_match.h"

#include <memory>

#include "lesson/academy.h"
#include "lesson/ingame_archive.h"
#include "src/game/main/tutorial.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/manager.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/pause_menu.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/file/archive.h"
#include "src/system/input/input.h"
#include "src/system/sound/audio_manager.h"

namespace Gumo::Lesson {
namespace {

constexpr const char* kCallArchive = "lesson/lesson_call.narc";
constexpr const char* kFinishArchive = "lesson/lesson_finish.narc";
constexpr std::int32_t kSeCall = 1024;
constexpr std::int32_t kSeCleared = 1022;
constexpr std::int32_t kSeFailed = 1020;
constexpr std::uint8_t kKeyLeave = 0x01;  // Escape
constexpr std::int32_t kSeLeave = 2002;
constexpr u32 kCueLesson = 46;
constexpr u32 kCueDrill = 29;
constexpr u32 kCueHardDrill = 26;
constexpr u32 kPauseLabelsLesson = 1;  // the pause menu's lesson labels

// The lesson hook of the match: phases reach the controller's script manager; the players' own
// reports of a cleared or failed lesson change nothing here (the script decides).
class Tutorial2P final : public Tutorial {
 public:
  explicit Tutorial2P(gumo::TaskBase* task) : Tutorial(task) {}
  void OnLessonCleared(u32) override {}
  void OnLessonFailed(u32) override {}
};

// The project of a lesson effect archive (project member 0, textures member 1), or null.
gumo::ResTideWalkProject* LoadEffectProject(gumo::TaskBase* owner, const char* path) {
  const u32 archive = gumo::file::ArchiveOpen(path, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("lesson: missing archive \"%s\"", path);
    return nullptr;
  }
  auto* project = new gumo::ResTideWalkProject(owner, archive, 0, 1, 3);
  gumo::file::ArchiveRelease(archive);
  if (!project->HasProject()) {
    gumo::log::Error("lesson: \"%s\" has no UI project", path);
    delete project;
    return nullptr;
  }
  return project;
}

// The call before play: "lesson_call" plays "in"; after 140 frames the call sounds; the task ends
// when the motion has ended.
class TutorialStartEffectTask final : public gumo::TaskBase {
 public:
  TutorialStartEffectTask(gumo::TaskBase* parent, bool drill) : TaskBase(6, parent) {
    project_ = LoadEffectProject(this, kCallArchive);
    if (project_ != nullptr) {
      player_ = new gumo::TideWalkScenePlayer(this, project_, "lesson_call");
      player_->SetLayer(45);
      // A drill calls its own start, not the lesson's.
      player_->GetLayer("lesson_call").GetCast(drill ? "call_text" : "call_text_drill").SetVisible(false);
      player_->PlayAnimationByName("in", true);
      player_->SetVisible(true);
    }
  }
  void Update() override {
    const float speed = GetManager() != nullptr ? GetManager()->GetCurrentSpeed() : 1.0f;
    const bool before = countdown_ > 0;
    countdown_ -= speed;
    if (before && countdown_ <= 0) gumo::PlaySe(kSeCall);
    if (player_ == nullptr || player_->IsAnimationFinished()) {
      if (player_ != nullptr) player_->SetVisible(false);
      Kill();
    }
  }

 private:
  gumo::ResTideWalkProject* project_ = nullptr;
  gumo::TideWalkScenePlayer* player_ = nullptr;
  float countdown_ = cGumoTutorial::kStartCountdown;
};

// The result over the field: "lesson_finish_ok" or "lesson_finish_ng" plays "in", "loop", "out".
class TutorialFinishEffectTask final : public gumo::TaskBase {
 public:
  TutorialFinishEffectTask(gumo::TaskBase* parent, bool cleared) : TaskBase(5, parent) {
    project_ = LoadEffectProject(this, kFinishArchive);
    gumo::PlaySe(cleared ? kSeCleared : kSeFailed);
    if (project_ == nullptr) return;
    player_ = new gumo::TideWalkScenePlayer(this, project_, "lesson_finish");
    player_->SetLayer(17);
    shown_ = player_->GetLayer(cleared ? "lesson_finish_ok" : "lesson_finish_ng");
    player_->GetLayer(cleared ? "lesson_finish_ng" : "lesson_finish_ok").SetVisible(false);
    shown_.SetVisible(true);
    shown_.PlayAnimation(shown_.GetAnimationId("in"), true);
    player_->SetVisible(true);
  }
  void Update() override {
    if (!shown_ || state_ > 2) {
      Kill();
      return;
    }
    if (!shown_.IsAnimationEnded()) return;
    static constexpr const char* kNext[2] = {"loop", "out"};
    if (state_ < 2) shown_.PlayAnimation(shown_.GetAnimationId(kNext[state_]), true);
    state_++;
  }

 private:
  gumo::ResTideWalkProject* project_ = nullptr;
  gumo::TideWalkScenePlayer* player_ = nullptr;
  gumo::TideWalkLayerHandle shown_;
  u32 state_ = 0;
};

}  // namespace

cGumoTutorial::cGumoTutorial(gumo::TaskBase* parent) : cGumo2P(parent, false) {
  new Tutorial2P(this);
  services_.academy = GumoAcademy::Get();
  if (GumoAcademy* a = GumoAcademy::Get()) drill_ = a->IsDrill() ? 1 : 0;
}

cGumoTutorial::~cGumoTutorial() { finishEffect_.KillTask(); }

void cGumoTutorial::Init() {
  cGumo2P::Init();
  if (Manager* m = GetMatchManager()) {
    m->SetCutInEnabled(false);
    m->SetVoiceEnabled(false);
  }
}

void cGumoTutorial::Sequence() {
  GumoAcademy* academy = GumoAcademy::Get();
  // A broken lesson leaves as soon as its message has been confirmed.
  if (academy != nullptr && !academy->GetErrorMessage().empty() && academy->IsExitRequested() &&
      state_ < kStateLeavePlay) {
    decision_ = Main::kDecisionLeave;
    SetState(kStateLeavePlay);
  }
  // In play the keyboard drives the pieces; its Escape key leaves a lesson (a drill pauses).
  if (state_ == kStatePlay && drill_ == 0 && gumo::IsKeyTriggered(kKeyLeave)) {
    gumo::PlaySe(kSeLeave);
    decision_ = Main::kDecisionLeave;
    SetState(kStateLeavePlay);
    return;
  }
  // A cleared lesson goes back to the menus without its end menu.
  if (state_ == kStateSave && drill_ == 0 && IsExitRequested()) {
    decision_ = Main::kDecisionLeave;
    SetState(kStateLeavePlay);
  }
  cGumo2P::Sequence();
}

void cGumoTutorial::PrepareRound() {
  cGumo2P::PrepareRound();
  if (GumoAcademy* a = GumoAcademy::Get()) {
    drill_ = a->IsDrill() ? 1 : 0;
    a->BeginRound();
  }
}

void cGumoTutorial::KillGameLayers() {
  cGumo2P::KillGameLayers();
  if (GumoAcademy* a = GumoAcademy::Get()) a->EndRound();
}

i32 cGumoTutorial::GetPauseRequester() { return drill_ != 0 ? cGumo2P::GetPauseRequester() : 0; }

// The match's own reason to leave (a decision or its exit flag) holds; otherwise the lesson
// asks to leave once its script has exited cleared.
bool cGumoTutorial::IsExitRequested() const {
  if (decision_ != 0 || exitFlag_ != 0) return cGumo2P::IsExitRequested();
  const GumoAcademy* a = GumoAcademy::Get();
  if (a == nullptr || !a->IsExitRequested()) return false;
  return a->IsCleared() || cGumo2P::IsExitRequested();
}

void cGumoTutorial::OnMenuDecision(u32 decision) {
  switch (decision) {
    case Main::kDecisionContinue:
      SetState(kStateRestart);
      break;
    case Main::kDecisionReturn:
    case Main::kDecisionReturnAlt:
      SetFollowUpScene(gumo::kSceneAttention);
      SetState(kStateLeave);
      break;
    case Main::kDecisionLeave: {
      // Back to the academy menu (lessons) or the drill menu (drills).
      const GumoAcademy* a = GumoAcademy::Get();
      SetFollowUpScene(a != nullptr ? a->SetReturnMemory() : gumo::kSceneMainMenu);
      SetState(kStateLeave);
      break;
    }
    default:
      cGumo2P::OnMenuDecision(decision);
      break;
  }
}

// The sequence goes on as soon as no finish effect is showing; it never waits for a button.
bool cGumoTutorial::CheckPauseButton() { return finishEffect_.Get() == nullptr; }

std::unique_ptr<P2P::Effect2P> cGumoTutorial::CreateEffect() { return std::make_unique<TutorialEffect>(this); }

gumo::TaskBase* cGumoTutorial::CreatePauseMenu() {
  return new PauseMenu(this, kPauseLabelsLesson, GetServices().input);
}

void cGumoTutorial::CreateBackground() {
  background_.KillTask();
  auto* bg = new cTutorialBG(this);
  bg->Setup();
  background_.Assign(bg);
}

void cGumoTutorial::CreatePlayerPanel(u32 n) {
  if (n >= static_cast<u32>(kPlayers)) return;
  PlayerArt& p = players_[n];
  p.fieldBg.reset();
  p.frames[0].reset();
  p.frames[1].reset();
  const Manager* m = GetMatchManager();
  if (m == nullptr || m->GetPlayer(static_cast<int>(n)) == nullptr) return;
  const GumoAcademy* a = GumoAcademy::Get();
  p.fieldBg = P2P::LoadBuiltTexture(a != nullptr ? a->GetIngameArchive() : kNoArchive, kIngamePanelMember, 2);
  LoadPanelTextures(0, 0);
}

void cGumoTutorial::CreateFieldPanel(u32 n, i32 extra) {
  cGumo2P::CreateFieldPanel(n, extra);
  if (P2P::GumoField2P* panel = GetFieldPanel(n)) {
    const Vec2 at = panel->GetPosition();
    panel->MoveTo(at.x + 1, at.y);
  }
}

// ---- the effect sink and the background

TutorialEffect::TutorialEffect(P2P::cGumo2P* owner) : Effect2P(owner) {}

TutorialEffect::~TutorialEffect() { startEffect_.KillTask(); }

void TutorialEffect::PlayGameStart() {
  if (startEffect_.Get() != nullptr) return;
  startEffect_.Assign(new TutorialStartEffectTask(GetOwner(), GumoAcademy::Get() != nullptr && GumoAcademy::Get()->IsDrill()));
}

bool TutorialEffect::IsGameStartDone() { return startEffect_.Get() == nullptr; }

void TutorialEffect::PlayPop(uint8_t player, Vec2 cell, uint32_t kind) { Effect2P::PlayPop(player, cell, kind); }

int cTutorialBG::SelectBackground() {
  const GumoAcademy* a = GumoAcademy::Get();
  if (a == nullptr || !a->IsDrill()) return kLessonBackground;
  return a->IsHardDrill() ? kHardDrillBackground : kDrillBackground;
}

// A drill's round ends with the finish effect (cleared or not); a lesson's as every match's.
void cGumoTutorial::PlayStartCutIn() {
  if (drill_ == 0) {
    cGumo2P::PlayStartCutIn();
    return;
  }
  SnapshotSetsWon();
  const GumoAcademy* a = GumoAcademy::Get();
  // A broken script has its own message and no result to show.
  if (a == nullptr || !a->GetErrorMessage().empty()) return;
  finishEffect_.KillTask();
  finishEffect_.Assign(new TutorialFinishEffectTask(this, a->IsCleared()));
}

bool cGumoTutorial::SelectStageAndBgm(i32* mainCue, i32* secondCue, i32* thirdCue) {
  const GumoAcademy* a = GumoAcademy::Get();
  const bool hard = a != nullptr && a->IsHardDrill();
  *mainCue = static_cast<i32>(drill_ == 0 ? kCueLesson : hard ? kCueHardDrill : kCueDrill);
  *secondCue = -1;
  *thirdCue = -1;
  return true;
}

void cGumoTutorial::StartBgm() {
  if (bgmStarted_ != 0) return;
  bgmStarted_ = 1;
  gumo::SyncVoiceLanguageFromConfig();
  cGumo2P::StartBgm();
}

// The round again from the top, as a fresh match: the set counter and the players' flags start
// over, the restart and exit flags are set and no exit reason stands.
void cGumoTutorial::Restart() {
  Main::ResetActiveSetCounter();
  ResetPlayerFlags();
  matchRestart_ = 1;
  exitFlag_ = 1;
  decision_ = Main::kDecisionContinue;
  if (Manager* m = GetMatchManager()) m->EndPlay();
  SetState(kStateLeavePlay);
}

void RestartLessonMatch(gumo::TaskBase* match) {
  if (auto* lesson = dynamic_cast<ILessonMatch*>(match)) lesson->Restart();
}

}  // namespace Gumo::Lesson

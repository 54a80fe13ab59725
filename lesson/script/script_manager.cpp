/*
 * Starts script labels in answer to numbered phases. Both constructors build the shared state and
 * pass the bytes to Adopt, which either records a failure or creates the script task. Run then
 * maps a phase to its label and starts the script there, or queues the phase while a statement is
 * running. RunQueued, installed in the shared state as the idle callback, drains that queue.
 */
#include "lesson/script/script_manager.h"

#include "lesson/script/script_text.h"
#include "src/system/core/log.h"
#include "src/system/file/file.h"

namespace Gumo::Script {

const char* const ScriptPhaseTable[kPhaseCount] = {
    "main",
    "phase_player_init",
    "phase_gumo_main",
    "phase_fall_start",
    "phase_landing",
    "phase_chain_start",
    "phase_chain_end",
    "phase_fever_start",
    "phase_fever_fall_tane",
    "phase_fever_chain_start",
    "phase_fever_chain_end",
    "phase_fever_end",
    "phase_manzai_init",
    "phase_manzai_main",
    "phase_chapter_init",
    "phase_stage_init",
};

namespace {
std::shared_ptr<ScriptShared> MakeShared(const std::string& name, ScriptHost host) {
  auto s = std::make_shared<ScriptShared>();
  s->name = name;
  s->host = host;
  s->ResetStacks();
  return s;
}
}  // namespace

TScriptManager::TScriptManager(gumo::TaskBase* parent, const std::string& path, ScriptHost host)
    : shared_(MakeShared(path, host)) {
  std::uint32_t size = 0;
  std::uint8_t* data = gumo::file::LoadWholeFile(path.c_str(), 0, &size);
  if (data == nullptr) {
    gumo::log::Warn("lesson script %s could not be read: the lesson plays without it", path.c_str());
    return;
  }
  Adopt(parent, data, size);
  // The buffer can go at once because ReadScriptText has copied the text into shared_->text.
  gumo::file::FreeAssetBuffer(data);
}

TScriptManager::TScriptManager(gumo::TaskBase* parent, const std::string& name, std::string_view text, ScriptHost host)
    : shared_(MakeShared(name, host)) {
  Adopt(parent, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TScriptManager::~TScriptManager() {
  // A run in progress (the manager went with its lesson during a statement) stops after it.
  shared_->failed = true;
  // The context is a raw pointer to this manager, so it must not stay in the shared state after
  // destruction.
  shared_->onIdle = nullptr;
  shared_->onIdleContext = nullptr;
  script_.KillTask();
}

void TScriptManager::Adopt(gumo::TaskBase* parent, const std::uint8_t* data, std::size_t size) {
  std::string error;
  if (!ReadScriptText(data, size, &shared_->text, &error)) {
    shared_->Fail(kNoPosition, error);
    return;
  }
  // Label positions are offsets into shared_->text, so the index is built only after that string
  // is filled.
  shared_->labels = IndexLabels(shared_->text);
  shared_->onIdle = &TScriptManager::RunQueued;
  shared_->onIdleContext = this;
  script_.Assign(new TGumoScript(parent, shared_));
}

bool TScriptManager::HasScript() const { return static_cast<bool>(script_); }

TGumoScript* TScriptManager::GetScript() const { return script_.As<TGumoScript>(); }

void TScriptManager::RunPhase(std::uint32_t phase, std::uint32_t slot) { Run(phase, slot); }

bool TScriptManager::Run(std::uint32_t phase, std::uint32_t slot) {
  if (phase >= kPhaseCount) return false;
  if (shared_->failed) {
    // The lesson has a broken script: remind the host at every phase until play has ended.
    if (shared_->host.world != nullptr) shared_->host.world->AbortLesson(shared_->error);
    return false;
  }
  TGumoScript* script = GetScript();
  if (script == nullptr) return false;
  if (shared_->running > 0) {
    // With 16 phases already waiting, the next one fails the script instead of being written past
    // the array.
    if (queuedCount_ == static_cast<int>(kPhaseCount)) {
      shared_->Fail(script->position(), "more than " + std::to_string(kPhaseCount) + " phases during one run");
      return false;
    }
    queued_[queuedCount_++] = QueuedPhase{phase, slot};
    return false;
  }
  // Set only here, past the queue branch, so a phase that has to wait does not switch the player
  // under the running statement.
  if (shared_->host.world != nullptr) shared_->host.world->SetScriptPlayer(slot);
  return script->RunFrom(ScriptPhaseTable[phase]);
}

void TScriptManager::RunQueued(void* self) {
  auto* m = static_cast<TScriptManager*>(self);
  while (m->queuedCount_ > 0 && m->shared_->running == 0) {
    // The entry leaves the queue before it runs, since its run may append more. With 5 and 6
    // queued, 5 is taken and 6 moves to the front; a phase 7 arriving during 5 then lands behind
    // 6.
    const QueuedPhase next = m->queued_[0];
    for (int i = 1; i < m->queuedCount_; ++i) m->queued_[i - 1] = m->queued_[i];
    --m->queuedCount_;
    m->Run(next.phase, next.slot);
  }
}

void TScriptManager::Restart() {
  // Phases still waiting belong to the abandoned attempt and must not run in the new one.
  queuedCount_ = 0;
  if (TGumoScript* script = GetScript()) {
    for (gumo::TaskBase* t = script->FirstChild(); t != nullptr;) {
      // Read before Kill, so the walk never has to use a killed task.
      gumo::TaskBase* next = t->NextSibling();
      t->Kill();  // a thread and the threads it made
      t = next;
    }
    script->Reset();
  }
  shared_->ResetStacks();
}

}  // namespace Gumo::Script

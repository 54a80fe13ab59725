/*
 * Drives a match without drawing: Update advances the sequence, then the manager, the online steps
 * and the replay player, in that order. The manager exists once Init has run, so before that a
 * frame ends after the sequence. RunToEnd repeats frames while OnStateChanged collects the states
 * passed through.
 */
#include "src/game/main/headless.h"

namespace Gumo::Main {

HeadlessMatch::HeadlessMatch(gumo::TaskBase* parent, const Services& services, ModeFactory factory, void* context)
    : Base(parent, services), factory_(factory), context_(context) {}

HeadlessMatch::~HeadlessMatch() {
  // The manager's pointer to the mode is cleared first, so it does not outlive the mode destroyed
  // next.
  if (manager_ != nullptr) manager_->SetGameMode(nullptr);
  mode_.reset();
  manager_.reset();
}

void HeadlessMatch::Init() {
  const GameSettingRecord* g = GetGameSetting();
  manager_ = std::make_unique<Manager>(g->rule, GetPlayerCount());
  if (factory_ != nullptr) mode_ = factory_(context_);
  manager_->SetGameMode(mode_.get());
  Online().OnMatchCreated(manager_.get());
}

void HeadlessMatch::Update() {
  if (CheckInviteInterrupt()) return;
  Sequence();
  if (manager_ == nullptr || GetState() == kStopped) return;
  manager_->SetPauseOpen(GetState() == kStateMenu || !IsMatchTasksRunning());
  manager_->Update();
  Online().Execute();
  if (IReplayPlayer* player = GetServices().player) {
    IPauseMenu* menu = GetServices().presentation->GetPauseMenu();
    player->Execute(GetServices().input, GetState() == kStateMenu || (menu != nullptr && menu->IsOpen()));
  }
}

void HeadlessMatch::PlayStartCutIn() {
  CountRound();
  Base::PlayStartCutIn();
}

bool HeadlessMatch::OpenResultWindow(u32) { return useResultWindow; }

void HeadlessMatch::OnStateChanged(u32, u32 to) { path_.push_back(to); }

// Frames held up by a waiting invitation count too, so the limit still ends the loop.
u32 HeadlessMatch::RunToEnd(u32 frameLimit) {
  u32 frames = 0;
  while (GetState() != kStopped && frames < frameLimit) {
    Update();
    frames++;
  }
  return frames;
}

}  // namespace Gumo::Main

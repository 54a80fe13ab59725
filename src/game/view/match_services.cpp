/*
 * Passes the match sequence's requests on to the engine, to the scene root's objects and to the
 * system services. The presentation half reaches the effect, cut-in and menu objects through the
 * root pointer given by SetRoot, and tests it on each use: without a root the play requests do
 * nothing and the wait for the start effect reports done. It also keeps a loading-screen token and
 * the handle of the handicap menu. The system half mostly forwards calls; the only state it holds
 * is that of the rich presence.
 */
#include "src/game/view/match_services.h"

#include "src/game/match/game_setting.h"
#include "src/game/view/handicap_menu.h"
#include "src/game/view/match_root.h"
#include "src/game/view/replay_info.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/system_text.h"
#include "src/graphic/tidewalk/nowloading.h"
#include "src/platform/store/store.h"
#include "src/system/core/log.h"
#include "src/system/core/subthread.h"
#include "src/system/file/archive.h"
#include "src/system/input/input.h"
#include "src/system/save/save_file.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/stats.h"
#include "src/system/user/user_id.h"

namespace Gumo::P2P {

bool MatchPresentation::FadeToBlack(u16 frames) { return gumo::BrightnessFadeToBlack(0, frames); }
bool MatchPresentation::FadeToNormal(u16 frames) { return gumo::BrightnessFadeToNormal(0, frames); }

// Gives back a hold that the sequence did not release itself. The token may already have gone
// through ReleaseLoadingToken by then.
MatchPresentation::~MatchPresentation() { gumo::ReleaseNowloading(&loadingToken_); }

void MatchPresentation::AcquireLoadingScreen() { gumo::AcquireNowloading(&loadingToken_, 2); }
bool MatchPresentation::IsNowLoadingActive() { return gumo::IsNowloadingActive(); }
void MatchPresentation::CloseNowLoading() { gumo::EndNowloading(0); }
bool MatchPresentation::IsNowLoadingClosed() { return gumo::IsNowloadingOutDone(); }
void MatchPresentation::ReleaseLoadingToken() { gumo::ReleaseNowloading(&loadingToken_); }

void MatchPresentation::PlayGameStart() {
  if (root_ != nullptr && root_->GetEffect() != nullptr) root_->GetEffect()->PlayGameStart();
}

bool MatchPresentation::IsGameStartDone() {
  // Done is the answer when there is no effect, since a sequence waiting for one that never
  // started would not get past this point.
  return root_ == nullptr || root_->GetEffect() == nullptr || root_->GetEffect()->IsGameStartDone();
}

void MatchPresentation::PlayStartCutIn() {
  if (root_ != nullptr && root_->GetCutIn() != nullptr) root_->GetCutIn()->PlayStartCutIn();
}

void MatchPresentation::ReleaseCutIns() {
  if (root_ != nullptr && root_->GetCutIn() != nullptr) root_->GetCutIn()->ReleaseAll();
}

Main::IPauseMenu* MatchPresentation::GetPauseMenu() { return root_ != nullptr ? root_->GetPauseMenu() : nullptr; }

void MatchPresentation::ToggleReplayInfo() {
  if (Replay::InfoDispTask* info = Replay::InfoDispTask::Get()) info->Toggle();
}

Main::IHandicapMenu* MatchPresentation::OpenHandicapMenu() {
  if (root_ == nullptr) return nullptr;
  const u32 archive = gumo::file::ArchiveOpen(kHandicapArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("handicap menu: missing archive \"%s\"", kHandicapArchive);
    return nullptr;
  }
  // Made only once the archive is open, so a failed open returns null and leaves no half-made menu
  // under the root.
  auto* menu = new HandiMenu(root_, root_->GetServices().input);
  handicapMenu_.Assign(menu);
  // The textures go with the menu.
  gumo::ResTex* selector = gumo::ResTex::GiveTo(gumo::ResTex::FromArchive(archive, kHandicapSelectorMember, 3), menu);
  gumo::ResTex* prompt = gumo::ResTex::GiveTo(gumo::ResTex::FromArchive(archive, kHandicapPromptMember, 3), menu);
  // The archive goes before the textures are built, so FromArchive must already have taken all
  // that Build needs.
  gumo::file::ArchiveRelease(archive);
  selector->Build(0);
  prompt->Build(0);
  // The menu gets the textures only after both are built.
  menu->SetTextures(selector, prompt);
  return menu;
}

// The two textures were given to the menu as their owner, so they need no release here.
void MatchPresentation::CloseHandicapMenu() { handicapMenu_.KillTask(); }

Main::ISetCounter* MatchPresentation::GetSetCounter() {
  return root_ != nullptr ? root_->GetSetCounter() : nullptr;
}

void MatchPresentation::ShowReplayCut(bool recorded) {
  // The root is tested before the flag is set, so a call without a root does not use up the one
  // showing. Later calls are ignored, even with the other value of recorded.
  if (root_ == nullptr || replayCutShown_) return;
  replayCutShown_ = true;
  gumo::TextCastParameter p;
  p.x = 960;
  p.y = 40;
  p.scaleX = p.scaleY = 1;
  p.color = 0xFFFFFFFF;
  p.alignH = 1;
  // The root task owns the drawable: it goes with the scene.
  auto* notice = new gumo::SystemTextDraw(root_, 0);
  // True is for a match that has just been recorded, false for a replay being played back.
  notice->SetText(recorded ? u"The match did not fit the replay: its end is missing."
                           : u"This replay was cut short when it was recorded.",
                  32, 32, p, 1);
}

void GameMatchSystem::StartStatsMatch() {
  // All four ids start at 0 and stay so when there is no user registry; the statistics match is
  // started either way.
  uint64_t users[4] = {};
  if (gumo::UserIdManager* ids = gumo::UserIdManager::GetInstance()) {
    for (int slot = 0; slot < 4; ++slot) users[slot] = ids->GetUserIdOfSlot(slot);
  }
  gumo::StartStatsMatch(users, static_cast<int>(GetGameSetting()->gameType));
}

void GameMatchSystem::BeginStatsMatch() { gumo::BeginStatsMatch(); }
void GameMatchSystem::EndStatsMatch() { gumo::EndStatsMatch(); }
void GameMatchSystem::ReportElapsed(u32 kind) { gumo::ReportStatsElapsed(static_cast<int>(kind)); }
void GameMatchSystem::ReportPlayTime() { gumo::ReportStatsPlayTime(); }

bool GameMatchSystem::IsSaveIconShowing() const {
  // Asks the display itself, not the state of the write: IsSaveWritePending answers false even
  // while the icon is still on screen.
  return gumo::IsSubThreadDisplayShown(gumo::SubThreadDisplaySlot::kSaveIcon);
}

void GameMatchSystem::SetRichPresence(u32 kind) {
  // The kind goes into presence_ first, because the update works from that same state; in the
  // other order it would still see the previous kind.
  gumo::SetRichPresenceKind(&presence_, static_cast<int32_t>(kind));
  gumo::UpdateRichPresence(&presence_);
}

void GameMatchSystem::PauseSeAndVoices() { gumo::PauseSeAndVoices(true); }

// A pause is asked for while the store's overlay is open (the invitation question, which takes the
// input, stands for it) or while the game's window has lost the keyboard focus.
bool GameMatchSystem::IsStoreOverlayOpen() const {
  // Tested before the wrapper, so captured input counts even when there is no store wrapper.
  if (gumo::IsInputCaptured()) return true;
  const gumo::store::SteamWrapper* wrapper = gumo::store::GetSteamWrapper();
  return wrapper != nullptr && (wrapper->windowInactive || wrapper->overlayOpen);
}

// Save blocks are written through to the file before WriteSaveBlock returns.
bool GameMatchSystem::IsSaveWritePending() const { return false; }

void GameMatchSystem::WriteGameSave() {
  // The whole record is written as block 0, kGameSaveSize bytes long.
  gumo::save::WriteSaveBlock(0, GetGameSaveRecord(), static_cast<uint32_t>(kGameSaveSize), true);
}

MenuReturnMemory* GameMatchSystem::ReturnMemory() { return GetMenuReturnMemory(); }

bool GameMatchSystem::IsMatchUserLeft() const { return gumo::IsMatchUserLeft(); }

}  // namespace Gumo::P2P

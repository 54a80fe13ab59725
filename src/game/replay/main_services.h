// The replay recorder and player as the match sequence sees them (its IReplayRecorder and
// IReplayPlayer services), over Record and Player.
//
// StartSave starts the replay save flow of the recorder or player (save_flow.h); IsSaveBusy
// answers while it runs. The flow is stepped by the recorder's and the player's Execute.
#pragma once
#include "src/game/main/services.h"
#include "src/game/replay/replay_player.h"

namespace Gumo::Replay {

class MainRecorder final : public Main::IReplayRecorder {
 public:
  explicit MainRecorder(Record* record) : record_(record) {}
  void WriteHeader(u8 onlineKind, u32 leagueStake) override { record_->WriteHeader(onlineKind, leagueStake); }
  void BeginRound() override { record_->BeginRound(); }
  void SetRoundSeed(u32 seed) override { record_->SetRoundSeed(seed); }
  void StoreRuleSettings() override { record_->StoreRuleSettings(); }
  void RefreshPlayerCopies() override { record_->RefreshPlayerCopies(); }
  void EndRound() override { record_->EndRound(); }
  void MarkResults() override { record_->MarkResults(); }
  void CheckCloseMatch() override { record_->CheckCloseMatch(); }
  void FinishRecord() override { record_->FinishRecord(); }
  void BeginPause() override { record_->BeginPause(); }
  void EndPause() override { record_->EndPause(); }
  void StartSave(u32 kind) override;
  void SetInputPlayer(u32 pad) override { record_->SetInputPlayer(pad); }
  bool IsSaveBusy() const override;
  bool IsCut() const override { return record_->IsReplayUnsavable(); }

 private:
  Record* record_;
};

class MainPlayer final : public Main::IReplayPlayer {
 public:
  explicit MainPlayer(Player* player) : player_(player) {}
  void StartPlayback() override { player_->StartPlayback(); }
  void BeginRound() override { player_->BeginRound(); }
  u32 GetRoundSeed() const override { return player_->GetRoundSeed(); }
  bool IsSeeking() const override { return player_->IsSeeking(); }
  bool IsSeekPending() const override { return player_->IsSeekPending(); }
  void AllowHistory() override { historyAllowed_ = true; }
  bool AreAllStreamsFinished() const override { return player_->AreAllStreamsFinished(); }
  // Playback has run through every recorded round.
  bool IsEnded() const override { return !player_->HasMoreRounds(); }
  void EndRound() override { player_->EndRound(); }
  void HideHistoryOnEnd() override {
    player_->HideHistory();
    historyAllowed_ = false;
  }
  void StartSave(u32 kind) override;
  bool IsSaveBusy() const override;
  void SetSaveFlowState(u32 state) override { player_->GetSaveFlow().SetState(state); }
  bool IsCut() const override { return player_->IsCut(); }
  // The playback controls of the frame (unless a menu is shown), then the seek's progress.
  void Execute(const Main::IMatchInput* input, bool pauseMenuShown) override;
  // The battle history display tells whether it lets itself be closed (without one: always).
  void SetHistoryAsksToClose(bool asks) { historyAsksToClose_ = asks; }
  bool IsHistoryAllowed() const { return historyAllowed_; }

 private:
  Player* player_;
  bool historyAllowed_ = false;
  bool historyAsksToClose_ = true;
};

// The playback controls triggered this frame on the keyboard or the main player's pad.
PlaybackControls ReadPlaybackControls(const Main::IMatchInput& input);

}  // namespace Gumo::Replay

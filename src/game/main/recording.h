// Recording implementations of the match sequence's services, for tests and headless runs.
//
// They log every call by name ("FadeToBlack 8", "Open 0 27", ...) so a test can check what the
// sequence asked for and in which order, and they behave just enough like the real objects for the
// sequence to run: the fades count frames like the screen brightness does (a fade to black over 8
// frames is done on its 8th call), the pause menu chooses planned items, the pads report the
// buttons a test pressed for the coming frame.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"

namespace Gumo::Main {

using CallLog = std::vector<std::string>;

// Counts how often a call was logged (an exact name, or a prefix ending in a space).
int CountCalls(const CallLog& log, const std::string& call);

class ScriptedPauseMenu final : public IPauseMenu {
 public:
  struct Plan {
    u32 item;
    u32 delay;  // frames the menu stays open before the item is chosen
  };
  explicit ScriptedPauseMenu(CallLog* log) : log_(log) {}

  // Each opening of the menu (not its replay-save variant) takes the next planned item; with none
  // planned nothing is chosen.
  void PlanItem(u32 item, u32 delay = 1) { plans_.push_back({item, delay}); }
  // Test seam: whether the recording pause menu can open.
  void SetReady(bool ready) { ready_ = ready; }
  void SetKeepsOpen(bool keep) { keepOpen_ = keep; }
  u32 GetOpenKind() const { return kind_; }
  u32 GetOpenPlayer() const { return player_; }
  bool IsReplaySaveVariant() const { return replaySave_; }
  // Menu kinds of the pause menu; every other kind is laid out as an after-match menu.
  static bool IsPauseKind(u32 kind);

  bool IsReady() const override { return ready_; }
  bool IsOpen() const override { return open_; }
  void Open(u32 player, u32 kind) override;
  void OpenReplaySave(u32 player, u32 kind) override;
  void Close() override;
  void Reset() override;
  u32 GetItem() const override;
  u32 GetRowType() const override { return IsPauseKind(kind_) ? 0 : 2; }
  bool KeepsOpen() const override { return keepOpen_; }

 private:
  void Take();
  CallLog* log_;
  std::deque<Plan> plans_;
  bool ready_ = true;
  bool open_ = false;
  bool keepOpen_ = false;
  bool replaySave_ = false;
  u32 kind_ = 0;
  u32 player_ = 0;
  mutable u32 item_ = 0;
  u32 pending_ = 0;
  mutable u32 wait_ = 0;
  mutable bool armed_ = false;
};

class RecordingSetCounter final : public ISetCounter {
 public:
  explicit RecordingSetCounter(CallLog* log) : log_(log) {}
  void RestoreSavedState() override { log_->push_back("SetCounter.Restore"); }
  void SaveState() override { log_->push_back("SetCounter.Save"); }
  void Reset() override;
  void StoreSetsWon(u32 player, u32 sets, bool online) override;
  u32 GetPoints(u32 player) const override { return player < 4 ? points_[player] : 0; }

 private:
  CallLog* log_;
  u32 points_[4] = {};
};

class RecordingPresentation final : public IMatchPresentation {
 public:
  RecordingPresentation();
  CallLog calls;
  ScriptedPauseMenu menu{&calls};
  RecordingSetCounter setCounter{&calls};
  bool hasMenu = true;
  bool hasSetCounter = false;
  bool nowLoading = false;       // the now-loading screen covers the first round
  u32 nowLoadingCloseFrames = 3; // frames it takes to close
  u32 gameStartFrames = 0;       // frames until the game start effect is done
  float brightness = -16.0f;     // the match scene starts from black

  bool FadeToBlack(u16 frames) override;
  bool FadeToNormal(u16 frames) override;
  void PlayGameStart() override;
  bool IsGameStartDone() override;
  void PlayStartCutIn() override { calls.push_back("PlayStartCutIn"); }
  void ReleaseCutIns() override { calls.push_back("ReleaseCutIns"); }
  bool IsNowLoadingActive() override { return nowLoading; }
  void CloseNowLoading() override;
  bool IsNowLoadingClosed() override;
  void ReleaseLoadingToken() override { calls.push_back("ReleaseLoadingToken"); }
  void ToggleReplayInfo() override { calls.push_back("ToggleReplayInfo"); }
  IPauseMenu* GetPauseMenu() override { return hasMenu ? &menu : nullptr; }
  ISetCounter* GetSetCounter() override { return hasSetCounter ? &setCounter : nullptr; }
  void ShowReplayCut(bool recorded) override {
    calls.push_back(recorded ? "ShowReplayCut recorded" : "ShowReplayCut played");
  }

 private:
  u32 gameStartLeft_ = 0;
  u32 closeLeft_ = 0;
};

class RecordingSystem final : public IMatchSystem {
 public:
  CallLog calls;
  MenuReturnMemory returnMemory{};
  bool storeOverlayOpen = false;
  u32 saveWritePendingFrames = 0;  // IsSaveWritePending reports true this many times
  bool userLeft = false;           // the user registry's user-left flag

  void StartStatsMatch() override { calls.push_back("StartStatsMatch"); }
  void BeginStatsMatch() override { calls.push_back("BeginStatsMatch"); }
  void EndStatsMatch() override { calls.push_back("EndStatsMatch"); }
  void ReportElapsed(u32 kind) override { calls.push_back("ReportElapsed " + std::to_string(kind)); }
  void ReportPlayTime() override { calls.push_back("ReportPlayTime"); }
  void SetRichPresence(u32 kind) override { calls.push_back("RichPresence " + std::to_string(kind)); }
  void PauseSeAndVoices() override { calls.push_back("PauseSeAndVoices"); }
  bool IsStoreOverlayOpen() const override { return storeOverlayOpen; }
  bool IsSaveWritePending() const override;
  bool IsSaveIconShowing() const override { return false; }
  void WriteGameSave() override { calls.push_back("WriteGameSave"); }
  MenuReturnMemory* ReturnMemory() override { return &returnMemory; }
  bool IsMatchUserLeft() const override { return userLeft; }

 private:
  mutable u32 pendingLeft_ = 0;
  mutable bool pendingArmed_ = false;
};

// Pads and keys pressed by a test for the coming frame; EndFrame clears what was triggered.
class ScriptedPads final : public IMatchInput {
 public:
  void Press(u32 pad, u32 buttons) {
    if (pad < 4) triggered_[pad] |= buttons;
  }
  void Hold(u32 pad, u32 buttons) {
    if (pad < 4) held_[pad] = buttons;
  }
  void PressKey(u32 key) { key_ = key; }
  void SetMainPad(u32 pad) { mainPad_ = pad; }
  // The pad whose player reads the keyboard (none by default).
  void SetKeyboardPad(u32 pad) { keyboardPad_ = pad; }
  void EndFrame();

  u32 GetHeld(u32 pad) const override { return pad < 4 ? held_[pad] : 0; }
  u32 GetTriggered(u32 pad) const override { return pad < 4 ? triggered_[pad] : 0; }
  u32 GetMainPad() const override { return mainPad_; }
  bool IsKeyTriggered(u32 key) const override { return key_ != 0 && key == key_; }
  bool IsKeyboardPlayer(u32 pad) const override { return pad == keyboardPad_; }
  void SetMouseControlMode(u32 mode) override { mouseMode_ = mode; }
  u32 MouseControlMode() const { return mouseMode_; }

 private:
  u32 mouseMode_ = 0;
  u32 held_[4] = {};
  u32 triggered_[4] = {};
  u32 key_ = 0;
  u32 mainPad_ = 0;
  u32 keyboardPad_ = 4;
};

class RecordingRecorder final : public IReplayRecorder {
 public:
  CallLog calls;
  u32 saveBusyFrames = 0;  // after StartSave the save flow stays busy this many checks
  u32 roundSeed = 0;
  bool cut = false;        // the match did not fit the record
  u8 onlineKind = 0;       // as WriteHeader got it
  u32 leagueStake = 0;     // likewise

  void WriteHeader(u8 onlineKind, u32 leagueStake) override {
    calls.push_back("WriteHeader");
    this->onlineKind = onlineKind;
    this->leagueStake = leagueStake;
  }
  void BeginRound() override { calls.push_back("BeginRound"); }
  void SetRoundSeed(u32 seed) override;
  void StoreRuleSettings() override { calls.push_back("StoreRuleSettings"); }
  void RefreshPlayerCopies() override { calls.push_back("RefreshPlayerCopies"); }
  void EndRound() override { calls.push_back("EndRound"); }
  void MarkResults() override { calls.push_back("MarkResults"); }
  void CheckCloseMatch() override { calls.push_back("CheckCloseMatch"); }
  void FinishRecord() override { calls.push_back("FinishRecord"); }
  void BeginPause() override { calls.push_back("BeginPause"); }
  void EndPause() override { calls.push_back("EndPause"); }
  void StartSave(u32 kind) override;
  void SetInputPlayer(u32 pad) override { calls.push_back("SetInputPlayer " + std::to_string(pad)); }
  bool IsSaveBusy() const override;
  bool IsCut() const override { return cut; }

 private:
  mutable u32 busyLeft_ = 0;
};

}  // namespace Gumo::Main

// What the match sequence asks of the layers around it.
//
// The sequence itself is platform- and screen-neutral: every call into the presentation (fades,
// cut-ins, menus, the now-loading screen), the replay recorder and player, the online layer, the
// pads and the rest of the system goes through one of the small interfaces below. The game's
// presentation and online layers implement them; recording.h has implementations that log every
// call for tests and headless runs. Every pointer may be null except where noted: a null object
// means "not present" (no recorder, no pause menu, ...).
#pragma once
#include <functional>
#include <cstdint>

#include <memory>

#include "src/game/rules/player/rule_block.h"

namespace Gumo {
class Manager;
struct MenuReturnMemory;
}

namespace Gumo::Main {

class Base;
class IMatchInput;

// The menu object of the match scene that shows the pause and end menus.
class IPauseMenu {
 public:
  virtual ~IPauseMenu() = default;
  virtual bool IsReady() const = 0;
  virtual bool IsOpen() const = 0;
  virtual void Open(u32 player, u32 kind) = 0;
  // The after-match menu in its variant that offers to save the replay.
  virtual void OpenReplaySave(u32 player, u32 kind) = 0;
  virtual void Close() = 0;
  // Back to its closed state with no item chosen.
  virtual void Reset() = 0;
  // The chosen item code, 0 while none is chosen.
  virtual u32 GetItem() const = 0;
  // Two fields of the layout row of the open menu kind.
  virtual u32 GetRowType() const = 0;  // 2: a menu shown after a match
  virtual bool KeepsOpen() const = 0;  // the menu stays open after a resume item
  // Net play remembers the frame at which the local player paused.
  virtual void RecordPauseFrame(u32 /*frame*/) {}
  // The after-match menu no longer offers the items that play on with the same members (play
  // on, the rematch): they look and answer as disabled, as after an expired countdown.
  virtual void DisableRematchItems() {}
};

// The in-match handicap menu, made by the presentation when the match class offers it.
class IHandicapMenu {
 public:
  virtual ~IHandicapMenu() = default;
  // Once a frame of the match task's handicap step (the first one builds the menu).
  virtual void Step() = 0;
  // Every player has chosen and every peer agrees.
  virtual bool IsFinished() const = 0;
  // The chosen levels into the set-up records; the panels start to fade out.
  virtual void ApplySelection() = 0;
  // True while the panels still show.
  virtual bool IsBusy() = 0;
};

// The set counter of the presentation (points of a set match).
class ISetCounter {
 public:
  virtual ~ISetCounter() = default;
  virtual void RestoreSavedState() = 0;
  virtual void SaveState() = 0;
  virtual void Reset() = 0;
  virtual void StoreSetsWon(u32 player, u32 sets, bool online) = 0;
  virtual u32 GetPoints(u32 player) const = 0;
};

// Presentation services of the match scene.
class IMatchPresentation {
 public:
  virtual ~IMatchPresentation() = default;
  // Brightness fades of the match screen; called once a frame until they report true.
  virtual bool FadeToBlack(u16 frames) = 0;
  virtual bool FadeToNormal(u16 frames) = 0;
  // The game start effect and the cut-ins.
  virtual void PlayGameStart() = 0;
  virtual bool IsGameStartDone() = 0;
  virtual void PlayStartCutIn() = 0;
  virtual void ReleaseCutIns() = 0;
  // The now-loading screen that may still cover the first round.
  virtual bool IsNowLoadingActive() = 0;
  virtual void CloseNowLoading() = 0;
  virtual bool IsNowLoadingClosed() = 0;
  virtual void ReleaseLoadingToken() = 0;
  // The replay information overlay.
  virtual void ToggleReplayInfo() = 0;
  virtual IPauseMenu* GetPauseMenu() = 0;
  virtual ISetCounter* GetSetCounter() = 0;
  // The handicap menu under the match task (null: none can be made), and its end.
  virtual IHandicapMenu* OpenHandicapMenu() { return nullptr; }
  virtual void CloseHandicapMenu() {}
  // Tells the player that the match's replay is not the whole match: recorded, the match did not
  // fit the replay record; played back, the replay was cut short when it was recorded.
  virtual void ShowReplayCut(bool recorded) = 0;
};

// The replay recorder of a recorded match.
class IReplayRecorder {
 public:
  virtual ~IReplayRecorder() = default;
  // onlineKind: 0 a local match, 1 an online league match, 2 another online match; leagueStake:
  // what a league match decides (0 nothing, 1 promotion, 2 demotion).
  virtual void WriteHeader(u8 onlineKind, u32 leagueStake) = 0;
  virtual void BeginRound() = 0;
  virtual void SetRoundSeed(u32 seed) = 0;
  virtual void StoreRuleSettings() = 0;
  virtual void RefreshPlayerCopies() = 0;
  virtual void EndRound() = 0;
  virtual void MarkResults() = 0;
  virtual void CheckCloseMatch() = 0;
  virtual void FinishRecord() = 0;
  virtual void BeginPause() = 0;
  virtual void EndPause() = 0;
  virtual void StartSave(u32 kind) = 0;
  virtual void SetInputPlayer(u32 pad) = 0;
  virtual bool IsSaveBusy() const = 0;
  // The match did not fit the replay record (rounds, or the end of one, are missing).
  virtual bool IsCut() const = 0;
};

// The replay player of a replay playback.
class IReplayPlayer {
 public:
  virtual ~IReplayPlayer() = default;
  virtual void StartPlayback() = 0;
  virtual void BeginRound() = 0;
  virtual u32 GetRoundSeed() const = 0;
  virtual bool IsSeeking() const = 0;
  virtual bool IsSeekPending() const = 0;
  virtual void AllowHistory() = 0;
  virtual bool AreAllStreamsFinished() const = 0;
  virtual bool IsEnded() const = 0;
  virtual void EndRound() = 0;
  virtual void HideHistoryOnEnd() = 0;
  virtual void StartSave(u32 kind) = 0;
  virtual bool IsSaveBusy() const = 0;
  virtual void SetSaveFlowState(u32 state) = 0;
  // The replay was cut short when it was recorded (playback has shown it).
  virtual bool IsCut() const = 0;
  // Once per displayed frame, after the match has stepped: the playback controls read from the
  // keys and pads (input may be null: no controls), the seek's fast-forward and the fade that
  // ends it. pauseMenuShown: the match shows its pause or end menu, which takes the controls.
  virtual void Execute(const IMatchInput* /*input*/, bool /*pauseMenuShown*/) {}
};

// The online steps of the sequence. Offline (OfflineSteps) every step succeeds at once and the
// round seed goes straight to the match manager.
class IOnlineSteps {
 public:
  virtual ~IOnlineSteps() = default;
  virtual bool IsActive() const = 0;          // the network manager runs
  virtual bool IsStoreOffline() const = 0;    // the store connection is lost
  virtual void RaiseOfflineError() = 0;
  virtual bool IsLocalMode() const = 0;       // the network manager runs in its local mode
  virtual bool IsInternetRoom() const = 0;    // internet mode with the room flag set
  virtual bool HasNetPlay() const = 0;
  virtual bool IsLobbyOwner() const = 0;
  virtual bool IsLeagueFlagSet() const = 0;   // the matching module's league flag
  virtual bool IsQueueStarted() const = 0;
  virtual bool IsQueueReady() const = 0;
  virtual void ClearLocalEntry() = 0;
  virtual bool DistributeSeed(u16 seed) = 0;
  virtual bool SyncSeeds() = 0;
  virtual bool ExchangeRuleSettings(u32* counter) = 0;
  virtual bool WaitRulesArrived() = 0;
  virtual bool WaitSync(u8 id) = 0;
  // Counts the connection timeout down and declares the connection lost below 0.
  virtual void TickConnectionTimeout(i32* timeout) = 0;
  virtual void ResetChannels() = 0;
  // The counted result of a decided online match (league: rating and rank; room: the room
  // counters); the lobby's members are free to come and go again.
  virtual void ReportMatchResult() = 0;
  virtual bool FinishOnlineMatch(Base& match) = 0;
  virtual void StopNetwork() = 0;
  virtual bool LeaveLobbyIfJoined() = 0;
  // The end menu's online checks for an item; may turn the item into another. False: wait.
  virtual bool CheckEndMenuItem(Base& match, u32* item) = 0;
  // Once a frame while the end menu waits for a choice: tells the player when a member of the
  // match left the lobby. True once the items that play on with the same members (play on, the
  // rematch) can no longer be chosen.
  virtual bool WatchOpenEndMenu() { return false; }
  // Room pause and retire signals of the message queue: true when they decided the requester.
  virtual bool PollRoomRequests(i32* requester) = 0;
  virtual void SetLocalPauseRequest() = 0;
  virtual void SetLocalRetireRequest() = 0;
  // Under net play: the pause requester and retire agreement of the peers.
  virtual i32 NetPlayPauseRequester(Base& match) = 0;
  virtual bool CanRetire() const = 0;         // online part of the retire check
  virtual bool IsRetireVotePending() const = 0;
  // What a replay of this match records as its online kind: 0 unless the network manager runs
  // in internet mode, then 1 for a league match and 2 for any other.
  virtual u8 GetReplayOnlineKind() const { return 0; }
  // What the coming league match decides for the own rank: 0 nothing, 1 promotion, 2 demotion.
  virtual u32 GetLeagueStake() const { return 0; }
  // The match scene's manager exists (an online match makes its net play here).
  virtual void OnMatchCreated(Manager* /*manager*/) {}
  // Once a frame after the match stepped: net play sends what is due.
  virtual void Execute() {}
};

class OfflineSteps : public IOnlineSteps {
 public:
  bool IsActive() const override { return false; }
  bool IsStoreOffline() const override { return false; }
  void RaiseOfflineError() override {}
  bool IsLocalMode() const override { return false; }
  bool IsInternetRoom() const override { return false; }
  bool HasNetPlay() const override { return false; }
  bool IsLobbyOwner() const override { return true; }
  bool IsLeagueFlagSet() const override { return false; }
  bool IsQueueStarted() const override { return true; }
  bool IsQueueReady() const override { return true; }
  void ClearLocalEntry() override {}
  bool DistributeSeed(u16 seed) override;
  bool SyncSeeds() override { return true; }
  bool ExchangeRuleSettings(u32*) override { return true; }
  bool WaitRulesArrived() override { return true; }
  bool WaitSync(u8) override { return true; }
  void TickConnectionTimeout(i32*) override {}
  void ResetChannels() override {}
  void ReportMatchResult() override {}
  bool FinishOnlineMatch(Base&) override { return true; }
  void StopNetwork() override {}
  bool LeaveLobbyIfJoined() override { return true; }
  bool CheckEndMenuItem(Base&, u32*) override { return true; }
  bool PollRoomRequests(i32*) override { return false; }
  void SetLocalPauseRequest() override {}
  void SetLocalRetireRequest() override {}
  i32 NetPlayPauseRequester(Base&) override { return 0; }
  bool CanRetire() const override { return true; }
  bool IsRetireVotePending() const override { return false; }
};

// Pads and keys as the sequence reads them (pads 0-3; button bits of the input facade).
class IMatchInput {
 public:
  virtual ~IMatchInput() = default;
  virtual u32 GetHeld(u32 pad) const = 0;
  virtual u32 GetTriggered(u32 pad) const = 0;
  // Triggered, then again at the auto-repeat rate while held.
  virtual u32 GetRepeat(u32 pad) const { return GetTriggered(pad); }
  // The main player's pad (the one that drives the menus).
  virtual u32 GetMainPad() const = 0;
  virtual bool IsKeyTriggered(u32 key) const = 0;
  virtual bool IsKeyHeld(u32 /*key*/) const { return false; }
  virtual void SetMouseControlMode(u32 /*mode*/) {}
  // The pointer, for the menus of a player on the keyboard: whether the pad's player uses the
  // keyboard; the pointer in fractions (0..1) of the picture; this frame's left click (consume
  // takes it out of the frame's buttons); whether keyboard and mouse are the device in use;
  // buttons that count as pressed by them in the next frame.
  virtual bool IsKeyboardPlayer(u32 /*pad*/) const { return false; }
  virtual void GetPointer(float* x, float* y) const { *x = *y = -1.0f; }
  virtual bool TakeClick(bool /*consume*/) const { return false; }
  virtual bool IsPointerInUse() const { return false; }
  virtual void KeepPointerDevice(u32 /*buttons*/) const {}
  // Whether keyboard and mouse are the device in use: hints show their keyboard version; and
  // making them so, for keys a screen reads itself.
  virtual bool IsKeyboardInUse() const { return false; }
  virtual void SetKeyboardInUse() const {}
  // Forgets what every pad holds, so a button held over a menu's end presses nothing afterwards.
  virtual void ClearPads() const {}
};

// The lesson academy object (lessons and drills only).
class IAcademy {
 public:
  virtual ~IAcademy() = default;
  virtual u32 GetCategory() const = 0;  // 3: a drill
  virtual bool IsDrillDone() const = 0; // the byte after the category
  virtual void PlayStep() = 0;
};

// Everything else of the system the sequence touches.
class IMatchSystem {
 public:
  virtual ~IMatchSystem() = default;
  // Play statistics (start of a match, pause begin and end, elapsed-time report).
  virtual void StartStatsMatch() = 0;
  virtual void BeginStatsMatch() = 0;
  virtual void EndStatsMatch() = 0;
  virtual void ReportElapsed(u32 kind) = 0;
  virtual void ReportPlayTime() = 0;  // the match task ends
  virtual void SetRichPresence(u32 kind) = 0;  // 0 in a match, 1 playing
  virtual void PauseSeAndVoices() = 0;
  virtual bool IsStoreOverlayOpen() const = 0;
  virtual bool IsSaveWritePending() const = 0;
  virtual bool IsSaveIconShowing() const = 0;
  // Writes and flushes the active user's GAME save block.
  virtual void WriteGameSave() = 0;
  // The menus' return memory (game_setting.h).
  virtual MenuReturnMemory* ReturnMemory() = 0;
  // The user registry's flag: a user holding a player slot left while this match watches for
  // that (local versus and five-to-eight-player matches).
  virtual bool IsMatchUserLeft() const { return false; }
};

// The online steps of a match scene while a network session runs; the online layer installs the
// factory, which answers null (the offline steps) when no session is active.
using OnlineStepsFactory = std::unique_ptr<IOnlineSteps> (*)();
void SetOnlineStepsFactory(OnlineStepsFactory factory);
std::unique_ptr<IOnlineSteps> CreateOnlineSteps();

// An accepted lobby invitation that waits for the running scene to let go, and the hand-over to
// it; the online layer installs them (unset: no invitation ever waits).
struct InviteHandOver {
  std::function<bool()> isPending;
  std::function<void()> beginJoin;
};
void SetInviteHandOver(InviteHandOver handOver);
bool IsInvitePending();

struct Services {
  IMatchPresentation* presentation = nullptr;  // required
  IMatchSystem* system = nullptr;              // required
  IMatchInput* input = nullptr;                // required
  IOnlineSteps* online = nullptr;              // null: offline
  IReplayRecorder* recorder = nullptr;
  IReplayPlayer* player = nullptr;
  IAcademy* academy = nullptr;
};

}  // namespace Gumo::Main

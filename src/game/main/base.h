// The match task: the root of one match scene and its sequence from set-up to exit.
//
// Rules of this system:
// - The scene roots of the match scenes derive from Base and call Sequence once a frame from
//   their Update; the match manager does the game itself. Presentation and mode-specific work lies
//   in the virtual operations below, which the derived roots fill; everything else outside the
//   match flow is reached through the Services interfaces (services.h).
// - Sequence is a state machine over the states of Base::State; 38 and any state above 36 do
//   nothing (the task has asked the scene switch for the next scene).
// - One match holds several rounds (states 1-15, 25, 26, 28-31 and back to 1); a restart from
//   the end menu clears the once-per-match step so the next round starts a fresh match.
// - The pause and end menus (menu.cpp): who may pause, which menu kind opens, how a chosen item
//   becomes a decision and how the decision becomes the next scene.
// - Main thread only.
#pragma once
#include "src/game/main/menu_codes.h"
#include "src/game/main/services.h"
#include "src/game/match/game_setting.h"
#include "src/system/core/task.h"

namespace Gumo {
class Manager;
}

namespace Gumo::Main {

class Base : public gumo::TaskBase {
 public:
  // The hidden auto-play control of local play (ToggleAutoPlayHotkey).
  static constexpr u32 kAutoPlayKey = 0x3D;  // F3, a DirectInput key code
  static constexpr u32 kAutoPlaySound = 1034;
  // States of Sequence: what each waits for, and where it goes. 11, 17-19, 34 and 35 are free
  // and do nothing, as does every state above 36.
  enum State : u32 {
    kStateSetUp = 0,            // Init, the set counter's saved state -> seed
    kStateSeed = 1,             // replay start and recorder header; the round seed goes out -> seeds
    kStateSeeds = 2,            // seeds in sync; once per match random characters, icons -> rules or round start
    kStateRules = 3,            // the online rule exchange -> rules arrived
    kStateRulesArrived = 4,     // the recorder stores the rules -> round start in the same frame
    kStateRoundStart = 5,       // manager ResetRound, the handicap step, PrepareRound -> close loading or fade in
    kStateCloseLoading = 6,     // the now-loading screen is told to close -> loading closed
    kStateLoadingClosed = 7,    // once it has closed the loading token goes -> fade in
    kStateFadeIn = 8,           // the 16-frame fade to normal (not while a replay seeks) -> pre-round sync
    kStatePreRoundSync = 9,     // barrier 19, the hold; skip play ends the round -> panels or round over
    kStateHandicap = 10,        // the handicap menu (a match class that offers it) -> as round start
    kStatePanels = 12,          // player panels and colours, CPU brains, game start effect -> game start
    kStateGameStart = 13,       // waits for the game start effect, then BeginPlay -> play
    kStatePlay = 14,            // the play checks -> round over, menu or leave play
    kStateRoundOver = 15,       // waits for phase 4 and barrier 25 -> match end or between rounds
    kStateMenu = 16,            // the pause or end menu runs -> the next state
    kStateMatchEnd = 20,        // the 223-frame wait or the button -> next stage, record, next round sync or leave
    kStateNextStage = 21,       // the endless mode's next stage -> stage ready, record or next round sync
    kStateStageReady = 22,      // waits for the next stage -> record
    kStateRecord = 23,          // a new record is shown -> record shown or next round sync
    kStateRecordShown = 24,     // waits for the record display -> next round sync
    kStateBetweenRounds = 25,   // the 180-frame wait or the button -> next stage, next round sync or leave
    kStateNextRoundSync = 26,   // barrier 26; another round or the end of the match -> leave play or save
    kStateSave = 27,            // waits for the save write and icon; the result window or end menu -> result window or menu
    kStateLeavePlay = 28,       // the music fades on an exit -> fade out in the same frame
    kStateFadeOut = 29,         // the 8-frame fade to black -> decision
    kStateDecision = 30,        // OnMenuDecision -> restart, leave or stop network
    kStateRestart = 31,         // tears the round down -> seed
    kStateLeave = 32,           // the online finish; asks for the follow-up scene -> stopped
    kStateStopNetwork = 33,     // the network manager stops -> leave
    kStateResultWindow = 36,    // closes the result window, opens the end menu -> menu
    kStopped = 38,              // the task has asked the scene switch for the next scene
  };
  static constexpr i32 kConnectionTimeout = 600;
  static constexpr i32 kDemoFrames = 2400;

  Base(gumo::TaskBase* parent, const Services& services);
  ~Base() override;

  // Makes this the task GetMatchTask answers (tests that run several peers in one process).
  void MakeCurrent();
  // The state machine; once a frame from the derived root's Update.
  virtual void Sequence();
  virtual void PauseMatchTasks(bool resume);
  virtual void ClearHandicapRequest() { handicapRequest_ = 0; }
  virtual void SetHold(bool hold) { hold_ = hold ? 1 : 0; }
  virtual void SetSkipPlay(bool skip) { skipPlay_ = skip ? 1 : 0; }
  virtual bool IsMatchTasksRunning() const { return pause_ == nullptr; }
  virtual void ResetPlayerFlags() {}
  virtual void Init() {}
  virtual void BeginRound();
  virtual void EndRound() { newMatch_ = 1; }
  virtual void PrepareRound() {}
  virtual void KillGameLayers();
  virtual i32 GetPauseRequester();
  virtual u32 GetPauseMenuKind() const;
  virtual u32 GetEndMenuKind() const;
  virtual bool CanOpenHandicapMenu();
  virtual bool IsExitRequested() const { return decision_ != 0 || exitFlag_ != 0; }
  virtual void OnMenuDecision(u32 decision);
  virtual bool IsMatchDecided() const;
  virtual bool HasResultWindow() const { return true; }
  virtual bool CheckPauseButton();
  virtual void PlayGameStart();
  virtual void PlayStartCutIn();
  virtual void OpenHandicapMenu();
  virtual bool CheckRoundOver();
  virtual bool OpenResultWindow(u32) { return false; }
  virtual bool ReleaseResultParts() { return true; }
  virtual bool IsResultWindowOpen() { return true; }
  virtual bool CloseResultWindow() { return true; }
  virtual bool StartNextStage() { return false; }
  virtual bool IsNextStageReady() { return true; }
  virtual bool CheckNewRecord() { return false; }
  virtual bool IsRecordShown() { return true; }
  virtual void FadeOutMatchEnd() {}
  virtual void FadeInMatchEnd() {}
  virtual void ReleaseMatchEndFade() {}
  virtual void CreatePlayerIcons() {}
  virtual void ReleasePlayerPanels() {}
  virtual void CreatePlayerPanels() {}
  virtual void CreateIconDisplay() {}
  virtual void FillPlayerColors(PlayerSettingRecord&) {}
  virtual bool IsRoundSetupReady() { return true; }
  virtual bool LeaveLobbyIfJoined();
  // The root's first step of a frame: while an accepted lobby invitation waits, the lobby is left
  // and the screen fades to black, then the match task ends itself; true while one waits (the
  // root then skips its own update). Once it ended so, its destruction points the main menu's
  // return memory at the network menus and hands over to the invitation.
  bool CheckInviteInterrupt();

  // Called on every change of state (the headless root records the path).
  virtual void OnStateChanged(u32 /*from*/, u32 /*to*/) {}

  // Menus (menu.cpp).
  void OpenPauseMenu(u32 player);
  void OpenEndMenu(u32 player);
  bool UpdateMenu();
  bool IsSetMatchOver() const;
  u32 GetFirstPersonPad() const;
  bool IsAnyPersonButtonTriggered(u32 mask, u32* pad) const;
  // The pad's pause button this frame: button mask 8, or, while the round has not begun (the
  // keyboard then reads as the menus' buttons, Escape being back), Escape on the keyboard's player
  // (the key that pauses a running round in every key layout).
  bool IsPauseTriggered(u32 pad) const;

  // Once-per-match helpers.
  void CountRound();
  void ResolveRandomCharacters();
  void MarkSetWinners();
  void StoreSetsWon();
  static void ClearSubstituteMarks();
  bool IsDemoOver();
  bool IsPlaying() const { return state_ == kStatePlay; }
  bool IsOnlineMatch() const;

  u32 GetState() const { return state_; }
  u32 GetNextState() const { return nextState_; }
  u32 GetDecision() const { return decision_; }
  u32 GetFollowUpScene() const { return followUpScene_; }
  void SetFollowUpScene(u32 scene) { followUpScene_ = scene; }
  u32 GetWaitTimer() const { return waitTimer_; }
  u32 GetRoundsPlayed() const { return roundsPlayed_; }
  u16 GetMatchesDecided() const { return matchesDecided_; }
  bool IsInfoDisplayed() const { return infoDisplay_ != 0; }
  bool IsRetireRequested() const { return retireRequested_ != 0; }
  bool IsDemoAborted() const { return demoAborted_ != 0; }
  // A user holding a player slot left during a match that watches for that: the user registry's
  // flag as the sequence took it this frame, for the presentation to show.
  bool IsUserLeft() const { return userLeft_ != 0; }
  bool IsReplaySavePending() const { return replaySavePending_ != 0; }
  bool IsStayInLobby() const { return stayInLobby_ != 0; }
  bool IsNewMatch() const { return newMatch_ != 0; }
  float GetScaledTime() const { return scaledTime_; }
  i32 GetConnectionTimeout() const { return connectionTimeout_; }
  const Services& GetServices() const { return services_; }
  // Not 0: the round starts with the short call.
  u32 GetShortStart() const { return shortStart_; }
  void SetGameStartEffect(bool on) { gameStartEffect_ = on ? 1 : 0; }
  void SetLoadingToken(bool held) { loadingToken_ = held ? 1 : 0; }

 protected:
  void SetState(u32 state);
  IOnlineSteps& Online() const { return *online_; }
  bool WaitSync(u8 id);
  void TickConnectionTimeout() { online_->TickConnectionTimeout(&connectionTimeout_); }
  bool CanRetire() const;
  // Outside the demo, lessons and replay playback: play statistics are kept.
  static bool CountsStatistics();
  u32 MenuPad() const;
  void PlayChecks();
  // F3 during play of a local solo, versus or endless match that no replay records: every person
  // is marked for auto play (the CPU plays for him from the next round on; the mark lasts until
  // the next match starts), or unmarked when the first person was marked. A recorded match takes
  // no mark: its replay could not play back the rounds a CPU played for a person.
  void ToggleAutoPlayHotkey();
  void RoundOver();
  void ResumeFromMenu();
  void SetDecision(u32 decision);
  void LeaveForInvite();

  Services services_;
  IOnlineSteps* online_;

  u32 state_ = 0;
  u32 nextState_ = 0;
  u32 waitTimer_ = 0;
  u32 buttonLock_ = 0;
  float scaledTime_ = 0.0f;
  u8 newMatch_ = 1;
  u8 handicapDone_ = 0;
  u8 matchRestart_ = 0;
  u8 handicapRequest_ = 0;
  u8 handicapApplied_ = 0;
  IHandicapMenu* handicapMenu_ = nullptr;
  u8 exitFlag_ = 0;
  u32 decision_ = 0;
  u32 followUpScene_ = 1;
  u32 exchangeCounter_ = 0;
  u8 gameStartEffect_ = 1;
  u32 shortStart_ = 0;
  u8 demoAborted_ = 0;
  u8 userLeft_ = 0;
  u8 hold_ = 0;
  u8 skipPlay_ = 0;
  i32 demoTimer_ = kDemoFrames;
  u32 roundsPlayed_ = 0;
  u16 matchesDecided_ = 0;
  u8 counted_ = 0;
  u8 replaySavePending_ = 0;
  u32 infoDisplay_ = 0;
  u8 stayInLobby_ = 0;
  u8 inviteDone_ = 0;
  gumo::TaskManager::Pause* pause_ = nullptr;
  u8 retireRequested_ = 0;
  u8 loadingToken_ = 0;
  u32 playerCount_ = 0;
  i32 connectionTimeout_ = kConnectionTimeout;
  u8 seedSteps_ = 0;  // the once-per-round steps of state 1 ran; waiting for the seed to go out
};

// The running match task, or null.
Base* GetMatchTask();
// Resets the presentation's set counter of the running match, when there is one.
void ResetActiveSetCounter();

}  // namespace Gumo::Main

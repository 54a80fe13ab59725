// Match manager: owns the players of one match and runs the rules engine in fixed logic steps.
//
// Rules of this system:
// - One manager per match, reached through GetManager (null outside a match). It is created with
//   the rule kind (0 fever, 1 classic) and the player count (1-4) and given a game mode, which
//   builds the rule block and the players of every round.
// - Update runs once per displayed frame: the step accumulator turns the float speed into whole
//   logic steps (speed 0.5: a step every second frame; 2.0: two steps per frame).
// - A round goes through the phases 0 idle, 1 play, 2 decided (losers settling), 3 result pause,
//   4 finished. The match random generator is seeded once per round and handed to every player,
//   so peers and replays build the same piece sequences.
// - Main thread only. No allocation per logic step.
#pragma once
#include <memory>

#include "src/game/match/match_player.h"
#include "src/game/rules/player/color_buf.h"

namespace Gumo {

class NetPlay;

struct PlayerMatchBests {
  u8 mostInOneLink;
  u8 bestChain;
};
struct PlayerMatchCounters {
  u32 v[15];
};
struct PlayerMatchTotals {
  u32 v[10];
};

// The lobby's per-frame message queue, as the step permissions of online matches without net
// play see it. Entries are 64 bytes; byte 7 carries the retire vote (0 nothing, 1 ready,
// 2 confirmed, 255 refused).
class IQueueStepLink {
 public:
  virtual ~IQueueStepLink() = default;
  virtual bool IsOnline() const = 0;      // the network manager runs and no replay is played back
  virtual bool IsQueueReady() const = 0;
  virtual u8* GetLocalEntry() = 0;        // null while there is none
  virtual const u8* GetMemberEntry(u32 member) = 0;  // null while the member's entry is missing
};

class Manager {
 public:
  static constexpr u32 kPlayFramesCap = 21602340;
  static constexpr int kMaxPlayers = 4;
  // The task layer the players' fields run their per-frame updates on.
  static constexpr u16 kFieldTaskLayer = 3;

  Manager(u32 ruleKind, int playerCount);
  virtual ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  void SetGameMode(IGameMode* mode) { mode_ = mode; }
  // Makes this the manager GetManager answers (tests that run several peers in one process).
  void MakeCurrent();
  IGameMode* GetGameMode() const { return mode_; }

  // Once per displayed frame.
  void Update();
  void StepFrame();
  void StepPlayers();

  u32 GetRuleKind() const { return ruleKind_; }
  void SetRuleKind(u32 k) { ruleKind_ = k; }
  void SetupRuleBlock();
  void BeginPlay();
  void EndPlay();
  bool IsPhaseFinished() const { return phase_ == 4; }
  bool IsPlaying() const { return phase_ == 1; }
  bool IsRoundDecided() const { return phase_ >= 2; }
  bool IsBeforeRoundEnd() const { return phase_ < 3; }
  bool IsPhaseIdle() const { return phase_ == 0; }
  u32 GetPhase() const { return phase_; }
  bool IsMatchDecided() const { return matchDecided_ != 0; }
  void SetMatchDecided(bool v) { matchDecided_ = v ? 1 : 0; }
  void ResetMatch();
  void ResetRound();
  void EndRound();

  void SetSeed(u32 s) { random_.state = s; }
  u32 GetSeed() const { return random_.state; }
  u16 Rand(u16 n) { return random_.Rand(n); }
  Random* GetRandom() { return &random_; }

  u32 GetStepCount() const { return stepCount_; }
  u32 GetPlaySeconds() const { return playFrames_ / 60; }
  u32 GetRoundEndFrame() const { return roundEndFrame_; }
  u32 GetRoundEndSeconds() const { return roundEndFrame_ / 60; }
  u32 GetRoundEndHundredths() const;
  u32 GetPlayFrames() const { return playFrames_; }
  void SetPlaySeconds(u32 s) { playFrames_ = s * 60; }
  u32 GetTotalPlaySeconds() const { return totalPlaySeconds_; }
  int GetPlayerCount() const { return playerCount_; }
  int CountLivingPlayers() const;
  void CreatePlayer(int n);
  // A substitute player as player n (the game mode's dummy), replacing any player there.
  void CreateDummyPlayer(int n);
  IMatchPlayer* GetPlayer(int n) const { return (n >= 0 && n < kMaxPlayers) ? players_[n].get() : nullptr; }
  void DeletePlayer(int n);
  u8 GetDisplaySlot(int n) const { return (n >= 0 && n < kMaxPlayers) ? displaySlot_[n] : 0; }
  u8 GetPlayerAtDisplaySlot(int k) const { return (k >= 0 && k < kMaxPlayers) ? playerAtSlot_[k] : 0; }
  u16 GetWinsToTakeSet() const { return winsToTakeSet_; }
  void SetWinsToTakeSet(u16 v) { winsToTakeSet_ = v; }
  u16 GetSetsToWin() const { return setsToWin_; }
  void SetSetsToWin(u16 v) { setsToWin_ = v; }
  u16 GetRoundWins(int n) const { return Valid(n) ? roundWins_[n] : 0; }
  u16 GetSetsWon(int n) const { return Valid(n) ? setsWon_[n] : 0; }
  void SetSetsWon(int n, u16 v) {
    if (Valid(n)) setsWon_[n] = v > 999 ? 999 : v;
  }
  ColorBuf::Base* GetColorBuf(int n) const { return (n == 0 || n == 1) ? colours_[n] : nullptr; }
  void SetColorBuf(int n, ColorBuf::Base* buffer) {
    if (n == 0 || n == 1) colours_[n] = buffer;
  }

  void ForceRoundCheck();
  bool CheckRoundEnd(bool dryRun);
  bool IsLastTeamStanding(int n) const;
  bool AreAllPlayersReady() const;
  void ApplyPlayerColors();
  bool CheckOpponentField(int n) const;
  u8 GetMaxChain(int n) const { return Valid(n) ? bestChain_[n] : 0; }
  u8 GetAllClearSum(int n) const { return Valid(n) ? static_cast<u8>(allClearSum_[n]) : 0; }
  void SetPlayerReaction(int n, i32 v);
  i32 GetPlayerReaction(int n) const { return Valid(n) ? reaction_[n] : 0; }
  void ReserveOjama(int n, u32 amount, u32 delay);
  void SetCutInEnabled(bool v) { cutInsEnabled_ = v ? 1 : 0; }
  bool IsCutInEnabled() const { return cutInsEnabled_ != 0; }
  void SetVoiceEnabled(bool v) { voicesEnabled_ = v ? 1 : 0; }
  bool IsVoiceEnabled() const { return voicesEnabled_ != 0; }
  const RuleBlock& GetRuleBlock() const { return rules_; }
  RuleBlock* GetRuleBlockPtr() { return &rules_; }
  bool ShowsPlayerInfo() const { return showsPlayerInfo_ != 0; }
  bool IsAtMatchPoint(int n) const { return Valid(n) && matchPoint_[n] != 0; }
  bool IsMatchPointShared() const { return matchPointShared_ != 0; }
  void Retire() { RetireCpuPlayers(false); }
  // The retire vote of online matches (states: 0 none, 1 requested here, 2 announced, 5 done or
  // refused; only a round reset clears it). start = true asks for a vote (refused, state 5, when
  // no living CPU could be stopped); false withdraws one that is not done.
  void RequestRetireVote(bool start);
  bool IsRetireVotePending() const { return voteState_ != 0 && voteState_ != 5; }
  u32 GetRetireVoteState() const { return voteState_; }
  // Net play: the vote travels as agreements; every peer retires at the smallest agreed frame.
  void UpdateRetireVoteNetPlay();

  // Online matches without net play (the link installed): every frame decides which players may
  // step, so that nobody runs too far ahead of the input the remote persons confirmed; the
  // vote travels in byte 7 of the queue entries (states 3 and 4: the two confirmations).
  void SetQueueStepLink(IQueueStepLink* link) { queueLink_ = link; }
  static constexpr u32 kRoomLagHold = 30, kRoomLagRelease = 22;     // online rooms and the league
  static constexpr u32 kOtherLagHold = 200, kOtherLagRelease = 160;  // any other play kind
  bool GateStepPermissions();
  void UpdateStepPermissions();
  void UpdateRetireVote();
  bool CheckCpuLag(int n);
  bool CheckLocalLag(int n);
  bool IsInputReady(int n) const;
  bool IsNotAheadOfOthers(int n) const;
  bool IsBehindConfirmedFrame(int n) const;
  u8 GetLagHold(int n) const { return Valid(n) ? lagHold_[n] : 0; }
  void StopLocalTeam();
  bool IsRetired() const { return retired_ != 0; }
  u32 GetRetireFrame() const { return retireFrame_; }
  void SetRetireFrame(u32 f) { retireFrame_ = f; }
  void SetBgmEnabled(bool v) { musicEnabled_ = v ? 1 : 0; }
  bool IsBgmEnabled() const { return musicEnabled_ != 0; }
  void QueueVoice(int player, int voice);
  void ResetCpuBrains();
  void SetDangerBgmLocalOnly(bool v) { dangerLocalOnly_ = v ? 1 : 0; }
  void RequestPlayerEvent(int n) {
    if (Valid(n)) eventRequest_[n] = 1;
  }
  // The field's turn state (0 between turns, 1 a shape in play, 2 finished); net play keeps the
  // players in step itself and ignores it.
  void SetPlayerState(int n, u32 s);
  u32 GetPlayerState(int n) const { return Valid(n) ? playerState_[n] : 0; }
  void SetSpeed(float s) { speed_ = s; }
  float GetSpeed() const { return speed_; }
  float GetCurrentSpeed() const { return GetSpeed(); }
  i32 GetWinnerTeam() const { return winnerTeam_; }
  bool IsWithinFrameLead(int n, u32 frames, bool sameTeamOnly) const;
  // As IsWithinFrameLead, with player n's frame taken as min(its frame, cap).
  bool IsWithinFrameLeadEx(int n, u32 cap, u32 frames, bool sameTeamOnly) const;
  // Net play: player n may take its next step only once every present player before it has taken
  // that step and every player after it the one before, the order of a local match.
  bool MayStepInLockStep(int n) const;
  PlayerMatchBests* GetMatchBests(int n) { return Valid(n) ? &bests_[n] : nullptr; }
  PlayerMatchCounters* GetMatchCounters(int n) { return Valid(n) ? &counters_[n] : nullptr; }
  PlayerMatchTotals* GetMatchTotals(int n) { return Valid(n) ? &totals_[n] : nullptr; }
  void ClearMatchBests();
  void ClearMatchCounters();
  u32 GetFinishKind() const { return finishKind_; }
  i32 GetFinishChain() const { return finishChain_; }
  void ResetFinishKind() {
    finishKind_ = 0;
    finishChain_ = -1;
  }

  // Pause menu: while open, play frames do not count and no player is stepped.
  void SetPauseOpen(bool open) { pauseOpen_ = open; }

  // Music and voices.
  void UpdateBgm();
  void SuspendBgm(u32 frames);
  void ResumeBgm(u32 frames);
  void FadeOutBgmOnDecision(bool flag);
  void StopAllBgm();
  void PlayLocalResultSound();
  void UpdateVoiceQueue();
  u32 PlayPlayerEventSe(int n);
  u32 GetMusicChannel() const { return musicChannel_; }

  bool IsRoundEndSettled() const;
  bool IsResultReady() const;
  void UpdateRoundStats();
  void AddRoundWin();
  bool RetireCpuPlayers(bool dryRun);
  void UpdateMatchPoint();
  void ComputeFinishKind();

  // Boost levels of the set-up records.
  void GetPendingBoosts(u16* out) const;
  void ClearBoostLevels();
  void ApplyBoostLevels(const u16* steps);
  u16 GetPendingBoost(int n) const { return Valid(n) ? pendingBoost_[n] : 0; }

 private:
  void StepPlayersLockStep(NetPlay& np);
  bool PlayersAligned() const;
  void StepPlayersLocal();
  // Once per Update: each player's per-frame field animation (UpdateFrame).
  void UpdatePlayerFrames();
  bool Valid(int n) const { return n >= 0 && n < kMaxPlayers; }
  int LocalSlot() const;
  // The lag hold of player n against person j: held once n runs more than `hold` frames ahead of
  // j's input frame, released once within `release`; false while held.
  bool LagWithin(int n, int j, u32 hold, u32 release);
  bool QueueOnline() const { return queueLink_ != nullptr && queueLink_->IsOnline(); }
  void SetOwnVote(u8 value);
  bool RemoteVotesAll(bool confirmed);
  void ApplyPendingBoosts();

  IGameMode* mode_ = nullptr;
  PlayerMatchBests bests_[4] = {};
  PlayerMatchCounters counters_[4] = {};
  PlayerMatchTotals totals_[4] = {};
  Random random_;
  u32 ruleKind_;
  int playerCount_;
  std::unique_ptr<IMatchPlayer> players_[4];
  u8 displaySlot_[4] = {};
  u8 playerAtSlot_[4] = {};
  u8 progressed_[4] = {};
  RuleBlock rules_{};
  ColorBuf::Base* colours_[2] = {};
  u32 phase_ = 0;
  i32 phaseWait_ = 0;
  u32 roundEndFrame_ = 0;
  u32 musicChannel_ = 5;
  u8 musicStopped_ = 0;
  u8 musicSuspensions_ = 0;
  u8 musicHold_ = 0;
  u8 cutInsEnabled_ = 1;
  u8 voicesEnabled_ = 1;
  u8 musicEnabled_ = 1;
  u32 stepCount_ = 0;
  u32 playFrames_ = 0;
  u16 setsToWin_ = 1;
  i32 winnerTeam_ = -1;
  u16 winsToTakeSet_ = 1;
  u16 roundWins_[4] = {};
  u16 setsWon_[4] = {};
  u32 totalPlaySeconds_ = 0;
  u8 bestChain_[4] = {};
  u16 allClearSum_[4] = {};
  i32 reaction_[4] = {};
  u8 showsPlayerInfo_ = 0;
  u8 resultJingle_ = 0;
  u8 matchDecided_ = 0;
  u8 matchPointShared_ = 0;
  u8 matchPoint_[4] = {};
  u8 dangerLocalOnly_ = 0;
  u8 localTeam_ = 0;
  struct QueuedVoice {
    u8 player, voice;
  } voiceQueue_[4] = {};
  u8 voiceQueueCount_ = 0;
  u8 voicePlaying_ = 0;
  u8 endHandled_ = 0;
  u8 eventRequest_[4] = {};
  u32 playerState_[4] = {};
  u32 retireFrame_ = 0;
  float speed_ = 1.0f;
  float accumulator_ = 0.0f;
  u32 finishKind_ = 0;
  i32 finishChain_ = -1;
  u16 pendingBoost_[4] = {};
  u8 retired_ = 0;
  u32 voteState_ = 0;
  u8 lagHold_[4] = {};
  IQueueStepLink* queueLink_ = nullptr;
  bool pauseOpen_ = false;
};

// The manager of the running match, or null.
Manager* GetManager();

// A replay of an online match plays back (play kind 3 with the replay's online kind set).
bool IsPlayingOnlineReplay();

// Decides the match-point flags when one is installed (the match view's set counter): fills the
// per-player flags and answers whether two or more sides stand at match point.
class IMatchPointSource {
 public:
  virtual ~IMatchPointSource() = default;
  virtual bool CheckSharedMatchPoint(u8* flags, u32 count) const = 0;
};
// null: the manager decides from the sets won alone.
void SetMatchPointSource(const IMatchPointSource* source);

}  // namespace Gumo

// Player: one player of a match, between its field, its controllers, its garbage gauges and the
// match manager.
//
// Rules of this system:
// - The game mode builds a player with its parts; the match manager steps it once per logic step
//   (Step), which runs the player's state machine and, through it, the field.
// - The player owns its field, next queue, pair controller, gauges, score and input. It keeps its
//   own copy of the rule block and its own random generator (the field and the piece animations
//   draw from it, so the order of draws is part of replays and net play).
// - Garbage from other players is held per source in the gauges; the player offsets it with its
//   own chains and hands it to the field spread fairly over the sources.
// - Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/match/match_player.h"
#include "src/game/rules/fever/chain_seed.h"
#include "src/game/rules/field/field.h"
#include "src/game/rules/player/color_buf.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/ojama_gauge.h"
#include "src/game/rules/player/rule_block.h"
#include "src/game/rules/player/think.h"

namespace Gumo::GameMode {
class Base;
}
namespace Gumo::Operate {
class GumoOperateBase;
}
namespace Gumo::Fire {
class Obj;
}

namespace Gumo::Player {

class GumoPlayerBase : public Field::FieldOwner,
                       public IMatchPlayer,
                       public Next::IOwner,
                       public OjamaGauge::IOwner,
                       public ChainSeed::ISeedOwner {
 public:
  static constexpr int kHistory = 16;

  GumoPlayerBase(GameMode::Base* mode, int index, int teamNumber, i32 character);
  ~GumoPlayerBase() override;
  GumoPlayerBase(const GumoPlayerBase&) = delete;
  GumoPlayerBase& operator=(const GumoPlayerBase&) = delete;

  // ----- links -----
  void SetField(std::unique_ptr<Field::GumoFieldBase> field);
  Field::GumoFieldBase* GetField() const { return field_.get(); }
  void SetInput(std::unique_ptr<Input::IActionInput> input) { input_ = std::move(input); }
  // The input the pair controller reads: null while a lesson has switched the player's own
  // buttons off (its script still moves the pair through the controller's injected actions).
  Input::IActionInput* GetInput() const { return inputEnabled_ != 0 ? input_.get() : nullptr; }
  void SetInputEnabled(bool on) { inputEnabled_ = on ? 1 : 0; }
  // A lesson holds the falling pair where it is (it neither moves nor falls) while set.
  void SetPairPause(bool on) { pairPause_ = on ? 1 : 0; }
  bool IsPairPaused() const { return pairPause_ != 0; }
  void SetNext(std::unique_ptr<Next::Normal> next) { next_ = std::move(next); }
  Next::Normal* GetNext() const { return next_.get(); }
  void SetOperate(std::unique_ptr<Operate::GumoOperateBase> op);
  Operate::GumoOperateBase* GetOperate() const { return operate_.get(); }
  void SetScore(std::unique_ptr<Score::Base> score) { score_ = std::move(score); }
  void SetOjamaGauge(int i, std::unique_ptr<OjamaGauge::GumoOjamaGaugeBase> gauge);
  OjamaGauge::GumoOjamaGaugeBase* GetOjamaGaugeAt(int i) const;
  void SetCurrentGauge(u8 g) { currentGauge_ = g > 1 ? 1 : g; }
  u8 GetCurrentGauge() const { return currentGauge_; }
  GameMode::Base* GetMode() const { return mode_; }
  // The CPU opponent running this player here (null for people); also sets the CPU flag.
  void SetThink(std::unique_ptr<Think::IBase> think);
  Think::IBase* GetThink() const { return think_.get(); }
  // Restarts the CPU's search unless it is busy.
  void KickThink() override;
  // The chain hint search of a person's field (null: no hints).
  void SetEntertainmentSimulate(std::unique_ptr<Think::IHintSearch> search) { hints_ = std::move(search); }
  Think::IHintSearch* GetEntertainmentSimulate() const { return hints_.get(); }
  // The stored chain patterns this player drops into its field (null: none).
  void SetChainSeed(std::unique_ptr<ChainSeed::GumoChainSeedBase> seed) { seed_ = std::move(seed); }
  ChainSeed::GumoChainSeedBase* GetChainSeed() const { return seed_.get(); }
  // The simulator that predicts the chain of the landed field (null: nothing is predicted).
  void SetChainSimulate(std::unique_ptr<ChainSimulate::GumoChainSimulateBase> sim) { simulate_ = std::move(sim); }

  // ----- match-facing operations -----
  void SetSeed(u32 seed) override { random_ = seed; }
  void ApplyHandicap(int row, bool apply) override;
  void InitPlayer() override;
  void Start() override;
  bool Step() override;
  u8 GetIndex() const override { return index_; }
  u8 GetTeam() const override { return team_; }
  // The player's side of the screen: its display slot, taken from the manager at construction.
  u8 GetSide() const { return displaySlot_; }
  u32 GetFrame() const override { return frame_; }
  void SetFrame(u32 f) override;
  bool IsCpu() const override { return cpu_ != 0; }
  // A player without a character, whose id is negative as a dummy player's is, gets no chain
  // voice and no chain cut-in.
  bool HasCharacter() const override { return character_ >= 0; }
  // Net play: the step was held while waiting for a peer; the stall watchdog over such steps.
  bool IsWaitingRemote() const override { return waitingRemote_ != 0; }
  void SetWaitingRemote(bool on) override { waitingRemote_ = on ? 1 : 0; }
  void CheckStall() override;
  static constexpr u32 kStallSteps = 600;
  bool IsOut() const override;
  bool IsOutSettled() const override;
  bool IsFinished() const override { return state_ >= 3 && state_ <= 5; }
  bool IsWinSettled() const override;
  bool IsDeathPending() const override;
  bool IsKnockedOut() const override;
  bool IsDone() const override;
  bool IsAttackStarted() const override;
  void SetWinner() override;
  void StopField() override;
  void LoseByAttack() override;
  void PauseField() override;
  // A lesson ends for this player: the lesson hook hears of it, then the field stops.
  virtual void SetLessonCleared();
  virtual void SetLessonFailed();
  u32 GetOutFrame() const override { return outFrame_; }
  u32 GetFinishFrame() const override { return finishFrame_; }
  bool GetFlag() const override { return retired_ != 0; }
  void SetFlag(bool f) override { retired_ = f ? 1 : 0; }
  u32 GetScoreValue() const override;
  u32 GetBgmVariant() const override;
  void ReserveGarbage(u32 amount, u32 delay) override;
  const AttackRecord* FindPendingAttackRecord() const override;
  RoundFieldStats GetRoundStats() const override;
  u32 GetCharacter() const override { return static_cast<u32>(character_); }
  // Sets or clears the auto-play bit of this player's set-up record: applying the round's
  // handicap then hands a person so marked to the CPU.
  void SetAutoPlay(bool on) override;
  i32 GetCharacterId() const { return character_; }

  u32 GetState() const { return state_; }
  u32 GetReaction() const { return reaction_; }
  void SetCpu(bool cpu) { cpu_ = cpu ? 1 : 0; }
  bool IsActive() const { return active_ != 0 && suspended_ == 0; }
  void SetActive(bool a) { active_ = a ? 1 : 0; }
  bool IsStepAllowed() const override { return IsActive(); }
  void SetStepAllowed(bool a) override { SetActive(a); }
  // The last frame of input received for this player (a CPU's own frame).
  u32 GetInputFrame() const override { return inputFrame_; }
  void SetInputFrame(u32 frame) { inputFrame_ = frame; }
  bool HasRemoteInput() const override { return input_ == nullptr || input_->HasRemoteInput(); }
  bool HasPendingInput() const override { return input_ != nullptr && input_->HasPendingInput(); }
  void ReceiveRemoteInput() override {
    if (input_ != nullptr) input_->ReceiveRemoteInput();
  }
  void SetSuspended(bool s) { suspended_ = s ? 1 : 0; }
  bool IsSuspended() const { return suspended_ != 0; }
  bool IsFieldIdle() const;
  void SetRuleBlock(const RuleBlock& r) { rules_ = r; }
  void SetRuleFlag(bool on);
  u32 GetChainPowerOf(u32 chain) const;
  void SetChainPowerStep(u8 step) { chainPowerStep_ = step; }
  virtual void ApplyPowerPercent(u32 percent);
  u32 GetPowerPercent() const { return powerPercent_; }
  u32 GetCurrentTargetPoints() const { return targetPoints_; }
  void UpdateTargetPoints();
  static u16 GetMarginFactor(u32 n);
  u32 GetDangerCount() const { return dangerCount_; }
  bool HasManyGarbage30() const { return garbage30_ != 0; }
  bool HasManyGarbage42() const { return garbage42_ != 0; }
  bool IsDangerBySpace() const { return dangerBySpace_ != 0; }
  virtual bool IsInDanger();
  u32 GetFreeCells() const { return freeCells_; }
  void RewindFrames(u32 n) { frame_ = n > frame_ ? 0 : frame_ - n; }
  u16 DrawRandom(u16 n);

  // ----- garbage routing -----
  void HoldGarbageAt(int i);
  void FreeGarbageAt(int i);
  void FreeGarbageAll();
  void SetSourceHold(int source, bool hold);
  void SetChainEndNoted(int i, bool f) {
    if (i >= 0 && i < 8) endNoted_[i] = f ? 1 : 0;
  }
  bool IsChainEndNoted(int i) const { return i >= 0 && i < 8 && endNoted_[i] != 0; }
  // Online chain-end exchange: every player (this one too) learns at `frame` of its own frame
  // count that this player's chain has ended, through a task on its field.
  void SendEndChainAll(u32 frame);
  void SendEndChain(int i, u32 frame);
  // The notice of `attacker`'s chain end: the gauges take the frame and release its garbage.
  void NoteChainEnd(int attacker, u32 frame);
  u32 GetPendingFrom(int source, int gauge) const;
  u32 GetPendingOjama() const;
  u32 GetReadyFrom(int source) const;
  u32 GetReadyTotal() const;
  u32 GetReadyBoth() const;
  void RecalcGauges(int source);
  u32 OffsetGarbage(u32 amount);
  u32 TakeGarbage(u32 amount, u8* perSource) override;  // also the field's drop request
  u32 RemoveGarbage(const u8* perSource) override;
  bool ReceiveGarbageEvent(u8 perSource[4]) override;
  void ClearFirstGarbageGauge() override;
  void ClearGarbage();
  void PlayChainVoice(u32 amount);
  void OnGarbageHit();
  // Tells every live source whose garbage this player offset (OnGarbageOffset) and clears the marks.
  virtual void NotifyOffsetSources();
  // This player's garbage was offset by `offsetting` (nothing under the classic rule).
  virtual void OnGarbageOffset(GumoPlayerBase* /*offsetting*/) {}
  // This player launched an attack that offsets its own pending garbage: the fever gauge's shown
  // count rises at once (nothing under the classic rule).
  virtual void AddFeverCount2() {}
  // Whether the player is in fever time (never under the classic rule).
  virtual bool IsInFever() const { return false; }
  // The rush and fever fields: a gauge starts its slide; the second gauge's garbage joins the first.
  void MarkGauge(int i);
  void MergeGauges();
  void PushAttackRecord(const AttackRecord& r);
  const AttackRecord* GetAttackRecords() const { return history_; }
  u32 GetAttackRecordCount() const { return historyCount_; }
  void SetAttacked(int target, bool on) {
    if (target >= 0 && target < 8) attacked_[target] = on ? 1 : 0;
  }
  u8 GetRoundRobin() const { return roundRobin_; }
  void SetRoundRobin(u8 r) { roundRobin_ = r; }
  // Attacks travelling toward this player (stepped with the player's field work).
  void AddIncomingAttack(std::unique_ptr<Fire::Obj> attack);
  // An attack is still travelling toward this player.
  bool HasIncomingAttack() const {
    return !incoming_.empty() || (field_ != nullptr && field_->HasAttackWork());
  }

  // ----- FieldOwner -----
  const RuleBlock& GetRuleBlock() const override { return rules_; }
  uint32_t GetChainPower(uint32_t linkIndex) const override { return GetChainPowerOf(linkIndex); }
  uint32_t GetTargetPoints() const override;
  uint32_t GetFieldSpeedLevel() const override;
  Score::Base* GetScore() override { return score_.get(); }
  uint32_t Rand(uint32_t n) override { return DrawRandom(static_cast<u16>(n)); }
  uint32_t GetGameType() const override;
  uint32_t GetRuleKind() const override;
  uint32_t GetPlayerCount() const override;
  bool IsLocalPlayerSlot() const override;
  // The field's damage shake tilts one way in even display slots and the other in odd ones.
  bool IsDisplaySlotEven() const override { return (displaySlot_ & 1) == 0; }
  bool IsRunning() const override { return IsActive(); }
  uint32_t GetPlayerStateValue() const override { return state_; }
  void RecordEndFrame() override { outFrame_ = frame_; }
  void OnStepHeld() override;
  // The field held this step (net play): it runs again next frame, so the player's own state
  // does not move in it either.
  bool StepHeld() const { return frameStepped_ == 0; }
  // --- online lock-step gates (net play) ---
  bool IsOnline() const override;
  // Chains end by the exchange in an online match and in the playback of an online replay.
  bool IsOnlineChainEndRule() const override;
  bool WaitFrameLeadEx(uint32_t cap, uint32_t frames) override;
  bool CanStepOnline() const override;
  bool WaitFrameLead(uint32_t n) override;
  bool SendFieldStep(uint32_t kind) override;
  bool ConfirmFinish() override;
  bool IsOnlinePlay() const override { return IsOnlineChainEndRule(); }
  void MarkFinishFrame() override { finishFrame_ = frame_; }
  // A person's pad shakes for the frames: not for a computer, with the vibration option off, for
  // a remote member online, in a lesson or in replay playback. Vibrate runs both motors (the
  // low-frequency motor 0 at level 1, motor 1 at 255); VibrateEx one motor at a level.
  void Vibrate(uint32_t frames) override;
  void VibrateEx(uint32_t motor, uint32_t frames, uint8_t level) override;
  // Each player's current gauge, into this player's field.
  void RefreshPlayerBytes() override;
  uint32_t GetPendingGarbage() const override { return GetPendingOjama(); }
  uint32_t GarbageDueNow() override;
  void ReactToGarbage(uint32_t count) override { PlayChainVoice(count); }
  void LaunchOffsetFire(const Field::LinkRecord& record, uint32_t frame, uint32_t travel) override;
  void LaunchAttackFire(const Field::LinkRecord& record, uint32_t frame, uint32_t travel) override;
  void CreateEndChainTasks(uint32_t frame) override { SendEndChainAll(frame); }
  void BufferPairInput() override;
  bool IsNextBusy() const override;
  void SpawnPair() override;
  bool StepPair() override;
  bool HasPairInPlay() const override;
  uint32_t GetShapePieces(Obj::GumoObjBase* pieces[4]) const override;
  void StopPair() override;
  void OnTurnBegin() override;
  // The end of this player's chain: its targets stop holding the garbage it sent.
  void OnChainEnd(uint32_t chain) override;
  bool IsThinkerReady() override;
  bool HasEntertainmentSimulator() const override { return hints_ != nullptr; }
  void RefreshEntertainment() override;
  void ResetEntertainment() override;
  const void* GetHintRecord() const override;
  void OnCpuNewTurn() override;
  void OnCpuAfterLanding() override;
  void OnCpuChainEnded(uint32_t chain) override;
  void OnCpuGarbageFell() override;
  uint32_t SimulateChain(Field::GumoFieldBase& field, uint32_t chain, uint32_t* attack) override;
  void SetPlayerState(uint32_t state) override;
  void ResetInputDelay() override;
  void SetPlayerReaction(uint32_t reaction) override;
  bool MayBeDecided() const override;
  void RequestPlayerEvent() override;
  uint32_t OpponentLastChain() const override;
  Effect::Base* GetEffect() override;
  CutIn::Base* GetCutIn() override;
  uint32_t PlayFieldSe(uint32_t row) override;
  void PlayPlayerSe(uint32_t kind) override;
  void PlayPlayerVoice(uint32_t voice) override;
  void RegisterDelayedVoice(uint32_t voice, uint32_t repeats, uint32_t interval) override;
  void CancelPendingVoice() override;
  void RecordChainEvent(const Field::ChainEventRecord& record) override;
  // The field's lesson phases go to the lesson hook with this player's index.
  void NotifyTutorialPhase(uint32_t phase) override;
  void LessonChainHook(bool chainEnd) override;

  // ----- chain seed -----
  bool HasChainSeed() const override { return seed_ != nullptr; }
  bool DropChainSeed() override { return seed_ != nullptr && seed_->DropSeed(); }
  // An all clear asks for the 4-chain pattern (fields that do so call this).
  void RequestAllClearSeed() override;
  // The round's boost pattern: a `chain`-chain pattern with a random variant.
  void SelectChainPattern(int chain) override;

  // ----- ChainSeed::ISeedOwner -----
  uint32_t SeedRand(uint32_t n) override { return Rand(n); }
  uint8_t SeedColourCount() const override;
  Field::GumoFieldBase* SeedField() override { return GetField(); }
  uint32_t SeedRule() const override;
  uint32_t SeedClassicColour(uint32_t c) const override;
  bool SeedIsCpu() const override { return IsCpu(); }
  // The CPU protects the group that sets off a dropped pattern.
  void SeedSetCpuTarget(uint32_t column, uint32_t row, uint32_t chain) override;

  // ----- Next::IOwner -----
  u32 GetNextShiftFrames() const override { return nextShiftFrames_; }

 protected:
  void UpdateState();
  void StepPlaying();
  void OnLose();
  virtual void UpdateReaction();
  virtual void UpdateDangerBySpace();
  void UpdateDanger();
  void UpdateGarbageCountFlags();
  void StepIncoming();
  void StepReserved();
  u32 PendingForDanger() const;
  int VibrationPad() const;
  int MatchPlayerCount() const;

  GameMode::Base* mode_;
  u32 state_ = 0;
  u32 stateCounter_ = 0;
  u32 random_ = 0;
  u8 cpu_ = 0;
  u8 index_;
  u8 team_;
  i32 character_;
  u8 displaySlot_ = 0;
  u32 frame_ = 0;
  u32 inputFrame_ = 0;
  u32 outFrame_ = 0;
  u32 finishFrame_ = 0;
  u8 retired_ = 0;

  std::unique_ptr<Field::GumoFieldBase> field_;
  std::unique_ptr<Input::IActionInput> input_;
  std::unique_ptr<Next::Normal> next_;
  std::unique_ptr<Operate::GumoOperateBase> operate_;
  u8 currentGauge_ = 0;
  u8 roundRobin_ = 0;
  std::unique_ptr<OjamaGauge::GumoOjamaGaugeBase> gauges_[2];
  std::unique_ptr<Score::Base> score_;

  RuleBlock rules_{};
  u32 chainPower_[24] = {};
  u8 chainPowerStep_ = 0;
  u32 powerPercent_ = 1;
  u16 targetPoints_ = 0;
  u8 offsetMarks_[8] = {};
  u8 endNoted_[8] = {};
  u8 attacked_[8] = {};
  u8 suspended_ = 0;
  u8 fieldBusy_ = 0;
  u32 reaction_ = 0;
  u8 active_ = 1;
  u8 dangerBySpace_ = 0;
  u8 dangerByGarbage_ = 0;
  u32 dangerHold_ = 0;
  // The garbage pending, less a predicted chain's attack; read once per danger check for both of
  // its tests.
  u32 dangerPending_ = 0;
  u32 freeCells_ = 78;
  u8 inDanger_ = 0;
  u32 dangerCount_ = 0;
  u8 garbage30_ = 0;
  u8 garbage42_ = 0;
  u32 nextShiftFrames_ = 7;
  AttackRecord history_[kHistory];
  u32 historyCount_ = 0;
  u8 voiceWaitArmed_ = 0;
  u8 inputEnabled_ = 1;
  u8 pairPause_ = 0;
  u8 frameStepped_ = 0;   // the frame counter moved in this step (a held step takes it back)
  u8 waitingRemote_ = 0;
  u32 stallSteps_ = 0;
  struct Reserved {
    u32 due;
    u32 amount;
  };
  std::vector<Reserved> reserved_;
  std::vector<std::unique_ptr<Fire::Obj>> incoming_;
  // The CPU opponent refers to the field, queue and controller: the destructor frees it first.
  std::unique_ptr<Think::IBase> think_;
  std::unique_ptr<Think::IHintSearch> hints_;
  std::unique_ptr<ChainSeed::GumoChainSeedBase> seed_;
  std::unique_ptr<ChainSimulate::GumoChainSimulateBase> simulate_;
};

// The classic-rule player.
class GumoPlayer : public GumoPlayerBase {
 public:
  using GumoPlayerBase::GumoPlayerBase;
};

// A substitute player with no person or CPU behind it, made by the manager's CreateDummyPlayer:
// its own base field of 6 x 12 that is never started, and one garbage gauge. Each step it takes
// the frame count of the local player slot's player, lets its idle field step and steps its
// gauge; it never starts, never goes out and ignores handicaps and lesson ends.
class Dummy : public GumoPlayerBase {
 public:
  Dummy(GameMode::Base* mode, int index);
  void InitPlayer() override {}
  void Start() override {}
  void ApplyHandicap(int, bool) override {}
  void SetLessonCleared() override {}
  void SetLessonFailed() override {}
  bool Step() override;
  bool IsOut() const override { return false; }
  bool IsOutSettled() const override { return false; }
};

}  // namespace Gumo::Player

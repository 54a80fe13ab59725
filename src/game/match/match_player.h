// What the match manager asks of a player and of a game mode.
//
// The manager owns up to four players and steps them; it knows them only through IMatchPlayer, so
// the match flow can be exercised without a field. The rules engine's player implements this
// interface; the game modes implement IGameMode.
#pragma once
#include "src/game/rules/player/rule_block.h"

namespace Gumo {

// One received attack, as kept in a player's attack history (newest first).
struct AttackRecord {
  i32 attacker = -1;   // -1: empty
  i32 chain = 0;       // attacker's predicted chain, at most 99
  u32 amount = 0;
  u8 attackByte = 0;   // bit 0 first flag, bit 1 second flag
  u8 feverFlag = 0;
};

// Per-round statistics a field hands to the manager when the round is decided.
struct RoundFieldStats {
  u32 maxChain = 0;
  u32 allClears = 0;
  u32 mostInOneLink = 0;
  u32 counters[11] = {};   // pieces erased; chains of >=3..>=7; all clears; 2/3/4-colour erases; spare
  u32 totals[10] = {};     // best chain, min-chain reached, five continuation counters, most in a link, 2 spare
};

class IMatchPlayer {
 public:
  virtual ~IMatchPlayer() = default;

  // Round set-up, in the manager's order: SetSeed, ApplyHandicap(2, false), InitPlayer.
  virtual void SetSeed(u32 seed) = 0;
  virtual void ApplyHandicap(int row, bool apply) = 0;
  virtual void InitPlayer() = 0;
  virtual void Start() = 0;
  // One game step; true when the player asks to be stepped again in this logic step.
  virtual bool Step() = 0;
  // Once per displayed frame, after the frame's game steps: the field's own per-frame animation
  // (the fever field's pulse and focus), which follows the display and not the game steps.
  virtual void UpdateFrame() {}

  virtual u8 GetIndex() const = 0;
  virtual u8 GetTeam() const = 0;
  virtual u32 GetFrame() const = 0;
  virtual u32 GetSyncFrame() const { return GetFrame(); }
  // Net play sets a remote player's frame from its peer's field steps.
  virtual void SetFrame(u32 /*frame*/) {}
  // A value for the player's pair controller (net play hands it the frame a player finished at).
  virtual void PassToOperate(u32 /*value*/) {}
  virtual bool IsCpu() const = 0;

  virtual bool IsOut() const = 0;            // field state 9 or above
  virtual bool IsOutSettled() const = 0;     // field state 12
  virtual bool IsFinished() const = 0;       // player state 3-5
  virtual bool IsWinSettled() const = 0;     // field state 8
  virtual bool IsDeathPending() const = 0;   // field state 3
  virtual bool IsKnockedOut() const = 0;     // field state 11
  virtual bool IsDone() const = 0;           // field state 12
  virtual bool IsAttackStarted() const = 0;
  virtual bool ShowsFinish() const { return IsKnockedOut(); }
  virtual void SetWinner() = 0;
  virtual void StopField() = 0;              // field state 3 unless out
  virtual void LoseByAttack() = 0;
  virtual void PauseField() = 0;
  virtual u32 GetOutFrame() const = 0;
  virtual u32 GetFinishFrame() const = 0;
  virtual bool GetFlag() const = 0;          // retired
  virtual void SetFlag(bool f) = 0;
  // Online matches without net play: the frame up to which this player's input is confirmed
  // (a remote person's last input received; the player's own frame where nothing waits for it).
  virtual u32 GetInputFrame() const { return GetFrame(); }
  // Whether the player may step this frame (the manager's step permissions of such matches).
  virtual bool IsStepAllowed() const { return true; }
  virtual void SetStepAllowed(bool) {}
  // Its input object holds input of the remote person for the next step; holds input not yet
  // taken by a step; takes what the message queue brought.
  virtual bool HasRemoteInput() const { return true; }
  virtual bool HasPendingInput() const { return false; }
  virtual void ReceiveRemoteInput() {}
  virtual bool IsWaitingRemote() const { return false; }
  virtual void SetWaitingRemote(bool) {}
  virtual void CheckStall() {}
  virtual u32 GetScoreValue() const = 0;
  virtual u32 GetBgmVariant() const { return 0; }
  virtual void KickThink() {}
  virtual void SelectChainPattern(int /*chain*/) {}
  virtual void ReserveGarbage(u32 /*amount*/, u32 /*delay*/) {}
  virtual const AttackRecord* FindPendingAttackRecord() const { return nullptr; }
  virtual RoundFieldStats GetRoundStats() const { return {}; }
  virtual u32 GetCharacter() const { return 0; }
  // Marks or unmarks the player's set-up record for auto play (the CPU plays for the person from
  // the next round on).
  virtual void SetAutoPlay(bool /*on*/) {}
};

class IGameMode {
 public:
  virtual ~IGameMode() = default;
  virtual void BuildRuleBlock(RuleBlock& block, bool apply) = 0;
  // A new player for index n (owned by the caller), or null when none can be made.
  virtual IMatchPlayer* CreatePlayer(int index) = 0;
  // A substitute player with nobody behind it for index n (owned by the caller), or null.
  virtual IMatchPlayer* CreateDummyPlayer(int /*index*/) { return nullptr; }
  // The rule's options in the 12-byte descriptor that peers exchange (byte 1, the part index,
  // untouched); true when this was the last part.
  virtual bool ExportSettings(u8 /*descriptor*/[12]) { return true; }
  virtual bool ImportSettings(const u8 /*descriptor*/[12]) { return true; }
  virtual void OnRoundReset() {}
  virtual void OnRoundEnd() {}
  // Player n has won the round (each player of the winning team).
  virtual void OnRoundWon(int /*player*/) {}
};

}  // namespace Gumo

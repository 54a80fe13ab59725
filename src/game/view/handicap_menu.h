// The in-match handicap menu: before a match starts every player picks a handicap level on a
// small panel, the first player also picks the CPU players' levels, online peers mirror each
// other's choices, and the chosen levels are written into the players' set-up records.
//
// The match task opens it only when its CanOpenHandicapMenu answers true (no match class of the
// game does today); the presentation then makes the menu under the match task, hands it its two
// textures (handicap_layout.h) and the match task runs its handicap step: Step every
// frame until IsFinished, ApplySelection, then wait while IsBusy.
//
// Rules of this system:
// - Levels are indexes 0-4 (2 = normal). The set-up records' handicap bits take the handicap
//   1-5 (index + 1); a record with 0 there has none chosen and starts on the middle level.
//   Endless matches (game type 2) offer only 0, 2 and 4 (cursor steps of 2).
// - Selectors: one per present player (at most four). A person's selector takes its own pad (the
//   main pad online, where only the local player's selector takes input); a CPU's selector is
//   driven with the first player's pad and waits until the selector before it hands control over
//   (player 0 picks its own level, then every CPU's in player order). Up/down change the level
//   (auto-repeat; past an end it wraps only on a fresh press), a click on a level label picks it,
//   decide (A or Start) decides; after 16 blinking frames the selector waits.
// - Cancel (B) while some selector is undecided: a person's decided selector goes back to
//   choosing; the first player's cancel on a choosing CPU selector hands control back to the
//   selector before it. In league matches only during the first 840 menu frames.
// - Decide with the boost button (0x200) held marks the choice "boost held" (not in league
//   matches): the deciding player's set-up record takes it as its auto-play bit (bit 1 of the
//   strength word; cleared when decided without the button), so the CPU plays that person from
//   the round set-up on (ApplyHandicap applied). The mark also travels in the records.
// - Decide for all: while the first player or a CPU is undecided and the local player is player 0
//   with CPUs in the match, the prompt shows; Start or a click on (928, 1024, 64, 32) decides
//   every person and CPU selector at its level.
// - Every change is a record {u8 20, u8 state, u8 player, u8 phase} (state: bits 0-2 level,
//   3 cancelled, 4 decided, 5 decide for all, 6 boost held, 7 sent reliably) queued (8 at most,
//   one sent a frame) and applied to the menu's own state. Records from peers are taken only for
//   players this machine does not control; a wrong marker or player is dropped, a level outside
//   0-4 is clamped, a phase above 3 dropped (all logged).
// - Phases: 1 until every selector has decided, 2 until every peer reached 1 (else back to 1),
//   3 until every peer reached 2, then finished.
// - Panels: one in endless matches, else one per side (two at most); bit 0 of the player's side
//   picks the panel. A panel fades in and out by 0.125 a frame and grows to full size (from 2/3) by
//   0.0625 a frame while its player chooses.
// - Main thread only.
#pragma once
#include <memory>

#include "src/game/main/services.h"
#include "src/game/view/handicap_layout.h"
#include "src/graphic/draw_list.h"
#include "src/system/core/task.h"

namespace gumo {
class ResTex;
class Sprite;
}  // namespace gumo

namespace Gumo {

class HandiMenu;

// One panel: the player shown, the level labels lit for it, its fade and size.
class HandiDrawerTex final : public gumo::DrawList::Obj {
 public:
  static constexpr u8 kDrawLayer = 10;
  HandiDrawerTex(gumo::TaskBase* owner, u32 slot, gumo::ResTex* texture, u32 levelStep);
  // Per frame, before the selectors: fade and size steps, lit flags cleared.
  void Step();
  void Draw() override;

  void RequestHidden(bool hidden) { hiddenRequest_ = hidden ? 1 : 0; }
  // A selector shows its player on the panel this frame (active: it is choosing).
  void ShowPlayer(u32 player, bool cpu, bool local, bool active);
  void Light(int level);

  float GetX() const { return x_; }
  float GetY() const { return y_; }
  float GetAlpha() const { return alpha_; }
  float GetScale() const { return scale_; }
  u32 GetShownPlayer() const { return shown_; }  // player + 1, 0 none
  bool IsLit(int level) const { return level >= 0 && level < 5 && lit_[level] != 0; }
  // The level label under a point of the picture (1920 x 1080), -1 none.
  int LevelAt(float x, float y) const;

 private:
  gumo::ResTex* texture_;
  u32 levelStep_;
  float x_, y_;
  float scale_ = 2.0f / 3.0f;
  float alpha_ = 0.0f;
  u32 shown_ = 0;
  bool shownCpu_ = false, shownLocal_ = false;
  u8 hiddenRequest_ = 0;
  u8 activeRequest_ = 0;
  u8 lit_[5] = {};
};

// One player's level chooser.
class HandiSelector final : public gumo::TaskBase {
 public:
  enum State : u32 { kChoosing = 0, kBlinking = 1, kWaiting = 2 };
  HandiSelector(HandiMenu* menu, u32 player, bool cpu, i32 pad, int level, HandiDrawerTex* drawer);
  void Update() override;

  u32 GetState() const { return state_; }
  int GetLevel() const { return level_; }
  bool IsActive() const { return active_ != 0; }
  bool IsDecided() const { return decided_ != 0; }
  bool IsCpu() const { return cpu_; }
  bool GetBoost() const { return boost_ != 0; }
  u32 GetPlayer() const { return player_; }
  const gumo::Sprite* GetCursorSprite() const { return cursor_; }

  // Control handed over (or back): choosing again, for one fixed frame.
  void TakeControl();
  void LoseControl();
  // Back to choosing (a cancel).
  void Reopen();
  // Decided at the current level (decide for all, or a peer's record).
  void MarkDecided();
  // A peer's record for this (remote) player.
  void ApplyRemote(int level, bool boost, bool decided, bool cancelled);

 private:
  void InputStep();
  void Decide(bool boost);
  void PlaceSprites(bool visible);

  HandiMenu* menu_;
  HandiDrawerTex* drawer_;
  u32 blink_ = 0;
  u32 state_ = kChoosing;
  u32 player_;
  bool cpu_;
  i32 pad_;
  int level_;
  u32 fixedFrames_ = 0;
  u8 active_ = 0;
  u8 decided_ = 0;
  u8 boost_ = 0;
  gumo::Sprite* cursor_ = nullptr;
  gumo::Sprite* mark_ = nullptr;
};

// The decide-for-all prompt.
class HandiAllRetDisp final : public gumo::TaskBase {
 public:
  HandiAllRetDisp(HandiMenu* menu, gumo::ResTex* texture);
  void Update() override;
  bool IsShown() const;

 private:
  HandiMenu* menu_;
  gumo::Sprite* top_;
  gumo::Sprite* bottom_;
};

class HandiMenu final : public gumo::TaskBase, public Main::IHandicapMenu {
 public:
  static constexpr int kMaxPlayers = 4;
  static constexpr u32 kQueueSize = 8;
  static constexpr u8 kRecordMarker = 20;
  enum StateBits : u8 {
    kLevelMask = 0x07,
    kCancelled = 0x08,
    kDecided = 0x10,
    kDecideAll = 0x20,
    kBoost = 0x40,
    kReliable = 0x80,
  };

  // owner: the match task. input: its pads (not owned; outlives the menu).
  HandiMenu(gumo::TaskBase* owner, Main::IMatchInput* input);
  ~HandiMenu() override;
  static HandiMenu* Get();

  // The textures (not owned); the menu is built by the first Update after both are set.
  void SetTextures(gumo::ResTex* selector, gumo::ResTex* prompt);
  gumo::ResTex* GetSelectorTexture() const { return selectorTexture_; }

  // The match task's handicap step (Main::IHandicapMenu).
  void Step() override;
  bool IsFinished() const override { return finished_ != 0; }
  void ApplySelection() override;
  bool IsBusy() override;

  // Task update: panels, records, phases.
  void Update() override;

  bool IsActive() const { return active_ != 0; }
  u32 GetLevelCount() const { return levelCount_; }
  u32 GetLevelStep() const { return levelCount_ == 3 ? 2 : 1; }
  u32 GetPhase() const { return phase_; }
  u32 GetMenuFrames() const { return frames_; }
  bool HasCpu() const { return anyCpu_ != 0; }
  u32 GetDrawerCount() const;
  const HandiDrawerTex* GetDrawer(u32 n) const { return n < 4 ? drawers_[n] : nullptr; }
  HandiSelector* GetSelector(u32 player) const;
  const HandiAllRetDisp* GetPrompt() const;
  u8 GetStateByte(u32 player) const { return player < kMaxPlayers ? state_[player] : 0; }
  u32 GetQueuedRecords() const { return queued_; }

  // The selectors' side.
  const Main::IMatchInput* GetInput() const { return input_; }
  // The pad that drives a selector: its own, or the first player's for a CPU.
  u32 PadOf(i32 pad) const;
  // Whether this machine controls the player's selector (offline: every one).
  bool IsLocal(u32 player) const;
  bool IsLeagueMatch() const;
  bool CanCancel() const;
  bool IsQueueFull() const { return queued_ >= kQueueSize; }
  void Queue(u32 player, u8 state);
  // Control passes to the next CPU selector after player (none: nothing happens).
  void HandOnFrom(u32 player);
  // A CPU selector gives control back: to the CPU selector before it, else the first player's.
  void HandBackFrom(u32 player);
  void DecideAll();
  void PlaySe(u32 id) const;

 private:
  void Build();
  void SendStep();
  void CancelStep();
  void TakeRemoteRecords();
  bool AllDecided() const;
  bool PeersReached(u8 phase) const;

  Main::IMatchInput* input_;
  u8 active_ = 0;
  u8 finished_ = 0;
  u32 levelCount_ = 5;
  u32 phase_ = 0;
  u8 anyCpu_ = 0;
  gumo::ResTex* selectorTexture_ = nullptr;
  gumo::ResTex* promptTexture_ = nullptr;
  HandiDrawerTex* drawers_[4] = {};
  gumo::TaskHandle selectors_[kMaxPlayers];
  gumo::TaskHandle prompt_;
  u32 frames_ = 0;
  u8 state_[kMaxPlayers] = {};
  u8 received_[kMaxPlayers] = {};
  u8 records_[kQueueSize][4] = {};
  u32 queued_ = 0;
  u32 lastSentLevel_[kMaxPlayers] = {};
  u8 peerPhase_[kMaxPlayers] = {};
  u8 phaseSent_ = 0;
  u32 packetFrame_ = 0;
  u32 cooldown_ = 0;
};

}  // namespace Gumo

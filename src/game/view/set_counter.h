// The set counter of a set match (a match that needs two or more won sets): the sets each
// display position has won, the copy of them that the screen shows, and the saved copy that
// outlives the scene over a retry (set_counter_state.h). Two drawers belong to it: the plates with
// each side's count, and the pulsing match-point marks.
//
// Made by the match scene root at set-up with the scene archive and the sets to win (1 in replay
// playback: no drawers then, the counter still counts). One live counter (Get); while it lives it
// decides the match manager's match-point flags.
//
// Rules of this system:
// - Counts stop at 100. Positions 0-3; anything else reads 0 and is never written.
// - The plates show the shown copy: it follows the counts only when committed (the set-match
//   point display commits; a restore commits too). A plate text is rewritten only when its value
//   changes.
// - Narrow layout (one or two players): plates at (867, 942) and (1053, 942), one mark at
//   (960, 846) shown while two or more sides stand one set short; nothing shows while the stage
//   background does not exist or is being killed. Wide layout (three or more): a plate and a mark
//   per position at its panel origin plus the fixed offsets of layout8p.h, on the background
//   texture of the three-to-eight-player match, nothing while that background is absent.
// - Main thread only.
#pragma once
#include <memory>

#include "src/game/main/services.h"
#include "src/game/match/manager.h"
#include "src/graphic/sprite.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
class ResTex;
}  // namespace gumo

namespace Gumo {

class SetCounter final : public gumo::TaskBase, public Main::ISetCounter, public IMatchPointSource {
 public:
  static constexpr u16 kMaxPoints = 100;
  static constexpr int kPositions = 4;

  SetCounter(gumo::TaskBase* owner, u32 sceneArchive, u32 setsToWin);
  ~SetCounter() override;

  u32 GetPoints(u32 n) const override { return n < kPositions ? points_[n] : 0; }
  u32 GetShownPoints(u32 n) const { return n < kPositions ? shown_[n] : 0; }
  void SetPoints(u32 n, u32 value);
  // Adds to the points of the player's display position.
  void AddTeamPoints(u32 player, u32 value);
  void CommitShown();
  // Points, shown, saved points and saved boost steps to 0; the manager's boost levels cleared.
  void ResetAll();
  u32 GetSetsToWin() const { return setsToWin_; }

  // The match sequence's side (Main::ISetCounter).
  void RestoreSavedState() override;
  void SaveState() override;
  void Reset() override { ResetAll(); }
  // Offline and in playback the player's points are set, online they are added by position.
  void StoreSetsWon(u32 player, u32 sets, bool online) override;

  // Teams by the set-up records' team ids (at least two records; a player without an id is a
  // side of its own, as in the match); a member stands at match point
  // when its points are at least sets to win - 1. True when two or more teams do; only then are
  // min(count, 4) player flags copied out.
  bool CheckSharedMatchPoint(u8* flags, u32 count) const override;

  static SetCounter* Get();
  // The drawers (null with fewer than two sets to win).
  const class SetCounterDrawer* GetPlateDrawer() const;
  const class MatchPointDrawer* GetMarkDrawer() const;

 private:
  gumo::TaskHandle plates_;
  gumo::TaskHandle marks_;
  u16 points_[kPositions] = {};
  u16 shown_[kPositions] = {};
  u32 setsToWin_;
};

// The texture of the three-to-eight-player match's background while it exists and is not being
// killed, else null; installed by that match's root (the wide layout shows nothing without one).
using WideBackgroundTextureSource = gumo::ResTex* (*)();
void SetWideBackgroundTextureSource(WideBackgroundTextureSource source);

class SetCounterDrawer final : public gumo::TaskBase {
 public:
  static constexpr u8 kPlateLayer = 55;
  static constexpr u8 kTextLayer = 54;
  SetCounterDrawer(SetCounter* counter, u32 sceneArchive, u32 playerCount);
  ~SetCounterDrawer() override;
  void Update() override;

  bool IsWide() const { return wide_; }
  const gumo::Sprite* GetPlate(int n) const { return n >= 0 && n < SetCounter::kPositions ? plates_[n] : nullptr; }
  gumo::MessageManager* GetText(int n) const;
  // The last value written on position n (-1 none).
  i32 GetWrittenValue(int n) const { return n >= 0 && n < SetCounter::kPositions ? written_[n] : -1; }

 private:
  void Hide();
  void WriteCount(int n);

  SetCounter* counter_;
  bool wide_;
  u32 players_;
  std::unique_ptr<gumo::ResTex> plateTexture_;
  gumo::ResTex* wideTexture_ = nullptr;
  gumo::Sprite* plates_[SetCounter::kPositions] = {};
  gumo::TaskHandle texts_[SetCounter::kPositions];
  i32 written_[SetCounter::kPositions] = {-1, -1, -1, -1};
};

class MatchPointDrawer final : public gumo::TaskBase {
 public:
  static constexpr u8 kMarkLayer = 55;
  MatchPointDrawer(SetCounter* counter, u32 sceneArchive, u32 playerCount);
  ~MatchPointDrawer() override;
  void Update() override;

  const gumo::Sprite* GetMark(int n) const { return n >= 0 && n < markCount_ ? marks_[n] : nullptr; }
  float GetScale() const { return scale_; }

 private:
  bool wide_;
  i32 markCount_;
  std::unique_ptr<gumo::ResTex> texture_;
  gumo::Sprite* marks_[SetCounter::kPositions] = {};
  float scale_ = 1.0f;
  float angle_ = 0.0f;
};

}  // namespace Gumo

// The point displays of a match's end, over the result windows (result_window.h): the finish
// display (how the match was won: the finishing move and its chain count) or the reward display
// of "gumo/result/result_02/result_02.narc", and the set-match display of
// "gumo/result/result_03/result_03.narc" (the sets each team has won). Each plays its scene in,
// waits to be seen, plays it out, and then reports itself closed; the result windows drive it
// through PointDisplay and make it through the factory that InstallPointDisplays installs.
//
// Rules of these displays:
// - A press is ignored during the first 30 shown frames (the decide lock); before the display is
//   shown a press jumps to its final pose instead.
// - The finish and reward displays move on by themselves 240 frames after they are shown only in
//   online play kind 2 versus; elsewhere they wait for a press, except in a set match (two or more
//   sets to win), where they are seen at once.
// - Finish patterns by the manager's finish kind: a chain finish of one chain 0 (no number),
//   longer chains 1 (with the count), kind 2 -> 3, kind 3 (a counter attack) -> 2, kind 4 (no
//   attack) -> 5, anything else 0.
// - The set-match display: team records by the set-up records' team ids 1-4 (at least two; a
//   player without an id is a team of its own, as in the match), each slot showing its members'
//   marks and the shown set count of its first member; 60 frames after it is shown the set
//   counter's shown counts are committed (sound 1021).
// - The league display of "gumo/result/result_04/result_04.narc" (an online league result while
//   the online layer runs in league matching): won or lost, the league's standing of the local
//   player (wins and losses in the rank, rank step name, rating) and, after a promotion or
//   demotion match, the new rank or the rank kept; it moves on by itself 360 frames after it is
//   shown. The rating arrow loops only without a promotion or demotion match, however the display
//   reached its shown pose.
// - Main thread only.
#pragma once
#include <memory>

#include "src/game/rules/player/rule_block.h"
#include "src/game/view/result_window.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo {
class CastTextBox;
class ResTideWalkProject;
}  // namespace gumo

namespace Gumo {

class PointGet : public P2P::PointDisplay, public gumo::TideWalkMotionCallback::CallbackListenerBase {
 public:
  enum Kind : u32 { kFinish = 0, kReward = 1, kLeague = 2, kSetMatch = 3 };
  static constexpr i16 kDecideLock = 30;

  ~PointGet() override;

  u32 GetKind() const { return kind_; }
  i32 GetState() const { return state_; }
  bool IsDecided() const { return decided_ != 0; }
  i16 GetDecideLock() const { return decideLock_; }
  const gumo::TideWalkScenePlayerCallbackable* GetPlayer() const { return player_.get(); }

  // PointDisplay: closed = finished, shown = ready to close, skippable = showing.
  bool IsClosed() const override { return state_ == FinishedState(); }
  bool IsShown() const override { return state_ == ReadyState(); }
  bool IsSkippable() const override { return state_ >= 1 && state_ < ReadyState(); }
  virtual bool IsLeague() const { return false; }
  void Skip() override { OnDecide(); }
  virtual void OnDecide() = 0;

 protected:
  PointGet(gumo::TaskBase* owner, u32 kind, bool localWon, u8 layerBase, const char* archive, const char* scene);
  i32 ReadyState() const { return kind_ == kSetMatch ? 4 : 3; }
  i32 FinishedState() const { return kind_ == kSetMatch ? 6 : 5; }
  // Whether the display moves on by itself (online play kind 2 versus).
  static bool WaitsForDecide();
  // Shows the scene and plays its "in" motion (at its last pose when `atEnd`); without a scene
  // the display counts as seen at once and this returns false.
  bool PlayIn(bool atEnd);

  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayerCallbackable> player_;
  u16 frames_ = 0;
  u32 kind_;
  u8 layerBase_;
  u8 localWon_;
  i32 state_ = 0;
  u8 decided_ = 0;
  i16 decideLock_ = kDecideLock;
  bool waitsForDecide_;
};

// The finish (kind 0) or reward (kind 1) display of the scene "result_02".
class PointGetTypeNormal final : public PointGet {
 public:
  // value: what the result windows hand over (the endless mode's count of defeated opponents,
  // else 0); kept with the display, which shows nothing of it.
  PointGetTypeNormal(gumo::TaskBase* owner, u32 kind, bool localWon, u8 layerBase, u32 value = 0);
  void Update() override;
  void Start() override;
  void ShowAtEnd() override;
  void StartOut() override;
  void OnDecide() override;
  void OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) override;

  i32 GetPattern() const { return pattern_; }
  u32 GetValue() const { return value_; }
  // The pattern of a finish kind and chain count.
  static i32 PatternOf(u32 finishKind, i32 chain);

 private:
  gumo::TideWalkLayerHandle layer_;
  i32 pattern_ = 0;
  u32 value_ = 0;
};

// The league display of the scene "result_04".
class PointGetTypeLeague final : public PointGet {
 public:
  enum Layer { kStatus1, kStatus2, kStatus3, kStatus4, kStatus5, kSubStatus, kSystemFont, kArrowUp, kArrowDown, kLayers };
  enum Text { kWins, kLosses, kRankName, kRate, kTexts };
  enum RankEvent : u32 { kNoEvent = 0, kPromotionMatch = 1, kDemotionMatch = 2 };

  PointGetTypeLeague(gumo::TaskBase* owner, bool localWon, u8 layerBase);
  ~PointGetTypeLeague() override;
  void Update() override;
  void Start() override;
  void ShowAtEnd() override;
  void StartOut() override;
  void OnDecide() override;
  void OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) override;
  bool IsLeague() const override { return true; }

  u32 GetRankEvent() const { return rankEvent_; }
  u32 GetRate() const { return rate_; }
  // The status layer (kStatus1..kStatus5) and the arrow layer (kArrowUp or kArrowDown) chosen.
  int GetStatusLayer() const { return status_; }
  int GetArrowLayer() const { return arrow_; }
  const gumo::TideWalkLayerHandle& GetLayer(int layer) const { return layers_[layer < 0 || layer >= kLayers ? 0 : layer]; }
  gumo::CastTextBox* GetText(int text) const { return text >= 0 && text < kTexts ? texts_[text].get() : nullptr; }

 private:
  void ShowLayers();
  void PlayRankSound() const;
  void UpdateTexts();

  gumo::TideWalkLayerHandle layers_[kLayers];
  std::unique_ptr<gumo::CastTextBox> texts_[kTexts];
  int status_ = kStatus1;
  int arrow_ = kArrowDown;
  u32 rankEvent_ = kNoEvent;
  u32 rate_ = 0;
};

// The set-match display of the scene "result_03".
class PointGetTypeSetMatch final : public PointGet {
 public:
  static constexpr int kSlots = 4;
  struct Team {
    i32 id = -1;
    i32 members[3] = {-1, -1, -1};
    i32 cpuNumbers[3] = {};
    i32 count = 0;
  };

  PointGetTypeSetMatch(gumo::TaskBase* owner, bool localWon, u8 layerBase);
  static i32 EightPlayerIndex(u32 player);
  ~PointGetTypeSetMatch() override;
  void Update() override;
  void Start() override;
  void ShowAtEnd() override;
  void StartOut() override;
  void OnDecide() override;
  void OnMotion(uint32_t id, const gumo::TideWalkLayerHandle& layer) override;

  i32 GetTeamCount() const { return teamCount_; }
  const Team& GetTeam(int slot) const { return teams_[slot < 0 || slot >= kSlots ? 0 : slot]; }
  // The image cell of member j of team slot k (-1 for none).
  i32 GetMemberCell(int slot, int member) const;
  gumo::CastTextBox* GetCountText(int slot) const;

 private:
  void BuildTeams();
  void ShowSlots();
  void UpdateTexts();

  Team teams_[kSlots];
  i32 teamCount_ = 2;
  gumo::TideWalkLayerHandle main_;
  gumo::TideWalkLayerHandle icons_[kSlots];
  std::unique_ptr<gumo::CastTextBox> texts_[kSlots];
  u16 countFrames_ = 0;
};

// Installs the factory of the result windows (result_window.h) that makes these displays.
void InstallPointDisplays();

}  // namespace Gumo

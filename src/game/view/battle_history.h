// The battle history of a replay's playback: while the viewer has it open, the match stands
// still under a dimming filter and a timeline shows, one row per player, what each player did in
// the round (chains with their count and garbage, damage taken, fever phases, all clears), one
// column per moment. The viewer steps the cursor a column or ten at a time; deciding closes the
// history and seeks the playback to the chosen column, cancelling lets the playback run on.
//
// Made by the match scene root when it plays a replay (one task for the whole playback):
// - The replay player opens and closes it (Player::IsHistoryShown); the history tells the
//   player's service whether it may be closed now (only while no animation runs).
// - Its data (battle_history_model.h) is rebuilt each time the replay player starts a round;
//   its layout scene is built at every opening and released at every closing.
//
// Rules of this screen:
// - Layout: scene "battle_history" of "gumo/replay/replay_info.narc" (project 0, texture pack 1):
//   the frame layer "battle_history" (rows "null_1p".."null_4p"), the scroll bar "scroll" and the
//   item layer "ref_btn", of which kMaxSetUpItems copies are made; the item layer itself stays
//   hidden. Texts: "vosk/text/Replay/replayhistory_F0Japanese.narc" and
//   "replayhistoryJapanese.mtx" (group 0), one time and one title text per set-up item.
// - Input only while no animation runs: left/right (pad or arrow keys) step a column, the
//   shoulders (or A/G) ten; a held direction stops at an end and a fresh press wraps. A move by a
//   fresh press scrolls over ten or eleven frames, a repeated or wrapping one jumps. Held keys
//   fire at once, after 12 frames and then every 4, and make keyboard and mouse the device in
//   use (the keyboard versions of hints show).
// - The dimming filter is the pause menu's scene with only its "tone_down_mask" left.
// - A decision seeks to the earliest start frame (or frame) of the column's items.
// - Main thread only.
//
// States of the draw object (GetState): 0 idle, 1 opening, 2 opened (waits for "in" to end),
// 3 closing, 4 closed (waits for "out" to end; then the seek after a decision), 5 scrolling.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "src/game/view/battle_history_model.h"
#include "src/game/view/battle_history_nav.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/task.h"

namespace gumo {
class MessageManager;
class ResArchiveFont;
class ResTideWalkProject;
namespace message {
class ResText;
}
}  // namespace gumo
namespace Gumo::Main {
class IMatchInput;
}
namespace Gumo::Replay {
class MainPlayer;
}

namespace Gumo::P2P {

class ReplayBattleHistoryTask;

// The pause menu's scene with only its dimming mask.
class ToneDownFilter {
 public:
  static constexpr u8 kDrawLayer = 6;
  ToneDownFilter(gumo::TaskBase* owner, gumo::ResTideWalkProject* pauseProject);
  virtual ~ToneDownFilter();
  void Show(bool shown);
  void Play(const char* motion);

 private:
  std::unique_ptr<gumo::TideWalkScenePlayer> player_;
  gumo::TideWalkLayerHandle layer_;
};

class ReplayBattleHistoryDrawObj final : public gumo::DrawList::Obj {
 public:
  enum State : u32 { kIdle = 0, kOpening = 1, kOpened = 2, kClosing = 3, kClosed = 4, kScrolling = 5 };
  static constexpr u8 kDrawLayer = 1;
  static constexpr u8 kSceneLayer = 5;
  static constexpr u8 kTextLayer = 4;
  static constexpr u32 kMaxSetUpItems = View::BattleHistoryNav::kMaxSetUpItems;

  explicit ReplayBattleHistoryDrawObj(ReplayBattleHistoryTask* owner);
  ~ReplayBattleHistoryDrawObj() override;
  // The state machine.
  void Draw() override;

  // Releases the scene players, texts and resources (work items of the task).
  void Teardown();
  // Rebuilds the data from the replay player's current round.
  void Reload();
  void Show(bool open);
  void Decide();
  // A move of the cursor to a column (animated: a scroll over ten or eleven frames).
  void MoveToColumn(i32 column, bool animated);

  bool IsShown() const { return shown_; }
  bool IsOpen() const { return open_; }
  u32 GetState() const { return state_; }
  bool IsIdle() const { return open_ && state_ == kIdle && requested_ == kIdle; }
  const View::BattleHistoryModel& GetModel() const { return model_; }
  const View::BattleHistoryNav& GetNav() const { return nav_; }
  // The frame the last decision sought to (none yet: -1).
  i64 GetLastSeekFrame() const { return lastSeek_; }
  // A set-up item: its layer copy and, while it is on screen, its two texts and their strings.
  struct ItemSlot {
    gumo::TideWalkLayerHandle layer;
    gumo::MessageManager* time = nullptr;
    gumo::MessageManager* title = nullptr;
    std::u16string timeText, titleText;
    i32 item = -1;
  };
  const std::array<ItemSlot, kMaxSetUpItems>& GetSlots() const { return slots_; }
  u32 GetSlotsInUse() const { return slotsUsed_; }

 private:
  void Reset();
  void BuildScene();
  void ScrollStep();
  void SetUpVisibleItems();
  void ReleaseItems();
  void SetUpItem(u32 item);
  void UpdateItems();
  void UpdateScrollBar();
  void PlayColumnAnimations(const char* phase, bool restart);
  void PlayPauseAnimations();
  void SetTexts(ItemSlot& slot, u32 item);
  void PlaceText(gumo::MessageManager* text, const std::u16string& string, const std::array<float, 2>& at);
  void ShowTexts(bool shown);
  void SeekToCurrent();
  gumo::MessageManager* MakeText();

  ReplayBattleHistoryTask* task_;
  View::BattleHistoryModel model_;
  View::BattleHistoryNav nav_;
  u32 players_ = 2;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::ResArchiveFont> font_;
  std::unique_ptr<gumo::message::ResText> table_;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  gumo::TideWalkLayerHandle frame_, scroll_, itemTemplate_;
  std::unique_ptr<ToneDownFilter> filter_;
  std::array<ItemSlot, kMaxSetUpItems> slots_;
  std::array<gumo::TaskHandle, kMaxSetUpItems * 2> texts_;
  u32 slotsUsed_ = 0;
  std::array<std::array<float, 2>, View::BattleHistoryModel::kMaxPlayers> rows_{};
  // Read from the item layer at every opening.
  u32 alignH_ = 0, alignV_ = 0;
  u32 timeColour_ = 0xFFFFFFFFu, titleColour_ = 0xFFFFFFFFu;
  float timeScale_ = 1.0f;
  bool shown_ = false, open_ = false, seek_ = false;
  u32 state_ = kIdle, requested_ = kIdle;
  i64 lastSeek_ = -1;
};

class ReplayBattleHistoryTask final : public gumo::TaskBase {
 public:
  static constexpr u32 kKeyRepeatFirst = 12, kKeyRepeatEnd = 16;

  // input: the viewer's pads and keys; service: the replay player's service of the match (both
  // not owned, outliving the task).
  ReplayBattleHistoryTask(gumo::TaskBase* owner, const Main::IMatchInput* input, Replay::MainPlayer* service);
  ~ReplayBattleHistoryTask() override;
  void Update() override;

  // The draw object opened on a column: the cursor covers every column from there.
  void OnOpened(i32 column);
  // Tells the replay player's service whether the history may be closed now (it is idle).
  void ReportIdle();
  const View::HistoryCursor& GetCursor() const { return cursor_; }
  ReplayBattleHistoryDrawObj* GetDrawObj() const { return draw_; }

 private:
  // The arrow and page keys held: the bits they fire this frame (at once, after 12 frames, then
  // every 4) and whether that is a repeat.
  u32 CountHeldKeys(bool* repeat);
  void ReadInput(u32 firedKeys, bool keyRepeat);
  void ApplyCursorInput(u32 fired, u32 held, bool repeat);
  u32 HeldKeyBits() const;

  const Main::IMatchInput* input_;
  Replay::MainPlayer* service_;
  ReplayBattleHistoryDrawObj* draw_;
  View::HistoryCursor cursor_;
  bool moved_ = false;
  u32 keyRepeat_ = 0;
  u32 roundStarts_ = 0;
};

}  // namespace Gumo::P2P

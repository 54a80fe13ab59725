// The challenge ranking list: ten rows of one record list (rank mark, name letters, value, best
// chain, player icon), shown a page at a time by the ranking menu (menu kind) or around a new
// entry by the ranking result (result kind), where the player's own row takes a three-letter name.
//
// Scene "challenge_ranking_list" of "challenge/challenge_list.narc" (projects 0/1, automatic
// advance off: Update steps it):
// - "list_pos": anchors "pos01"-"pos10" (the display rows), titles "menu_title2" and
//   "result_title2" (cell 0 a score, 1 a time); poses "menu" / "result"; motions "in", "out".
// - Row templates "list_menu" (menu kind) and "list_result" (result kind): row 0 is the template
//   itself, rows 1-9 and the player's row are copies of it. Casts: "all" (placed on a display row,
//   its alpha the row's), "rank_base" (cells 0-2 the medals, 3 the others), "rank_num",
//   "rank_th", "rank_out", "scoretime_num", "chain_num", "icon_qd", "icon_you",
//   "null_playericon" (the icon's anchor; the stand-ins "dummy_playericon_*_m" are hidden),
//   anchors "pos_name1"-"pos_name3" and "pos_end". Motions "in", "out"; poses "pos_ja" ...
//   "pos_sc" (by the text language), "pos_scorenum" / "pos_timenum" (by the kind).
// - "list_name": a letter ("name", "name_y"), three copies per row; "normal", "select".
// - "list_result_end": the end mark of the player's row (a copy); "normal", "select".
// - "list_result_cursor": the name cursor (a copy): arrows "tab_arrow_right0" (up) and
//   "tab_arrow_left_shadow1" (down); "in", "loop", "out", "press_top", "press_under".
// A pose is the named motion applied once at its first frame; the layer then goes back to the
// motion, frame and visibility it had, so the casts keep the pose's places.
//
// Rules:
// - Every record is read through the range checks of challenge_records.h: letters outside the
//   alphabet show "-", characters outside 0-23 show no icon.
// - Modes (SetMode clears the step and the done and stopped flags; IsDone tells the owner when
//   a mode has played):
//   0 rows in: the rows start one frame apart (row i in the i-th frame after the first), each
//     placed on its display row, shown and playing "in"; done once every "in" has ended.
//   1 the same with the player's row in the place of row 9 (a result that reached no rank).
//   2 the new entry slides in: the slide counter counts 1 to 5, one a frame; the rows from the
//     player's display row down move by their slide vector x counter / 5 and row 9 fades to
//     (1 - counter / 5) x 255; then row 9 is hidden and the player's row comes in ("in") on its
//     display row; done once that has ended. The rows keep the slide afterwards.
//   3 out: each frame one more display row plays "out" with the row shown there (the player's
//     row at its display row, the row above it below); done once all have ended, and the list
//     then stops updating until the next SetMode.
// - Slide vectors: rows 0 and 1 "pos02" - "pos01", row 2 "pos04" - "pos03", rows 3-9
//   "pos06" - "pos05" (world positions).
// - Player icons: each occupied row shows its character's player icon at its cast
//   "null_playericon", drawn with the row's alpha by the icon maker the menus register at
//   start-up (the icon slots live on the menu side); without a maker no icon is drawn.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "src/game/toko/challenge_records.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class ResTideWalkProject;
class TaskBase;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {

// Where a result of rank r (0-300) shows: its display row and the first record of the lower rows.
int ResultDisplayRow(int rank);
int ResultFirstIndex(int rank);
// The record index shown by display row `row` of a result list before its new entry slides in:
// rows 0-2 the top three, the others from `first`, each stepping over the player's own entry
// (so a new first place leaves rows 0-9 showing entries 1-10).
int ResultRowRecord(int row, int first, int rank);

// The picture, background and frame of character c's player icon on the ranking rows; false for
// a character outside 0-23.
bool RankingIconParts(int character, std::array<int, 3>* parts);

// The player icons of a list's rows (row 10 is the player's own row).
class RankingIcons {
 public:
  virtual ~RankingIcons() = default;
  // Row r shows character c's icon at the anchor cast (its world place, scale and alpha); c = -1
  // shows none.
  virtual void SetRowIcon(int row, const gumo::TideWalkCastHandle& anchor, int character) = 0;
  // Row r's icon is drawn or not (the row's layer shown or hidden).
  virtual void SetRowShown(int row, bool shown) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Once a frame: loads what did not load yet and follows the anchors.
  virtual void Update() = 0;
};
// Makes the icons of a list owned by the task and drawn on the given layer (null: no icons).
using RankingIconMaker = std::unique_ptr<RankingIcons> (*)(gumo::TaskBase* owner, std::uint8_t listLayer);
void SetRankingIconMaker(RankingIconMaker maker);

class ChallengeRankingList {
 public:
  enum Kind { kMenu = 0, kResult = 1 };
  enum CursorState { kCursorIn = 0, kCursorLoop = 1, kCursorOut = 2, kCursorPressTop = 3, kCursorPressUnder = 4 };
  static constexpr int kRows = 10;
  static constexpr int kPlayerRow = 10;  // the player's row as a row index (icons, views)
  static constexpr int kSlideFrames = 5;

  ChallengeRankingList(gumo::TaskBase* owner, Kind kind, std::uint8_t drawLayer);
  virtual ~ChallengeRankingList();

  void SetMode(int mode);
  int GetMode() const { return mode_; }
  bool IsDone() const { return done_; }
  bool IsStopped() const { return stopped_; }
  void SetKind(std::int32_t kind);
  void SetGroup(std::uint8_t group) { group_ = group; }
  void SetListIndex(std::int32_t index) { index_ = index; }
  void SetFirstIndex(std::int32_t first) { first_ = first; }
  std::int32_t GetKind() const { return kind_; }
  std::uint8_t GetGroup() const { return group_; }
  std::int32_t GetListIndex() const { return index_; }
  u32 CountRecords() const;
  void RefreshRows();
  void ShowResult(int rank);
  void SetVisible(bool visible);
  // The player's row (and its letters, end mark and icon) and the name cursor, shown or hidden.
  void SetPlayerRowVisible(bool visible);
  void SetNameCursorVisible(bool visible);
  // The name is complete: the cursor goes out and the end mark is hidden.
  void EndNameEntry();
  void SelectNameSlot(int slot);
  void ChangeLetter(int slot, int delta);
  std::uint8_t GetLetter(int slot) const;
  std::array<std::uint8_t, 3> GetLetters() const;
  void RememberName();
  // What of the name entry lies under the point (frame pixels): 0 the cursor's up arrow, 1 its
  // down arrow, 2-4 the player's row's letters, 5 its end mark; -1 nothing.
  int HitNameEntry(const float* point) const;
  // The centre of a name entry target of HitNameEntry (tests); false when it is not shown.
  bool GetNameEntryPoint(int target, float* point) const;
  void Update();

  // What a row shows, for tests and logs: "rank name value chain" of row 0-9 or the player's row
  // (kPlayerRow).
  std::string RowText(int row) const;
  std::string PlayerRowText() const { return RowText(kPlayerRow); }
  // A row as drawn (tests): shown, the world place of its "all", its alpha, its layer's motion.
  struct RowView {
    bool shown = false;
    float x = 0, y = 0;
    std::uint8_t alpha = 0;
    std::string motion;
    bool motionEnded = false;
  };
  RowView GetRowView(int row) const;
  // A display row's anchor (world place), false when the scene is missing.
  bool GetDisplayRowPoint(int displayRow, float* point) const;
  int GetPlayerDisplayRow() const { return playerRow_; }
  int GetSlideCounter() const { return slideCounter_; }
  int GetCursorState() const { return cursorState_; }
  gumo::TideWalkScenePlayer* GetScenePlayer() const { return scene_.get(); }
  // A row's layer, its letter layers and the end mark, the name cursor (tests).
  gumo::TideWalkLayerHandle GetRowLayer(int row) const;
  gumo::TideWalkLayerHandle GetLetterLayer(int row, int slot) const;
  gumo::TideWalkLayerHandle GetEndMark() const;
  gumo::TideWalkLayerHandle GetNameCursor() const { return cursor_; }

 private:
  struct Row {
    gumo::TideWalkLayerHandle layer;
    std::array<gumo::TideWalkLayerHandle, 3> letters;
    gumo::TideWalkLayerHandle end;  // the player's row only
    std::array<u8, 3> name = {kEmptyLetter, kEmptyLetter, kEmptyLetter};
    std::uint8_t alpha = 255;
    std::string text;
  };
  const u8* List() const;
  void BuildRow(Row* row, const gumo::TideWalkLayerHandle& layer, bool withEnd);
  void ApplyPose(const gumo::TideWalkLayerHandle& layer, const char* pose);
  void FillRow(int rowIndex, int record);
  Row* RowAt(int rowIndex);
  const Row* RowAt(int rowIndex) const;
  void ShowRow(int rowIndex, bool shown);
  void SetRowAlpha(int rowIndex, std::uint8_t alpha);
  void PlaceRow(int rowIndex, int displayRow, float dx, float dy);
  void PlaceLetters(int rowIndex);
  void PlayRow(int rowIndex, const char* motion);
  bool RowEnded(int rowIndex) const;
  void ShowLetters(int rowIndex);
  void StepModeIn();
  void StepModeSlide();
  void StepModeOut();
  void PlaceRows();
  void StepCursor();
  void SetCursorState(int state);
  gumo::TideWalkCastHandle NameEntryCast(int target) const;

  Kind listKind_;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  gumo::TideWalkLayerHandle listPos_;
  gumo::TideWalkLayerHandle letterTemplate_, endTemplate_, cursorTemplate_;  // hidden
  std::array<Row, kRows> rows_;
  std::unique_ptr<Row> player_;  // result kind, built on the first ShowResult
  gumo::TideWalkLayerHandle cursor_;
  int cursorState_ = kCursorLoop;
  float slide_[3][2] = {};
  int mode_ = 0, step_ = 0;
  bool done_ = false, stopped_ = false;
  std::int32_t kind_ = 0;
  std::uint8_t group_ = 0;
  std::int32_t index_ = 0;
  std::int32_t first_ = 0;
  int rank_ = -1;
  int playerRow_ = -1;
  int slideCounter_ = 0;
  int rowCounter_ = 0;
  int outJoined_ = 0;
  int slot_ = 0;
  std::unique_ptr<RankingIcons> icons_;
};

}  // namespace Gumo::Toko

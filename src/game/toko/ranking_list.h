// The challenge ranking list: ten rows of one record list (rank mark, name, value, best chain),
// shown a page at a time by the ranking menu (menu kind) or around a new entry by the ranking
// result (result kind), where the player's own row takes a three-letter name.
//
// Scene "challenge_ranking_list" of "challenge/challenge_list.narc" (projects 0/1): layers "row0"
// to "row9" and "row_you" (casts "rank_num", "name", "scoretime_num", "chain_num", "icon_qd",
// "rank_out", "icon_you", "chara"; motions "in", "out", "select"), the title layer "list_pos"
// (casts "menu_title2", "result_title2"; motions "in", "out") and the cursor layer "name_cursor".
//
// Rules:
// - Every record is read through the range checks of challenge_records.h: letters outside the
//   alphabet show "-", characters outside 0-23 show no picture cell.
// - Modes: 0 rows in, 1 rows in with the player's row at the bottom (a result that reached no
//   rank), 2 the new entry slides in, 3 out. IsDone tells the owner when a mode has played.
// - Player icons: each occupied row shows its character's player icon at its cast
//   "null_playericon", drawn by the icon maker the menus register at start-up (the icon slots
//   live on the menu side); without a maker the row shows its character's colour chip ("chara").
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "src/game/toko/challenge_records.h"

namespace gumo {
class ResTideWalkProject;
class TaskBase;
class TideWalkCastHandle;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {

// Where a result of rank r (0-300) shows: its display row and the first record of the lower rows.
int ResultDisplayRow(int rank);
int ResultFirstIndex(int rank);
// The record index shown by display row `row` of a result list (rows 0-2 the top three, the
// others from `first`, stepping over the player's own entry).
int ResultRowRecord(int row, int first, int rank);

// The picture, background and frame of character c's player icon on the ranking rows; false for
// a character outside 0-23.
bool RankingIconParts(int character, std::array<int, 3>* parts);

// The player icons of a list's rows (row 10 is the player's own row).
class RankingIcons {
 public:
  virtual ~RankingIcons() = default;
  // Row r shows character c's icon at the anchor cast; c = -1 shows none.
  virtual void SetRowIcon(int row, const gumo::TideWalkCastHandle& anchor, int character) = 0;
  virtual void SetVisible(bool visible) = 0;
  // Once a frame: loads what did not load yet.
  virtual void Update() = 0;
};
// Makes the icons of a list owned by the task and drawn on the given layer (null: the rows keep
// their colour chips).
using RankingIconMaker = std::unique_ptr<RankingIcons> (*)(gumo::TaskBase* owner, std::uint8_t listLayer);
void SetRankingIconMaker(RankingIconMaker maker);

class ChallengeRankingList {
 public:
  enum Kind { kMenu = 0, kResult = 1 };
  ChallengeRankingList(gumo::TaskBase* owner, Kind kind, std::uint8_t drawLayer);
  virtual ~ChallengeRankingList();

  void SetMode(int mode);
  bool IsDone() const { return done_; }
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
  void SelectNameSlot(int slot);
  void ChangeLetter(int slot, int delta);
  std::uint8_t GetLetter(int slot) const { return slot >= 0 && slot < 3 ? letters_[slot] : 0; }
  std::array<std::uint8_t, 3> GetLetters() const { return letters_; }
  void RememberName();
  // What of the name entry lies under the point (frame pixels): 0 the cursor's up arrow, 1 its
  // down arrow, 2-4 the player's row's letters, 5 its end mark; -1 nothing.
  int HitNameEntry(const float* point) const;
  // The centre of a name entry target of HitNameEntry (tests); false when it is not shown.
  bool GetNameEntryPoint(int target, float* point) const;
  void Update();
  // What a display row shows (tests): "rank name value chain".
  std::string RowText(int row) const;
  std::string PlayerRowText() const;

 private:
  void ShowTitle();
  const u8* List() const;
  void FillRow(int layerIndex, int record, bool player);
  void PlayRows(const char* anim);
  gumo::TideWalkCastHandle NameEntryCast(int target) const;

  gumo::TaskBase* owner_;
  Kind listKind_;
  std::unique_ptr<gumo::ResTideWalkProject> project_;
  std::unique_ptr<gumo::TideWalkScenePlayer> scene_;
  int mode_ = 0, step_ = 0;
  bool done_ = false;
  std::int32_t kind_ = 0;
  std::uint8_t group_ = 0;
  std::int32_t index_ = 0;
  std::int32_t first_ = 0;
  int rank_ = -1;
  int playerRow_ = -1;
  int counter_ = 0;
  int slot_ = 0;
  std::array<std::uint8_t, 3> letters_ = {0, 0, 0};
  std::string rowText_[11];
  std::unique_ptr<RankingIcons> icons_;
};

}  // namespace Gumo::Toko

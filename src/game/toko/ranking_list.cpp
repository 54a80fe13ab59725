/*
 * Shows ten rows of a challenge list, either as a menu page or as a result with the player's own
 * row, name entry and cursor. The constructor turns one scene layer into ten rows; ShowResult adds
 * the player's row and the cursor on its first call. SetMode starts a motion (in, in with the
 * player, slide, out), and each Update steps it, places rows and letters, then advances the scene,
 * cursor and icons. Letters and end marks are separate layers, so position, alpha and visibility
 * are carried over to them by hand. Without a scene, Update just reports done.
 */
#include "src/game/toko/ranking_list.h"

#include <cstdio>
#include <cstring>

#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"

namespace Gumo::Toko {
namespace {

constexpr const char* kArchive = "challenge/challenge_list.narc";
constexpr const char* kScene = "challenge_ranking_list";
constexpr const char* kLanguagePoses[8] = {"pos_ja", "pos_en", "pos_tc", "pos_kr", "pos_fr", "pos_de", "pos_es", "pos_sc"};
// Indexed by name slot: 0 to 2 are the letters and 3 is the end mark, the same numbering as slot_.
constexpr const char* kNameAnchors[4] = {"pos_name1", "pos_name2", "pos_name3", "pos_end"};
// Indexed by the cursor state in SetCursorState, so the order must follow the kCursor values.
constexpr const char* kCursorMotions[5] = {"in", "loop", "out", "press_top", "press_under"};

// Read once in the constructor: a list made before the maker is set has no icons, and icons_ stays
// null.
RankingIconMaker g_iconMaker = nullptr;

// Per character: {picture, background, frame} of its player icon.
constexpr std::array<std::array<int, 3>, 24> kRankingIconParts = {{
    {0, 6, 6},  {2, 0, 0},   {3, 0, 0},  {70, 0, 0}, {9, 24, 24}, {5, 6, 6},   {4, 6, 6},  {71, 6, 6},
    {68, 24, 24}, {69, 12, 12}, {8, 0, 0}, {6, 18, 18}, {13, 0, 0}, {26, 12, 12}, {31, 24, 24}, {7, 18, 18},
    {11, 12, 12}, {12, 18, 18}, {32, 12, 12}, {30, 6, 6}, {1, 18, 18}, {10, 12, 12}, {72, 12, 12}, {74, 18, 18},
}};

// Works on a copy of the handle so that callers holding a const row can start a motion. Empty
// handles are ignored.
void Play(const gumo::TideWalkLayerHandle& l, const char* motion) {
  if (l) gumo::TideWalkLayerHandle(l).PlayAnimation(l.GetAnimationId(motion), true);
}

// A cast's own alpha, leaving its children's own alphas alone (they take it on through the
// inherited colour).
void SetOwnAlpha(const gumo::TideWalkCastHandle& cast, std::uint8_t alpha) {
  if (!cast) return;
  std::uint32_t color = 0;
  cast.Get()->GetColor(&color);
  // The alpha is the top byte: colour 0xFF102030 with alpha 128 becomes 0x80102030.
  color = (color & 0x00FFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
  cast.Get()->SetColor(&color);
}

// Gives (0, 0) for an empty cast, so the point is filled in either way.
void WorldPoint(const gumo::TideWalkCastHandle& cast, float* point) {
  float scale[2] = {1, 1};
  point[0] = point[1] = 0;
  if (cast) cast.GetWorldPositionAndScale(point, scale);
}

// Stored letters outside the alphabet become the empty letter before they are used to look up
// text.
u8 CheckedLetter(u8 letter) { return letter < kAlphabetSize ? letter : kEmptyLetter; }

}  // namespace

// On false the output is left untouched.
bool RankingIconParts(int character, std::array<int, 3>* parts) {
  if (character < 0 || character >= 24 || parts == nullptr) return false;
  *parts = kRankingIconParts[static_cast<std::size_t>(character)];
  return true;
}

void SetRankingIconMaker(RankingIconMaker maker) { g_iconMaker = maker; }

// The first six ranks stand on their own row and the middle ones on row 6. From 298 the row moves
// down to the bottom: 298 % 7 + 3 = 7, 299 gives 8 and 300 gives 9.
int ResultDisplayRow(int rank) {
  if (rank < 6) return rank;
  if (rank >= 298) return rank % 7 + 3;
  return 6;
}

// The record at which display row 3 starts; rows 0 to 2 keep the top of the list. A middle rank of
// 100 gives 97, which puts three better entries above the player on row 6.
int ResultFirstIndex(int rank) {
  if (rank < 6) return 3;
  if (rank >= 297) return 294;
  return rank - 3;
}

int ResultRowRecord(int row, int first, int rank) {
  int n = row < 3 ? row : first + row - 3;
  // Leaves out the player's own record, which has a row of its own. With rank 100 and first 97,
  // row 5 shows record 99 and row 6 shows 101 instead of 100.
  if (n >= rank) ++n;
  return n;
}

ChallengeRankingList::ChallengeRankingList(gumo::TaskBase* owner, Kind kind, std::uint8_t drawLayer)
    : listKind_(kind) {
  const u32 id = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (id == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("ranking: missing archive \"%s\"", kArchive);
  } else {
    project_ = std::make_unique<gumo::ResTideWalkProject>(owner, id, 0, 1, 3);
    gumo::file::ArchiveRelease(id);
    scene_ = std::make_unique<gumo::TideWalkScenePlayer>(owner, project_.get(), kScene);
    // A player without its scene is dropped, so a non-null scene_ means a usable one everywhere
    // below.
    if (!scene_->HasScene()) scene_.reset();
  }
  if (scene_ != nullptr) {
    scene_->SetLayer(drawLayer);
    // Update() advances the scene itself, after the rows have been placed.
    scene_->SetFlags(static_cast<std::uint16_t>(scene_->GetFlags() | gumo::TideWalkPlayerObjBase::kNoAutoUpdate));
    listPos_ = scene_->GetLayer("list_pos");
    const gumo::TideWalkLayerHandle menuRow = scene_->GetLayer("list_menu");
    const gumo::TideWalkLayerHandle resultRow = scene_->GetLayer("list_result");
    // Row 0 is the scene's own layer for this kind of list and the other nine are copies of it;
    // the layer of the other kind is hidden.
    const gumo::TideWalkLayerHandle row0 = listKind_ == kMenu ? menuRow : resultRow;
    gumo::TideWalkLayerHandle(listKind_ == kMenu ? resultRow : menuRow).SetVisible(false);
    ApplyPose(listPos_, listKind_ == kMenu ? "menu" : "result");
    // The templates are taken before any copy (a copy carries its template's name) and hidden;
    // their copies start hidden and the rows show them.
    letterTemplate_ = scene_->GetLayer("list_name");
    endTemplate_ = scene_->GetLayer("list_result_end");
    cursorTemplate_ = scene_->GetLayer("list_result_cursor");
    for (gumo::TideWalkLayerHandle* t : {&letterTemplate_, &endTemplate_, &cursorTemplate_}) t->SetVisible(false);
    BuildRow(&rows_[0], row0, false);
    for (int i = 1; i < kRows; ++i) BuildRow(&rows_[static_cast<std::size_t>(i)], scene_->InsertLayerCopy(row0), false);
    scene_->RewindAnimations();
    SetKind(kind_);
  }
  if (g_iconMaker != nullptr && scene_ != nullptr) icons_ = g_iconMaker(owner, drawLayer);
  // Comes after the icons are made, because ShowRow passes the hidden state on to them too.
  for (int i = 0; i < kRows; ++i) ShowRow(i, false);
}

ChallengeRankingList::~ChallengeRankingList() = default;

// A row on a layer: three letter layers, the end mark for the player's row, the icon's stand-ins
// hidden and the layout of the text language.
void ChallengeRankingList::BuildRow(Row* row, const gumo::TideWalkLayerHandle& layer, bool withEnd) {
  row->layer = layer;
  if (!layer || scene_ == nullptr) return;
  for (const char* dummy : {"dummy_playericon_bg_m", "dummy_playericon_chara_m", "dummy_playericon_frame_m"})
    layer.GetCast(dummy).SetVisible(false);
  for (gumo::TideWalkLayerHandle& l : row->letters) {
    l = scene_->InsertLayerCopy(letterTemplate_);
    Play(l, "normal");
  }
  if (withEnd) {
    row->end = scene_->InsertLayerCopy(endTemplate_);
    Play(row->end, "normal");
  }
  const u32 language = gumo::file::GetLanguage();
  // A language number outside the table falls back to index 1, the English layout.
  ApplyPose(layer, kLanguagePoses[language < 8 ? language : 1]);
}

// The pose's first frame is applied with the layer and the player shown; the layer then keeps its
// motion, frame and visibility.
void ChallengeRankingList::ApplyPose(const gumo::TideWalkLayerHandle& layer, const char* pose) {
  if (scene_ == nullptr || !layer) return;
  gumo::TideWalkLayerHandle l = layer;
  const bool shown = l.IsVisible();
  // Both hidden states are noted first, so a pose applied to a hidden list or row does not leave
  // it visible.
  const bool playerHidden = (scene_->GetFlags() & gumo::TideWalkPlayerObjBase::kHidden) != 0;
  l.SetVisible(true);
  if (playerHidden) scene_->SetFlags(static_cast<std::uint16_t>(scene_->GetFlags() & ~gumo::TideWalkPlayerObjBase::kHidden));
  scene_->SampleAnimationStart(l, pose);
  if (playerHidden) scene_->SetFlags(static_cast<std::uint16_t>(scene_->GetFlags() | gumo::TideWalkPlayerObjBase::kHidden));
  l.SetVisible(shown);
}

// Looked up again on each use, so a change of kind, group or index takes effect the next time a
// row is filled.
const u8* ChallengeRankingList::List() const { return ChallengeList(GetAdditionalSaveRecord(), kind_, group_, index_); }

// The player's row is null until ShowResult has made it, as is any index out of range. Callers
// test for null, so the row methods do nothing for a row that does not exist.
ChallengeRankingList::Row* ChallengeRankingList::RowAt(int rowIndex) {
  if (rowIndex >= 0 && rowIndex < kRows) return &rows_[static_cast<std::size_t>(rowIndex)];
  return rowIndex == kPlayerRow ? player_.get() : nullptr;
}

const ChallengeRankingList::Row* ChallengeRankingList::RowAt(int rowIndex) const {
  return const_cast<ChallengeRankingList*>(this)->RowAt(rowIndex);
}

// The value titles: cell 1 (a time) for the time challenge, cell 0 (a score) otherwise.
void ChallengeRankingList::SetKind(std::int32_t kind) {
  // Changes the titles and the list that is read; rows already filled keep their old values until
  // they are filled again.
  kind_ = kind;
  const int cell = kind_ == kChallengeTime ? 1 : 0;
  listPos_.GetCast("menu_title2").SetImageCell(cell);
  listPos_.GetCast("result_title2").SetImageCell(cell);
}

u32 ChallengeRankingList::CountRecords() const { return CountChallengeRecords(List()); }

// Restarts the motion from its first step, even for the same mode. Clearing stopped_ matters after
// mode 3, since Update returns at once while it is set.
void ChallengeRankingList::SetMode(int mode) {
  mode_ = mode;
  step_ = 0;
  done_ = false;
  stopped_ = false;
}

void ChallengeRankingList::FillRow(int rowIndex, int record) {
  Row* row = RowAt(rowIndex);
  if (row == nullptr) return;
  // Everything past the ranked entries is read from the single record behind them, which is shown
  // as out of rank.
  if (record > kRankedEntries) record = kRankedEntries;
  const ChallengeRecord r = ReadChallengeRecord(List(), record);
  const std::string value = FormatChallengeValue(kind_, r);
  const std::string chain = std::to_string(r.bestChain);
  for (int i = 0; i < 3; ++i) row->name[static_cast<std::size_t>(i)] = r.Occupied() ? CheckedLetter(r.name[i]) : kEmptyLetter;
  char rank[16] = "";
  if (record < kRankedEntries) std::snprintf(rank, sizeof rank, "%d", record + 1);
  row->text = std::string(record < kRankedEntries ? rank : "--") + " " + ChallengeLetter(row->name[0]) +
              ChallengeLetter(row->name[1]) + ChallengeLetter(row->name[2]) + " " + value + " " + chain;
  // A character outside 0 to 23 or an empty record passes -1 to the icons instead of an id.
  const bool hasCharacter = r.Occupied() && r.character >= 0 && r.character <= 23;
  if (icons_ != nullptr) icons_->SetRowIcon(rowIndex, row->layer.GetCast("null_playericon"), hasCharacter ? r.character : -1);
  // The row's text is complete by now, so RowText() answers even when there is no layer to draw
  // on.
  if (!row->layer) return;
  const gumo::TideWalkLayerHandle& l = row->layer;
  l.GetCast("scoretime_num").SetText(value.c_str());
  ApplyPose(l, kind_ == kChallengeTime ? "pos_timenum" : "pos_scorenum");
  l.GetCast("chain_num").SetText(chain.c_str());
  l.GetCast("icon_qd").SetVisible(r.QuickDrop());
  if (listKind_ == kResult) {
    // Clears the marks left from the row's last use. ShowResult therefore turns "icon_you" on
    // after FillRow, not before.
    l.GetCast("icon_you").SetVisible(false);
    l.GetCast("rank_out").SetVisible(false);
  }
  gumo::TideWalkCastHandle base = l.GetCast("rank_base"), num = l.GetCast("rank_num"), th = l.GetCast("rank_th");
  // The first three ranks are picture cells 0 to 2 without a number; later ranks share cell 3 and
  // show their number as text.
  if (record < 3) {
    base.SetImageCell(record);
    base.SetVisible(true);
    num.SetVisible(false);
    th.SetVisible(false);
  } else if (record < kRankedEntries || listKind_ == kMenu) {
    base.SetImageCell(3);
    base.SetVisible(true);
    num.SetText(rank);
    num.SetVisible(true);
    th.SetVisible(true);
  } else {
    base.SetImageCell(3);
    num.SetVisible(false);
    th.SetVisible(false);
    l.GetCast("rank_out").SetVisible(true);
  }
  ShowLetters(rowIndex);
}

void ChallengeRankingList::ShowLetters(int rowIndex) {
  Row* row = RowAt(rowIndex);
  if (row == nullptr) return;
  for (std::size_t s = 0; s < 3; ++s) {
    const char* letter = ChallengeLetter(row->name[s]);
    row->letters[s].GetCast("name").SetText(letter);
    row->letters[s].GetCast("name_y").SetText(letter);
  }
}

void ChallengeRankingList::RefreshRows() {
  for (int i = 0; i < kRows; ++i) {
    if (listKind_ == kMenu) {
      FillRow(i, first_ + i);
    } else {
      // Until ShowResult has set a rank, a result list shows the first ten records. Afterwards the
      // rows skip the player's record.
      FillRow(i, rank_ >= 0 ? ResultRowRecord(i, first_, rank_) : i);
    }
  }
}

// Fills the player's row alone; the other rows change with the next RefreshRows or FillRow. The
// rank is held between 0 and kRankedEntries, the latter meaning out of rank.
void ChallengeRankingList::ShowResult(int rank) {
  if (rank < 0) rank = 0;
  if (rank > kRankedEntries) rank = kRankedEntries;
  // The row is made once and reused, so a later call with another rank just moves and refills it.
  if (player_ == nullptr && scene_ != nullptr) {
    player_ = std::make_unique<Row>();
    BuildRow(player_.get(), scene_->InsertLayerCopy(rows_[0].layer), true);
    ShowRow(kPlayerRow, false);
  }
  rank_ = rank;
  playerRow_ = ResultDisplayRow(rank);
  first_ = ResultFirstIndex(rank);
  slideCounter_ = 0;
  PlaceRow(kPlayerRow, playerRow_, 0, 0);
  FillRow(kPlayerRow, rank);
  if (player_ != nullptr) player_->layer.GetCast("icon_you").SetVisible(true);
  if (!cursor_ && scene_ != nullptr) {
    cursor_ = scene_->InsertLayerCopy(cursorTemplate_);
    cursor_.SetVisible(false);
  }
  if (player_ != nullptr) {
    // The official challenge starts from three first letters, the others from the remembered name.
    // RememberName makes the same distinction when storing.
    if (GetGameSetting()->challengeKind == kChallengeOfficial) {
      player_->name = {0, 0, 0};
    } else {
      player_->name = GetRememberedName();
      // The remainder keeps a remembered letter within the alphabet, as ChallengeLetter is called
      // with it next.
      for (u8& letter : player_->name) letter = static_cast<u8>(letter % kAlphabetSize);
    }
    ShowLetters(kPlayerRow);
  }
}

// The letters, the end mark and the icon are not part of the row's layer, so each has to be
// switched along with it.
void ChallengeRankingList::ShowRow(int rowIndex, bool shown) {
  Row* row = RowAt(rowIndex);
  if (row == nullptr) return;
  if (row->layer) row->layer.SetVisible(shown);
  for (gumo::TideWalkLayerHandle& l : row->letters)
    if (l) l.SetVisible(shown);
  if (row->end) row->end.SetVisible(shown);
  if (icons_ != nullptr) icons_->SetRowShown(rowIndex, shown);
}

void ChallengeRankingList::SetVisible(bool visible) {
  if (scene_ != nullptr) scene_->SetVisible(visible);
  for (int i = 0; i < kRows; ++i) ShowRow(i, visible);
  SetPlayerRowVisible(visible);
  SetNameCursorVisible(visible);
  if (icons_ != nullptr) icons_->SetVisible(visible);
}

void ChallengeRankingList::SetPlayerRowVisible(bool visible) {
  if (player_ != nullptr) ShowRow(kPlayerRow, visible);
}

void ChallengeRankingList::SetNameCursorVisible(bool visible) {
  if (!cursor_) return;
  const bool was = cursor_.IsVisible();
  cursor_.SetVisible(visible);
  // The entrance plays only on the change from hidden to shown; repeated calls with true do not
  // restart it.
  if (visible && !was) SetCursorState(kCursorIn);
}

// The cursor stays visible for its "out" motion and StepCursor hides it at the end; the end mark
// disappears at once.
void ChallengeRankingList::EndNameEntry() {
  if (cursor_ && cursor_.IsVisible()) SetCursorState(kCursorOut);
  if (player_ != nullptr && player_->end) player_->end.SetVisible(false);
}

void ChallengeRankingList::SetRowAlpha(int rowIndex, std::uint8_t alpha) {
  Row* row = RowAt(rowIndex);
  if (row == nullptr) return;
  row->alpha = alpha;
  SetOwnAlpha(row->layer.GetCast("all"), alpha);
}

void ChallengeRankingList::PlaceRow(int rowIndex, int displayRow, float dx, float dy) {
  Row* row = RowAt(rowIndex);
  float point[2];
  // An unknown display row leaves the row where it is.
  if (row == nullptr || !GetDisplayRowPoint(displayRow, point)) return;
  point[0] += dx;
  point[1] += dy;
  row->layer.GetCast("all").SetPositionAndScale(point, nullptr);
}

// The letters and the end mark stand on the row's anchors and fade with it.
void ChallengeRankingList::PlaceLetters(int rowIndex) {
  Row* row = RowAt(rowIndex);
  if (row == nullptr || !row->layer) return;
  // Includes the fade of the casts above it, which the letters cannot inherit because they are
  // layers of their own.
  const std::uint8_t alpha = row->layer.GetCast("body").GetGlobalAlpha();
  for (int s = 0; s < 4; ++s) {
    const gumo::TideWalkLayerHandle& l = s < 3 ? row->letters[static_cast<std::size_t>(s)] : row->end;
    // Ordinary rows have no end mark, so their fourth handle is empty.
    if (!l) continue;
    float point[2];
    WorldPoint(row->layer.GetCast(kNameAnchors[s]), point);
    gumo::TideWalkCastHandle root = l.GetCast("null_all");
    root.SetPositionAndScale(point, nullptr);
    SetOwnAlpha(root, alpha);
  }
}

void ChallengeRankingList::PlayRow(int rowIndex, const char* motion) {
  if (const Row* row = RowAt(rowIndex)) Play(row->layer, motion);
}

// A missing or hidden row counts as ended; otherwise it would keep a mode from ever finishing.
bool ChallengeRankingList::RowEnded(int rowIndex) const {
  const Row* row = RowAt(rowIndex);
  return row == nullptr || !row->layer || !row->layer.IsVisible() || row->layer.IsAnimationEnded();
}

bool ChallengeRankingList::GetDisplayRowPoint(int displayRow, float* point) const {
  if (!listPos_ || displayRow < 0 || displayRow >= kRows || point == nullptr) return false;
  char name[8];
  // Anchor names count from 1: row 0 is "pos01" and row 9 is "pos10".
  std::snprintf(name, sizeof name, "pos%02d", displayRow + 1);
  WorldPoint(listPos_.GetCast(name), point);
  return true;
}

void ChallengeRankingList::SelectNameSlot(int slot) {
  // Any slot outside 0 to 3 selects the end mark, where there is no letter to change and both
  // arrows are hidden.
  slot_ = slot < 0 || slot > 3 ? 3 : slot;
  if (player_ == nullptr) return;
  cursor_.GetCast("tab_arrow_right0").SetVisible(slot_ < 3);
  cursor_.GetCast("tab_arrow_left_shadow1").SetVisible(slot_ < 3);
  for (int s = 0; s < 3; ++s) Play(player_->letters[static_cast<std::size_t>(s)], s == slot_ ? "select" : "normal");
  Play(player_->end, slot_ == 3 ? "select" : "normal");
  float point[2];
  WorldPoint(player_->layer.GetCast(kNameAnchors[slot_]), point);
  cursor_.GetCast("null_all").SetPositionAndScale(point, nullptr);
}

void ChallengeRankingList::ChangeLetter(int slot, int delta) {
  // The press motion plays before the slot is checked, so the cursor reacts on the end mark as
  // well.
  SetCursorState(delta > 0 ? kCursorPressUnder : kCursorPressTop);
  if (slot < 0 || slot >= 3 || player_ == nullptr) return;
  u8& letter = player_->name[static_cast<std::size_t>(slot)];
  // The second remainder is needed because % keeps the sign in C++: letter 0 with delta -1 gives
  // -1, which adding the alphabet size turns into the last letter.
  letter = static_cast<u8>(((letter + delta) % kAlphabetSize + kAlphabetSize) % kAlphabetSize);
  ShowLetters(kPlayerRow);
  const std::string text = player_->text;
  // The row's text (tests) follows the letters.
  if (text.size() > 3) {
    // FillRow puts the letters right after the first space: in "12 ABC ..." the space is at 2, the
    // three letters are replaced and the rest from position 6 is kept.
    const std::size_t at = text.find(' ');
    if (at != std::string::npos && at + 4 <= text.size())
      player_->text = text.substr(0, at + 1) + ChallengeLetter(player_->name[0]) + ChallengeLetter(player_->name[1]) +
                      ChallengeLetter(player_->name[2]) + text.substr(at + 4);
  }
}

std::uint8_t ChallengeRankingList::GetLetter(int slot) const {
  return player_ != nullptr && slot >= 0 && slot < 3 ? player_->name[static_cast<std::size_t>(slot)] : 0;
}

std::array<std::uint8_t, 3> ChallengeRankingList::GetLetters() const {
  return player_ != nullptr ? player_->name : std::array<std::uint8_t, 3>{0, 0, 0};
}

void ChallengeRankingList::RememberName() {
  if (GetGameSetting()->challengeKind != kChallengeOfficial) SetRememberedName(GetLetters());
}

// Targets are 0 and 1 for the arrows, 2 to 4 for the letters and 5 for the end mark. The handle is
// empty before ShowResult, for an unknown target, and for the arrows while the cursor is hidden.
gumo::TideWalkCastHandle ChallengeRankingList::NameEntryCast(int target) const {
  if (player_ == nullptr || rank_ < 0) return {};
  if (target == 0 || target == 1) {
    if (!cursor_.IsVisible()) return {};
    return cursor_.GetCast(target == 0 ? "tab_arrow_right0" : "tab_arrow_left_shadow1");
  }
  if (target >= 2 && target <= 4) return player_->letters[static_cast<std::size_t>(target - 2)].GetCast("name");
  if (target == 5) return player_->end.GetCast("name_end");
  return {};
}

int ChallengeRankingList::HitNameEntry(const float* point) const {
  if (point == nullptr) return -1;
  // Tested in ascending order, so an arrow wins over a letter where the two overlap.
  for (int target = 0; target < 6; ++target) {
    if (NameEntryCast(target).HitTest(point, false)) return target;
  }
  return -1;
}

bool ChallengeRankingList::GetNameEntryPoint(int target, float* point) const {
  const gumo::TideWalkCastHandle cast = NameEntryCast(target);
  if (!cast || point == nullptr) return false;
  WorldPoint(cast, point);
  return true;
}

void ChallengeRankingList::SetCursorState(int state) {
  cursorState_ = state;
  Play(cursor_, kCursorMotions[state]);
}

// In, press_top and press_under go on to the loop once played; out hides the cursor.
void ChallengeRankingList::StepCursor() {
  if (!cursor_ || !cursor_.IsVisible()) return;
  // The anchor is read again on each update, which keeps the cursor on its slot while the row
  // moves.
  if (player_ != nullptr) {
    float point[2];
    WorldPoint(player_->layer.GetCast(kNameAnchors[slot_]), point);
    cursor_.GetCast("null_all").SetPositionAndScale(point, nullptr);
  }
  if (!cursor_.IsAnimationEnded()) return;
  if (cursorState_ == kCursorIn || cursorState_ == kCursorPressTop || cursorState_ == kCursorPressUnder) {
    SetCursorState(kCursorLoop);
  } else if (cursorState_ == kCursorOut) {
    cursor_.SetVisible(false);
  }
}

// Modes 0 and 1: the rows start one frame apart (row i once the row counter has reached i).
void ChallengeRankingList::StepModeIn() {
  // In mode 1 the player's row takes the turn of row 9, which stays hidden.
  const bool playerAtBottom = mode_ == 1 && player_ != nullptr;
  if (step_ == 0) {
    scene_->RewindAnimations();
    Play(listPos_, "in");
    for (int i = 0; i < kRows; ++i) {
      ShowRow(i, false);
      // Restores full alpha, because the slide of mode 2 leaves the last row at 0.
      SetRowAlpha(i, 255);
    }
    if (mode_ == 1) SetPlayerRowVisible(false);
    rowCounter_ = 0;
    step_ = 1;
    return;
  }
  for (int i = 0; i < kRows && i <= rowCounter_; ++i) {
    const int rowIndex = playerAtBottom && i == kRows - 1 ? kPlayerRow : i;
    const Row* row = RowAt(rowIndex);
    // Rows already shown are passed over, so each one is placed and started once although the loop
    // begins at 0 every time.
    if (row == nullptr || !row->layer || row->layer.IsVisible()) continue;
    PlaceRow(rowIndex, rowIndex == kPlayerRow ? playerRow_ : i, 0, 0);
    ShowRow(rowIndex, true);
    PlayRow(rowIndex, "in");
  }
  if (rowCounter_ < kRows) {
    ++rowCounter_;
    return;
  }
  // All rows have been started by now; the mode is done when the last of them has ended.
  for (int i = 0; i < kRows; ++i) {
    const int rowIndex = playerAtBottom && i == kRows - 1 ? kPlayerRow : i;
    if (!RowEnded(rowIndex)) return;
  }
  done_ = true;
}

// Mode 2: the slide vectors, five frames of slide, then the player's row comes in.
void ChallengeRankingList::StepModeSlide() {
  switch (step_) {
    case 0: {
      float p[6][2];
      for (int d = 0; d < 6; ++d) GetDisplayRowPoint(d, p[d]);
      for (int k = 0; k < 2; ++k) {
        // Each vector is one display row down, measured in a different part of the list: slide_[0]
        // serves rows 0 and 1, slide_[1] the step from row 2 to 3, and slide_[2] the rows below.
        slide_[0][k] = p[1][k] - p[0][k];
        slide_[1][k] = p[3][k] - p[2][k];
        slide_[2][k] = p[5][k] - p[4][k];
      }
      slideCounter_ = 0;
      step_ = 1;
      break;
    }
    case 1:
      // The counter is left at kSlideFrames afterwards. That keeps the rows in their moved places
      // and tells StepModeOut that a slide has happened.
      if (++slideCounter_ >= kSlideFrames) step_ = 2;
      break;
    case 2:
      // Row 9 has faded out and row 8 may now stand in its place, so it is hidden before the
      // player's row fills the gap.
      ShowRow(kRows - 1, false);
      if (player_ != nullptr) {
        PlaceRow(kPlayerRow, playerRow_, 0, 0);
        ShowRow(kPlayerRow, true);
        PlayRow(kPlayerRow, "in");
      }
      step_ = 3;
      break;
    default:
      if (RowEnded(kPlayerRow)) done_ = true;
      break;
  }
}

// Mode 3: display row d joins in the d-th frame with the row shown there.
void ChallengeRankingList::StepModeOut() {
  auto shownAt = [this](int d) {
    if (playerRow_ < 0 || player_ == nullptr || d < playerRow_) return d;
    if (d == playerRow_) return kPlayerRow;
    // After a slide the rows below the player stand one place lower: with the player on display
    // row 4, display row 5 shows row 4. Without a slide each keeps its own number.
    return slideCounter_ > 0 ? d - 1 : d;
  };
  if (step_ == 0) {
    Play(listPos_, "out");
    outJoined_ = 0;
    step_ = 1;
    return;
  }
  if (outJoined_ < kRows) {
    const int rowIndex = shownAt(outJoined_);
    // Hidden rows are not started, but they still take their turn, so the spacing of the others
    // does not change.
    if (const Row* row = RowAt(rowIndex); row != nullptr && row->layer.IsVisible()) PlayRow(rowIndex, "out");
    ++outJoined_;
    return;
  }
  for (int d = 0; d < kRows; ++d)
    if (!RowEnded(shownAt(d))) return;
  done_ = true;
  // Update does nothing more from here on until SetMode is called.
  stopped_ = true;
}

// Every row on its display row, the rows from the player's display row down moved by the slide,
// row 9 faded while it slides out.
void ChallengeRankingList::PlaceRows() {
  // The share of the slide covered so far: after 2 of 5 frames the rows are moved by 0.4 of their
  // vector.
  const float t = static_cast<float>(slideCounter_) / static_cast<float>(kSlideFrames);
  for (int i = 0; i < kRows; ++i) {
    float dx = 0, dy = 0;
    if (playerRow_ >= 0 && i >= playerRow_ && slideCounter_ > 0) {
      const float* v = slide_[i < 2 ? 0 : i == 2 ? 1 : 2];
      dx = v[0] * t;
      dy = v[1] * t;
    }
    PlaceRow(i, i, dx, dy);
    PlaceLetters(i);
  }
  if (mode_ == 2 && step_ >= 1 && step_ <= 2)
    SetRowAlpha(kRows - 1, static_cast<std::uint8_t>((kSlideFrames - slideCounter_) * 255 / kSlideFrames));
  // The player's row is placed without the slide, as it comes in on the place the others have
  // cleared.
  if (player_ != nullptr && rank_ >= 0) {
    PlaceRow(kPlayerRow, playerRow_, 0, 0);
    PlaceLetters(kPlayerRow);
  }
}

void ChallengeRankingList::Update() {
  if (stopped_) return;
  if (scene_ == nullptr) {
    // Without a scene there is no motion to wait for, so a caller waiting for the end can go on.
    done_ = true;
    return;
  }
  switch (mode_) {
    case 0:
    case 1:
      StepModeIn();
      break;
    case 2:
      StepModeSlide();
      break;
    case 3:
      StepModeOut();
      break;
    default:
      break;
  }
  // The rows are placed before the scene is advanced. No other method of the list advances it, so
  // skipping this call would freeze every motion and the end checks that depend on them.
  PlaceRows();
  scene_->UpdateAnimation();
  StepCursor();
  if (icons_ != nullptr) icons_->Update();
}

std::string ChallengeRankingList::RowText(int row) const {
  const Row* r = RowAt(row);
  return r != nullptr ? r->text : "";
}

ChallengeRankingList::RowView ChallengeRankingList::GetRowView(int row) const {
  RowView v;
  const Row* r = RowAt(row);
  // A row without a layer gives the default view, which GetRowView's caller cannot tell from an
  // untouched one.
  if (r == nullptr || !r->layer) return v;
  v.shown = r->layer.IsVisible();
  float point[2];
  WorldPoint(r->layer.GetCast("all"), point);
  v.x = point[0];
  v.y = point[1];
  v.alpha = r->layer.GetCast("all").GetAlpha();
  const char* motion = r->layer.Get()->GetCurrentAnimationName();
  // A layer without a current motion can report a null name, which becomes empty text.
  v.motion = motion != nullptr ? motion : "";
  v.motionEnded = r->layer.IsAnimationEnded();
  return v;
}

gumo::TideWalkLayerHandle ChallengeRankingList::GetRowLayer(int row) const {
  const Row* r = RowAt(row);
  return r != nullptr ? r->layer : gumo::TideWalkLayerHandle();
}

gumo::TideWalkLayerHandle ChallengeRankingList::GetLetterLayer(int row, int slot) const {
  const Row* r = RowAt(row);
  return r != nullptr && slot >= 0 && slot < 3 ? r->letters[static_cast<std::size_t>(slot)] : gumo::TideWalkLayerHandle();
}

gumo::TideWalkLayerHandle ChallengeRankingList::GetEndMark() const {
  return player_ != nullptr ? player_->end : gumo::TideWalkLayerHandle();
}

}  // namespace Gumo::Toko

#include "src/game/toko/ranking_list.h"

#include <cstdio>

#include "src/game/match/game_setting.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"

namespace Gumo::Toko {
namespace {

constexpr const char* kArchive = "challenge/challenge_list.narc";
constexpr const char* kScene = "challenge_ranking_list";
constexpr int kRows = 10;
constexpr int kPlayerLayer = 10;

std::string RowLayer(int i) {
  if (i == kPlayerLayer) return "row_you";
  return "row" + std::to_string(i);
}

void Play(gumo::TideWalkLayerHandle l, const char* anim) { l.PlayAnimation(l.GetAnimationId(anim), true); }

RankingIconMaker g_iconMaker = nullptr;

// Per character: {picture, background, frame} of its player icon.
constexpr std::array<std::array<int, 3>, 24> kRankingIconParts = {{
    {0, 6, 6},  {2, 0, 0},   {3, 0, 0},  {70, 0, 0}, {9, 24, 24}, {5, 6, 6},   {4, 6, 6},  {71, 6, 6},
    {68, 24, 24}, {69, 12, 12}, {8, 0, 0}, {6, 18, 18}, {13, 0, 0}, {26, 12, 12}, {31, 24, 24}, {7, 18, 18},
    {11, 12, 12}, {12, 18, 18}, {32, 12, 12}, {30, 6, 6}, {1, 18, 18}, {10, 12, 12}, {72, 12, 12}, {74, 18, 18},
}};

}  // namespace

bool RankingIconParts(int character, std::array<int, 3>* parts) {
  if (character < 0 || character >= 24 || parts == nullptr) return false;
  *parts = kRankingIconParts[static_cast<std::size_t>(character)];
  return true;
}

void SetRankingIconMaker(RankingIconMaker maker) { g_iconMaker = maker; }

int ResultDisplayRow(int rank) {
  if (rank < 6) return rank;
  if (rank >= 298) return rank % 7 + 3;
  return 6;
}

int ResultFirstIndex(int rank) {
  if (rank < 6) return 3;
  if (rank >= 297) return 294;
  return rank - 3;
}

int ResultRowRecord(int row, int first, int rank) {
  if (row < 3) return row;
  int n = first + row - 3;
  if (n >= rank) ++n;
  return n;
}

ChallengeRankingList::ChallengeRankingList(gumo::TaskBase* owner, Kind kind, std::uint8_t drawLayer)
    : owner_(owner), listKind_(kind) {
  const u32 id = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (id == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("ranking: missing archive \"%s\"", kArchive);
  } else {
    project_ = std::make_unique<gumo::ResTideWalkProject>(owner, id, 0, 1, 3);
    gumo::file::ArchiveRelease(id);
    scene_ = std::make_unique<gumo::TideWalkScenePlayer>(owner, project_.get(), kScene);
    scene_->SetLayer(drawLayer);
  }
  if (scene_ != nullptr) {
    scene_->GetLayer("row_you").SetVisible(false);
    scene_->GetLayer("name_cursor").SetVisible(false);
    ShowTitle();
  }
  if (g_iconMaker != nullptr && scene_ != nullptr) icons_ = g_iconMaker(owner, drawLayer);
}

ChallengeRankingList::~ChallengeRankingList() = default;

const u8* ChallengeRankingList::List() const { return ChallengeList(GetAdditionalSaveRecord(), kind_, group_, index_); }

void ChallengeRankingList::SetKind(std::int32_t kind) {
  kind_ = kind;
  ShowTitle();
}

// The value column's title of the list kind: the score's, or the time's for the time challenge.
void ChallengeRankingList::ShowTitle() {
  if (scene_ == nullptr) return;
  gumo::TideWalkLayerHandle pos = scene_->GetLayer("list_pos");
  const bool time = kind_ == kChallengeTime;
  pos.GetCast("menu_title2").SetVisible(listKind_ == kMenu && !time);
  pos.GetCast("menu_title2_time").SetVisible(listKind_ == kMenu && time);
  pos.GetCast("result_title2").SetVisible(listKind_ == kResult && !time);
  pos.GetCast("result_title2_time").SetVisible(listKind_ == kResult && time);
}

u32 ChallengeRankingList::CountRecords() const { return CountChallengeRecords(List()); }

void ChallengeRankingList::SetMode(int mode) {
  mode_ = mode;
  step_ = 0;
  done_ = false;
}

void ChallengeRankingList::FillRow(int layerIndex, int record, bool player) {
  if (record > 300) record = 300;
  const ChallengeRecord r = ReadChallengeRecord(List(), record);
  char rank[16] = "";
  if (record < 300) std::snprintf(rank, sizeof rank, "%d", record + 1);
  std::string chain = std::to_string(r.bestChain);
  std::string name;
  for (int i = 0; i < 3; ++i) name += ChallengeLetter(player ? letters_[i] : (r.Occupied() ? r.name[i] : kEmptyLetter));
  const std::string value = FormatChallengeValue(kind_, r);
  rowText_[layerIndex] = std::string(record < 300 ? rank : "--") + " " + name + " " + value + " " + chain;
  if (scene_ == nullptr) return;
  gumo::TideWalkLayerHandle l = scene_->GetLayer(RowLayer(layerIndex).c_str());
  l.GetCast("rank_num").SetText(record < 300 ? rank : "");
  l.GetCast("rank_out").SetVisible(record >= 300 && listKind_ == kResult);
  l.GetCast("rank_base").SetImageCell(record < 3 ? record : 3);
  for (int i = 0; i < 3; ++i) {
    const std::string cast = "name" + std::to_string(i + 1);
    const u8 letter = player ? letters_[i] : (r.Occupied() ? r.name[i] : kEmptyLetter);
    l.GetCast(cast.c_str()).SetText(ChallengeLetter(letter));
  }
  l.GetCast("scoretime_num").SetText(value.c_str());
  l.GetCast("chain_num").SetText(chain.c_str());
  l.GetCast("icon_qd").SetVisible(r.QuickDrop());
  l.GetCast("icon_you").SetVisible(player);
  const bool hasCharacter = r.Occupied() && r.character >= 0 && r.character <= 23;
  gumo::TideWalkCastHandle chara = l.GetCast("chara");
  chara.SetVisible(hasCharacter && icons_ == nullptr);
  if (hasCharacter) chara.SetImageCell(r.character);
  if (icons_ != nullptr) icons_->SetRowIcon(layerIndex, l.GetCast("null_playericon"), hasCharacter ? r.character : -1);
}

void ChallengeRankingList::RefreshRows() {
  for (int i = 0; i < kRows; ++i) {
    if (listKind_ == kMenu) {
      FillRow(i, first_ + i, false);
    } else if (i == playerRow_) {
      FillRow(i, rank_, true);
    } else {
      FillRow(i, i < 3 ? i : first_ + i - 3, false);
    }
  }
}

void ChallengeRankingList::ShowResult(int rank) {
  if (rank < 0) rank = 0;
  if (rank > 300) rank = 300;
  rank_ = rank;
  playerRow_ = ResultDisplayRow(rank);
  first_ = ResultFirstIndex(rank);
  if (GetGameSetting()->challengeKind == kChallengeOfficial) {
    letters_ = {0, 0, 0};
  } else {
    letters_ = GetRememberedName();
  }
  RefreshRows();
}

void ChallengeRankingList::SetVisible(bool visible) {
  if (scene_ != nullptr) scene_->SetVisible(visible);
  if (icons_ != nullptr) icons_->SetVisible(visible);
}

void ChallengeRankingList::PlayRows(const char* anim) {
  if (scene_ == nullptr) return;
  Play(scene_->GetLayer("list_pos"), anim);
  for (int i = 0; i < kRows; ++i) Play(scene_->GetLayer(RowLayer(i).c_str()), anim);
}

void ChallengeRankingList::SelectNameSlot(int slot) {
  slot_ = slot;
  if (scene_ == nullptr || playerRow_ < 0) return;
  gumo::TideWalkLayerHandle cursor = scene_->GetLayer("name_cursor");
  cursor.SetVisible(true);
  gumo::TideWalkLayerHandle row = scene_->GetLayer(RowLayer(playerRow_).c_str());
  static const char* const kAnchors[] = {"pos_name1", "pos_name2", "pos_name3", "pos_end"};
  float pos[2], scale[2];
  row.GetCast(kAnchors[slot < 0 || slot > 3 ? 3 : slot]).GetWorldPositionAndScale(pos, scale);
  cursor.GetCast("all").SetPositionAndScale(pos, nullptr);
  cursor.GetCast("arrow_up").SetVisible(slot < 3);
  cursor.GetCast("arrow_down").SetVisible(slot < 3);
}

void ChallengeRankingList::ChangeLetter(int slot, int delta) {
  if (slot < 0 || slot >= 3) return;
  letters_[slot] = static_cast<u8>(((letters_[slot] + delta) % kAlphabetSize + kAlphabetSize) % kAlphabetSize);
  if (playerRow_ >= 0) FillRow(playerRow_, rank_, true);
}

void ChallengeRankingList::RememberName() {
  if (GetGameSetting()->challengeKind != kChallengeOfficial) SetRememberedName(letters_);
}

gumo::TideWalkCastHandle ChallengeRankingList::NameEntryCast(int target) const {
  if (scene_ == nullptr || playerRow_ < 0) return {};
  if (target == 0 || target == 1) {
    gumo::TideWalkLayerHandle cursor = scene_->GetLayer("name_cursor");
    if (!cursor.IsVisible()) return {};
    return cursor.GetCast(target == 0 ? "arrow_up" : "arrow_down");
  }
  gumo::TideWalkLayerHandle row = scene_->GetLayer(RowLayer(playerRow_).c_str());
  if (target >= 2 && target <= 4) return row.GetCast(("name" + std::to_string(target - 1)).c_str());
  if (target == 5) return row.GetCast("icon_you");
  return {};
}

int ChallengeRankingList::HitNameEntry(const float* point) const {
  if (point == nullptr) return -1;
  for (int target = 0; target < 6; ++target) {
    if (NameEntryCast(target).HitTest(point, false)) return target;
  }
  return -1;
}

bool ChallengeRankingList::GetNameEntryPoint(int target, float* point) const {
  const gumo::TideWalkCastHandle cast = NameEntryCast(target);
  if (!cast || point == nullptr) return false;
  float scale[2] = {1, 1};
  cast.GetWorldPositionAndScale(point, scale);
  return true;
}

void ChallengeRankingList::Update() {
  if (icons_ != nullptr) icons_->Update();
  if (scene_ == nullptr) {
    done_ = true;
    return;
  }
  switch (mode_) {
    case 0:
    case 1:
      if (step_ == 0) {
        scene_->RewindAnimations();
        PlayRows("in");
        step_ = 1;
      } else if (scene_->GetLayer("list_pos").IsAnimationEnded()) {
        done_ = true;
      }
      break;
    case 2:
      if (step_ == 0) {
        if (playerRow_ >= 0) Play(scene_->GetLayer(RowLayer(playerRow_).c_str()), "select");
        step_ = 1;
      } else if (playerRow_ < 0 || scene_->GetLayer(RowLayer(playerRow_).c_str()).IsAnimationEnded()) {
        done_ = true;
      }
      break;
    case 3:
      if (step_ == 0) {
        PlayRows("out");
        scene_->GetLayer("name_cursor").SetVisible(false);
        step_ = 1;
      } else if (scene_->GetLayer("list_pos").IsAnimationEnded()) {
        done_ = true;
      }
      break;
    default:
      break;
  }
}

std::string ChallengeRankingList::RowText(int row) const { return row >= 0 && row < 11 ? rowText_[row] : ""; }
std::string ChallengeRankingList::PlayerRowText() const { return playerRow_ >= 0 ? rowText_[playerRow_] : ""; }

}  // namespace Gumo::Toko

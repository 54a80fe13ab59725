#include "src/game/view/adv_ranking.h"

#include <algorithm>
#include <string>

#include "src/game/match/game_setting.h"
#include "src/graphic/graphic.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/input/input.h"
#include "src/system/text/mtx.h"
#include "src/system/core/bytes.h"

namespace Gumo::P2P {
namespace {

// Which top list the next demo takes when the player has a hometown (see the header).
bool g_advRankingSelector = false;

constexpr const char* kAdvPageLayers[4] = {"Rank1", "Rank2", "Rank3", "Rank4"};
constexpr float kAdvNameSize = 34.0f;
constexpr float kAdvTitleSize = 40.0f;
constexpr float kAdvNameWidth = 330.0f;  // from the row's left edge to the rate

// The glyph size at which a line fits its width: the full size, or smaller for a long line
// (measured with the run-time font's advances, its glyphs cached first as the text control does).
float AdvFitSize(const std::u16string& text, float size, float width) {
  gumo::ResSharedFont* font = &gumo::ResSharedFont::GetInstance();
  gumo::Graphic* g = gumo::GetGraphic();
  if (g != nullptr) g->Lock();
  gumo::CacheSharedFontGlyphs(font, text.c_str(), false);
  if (g != nullptr) g->Unlock();
  float drawn = 0.0f;
  for (char16_t c : text) drawn += gumo::GetSharedGlyphAdvance(font, c, size, 1.0f, 1.0f);
  return drawn > width ? size * width / drawn : size;
}

uint16_t AdvListRows(const uint8_t* list) {
  return std::min<uint16_t>(gumo::bytes::Le16(list + AdvRanking::kListRowCount), AdvRanking::kRows);
}

// A message of the table as plain text (control codes dropped); "%d" takes the number.
std::u16string AdvMessage(const gumo::message::ResText& table, uint32_t index, int number = 0) {
  std::u16string out;
  const char16_t* m = table.GetMessage(0, index);
  if (m == nullptr) return out;
  const size_t limit = table.UnitsToEnd(m);
  for (size_t i = 0; i < limit && m[i] != 0 && m[i] != gumo::message::kCodeEnd; ++i) {
    const char16_t u = m[i];
    if (gumo::message::IsControlUnit(u)) {
      const int operands = gumo::message::ControlCodeOperands(u);
      i += operands > 0 ? static_cast<size_t>(operands) : 0;
      continue;
    }
    if (u == u'%' && i + 1 < limit && m[i + 1] == u'd') {
      for (char c : std::to_string(number)) out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    out += u;
  }
  return out;
}

}  // namespace

bool AdvRanking::GetSourceSelector() { return g_advRankingSelector; }
void AdvRanking::ResetSourceSelector() { g_advRankingSelector = false; }

AdvRanking::AdvRanking(gumo::TaskBase* root, bool) : gumo::TaskBase(6, root) {
  // The list this demo takes; the hometown list is there only when a hometown is set.
  const uint8_t* netw = GetNetworkSaveRecord();
  if ((*GetGameSaveOptions() & kOptionHometownSet) != 0) {
    source_ = g_advRankingSelector ? 1 : 0;
    g_advRankingSelector = !g_advRankingSelector;
    if (netw != nullptr && AdvListRows(netw + (source_ == 1 ? kHometownList : kNationalList)) == 0)
      g_advRankingSelector = true;
  }
  gumo::SetMouseControlMode(0);
  const uint32_t archive = gumo::file::ArchiveOpen(kArchive, 0, true);
  if (archive == gumo::file::kInvalidArchiveId) {
    gumo::log::Error("match: missing archive \"%s\"", kArchive);
    return;
  }
  project_ = std::make_unique<gumo::ResTideWalkProject>(this, archive, 0, 1, 3);
  gumo::file::ArchiveRelease(archive);
  if (!project_->HasProject()) return;
  player_ = std::make_unique<gumo::TideWalkScenePlayer>(this, project_.get(), "Advertisedemo");
  player_->SetScreen(0);
  player_->SetLayer(1);
  for (const char* name : {"Base", "Rank1", "Rank2", "Rank3", "Rank4", "Ranking_panel", "Ranking_panel2", "Fade"}) {
    player_->GetLayer(name).SetVisible(false);
  }
  gumo::TideWalkLayerHandle button = player_->GetLayer("Start_Button");
  button.PlayAnimation(button.GetAnimationId("loop"), true);
  if (netw != nullptr) {
    const uint8_t* list = netw + (source_ == 1 ? kHometownList : kNationalList);
    if (AdvListRows(list) > 0) Activate(list);
  }
}

AdvRanking::~AdvRanking() = default;

uint16_t AdvRanking::LastPage() const {
  return rowCount_ > 0 ? static_cast<uint16_t>((rowCount_ - 1) / kRowsPerPage) : 0;
}

void AdvRanking::Activate(const uint8_t* list) {
  rowCount_ = AdvListRows(list);
  gumo::message::ResText table;
  table.LoadFile(kTextTable, 0);
  gumo::TideWalkLayerHandle panel = player_->GetLayer(source_ == 1 ? "Ranking_panel2" : "Ranking_panel");
  panel.SetVisible(true);
  panel.PlayAnimation(panel.GetAnimationId("in"), true);
  title_.Attach(panel, "sysfont_title", 0);
  title_.SetDrawLayer(1);
  title_.SetText(this, AdvMessage(table, source_ == 1 ? 1 : 0).c_str(), 0, kAdvTitleSize, 1.0f, true);
  for (int line = 0; line < kRows; ++line) {
    const gumo::TideWalkLayerHandle page = player_->GetLayer(kAdvPageLayers[line / kRowsPerPage]);
    const std::string row = std::to_string(line % kRowsPerPage);
    names_[line].Attach(page, ("sysfont_name" + row).c_str(), 0);
    rates_[line].Attach(page, ("sysfont_rate" + row).c_str(), 0);
    names_[line].SetDrawLayer(1);
    rates_[line].SetDrawLayer(1);
    if (line >= rowCount_) continue;
    // A name is at most 16 UTF-16 units (17 with its end); the position is the low byte the
    // board gave (0 when it gave none: the row's place in the list).
    std::u16string name;
    for (int k = 0; k < 16; ++k) {
      const char16_t c = static_cast<char16_t>(gumo::bytes::Le16(list + 34 * line + 2 * k));
      if (c == 0) break;
      name += c < 0x20 ? u' ' : c;
    }
    const int position = list[kListPositions + line] != 0 ? list[kListPositions + line] : line + 1;
    const std::u16string text = AdvMessage(table, 2, position) + u"  " + name;
    names_[line].SetText(this, text.c_str(), 0, AdvFitSize(text, kAdvNameSize, kAdvNameWidth), 1.0f, true);
    std::u16string rate;
    for (char c : std::to_string(gumo::bytes::Le16(list + kListRates + 2 * line))) rate += static_cast<char16_t>(c);
    rates_[line].SetText(this, rate.c_str(), 0, kAdvNameSize, 1.0f, true);
  }
  active_ = 1;
  page_ = LastPage();
  ShowPage(page_);
}

// The page's layer comes in and its five lines show; every other line hides.
void AdvRanking::ShowPage(uint16_t page) {
  gumo::TideWalkLayerHandle layer = player_->GetLayer(kAdvPageLayers[page & 3]);
  layer.SetVisible(true);
  layer.PlayAnimation(layer.GetAnimationId("in"), true);
  for (int line = 0; line < kRows; ++line) {
    const bool shown = line / kRowsPerPage == page && line < rowCount_;
    names_[line].SetVisible(shown);
    rates_[line].SetVisible(shown);
  }
  pageTimer_ = kPageFrames;
}

void AdvRanking::Update() {
  gumo::SetMouseControlMode(0);
  if (gumo::TakeMouseClick(true) || gumo::IsKeyTriggered(kReturnKey)) gumo::KeepPointerDevice(1);
  if (player_ == nullptr) return;
  player_->SampleAnimationStartOfLayer("Start_Button",
                                       gumo::IsKeyboardAndMouseInUse() ? "typ_keyboard" : "typ_gamepad");
  if (active_ == 0) return;
  title_.Update();
  for (int line = 0; line < kRows; ++line) {
    names_[line].Update();
    rates_[line].Update();
  }
  if (pageTimer_ > 0) --pageTimer_;
  if (pageTimer_ != 0) return;
  if (LastPage() == 0) {  // one page: it stays
    pageTimer_ = kPageFrames;
    return;
  }
  gumo::TideWalkLayerHandle old = player_->GetLayer(kAdvPageLayers[page_ & 3]);
  old.PlayAnimation(old.GetAnimationId("out"), true);
  page_ = page_ == 0 ? LastPage() : static_cast<uint16_t>(page_ - 1);
  ShowPage(page_);
}

}  // namespace Gumo::P2P

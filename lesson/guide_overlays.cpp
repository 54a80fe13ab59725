/*
 * Keeps the state of the three drill guides and mirrors it into the scene's casts. Nearly every
 * change of state ends in that class's Refresh, which rewrites visibility and image cells from the
 * stored values and returns early without a layer, so checks and getters work without a scene.
 * Field landings reach the frame through a file-level pointer, while the marks compare two
 * pictures of the field handed in by the caller. The text turns a pair into a layout first and
 * then deals its icons out to casts. Screen positions come separately, through PlaceGuideCasts and
 * PlaceAt.
 */
#include "lesson/guide_overlays.h"

#include <cstdio>
#include <utility>

#include "src/game/rules/field/field.h"
#include "src/game/rules/player/color_buf.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/file/localize.h"

namespace Gumo::Lesson {
namespace {

std::string CastName(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, i);
  return name;
}

// The landing callback is installed without a context object, so it finds its frame here; null
// means that landings are dropped.
GuideFrame* g_liveGuideFrame = nullptr;

void GuideFrameHearsLanding(int column, int row, void*) {
  if (g_liveGuideFrame != nullptr) g_liveGuideFrame->OnPieceLanded(column, row);
}

gumo::TideWalkLayerHandle FindLayer(gumo::TideWalkScenePlayer* player, const char* name) {
  return player != nullptr ? player->GetLayer(name) : gumo::TideWalkLayerHandle();
}

}  // namespace

std::uint32_t GuideCellKind(const Field::GumoFieldBase* field, int i) {
  if (field == nullptr || i < 0 || i >= kGuideCells) return 0;
  // Cell 8 reads column 3, row 4; cell 71, the last, reads column 6, row 14.
  const Field::Cell* c = field->GetCell(1 + i % 6, 3 + i / 6);
  return c != nullptr ? c->kind : 0;
}

GuideCells ReadGuideCells(const Field::GumoFieldBase* field) {
  GuideCells cells{};
  for (int i = 0; i < kGuideCells; ++i) cells[i] = static_cast<std::uint8_t>(GuideCellKind(field, i));
  return cells;
}

// ---- marks

GuideMarks::GuideMarks(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_marks")) { Refresh(); }

// Copies 72 bytes, so the caller's buffer may go afterwards. The reference picture stays as it
// was.
void GuideMarks::SetMarks(const std::uint8_t* cells72, bool active) {
  for (int i = 0; i < kGuideCells; ++i) marks_[i] = cells72[i];
  active_ = active;
  Refresh();
}

void GuideMarks::StoreReference(const GuideCells& now) { reference_ = now; }

std::uint32_t GuideMarks::Check(const GuideCells& cells) {
  if (!active_) return 3;
  bool wrong = false;
  for (int i = 0; i < kGuideCells; ++i) {
    const std::uint32_t now = cells[i];
    // Cells are compared with the stored reference, not with the previous check. A target met
    // earlier still differs from an old reference but has lost its mark, so checking again without
    // StoreReference reports it as wrong.
    if (now == reference_[i]) continue;
    // The test for 0 keeps a cell that was emptied and has no target from passing as met.
    if (marks_[i] != 0 && marks_[i] == now) {
      marks_[i] = 0;
    } else {
      wrong = true;
    }
  }
  // Runs before the result is chosen, because targets met in this check disappear even when
  // another cell was wrong.
  Refresh();
  if (wrong) return 0;
  for (std::uint8_t m : marks_)
    if (m != 0) return 1;
  return 2;
}

void GuideMarks::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Refresh();
}

void GuideMarks::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}

void GuideMarks::Refresh() {
  if (!layer_) return;
  layer_.SetVisible(visible_ && !paused_);
  for (int i = 0; i < kGuideCells; ++i) {
    gumo::TideWalkCastHandle cast = layer_.GetCast(CastName("mark_", i).c_str());
    // A mark above 5 is not drawn but still counts as a target left in Check.
    const bool shown = marks_[i] >= 1 && marks_[i] <= 5;
    cast.SetVisible(shown);
    if (shown) cast.SetImageCell(marks_[i] - 1);
  }
}

// ---- frame

GuideFrame::GuideFrame(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_frame")) {
  g_liveGuideFrame = this;
  Refresh();
}

GuideFrame::~GuideFrame() {
  // If a newer frame was made before this one goes, the pointer is already the newer one's and
  // must stay.
  if (g_liveGuideFrame == this) g_liveGuideFrame = nullptr;
}

void GuideFrame::SetMask(const std::uint8_t* cells72) {
  count_ = 0;
  hits_ = 0;
  for (int i = 0; i < kGuideCells; ++i) {
    // Any nonzero byte becomes 1, so that adding up the mask gives the number of frame cells.
    mask_[i] = cells72[i] != 0 ? 1 : 0;
    count_ += mask_[i];
  }
  Refresh();
}

bool GuideFrame::IsAllHit() {
  const bool all = hits_ >= count_;
  // Hits are dropped after a failed check too: with 4 frame cells, 3 hits fail and the next check
  // needs 4 new ones.
  hits_ = 0;
  return all;
}

void GuideFrame::OnPieceLanded(int column, int row) {
  // Also guards the mask index below: column 6, row 14 gives 5 + 66 = 71, the last cell.
  if (column < 1 || column > 6 || row < 3 || row >= 3 + kGuideCells / 6) return;
  if (mask_[(column - 1) + (row - 3) * 6] != 0 && hits_ < 0xFFFF) ++hits_;
}

void GuideFrame::AttachToField(Field::GumoFieldBase* field) {
  if (field != nullptr) field->SetLandCallback(&GuideFrameHearsLanding, nullptr);
}

void GuideFrame::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Refresh();
}

void GuideFrame::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}

void GuideFrame::Refresh() {
  if (!layer_) return;
  layer_.SetVisible(visible_ && !paused_);
  for (int i = 0; i < kGuideCells; ++i) layer_.GetCast(CastName("frame_", i).c_str()).SetVisible(mask_[i] != 0);
}

// ---- text

GuideTextLayout LayoutGuideText(std::uint32_t kind, const std::uint32_t colours[4], std::uint32_t language) {
  GuideTextLayout out;
  // The piece count is the high byte: 769 gives 3 and 1024 gives 4.
  const int n = static_cast<int>(kind >> 8 & 0xFF);
  if (colours[0] == 0 || n < 2 || n > 4) return out;
  out.box = n == 2 ? 0 : 1;
  float a = 342, b = 138, c = 136;  // English, French, German, Spanish
  if (language == 0 || language == 3) {
    a = 20, b = 199, c = 197;
  } else if (language == 2 || language == 7) {
    a = 296, b = 60, c = 58;
  }
  auto grid = [&](float left, float step, int cellBase) {
    for (int i = 0; i < n; ++i) {
      // Three pieces take slots 0, 2 and 3; slot 1 stays empty, so the second and third share the
      // lower row.
      const int slot = n == 3 && i > 0 ? i + 1 : i;  // a three-piece shape: the first alone in its row
      // A colour outside 1-5 leaves its slot empty and the other icons keep their places. Two
      // grids of at most four icons fill the eight entries at most.
      if (colours[i] < 1 || colours[i] > 5) continue;
      GuideIcon& icon = out.icons[out.count++];
      icon.cell = static_cast<int>(colours[i]) + cellBase;
      icon.x = left + static_cast<float>(slot % 2) * step;
      icon.y = -5.0f + static_cast<float>(slot / 2) * 66.0f;
      icon.size = 74;
    }
  };
  grid(a, 64, 6);
  if (kind != GuideText::kBigPiece) {
    grid(b, 60, 1);
  } else if (colours[0] >= 1 && colours[0] <= 5) {
    GuideIcon& icon = out.icons[out.count++];
    icon.cell = static_cast<int>(colours[0]) + 11;
    icon.x = c;
    icon.y = -3;
    icon.size = 138;
  }
  return out;
}

GuideText::GuideText(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_text")) { Refresh(); }

void GuideText::SetPair(const Next::PairRecord& pair, std::uint32_t bigColour) {
  const int count = static_cast<int>(pair.kind >> 8 & 0xFF);
  // With any other count all colours become 0, and the layout then draws nothing.
  shown_ = count >= 2 && count <= 4 ? count : 0;
  big_ = pair.kind == kBigPiece;
  kind_ = pair.kind;
  for (int i = 0; i < 4; ++i) colours_[i] = i < shown_ ? pair.colour[i] : 0;
  // A list colour outside 1-5, such as 0 from a used-up list, leaves the pair's own colours.
  if (big_ && bigColour >= 1 && bigColour <= 5)
    for (int i = 0; i < shown_; ++i) colours_[i] = bigColour;
  // Colours 1, 2, 3 become 2, 1, 3, so 2 stands alone in the upper row.
  if (pair.kind == kSwappedThree) std::swap(colours_[0], colours_[1]);
  Refresh();
}

void GuideText::Clear() {
  shown_ = 0;
  big_ = false;
  kind_ = 0;
  for (std::uint32_t& c : colours_) c = 0;
  Refresh();
}

void GuideText::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Refresh();
}

void GuideText::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}

void GuideText::PlaceAt(float x, float y) {
  if (!layer_) return;
  const float at[2] = {x, y};
  layer_.GetCast("guide_root").SetPositionAndScale(at, nullptr);
}

void GuideText::Refresh() {
  // Worked out before the layer test, so GetLayout is right without a scene. A changed language
  // shows at the next refresh.
  layout_ = LayoutGuideText(kind_, colours_, gumo::file::GetLanguage());
  if (!layer_) return;
  layer_.SetVisible(visible_ && layout_.box >= 0 && !paused_);
  layer_.GetCast("guide_box").SetImageCell(layout_.box == 1 ? 1 : 0);
  // The casts of each icon kind, used in layout order.
  int used[3] = {0, 0, 0};
  for (int i = 0; i < layout_.count; ++i) {
    const GuideIcon& icon = layout_.icons[i];
    char name[32];
    int cell = 0;
    // The ranges are tested from the highest down; cell 9 falls to the second test and becomes
    // image cell 2 of its cast.
    if (icon.cell >= 12) {
      if (used[2]++ > 0) continue;
      std::snprintf(name, sizeof name, "guide_big");
      cell = icon.cell - 12;
    } else if (icon.cell >= 7) {
      std::snprintf(name, sizeof name, "guide_piece_%d", used[0]++);
      cell = icon.cell - 7;
    } else {
      std::snprintf(name, sizeof name, "guide_piece2_%d", used[1]++);
      cell = icon.cell - 2;
    }
    gumo::TideWalkCastHandle c = layer_.GetCast(name);
    // Layout positions are top left corners but casts are placed by their centre: x 20 with size
    // 74 gives 57.
    const float centre[2] = {icon.x + icon.size / 2, icon.y + icon.size / 2};
    c.SetPositionAndScale(centre, nullptr);
    c.SetImageCell(cell);
    c.SetVisible(true);
  }
  // Casts this layout did not use are hidden, or a pair after a four-piece shape would keep two
  // old icons.
  for (int i = used[0]; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "guide_piece_%d", i);
    layer_.GetCast(name).SetVisible(false);
  }
  for (int i = used[1]; i < 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "guide_piece2_%d", i);
    layer_.GetCast(name).SetVisible(false);
  }
  if (used[2] == 0) layer_.GetCast("guide_big").SetVisible(false);
}

void PlaceGuideCasts(gumo::TideWalkScenePlayer* player, const float (*centres)[2]) {
  for (const char* layerName : {"guide_marks", "guide_frame"}) {
    gumo::TideWalkLayerHandle layer = FindLayer(player, layerName);
    if (!layer) continue;
    // The character after "guide_" tells the two layers apart.
    const char* prefix = layerName[6] == 'm' ? "mark_" : "frame_";
    for (int i = 0; i < kGuideCells; ++i) layer.GetCast(CastName(prefix, i).c_str()).SetPositionAndScale(centres[i], nullptr);
  }
}

}  // namespace Gumo::Lesson

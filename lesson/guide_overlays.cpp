#include "lesson/guide_overlays.h"

#include <cstdio>
#include <utility>

#include "src/game/rules/field/field.h"
#include "src/game/rules/player/color_buf.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace Gumo::Lesson {
namespace {

std::string CastName(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%02d", prefix, i);
  return name;
}

gumo::TideWalkLayerHandle FindLayer(gumo::TideWalkScenePlayer* player, const char* name) {
  return player != nullptr ? player->GetLayer(name) : gumo::TideWalkLayerHandle();
}

}  // namespace

std::uint32_t GuideCellKind(const Field::GumoFieldBase* field, int i) {
  if (field == nullptr || i < 0 || i >= kGuideCells) return 0;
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
    if (now == reference_[i]) continue;
    if (marks_[i] != 0 && marks_[i] == now) {
      marks_[i] = 0;
    } else {
      wrong = true;
    }
  }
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
    const bool shown = marks_[i] >= 1 && marks_[i] <= 5;
    cast.SetVisible(shown);
    if (shown) cast.SetImageCell(marks_[i] - 1);
  }
}

// ---- frame

GuideFrame::GuideFrame(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_frame")) { Refresh(); }

void GuideFrame::SetMask(const std::uint8_t* cells72, const GuideCells& now) {
  count_ = 0;
  for (int i = 0; i < kGuideCells; ++i) {
    mask_[i] = cells72[i] != 0 ? 1 : 0;
    filledAtStart_[i] = now[i] != 0 ? 1 : 0;
    count_ += mask_[i];
  }
  Refresh();
}

bool GuideFrame::IsAllHit(const GuideCells& now) const {
  for (int i = 0; i < kGuideCells; ++i)
    if (mask_[i] != 0 && filledAtStart_[i] == 0 && now[i] == 0) return false;
  return true;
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

GuideText::GuideText(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_text")) { Refresh(); }

void GuideText::SetPair(const Next::PairRecord& pair, std::uint32_t bigColour) {
  const int count = static_cast<int>(pair.kind >> 8 & 0xFF);
  shown_ = count >= 2 && count <= 4 ? count : 0;
  big_ = pair.kind == kBigPiece;
  for (int i = 0; i < 4; ++i) colours_[i] = i < shown_ ? pair.colour[i] : 0;
  if (big_ && bigColour >= 1 && bigColour <= 5)
    for (int i = 0; i < shown_; ++i) colours_[i] = bigColour;
  if (pair.kind == kSwappedThree) std::swap(colours_[0], colours_[1]);
  Refresh();
}

void GuideText::Clear() {
  shown_ = 0;
  big_ = false;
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

void GuideText::Refresh() {
  if (!layer_) return;
  const bool any = shown_ > 0 && colours_[0] != 0;
  layer_.SetVisible(visible_ && any && !paused_);
  layer_.GetCast("guide_box").SetImageCell(shown_ <= 2 ? 0 : 1);
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "guide_piece_%d", i);
    gumo::TideWalkCastHandle c = layer_.GetCast(name);
    const bool on = !big_ && i < shown_ && colours_[i] >= 1 && colours_[i] <= 5;
    c.SetVisible(on);
    if (on) c.SetImageCell(static_cast<std::int32_t>(colours_[i]) - 1);
  }
  gumo::TideWalkCastHandle bigIcon = layer_.GetCast("guide_big");
  const bool bigOn = big_ && colours_[0] >= 1 && colours_[0] <= 5;
  bigIcon.SetVisible(bigOn);
  if (bigOn) bigIcon.SetImageCell(static_cast<std::int32_t>(colours_[0]) - 1);
}

void PlaceGuideCasts(gumo::TideWalkScenePlayer* player, const float (*centres)[2]) {
  for (const char* layerName : {"guide_marks", "guide_frame"}) {
    gumo::TideWalkLayerHandle layer = FindLayer(player, layerName);
    if (!layer) continue;
    const char* prefix = layerName[6] == 'm' ? "mark_" : "frame_";
    for (int i = 0; i < kGuideCells; ++i) layer.GetCast(CastName(prefix, i).c_str()).SetPositionAndScale(centres[i], nullptr);
  }
}

}  // namespace Gumo::Lesson

#include "lesson/guide_overlays.h"

#include <cstdio>

#include "src/game/rules/field/field.h"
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

// ---- marks

GuideMarks::GuideMarks(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_marks")) { Refresh(); }

void GuideMarks::SetMarks(const std::uint8_t* cells72, bool active) {
  for (int i = 0; i < kGuideCells; ++i) marks_[i] = cells72[i];
  active_ = active;
  Refresh();
}

void GuideMarks::StoreReference(const Field::GumoFieldBase* field) {
  for (int i = 0; i < kGuideCells; ++i) reference_[i] = static_cast<std::uint8_t>(GuideCellKind(field, i));
}

std::uint32_t GuideMarks::Check(const Field::GumoFieldBase* field) {
  if (!active_) return 3;
  bool wrong = false;
  for (int i = 0; i < kGuideCells; ++i) {
    const std::uint32_t now = GuideCellKind(field, i);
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

void GuideMarks::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}

void GuideMarks::Refresh() {
  if (!layer_) return;
  layer_.SetVisible(visible_);
  for (int i = 0; i < kGuideCells; ++i) {
    gumo::TideWalkCastHandle cast = layer_.GetCast(CastName("mark_", i).c_str());
    const bool shown = marks_[i] >= 1 && marks_[i] <= 5;
    cast.SetVisible(shown);
    if (shown) cast.SetImageCell(marks_[i] - 1);
  }
}

// ---- frame

GuideFrame::GuideFrame(gumo::TideWalkScenePlayer* player) : layer_(FindLayer(player, "guide_frame")) { Refresh(); }

void GuideFrame::SetMask(const std::uint8_t* cells72, const Field::GumoFieldBase* field) {
  count_ = 0;
  for (int i = 0; i < kGuideCells; ++i) {
    mask_[i] = cells72[i] != 0 ? 1 : 0;
    filledAtStart_[i] = GuideCellKind(field, i) != 0 ? 1 : 0;
    count_ += mask_[i];
  }
  Refresh();
}

bool GuideFrame::IsAllHit(const Field::GumoFieldBase* field) const {
  for (int i = 0; i < kGuideCells; ++i)
    if (mask_[i] != 0 && filledAtStart_[i] == 0 && GuideCellKind(field, i) == 0) return false;
  return true;
}

void GuideFrame::SetVisible(bool visible) {
  visible_ = visible;
  Refresh();
}

void GuideFrame::Refresh() {
  if (!layer_) return;
  layer_.SetVisible(visible_);
  for (int i = 0; i < kGuideCells; ++i) layer_.GetCast(CastName("frame_", i).c_str()).SetVisible(mask_[i] != 0);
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

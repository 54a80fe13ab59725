// The drill guides over the lesson field: target marks (GuideMarks) and frame cells (GuideFrame).
//
// Rules:
// - The grid is the 6 x 12 visible field: cell i (0-71) is column i % 6 and row i / 6 from the
//   top, that is field column 1 + i % 6 and field row 3 + i / 6.
// - Marks hold a target colour (1-5, 0 none) per cell. Check compares the field with the stored
//   reference picture: every changed cell whose target is exactly the new colour is met and leaves
//   the marks; any other change is wrong. Result 0 wrong, 1 targets left, 2 all met, 3 inactive.
//   The reference is not renewed by a check: a script stores it again before the next placement.
// - A frame holds cells a placement should fill. It counts as all hit once every frame cell that
//   was empty when the frame was set holds a piece; a frame without cells is always all hit.
// - Both draw through casts of the drill scene ("guide_marks" layer, casts "mark_NN" with one image
//   cell per colour; "guide_frame" layer, casts "frame_NN"), placed over the field panel by the
//   lesson controller; without the scene they only keep their state.
#pragma once
#include <array>
#include <cstdint>

#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class TideWalkScenePlayer;
}
namespace Gumo::Field {
class GumoFieldBase;
}

namespace Gumo::Lesson {

constexpr int kGuideCells = 72;

// The colour code (0 empty, 1-5 colours, others as stored) of visible cell i, 0 without a field.
std::uint32_t GuideCellKind(const Field::GumoFieldBase* field, int i);

class GuideMarks {
 public:
  explicit GuideMarks(gumo::TideWalkScenePlayer* player);
  void SetMarks(const std::uint8_t* cells72, bool active);
  void StoreReference(const Field::GumoFieldBase* field);
  std::uint32_t Check(const Field::GumoFieldBase* field);
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  std::uint8_t GetMark(int i) const { return i >= 0 && i < kGuideCells ? marks_[i] : 0; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::array<std::uint8_t, kGuideCells> marks_{};
  std::array<std::uint8_t, kGuideCells> reference_{};
  bool active_ = false;
  bool visible_ = false;
};

class GuideFrame {
 public:
  explicit GuideFrame(gumo::TideWalkScenePlayer* player);
  void SetMask(const std::uint8_t* cells72, const Field::GumoFieldBase* field);
  bool IsAllHit(const Field::GumoFieldBase* field) const;
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  int GetCount() const { return count_; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::array<std::uint8_t, kGuideCells> mask_{};
  std::array<std::uint8_t, kGuideCells> filledAtStart_{};
  int count_ = 0;
  bool visible_ = false;
};

// Moves the guide casts of the drill scene over the field panel (cell centres in screen pixels,
// left to right then top to bottom); from the controller each frame.
void PlaceGuideCasts(gumo::TideWalkScenePlayer* player, const float (*centres)[2]);

}  // namespace Gumo::Lesson

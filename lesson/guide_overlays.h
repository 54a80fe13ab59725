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
// - While the pause menu is open (SetPaused) the marks, the frame and the guide text draw nothing.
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
namespace Gumo::Next {
struct PairRecord;
}

namespace Gumo::Lesson {

constexpr int kGuideCells = 72;

// The colour code (0 empty, 1-5 colours, others as stored) of visible cell i, 0 without a field.
std::uint32_t GuideCellKind(const Field::GumoFieldBase* field, int i);
// The 72 visible cells of the field (all 0 without a field).
using GuideCells = std::array<std::uint8_t, 72>;
GuideCells ReadGuideCells(const Field::GumoFieldBase* field);

class GuideMarks {
 public:
  explicit GuideMarks(gumo::TideWalkScenePlayer* player);
  void SetMarks(const std::uint8_t* cells72, bool active);
  void StoreReference(const GuideCells& now);
  std::uint32_t Check(const GuideCells& now);
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  // While the pause menu is open nothing is drawn; the state is kept.
  void SetPaused(bool paused);
  std::uint8_t GetMark(int i) const { return i >= 0 && i < kGuideCells ? marks_[i] : 0; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::array<std::uint8_t, kGuideCells> marks_{};
  std::array<std::uint8_t, kGuideCells> reference_{};
  bool active_ = false;
  bool visible_ = false;
  bool paused_ = false;
};

class GuideFrame {
 public:
  explicit GuideFrame(gumo::TideWalkScenePlayer* player);
  void SetMask(const std::uint8_t* cells72, const GuideCells& now);
  bool IsAllHit(const GuideCells& now) const;
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetPaused(bool paused);
  int GetCount() const { return count_; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::array<std::uint8_t, kGuideCells> mask_{};
  std::array<std::uint8_t, kGuideCells> filledAtStart_{};
  int count_ = 0;
  bool visible_ = false;
  bool paused_ = false;
};

// The guide text: the pieces of the falling pair in a box beside the field (layer "guide_text":
// "guide_box" with a cell for pairs and one for three or four pieces, "guide_piece_0".."_3" and
// "guide_big" with one cell per colour). The piece count is the high byte of the shape word: 2
// shows the pair box, 3 or 4 the other box, any other count nothing; the three-piece shape 769
// shows its first two colours swapped; the big piece (1024) takes the next colour of the lesson's
// big-piece list for all its pieces (when it is 1-5) and shows one big icon.
class GuideText {
 public:
  static constexpr std::uint32_t kBigPiece = 1024;
  static constexpr std::uint32_t kSwappedThree = 769;
  explicit GuideText(gumo::TideWalkScenePlayer* player);
  // bigColour: the next colour of the big-piece list (used for the big piece only).
  void SetPair(const Next::PairRecord& pair, std::uint32_t bigColour);
  void Clear();
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetPaused(bool paused);
  // What is shown: the piece count (0 nothing), the colours in drawing order, the big icon.
  int GetShownCount() const { return shown_; }
  std::uint32_t GetShownColour(int i) const { return i >= 0 && i < 4 ? colours_[i] : 0; }
  bool IsBig() const { return big_; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::uint32_t colours_[4] = {};
  int shown_ = 0;
  bool big_ = false;
  bool visible_ = false;
  bool paused_ = false;
};

// Moves the guide casts of the drill scene over the field panel (cell centres in screen pixels,
// left to right then top to bottom); from the controller each frame.
void PlaceGuideCasts(gumo::TideWalkScenePlayer* player, const float (*centres)[2]);

}  // namespace Gumo::Lesson

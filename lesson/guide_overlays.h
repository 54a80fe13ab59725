// The drill guides over the lesson field: target marks (GuideMarks) and frame cells (GuideFrame).
//
// Rules:
// - The grid is the 6 x 12 visible field: cell i (0-71) is column i % 6 and row i / 6 from the
//   top, that is field column 1 + i % 6 and field row 3 + i / 6.
// - Marks hold a target colour (1-5, 0 none) per cell. Check compares the field with the stored
//   reference picture: every changed cell whose target is exactly the new colour is met and leaves
//   the marks; any other change is wrong. Result 0 wrong, 1 targets left, 2 all met, 3 inactive.
//   The reference is not renewed by a check: a script stores it again before the next placement.
// - A frame holds cells a placement should fill. Every piece that lands on a frame cell counts one
//   hit (a piece landing twice on a frame cell counts twice; erasures count nothing). A check is
//   all hit when the hits reach the number of frame cells, and it clears the hits; a frame without
//   cells is always all hit. One frame is live at a time (the last one made); AttachToField
//   installs the field's landing callback so that the field tells it its landings, and a field
//   whose frame has gone tells nobody.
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
  ~GuideFrame();
  GuideFrame(const GuideFrame&) = delete;
  GuideFrame& operator=(const GuideFrame&) = delete;
  // Copies the mask, counts its frame cells and clears the hits.
  void SetMask(const std::uint8_t* cells72);
  // Hits >= frame cells; the hits are cleared by every check.
  bool IsAllHit();
  // A piece came to rest at field column 1-6, row 3-14 (other cells are outside the grid).
  void OnPieceLanded(int column, int row);
  // Has `field` tell the live frame its landings from now on.
  static void AttachToField(Field::GumoFieldBase* field);
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void SetPaused(bool paused);
  int GetCount() const { return count_; }
  int GetHits() const { return hits_; }

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  std::array<std::uint8_t, kGuideCells> mask_{};
  int count_ = 0;
  int hits_ = 0;
  bool visible_ = false;
  bool paused_ = false;
};

// The guide text: the pieces of the falling pair in a box under the field (layer "guide_text":
// "guide_root" at the box's top left, 58 left of the field panel and 717 below its top;
// "guide_box" with a cell for pairs and one for three or four pieces; two grids of small icons,
// "guide_piece_0".."_3" (the second icon set, one cell per colour) and "guide_piece2_0".."_3" (the
// first set), and "guide_big" (the large icons)). The piece count is the high byte of the shape
// word: 2 shows the pair box, 3 or 4 the other box, any other count nothing; the three-piece shape
// 769 shows its first two colours swapped; the big piece (1024) takes the next colour of the
// lesson's big-piece list for all its pieces (when it is 1-5) and shows one large icon in place of
// the second grid. Where the grids stand in the box depends on the text language
// (LayoutGuideText).
// One icon of the guide text: its cell of the guide text cells (2-6 the first small set by colour,
// 7-11 the second, 12-16 the large icons), its top left relative to the box's top left and its
// size.
struct GuideIcon {
  int cell = 0;
  float x = 0, y = 0;
  float size = 0;
};
struct GuideTextLayout {
  int box = -1;  // -1 nothing drawn, 0 the pair box, 1 the box for three or four pieces
  int count = 0;
  GuideIcon icons[8];
};
// The icons of the guide text for a shape word and its colours in drawing order (as GuideText
// keeps them), in the text language `language` (0 Japanese, 1 English, 2 traditional Chinese, 3
// Korean, 4 French, 5 German, 6 Spanish, 7 simplified Chinese). First grid at (a, -5), step 64,
// cells 7-11; then the second grid at (b, -5), step 60, cells 2-6, or for the big piece one large
// icon at (c, -3); a grid goes 66 down after every second icon (a three-piece shape's first icon
// stands alone in its row). a, b, c: Japanese and Korean 20, 199, 197; Chinese 296, 60, 58; the
// others 342, 138, 136.
GuideTextLayout LayoutGuideText(std::uint32_t kind, const std::uint32_t colours[4], std::uint32_t language);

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
  const GuideTextLayout& GetLayout() const { return layout_; }
  // Puts the box's top left at (x, y) in screen pixels (the controller, each frame).
  void PlaceAt(float x, float y);

 private:
  void Refresh();
  gumo::TideWalkLayerHandle layer_;
  GuideTextLayout layout_;
  std::uint32_t kind_ = 0;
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

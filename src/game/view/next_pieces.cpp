/*
 * Draws the framed window of coming groups beside a player's field, from the player's next queue
 * and its slide progress. The order in Draw is fixed: the back frame lays down depth and leaves
 * the depth test set, the groups are drawn through that test, then the front frame goes over them
 * with the test off. GroupPosition turns a queue index and the progress into a place and a scale.
 * The side, taken from the panel's display slot, picks the path and the frame positions.
 */
#include "src/game/view/next_pieces.h"

#include "src/game/match/game_setting.h"
#include "src/game/rules/player/player.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"

namespace Gumo::P2P {
namespace {

constexpr float kFrameW = 156, kFrameH = 304;
const Vec2 kBackFramePos[2] = {{422, -22}, {-180, -22}};
const Vec2 kFrontFramePos[2] = {{426, -22}, {-176, -22}};
constexpr uint16_t kLessonTint = 608;

}  // namespace

// The second path mirrors the first about x = 199: 479 and -81 both lie 280 from it, 524 and -126
// both 325.
const Vec2 NextGumo2P::kPath[2][4] = {{{479, -192}, {479, 64}, {524, 183}, {524, 384}},
                                      {{-81, -192}, {-81, 64}, {-126, 183}, {-126, 384}}};
const float NextGumo2P::kScale[5] = {100, 100, 80, 80, 80};

NextGumo2P::NextGumo2P(GumoField2P* panel)
    : gumo::DrawList::Obj(panel),
      panel_(panel),
      side_(panel->GetDisplaySlot() & 1),
      path_(kPath[panel->GetDisplaySlot() & 1]),
      scales_(kScale) {
  SetLayer(kDrawLayer);
  SetScreen(panel->GetDrawScreen());
  lesson_ = GetGameSetting()->gameType == 6 ? 1 : 0;
}

int NextGumo2P::GetColourIndex() const {
  const i32 extra = panel_->GetExtra();
  return extra >= 0 && extra <= 3 ? extra : side_;
}

// At t = 0 group i stands on point i + 1, at t = 1 on point i. On side 0, group 1 at t = 0.5 is
// halfway between (479, 64) and (524, 183), at (501.5, 123.5) with scale 0.9; half a scaled cell,
// 28.8, then comes off x.
Vec2 NextGumo2P::GroupPosition(int i, float t, const GumoGroupShape& shape, float* scale) const {
  const Vec2 a = path_[i], b = path_[i + 1];
  *scale = ((scales_[i] - scales_[i + 1]) * t + scales_[i + 1]) / 100.0f;
  const float half = cellW_ / 2;
  float x = (a.x - b.x) * t + b.x + offset_.x - half * *scale;
  const bool wide = static_cast<int32_t>(shape.kind) >> 8 > 2;
  if (wide) {
    x -= half;
    // Two cells wide: kept inside the frame (the path is laid out for pairs).
    float left = 0, right = 0;
    PieceSpan(&left, &right);
    const float width = 2 * cellW_ * *scale;
    // With no offset on side 0 the span is 444 to 564. At scale 1 the width 128 exceeds it, so x
    // becomes 440 and the overhang is even. At scale 0.8 the width is 102.4; an x of 466.4 would
    // end at 568.8 and is pulled back to 461.6.
    if (width >= right - left) x = (left + right - width) / 2;
    else if (x < left) x = left;
    else if (x + width > right) x = right - width;
  }
  return {x, (a.y - b.y) * t + b.y + offset_.y};
}

void NextGumo2P::PieceSpan(float* left, float* right) const {
  constexpr float kRim = 18;  // the frame's ring and its inset
  *left = kFrontFramePos[side_].x + offset_.x + kRim;
  *right = kFrontFramePos[side_].x + offset_.x + kFrameW - kRim;
}

void NextGumo2P::Draw() {
  Player::GumoPlayerBase* player = panel_->GetPlayer();
  if (player == nullptr) return;
  const cGumo2P* root = cGumo2P::Get();
  const bool paused = root != nullptr && root->IsPauseMenuActive();
  if (!panel_->BeginScaledPartDrawIfRunning({0, 0})) return;
  depth_ = -5;
  DrawFrameBack();
  // Play kind 3 keeps its groups on show under the pause menu.
  if (!paused || GetGameSetting()->playKind == 3) DrawPairs();
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetDepthState(false, false, 1);
  DrawFrameFront();
  gumo::GraphicPopMatrix(1);
}

void NextGumo2P::DrawFrameBack() {
  gumo::Graphic* g = gumo::GetGraphic();
  const cGumo2P* root = cGumo2P::Get();
  if (g == nullptr || root == nullptr || Bg2P::Get() == nullptr) return;
  g->SetDepthState(true, true, 1);
  g->SetAlphaTest(true, 0);
  gumo::GraphicSetTexture(root->GetFrameTexture(panel_->GetPlayerIndex(), 0));
  const Vec2 d = panel_->GetDrawOffset();
  const float x = kBackFramePos[side_].x + offset_.x + d.x, y = kBackFramePos[side_].y + offset_.y + d.y;
  const SkinCellRect r = NextWindowBackFrame(GetColourIndex());
  if (lesson_) {
    gumo::GraphicColor555(kLessonTint);
    gumo::GraphicDrawTexRectUV(x, y, depth_, r.u, r.v, r.w, r.h);
    gumo::GraphicColor555(32767);
  } else if (side_ == 0) {
    gumo::GraphicDrawTexRectUV(x, y, depth_, r.u, r.v, r.w, r.h);
  } else {
    // Passing the right edge before the left mirrors the frame picture for side 1.
    gumo::GraphicDrawTexRectStretchedUV(x + kFrameW, y, x, y + kFrameH, depth_, r.u, r.v, r.w, r.h);
  }
  // DrawPairs relies on this state: depth is tested but not written, so a group's shadow and body
  // can share one depth.
  g->SetDepthState(true, false, 7);
  g->SetAlphaTest(false, 0);
}

void NextGumo2P::DrawFrameFront() {
  const cGumo2P* root = cGumo2P::Get();
  if (root == nullptr || Bg2P::Get() == nullptr) return;
  gumo::GraphicSetTexture(root->GetFrameTexture(panel_->GetPlayerIndex(), 0));
  const Vec2 d = panel_->GetDrawOffset();
  const SkinCellRect r = NextWindowFrontFrame(side_);
  gumo::GraphicDrawTexRectUV(kFrontFramePos[side_].x + offset_.x + d.x, kFrontFramePos[side_].y + offset_.y + d.y,
                             depth_, r.u, r.v, r.w, r.h);
}

void NextGumo2P::DrawPairs() {
  const Player::GumoPlayerBase* player = panel_->GetPlayer();
  const Next::Normal* next = player != nullptr ? player->GetNext() : nullptr;
  if (next == nullptr) return;
  const float t = next->GetSlideProgress();
  const Vec2 d = panel_->GetDrawOffset();
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  int n = kPairCount;
  // In a lesson with a shape list, a list state of 0 to 3 limits the groups shown and -1 shows
  // none; other values keep all three.
  if (lesson_ && next->GetShapeListCount() > 0) {
    const int left = next->GetListState();
    if (left >= 0 && left <= 3) n = left;
    else if (left == -1) n = 0;
  }
  for (int i = 0; i < n; ++i) {
    const GumoGroupShape* shape = next->GetPair(i);
    if (shape == nullptr) continue;
    float scale = 1;
    const Vec2 at = GroupPosition(i, t, *shape, &scale);
    DrawPair(*shape, d.x + at.x, d.y + at.y, scale);
  }
}

void NextGumo2P::DrawPair(const GumoGroupShape& shape, float x, float y, float scale) {
  const SkinCellRect* cells = GetSkinCellTable();
  // The shadow goes first, in black at alpha 0.3; alpha and colour must be put back before the
  // group itself is drawn.
  gumo::GraphicColor555(0);
  gumo::GraphicSetTexture(panel_->GetSkinTexture());
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetAlpha(0.3f);
  DrawPieceGroup(cells, &shape, x + 4, y + 4, depth_, cellW_, cellH_, scale, scale, 0, 0, 0, kBodyAndFace);
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetAlpha(1);
  gumo::GraphicColor555(32767);
  DrawPieceGroup(cells, &shape, x, y, depth_, cellW_, cellH_, scale, scale, 0, 0, 0, kBodyAndFace);
}

}  // namespace Gumo::P2P

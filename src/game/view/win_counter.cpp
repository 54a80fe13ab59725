/*
 * Draws the round-win plate and turns a won round into effect tasks that end by raising the win
 * count. AddWin resolves the player to a display slot, asks GetMarkPosition where the next mark
 * belongs, and spawns the sparkles and the large mark under that player's field panel. The large
 * mark later finds the counter through the global pointer and calls CountWin. Draw reads the same
 * wins_ array, so the plate changes when the mark lands. WinBase8P keeps this flow and replaces
 * cells, positions, texture source and drawing.
 */
#include "src/game/view/win_counter.h"

#include <algorithm>
#include <cmath>

#include "src/game/match/feedback.h"
#include "src/game/match/manager.h"
#include "src/game/view/effect_cells.h"
#include "src/game/view/effect_dispatch.h"
#include "src/game/view/field_panel.h"
#include "src/game/view/layout8p.h"
#include "src/game/view/match_root.h"
#include "src/game/view/stage_bg8p.h"
#include "src/game/view/view8p_cells.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/sprite.h"
#include "src/system/core/random.h"
#include "src/system/file/localize.h"

namespace Gumo::P2P {
namespace {

constexpr int kEffectTaskLayer = 6;
constexpr int kSparkleLayer = 54, kFlyingMarkLayer = 53, kGlowLayer = 52;
constexpr int kSparkles = 6;
constexpr int kGlowCell = 39;
constexpr float kPlateY = 954, kMarkY = 968, kDigitY = 971;
constexpr u32 kWinSound = 17;

WinBase2P* g_counter = nullptr;

float Speed() {
  const Manager* m = GetManager();
  return m != nullptr ? m->GetCurrentSpeed() : 1.0f;
}

// The depth the effect sprites start at (the depth of draw layer 10 seen from layer 90) and
// move back to 0 from once shown.
float StartDepth() { return gumo::GetDrawLayerDepth(10) - gumo::GetDrawLayerDepth(90); }

gumo::Sprite* MarkSprite(gumo::TaskBase* owner, gumo::ResTex* texture, const SkinCellRect& cell, uint8_t screen,
                         int layer) {
  auto* s = new gumo::Sprite(owner, texture);
  // The last two entries are half the cell's size. AddWin passes the mark's centre as the
  // position, so scaling from 5 down to 1 shrinks the mark around that centre.
  const float c[6] = {cell.u, cell.v, cell.w, cell.h, cell.w / 2, cell.h / 2};
  s->SetCell(c);
  s->SetScreen(screen);
  s->SetLayer(static_cast<uint8_t>(layer));
  s->SetVisible(false);
  s->alpha = 0;
  s->z = StartDepth();
  return s;
}

// The depth offset closes in on 0 by the play speed times the step (the step is negative).
void MoveDepth(gumo::Sprite* s, float step) { s->z = std::min(0.0f, s->z - Speed() * step); }

// The glow where a flying mark landed: effect cell 39, additive, fading from its fourth update.
class AddWinPointEffTask3 final : public gumo::TaskBase {
 public:
  AddWinPointEffTask3(gumo::TaskBase* parent, Vec2 at, uint8_t screen) : gumo::TaskBase(kEffectTaskLayer, parent) {
    sprite_ = new gumo::Sprite(this, GetMatchEffectTexture(1));
    sprite_->SetCell(GetEffectSpriteRect(kGlowCell));
    sprite_->blendMode = 2;
    sprite_->SetScreen(screen);
    sprite_->SetLayer(kGlowLayer);
    sprite_->SetPosition({at.x, at.y});
  }
  void Update() override {
    const float v = Speed();
    timer_ += v;
    if (timer_ >= 4) {
      // At speed 1 alpha_ is 243 after the 4th update and 3 after the 24th, and the 25th kills the
      // task. Testing before subtracting keeps alpha_ from going negative ahead of the cast to
      // uint8_t.
      if (alpha_ < 12 * v) {
        Kill();
        return;
      }
      alpha_ -= 12 * v;
    }
    scale_ += v / 12;
    sprite_->SetScale({scale_, scale_});
    sprite_->alpha = static_cast<uint8_t>(alpha_);
  }

 private:
  gumo::Sprite* sprite_;
  float timer_ = 0, alpha_ = 255, scale_ = 1;
};

// One of six sparkles that close in on the mark from 70-83 pixels away, then stand just off it
// and fade.
class AddWinPointEffTask final : public gumo::TaskBase {
 public:
  AddWinPointEffTask(gumo::TaskBase* parent, gumo::ResTex* texture, const SkinCellRect& mark, int index, Vec2 origin,
                     uint8_t screen)
      : gumo::TaskBase(kEffectTaskLayer, parent), index_(index), origin_(origin) {
    sprite_ = MarkSprite(this, texture, mark, screen, kSparkleLayer);
    depthStep_ = StartDepth() / 30;
    // Six steps of 10922 come to 65532, almost the full range of the 16-bit angle, so the sparkles
    // spread evenly round the mark. A negative sum for index 0 wraps to the top of the range,
    // which is the same direction.
    angle_ = static_cast<uint16_t>(index * 10922 - 2048 + static_cast<int>(gumo::SysRand(4096)));
    // Distances are in hundredths of a pixel, which Around divides out. The smallest draw gives 58
    // * 120 = 6960, or 69.6 pixels, and the largest 69 * 120 = 8280.
    distance_ = static_cast<int32_t>((gumo::SysRand(12) + 58) * 120);
  }
  void Update() override {
    const float v = Speed();
    switch (state_) {
      case 0:
        if (timer_ > 0) timer_ -= v;
        if (timer_ <= 0) {
          timer_ = 0;
          sprite_->SetVisible(true);
          state_ = 1;
        }
        break;
      case 1: {
        timer_ += v;
        // The alpha step is not scaled by the play speed: 12 updates reach 255 at any speed.
        alpha_ = std::min(255.0f, alpha_ + 21.25f);
        angle_ = static_cast<uint16_t>(angle_ + static_cast<int>(v * 2 * 0.0625f));
        // Computed from the starting distance and the elapsed time, so distance_ itself stays
        // unchanged during the approach. At speed 1 a start of 6960 falls below 201 on the 34th
        // update, and 8280 on the 36th.
        const int32_t d = static_cast<int32_t>(static_cast<float>(distance_) * std::pow(0.9f, timer_));
        if (d < 201) state_ = 2;
        at_ = Around(d);
        break;
      }
      case 2:
        // Picks a new place 1.5 to 4.99 pixels off the mark, within a sixteenth of a turn of this
        // sparkle's own direction. The sprite moves there on the next update.
        angle_ = static_cast<uint16_t>(static_cast<int>(gumo::SysRand(8192)) + index_ * 10922 - 4096);
        distance_ = static_cast<int32_t>(gumo::SysRand(350) + 150);
        timer_ = 0;
        state_ = 3;
        break;
      case 3:
        at_ = Around(static_cast<int32_t>(static_cast<float>(distance_) * std::pow(0.96f, timer_)));
        alpha_ -= 8.5f;
        // Ending at 8.5 keeps the next subtraction from reaching zero or below. From 255 the fade
        // takes 29 updates, and the one after them kills the task.
        if (alpha_ <= 8.5f) {
          alpha_ = 0;
          state_ = 4;
        }
        break;
      default:
        Kill();
        return;
    }
    if (state_ >= 1) MoveDepth(sprite_, depthStep_);
    sprite_->alpha = static_cast<uint8_t>(alpha_);
    sprite_->SetPosition({at_.x, at_.y});
    sprite_->SetRotation(angle_);
  }

 private:
  Vec2 Around(int32_t d) const {
    const float r = static_cast<float>(d) / 100.0f;
    return {origin_.x + r * FxCosIdx(angle_), origin_.y + r * FxSinIdx(angle_)};
  }

  int index_;
  Vec2 origin_;
  Vec2 at_ = origin_;
  gumo::Sprite* sprite_;
  int state_ = 0;
  float alpha_ = 0, timer_ = 30, depthStep_;
  uint16_t angle_;
  int32_t distance_;
};

// The large mark that waits 38 updates, then shrinks from 5 times its size onto its place in
// 24; on landing the win counts. Destroyed before it lands, it counts the win then.
class AddWinPointEffTask2 final : public gumo::TaskBase {
 public:
  AddWinPointEffTask2(gumo::TaskBase* parent, gumo::ResTex* texture, const SkinCellRect& mark, uint32_t slot, Vec2 at,
                      uint8_t screen)
      : gumo::TaskBase(kEffectTaskLayer, parent), slot_(slot), at_(at), screen_(screen) {
    sprite_ = MarkSprite(this, texture, mark, screen, kFlyingMarkLayer);
    sprite_->SetPosition({at.x, at.y});
    sprite_->SetScale({5, 5});
    depthStep_ = StartDepth() / 30;
  }
  ~AddWinPointEffTask2() override {
    // landed_ is already true after a normal landing, so the Kill in Update does not count the win
    // twice.
    if (!landed_) Count();
  }
  void Update() override {
    const float v = Speed();
    if (timer_ > 0) {
      timer_ -= v;
      return;
    }
    sprite_->SetVisible(true);
    alpha_ = std::min(255.0f, alpha_ + 10.625f);
    // The scale follows the flight time, so 24 updates at speed 1 land on exactly 1.
    flight_ += v;
    // Halfway, with flight_ at 12, the scale is 5 - 4 * 12 / 24 = 3. A faster speed can step past
    // 24; the test against 1 then lands the mark without showing a smaller scale.
    const float s = 5 - 4 * flight_ / WinBase2P::kFlightFrames;
    if (s > 1) {
      MoveDepth(sprite_, depthStep_);
      sprite_->SetScale({s, s});
      sprite_->alpha = static_cast<uint8_t>(alpha_);
      return;
    }
    // The glow goes under this task's parent, because this task ends in the same update.
    new AddWinPointEffTask3(Parent(), at_, screen_);
    Count();
    PlayMatchSe(kWinSound, 0);
    Kill();
  }

 private:
  // Through the globals only: the counter or the scene may be gone when this runs.
  void Count() {
    landed_ = true;
    if (WinBase2P* counter = WinBase2P::Get()) counter->CountWin(slot_);
    if (cGumo2P* root = cGumo2P::Get()) root->SnapshotSetsWon();
  }

  uint32_t slot_;
  Vec2 at_;
  uint8_t screen_;
  gumo::Sprite* sprite_;
  float timer_ = WinBase2P::kLandingDelay, alpha_ = 0, flight_ = 0, depthStep_;
  bool landed_ = false;
};

}  // namespace

// ---- WinBase2P

WinBase2P::WinBase2P(gumo::TaskBase* owner, uint32_t sceneArchive, int32_t winsToTake)
    : gumo::DrawList::Obj(owner), winsToTake_(std::max(1, winsToTake)) {
  SetLayer(kDrawLayer);
  SetScreen(static_cast<uint8_t>(gumo::GetTextDrawScreen()));
  if (sceneArchive != cGumo2P::kNoArchive) {
    texture_ = gumo::ResTex::FromArchive(sceneArchive, SceneMember::kWinCounter, 3);
    texture_->Build(0);
  }
  g_counter = this;
}

WinBase2P::~WinBase2P() {
  // A newer counter may already have replaced this one in g_counter; its registration must survive
  // the older one's destruction.
  if (g_counter == this) g_counter = nullptr;
}

WinBase2P* WinBase2P::Get() { return g_counter; }

bool WinBase2P::IsJapanese() { return gumo::file::GetLanguage() == 0; }

SkinCellRect WinBase2P::GetCellRect(int index) const { return WinCounterCell(index, IsJapanese()); }

Vec2 WinBase2P::GetMarkPosition(uint32_t slot, int32_t winsToTake, int32_t markIndex) const {
  // [language: 0 Japanese, 1 other][slot parity][one win a set, two or more][mark 0, 1].
  static const float kX[2][2][2][2] = {{{{869, 869}, {869, 825}}, {{1011, 1011}, {1011, 1055}}},
                                       {{{834, 834}, {878, 834}}, {{1050, 1050}, {1006, 1050}}}};
  const int language = IsJapanese() ? 0 : 1;
  const int row = winsToTake <= 1 ? 0 : 1;
  // Index 2 is the last mark shown: mark 1 with two wins a set, else mark 0 (with three or more
  // only mark 0 is used).
  int mark = markIndex == 1 ? 1 : markIndex == 2 && winsToTake == 2 ? 1 : 0;
  if (winsToTake >= 3) mark = 0;
  // The slot's lowest bit picks the side, so slots 2 and 3 share the places of 0 and 1. Slot 1
  // with two wins to take and mark 1 gives x 1050, or 1055 in Japanese.
  return {kX[language][slot & 1][row][mark], kMarkY};
}

bool WinBase2P::AddExtension(WinBaseExtension* extension, int32_t order) {
  if (extensions_[0].extension != nullptr && extensions_[1].extension != nullptr) return false;
  // The new entry goes into the second place and is swapped forward when the first is empty or has
  // a lower order. Orders 5 then 7 end as 7, 5; equal orders stay as added. DrawExtensions can
  // therefore stop at the first null.
  extensions_[1] = {extension, order};
  if (extensions_[1].extension != nullptr &&
      (extensions_[0].extension == nullptr || extensions_[1].order > extensions_[0].order)) {
    std::swap(extensions_[0], extensions_[1]);
  }
  return true;
}

void WinBase2P::ResetWins() {
  for (int32_t& w : wins_) w = 0;
}

void WinBase2P::CountWin(uint32_t slot) {
  if (slot < kSlots) ++wins_[slot];
}

void WinBase2P::AddWin(uint8_t player) {
  cGumo2P* root = cGumo2P::Get();
  const Manager* m = GetManager();
  GumoField2P* panel = root != nullptr ? root->GetFieldPanel(player) : nullptr;
  const uint32_t slot = panel != nullptr ? panel->GetDisplaySlot() : m != nullptr ? m->GetDisplaySlot(player) : player;
  gumo::ResTex* texture = GetTexture();
  if (slot >= kSlots) return;
  if (panel == nullptr || texture == nullptr) {
    // Nothing to fly; the win still counts.
    CountWin(slot);
    if (root != nullptr) root->SnapshotSetsWon();
    return;
  }
  // wins_ does not include this win yet, so the count so far is the index of the next mark: a
  // first win flies to mark 0, a second to mark 1.
  const int32_t index = wins_[slot] < 2 ? wins_[slot] : (m != nullptr && m->GetPlayerCount() >= 3 ? 2 : 0);
  const SkinCellRect mark = GetCellRect(kWonMark);
  const Vec2 corner = GetMarkPosition(slot, winsToTake_, index);
  const Vec2 centre{corner.x + mark.w / 2, corner.y + mark.h / 2};
  const uint8_t screen = panel->GetDrawScreen();
  for (int i = 0; i < kSparkles; ++i) new AddWinPointEffTask(panel, texture, mark, i, centre, screen);
  new AddWinPointEffTask2(panel, texture, mark, slot, centre, screen);
}

Vec2 WinBase2P::NumberPlace(uint32_t slot, int digits, int place) {
  static const float kX[2][3] = {{837, 810, 783}, {1111, 1084, 1057}};
  int position = place;
  // The right-hand number is left-aligned at the hundreds' place.
  if ((slot & 1) != 0) position = digits == 1 ? 2 : digits == 2 ? place + 1 : place;
  return {kX[slot & 1][std::clamp(position, 0, 2)], kDigitY};
}

void WinBase2P::DrawWinNumber(uint32_t slot, int32_t value) {
  uint32_t v = static_cast<uint32_t>(std::max(0, value));
  const int digits = v >= 100 ? 3 : v >= 10 ? 2 : 1;
  for (int p = 0; p < 3; ++p) {
    const Vec2 at = NumberPlace(slot, digits, p);
    const SkinCellRect c = WinCounterDigit(static_cast<int>(v % 10));
    gumo::GraphicDrawTexRectUV(at.x, at.y, 0, c.u, c.v, c.w, c.h);
    v /= 10;
    // Tested after drawing, so a value of 0 still shows one digit.
    if (v < 1) break;
  }
}

void WinBase2P::DrawMarks(uint32_t slot) {
  if (winsToTake_ <= 2) {
    for (int32_t k = 0; k < winsToTake_; ++k) {
      const Vec2 at = GetMarkPosition(slot, winsToTake_, k);
      const SkinCellRect c = GetCellRect(k < wins_[slot] ? kWonMark : kOpenMark);
      gumo::GraphicDrawTexRectUV(at.x, at.y, 0, c.u, c.v, c.w, c.h);
    }
    return;
  }
  const Vec2 at = GetMarkPosition(slot, winsToTake_, 2);
  const SkinCellRect c = GetCellRect(kWonMark);
  gumo::GraphicDrawTexRectUV(at.x, at.y, 0, c.u, c.v, c.w, c.h);
  DrawWinNumber(slot, wins_[slot]);
}

void WinBase2P::DrawExtensions(uint32_t slot, float x, float y) {
  const Manager* m = GetManager();
  const uint32_t player = m != nullptr ? m->GetPlayerAtDisplaySlot(static_cast<int>(slot)) : slot;
  gumo::GraphicPushMatrix();
  // The y is negated because the matrix's vertical axis runs opposite to the coordinates used for
  // the plate. The push and pop keep the shift from reaching the next slot.
  gumo::GraphicTranslate(x, -y, 0);
  for (const Extension& e : extensions_) {
    if (e.extension == nullptr) break;
    e.extension->Draw(player);
  }
  gumo::GraphicPopMatrix(1);
}

void WinBase2P::Draw() {
  const Manager* m = GetManager();
  if (m == nullptr || m->GetPlayer(m->GetPlayerAtDisplaySlot(0)) == nullptr) return;
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(texture_.get());
  gumo::GraphicPushMatrix();
  const float plateX = IsJapanese() ? 768.0f : 770.0f;
  const SkinCellRect plate = GetCellRect(kPlate);
  gumo::GraphicDrawTexRectUV(plateX, kPlateY, 0, plate.u, plate.v, plate.w, plate.h);
  for (uint32_t slot = 0; slot < 2; ++slot) {
    // Bound again for each slot, because the extensions drawn for the slot before can bind a
    // texture of their own.
    gumo::GraphicSetTexture(texture_.get());
    DrawMarks(slot);
    DrawExtensions(slot, plateX + plate.w / 2, kPlateY + plate.h / 2);
  }
  gumo::GraphicPopMatrix(1);
}

}  // namespace Gumo::P2P

// ---- WinBase8P

namespace Gumo::P8P {

// The archive argument is dropped: this view owns no texture, and textureInUse_ stays null until a
// Draw finds the stage background. An AddWin before that counts the win at once, without effects.
WinBase8P::WinBase8P(gumo::TaskBase* owner, uint32_t, int32_t winsToTake)
    : P2P::WinBase2P(owner, P2P::cGumo2P::kNoArchive, winsToTake) {}

SkinCellRect WinBase8P::GetCellRect(int index) const { return P8P::WinCounterCell(index); }

Vec2 WinBase8P::GetMarkPosition(uint32_t slot, int32_t winsToTake, int32_t markIndex) const {
  const Point column = kPanelOrigins8P[slot & 3];
  Point offset = kLayout8P.winSingleMarkOffset;
  if (winsToTake >= 3) {
    offset = kLayout8P.winMarkOffsets[2];
  } else if (winsToTake == 2) {
    offset = kLayout8P.winMarkOffsets[std::clamp(markIndex, 0, 2)];
  }
  return {column.x + offset.x, column.y + offset.y};
}

void WinBase8P::DrawWinNumber(uint32_t slot, int32_t value) {
  const Point column = kPanelOrigins8P[slot & 3];
  uint32_t v = static_cast<uint32_t>(std::max(0, value));
  // Each place has a fixed offset whatever the number's length: 42 draws 2 at entry 0 and 4 at
  // entry 1, then stops.
  for (int p = 0; p < 3; ++p) {
    const Point at = Add(column, kLayout8P.winDigitOffsets[p]);
    const SkinCellRect c = WinCounterDigit(static_cast<int>(v % 10));
    gumo::GraphicDrawTexRectUV(at.x, at.y, 0, c.u, c.v, c.w, c.h);
    v /= 10;
    if (v < 1) break;
  }
}

void WinBase8P::Draw() {
  const Bg8P* bg = Bg8P::Get();
  if (bg == nullptr) {
    // Clearing the pointer keeps GetTexture from handing out the texture of a background that is
    // gone, and makes AddWin count directly in the meantime.
    textureInUse_ = nullptr;
    return;
  }
  textureInUse_ = bg->GetFrameTexture();
  const Manager* m = GetManager();
  const int count = std::min(m != nullptr ? m->GetPlayerCount() : 0, 4);
  if (gumo::Graphic* g = gumo::GetGraphic()) g->SetBlendMode(1);
  gumo::GraphicAlpha5(31);
  gumo::GraphicColor555(32767);
  gumo::GraphicSetTexture(textureInUse_);
  gumo::GraphicPushMatrix();
  const SkinCellRect plate = GetCellRect(kPlate);
  for (int i = 0; i < count; ++i) {
    const uint32_t slot = static_cast<uint32_t>(i);
    const Point at = Add(kPanelOrigins8P[i], kLayout8P.winPlateOffset);
    gumo::GraphicSetTexture(textureInUse_);
    gumo::GraphicDrawTexRectUV(at.x, at.y, 0, plate.u, plate.v, plate.w, plate.h);
    DrawMarks(slot);
    DrawExtensions(slot, at.x + plate.w / 2, at.y + plate.h / 2);
  }
  gumo::GraphicPopMatrix(1);
}

}  // namespace Gumo::P8P

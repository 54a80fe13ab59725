/*
 * Draws run-time texts at places laid out by casts. A SystemTextControl reads position, scale,
 * rotation, colour and alignment from its cast into a TextCastParameter and hands them to the
 * SystemTextDraw it creates for each text. The draw object caches the glyphs when the text is set,
 * then draws from the shared cache on each Draw. Control and draw object point at each other, and
 * whichever goes first clears the other's pointer. Attach comes before SetText, and Update has to
 * be called regularly for the text to follow a moving cast.
 */
#include "src/graphic/text/system_text.h"

#include <cmath>

#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/graphic/text_probe.h"
#include "src/platform/common/math.h"
#include "src/system/core/text.h"

namespace gumo {

// Floats are compared exactly, so the smallest movement counts as a change. The screen is not
// compared.
bool TextCastParameter::SameAs(const TextCastParameter& o) const {
  return x == o.x && y == o.y && rotation == o.rotation && scaleX == o.scaleX &&
         scaleY == o.scaleY && width == o.width && height == o.height && color == o.color &&
         fontType == o.fontType && alignH == o.alignH && alignV == o.alignV;
}

// The screen member is an input here and must be set before the call. An empty cast leaves all
// values as they were.
void TextCastParameter::ReadFromCast(const TideWalkCastHandle& cast) {
  if (cast.IsEmpty()) return;
  uint32_t v = 0;
  fontType = cast.GetUserDataInt("font_type", &v) ? v : 0;
  // A missing value or one above 2 falls back to 0, so later code sees only modes 0, 1 and 2.
  alignH = cast.GetUserDataInt("font_align_h", &v) && v < 3 ? v : 0;
  alignV = cast.GetUserDataInt("font_align_v", &v) && v < 3 ? v : 0;
  float pos[2] = {0, 0}, s[2] = {1, 1};
  cast.GetScreenPositionAndScale(screen, pos, s);
  const float* origin = nullptr;
  if (Graphic* g = GetGraphic()) {
    if (Display* d = g->GetDisplay(0)) origin = d->GetScreenOrigin();
  }
  x = pos[0] - (origin ? origin[0] : 0);
  y = pos[1] - (origin ? origin[1] : 0);
  float r[3] = {0, 0, 0};
  cast.GetWorldRotation3D(r);
  // Radians become a 16-bit angle with 65536 steps per turn. Going through a signed integer lets
  // negative angles wrap: a quarter turn gives 16384, minus a quarter turn -16384, kept as 49152.
  rotation = static_cast<uint16_t>(static_cast<int32_t>(r[2] / 3.1415927f * 32768.0f));
  scaleX = s[0];
  scaleY = s[1];
  float size[2] = {0, 0};
  cast.GetImageSize(size);
  width = size[0];
  height = size[1];
  uint8_t c[4] = {0, 0, 0, 0};
  cast.GetGlobalColor(&c[0], &c[1], &c[2], &c[3]);
  // Packs red in the top byte and alpha in the lowest: 255, 128, 0, 255 gives 0xFF8000FF.
  color = (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | c[3];
}

// The alignment values pass straight through, because AlignX and AlignY use the same modes: 0 at,
// 1 centred on, 2 ending at the coordinate.
void ApplyTextCastParameterToMessage(MessageManager* message, const TextCastParameter& p) {
  if (!message) return;
  message->SetScreen(p.screen);
  message->SetScale(p.scaleX, p.scaleY);
  message->SetRotation(p.rotation);
  message->SetColor(p.color);
  message->AlignX(p.x, p.alignH);
  message->AlignY(p.y, p.alignV);
}

SystemTextDraw::SystemTextDraw(TaskBase* owner, uint32_t value) : DrawList::Obj(owner), value_(value) {
  SetLayer(10);
  SetScreen(static_cast<uint8_t>(GetTextDrawScreen()));
}

// Tells the control that its draw object is gone, so that its Clear does not delete it a second
// time.
SystemTextDraw::~SystemTextDraw() {
  if (control_) control_->draw_ = nullptr;
}

void SystemTextDraw::SetVisible(bool visible) {
  visible_ = visible;
  DrawList::Obj::SetVisible(visible);
}

void SystemTextDraw::SetText(const char16_t* text, float width, float height,
                             const TextCastParameter& p, float extra) {
  // The lock covers both the text copy and the glyph cache, which a draw on another thread could
  // otherwise read half changed.
  Graphic* g = GetGraphic();
  if (g) g->Lock();
  WideStrCopy(text_, kTextCapacity, text);
  // Caches from the member copy, so only characters that will be drawn take slots. The false must
  // match the searchAll value in Draw.
  CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), text_, false);
  if (g) g->Unlock();
  extra_ = extra;
  glyphWidth_ = width;
  glyphHeight_ = height;
  widthEstimate_ = float(WideStrLen(text_)) * width;
  // Must follow the glyph height above, which the vertical alignment reads.
  SetParameter(p);
  hasText_ = true;
}

void SystemTextDraw::SetParameter(const TextCastParameter& p) {
  param_ = p;
  drawX_ = p.x;
  drawY_ = p.y;
  scaleX_ = p.scaleX;
  scaleY_ = p.scaleY;
  red_ = float(p.color >> 24) / 255.0f;
  green_ = float((p.color >> 16) & 0xFF) / 255.0f;
  blue_ = float((p.color >> 8) & 0xFF) / 255.0f;
  alpha_ = float(p.color & 0xFF) / 255.0f;
  rotation_ = float(p.rotation) * 6.2831855f / 65536.0f;
  // Vertical alignment is worked out here; the horizontal one waits for drawing, where the
  // advances are summed. The shift follows the rotated text's own vertical and is cut to whole
  // pixels: height 33, scale 1, mode 1 and no rotation give 16.5, so y drops by 16.
  float d = 0;
  if (p.alignV == 2) d = glyphHeight_ * scaleY_;
  else if (p.alignV == 1) d = glyphHeight_ * scaleY_ / 2;
  if (d != 0) {
    drawX_ -= std::trunc(d * FxSinIdx(p.rotation));
    drawY_ -= std::trunc(d * FxCosIdx(p.rotation));
  }
}

// Only looks glyphs up: once the temporary glyphs are released, their characters are skipped until
// SetText caches them again.
void SystemTextDraw::Draw() {
  if (!hasText_ || !visible_) return;
  if (GetTextDrawProbe().Active()) {
    // The walk's overlap checks see where the glyphs land; code places these texts (no owner).
    TextDrawBox box;
    SharedFontTextBounds(drawX_, drawY_, glyphWidth_, glyphHeight_, text_, scaleX_, scaleY_, extra_, false,
                         static_cast<int>(param_.alignH), &box.left, &box.top, &box.right, &box.bottom);
    ReportDrawnText(TextDrawPath::kSystemText, text_, box);
  }
  Graphic* g = GetGraphic();
  if (!g) return;
  g->SetBlendMode(1);
  GraphicPushMatrix();
  GraphicTranslate2D(0, 0);
  GraphicAlpha5(31);
  GraphicColor555(0x7FFF);
  GraphicSetTexture(nullptr);
  DrawSharedFontText(&ResSharedFont::GetInstance(), drawX_, drawY_, 0, glyphWidth_, glyphHeight_,
                     text_, rotation_, scaleX_, scaleY_, red_, green_, blue_, alpha_, extra_, false,
                     static_cast<int>(param_.alignH));
  GraphicSetTexture(nullptr);
  GraphicPopMatrix(1);
}

SystemTextControl::SystemTextControl(uint32_t value) : value_(value) {}

SystemTextControl::~SystemTextControl() {
  Clear();
  cast_.ReleaseRef();
  layer_.ReleaseRef();
}

// Adds the offset after the cast's values, so Update sees a changed offset as a changed parameter.
TextCastParameter SystemTextControl::Read() const {
  TextCastParameter p = param_;
  p.screen = screen_;
  p.ReadFromCast(cast_);
  p.x += offset_[0];
  p.y += offset_[1];
  return p;
}

// The screen and the cast must be in place before Read, which uses both.
void SystemTextControl::Attach(const TideWalkLayerHandle& layer, const char* castName,
                               uint8_t screen) {
  layer_.Assign(layer);
  screen_ = screen;
  cast_ = layer_.GetCast(castName);
  if (!cast_.IsEmpty()) {
    float corner[2] = {0, 0}, size[2] = {0, 0}, pos[2] = {0, 0};
    cast_.GetWorldRect(corner, size);
    cast_.GetWorldPositionAndScale(pos, nullptr);
    rectOffset_[0] = corner[0] - pos[0];
    rectOffset_[1] = corner[1] - pos[1];
  }
  param_ = Read();
  active_ = true;
}

// Builds a new draw object for every text. The stored layer and visibility are applied afterwards,
// because the constructor sets its own layer. The size serves as both glyph width and height, and
// defaultExtra replaces the given spacing with 1.
void SystemTextControl::SetText(TaskBase* owner, const char16_t* text, uint64_t, float size,
                                float extra, bool defaultExtra) {
  param_ = Read();
  Clear();
  draw_ = new SystemTextDraw(owner, value_);
  draw_->control_ = this;
  draw_->SetText(text, size, size, param_, defaultExtra ? 1.0f : extra);
  draw_->SetLayer(drawLayer_);
  draw_->SetVisible(visible_);
  active_ = true;
}

// Cuts the back link before deleting, so the draw object's destructor leaves this control alone.
// Update then does nothing until SetText or Attach makes the control active again.
void SystemTextControl::Clear() {
  if (draw_) {
    draw_->control_ = nullptr;
    delete draw_;
    draw_ = nullptr;
  }
  active_ = false;
}

// Passes on changed parameters only; the text and its cached glyphs stay, so no renderer lock is
// needed.
void SystemTextControl::Update() {
  if (!active_) return;
  const TextCastParameter fresh = Read();
  if (fresh.SameAs(param_) || !draw_) return;
  param_ = fresh;
  draw_->SetParameter(fresh);
}

// Takes effect at the next Update or SetText, when the parameters are read again.
void SystemTextControl::SetOffset(float x, float y) {
  offset_[0] = x;
  offset_[1] = y;
}

// Kept in the control as well, so a draw object created later gets the same layer.
void SystemTextControl::SetDrawLayer(uint8_t layer) {
  drawLayer_ = layer;
  if (draw_) draw_->SetLayer(layer);
}

void SystemTextControl::SetVisible(bool visible) {
  visible_ = visible;
  if (draw_) draw_->SetVisible(visible);
}

}  // namespace gumo

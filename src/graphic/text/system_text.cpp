#include "src/graphic/text/system_text.h"

#include <cmath>

#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/text/shared_font.h"
#include "src/platform/common/math.h"
#include "src/system/core/text.h"

namespace gumo {

bool TextCastParameter::SameAs(const TextCastParameter& o) const {
  return x == o.x && y == o.y && rotation == o.rotation && scaleX == o.scaleX &&
         scaleY == o.scaleY && width == o.width && height == o.height && color == o.color &&
         fontType == o.fontType && alignH == o.alignH && alignV == o.alignV;
}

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

void SystemTextDraw::SetVisible(bool visible) {
  visible_ = visible;
  DrawList::Obj::SetVisible(visible);
}

void SystemTextDraw::SetText(const char16_t* text, float width, float height,
                             const TextCastParameter& p, float extra) {
  Graphic* g = GetGraphic();
  if (g) g->Lock();
  WideStrCopy(text_, kTextCapacity, text);
  CacheSharedFontGlyphs(&ResSharedFont::GetInstance(), text_, false);
  if (g) g->Unlock();
  extra_ = extra;
  glyphWidth_ = width;
  glyphHeight_ = height;
  widthEstimate_ = float(WideStrLen(text_)) * width;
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
  float d = 0;
  if (p.alignV == 2) d = glyphHeight_ * scaleY_;
  else if (p.alignV == 1) d = glyphHeight_ * scaleY_ / 2;
  if (d != 0) {
    drawX_ -= std::trunc(d * FxSinIdx(p.rotation));
    drawY_ -= std::trunc(d * FxCosIdx(p.rotation));
  }
}

void SystemTextDraw::Draw() {
  if (!hasText_ || !visible_) return;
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

}  // namespace gumo

// The system text overlay: run-time strings (player names, numbers, notices) shown on the UI
// casts that mark their places, drawn with the shared run-time glyph font.
//
// Contract for users (screens with "sysfont_*" casts):
// - TextCastParameter is what a text takes from its cast: screen, position in target pixels
//   (the cast's screen position minus the main display's screen origin), rotation (65536 = a
//   turn), world scale, image size, the accumulated colour ((red << 24) | (green << 16) |
//   (blue << 8) | alpha) and the user data "font_type", "font_align_h", "font_align_v" (absent:
//   0; alignments of 3 and above read as 0).
// - SystemTextDraw draws one text of at most 63 characters (a longer one is cut) at its
//   parameter's position: glyphs of width x height pixels of the 32-pixel design size, advancing
//   by (advance + extra), aligned left/centre/right on x (horizontal alignment 0/1/2) and moved up
//   by the glyph height (vertical alignment 2) or half of it (1) along the rotation. Its glyphs are
//   cached when the text is set (under the renderer lock), never per frame.
// - SystemTextControl attaches to a cast by name, follows it every frame (the drawable is told
//   only when something changed) and replaces its drawable at each SetText.
// - Main thread only, except that caching takes the renderer lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/graphic/draw_list.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {

class MessageManager;
class SystemTextControl;

class TextCastParameter {
 public:
  virtual ~TextCastParameter() = default;
  // Every field but the screen.
  bool SameAs(const TextCastParameter& o) const;
  // Reads the cast (nothing for an empty handle); the screen is left as the caller set it.
  void ReadFromCast(const TideWalkCastHandle& cast);

  uint8_t screen = 0;
  float x = 0, y = 0;
  uint16_t rotation = 0;
  float scaleX = 0, scaleY = 0;
  float width = 0, height = 0;
  uint32_t color = 0;
  uint32_t fontType = 0;
  uint32_t alignH = 0;
  uint32_t alignV = 0;
};

// Places a message box by a cast's parameter: screen, scale, rotation, colour, then AlignX/AlignY
// with the parameter's alignments.
void ApplyTextCastParameterToMessage(MessageManager* message, const TextCastParameter& p);

class SystemTextDraw : public DrawList::Obj {
 public:
  static constexpr size_t kTextCapacity = 64;

  // Draw layer 10, the text draw screen.
  SystemTextDraw(TaskBase* owner, uint32_t value);
  ~SystemTextDraw() override;
  void SetVisible(bool visible) override;
  void Draw() override;

  // Copies the text (at most 63 characters) and caches its glyphs under the renderer lock, then
  // applies the parameter.
  void SetText(const char16_t* text, float width, float height, const TextCastParameter& p,
               float extra);
  void SetParameter(const TextCastParameter& p);

  const char16_t* Text() const { return text_; }
  bool HasText() const { return hasText_; }
  float DrawX() const { return drawX_; }
  float DrawY() const { return drawY_; }
  float Extra() const { return extra_; }
  float WidthEstimate() const { return widthEstimate_; }
  uint32_t Value() const { return value_; }
  const TextCastParameter& Parameter() const { return param_; }

 private:
  char16_t text_[kTextCapacity] = {};
  TextCastParameter param_;
  bool visible_ = true;
  bool hasText_ = false;
  float drawX_ = 0, drawY_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  float red_ = 1, green_ = 1, blue_ = 1, alpha_ = 1;
  float rotation_ = 0;
  float glyphWidth_ = 0, glyphHeight_ = 0;
  float extra_ = 1;
  float widthEstimate_ = 0;
  uint32_t value_;
  // The control that holds this drawable (told when the owner task deletes it first).
  SystemTextControl* control_ = nullptr;
  friend class SystemTextControl;
};

class SystemTextControl {
 public:
  // Inactive, no layer or cast, screen 0, draw layer 20; `value` goes to each new drawable.
  explicit SystemTextControl(uint32_t value = 0);
  virtual ~SystemTextControl();
  SystemTextControl(const SystemTextControl&) = delete;
  SystemTextControl& operator=(const SystemTextControl&) = delete;

  // Every frame while active: follows the cast, telling the drawable only about changes.
  virtual void Update();
  // Finds the cast by name in the layer, keeps its rectangle's offset and reads it; active.
  void Attach(const TideWalkLayerHandle& layer, const char* castName, uint8_t screen);
  // Replaces the drawable with a new one under the owner task showing the text at size x size
  // (extra advance 1 with defaultExtra); active.
  void SetText(TaskBase* owner, const char16_t* text, uint64_t unused, float size, float extra,
               bool defaultExtra);
  // Deletes the drawable; inactive (the offsets stay).
  void Clear();
  void SetOffset(float x, float y);
  void SetDrawLayer(uint8_t layer);
  void SetVisible(bool visible);

  bool IsActive() const { return active_; }
  SystemTextDraw* Drawable() const { return draw_; }
  const TextCastParameter& Parameter() const { return param_; }
  const TideWalkCastHandle& Cast() const { return cast_; }
  // The cast's rectangle corner minus its position, taken at Attach.
  float RectOffsetX() const { return rectOffset_[0]; }
  float RectOffsetY() const { return rectOffset_[1]; }

 protected:
  // The cast's parameter for the control's screen, with the control's offset added.
  TextCastParameter Read() const;

 private:
  friend class SystemTextDraw;

  TideWalkLayerHandle layer_;
  TideWalkCastHandle cast_;
  TextCastParameter param_;
  uint8_t screen_ = 0;
  uint8_t drawLayer_ = 20;
  float offset_[2] = {0, 0};
  float rectOffset_[2] = {0, 0};
  SystemTextDraw* draw_ = nullptr;
  bool active_ = false;
  bool visible_ = true;
  uint32_t value_;
};

}  // namespace gumo

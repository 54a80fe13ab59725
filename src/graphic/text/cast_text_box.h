// Cast text box: a message box placed and styled by a UI text cast. Screens built with the UI
// runtime mark where a text belongs with a cast; the box reads the cast's position, colour,
// rotation and its user data "font_type", "font_align_h", "font_align_v" and "font_align_nl",
// and drives a MessageManager with them.
//
// Contract for users (menus, result displays):
// - Bind a cast (BindCast), choose the font and table (LoadFontAndText or SetFontAndTable), pick
//   a message (SetMessage) or a direct text (SetTextNumber/SetTextString/SetTextFormat), queue up
//   to 5 replacements, then Apply. Apply clears what the box showed before, places the text at
//   the cast (plus the offset when one is set) and aligns it; an instant box shows the whole text
//   at once, a typewriter box reveals it over the following frames (2 frames per character).
// - Font archives are named "<base>_F<font type><suffix>"; with the table flag the table is
//   "<base><suffix>" with everything after its first "." replaced by "mtx", for example base
//   "vosk/text/win_dialogue/net_result" and suffix "Japanese.narc" give
//   ".../net_result_F1Japanese.narc" and ".../net_resultJapanese.mtx".
// - Alignment values read from the cast: 0 left/top, 1 centre, 2 right/bottom; other values leave
//   the alignment as it was.
// - Positions: the cast's position on the screen in target pixels (2D casts as laid out, y down;
//   3D casts projected with (x + 960, 540 - y)).
// - Texts are bounded: a direct text keeps at most 255 units, a replacement 31; longer ones are
//   cut. A sixth replacement is ignored.
// - The box owns its message box task (task layer 1, under the owner given) and kills it in its
//   destructor. Main thread only.
#pragma once
#include <cstdint>

#include "src/graphic/tidewalk/handles.h"
#include "src/system/core/task.h"

namespace gumo {

class MessageManager;

class CastTextBox {
 public:
  static constexpr uint32_t kNoMessage = 65535;
  static constexpr size_t kTextCapacity = 256;
  static constexpr size_t kReplacementCapacity = 32;
  static constexpr uint32_t kMaxReplacements = 5;

  CastTextBox(TaskBase* owner, uint32_t screen, uint8_t drawLayer, bool typewriter);
  ~CastTextBox();
  CastTextBox(const CastTextBox&) = delete;
  CastTextBox& operator=(const CastTextBox&) = delete;

  // Takes the cast over (the caller's handle is emptied); with readParams reads the font type,
  // the position and the three alignments from it.
  void BindCast(TideWalkCastHandle& cast, bool readParams);
  // Alpha from the cast's accumulated colour; position from the cast (Apply adds the offset).
  void ReadCastPosition();
  // The alignment from the cast's user data; false when unbound or the key is absent.
  bool ReadAlignH();
  bool ReadAlignV();
  bool ReadAlignNewline();
  // Colour from the cast's own colour.
  void ReadCastColor();
  // Rotation from a 3D cast's z rotation.
  void ReadCastRotation();

  void LoadFontAndText(const char* base, const char* suffix, bool tableFlag, const char* tablePath);
  void SetFontAndTable(const char* fontPath, const char* tablePath, uint16_t id);

  void SetMessage(uint32_t group, uint32_t index);
  void SetMessageIndex(uint32_t index);
  void SetTextNumber(uint32_t value);
  void SetTextString(const char16_t* text);
  void SetTextFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Queues a formatted text to write over the message from the first marker unit, or from the
  // unit index; false when 5 are queued already.
  bool AddReplacementAtChar(char16_t marker, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool AddReplacementAtIndex(int32_t index, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void ClearReplacements();

  void SetAlignH(uint32_t align) { alignH_ = align; }
  void SetAlignV(uint32_t align) { alignV_ = align; }
  void SetLineGap(int16_t gap);
  void SetVisible(bool visible);
  void SetScale(float x, float y);
  void SetOffset(float x, float y);
  void SetPosition(float x, float y) { posX_ = x, posY_ = y; }
  void SetColor(uint32_t rgba) { color_ = rgba; }
  void SetAlpha(uint8_t alpha) { alpha_ = alpha; }
  void SetRotation(uint32_t angle) { rotation_ = angle; }
  void SetRevealSpeed(uint32_t framesPerCharacter) { revealSpeed_ = framesPerCharacter; }

  void Apply();

  MessageManager* Manager() const;
  bool IsBound() const { return bound_; }
  bool WasShown() const { return shown_; }
  int32_t FontType() const { return fontType_; }
  uint32_t AlignH() const { return alignH_; }
  uint32_t AlignV() const { return alignV_; }
  uint32_t AlignNewline() const { return alignNewline_; }
  float PositionX() const { return posX_; }
  float PositionY() const { return posY_; }
  uint32_t Color() const { return color_; }
  uint8_t Alpha() const { return alpha_; }
  uint32_t Rotation() const { return rotation_; }
  const char16_t* DirectText() const { return text_; }
  uint32_t ReplacementCount() const { return replacementCount_; }

 private:
  struct Replacement {
    char16_t marker = 0;
    char16_t text[kReplacementCapacity] = {};
    int32_t index = -1;
  };
  bool ReadAlign(const char* key, uint32_t* field);
  bool AddReplacement(char16_t marker, int32_t index, const char* format, va_list args);

  TaskHandle manager_;
  TideWalkCastHandle cast_;
  uint32_t group_ = kNoMessage, index_ = kNoMessage;
  bool shown_ = false;
  uint32_t screen_;
  uint32_t alignH_ = 0, alignV_ = 0, alignNewline_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  uint32_t color_ = 0xFFFFFFFFu;
  uint8_t alpha_ = 255;
  float posX_ = 0, posY_ = 0;
  uint32_t rotation_ = 0;
  float offsetX_ = 0, offsetY_ = 0;
  uint32_t revealSpeed_ = 2;
  uint32_t replacementCount_ = 0;
  int32_t fontType_ = -1;
  char16_t text_[kTextCapacity] = {};
  Replacement replacements_[kMaxReplacements];
  bool bound_ = false, instant_ = false, direct_ = false, scaled_ = false, offset_ = false;
};

}  // namespace gumo

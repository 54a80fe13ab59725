// Text writer: the drawable behind every message box. Text is recorded as a buffer of 16-bit
// units (characters mixed with state commands) and replayed into glyph quads each draw.
//
// Contract for users:
// - A command is a unit 0xF8nn followed by its operand: two units (low 16 bits first) holding a
//   u32 or the bits of an f32; the font command (0xF805) holds a pointer in four units. Every
//   other unit except 0 is a character; 0 ends the buffer. Commands: 0xF800 pen x, 0xF801 pen y
//   (both plus the draw offset), 0xF802/0xF803 scale x/y, 0xF804 colour, 0xF805 font,
//   0xF806 line-feed spacing, 0xF807 letter spacing, 0xF808 wrap width, 0xF809 fixed advance,
//   0xF80A/0xF80B shadow offset x/y, 0xF80C shadow depth, 0xF80D shadow colour. These are not the
//   message control codes of ".mtx" tables (0xF800 is a palette colour there).
// - Colours are (red << 24) | (green << 16) | (blue << 8) | alpha. Positions are pixels of the
//   1920x1080 target with y down; vertices go out with y negated.
// - Clear writes the whole state block (44 units), so the buffer replays from its start.
// - The buffer is allocated once: 10 units per character of the capacity given at creation plus
//   the state block, which holds a message box's full capacity (a box writes a colour, two pen
//   commands and the character for each character it shows). An append that does not fit whole
//   is refused and the buffer stays as it was: a longer text is cut, never overflows.
// - Draw: one triangle list per run of glyphs on one page texture; each glyph may be preceded by
//   its shadow quad (shadow alpha not 0). A character the font has no glyph for draws nothing and
//   does not move the pen. A line feed (10, or 13 then 10) returns the pen to x 0 one line
//   advance down; with a wrap width, a pen at or past it does the same after a glyph.
// - Main thread only (it draws in the draw pass of the draw-layer registry, draw layer 1 at
//   creation).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "src/graphic/draw_list.h"

namespace gumo {

class ResFontBase;
class ResArchiveFont;

class TextWriter : public DrawList::Obj {
 public:
  static constexpr size_t kStateBlockUnits = 44;
  static constexpr size_t kUnitsPerCharacter = 10;

  // A writer for `textCapacity` characters (0 is taken as 1), with its own archive font.
  TextWriter(TaskBase* owner, uint32_t textCapacity);
  ~TextWriter() override;

  void Draw() override;

  // Empties the buffer, returns the pen to (0, 0) and writes the state block.
  void Clear();
  void SetColor(uint32_t rgba);
  uint32_t GetColor() const { return color_; }
  // Writes pen commands (the fields change when the buffer is drawn).
  void SetPen(float x, float y);
  void SetScale(float x, float y);
  void SetShadowColor(uint32_t rgba);
  void SetShadowRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  // Appends the text's units (up to its 0) as far as they fit; returns the sum of the advances of
  // the units appended.
  float WriteText(const char16_t* text);
  // Fixed advance when set; else the font's advance (signed) x scale x; 0 without a font.
  float GetAdvance(uint16_t code) const;
  // The font's glyph height (GetLineHeight) or line height (GetLineHeightAlt) x scale y.
  float GetLineHeight() const;
  float GetLineHeightAlt() const;
  // Null selects the shared run-time font; otherwise the own archive font loads the path.
  void SetFontByName(const char* path, int mode);
  void SetFont(ResFontBase* font);
  ResFontBase* GetFont() const { return font_; }

  // Fields written by the next Clear (and used by the draw).
  void SetRotation(uint16_t angle) { rotation_ = angle; }
  void SetPivot(float x, float y) { pivotX_ = x, pivotY_ = y; }
  void SetDrawOffset(float x, float y) { offsetX_ = x, offsetY_ = y; }
  void SetBlendMode(uint32_t mode) { blendMode_ = mode; }
  void SetFixedAdvance(float advance) { fixedAdvance_ = advance; }
  void SetLetterSpacing(float spacing) { letterSpacing_ = spacing; }
  void SetLineFeedSpacing(float spacing) { lineFeedSpacing_ = spacing; }
  void SetWrapWidth(float width) { wrapWidth_ = width; }
  void SetShadowOffset(float x, float y) { shadowX_ = x, shadowY_ = y; }
  void SetShadowDepth(float z) { shadowDepth_ = z; }

  // Characters written since the last Clear, buffer units in use and available (tests).
  uint32_t CharacterCount() const { return characters_; }
  size_t UnitsUsed() const { return write_; }
  size_t UnitsCapacity() const { return buffer_.size() - 1; }
  const char16_t* Buffer() const { return buffer_.data(); }

 private:
  bool Append(const char16_t* units, size_t count);
  bool AppendU32(char16_t command, uint32_t value);
  bool AppendF32(char16_t command, float value);
  bool AppendFont();

  ResFontBase* font_ = nullptr;
  std::vector<char16_t> buffer_;
  size_t write_ = 0;
  uint32_t characters_ = 0;
  uint32_t color_ = 0xFFFFFFFFu;
  float penX_ = 0, penY_ = 0;
  float scaleX_ = 1, scaleY_ = 1;
  float lineFeedSpacing_ = 0;
  float letterSpacing_ = 0;
  float wrapWidth_ = 0;
  float fixedAdvance_ = 0;
  float shadowX_ = 1, shadowY_ = 1;
  float shadowDepth_ = 2;
  uint32_t shadowColor_ = 0;
  uint32_t blendMode_ = 1;
  uint16_t rotation_ = 0;
  float pivotX_ = -1, pivotY_ = -1;
  std::unique_ptr<ResArchiveFont> ownFont_;
  float offsetX_ = 0, offsetY_ = 0;
};

}  // namespace gumo

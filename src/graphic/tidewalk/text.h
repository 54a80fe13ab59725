// Text casts: an image cast whose type data carries text data and whose flags have bit 8 set. It
// shows a string drawn with a font that lives in the project's textures: each character is looked
// up in the text data's font table, each glyph is one cell cut from a texture crop, and the glyphs
// are laid out in lines inside the image rectangle (margins, spacing, line height, scales,
// wrapping, horizontal and vertical alignment).
//
// String encoding: zero-terminated bytes. A byte from 0x81 to 0x9F or from 0xE0 to 0xF5 starts a
// two-byte character whose code is (byte << 8) | next byte; every other byte is a one-byte
// character. The pair 13, 10 is a line break; a lone 10 or 13 is an ordinary character.
//
// Text flags: bit 0 wrap (else the text ends at the first glyph that does not fit), bit 1 line
// height from the tallest glyph of the line (else the fixed line height), bits 2-3 horizontal
// alignment (1 centre, 2 right), bits 4-5 vertical alignment (1 centre, 2 bottom).
//
// Layout and drawing agree on two points the line rules leave open: the width test applies from
// the second glyph of a line on (a glyph wider than the box stands alone on its line), and lines
// of tallest-glyph height advance by that height as laid out (scaled once).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/graphic/tidewalk/draw.h"

namespace TideWalk {

class ImageCast;
class Transform;

// One character of a text-cast string at p (which is advanced past it): its code, or 0 at the
// terminator; *lineBreak is set for the pair 13, 10.
uint32_t NextTextChar(const uint8_t** p, bool* lineBreak);
// Encodes text for a text cast: ASCII as one byte, other characters as their Shift_JIS codes
// (half-width katakana one byte, everything else two); a character without a code becomes '?'.
// A line feed becomes the pair 13, 10.
std::string EncodeTextCastString(const std::u16string& text);

class Text {
 public:
  Text(const TextData* data, ImageCast* owner);
  ~Text();
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Replaces the shown string with a copy of string and lays it out again; false when the copy
  // cannot be allocated (the default string is shown then). The text is not drawn until the
  // owner builds its cells again.
  bool SetString(const char* string);
  // Builds one cell per laid-out glyph (the owner's build calls it on geometry or colour changes).
  void BuildGlyphCells(Transform* tr);
  void Draw(DrawInterface* d, const std::vector<TextureList>* lists) const;

  const char* ShownString() const;
  uint32_t GetGlyphCount() const { return glyphCount_; }
  uint32_t GetLineCount() const { return lineCount_; }
  bool IsLaidOut() const { return laidOut_; }
  float GetOriginX() const { return originX_; }
  float GetOriginY() const { return originY_; }
  float GetAvailableWidth() const { return availableWidth_; }
  float GetAvailableHeight() const { return availableHeight_; }
  const Cell* GetCells() const { return cells_; }
  uint32_t GetCellCapacity() const { return cellCount_; }

 private:
  // Pixel size of a glyph; false (and 0 x 0) when the code, its texture or its crop is missing.
  bool GlyphSize(uint32_t code, float* w, float* h, const GlyphRef** ref) const;
  bool GlyphRefSize(const GlyphRef& g, float* w, float* h) const;
  void Layout();
  void AllocateCells(uint32_t count);
  void FreeCells();
  void MarkChanged();

  const TextData* data_;
  ImageCast* owner_;
  float availableWidth_ = 0, availableHeight_ = 0;
  uint32_t lineCount_ = 0, glyphCount_ = 0;
  float originX_ = 0, originY_ = 0;
  bool laidOut_ = false;
  char* runString_ = nullptr;  // owned copy from the library allocator, or null
  Cell* cells_ = nullptr;      // from the library allocator
  uint32_t cellCount_ = 0;
};

}  // namespace TideWalk

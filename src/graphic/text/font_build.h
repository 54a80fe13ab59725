// The writer of bitmap fonts: rasterises characters of an installed font into FONTDATF glyph
// tables and DDS page textures, the members that font archives hold (font.h). The asset
// generator, the tests and the fuzz seeds build their fonts here.
//
// Layout of a written font:
// - Each character is drawn at `supersampling` times the line height and box-filtered down
//   (the same raster and filter as the run-time glyphs, src/platform/glyph). Its metrics come
//   from the ink actually drawn: left bearing (clamped to 0, the advance kept), ink width, right
//   spacing = advance - left - width.
// - Box height = line height; box width = the widest left + width. Cells are the box plus one
//   empty texel on each side (insets 1), so linear filtering never reads a neighbour's ink. The
//   ink of a glyph lies at cell x = 1 + left, cell y = 1 + its row in the line.
// - Pages are RGBA8 (white; alpha is the ink), 512 texels wide and as tall as needed (a power of
//   two, at most 512); records are sorted by code, glyph index = position.
// - Control units (0xF800-0xF8FF), units below 0x20 and lone surrogates get no glyph.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gumo {

struct FontBuildOptions {
  int lineHeight = 32;   // pixels (box height)
  int strokeWidth = 0;   // outline width in supersampled pixels (0: a one-pixel pen)
  int supersampling = 4;
  std::string family = "MS PGothic";
  std::string lang = "ja";
};

// Members of one font: its glyph table, then its page textures. False with a reason when the
// face cannot be found or opened, a size is out of range (line height 4-96), or a glyph does
// not fit the 8-bit metrics.
bool RasteriseFont(const std::vector<char16_t>& codes, const FontBuildOptions& options,
                   std::vector<std::vector<uint8_t>>* members, std::string* error);

// ASCII 0x20-0x7E plus every character unit of the given messages (control codes and their
// operands skipped), sorted and without repeats.
std::vector<char16_t> CollectFontCharacters(const std::vector<const char16_t*>& messages);

}  // namespace gumo

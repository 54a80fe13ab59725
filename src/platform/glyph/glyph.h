// Glyph rasteriser: characters of an installed font drawn into coverage rasters, in place of the
// GDI glyph paths the game's run-time font and its font generator need.
//
// Rules of this layer:
// - Faces are found through fontconfig by family name and language. The program carries its own
//   aliases for the platform font names the game asks for ("MS PGothic" -> IPA P Gothic,
//   "MS Gothic" -> IPA Gothic), so the answer does not depend on the machine's alias files; a
//   family that is not installed falls back to fontconfig's best match for the language.
// - A face is opened at a cell height in pixels and laid out as a GDI font of that height: the
//   cell is the font's Windows ascent plus descent scaled to the height, the baseline lies at the
//   ascent below the cell top, and a character drawn at (x, y) has its cell's top-left there.
// - Ink is the character's inside plus an outline stroked along its contour (FreeType's stroker).
//   The outline is `strokeWidth` pixels wide; 0 means the one-pixel pen of a zero-width GDI pen.
// - Coverage rasters hold 8-bit ink (0 none, 255 full), row-major, top row first; drawing takes
//   the maximum with what is there and clips at the raster's edges.
// - `BoxFilterGlyph` turns a square raster into the white RGBA8 glyph image the game's textures
//   hold (see its contract). It is pure and shared by the run-time glyph cache and the generator.
// - A `Face` serialises its own calls (one lock per face); different faces run in parallel. Only
//   this folder includes or links FreeType and fontconfig.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gumo::glyph {

struct FaceInfo {
  std::string file;    // font file path
  int index = 0;       // face index inside the file
  std::string family;  // the face's own family name (for logs and tests)
};

// Resolves a family for a language ("ja", "en", ...; null or empty: any). False when fontconfig
// names no font file at all (no fonts installed).
bool ResolveFace(const char* family, const char* lang, FaceInfo* out);

// GDI-style character widths in whole pixels: a = left bearing, b = ink width, c = right
// spacing; a + b + c is the advance.
struct CharWidths {
  int a = 0, b = 0, c = 0;
};

class Face {
 public:
  // Opens the face at the cell height (1..4096 pixels). Null with a reason on failure.
  static std::unique_ptr<Face> Open(const FaceInfo& info, int cellHeight, std::string* error);
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  int CellHeight() const { return cellHeight_; }
  // Baseline row, counted from the cell top.
  int Ascent() const { return ascent_; }
  const std::string& Family() const { return family_; }

  // True when the font maps the code point to a glyph of its own (not the missing-glyph box).
  bool HasGlyph(char32_t code) const;
  // Widths of the character; false for a code point the face cannot load.
  bool GetWidths(char32_t code, CharWidths* out) const;
  // Draws the character's ink with its cell's top-left at (x, y). False when the face cannot
  // load it (nothing drawn). A character without ink (a space) draws nothing and is true.
  bool Draw(char32_t code, int strokeWidth, uint8_t* raster, int width, int height, int x,
            int y) const;

 private:
  struct Impl;
  Face() = default;
  std::unique_ptr<Impl> impl_;
  int cellHeight_ = 0;
  int ascent_ = 0;
  std::string family_;
};

// Box filter of a coverage raster of (width * factor) x (height * factor) pixels into a
// width x height RGBA8 image (`width * height * 4` bytes). Per texel, with the integer mean m of (255 - ink) over its
// factor x factor block and coverage = 255 - m: coverage below 255 gives white with alpha
// floor(255 x coverage / 256); a fully covered texel gives 254 in every channel (the ink's own
// colour through the same scale).
void BoxFilterGlyph(const uint8_t* raster, int width, int height, int factor, uint8_t* rgba);

// A run-time glyph: the character drawn in a cell of size x supersampling pixels (its top-left
// at the raster's origin) and box-filtered to size x size; the advance is the GDI advance at the
// supersampled height divided by the supersampling, truncated.
struct GlyphImage {
  int size = 0;
  int advance = 0;
  std::vector<uint8_t> rgba;
};
// `face` must be open at size x supersampling. False when the face cannot load the character;
// the image is then empty (fully transparent) with advance 0.
bool RenderGlyphImage(const Face& face, char32_t code, int strokeWidth, int supersampling,
                      GlyphImage* out);

}  // namespace gumo::glyph

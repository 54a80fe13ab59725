// The shared run-time glyph font: glyphs of characters only known at run time (player names,
// notices) drawn from the installed font, kept in one global cache and drawn glyph by glyph.
//
// Contract for users (system text overlays, name displays):
// - Each character is drawn once at 128 pixels in the face that stands for "MS PGothic" (Japanese),
//   with its outline pen, box-filtered 4 x 4 into a 32 x 32 white texture (src/platform/glyph)
//   and kept with its advance (in pixels of the 32-pixel design size).
// - The cache holds 512 glyphs. The glyphs of the first caching that adds any stay for the
//   program's life (below the kept mark); later ones are temporary until
//   ReleaseSharedGlyphsAboveMark. A full cache takes no more glyphs: characters that find no
//   room are not drawn (a long run-time text never overflows it).
// - Caching a character already cached (from the mark, or from 0 with searchAll) adds nothing.
// - Callers cache under the renderer lock (Graphic::Lock), because the loading-screen thread may
//   draw while the main thread loads; drawing and caching run on the drawing thread.
// - ResSharedFont stands for the cache where a font object is needed (MessageManager with a null
//   font path); it has no bitmap fonts, so a text writer using it draws nothing.
#pragma once
#include <cstdint>

#include "src/graphic/text/font.h"

namespace gumo {

class ResSharedFont : public ResArchiveFont {
 public:
  static ResSharedFont& GetInstance();

 private:
  ResSharedFont() : ResArchiveFont(nullptr) {}
};

constexpr uint32_t kSharedGlyphCapacity = 512;
constexpr int kSharedGlyphSize = 32;

// Caches the characters of the text (up to its 0) that have no glyph yet.
void CacheSharedFontGlyphs(ResSharedFont* font, const char16_t* text, bool searchAll);
// Drops the temporary glyphs (from the kept mark up).
void ReleaseSharedGlyphsAboveMark();
// Drops every glyph and the mark (program shutdown, tests).
void ReleaseAllSharedGlyphs();
// (Advance of the last glyph with the code from the mark + extra) x size / 32 x scale; a code not
// cached gives extra x size / 32 x scale.
float GetSharedGlyphAdvance(ResSharedFont* font, uint16_t code, float size, float scale, float extra);
// Draws a text from the cache at (x, y) (pixels, y down): glyph quads of width x height x scale,
// advancing by (advance + extra) x width / 32 x scale along the rotation (radians); colour
// channels 0..1; alignment 0 left, 1 centred, 2 right on x. Characters not cached are skipped.
void DrawSharedFontText(ResSharedFont* font, float x, float y, float z, float width, float height,
                        const char16_t* text, float rotation, float scaleX, float scaleY, float red,
                        float green, float blue, float alpha, float extra, bool searchAll,
                        int alignment);

// Where DrawSharedFontText with the same arguments puts its glyph quads (their union, unrotated);
// false when no character of the text is cached.
bool SharedFontTextBounds(float x, float y, float width, float height, const char16_t* text, float scaleX,
                          float scaleY, float extra, bool searchAll, int alignment, float* left, float* top,
                          float* right, float* bottom);

// The cache, read back (tests, benchmarks).
uint32_t SharedGlyphCount();
uint32_t SharedGlyphMark();
uint16_t SharedGlyphCode(uint32_t index);
uint32_t SharedGlyphAdvance(uint32_t index);
ResTex* SharedGlyphTexture(uint32_t index);

}  // namespace gumo

// Glyph rasteriser over FreeType (outlines, stroker) and fontconfig (face lookup).
#include "src/platform/glyph/glyph.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace gumo::glyph {

namespace {

// The platform font names the game asks for, and the installed families that stand for them.
constexpr const char* kAliases =
    "<?xml version=\"1.0\"?>"
    "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">"
    "<fontconfig>"
    "<alias binding=\"same\"><family>MS PGothic</family>"
    "<prefer><family>IPAPGothic</family><family>IPA Pゴシック</family></prefer></alias>"
    "<alias binding=\"same\"><family>MS Gothic</family>"
    "<prefer><family>IPAGothic</family><family>IPAゴシック</family></prefer></alias>"
    "</fontconfig>";

// The system configuration plus the aliases above, built once.
class FontConfig {
 public:
  // The function-local static builds the configuration on the first call, once even when several
  // threads arrive together.
  static FontConfig& Get() {
    static FontConfig c;
    return c;
  }
  FcConfig* config() const { return config_; }
  std::mutex& lock() { return lock_; }

 private:
  FontConfig() {
    // May yield null; ResolveFace tests config() and then reports failure.
    config_ = FcInitLoadConfigAndFonts();
    if (config_) {
      // Must come after the system configuration is loaded, since it adds to that object. FcFalse
      // keeps fontconfig from complaining if the text cannot be parsed.
      FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kAliases), FcFalse);
    }
  }
  ~FontConfig() {
    if (config_) FcConfigDestroy(config_);
  }
  FcConfig* config_ = nullptr;
  std::mutex lock_;
};

// FreeType measures in 64ths of a pixel: 96 is 1.5 and rounds to 2. Halves round away from zero.
int RoundTo26(FT_Pos v) { return static_cast<int>(std::lround(static_cast<double>(v) / 64.0)); }

// Copies an 8-bit grey bitmap into the raster at (x, y), taking the maximum.
void BlitMax(const FT_Bitmap& bm, uint8_t* raster, int width, int height, int x, int y) {
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
  for (unsigned r = 0; r < bm.rows; ++r) {
    int ty = y + static_cast<int>(r);
    // Glyphs may reach outside the raster on any side, so rows and columns are clipped one by one.
    if (ty < 0 || ty >= height) continue;
    // The step between rows is the pitch, which can differ from the width because of padding.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    for (unsigned c = 0; c < bm.width; ++c) {
      int tx = x + static_cast<int>(c);
      if (tx < 0 || tx >= width) continue;
      uint8_t v;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        // One bit per pixel, the leftmost in the high bit: column 10 is bit 0x20 of byte 1.
        v = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      } else {
        v = row[c];
      }
      uint8_t& dst = raster[static_cast<size_t>(ty) * width + tx];
      // The maximum lets a stroke and its fill overlap without either darkening the other, in
      // whichever order they are drawn.
      if (v > dst) dst = v;
    }
  }
}

// Renders an outline glyph (consumed) and blits it with its origin at (ox, baseline).
void RenderGlyph(FT_Glyph glyph, uint8_t* raster, int width, int height, int ox, int baseline) {
  // The last argument makes FreeType free the outline and put the bitmap in its place on success;
  // on failure the outline stays. Either way glyph is the one object left to free below.
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
    auto* bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    // top counts upward from the baseline while raster rows count downward, hence the subtraction.
    BlitMax(bg->bitmap, raster, width, height, ox + bg->left, baseline - bg->top);
  }
  FT_Done_Glyph(glyph);
}

}  // namespace

// Asks fontconfig for the closest installed font and copies its file, index and family to out. The
// match need not be the family asked for, so a caller who cares must compare the returned family.
// An empty or null family or language is left out of the request.
bool ResolveFace(const char* family, const char* lang, FaceInfo* out) {
  FontConfig& fc = FontConfig::Get();
  if (!fc.config() || !out) return false;
  // Serialises the work on the shared configuration between threads.
  std::lock_guard<std::mutex> hold(fc.lock());
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  if (family && *family) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (lang && *lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  // Both substitutions must run before the match: this one applies the configuration's rules,
  // including the aliases above, and the next fills in defaults.
  FcConfigSubstitute(fc.config(), pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fc.config(), pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    // The strings belong to the match pattern, so they are copied before it is destroyed.
    out->file = reinterpret_cast<const char*>(file);
    int index = 0;
    out->index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    FcChar8* fam = nullptr;
    out->family = FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam
                      ? reinterpret_cast<const char*>(fam)
                      : std::string();
    ok = true;
  }
  FcPatternDestroy(match);
  return ok;
}

struct Face::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Stroker stroker = nullptr;
  // Guards the face's single glyph slot, which each Load overwrites, and the stroker; mutable so
  // that the const methods can take it.
  mutable std::mutex lock;

  // The stroker and the face belong to the library, so it goes last. The null tests let a partly
  // built object from a failed Open be destroyed.
  ~Impl() {
    if (stroker) FT_Stroker_Done(stroker);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // Loads the character's outline; false when the face cannot.
  bool Load(char32_t code) const {
    // An unmapped character gives index 0, the font's missing-glyph shape, which usually loads
    // well; HasGlyph is the way to tell the two apart.
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Without hinting and embedded bitmaps the result is a plain scaled outline, which the stroker
    // can work on.
    return FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
  }
};

// Opens the face and sizes it so that ascent plus descent fill cellHeight pixels. Every early
// return drops the half-built face, whose Impl frees what was opened so far.
std::unique_ptr<Face> Face::Open(const FaceInfo& info, int cellHeight, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Face> {
    if (error) *error = why;
    return nullptr;
  };
  if (cellHeight < 1 || cellHeight > 4096) return fail("cell height out of range");
  std::unique_ptr<Face> f(new Face());
  f->impl_ = std::make_unique<Impl>();
  Impl& m = *f->impl_;
  if (FT_Init_FreeType(&m.library) != 0) return fail("FreeType did not start");
  if (FT_New_Face(m.library, info.file.c_str(), info.index, &m.face) != 0)
    return fail("cannot open font \"" + info.file + "\"");
  if (!FT_IS_SCALABLE(m.face)) return fail("font \"" + info.file + "\" has no outlines");
  // The cell is the Windows ascent plus descent, as a GDI font of this height lays it out.
  double ascent = m.face->ascender, descent = -m.face->descender;
  // The table is absent in some fonts, and its two values may be 0; the face's own metrics then
  // stay in use.
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m.face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascent = os2->usWinAscent;
      descent = os2->usWinDescent;
    }
  }
  if (ascent + descent <= 0) return fail("font \"" + info.file + "\" has no vertical metrics");
  // For 1000 units per em, ascent 900, descent 300 and a cell of 24, the scale is 0.02, the em 20
  // pixels and the ascent 18.
  const double scale = cellHeight / (ascent + descent);
  const double ppem = scale * m.face->units_per_EM;
  // The size is in 64ths of a point, and at 72 dpi a point is one pixel, so ppem passes straight
  // through.
  if (FT_Set_Char_Size(m.face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64.0)), 72, 72) != 0)
    return fail("cannot size font \"" + info.file + "\"");
  if (FT_Stroker_New(m.library, &m.stroker) != 0) return fail("FreeType stroker did not start");
  f->cellHeight_ = cellHeight;
  f->ascent_ = static_cast<int>(std::lround(ascent * scale));
  f->family_ = m.face->family_name ? m.face->family_name : "";
  return f;
}

// Defined here, where Impl is complete, so that its destructor can run.
Face::~Face() = default;

bool Face::HasGlyph(char32_t code) const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return FT_Get_Char_Index(impl_->face, code) != 0;
}

bool Face::GetWidths(char32_t code, CharWidths* out) const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  if (!impl_->Load(code)) return false;
  const FT_Glyph_Metrics& gm = impl_->face->glyph->metrics;
  out->a = RoundTo26(gm.horiBearingX);
  out->b = RoundTo26(gm.width);
  // Taken as the remainder, so a + b + c is exactly the rounded advance. Bearing 1.4, width 10.4
  // and advance 13 give 1, 10 and 2.
  out->c = RoundTo26(gm.horiAdvance) - out->a - out->b;
  return true;
}

// Draws the stroked contour and the filled shape into the raster, merged by maximum; the raster is
// not cleared first. The point (x, y) is the top left of the cell, not the baseline.
bool Face::Draw(char32_t code, int strokeWidth, uint8_t* raster, int width, int height, int x,
                int y) const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  Impl& m = *impl_;
  if (!raster || width <= 0 || height <= 0 || !m.Load(code)) return false;
  FT_Glyph fill = nullptr;
  if (FT_Get_Glyph(m.face->glyph, &fill) != 0) return false;
  const int baseline = y + ascent_;
  // A blank character such as a space has no points: the stroke is skipped and the call still
  // succeeds.
  if (fill->format == FT_GLYPH_FORMAT_OUTLINE &&
      reinterpret_cast<FT_OutlineGlyph>(fill)->outline.n_points > 0) {
    // The outline: a pen of strokeWidth pixels (at least one) centred on the contour.
    FT_Glyph stroke = nullptr;
    // The stroker replaces the glyph it is given, so it works on a copy and the fill survives for
    // its own pass.
    if (FT_Glyph_Copy(fill, &stroke) == 0) {
      // The radius is half the pen in 64ths of a pixel, hence 32 per pixel of width: a width of 4
      // gives 128, a radius of 2 pixels.
      FT_Stroker_Set(m.stroker, static_cast<FT_Fixed>(std::max(1, strokeWidth)) * 32,
                     FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
      if (FT_Glyph_Stroke(&stroke, m.stroker, 1) == 0) {
        RenderGlyph(stroke, raster, width, height, x, baseline);
      } else {
        // On failure the copy is still ours to free; on success RenderGlyph has consumed it.
        FT_Done_Glyph(stroke);
      }
    }
  }
  RenderGlyph(fill, raster, width, height, x, baseline);
  return true;
}

// Shrinks the raster by averaging each factor by factor square into one white pixel with the
// coverage as alpha. The raster must hold height * factor rows of width * factor bytes, and factor
// must be at least 1.
void BoxFilterGlyph(const uint8_t* raster, int width, int height, int factor, uint8_t* rgba) {
  const int src = width * factor;
  const int n = factor * factor;
  for (int ty = 0; ty < height; ++ty) {
    for (int tx = 0; tx < width; ++tx) {
      int blank = 0;
      for (int dy = 0; dy < factor; ++dy) {
        const uint8_t* row = raster + static_cast<size_t>(ty * factor + dy) * src + tx * factor;
        for (int dx = 0; dx < factor; ++dx) blank += 255 - row[dx];
      }
      // With factor 2 and the samples 255, 255, 0, 0, blank is 510, 510 / 4 is 127 and the
      // coverage 128, stored as alpha 127.
      const int coverage = 255 - blank / n;
      uint8_t* p = rgba + (static_cast<size_t>(ty) * width + tx) * 4;
      if (coverage < 255) {
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<uint8_t>(255 * coverage / 256);
      } else {
        // Full coverage writes 254 to all four channels, colour included, so a solid pixel is
        // slightly below white while partial ones keep 255.
        p[0] = p[1] = p[2] = p[3] = static_cast<uint8_t>(255 * 255 / 256);
      }
    }
  }
}

bool RenderGlyphImage(const Face& face, char32_t code, int strokeWidth, int supersampling,
                      GlyphImage* out) {
  const int ss = std::max(1, supersampling);
  const int src = face.CellHeight();
  out->size = src / ss;
  out->advance = 0;
  // Size and transparent pixels are set before the glyph is tried, so a failed call still leaves a
  // blank image with advance 0.
  out->rgba.assign(static_cast<size_t>(out->size) * out->size * 4, 0);
  std::vector<uint8_t> raster(static_cast<size_t>(src) * src, 0);
  CharWidths w;
  if (!face.GetWidths(code, &w) || !face.Draw(code, strokeWidth, raster.data(), src, src, 0, 0)) {
    return false;
  }
  // The sum is the advance in raster pixels; the division drops any fraction, so 50 at
  // supersampling 4 gives 12.
  out->advance = (w.a + w.b + w.c) / ss;
  BoxFilterGlyph(raster.data(), out->size, out->size, ss, out->rgba.data());
  return true;
}

}  // namespace gumo::glyph

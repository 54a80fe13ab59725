// Glyphs of text-cast fonts: laid out on their textures with the advance widths of the installed
// font (or in fixed cells) and painted from it, the same raster and filter as the game's run-time
// glyphs.
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "src/graphic/tidewalk/text.h"
#include "src/platform/glyph/glyph.h"
#include "src/system/core/text.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::uibuild {

namespace {

constexpr int kGap = 2;  // empty pixels between glyph cells, so filtering never reads a neighbour
// Glyphs are drawn this many times larger in both directions and then averaged down: a 16 pixel
// font is opened at height 64.
constexpr int kSupersampling = 4;

// The installed UI font at a cell height, opened once per height (null when no font is there).
const glyph::Face* InstalledFace(int cellHeight) {
  static bool resolved = false, found = false;
  static glyph::FaceInfo info;
  static std::map<int, std::unique_ptr<glyph::Face>> faces;
  if (!resolved) {
    // Set before the lookup, so a missing font is looked for only once.
    resolved = true;
    found = glyph::ResolveFace("MS PGothic", "ja", &info);
  }
  if (!found) return nullptr;
  auto it = faces.find(cellHeight);
  if (it == faces.end()) {
    std::string error;
    // Whatever Open gives is kept, a null face included, so a height that fails is not tried
    // again. Entries are never removed, which keeps the returned pointers valid.
    it = faces.emplace(cellHeight, glyph::Face::Open(info, cellHeight, &error)).first;
  }
  return it->second.get();
}

// Advance of a character at the supersampled height, or -1 when the installed font lacks it.
int InstalledAdvance(char16_t c, int pixelSize) {
  const glyph::Face* face = InstalledFace(pixelSize * kSupersampling);
  glyph::CharWidths w;
  // A space needs no glyph of its own, as it has no ink, but its widths must still be known.
  if (!face || (c != u' ' && !face->HasGlyph(c)) || !face->GetWidths(c, &w)) return -1;
  return w.a + w.b + w.c;
}

int GlyphWidth(const FontDesc& font, char16_t c) {
  // The fallback cell is half as wide for ASCII as for other characters: 12 and 24 at a pixel size
  // of 24.
  int fixed = c < 0x80 ? font.pixelSize / 2 : font.pixelSize;
  if (font.fixed) return fixed;
  int advance = InstalledAdvance(c, font.pixelSize);
  // The supersampled advance is rounded down, 45 giving 11, and never below one pixel, so no cell
  // is empty.
  return advance < 0 ? fixed : std::max(1, advance / kSupersampling);
}

// Draws every glyph of the font into its cell of the canvas (white, the ink as alpha).
void PaintGlyphs(const FontDesc& font, Canvas* canvas) {
  const glyph::Face* face = InstalledFace(font.pixelSize * kSupersampling);
  // Without the installed font the cells stay unpainted, though GlyphWidth has still laid them
  // out.
  if (!face) return;
  for (const FontDesc::Glyph& g : font.glyphs) {
    int w = g.width * kSupersampling, h = g.height * kSupersampling;
    std::vector<uint8_t> raster(size_t(w) * size_t(h), 0);
    int advance = InstalledAdvance(char16_t(g.codepoint), font.pixelSize);
    if (advance < 0) continue;
    // Fixed cells centre the character.
    face->Draw(char32_t(g.codepoint), 0, raster.data(), w, h, font.fixed ? (w - advance) / 2 : 0, 0);
    std::vector<uint8_t> rgba(size_t(g.width) * size_t(g.height) * 4);
    glyph::BoxFilterGlyph(raster.data(), g.width, g.height, kSupersampling, rgba.data());
    for (int y = 0; y < g.height; ++y) {
      int ty = g.y + y;
      if (ty < 0 || ty >= canvas->height) continue;
      for (int x = 0; x < g.width; ++x) {
        int tx = g.x + x;
        if (tx < 0 || tx >= canvas->width) continue;
        // Pixels are copied, not blended, so a cell also replaces what was painted beneath its
        // transparent parts.
        std::copy_n(&rgba[(size_t(y) * size_t(g.width) + size_t(x)) * 4], 4,
                    &canvas->rgba[(size_t(ty) * size_t(canvas->width) + size_t(tx)) * 4]);
      }
    }
  }
}

}  // namespace

bool RasterizeText(const std::u16string& text, int cellHeight, int* width, std::vector<uint8_t>* alpha) {
  const glyph::Face* face = InstalledFace(cellHeight * kSupersampling);
  if (!face || cellHeight <= 0) return false;
  std::vector<int> advances;
  int total = 0;
  for (char16_t c : text) {
    glyph::CharWidths w;
    // A character without widths does not move the pen. The advances are kept because the total is
    // needed to size the raster before anything is drawn.
    const int a = face->GetWidths(c, &w) ? w.a + w.b + w.c : 0;
    advances.push_back(a);
    total += a;
  }
  // Whole texels, with room for ink that reaches past the last advance.
  const int w = (total + kSupersampling - 1) / kSupersampling + 2;
  // A total advance of 41 samples gives 11 texels and, with the 2 spare ones, a width of 13.
  const int h = cellHeight;
  std::vector<uint8_t> raster(size_t(w) * kSupersampling * size_t(h) * kSupersampling, 0);
  // Starts one texel in, which leaves one of the two spare texels on each side.
  int pen = kSupersampling;
  for (size_t i = 0; i < text.size(); ++i) {
    face->Draw(char32_t(text[i]), 0, raster.data(), w * kSupersampling, h * kSupersampling, pen, 0);
    pen += advances[i];
  }
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  glyph::BoxFilterGlyph(raster.data(), w, h, kSupersampling, rgba.data());
  alpha->resize(size_t(w) * size_t(h));
  // Only the fourth byte of each pixel, the ink, is kept.
  for (size_t i = 0; i < alpha->size(); ++i) (*alpha)[i] = rgba[i * 4 + 3];
  *width = w;
  return true;
}

// Lays each font's glyphs out in rows on its texture and adds one crop per glyph to that texture.
// It needs the texture's size but paints nothing; PaintTextures does that from the stored cells.
bool ResolveFonts(ProjectDesc* project, std::string* error) {
  for (FontDesc& font : project->fonts) {
    // A font already laid out is skipped, or a second call would add its crops again.
    if (font.resolved) continue;
    TextureDesc* tex = nullptr;
    // The search does not stop at a match, so of several textures with the name the last one is
    // used.
    for (auto& list : project->textureLists)
      for (TextureDesc& t : list)
        if (t.name == font.texture) tex = &t;
    if (!tex || !tex->width || !tex->height) {
      if (error) *error = "font \"" + font.name + "\": texture \"" + font.texture + "\" is not declared with a size";
      return false;
    }
    // The space put in front gives every font a space glyph, whether or not its characters list
    // one.
    std::u16string chars = Utf8ToUtf16(" " + font.chars);
    std::set<char16_t> seen;
    font.glyphs.clear();
    int x = kGap, y = kGap, h = font.pixelSize;
    for (char16_t cp : chars) {
      // Control characters, line breaks among them, and repeated characters get no cell.
      if (cp < 0x20 || !seen.insert(cp).second) continue;
      std::string code = TideWalk::EncodeTextCastString(std::u16string(1, cp));
      // The encoder's "?" for anything but a question mark means the character has no code.
      if (code.empty() || (code == "?" && cp != u'?')) {
        if (error) *error = "font \"" + font.name + "\": character " + std::to_string(unsigned(cp)) + " has no text-cast code";
        return false;
      }
      int w = GlyphWidth(font, cp);
      // On a texture 64 wide, glyphs 24 wide go to x 2 and 28. The third would start at 54 and
      // need 80, so it wraps to x 2, with y moving from 2 to 28.
      if (x + w + kGap > tex->width) {
        x = kGap;
        y += h + kGap;
      }
      // Checked after the wrap: it catches a glyph too wide even for an empty row and a row that
      // would pass the bottom edge.
      if (w + 2 * kGap > tex->width || y + h + kGap > tex->height) {
        if (error) *error = "font \"" + font.name + "\": texture \"" + tex->name + "\" is too small for its glyphs";
        return false;
      }
      FontDesc::Glyph g;
      g.codepoint = cp;
      // Two-byte codes have the first byte on top: 0x82 and 0xA0 make 0x82A0.
      g.code = code.size() == 2 ? uint16_t(uint8_t(code[0]) << 8 | uint8_t(code[1])) : uint8_t(code[0]);
      g.x = x;
      g.y = y;
      g.width = w;
      g.height = h;
      // The index of the crop pushed next, so it must be taken before the push.
      g.crop = uint32_t(tex->crops.size());
      tex->crops.push_back({float(x) / tex->width, float(y) / tex->height, float(x + w) / tex->width,
                            float(y + h) / tex->height});
      font.glyphs.push_back(g);
      x += w + kGap;
    }
    font.resolved = true;
  }
  return true;
}

bool PaintTextures(const ProjectDesc& project, size_t list, std::vector<std::pair<std::string, Canvas>>* out,
                   std::string* error) {
  out->clear();
  // A list past the end is no error; it has nothing to paint.
  if (list >= project.textureLists.size()) return true;
  // The layout is done on a copy, since the project is const. All fonts are resolved here, so a
  // bad font in another list fails this call too.
  ProjectDesc resolved = project;
  if (!ResolveFonts(&resolved, error)) return false;
  for (const TextureDesc& t : resolved.textureLists[list]) {
    if (!t.width || !t.height) {
      if (error) *error = "texture \"" + t.name + "\" needs a size to be painted";
      return false;
    }
    Canvas c(t.width, t.height);
    // Paint steps run in their listed order and the glyphs go on top of them.
    for (const std::string& s : t.paint) {
      std::string e;
      if (!Paint(&c, s, &e)) {
        if (error) *error = "texture \"" + t.name + "\": " + e;
        return false;
      }
    }
    for (const FontDesc& font : resolved.fonts)
      if (font.texture == t.name) PaintGlyphs(font, &c);
    out->emplace_back(t.name, std::move(c));
  }
  return true;
}

}  // namespace gumo::uibuild

// Glyph layout of text-cast fonts on their textures.
#include <set>

#include "src/graphic/tidewalk/text.h"
#include "src/system/core/text.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::uibuild {

namespace {

constexpr int kGap = 2;  // empty pixels between glyph cells, so filtering never reads a neighbour

}  // namespace

bool ResolveFonts(ProjectDesc* project, const GlyphMeasure& measure, std::string* error) {
  for (FontDesc& font : project->fonts) {
    if (font.resolved) continue;
    TextureDesc* tex = nullptr;
    for (auto& list : project->textureLists)
      for (TextureDesc& t : list)
        if (t.name == font.texture) tex = &t;
    if (!tex || !tex->width || !tex->height) {
      if (error) *error = "font \"" + font.name + "\": texture \"" + font.texture + "\" is not declared with a size";
      return false;
    }
    std::u16string chars = Utf8ToUtf16(" " + font.chars);
    std::set<char16_t> seen;
    font.glyphs.clear();
    int x = kGap, y = kGap, h = font.pixelSize;
    for (char16_t cp : chars) {
      if (cp < 0x20 || !seen.insert(cp).second) continue;
      std::string code = TideWalk::EncodeTextCastString(std::u16string(1, cp));
      if (code.empty() || (code == "?" && cp != '?')) {
        if (error) *error = "font \"" + font.name + "\": character " + std::to_string(unsigned(cp)) + " has no text-cast code";
        return false;
      }
      int w = measure ? measure(cp, font.pixelSize) : (cp < 0x80 ? font.pixelSize / 2 : font.pixelSize);
      if (w < 1) w = 1;
      if (x + w + kGap > tex->width) {
        x = kGap;
        y += h + kGap;
      }
      if (w + 2 * kGap > tex->width || y + h + kGap > tex->height) {
        if (error) *error = "font \"" + font.name + "\": texture \"" + tex->name + "\" is too small for its glyphs";
        return false;
      }
      FontDesc::Glyph g;
      g.codepoint = cp;
      g.code = code.size() == 2 ? uint16_t(uint8_t(code[0]) << 8 | uint8_t(code[1])) : uint8_t(code[0]);
      g.x = x;
      g.y = y;
      g.width = w;
      g.height = h;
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

}  // namespace gumo::uibuild

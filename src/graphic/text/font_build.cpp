/*
 * Turns characters of an installed font into the members of one archive font: a glyph table, then
 * its page textures. RasteriseFont works in two passes. The first draws, filters and trims each
 * character to its ink; the second can start only when the widest glyph is known, because that
 * fixes the cell grid and page height into which the inks are copied. CollectFontCharacters makes
 * a code list from messages, but the rasteriser filters and sorts its input again. *members is not
 * touched before the last check has passed, so a failure leaves its old content.
 */
#include "src/graphic/text/font_build.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "src/graphic/dds.h"
#include "src/graphic/text/font_table.h"
#include "src/platform/glyph/glyph.h"
#include "src/system/text/mtx.h"

namespace gumo {

namespace {

constexpr int kPageWidth = 512;
constexpr int kMaxPageHeight = 512;

bool WantsGlyph(char16_t c) {
  return c >= 0x20 && !message::IsControlUnit(c) && !(c >= 0xD800 && c <= 0xDFFF);
}

// One rasterised character: metrics and its ink columns (RGBA, line height rows).
struct Rastered {
  char16_t code = 0;
  int left = 0, width = 0, right = 0;
  std::vector<uint8_t> ink;  // width x line height x 4
};

}  // namespace

std::vector<char16_t> CollectFontCharacters(const std::vector<const char16_t*>& messages) {
  std::vector<char16_t> out;
  for (char16_t c = 0x20; c < 0x7F; ++c) out.push_back(c);
  for (const char16_t* m : messages) {
    if (!m) continue;
    for (const char16_t* p = m; *p && *p != message::kCodeEnd; ++p) {
      if (message::IsControlUnit(*p)) {
        const int operands = message::ControlCodeOperands(*p);
        // Testing p[1] keeps a code whose operands are cut off from carrying the walk past the
        // terminating zero. p stops on the last operand and the loop's own increment leaves it.
        for (int k = 0; k < operands && p[1]; ++k) ++p;
        continue;
      }
      if (WantsGlyph(*p)) out.push_back(*p);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool RasteriseFont(const std::vector<char16_t>& codes, const FontBuildOptions& o,
                   std::vector<std::vector<uint8_t>>* members, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (o.lineHeight < 4 || o.lineHeight > 96) return fail("line height out of range (4-96)");
  if (o.supersampling < 1 || o.supersampling > 8) return fail("supersampling out of range (1-8)");
  if (o.strokeWidth < 0 || o.strokeWidth > 64) return fail("stroke width out of range (0-64)");
  glyph::FaceInfo info;
  if (!glyph::ResolveFace(o.family.c_str(), o.lang.c_str(), &info))
    return fail("no font installed for \"" + o.family + "\"");
  std::string why;
  std::unique_ptr<glyph::Face> face = glyph::Face::Open(info, o.lineHeight * o.supersampling, &why);
  if (!face) return fail(why);

  std::vector<char16_t> wanted;
  for (char16_t c : codes)
    if (WantsGlyph(c)) wanted.push_back(c);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

  const int ss = o.supersampling;
  const int h = o.lineHeight;
  const int pad = h;  // room for ink that reaches past the pen or the advance
  std::vector<Rastered> glyphs;
  for (char16_t code : wanted) {
    glyph::CharWidths w;
    // Skipped characters leave no gap in the numbering, because a glyph's index is its position in
    // `glyphs`, not in `wanted`.
    if (!face->GetWidths(code, &w)) continue;  // the face cannot load it: no glyph
    const int advance = static_cast<int>(std::lround(double(w.a + w.b + w.c) / ss));
    const int rw = std::max(1, advance) + 2 * pad;
    std::vector<uint8_t> raster(size_t(rw) * ss * h * ss, 0);
    face->Draw(code, o.strokeWidth, raster.data(), rw * ss, h * ss, pad * ss, 0);
    std::vector<uint8_t> rgba(size_t(rw) * h * 4);
    glyph::BoxFilterGlyph(raster.data(), rw, h, ss, rgba.data());
    // These start values mean that no ink was found. A space then keeps left 0 and width 0, and
    // its whole advance goes into `right`.
    int c0 = rw, c1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < rw; ++x)
        if (rgba[(size_t(y) * rw + x) * 4 + 3]) {
          c0 = std::min(c0, x);
          c1 = std::max(c1, x);
        }
    Rastered g;
    g.code = code;
    if (c1 >= c0) {
      // The pen stood at column `pad`, so with line height 32, ink in columns 34 to 49 and advance
      // 20 this gives left 2, width 16 and right 2. Ink that starts left of the pen is kept whole
      // but moved right to it.
      g.left = std::max(0, c0 - pad);
      g.width = c1 - c0 + 1;
      g.ink.resize(size_t(g.width) * h * 4);
      for (int y = 0; y < h; ++y)
        std::copy_n(&rgba[(size_t(y) * rw + c0) * 4], size_t(g.width) * 4,
                    &g.ink[size_t(y) * g.width * 4]);
    }
    g.right = std::max(0, advance - g.left - g.width);
    // The sum is the advance, which readers take as a signed byte: 128 would come back as -128.
    // The limit also keeps cells at 129 texels or less, so a page has at least three columns.
    if (g.width > 255 || g.left + g.width + g.right > 127)
      return fail("a glyph is too large for the font's 8-bit metrics");
    glyphs.push_back(std::move(g));
  }

  int boxW = 1;
  for (const Rastered& g : glyphs) boxW = std::max(boxW, g.left + g.width);
  const int cellW = boxW + 2, cellH = h + 2;
  const int cols = kPageWidth / cellW;
  const int n = static_cast<int>(glyphs.size());
  if (n > 0xFFFF) return fail("too many glyphs");
  // Example: box 30 x 32 gives cells of 32 x 34 and 16 columns; 100 glyphs need 7 rows, 238
  // texels, so the page is 256 high and holds 112 glyphs.
  const int rowsUsed = std::max(1, (n + cols - 1) / cols);
  int pageH = kMaxPageHeight;
  if (rowsUsed * cellH <= kMaxPageHeight) {
    pageH = 16;
    while (pageH < rowsUsed * cellH) pageH *= 2;
  }
  const int rows = pageH / cellH;
  const int perPage = cols * rows;
  const int pageCount = n ? (n + perPage - 1) / perPage : 0;

  FontTableInfo t;
  t.pageCount = static_cast<uint16_t>(pageCount);
  t.pageWidth = kPageWidth;
  t.pageHeight = static_cast<uint16_t>(pageH);
  t.columns = static_cast<uint16_t>(cols);
  t.rows = static_cast<uint16_t>(rows);
  t.boxWidth = static_cast<uint16_t>(boxW);
  t.boxHeight = static_cast<uint16_t>(h);
  t.cellWidth = static_cast<uint16_t>(cellW);
  t.cellHeight = static_cast<uint16_t>(cellH);

  std::vector<FontGlyphRecord> records;
  std::vector<std::vector<uint8_t>> pages(static_cast<size_t>(pageCount));
  for (auto& p : pages) {
    p.resize(size_t(kPageWidth) * pageH * 4);
    for (size_t i = 0; i < p.size(); i += 4) p[i] = p[i + 1] = p[i + 2] = 255, p[i + 3] = 0;
  }
  for (int i = 0; i < n; ++i) {
    const Rastered& g = glyphs[size_t(i)];
    FontGlyphRecord r;
    r.left = static_cast<int8_t>(g.left);
    r.width = static_cast<uint8_t>(g.width);
    r.right = static_cast<uint8_t>(g.right);
    r.code = g.code;
    r.index = static_cast<uint16_t>(i);
    records.push_back(r);
    // The reader finds the cell again from the index and the table's columns and rows, so this
    // split into page, column and row must stay the same as in FifParser::GetCell.
    std::vector<uint8_t>& page = pages[size_t(i / perPage)];
    const int cell = i % perPage;
    const int x0 = (cell % cols) * cellW + 1 + g.left;
    const int y0 = (cell / cols) * cellH + 1;
    for (int y = 0; y < h && g.width > 0; ++y)
      std::copy_n(&g.ink[size_t(y) * g.width * 4], size_t(g.width) * 4,
                  &page[(size_t(y0 + y) * kPageWidth + x0) * 4]);
  }
  members->clear();
  members->push_back(WriteFontTable(t, records));
  for (const auto& p : pages)
    members->push_back(WriteDds(kPageWidth, uint32_t(pageH), gpu::Format::RGBA8, {p}));
  return true;
}

}  // namespace gumo

/*
 * Turns a byte string into lines of textured glyph cells for an image cast. Layout walks the
 * string once to count glyphs and find the text's total height and origin, which sizes the cell
 * array. BuildGlyphCells walks it again with the same line-breaking rules and fills the cells in
 * world space, and Draw submits them. The two walks must stay in step, because the first one's
 * glyph count limits what the second builds. SetString restarts the sequence with another string,
 * while EncodeTextCastString produces strings in the encoding that NextTextChar reads.
 */
#include "src/graphic/tidewalk/text.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/image_cast.h"
#include "src/graphic/panel_probe.h"
#include "src/graphic/text_probe.h"

namespace TideWalk {

uint32_t NextTextChar(const uint8_t** p, bool* lineBreak) {
  const uint8_t* s = *p;
  *lineBreak = false;
  uint8_t b = s[0];
  // The pointer is not advanced at the terminator, so calling again returns 0 again.
  if (b == 0) return 0;
  if (b == 13 && s[1] == 10) {
    *lineBreak = true;
    *p = s + 2;
    // A lone 10 returns the same code, so callers have to test lineBreak and not the value.
    return 10;
  }
  // Flipping bit 5 joins the two lead-byte ranges into one: 0x81-0x9F becomes 0xA1-0xBF and
  // 0xE0-0xF5 becomes 0xC0-0xD5. One-byte codes such as 0xB1 (giving 0x91) fall outside.
  uint8_t x = b ^ 0x20;
  // A lead byte directly before the terminator is returned as a one-byte character, so the walk
  // cannot step over the end of the string.
  if (x >= 0xA1 && x <= 0xD5 && s[1] != 0) {
    *p = s + 2;
    return uint32_t(b) << 8 | s[1];
  }
  *p = s + 1;
  return b;
}

std::string EncodeTextCastString(const std::u16string& text) {
  std::string out;
  // If the converter cannot be opened, ASCII and line feeds still come through and every other
  // character becomes '?'.
  iconv_t cd = iconv_open("CP932", "UTF-16LE");
  for (char16_t u : text) {
    if (u == u'\n') {
      out += "\r\n";
      continue;
    }
    if (u < 0x80) {
      out += char(u);
      continue;
    }
    // The bytes are split by hand in little-endian order to match UTF-16LE on any host. Each
    // 16-bit unit is converted alone, so a surrogate pair yields two '?'.
    char in[2] = {char(u & 0xFF), char(u >> 8)}, buf[4];
    char* ip = in;
    char* op = buf;
    size_t inLeft = 2, outLeft = sizeof buf;
    bool ok = cd != iconv_t(-1) && iconv(cd, &ip, &inLeft, &op, &outLeft) != size_t(-1) && inLeft == 0;
    // Resets the converter so that a failed character cannot affect the next one.
    if (cd != iconv_t(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (ok) out.append(buf, size_t(op - buf));
    else out += '?';
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  return out;
}

// Layout has to run first because it sets glyphCount_. It reads the owner's type data and cast, so
// both must already be usable. Neither data nor owner is owned here.
Text::Text(const TextData* data, ImageCast* owner) : data_(data), owner_(owner) {
  Layout();
  AllocateCells(glyphCount_);
}

Text::~Text() {
  FreeCells();
  Free(runString_);
}

// A string set at run time hides the default one even when it is empty. The result is null when
// there is neither.
const char* Text::ShownString() const {
  if (runString_) return runString_;
  return data_->hasString ? data_->string.c_str() : nullptr;
}

bool Text::GlyphRefSize(const GlyphRef& g, float* w, float* h) const {
  *w = *h = 0;
  const TextureListRecord* list = owner_->Owner()->GetTextureListRecord(g.list);
  if (!list || g.texture >= list->textures.size()) return false;
  const TextureRecord& tex = list->textures[g.texture];
  if (g.crop >= tex.crops.size()) return false;
  // Crop edges are fractions of the texture: 0.25 to 0.5 of a 256 pixel wide texture is 64 pixels.
  const TextureRecord::Crop& c = tex.crops[g.crop];
  *w = (c.right - c.left) * float(tex.width);
  *h = (c.bottom - c.top) * float(tex.height);
  return true;
}

// The first entry with the code decides; a later duplicate is not tried even if the first one's
// texture or crop is missing. On success ref points into the font table, otherwise it is null.
bool Text::GlyphSize(uint32_t code, float* w, float* h, const GlyphRef** ref) const {
  *w = *h = 0;
  *ref = nullptr;
  for (const GlyphRef& g : data_->glyphs) {
    if (g.code != code) continue;
    if (!GlyphRefSize(g, w, h)) return false;
    *ref = &g;
    return true;
  }
  return false;
}

// Works in the image's own units, before the fit scale, and stores no glyph positions. lineCount_
// goes up when a line ends by a break or a wrap, so text on a single line leaves it at 0.
void Text::Layout() {
  const ImageTypeData& td = owner_->TypeData();
  const TextData& d = *data_;
  availableWidth_ = td.width - float(d.margin[0]) - float(d.margin[1]);
  availableHeight_ = td.height - float(d.margin[2]) - float(d.margin[3]);
  lineCount_ = glyphCount_ = 0;
  const bool tallest = d.flags & 2;
  const float initialLine = tallest ? 0.0f : float(d.lineHeight);
  float total = 0, lineWidth = 0, lineHeight = initialLine;
  uint32_t inLine = 0;
  const char* shown = ShownString();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(shown ? shown : "");
  while (*p) {
    const uint8_t* at = p;
    bool lineBreak;
    uint32_t code = NextTextChar(&p, &lineBreak);
    if (lineBreak) {
      ++lineCount_;
      total += lineHeight;
      lineHeight = initialLine;
      lineWidth = 0;
      inLine = 0;
      continue;
    }
    float gw, gh;
    const GlyphRef* ref;
    GlyphSize(code, &gw, &gh, &ref);
    gh *= d.scale[1];
    float advance = d.scale[0] * gw;
    // The first glyph of a line skips the width test. Without that, a glyph wider than the box
    // would wrap forever, since wrapping moves back to the same character.
    if (inLine > 0) {
      advance += float(d.spacing) * d.scale[0];
      // The small tolerance keeps an exact fit on the line despite rounding. With width 100,
      // spacing 5 and glyphs 30 wide at scale 1, the line grows 30, 65, 100 and the third glyph
      // stays; a fourth would make 135 and wraps.
      if (lineWidth + advance - 0.00001f > availableWidth_) {
        // Without wrapping the whole walk ends here, so characters after a later line break are
        // dropped too.
        if (!(d.flags & 1)) break;
        ++lineCount_;
        total += lineHeight;
        lineHeight = initialLine;
        lineWidth = 0;
        inLine = 0;
        p = at;  // the same character starts the new line
        continue;
      }
    }
    ++glyphCount_;
    lineHeight = std::max(lineHeight, gh);
    lineWidth += advance;
    ++inLine;
  }
  // The loop adds a height only when a line ends, so the last line is added here.
  total += lineHeight;
  // Glyph sizes come from the texture lists, so without list 0 the result is not final. The
  // cleared flag stops Draw and makes BuildGlyphCells lay the text out again.
  if (owner_->Owner()->GetTextureListRecord(0) == nullptr) {
    laidOut_ = false;
    return;
  }
  originX_ = float(d.margin[0]);
  switch ((d.flags >> 4) & 3) {
    case 1: originY_ = availableHeight_ * 0.5f - total * 0.5f; break;
    case 2: originY_ = float(d.margin[2]) + availableHeight_ - total; break;
    default: originY_ = float(d.margin[2]); break;
  }
  laidOut_ = true;
}

// Replaces the array, so earlier cell contents are lost. If the allocation fails the array is null
// with capacity 0, which the build and draw paths both handle by doing nothing.
void Text::AllocateCells(uint32_t count) {
  FreeCells();
  if (count == 0) return;
  void* mem = Alloc(sizeof(Cell) * count);
  if (!mem) return;
  cells_ = static_cast<Cell*>(mem);
  for (uint32_t i = 0; i < count; ++i) new (&cells_[i]) Cell();
  cellCount_ = count;
}

void Text::FreeCells() {
  if (!cells_) return;
  // The cells were constructed by placement new in raw memory, so their destructors have to be
  // called by hand before the memory is released.
  for (uint32_t i = 0; i < cellCount_; ++i) cells_[i].~Cell();
  Free(cells_);
  cells_ = nullptr;
  cellCount_ = 0;
}

void Text::MarkChanged() {
  if (Transform* tr = owner_->Owner()->GetTransform()) tr->dirty |= kDirtyGeometry;
}

// The old copy is released before the new string is read, so the argument must not point into the
// string currently held. Null goes back to the default string and counts as success.
bool Text::SetString(const char* string) {
  Free(runString_);
  runString_ = nullptr;
  bool ok = true;
  if (string) {
    size_t n = strlen(string) + 1;
    runString_ = static_cast<char*>(Alloc(n));
    if (runString_) memcpy(runString_, string, n);
    else ok = false;
  }
  uint32_t old = glyphCount_;
  Layout();
  // The cell array only ever grows.
  if (glyphCount_ > old || !cells_) AllocateCells(std::max(glyphCount_, cellCount_));
  MarkChanged();
  // The cells still hold the previous string, or nothing, until the next build, so drawing is
  // blocked until then.
  owner_->Owner()->SetDrawable(false);
  return ok;
}

void Text::BuildGlyphCells(Transform* tr) {
  const char* shown = ShownString();
  if (!data_->hasFont || !shown || !*shown || !tr) return;
  Cast* cast = owner_->Owner();
  // Catches up on a layout that ran before the textures were present. The glyph count may differ
  // this time, so the capacity is checked again.
  if (!laidOut_) {
    if (!cast->GetTextureListRecord(0)) return;
    Layout();
    if (cellCount_ < glyphCount_) AllocateCells(glyphCount_);
  }
  const TextData& d = *data_;
  const ImageTypeData& td = owner_->TypeData();
  uint32_t colors[4];
  for (int i = 0; i < 4; ++i) colors[i] = ColorMultiply(tr->globalColor, td.vertexColors[i]);
  Vec2 fit = cast->FitScaleOf(tr);
  Vec2 pivot = Cast::GetPivotOffset(td.flags, td.width * fit.x, td.height * fit.y, {td.pivot[0], td.pivot[1]});
  float firstW = 0, firstH = 0;
  if (!d.glyphs.empty()) GlyphRefSize(d.glyphs[0], &firstW, &firstH);
  const bool wrap = d.flags & 1, tallest = d.flags & 2;
  // Glyph widths below carry the fit scale, so the limit and the spacing need it too for lines to
  // break where Layout broke them.
  const float availableWidth = availableWidth_ * fit.x;
  const float spacing = float(d.spacing) * d.scale[0] * fit.x;
  // Using the smaller count keeps writes inside the array, and writes nothing after a failed
  // allocation. It also ends unwrapped text where Layout stopped, as the width test below applies
  // only when wrapping.
  uint32_t count = std::min(glyphCount_, cellCount_);
  uint32_t built = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(shown);
  float penY = originY_;
  Vec3 origin = cast->LocalToWorld(tr, 0, 0);
  while (built < count && *p) {
    float penX = originX_, lineWidth = 0, lineHeight = 0;
    // Alignment needs the finished line's width, so the line is first built from the left and its
    // cells, starting at this index, are shifted afterwards.
    uint32_t firstCell = built, inLine = 0;
    while (built < count && *p) {
      const uint8_t* at = p;
      bool lineBreak;
      uint32_t code = NextTextChar(&p, &lineBreak);
      if (lineBreak) break;
      float gw, gh;
      const GlyphRef* ref;
      bool found = GlyphSize(code, &gw, &gh, &ref);
      Cell& cell = cells_[built];
      float w, h, x0, bottom;
      if (found) {
        w = gw * d.scale[0] * fit.x;
        h = gh * d.scale[1] * fit.y;
        if (inLine > 0 && wrap && lineWidth + w + spacing - 0.00001f > availableWidth) {
          p = at;
          break;
        }
        lineWidth += w + (inLine > 0 ? spacing : 0.0f);
        lineHeight = std::max(lineHeight, h);
        x0 = penX - pivot.x;
        bottom = lineHeight - pivot.y + penY;
        // No checks are needed here: GlyphSize succeeds only if the list, the texture and the crop
        // all exist.
        const TextureListRecord* list = cast->GetTextureListRecord(ref->list);
        const TextureRecord::Crop& c = list->textures[ref->texture].crops[ref->crop];
        const float crop[4] = {c.left, c.top, c.right, c.bottom};
        float uv[4][2];
        CropToVertexUV(crop, 0, uv);
        for (int i = 0; i < 4; ++i) cell.SetUV(0, i, uv[i][0], uv[i][1]);
        cell.layers[0].list = ref->list;
        cell.layers[0].texture = ref->texture;
      } else {
        // A missing glyph takes the size of the font's first glyph and draws without texture.
        w = firstW * d.scale[0] * fit.x;
        h = firstH * d.scale[1] * fit.y;
        x0 = penX - pivot.x;
        bottom = lineHeight - pivot.y + penY;
        for (int i = 0; i < 4; ++i) cell.SetUV(0, i, 0, 0);
        cell.ClearTexture(0);
      }
      ++inLine;
      const float local[4][2] = {{x0, bottom - h}, {x0, bottom}, {x0 + w, bottom - h}, {x0 + w, bottom}};
      for (int i = 0; i < 4; ++i) cell.SetPosition(i, cast->LocalToWorld(tr, local[i][0], local[i][1]));
      cell.flags = td.flags;
      for (int i = 0; i < 4; ++i) cell.SetVertexColor(i, colors[i]);
      cell.UpdateAlphaMask();
      cell.SetSubColor(tr->globalSubColor);
      ++built;
      penX += w + spacing;
    }
    float shift = 0;
    switch ((d.flags >> 2) & 3) {
      case 1: shift = availableWidth * 0.5f - lineWidth * 0.5f; break;
      case 2: shift = availableWidth - lineWidth; break;
      default: break;
    }
    if (shift != 0) {
      Vec3 s = cast->LocalToWorld(tr, shift, 0);
      // Subtracting the transformed origin removes the translation and leaves the shift as a
      // world-space vector, which can be added to positions already transformed.
      Vec3 v{s.x - origin.x, s.y - origin.y, s.z - origin.z};
      for (uint32_t k = firstCell; k < built; ++k)
        for (int i = 0; i < 4; ++i)
          cells_[k].SetPosition(i, {cells_[k].pos[i][0] + v.x, cells_[k].pos[i][1] + v.y, cells_[k].pos[i][2] + v.z});
    }
    // The line's height already holds the vertical scale and fit; like the fixed height and the
    // first glyph's height it is multiplied by them for the step to the next line.
    const float step = tallest ? (lineWidth == 0 ? firstH : lineHeight) : float(d.lineHeight);
    // In tallest-glyph mode a line without width, such as one holding only a break, steps by the
    // first glyph's height, so blank lines still take up room.
    penY += step * d.scale[1] * fit.y;
  }
}

void Text::Draw(DrawInterface* d, const std::vector<TextureList>* lists) const {
  if (!laidOut_ || !cells_) return;
  uint32_t n = std::min(glyphCount_, cellCount_);
  if (n == 0) return;
  if (gumo::GetTextDrawProbe().Active()) {
    std::u16string shown;
    // Bytes are widened one by one without decoding, so a two-byte character appears as two units
    // in the report.
    for (const char* c = ShownString(); c != nullptr && *c != 0; ++c) shown.push_back(static_cast<uint8_t>(*c));
    gumo::TextDrawBox box;
    box.owner = owner_->Owner()->GetScene();
    bool first = true;
    uint32_t alpha = 0;
    for (uint32_t k = 0; k < n; ++k) {
      // Cells with a zero alpha mask count neither for the box nor for the reported alpha, which
      // is the highest corner alpha among the others.
      if (cells_[k].alphaMask == 0) continue;
      for (uint32_t c : cells_[k].vertexColors) alpha = std::max(alpha, c >> 24);
      for (int i = 0; i < 4; ++i) {
        const float x = cells_[k].pos[i][0], y = cells_[k].pos[i][1];
        if (first) box.left = box.right = x, box.top = box.bottom = y, first = false;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
    }
    if (!first) gumo::PlaceProbeBox(&box.left, &box.top, &box.right, &box.bottom);
    box.alpha = float(alpha) / 255.0f * gumo::CurrentProbePlacement().alpha;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(ShownString());
    while (p != nullptr && *p != 0) {
      bool lineBreak = false;
      const uint32_t code = NextTextChar(&p, &lineBreak);
      float gw, gh;
      const GlyphRef* ref;
      // This walk covers the whole string, including characters that layout cut off, and lists a
      // missing code once per occurrence.
      if (!lineBreak && code != 0 && !GlyphSize(code, &gw, &gh, &ref)) box.missingGlyphs.push_back(code);
    }
    gumo::ReportDrawnText(gumo::TextDrawPath::kTextCast, shown, box);
  }
  if (owner_->Owner()->Is3D()) d->DrawCells3D(cells_, n, lists);
  else d->DrawCells2D(cells_, n, lists);
}

}  // namespace TideWalk

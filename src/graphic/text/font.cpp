/*
 * Loads bitmap fonts from an archive and answers glyph queries by character code. An archive holds
 * one or more fonts, each a table member followed by its page textures, and Load turns them into a
 * FontSet. Fonts opened on the same archive image share one set through LiveSets. A query walks
 * the set's fonts in order, reads the glyph's record and, for GetGlyph, resolves its page texture.
 */
#include "src/graphic/text/font.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/graphic/res_tex.h"
#include "src/system/core/log.h"
#include "src/system/file/archive.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"

namespace gumo {

namespace {
constexpr size_t kPathCapacity = 512;
}

// Uses the video memory address when there is a non-zero one, otherwise the object's own pointer
// if a device texture exists. Zero means there is nothing to draw from, and GetGlyph then leaves
// the glyph empty.
uint64_t TextureIdentity(const ResTex* tex) {
  if (!tex) return 0;
  if (const VramBlock* b = tex->Block()) {
    if (b->address) return b->address;
  }
  return tex->DeviceTexture() ? reinterpret_cast<uintptr_t>(tex) : 0;
}

ResArchiveFont::ResArchiveFont(TaskBase* owner) : ResFontBase(owner) {}

ResArchiveFont::~ResArchiveFont() = default;

// The parser may be reading its table in place, so the view is held for as long as the font
// exists.
ResArchiveFont::FifFont::~FifFont() { file::ArchiveEndView(view); }

// Keyed by the address of an archive's first member. The pointers are weak, so the map itself
// keeps no set alive.
std::map<const uint8_t*, std::weak_ptr<ResArchiveFont::FontSet>>& ResArchiveFont::LiveSets() {
  // Never destroyed: a font may outlive the other statics at exit.
  static auto* sets = new std::map<const uint8_t*, std::weak_ptr<FontSet>>;
  return *sets;
}

ResArchiveFont::FontSet::~FontSet() {
  // Dropped from the live sets before the fonts end their views of the image.
  if (!fonts.empty() && fonts[0]->view) LiveSets().erase(fonts[0]->view);
}

// Gives an empty list when nothing is loaded, which spares callers a null check on set_.
const std::vector<std::unique_ptr<ResArchiveFont::FifFont>>& ResArchiveFont::Fonts() const {
  static const std::vector<std::unique_ptr<FifFont>> none;
  return set_ ? set_->fonts : none;
}

void ResArchiveFont::Release() { set_.reset(); }

// True means the archive was opened, even if none of its tables could be parsed. A null or
// overlong path leaves the current fonts in place, while later failures leave none, since Release
// has already run.
bool ResArchiveFont::Load(const char* path, int mode) {
  if (!path) return false;
  const std::string local = file::LocalizeLanguageNamedPath(path, mode);
  if (local.size() >= kPathCapacity) return false;
  const char* dot = std::strrchr(local.c_str(), '.');
  const char* ext = dot ? dot : local.c_str();
  Release();
  if (std::strcmp(ext, ".fnt") == 0) return false;
  const uint32_t archive = file::ArchiveOpen(local.c_str(), mode, true);
  if (archive == file::kInvalidArchiveId) {
    log::Warn("font: cannot open \"%s\"", local.c_str());
    return false;
  }
  const uint32_t members = file::ArchiveMemberCount(archive);
  // An upper bound, assuming a table and at least one page per font. Six members made of one table
  // and five pages give a count of 3; the first font uses them all and the other two stay empty.
  const uint32_t count = members / 2;
  // An image another live font has read already: its fonts are taken as they are.
  uint32_t firstSize = 0;
  const uint8_t* first = count > 0 ? file::ArchiveViewMember(archive, 0, &firstSize) : nullptr;
  if (first) {
    auto& live = LiveSets();
    if (auto it = live.find(first); it != live.end()) {
      if (std::shared_ptr<FontSet> shared = it->second.lock()) {
        // The shared set holds its own view of this member, so the one just taken is surplus.
        file::ArchiveEndView(first);
        set_ = std::move(shared);
        file::ArchiveRelease(archive);
        return true;
      }
      live.erase(it);
    }
  }
  auto set = std::make_shared<FontSet>();
  std::vector<std::unique_ptr<FifFont>>& fonts = set->fonts;
  for (uint32_t f = 0; f < count; ++f) fonts.push_back(std::make_unique<FifFont>());
  // Page textures are built now even while texture building is deferred.
  const bool deferred = SetResTexDeferredBuild(false);
  uint32_t m = 0;
  for (uint32_t f = 0; f < count && m < members; ++f) {
    FifFont& font = *fonts[f];
    uint32_t size = 0;
    // The table is read in place in the archive's image when it can be, else copied.
    const uint8_t* table = f == 0 && first ? first : file::ArchiveViewMember(archive, m, &size);
    // For the first member the size came with the earlier view, and size is still 0 here.
    if (table && table == first) size = firstSize;
    if (table) {
      font.view = table;
    } else if (uint8_t* data = file::ArchiveReadMember(archive, m, &size)) {
      // The copy belongs to the font, so the buffer can be freed before the table is parsed.
      font.table.assign(data, data + size);
      file::FreeAssetBuffer(data);
      table = font.table.data();
    }
    ++m;  // a table that cannot be read or parsed consumes its own member only
    if (!table) continue;
    std::string why;
    if (!font.parser.Load(table, size, &why)) {
      log::Warn("font: \"%s\" font %u: %s", local.c_str(), f, why.c_str());
      continue;
    }
    const uint16_t pages = font.parser.Info().pageCount;
    // Moves m past the pages to the next table: with two pages after table 0, the next table is
    // member 3. Pages beyond the end of the archive are left out.
    for (uint16_t p = 0; p < pages && m < members; ++p, ++m) {
      // The result is stored even when it is null, so that page numbers keep matching their
      // members.
      font.pages.push_back(ResTex::FromArchive(archive, static_cast<int>(m), 3));
    }
  }
  SetResTexDeferredBuild(deferred);
  file::ArchiveRelease(archive);
  // Registered before the move below empties set. An archive whose first member was copied has no
  // address to share by and is not entered.
  if (first) LiveSets()[first] = set;
  set_ = std::move(set);
  return true;
}

uint16_t ResArchiveFont::PageCount(uint16_t font) const {
  return font < Fonts().size() ? static_cast<uint16_t>(Fonts()[font]->pages.size()) : 0;
}

int ResArchiveFont::GetLineHeight() const {
  // Only the first font is asked; the fixed height serves until its table is loaded.
  if (Fonts().empty() || !Fonts()[0]->parser.Loaded()) return 24;
  return Fonts()[0]->parser.Info().boxHeight;
}

int ResArchiveFont::GetCharWidth() const {
  if (Fonts().empty() || !Fonts()[0]->parser.Loaded()) return 12;
  return Fonts()[0]->parser.Info().boxWidth;
}

int ResArchiveFont::GetAdvance(uint16_t code) const {
  GlyphMetrics m;
  GetGlyphMetrics(&m, code);
  return m.advance;
}

const ResArchiveFont::FifFont* ResArchiveFont::FindFont(uint16_t code, const uint8_t** record,
                                                        uint16_t* index) const {
  // When several fonts hold the code, the earliest in the archive wins. The outputs are written
  // only on a hit.
  for (size_t f = 0; f < Fonts().size(); ++f) {
    if (const uint8_t* r = Fonts()[f]->parser.Find(code)) {
      *record = r;
      *index = static_cast<uint16_t>(f);
      return Fonts()[f].get();
    }
  }
  return nullptr;
}

void ResArchiveFont::GetGlyphMetrics(GlyphMetrics* out, uint16_t code) const {
  const uint8_t* record = nullptr;
  uint16_t index = 0;
  if (!FindFont(code, &record, &index)) {
    *out = GlyphMetrics{0, 12, 12};
    return;
  }
  const FontGlyphRecord g = FifParser::ReadRecord(record);
  out->left = g.left;
  out->width = g.width;
  // The sum is cut to 8 bits; left 1, width 10 and right 2 advance by 13.
  out->advance = static_cast<uint8_t>(g.left + g.width + g.right);
}

void ResArchiveFont::GetGlyph(FontGlyph* out, uint16_t code) {
  // Metrics are filled in first, so a glyph without a cell or texture still advances the text.
  GlyphMetrics m;
  GetGlyphMetrics(&m, code);
  FontGlyph g;  // the empty glyph
  g.left = m.left;
  g.width = m.width;
  g.advance = static_cast<int8_t>(m.advance);
  const uint8_t* record = nullptr;
  uint16_t index = 0;
  uint16_t page = 0, x = 0, y = 0;
  if (const FifFont* font = FindFont(code, &record, &index);
      font && font->parser.GetCell(record, &page, &x, &y)) {
    ResTex* tex = GetPageTexture(index, page);
    const uint64_t id = TextureIdentity(tex);
    if (id) {
      const FontTableInfo& info = font->parser.Info();
      g.texture = id;
      g.height = static_cast<uint8_t>(info.boxHeight);
      g.pageWidth = tex->Width();
      g.pageHeight = tex->Height();
      // A sum below zero is held at 0, since the cast to 16 bits would turn -2 into 65534.
      g.x = static_cast<uint16_t>(std::max(0, int{x} + g.left));
      g.y = y;
      g.format = tex->Format();
      g.page = page;
      // A cell smaller than its box (a malformed table) gets no inset.
      g.insetX = static_cast<uint8_t>(std::clamp((info.cellWidth - info.boxWidth) / 2, 0, 255));
      g.insetY = static_cast<uint8_t>(std::clamp((info.cellHeight - info.boxHeight) / 2, 0, 255));
      g.font = index;
      g.pageTexture = tex;
      // Pages can be shared with other fonts, so each lookup applies this font's own filter
      // setting again.
      tex->SetFilter(UsesLinearFilter() ? 1 : 0);
    }
  }
  *out = g;
}

// Looks the page up again by its indices in the current set instead of using the pointer stored in
// the glyph.
ResTex* ResArchiveFont::GetGlyphTexture(const FontGlyph& glyph) const {
  if (glyph.font == 0xFFFF || glyph.page == 0xFFFF) return nullptr;
  return GetPageTexture(glyph.font, glyph.page);
}

ResTex* ResArchiveFont::GetPageTexture(uint16_t font, uint16_t page) const {
  if (font >= Fonts().size() || page >= Fonts()[font]->pages.size()) return nullptr;
  return Fonts()[font]->pages[page].get();
}

}  // namespace gumo

// Bitmap fonts: the font interface every text drawer uses (ResFontBase), the glyph record handed
// to the text writer (FontGlyph), and the fonts read from font archives (ResArchiveFont).
//
// Contract for users (text writer, message boxes, menus):
// - A font archive is a NARC archive whose members are: the FONTDATF glyph table of font 0
//   (font_table.h), the page textures of font 0 (DDS, as many as its table says), the table of
//   font 1, its pages, and so on; the font count is members / 2. Archives are named
//   base + "_F" + font type + language part + ".narc", for example
//   "vosk/text/ingame/ingame_F1Japanese.narc"; the language part is localised on load. A name
//   ending in ".fnt" is refused. `RasteriseFont` (font_build.h) writes the members.
// - A character is looked up in the fonts in archive order; the first font that has it answers.
//   A character no font has measures {0, 12, 12} (left, width, advance) and draws nothing.
// - Line height = box height of font 0 (24 without fonts); char width = its box width (12).
// - Advances are 8-bit values that users read as signed.
// - Page textures are identified by their video-memory block address; glyphs of one page batch
//   together. A page without a block (all pools full) is identified by its own address.
// - Loading is synchronous (archive read whole, pages built at once even while texture building
//   is deferred). Main thread only.
// - Fonts read from one archive image are shared: a load of an archive whose image another live
//   ResArchiveFont already read takes that one's glyph tables and page textures (read-only) instead
//   of making its own. They live until the last font holding them drops them, which also keeps the
//   image in memory, so a shared set always matches the bytes it was read from.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "src/graphic/text/font_table.h"
#include "src/system/core/task.h"

namespace gumo {

class ResTex;

// Metrics of one character, in pixels of the font's design size.
struct GlyphMetrics {
  int8_t left = 0;
  uint8_t width = 12;
  uint8_t advance = 12;  // read as signed by its users
};

// Everything the text writer needs to draw one glyph.
struct FontGlyph {
  uint64_t texture = 0;  // identity of the page texture; 0 = nothing to draw
  int8_t left = 0;
  uint8_t width = 0;
  int8_t advance = 0;
  uint8_t height = 10;  // low byte of the box height
  uint16_t pageWidth = 256, pageHeight = 256;
  uint16_t x = 16, y = 16;  // texel position of the glyph in its page
  uint32_t format = 0;      // DXGI format of the page
  uint16_t page = 0xFFFF;   // 0xFFFF = no glyph
  uint8_t insetX = 0, insetY = 0;
  uint16_t font = 0xFFFF;  // 0xFFFF = no glyph
  ResTex* pageTexture = nullptr;
};

// The identity of a texture for batching: its block address, else the texture's own address
// when it has a device texture, else 0.
uint64_t TextureIdentity(const ResTex* tex);

class ResFontBase : public TaskBase::WorkClass {
 public:
  explicit ResFontBase(TaskBase* owner) : TaskBase::WorkClass(owner) {}
  ~ResFontBase() override = default;

  // Loads a font file; false when nothing could be loaded.
  virtual bool Load(const char* path, int mode) = 0;
  virtual int GetLineHeight() const = 0;
  virtual int GetCharWidth() const = 0;
  virtual int GetAdvance(uint16_t code) const = 0;
  virtual int GetGlyphHeight() const = 0;
  virtual bool IsLoaded() const = 0;
  virtual bool IsReady() const = 0;
  // Added to the pen's y at a line feed of the text writer (x its scale).
  virtual int GetLineAdvance() const = 0;
  virtual void GetGlyph(FontGlyph* out, uint16_t code) = 0;
  virtual void GetGlyphMetrics(GlyphMetrics* out, uint16_t code) const = 0;
  virtual ResTex* GetGlyphTexture(const FontGlyph& glyph) const = 0;
  // 0 for fonts whose glyphs the text writer draws.
  virtual int GetKind() const = 0;
  virtual uint64_t GetHandle() const = 0;
  virtual ResTex* GetPageTexture(uint16_t font, uint16_t page) const = 0;
  virtual bool UsesLinearFilter() const = 0;
};

class ResArchiveFont : public ResFontBase {
 public:
  // No fonts.
  explicit ResArchiveFont(TaskBase* owner = nullptr);
  ~ResArchiveFont() override;

  // Localises the path, refuses ".fnt", drops the fonts held so far and reads the archive.
  // True when the archive was read (fonts whose table is malformed stay empty).
  bool Load(const char* path, int mode) override;
  int GetLineHeight() const override;
  int GetCharWidth() const override;
  int GetAdvance(uint16_t code) const override;
  int GetGlyphHeight() const override { return GetLineHeight(); }
  bool IsLoaded() const override { return true; }
  bool IsReady() const override { return true; }
  int GetLineAdvance() const override { return 0; }
  void GetGlyph(FontGlyph* out, uint16_t code) override;
  void GetGlyphMetrics(GlyphMetrics* out, uint16_t code) const override;
  ResTex* GetGlyphTexture(const FontGlyph& glyph) const override;
  int GetKind() const override { return 0; }
  uint64_t GetHandle() const override { return 0; }
  ResTex* GetPageTexture(uint16_t font, uint16_t page) const override;
  bool UsesLinearFilter() const override { return IsLoaded() || IsReady(); }

  uint16_t FontCount() const { return static_cast<uint16_t>(Fonts().size()); }
  // Page count of a font (0 for a font without a usable table).
  uint16_t PageCount(uint16_t font) const;

 private:
  struct FifFont {
    FifFont() = default;
    FifFont(const FifFont&) = delete;
    FifFont& operator=(const FifFont&) = delete;
    ~FifFont();
    std::vector<uint8_t> table;      // a copy of the glyph table when no view could be had
    const uint8_t* view = nullptr;   // the glyph table in the archive's image (an archive view)
    FifParser parser;
    std::vector<std::unique_ptr<ResTex>> pages;
  };
  // The fonts of one archive image, shared by every ResArchiveFont that loaded it.
  struct FontSet {
    FontSet() = default;
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();
    std::vector<std::unique_ptr<FifFont>> fonts;
  };
  // The live sets by the place of their first glyph table in its archive's image.
  static std::map<const uint8_t*, std::weak_ptr<FontSet>>& LiveSets();
  void Release();
  // The font that has the code and its record, or null.
  const FifFont* FindFont(uint16_t code, const uint8_t** record, uint16_t* index) const;
  const std::vector<std::unique_ptr<FifFont>>& Fonts() const;

  std::shared_ptr<const FontSet> set_;
};

}  // namespace gumo

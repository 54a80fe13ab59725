// Glyph tables of the bitmap fonts ("FONTDATF"): the reader (FifParser) and the writer.
//
// Layout (little-endian; offsets from the start of the table):
//    0 "FONTDATF"         8 8 bytes unused     16 u32 glyph record count    20 4 bytes unused
//   24 u16 page count    26 u16 page width     28 u16 page height           30 4 bytes unused
//   34 u16 columns       36 u16 rows           38 u16 box width             40 u16 box height
//   42 u16 cell width    44 u16 cell height    46 10 bytes unused
//   56 glyph records, 16 bytes each:
//      0 i8 left bearing   4 u8 width   8 u8 right spacing   12 u16 code   14 u16 glyph index
//      (bytes 1-3, 5-7 and 9-11 unused)
// A glyph's advance is left + width + right (8 bits). Glyph index i lies on page
// i / (columns x rows); with r = i mod (columns x rows) its cell is column r mod columns, row
// r / columns, top-left texel (column x cell width, row x cell height). The glyph box sits centred
// in its cell: insets (cell - box) / 2, truncated.
//
// The table is outside input: Load checks the tag, that every record lies inside the table's
// bytes and that the page grid has columns and rows, and refuses the table otherwise (the font
// then has no glyphs). Lookups never read outside the checked bytes. A code present twice
// resolves to its first record.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gumo {

constexpr size_t kFontTableHeaderSize = 56;
constexpr size_t kFontGlyphRecordSize = 16;

struct FontTableInfo {
  uint32_t glyphCount = 0;
  uint16_t pageCount = 0;
  uint16_t pageWidth = 0, pageHeight = 0;
  uint16_t columns = 0, rows = 0;
  uint16_t boxWidth = 0, boxHeight = 0;
  uint16_t cellWidth = 0, cellHeight = 0;
};

struct FontGlyphRecord {
  int8_t left = 0;
  uint8_t width = 0;
  uint8_t right = 0;
  uint16_t code = 0;
  uint16_t index = 0;
};

// Builds a table; the glyph count is the number of records given.
std::vector<uint8_t> WriteFontTable(const FontTableInfo& info,
                                    const std::vector<FontGlyphRecord>& glyphs);

class FifParser {
 public:
  // Checks and indexes a table of `size` bytes (the bytes must outlive the parser's use).
  // False, with the reason in *error when given, for a null or malformed table.
  bool Load(const uint8_t* table, size_t size, std::string* error = nullptr);
  void Clear();
  bool Loaded() const { return table_ != nullptr; }
  const FontTableInfo& Info() const { return info_; }

  // The glyph record of a code, or null (no table, or the code is absent).
  const uint8_t* Find(uint16_t code) const;
  static FontGlyphRecord ReadRecord(const uint8_t* record);
  // Page and top-left texel of a record's cell. False for a null record, no table, a glyph
  // index at or beyond the record count, or a cell that lies beyond 16-bit texel positions.
  bool GetCell(const uint8_t* record, uint16_t* page, uint16_t* x, uint16_t* y) const;

 private:
  const uint8_t* table_ = nullptr;
  FontTableInfo info_;
  // 256 buckets by the low byte of the code: (code, record number) in table order.
  std::array<std::vector<std::pair<uint16_t, uint32_t>>, 256> buckets_;
};

}  // namespace gumo

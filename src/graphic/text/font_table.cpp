/*
 * Writes and reads the glyph table at fixed little-endian offsets. Load checks the header and the
 * extent of the records, then files each code under its low byte; Find searches that one bucket
 * and returns a pointer into the caller's table, which ReadRecord decodes and GetCell turns into a
 * page and texel position. The parser copies no record bytes, so the table must stay alive and
 * unchanged until Clear or the next Load.
 */
#include "src/graphic/text/font_table.h"

#include <cstring>

#include "src/system/core/bytes.h"

namespace gumo {

namespace {
constexpr char kTag[8] = {'F', 'O', 'N', 'T', 'D', 'A', 'T', 'F'};
}

std::vector<uint8_t> WriteFontTable(const FontTableInfo& info,
                                    const std::vector<FontGlyphRecord>& glyphs) {
  std::vector<uint8_t> t(kFontTableHeaderSize + glyphs.size() * kFontGlyphRecordSize, 0);
  std::memcpy(t.data(), kTag, sizeof kTag);
  // The count comes from the vector; info.glyphCount is ignored.
  bytes::PutLe32(&t[16], static_cast<uint32_t>(glyphs.size()));
  bytes::PutLe16(&t[24], info.pageCount);
  bytes::PutLe16(&t[26], info.pageWidth);
  bytes::PutLe16(&t[28], info.pageHeight);
  bytes::PutLe16(&t[34], info.columns);
  bytes::PutLe16(&t[36], info.rows);
  bytes::PutLe16(&t[38], info.boxWidth);
  bytes::PutLe16(&t[40], info.boxHeight);
  bytes::PutLe16(&t[42], info.cellWidth);
  bytes::PutLe16(&t[44], info.cellHeight);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    uint8_t* r = &t[kFontTableHeaderSize + i * kFontGlyphRecordSize];
    r[0] = static_cast<uint8_t>(glyphs[i].left);
    r[4] = glyphs[i].width;
    r[8] = glyphs[i].right;
    bytes::PutLe16(r + 12, glyphs[i].code);
    bytes::PutLe16(r + 14, glyphs[i].index);
  }
  return t;
}

void FifParser::Clear() {
  table_ = nullptr;
  info_ = FontTableInfo{};
  for (auto& b : buckets_) b.clear();
}

bool FifParser::Load(const uint8_t* table, size_t size, std::string* error) {
  // Clearing first means a refused table leaves the parser empty, not still answering from the
  // previous one.
  Clear();
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!table) return fail("no table");
  // The size test must come first: it guards the tag comparison, the header reads and the
  // subtraction in the record check below.
  if (size < kFontTableHeaderSize || std::memcmp(table, kTag, sizeof kTag) != 0)
    return fail("not a FONTDATF table");
  FontTableInfo info;
  info.glyphCount = bytes::Le32(table + 16);
  info.pageCount = bytes::Le16(table + 24);
  info.pageWidth = bytes::Le16(table + 26);
  info.pageHeight = bytes::Le16(table + 28);
  info.columns = bytes::Le16(table + 34);
  info.rows = bytes::Le16(table + 36);
  info.boxWidth = bytes::Le16(table + 38);
  info.boxHeight = bytes::Le16(table + 40);
  info.cellWidth = bytes::Le16(table + 42);
  info.cellHeight = bytes::Le16(table + 44);
  // The product needs 64 bits: 0x10000000 records of 16 bytes would wrap to 0 in 32 bits and pass.
  if (uint64_t{info.glyphCount} * kFontGlyphRecordSize > size - kFontTableHeaderSize)
    return fail("glyph records run past the end of the table");
  // GetCell divides by columns and by columns x rows.
  if (info.columns == 0 || info.rows == 0) return fail("the page grid has no cells");
  table_ = table;
  info_ = info;
  for (uint32_t i = 0; i < info.glyphCount; ++i) {
    const uint8_t* r = table + kFontTableHeaderSize + size_t{i} * kFontGlyphRecordSize;
    const uint16_t code = bytes::Le16(r + 12);
    auto& bucket = buckets_[code & 0xFF];
    bool present = false;
    // Codes such as 0x0041 and 0x0141 share a bucket, so the full code is compared.
    for (const auto& e : bucket) present = present || e.first == code;
    if (!present) bucket.emplace_back(code, i);
  }
  return true;
}

const uint8_t* FifParser::Find(uint16_t code) const {
  if (!table_) return nullptr;
  for (const auto& e : buckets_[code & 0xFF]) {
    if (e.first == code) return table_ + kFontTableHeaderSize + size_t{e.second} * kFontGlyphRecordSize;
  }
  return nullptr;
}

FontGlyphRecord FifParser::ReadRecord(const uint8_t* r) {
  FontGlyphRecord g;
  g.left = static_cast<int8_t>(r[0]);
  g.width = r[4];
  g.right = r[8];
  g.code = bytes::Le16(r + 12);
  g.index = bytes::Le16(r + 14);
  return g;
}

bool FifParser::GetCell(const uint8_t* record, uint16_t* page, uint16_t* x, uint16_t* y) const {
  if (!record || !table_) return false;
  const uint32_t index = bytes::Le16(record + 14);
  if (index >= info_.glyphCount) return false;
  // With 16 columns, 7 rows and cells of 32 x 34, index 130 lies on page 1 with remainder 18:
  // column 2, row 1, texel (64, 34).
  const uint32_t perPage = uint32_t{info_.columns} * info_.rows;
  const uint32_t r = index % perPage;
  const uint32_t px = (r % info_.columns) * uint32_t{info_.cellWidth};
  const uint32_t py = (r / info_.columns) * uint32_t{info_.cellHeight};
  if (px > 0xFFFF || py > 0xFFFF) return false;
  *page = static_cast<uint16_t>(index / perPage);
  *x = static_cast<uint16_t>(px);
  *y = static_cast<uint16_t>(py);
  return true;
}

}  // namespace gumo

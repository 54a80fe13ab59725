// Fuzz target: the FONTDATF glyph table reader, with a lookup and a cell of every record.
#include <cstddef>
#include <cstdint>

#include "src/graphic/text/font_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gumo::FifParser p;
  if (!p.Load(data, size)) return 0;
  for (uint32_t i = 0; i < p.Info().glyphCount; ++i) {
    const uint8_t* rec = data + gumo::kFontTableHeaderSize + size_t{i} * gumo::kFontGlyphRecordSize;
    const gumo::FontGlyphRecord g = gumo::FifParser::ReadRecord(rec);
    uint16_t page = 0, x = 0, y = 0;
    p.GetCell(p.Find(g.code), &page, &x, &y);
    p.GetCell(rec, &page, &x, &y);
  }
  return 0;
}

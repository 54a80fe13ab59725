/*
 * Handles chain patterns as a compact binary file: four header bytes, a table of offsets, then for
 * each pattern a small header and its variants, with two cells to a byte. ParseText builds a
 * PatternSet from text, Write packs one into that layout, and Load takes such bytes in. Load
 * checks the offsets, sizes and cells before storing anything, so the accessors read the file
 * without bounds checks. Their chain and variant arguments are clamped instead of refused.
 */
#include "src/game/rules/fever/pattern_file.h"

#include <algorithm>
#include <sstream>

#include "src/system/core/bytes.h"

namespace Gumo::ChainSeed {
namespace {

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The even cell is in the high half: the byte 0x3A holds 3, then 10.
uint8_t Nibble(const uint8_t* cells, uint32_t i) {
    const uint8_t b = cells[i / 2];
    return (i % 2 == 0) ? uint8_t(b >> 4) : uint8_t(b & 0x0F);
}

}  // namespace

bool PatternFile::Load(std::vector<uint8_t> bytes, uint8_t maxCell, std::string* error) {
    // Emptied first, so after a failed load the accessors behave as with no file.
    bytes_.clear();
    first_ = last_ = width_ = height_ = 0;
    const size_t size = bytes.size();
    if (size < 4) return Fail(error, "chain pattern file: shorter than its header");
    const uint8_t first = bytes[0], last = bytes[1], width = bytes[2], height = bytes[3];
    if (first > last) return Fail(error, "chain pattern file: first pattern number above the last");
    // An even width lets each row fill whole bytes.
    if (width == 0 || width % 2 != 0) return Fail(error, "chain pattern file: width is zero or odd");
    if (height == 0) return Fail(error, "chain pattern file: height is zero");
    const uint32_t count = uint32_t(last) - first + 1;
    // Patterns 2 to 5 are 4 entries, so the table ends at byte 20.
    const size_t tableEnd = 4 + size_t(count) * 4;
    if (tableEnd > size) return Fail(error, "chain pattern file: offset table runs past the end");
    const uint32_t recordSize = RecordSize(width, height);
    for (uint32_t k = 0; k < count; ++k) {
        const size_t offset = gumo::bytes::Le32(&bytes[4 + k * 4]);
        const std::string which = "chain pattern file: pattern " + std::to_string(first + k);
        // The offset is compared with size before the subtraction, which would wrap for an offset
        // past the end. Four bytes must remain for the pattern's header.
        if (offset < tableEnd || offset > size || size - offset < 4)
            return Fail(error, which + " starts outside the file");
        const uint8_t variants = bytes[offset], stride = bytes[offset + 1];
        if (variants == 0) return Fail(error, which + " has no variants");
        if (stride < recordSize) return Fail(error, which + " has a stride shorter than a variant");
        // The division counts the whole variants that fit: 50 bytes left with a stride of 20 hold
        // 2, so a count of 3 fails.
        if ((size - offset - 4) / stride < variants) return Fail(error, which + " runs past the end");
        for (uint32_t v = 0; v < variants; ++v) {
            const uint8_t* rec = &bytes[offset + 4 + size_t(v) * stride];
            if (rec[0] >= width || rec[1] >= height) return Fail(error, which + " has a key cell outside it");
            for (uint32_t i = 0; i < uint32_t(width) * height; ++i)
                if (Nibble(rec + 2, i) > maxCell) return Fail(error, which + " has a cell value out of range");
        }
    }
    bytes_ = std::move(bytes);
    first_ = first;
    last_ = last;
    width_ = width;
    height_ = height;
    return true;
}

// The returned pointer reaches into bytes_ and is good only until the next Load.
const uint8_t* PatternFile::Record(uint8_t chain, uint8_t variant) const {
    if (bytes_.empty()) return nullptr;
    // With patterns 2 to 5 in the file, chain 9 reads pattern 5 and chain 0 reads pattern 2.
    const uint32_t k = std::clamp(chain, first_, last_) - first_;
    const uint8_t* pattern = bytes_.data() + gumo::bytes::Le32(&bytes_[4 + k * 4]);
    // Load refuses patterns without variants, so the subtraction cannot wrap.
    const uint8_t v = std::min<uint8_t>(variant, uint8_t(pattern[0] - 1));
    return pattern + 4 + size_t(v) * pattern[1];
}

uint8_t PatternFile::VariantCount(uint8_t chain) const {
    if (bytes_.empty()) return 0;
    const uint32_t k = std::clamp(chain, first_, last_) - first_;
    return bytes_[gumo::bytes::Le32(&bytes_[4 + k * 4])];
}

bool PatternFile::KeyCell(uint8_t chain, uint8_t variant, uint8_t* column, uint8_t* row) const {
    const uint8_t* rec = Record(chain, variant);
    if (rec == nullptr) return false;
    *column = rec[0];
    *row = rec[1];
    return true;
}

uint8_t PatternFile::Cell(uint8_t chain, uint8_t variant, int column, int row) const {
    const uint8_t* rec = Record(chain, variant);
    if (rec == nullptr || column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
    // Cells run row by row: at width 6, column 1 of row 2 is cell 13, the low half of the seventh
    // cell byte.
    return Nibble(rec + 2, uint32_t(row) * width_ + uint32_t(column));
}

std::vector<uint8_t> Write(const PatternSet& set) {
    const uint32_t count = uint32_t(set.patterns.size());
    const uint32_t recordSize = RecordSize(set.width, set.height);
    std::vector<uint8_t> out = {set.first, uint8_t(set.first + (count ? count - 1 : 0)), set.width, set.height};
    // The table is reserved first and filled as each pattern is appended, since its offset is
    // known only then.
    out.resize(4 + size_t(count) * 4);
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t offset = uint32_t(out.size());
        // Lowest byte first, as Load reads it: 0x0123 becomes 23 01 00 00.
        for (int b = 0; b < 4; ++b) out[4 + k * 4 + b] = uint8_t(offset >> (8 * b));
        const auto& variants = set.patterns[k];
        out.push_back(uint8_t(variants.size()));
        out.push_back(uint8_t(recordSize));
        out.push_back(0);
        out.push_back(0);
        for (const VariantData& v : variants) {
            const size_t at = out.size();
            // Zeroed because the halves are ORed in; cells left out of a short list then stay 0.
            out.resize(at + recordSize, 0);
            out[at] = v.keyColumn;
            out[at + 1] = v.keyRow;
            for (size_t i = 0; i < v.cells.size() && i < size_t(set.width) * set.height; ++i)
                out[at + 2 + i / 2] |= (i % 2 == 0) ? uint8_t((v.cells[i] & 0x0F) << 4) : uint8_t(v.cells[i] & 0x0F);
        }
    }
    return out;
}

bool ParseText(std::string_view text, PatternSet* out, std::string* error) {
    *out = PatternSet{};
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    VariantData* current = nullptr;
    int rowsLeft = 0;
    auto fail = [&](const std::string& m) { return Fail(error, "line " + std::to_string(lineNo) + ": " + m); };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank and # lines are skipped even between the rows of a variant.
        if (line.empty() || line[0] == '#') continue;
        if (rowsLeft > 0) {
            if (line.size() != out->width) return fail("a pattern row must have " + std::to_string(out->width) + " cells");
            for (char c : line) {
                uint8_t v = 0;
                if (c >= '1' && c <= '9') v = uint8_t(c - '0');
                else if (c != '.') return fail("unknown cell '" + std::string(1, c) + "'");
                if (v > out->colours) return fail("cell value above the colour count");
                current->cells.push_back(v);
            }
            --rowsLeft;
            continue;
        }
        std::istringstream words(line);
        std::string key;
        // A missing number leaves -1, which the checks below refuse.
        int a = -1, b = -1;
        words >> key >> a;
        if (key == "colours" || key == "width" || key == "height") {
            if (a < 1 || a > 15 || (key == "width" && a % 2 != 0)) return fail("bad " + key);
            (key == "colours" ? out->colours : key == "width" ? out->width : out->height) = uint8_t(a);
        } else if (key == "pattern") {
            if (out->width == 0 || out->height == 0 || out->colours == 0) return fail("colours, width and height come first");
            // The first pattern sets the starting number; after 3 and 4 only 5 is accepted.
            const int expected = out->patterns.empty() ? a : out->first + int(out->patterns.size());
            if (a < 0 || a > 255 || a != expected) return fail("pattern numbers must rise one by one");
            if (out->patterns.empty()) out->first = uint8_t(a);
            if (!out->patterns.empty() && out->patterns.back().empty()) return fail("a pattern without variants");
            out->patterns.emplace_back();
            current = nullptr;
        } else if (key == "variant") {
            words >> b;
            if (out->patterns.empty()) return fail("variant before any pattern");
            if (a < 0 || a >= out->width || b < 0 || b >= out->height) return fail("key cell outside the pattern");
            // Write stores this count in one byte.
            if (out->patterns.back().size() >= 255) return fail("too many variants");
            out->patterns.back().push_back(VariantData{uint8_t(a), uint8_t(b), {}});
            // A later push_back may move the variants, so the pointer is taken anew for each one
            // and used only for the rows that follow it.
            current = &out->patterns.back().back();
            rowsLeft = out->height;
        } else {
            return fail("unknown line");
        }
    }
    if (rowsLeft > 0) return fail("the last variant is missing rows");
    // The loop checks a pattern for variants only when the next one starts, so the last is checked
    // here.
    if (out->patterns.empty() || out->patterns.back().empty()) return fail("no patterns, or a pattern without variants");
    return true;
}

}  // namespace Gumo::ChainSeed

// Stored chain pattern files ("chain_seed/*.dat"): ready-built arrangements of pieces that fire a
// chain of a known length once their trigger is completed.
//
// Layout (little-endian): u8 first, u8 last, u8 width (even), u8 height, then u32 offset per
// pattern number first..last. A pattern: u8 variantCount, u8 stride, two unused bytes, then
// variantCount records of `stride` bytes: u8 keyColumn, u8 keyRow, width*height 4-bit cells row
// by row from the top (even cell index in the high nibble). Cell 0 is empty.
//
// Rules: PatternFile::Load checks every count, offset, stride, key cell and cell value before
// anything reads the data; a bad file is refused with a message and leaves the object empty.
// The writer and the text form used by the asset generator live here too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Gumo::ChainSeed {

// One variant in plain form: cells[row * width + column], row 0 the top row.
struct VariantData {
    uint8_t keyColumn = 0;
    uint8_t keyRow = 0;
    std::vector<uint8_t> cells;
};

// A whole file in plain form; patterns[k] holds the variants of pattern number first + k.
struct PatternSet {
    uint8_t first = 0;
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colours = 0;  // highest cell value allowed (the text form's "colours")
    std::vector<std::vector<VariantData>> patterns;
};

// Bytes of a variant record of a width x height pattern: key pair plus packed cells.
inline uint32_t RecordSize(uint32_t width, uint32_t height) { return 2 + (width * height + 1) / 2; }

class PatternFile {
public:
    // Takes the file's bytes and checks them all. maxCell is the highest cell value accepted
    // (the colour count for patterns dropped with colour rotation, 15 for piece kinds).
    // False with a message (and an empty object) for a file that does not hold together.
    bool Load(std::vector<uint8_t> bytes, uint8_t maxCell, std::string* error);
    bool IsLoaded() const { return !bytes_.empty(); }

    uint8_t First() const { return first_; }
    uint8_t Last() const { return last_; }
    uint8_t Width() const { return width_; }
    uint8_t Height() const { return height_; }

    // Pattern number clamped to First()..Last(); 0 variants when nothing is loaded.
    uint8_t VariantCount(uint8_t chain) const;
    // Key cell of a variant (chain clamped, variant clamped to the last one); false when empty.
    bool KeyCell(uint8_t chain, uint8_t variant, uint8_t* column, uint8_t* row) const;
    // Cell (column, row) of a variant, row 0 the top row; 0 outside the pattern or when empty.
    uint8_t Cell(uint8_t chain, uint8_t variant, int column, int row) const;

private:
    const uint8_t* Record(uint8_t chain, uint8_t variant) const;

    std::vector<uint8_t> bytes_;
    uint8_t first_ = 0, last_ = 0, width_ = 0, height_ = 0;
};

// Packs a pattern set into the file layout (records at the minimal stride).
std::vector<uint8_t> Write(const PatternSet& set);

// Reads the text form of a pattern set:
//   colours N / width W / height H, then for each pattern number in rising order
//   "pattern K" followed by its variants, each "variant KEYCOLUMN KEYROW" and H rows of W
//   characters ('.' empty, '1'..'9' a cell value). '#' starts a comment line.
bool ParseText(std::string_view text, PatternSet* out, std::string* error);

}  // namespace Gumo::ChainSeed

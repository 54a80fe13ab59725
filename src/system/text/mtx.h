// Message tables (".mtx"): groups of UTF-16 messages with inline control codes, their reader
// (ResText), the plain-text copy and the writer used by the asset generator and tests.
//
// File layout (little-endian; offsets from the start of the file):
//   0 u32 group count (stored only)   4 u32 unused   8 u64 offset of the group table
//   group table: u64 per group, the offset of the group's message table
//   message tables, back to back in group order: u64 per message, the offset of its first unit
//   strings: UTF-16 units, each message ended by 0xF8FF (or 0); the first string follows the
//   last message table directly.
// Group and message counts come from the offset differences. The reader checks every offset
// against the file before it keeps the image, and keeps a terminating zero after the image, so a
// message that lacks its end code still stops inside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gumo::message {

// Control codes inside messages.
enum ControlCode : char16_t {
    kCodeColor = 0xF800,         // 1 operand: palette index
    kCodeDefaultColor = 0xF801,  // default colour of the box
    kCodeNewPage = 0xF812,
    kCodeStop = 0xF813,
    kCodeSpeed = 0xF880,  // 1 operand: frames per character
    kCodePause = 0xF881,  // 1 operand: frames x speed factor
    kCodeSkip1 = 0xF882,  // 1 operand, ignored
    kCodeSkip2 = 0xF883,  // 1 operand, ignored
    kCodeLineBreak = 0xF8FD,
    kCodeNothing = 0xF8FE,
    kCodeEnd = 0xF8FF,
};

// True for 0xF800-0xF8FF.
inline bool IsControlUnit(char16_t u) { return u >= 0xF800 && u <= 0xF8FF; }
// Operand units that follow a code of the table (0 or 1); -1 for a unit that is not one of them.
int ControlCodeOperands(char16_t unit);

// Default palette, (red << 24) | (green << 16) | (blue << 8) | alpha.
extern const uint32_t kDefaultPalette[16];

// One loaded message table.
class ResText {
public:
    ResText() = default;
    ResText(const ResText&) = delete;
    ResText& operator=(const ResText&) = delete;

    // Loads a table: the stem's "Japanese" is localised to the current language with its
    // fallbacks, the file read whole from the asset folder (open mode as for files). A missing or
    // malformed file leaves the table empty (logged). A null path does nothing.
    void LoadFile(const char* path, int mode = 0);
    // Takes a file image; an empty image (or one that fails the checks) empties the table.
    // Returns false when the image was rejected, with the reason in *error when given.
    bool Relocate(std::vector<uint8_t> image, std::string* error = nullptr);

    // The message, ended by 0xF8FF or 0; null when the table is empty or out of range.
    const char16_t* GetMessage(uint32_t group, uint32_t index) const;
    // Units from a message of this table to the end of the file image (the zero kept after the
    // image not counted); 0 for a pointer that is not inside the image. Readers of a message
    // that must not run past the image bound themselves with it.
    size_t UnitsToEnd(const char16_t* message) const;
    uint32_t GroupCount() const { return static_cast<uint32_t>(tables_.size()) ; }
    uint32_t MessageCount(uint32_t group) const;
    uint32_t StoredGroupCount() const { return stored_group_count_; }
    bool Empty() const { return units_.empty(); }

private:
    std::vector<char16_t> units_;             // the image plus a zero unit
    std::vector<std::vector<uint32_t>> tables_;  // per group: unit index of each message
    uint32_t stored_group_count_ = 0;
};

// Copies a message without its control codes and their operands: 0xF8FD becomes a line feed,
// raw line feeds are dropped. Stops at 0xF8FF or 0 (returns 1: all fitted) or when capacity - 1
// units are written (returns 0). The destination is always terminated. A null message or a
// capacity below 2 copies nothing and returns 0.
int CopyMessagePlain(char16_t* dest, size_t capacity, const char16_t* message);

// Builds a table file. Each message gets an 0xF8FF end unless it already ends with one.
std::vector<uint8_t> WriteMtx(const std::vector<std::vector<std::u16string>>& groups);

// Parses the text form of a table used by the asset sources (UTF-8):
//   lines starting with '#' and blank lines are skipped; "[group]" starts the next group
//   (the first group needs none); every other line is one message. Inline codes in braces:
//   {br} line break, {color N}, {default}, {page}, {stop}, {pause N}, {speed N}, {nothing},
//   {lb} "{", {rb} "}", {} nothing (a line "{}" is an empty message), {uXXXX} any unit.
// False with a reason (and line number) in *error on a malformed line.
bool ParseMessageSource(const std::string& text, std::vector<std::vector<std::u16string>>* groups,
                        std::string* error);

}  // namespace gumo::message

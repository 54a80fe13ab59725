/*
 * Loads binary message tables of UTF-16 text, and builds them from a plain-text source. LoadFile
 * reads a file and hands it to Relocate, which checks each offset before the lookups may use it;
 * GetMessage then returns pointers into the loaded units, which CopyMessagePlain can turn into
 * text without control codes. In the other direction, ParseMessageSource produces groups of
 * messages and WriteMtx lays them out in the format Relocate reads.
 */
#include "src/system/text/mtx.h"

#include <cstdlib>
#include <cstring>

#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/core/bytes.h"
#include "src/system/file/file.h"
#include "src/system/file/localize.h"

namespace gumo::message {

const uint32_t kDefaultPalette[16] = {
    0x000000FF, 0x808080FF, 0xC0C0C0FF, 0xFFFFFFFF, 0xFF0000FF, 0xFFFF00FF, 0x00FF00FF, 0x00FFFFFF,
    0x0000FFFF, 0xFF00FFFF, 0x800000FF, 0x808000FF, 0x008000FF, 0x008080FF, 0x000080FF, 0x800080FF,
};

// Tells how many units after a code belong to it. An operand can have the same value as a
// character or another code, so readers must step over it. -1 marks a unit that is no code here,
// as opposed to a code with no operand.
int ControlCodeOperands(char16_t unit) {
    switch (unit) {
    case kCodeColor:
    case kCodeSpeed:
    case kCodePause:
    case kCodeSkip1:
    case kCodeSkip2:
        return 1;
    case kCodeDefaultColor:
    case kCodeNewPage:
    case kCodeStop:
    case kCodeLineBreak:
    case kCodeNothing:
    case kCodeEnd:
    case 0:
        return 0;
    default:
        return -1;
    }
}

namespace {
bool Reject(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

// The old contents go first and the members are filled only after the last check, so a rejected
// image leaves an empty table, never a partial one. An empty image is a valid way to clear it.
bool ResText::Relocate(std::vector<uint8_t> image, std::string* error) {
    units_.clear();
    tables_.clear();
    stored_group_count_ = 0;
    if (image.empty()) return true;

    const uint64_t size = image.size();
    const uint8_t* p = image.data();
    auto u64at = [p](uint64_t off) { return bytes::Le64(p + off); };
    // The header read needs these 16 bytes, and the size - 8 limits below would wrap on a smaller
    // size.
    if (size < 16) return Reject(error, "shorter than a message table header");
    const uint64_t gt = u64at(8);
    if (gt < 16 || gt > size - 8) return Reject(error, "group table offset outside the file");
    const uint64_t t0 = u64at(gt);
    if (t0 <= gt || (t0 - gt) % 8 != 0 || t0 > size - 8)
        return Reject(error, "first message table offset is invalid");
    // The group count comes from the gap between the two tables, not from the count in the header:
    // a group table at 16 and a first message table at 32 make 2 groups.
    const uint64_t groups = (t0 - gt) / 8;
    // The first message entry also marks where the strings begin, and so where the message tables
    // end.
    const uint64_t first_string = u64at(t0);
    if (first_string < t0 || (first_string - t0) % 8 != 0 || first_string > size || first_string % 2)
        return Reject(error, "first string offset is invalid");

    // One extra start closes the last group, so each table ends where the next begins. Two equal
    // starts make an empty group.
    std::vector<uint64_t> starts(groups + 1);
    for (uint64_t g = 0; g < groups; ++g) starts[g] = u64at(gt + 8 * g);
    starts[groups] = first_string;
    std::vector<std::vector<uint32_t>> tables(groups);
    for (uint64_t g = 0; g < groups; ++g) {
        if (starts[g] < t0 || starts[g + 1] < starts[g] || (starts[g] - t0) % 8 != 0 ||
            starts[g + 1] > first_string)
            return Reject(error, "message table of group " + std::to_string(g) + " is out of order");
        for (uint64_t e = starts[g]; e < starts[g + 1]; e += 8) {
            const uint64_t m = u64at(e);
            if (m < first_string || m >= size || m % 2)
                return Reject(error, "message offset outside the strings of the file");
            // Byte offsets become unit indexes: offset 48 is unit 24. This is why odd offsets are
            // refused above.
            tables[g].push_back(static_cast<uint32_t>(m / 2));
        }
    }

    // That last zero also ends a final message that has no end code, so CopyMessagePlain can scan
    // without a length. A 51-byte image gives 26 units, 25 of them copied.
    units_.assign(size / 2 + 1, 0);  // an odd trailing byte is dropped; the last unit stays 0
    std::memcpy(units_.data(), p, size / 2 * 2);
    tables_ = std::move(tables);
    stored_group_count_ = bytes::Le32(p);
    return true;
}

// A null path keeps the current messages, but a failed read or a malformed file leaves none.
// Failures are only logged; the caller sees them as null from GetMessage.
void ResText::LoadFile(const char* path, int mode) {
    if (!path) return;
    std::string localized = file::LocalizeLanguageNamedPath(path, mode);
    std::vector<uint8_t> image;
    std::string err;
    if (!file::ReadWholeFile(localized.c_str(), mode, &image, &err)) {
        log::Error("message table %s: %s", localized.c_str(), err.c_str());
        Relocate({});
        return;
    }
    if (!Relocate(std::move(image), &err))
        log::Warn("message table %s is malformed: %s", localized.c_str(), err.c_str());
}

// Counts up to the added zero without including it: with 26 units, a message at unit 20 has 5
// left. A pointer outside the loaded text gives 0.
size_t ResText::UnitsToEnd(const char16_t* message) const {
    if (units_.empty() || message < units_.data() || message >= units_.data() + units_.size() - 1) return 0;
    return static_cast<size_t>(units_.data() + units_.size() - 1 - message);
}

// The pointer goes into units_, so it is valid only until the next Relocate or LoadFile.
const char16_t* ResText::GetMessage(uint32_t group, uint32_t index) const {
    if (group >= tables_.size() || index >= tables_[group].size()) return nullptr;
    return units_.data() + tables_[group][index];
}

uint32_t ResText::MessageCount(uint32_t group) const {
    return group < tables_.size() ? static_cast<uint32_t>(tables_[group].size()) : 0;
}

// Returns 1 when the whole message was copied, 0 when it was cut or there was nothing to copy into
// or from. Capacity includes the closing zero, which is written whenever there is room for one
// unit.
int CopyMessagePlain(char16_t* dest, size_t capacity, const char16_t* message) {
    if (!dest || capacity == 0) return 0;
    dest[0] = 0;
    if (!message || capacity < 2) return 0;
    size_t n = 0;
    for (const char16_t* s = message;; ++s) {
        const char16_t u = *s;
        // Testing for the end before the room lets an exact fit succeed: with capacity 4, "ABC"
        // returns 1, while "ABCD" is cut to "ABC" and returns 0.
        if (u == 0 || u == kCodeEnd) {
            dest[n] = 0;
            return 1;
        }
        if (n >= capacity - 1) {
            dest[n] = 0;
            return 0;
        }
        if (u == kCodeLineBreak) {
            dest[n++] = u'\n';
        } else if (IsControlUnit(u)) {
            // Skip the operand, but never past the message's end.
            if (ControlCodeOperands(u) == 1) {
                if (s[1] == 0) {
                    dest[n] = 0;
                    return 1;
                }
                ++s;
            }
        } else if (u != u'\n') {
            // A raw newline unit is dropped, so line breaks in the copy come only from
            // kCodeLineBreak.
            dest[n++] = u;
        }
    }
}

// Both tables have a known size, so all offsets can be written before any string. Two groups with
// three messages in total put the message tables at 32 and the strings at 56.
std::vector<uint8_t> WriteMtx(const std::vector<std::vector<std::u16string>>& groups) {
    size_t messages = 0;
    for (const auto& g : groups) messages += g.size();
    const uint64_t gt = 16;
    const uint64_t tables = gt + 8 * groups.size();
    uint64_t str = tables + 8 * messages;
    bytes::Writer w;
    w.U32(static_cast<uint32_t>(groups.size()));
    w.U32(0);
    w.U64(gt);
    uint64_t t = tables;
    for (const auto& g : groups) {
        w.U64(t);
        t += 8 * g.size();
    }
    std::vector<std::u16string> strings;
    for (const auto& g : groups) {
        for (const auto& m : g) {
            std::u16string s = m;
            if (s.empty() || s.back() != kCodeEnd) s.push_back(kCodeEnd);
            w.U64(str);
            // Offsets are in bytes and include the end code, so "Hi" moves the next string on by
            // 6.
            str += 2 * s.size();
            strings.push_back(std::move(s));
        }
    }
    for (const auto& s : strings)
        for (char16_t u : s) w.U16(u);
    return std::move(w.Data());
}

namespace {

// Appends the units for the text between two braces; an unknown name or an unwanted argument
// returns false.
bool ParseCode(const std::string& body, std::u16string* out) {
    std::string name = body, arg;
    const size_t sp = body.find(' ');
    if (sp != std::string::npos) {
        name = body.substr(0, sp);
        arg = body.substr(sp + 1);
    }
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading zero, so "010" is 8. The
    // whole argument must be used up, and the range keeps the later cast to 16 bits lossless.
    auto number = [&arg](long lo, long hi, long* v) {
        if (arg.empty()) return false;
        char* end = nullptr;
        *v = std::strtol(arg.c_str(), &end, 0);
        return *end == 0 && *v >= lo && *v <= hi;
    };
    long v = 0;
    // Empty braces add nothing but make a line non-blank: "{}" alone is an empty message, and
    // "{}#" starts one with a hash sign.
    if (name.empty()) return arg.empty();
    if (name == "br" && arg.empty()) out->push_back(kCodeLineBreak);
    else if (name == "default" && arg.empty()) out->push_back(kCodeDefaultColor);
    else if (name == "page" && arg.empty()) out->push_back(kCodeNewPage);
    else if (name == "stop" && arg.empty()) out->push_back(kCodeStop);
    else if (name == "nothing" && arg.empty()) out->push_back(kCodeNothing);
    else if (name == "lb" && arg.empty()) out->push_back(u'{');
    else if (name == "rb" && arg.empty()) out->push_back(u'}');
    else if (name == "color" && number(0, 15, &v)) { out->push_back(kCodeColor); out->push_back(static_cast<char16_t>(v)); }
    else if (name == "pause" && number(0, 0xFFFF, &v)) { out->push_back(kCodePause); out->push_back(static_cast<char16_t>(v)); }
    else if (name == "speed" && number(0, 0xFFFF, &v)) { out->push_back(kCodeSpeed); out->push_back(static_cast<char16_t>(v)); }
    else if (name.size() == 5 && name[0] == 'u' && arg.empty()) {
        // Handles a unit given in hexadecimal, such as u0041 for "A".
        char* end = nullptr;
        v = std::strtol(name.c_str() + 1, &end, 16);
        if (*end) return false;
        out->push_back(static_cast<char16_t>(v));
    } else return false;
    return true;
}

}  // namespace

// Each line is one message, and group 0 is open from the start, so a leading [group] leaves it
// empty. On an error, the groups parsed so far stay in the output.
bool ParseMessageSource(const std::string& text, std::vector<std::vector<std::u16string>>* groups,
                        std::string* error) {
    groups->clear();
    groups->emplace_back();
    size_t line_no = 0;
    size_t pos = 0;
    // Equality allows a last pass after a final newline; it sees a blank line and adds no message.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') {
            if (eol == text.size()) break;
            continue;
        }
        if (line == "[group]") {
            groups->emplace_back();
            continue;
        }
        std::u16string msg;
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '{') {
                const size_t close = line.find('}', i);
                if (close == std::string::npos || !ParseCode(line.substr(i + 1, close - i - 1), &msg)) {
                    if (error) *error = "line " + std::to_string(line_no) + ": bad code";
                    return false;
                }
                i = close + 1;
            } else {
                size_t next = line.find('{', i);
                if (next == std::string::npos) next = line.size();
                // Cutting only at a brace, an ASCII byte, never splits a multi-byte UTF-8
                // character.
                msg += Utf8ToUtf16(line.substr(i, next - i));
                i = next;
            }
        }
        groups->back().push_back(std::move(msg));
        if (eol == text.size()) break;
    }
    // A source with no message and no marker gives no groups at all, instead of one empty group.
    if (groups->size() == 1 && groups->front().empty()) groups->clear();
    return true;
}

}  // namespace gumo::message

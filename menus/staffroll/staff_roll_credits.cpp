/*
 * Turns a table of text lines into positioned credits. ParseCreditLine classifies a line,
 * BuildCreditStrip stacks the lines by running height into entries with start, end and stop
 * positions, and BuildCreditText gives the text to draw. Lines come from a message table, through
 * ReadCreditLines, or from a UTF-8 source whose lines WriteCreditsTable packs into such a table.
 * Nothing is kept between calls, and the functions that fill a list clear it first.
 */
#include "menus/staffroll/staff_roll_credits.h"

#include <cmath>

#include "src/system/core/log.h"
#include "src/system/core/text.h"
#include "src/system/file/localize.h"
#include "src/system/text/mtx.h"

namespace gumo::staffroll {
namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kMiddleDot = 0x30FB;

bool StartsWith(const std::u16string& s, const char16_t* prefix) { return s.compare(0, 2, prefix) == 0; }

}  // namespace

CreditLine ParseCreditLine(const std::u16string& line) {
    CreditLine parsed;
    if (line.empty()) return parsed;
    size_t prefix = 0;
    if (StartsWith(line, u"@@")) {
        prefix = 2;
        parsed.column = 1;
    } else if (StartsWith(line, u"##")) {
        prefix = 2;
        parsed.column = 2;
    }
    // A bare "@@" or "##" is a name without text, not an empty line, so it still becomes an entry
    // of the strip. The size test also keeps line[prefix] inside the string.
    if (prefix >= line.size() || line[prefix] == kTab) {
        parsed.kind = CreditKind::kName;
        return parsed;
    }
    // The first unit is tested, not the one after a prefix, so "@@[1" is a heading. The first
    // digit from 1 to 9 wins and 0 is passed over: "[10]" gives image 1, "[02]" image 2. Without
    // such a digit the line is a heading.
    if (line[0] == u'[') {
        for (char16_t c : line) {
            if (c >= u'1' && c <= u'9') {
                parsed.kind = CreditKind::kImage;
                parsed.image = static_cast<uint32_t>(c - u'0');
                return parsed;
            }
        }
    }
    parsed.kind = CreditKind::kHeading;
    return parsed;
}

std::u16string BuildCreditText(const std::u16string& line, int32_t languageGroup) {
    size_t start = 0;
    while (start < line.size() && (line[start] == kTab || line[start] == u'#' || line[start] == u'@')) ++start;
    std::u16string text;
    text.reserve(line.size() - start);
    for (size_t i = start; i < line.size(); ++i) {
        // Group 1 and values outside 1 to 4 keep the dot, so only 2, 3 and 4 get past this test.
        // Groups 2 and 3 turn one unit into three, so the text can outgrow the reserved size.
        if (line[i] != kMiddleDot || languageGroup == 1 || languageGroup < 1 || languageGroup > 4) {
            text += line[i];
        } else if (languageGroup == 4) {
            text += u'\u2025';
        } else {
            text += u" \u2219 ";
        }
    }
    return text;
}

CreditStrip BuildCreditStrip(const std::vector<std::u16string>& lines, uint32_t lineHeight,
                             const ImageHeight& imageHeight) {
    CreditStrip strip;
    float y = 0;
    for (uint32_t i = 0; i < lines.size(); ++i) {
        const CreditLine parsed = ParseCreditLine(lines[i]);
        float advance = static_cast<float>(lineHeight);
        bool entry = parsed.kind != CreditKind::kEmpty;
        if (parsed.kind == CreditKind::kImage) {
            const float height = imageHeight ? imageHeight(parsed.image) : -1.0f;
            // Only a negative height means a missing image; a height of 0 still makes an entry.
            if (height < 0) {
                log::Warn("staff roll: credit line %u names image %u, which does not exist", i, parsed.image);
                entry = false;  // a blank gap
            } else {
                advance = std::trunc(height);
            }
        }
        if (entry) {
            CreditEntry e;
            e.line = i;
            e.kind = parsed.kind;
            e.column = parsed.column;
            e.image = parsed.image;
            // With a line height of 40, the second line starts at 40 and ends at 40 + 40 + 1080 =
            // 1160. Image 2 of height 200 at y 1000 stops at 1000 + 100 + 540 = 1640.
            e.startY = y;
            e.endY = y + advance + kScreenHeight;
            if (parsed.kind == CreditKind::kImage && parsed.image == 2)
                e.stopY = y + static_cast<float>(static_cast<int32_t>(advance) / 2) + kScreenHeight / 2;
            strip.entries.push_back(e);
        }
        y += advance;
    }
    // Start plus advance never falls from one entry to the next, so the last entry has the largest
    // end.
    if (!strip.entries.empty()) strip.length = strip.entries.back().endY;
    return strip;
}

namespace {

bool ReadCreditLines(const message::ResText& table, std::vector<std::u16string>* lines, std::string* error) {
    lines->clear();
    if (table.GroupCount() == 0) {
        if (error) *error = "the table is empty";
        return false;
    }
    const uint32_t count = table.MessageCount(0);
    if (count > kMaxCreditLines) {
        if (error)
            *error = "the table has " + std::to_string(count) + " lines (at most " + std::to_string(kMaxCreditLines) + ")";
        return false;
    }
    lines->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t* message = table.GetMessage(0, i);
        const size_t available = table.UnitsToEnd(message);
        size_t length = 0;
        while (length < available && message[length] != 0 && message[length] != message::kCodeEnd) ++length;
        if (length > kMaxLineUnits) {
            log::Warn("staff roll: credit line %u is cut at %u characters", i, kMaxLineUnits);
            length = kMaxLineUnits;
        }
        lines->emplace_back(message, length);
    }
    return true;
}

}  // namespace

bool ReadCreditsTable(std::vector<uint8_t> image, std::vector<std::u16string>* lines, std::string* error) {
    lines->clear();
    message::ResText table;
    std::string why;
    if (!table.Relocate(std::move(image), &why)) {
        if (error) *error = "not a message table: " + why;
        return false;
    }
    return ReadCreditLines(table, lines, error);
}

std::string CreditsTablePath(uint32_t language) {
    std::string path = kCreditsTablePath;
    const std::string stem = "Japanese";
    // replace throws when rfind finds nothing, so kCreditsTablePath has to contain the stem.
    path.replace(path.rfind(stem), stem.size(), file::LanguageStemName(language));
    return path;
}

std::vector<std::u16string> LoadCreditsTable() {
    message::ResText table;
    table.LoadFile(kCreditsTablePath);
    std::vector<std::u16string> lines;
    std::string error;
    if (!ReadCreditLines(table, &lines, &error))
        log::Error("staff roll: no credits from \"%s\": %s", kCreditsTablePath, error.c_str());
    return lines;
}

bool ParseCreditsSource(const std::string& text, std::vector<std::u16string>* lines, std::string* error) {
    lines->clear();
    size_t pos = 0;
    uint32_t number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Stepping over the newline means a final one adds no gap: "a\n\nb\n" gives three lines,
        // the second empty.
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comment lines are exempt from both limits but are counted in number, so errors name the
        // line's place in the source.
        if (line.compare(0, 2, "//") == 0) continue;
        std::u16string wide = Utf8ToUtf16(line);
        if (wide.size() > kMaxLineUnits) {
            if (error) *error = "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxLineUnits);
            return false;
        }
        if (lines->size() == kMaxCreditLines) {
            if (error) *error = "more than " + std::to_string(kMaxCreditLines) + " credit lines";
            return false;
        }
        lines->push_back(std::move(wide));
    }
    return true;
}

std::vector<uint8_t> WriteCreditsTable(const std::vector<std::u16string>& lines) { return message::WriteMtx({lines}); }

}  // namespace gumo::staffroll

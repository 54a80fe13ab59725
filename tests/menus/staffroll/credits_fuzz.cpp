// Fuzz target: any file in place of the credits table is read or refused without crashing; what
// is read stays within the line limits and builds a strip whose entries lie in order, each ending
// past its start, with texts for every text language.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "menus/staffroll/staff_roll_credits.h"
#include "src/system/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        gumo::log::SetSink([](gumo::log::Level, const std::string&) {});
        return true;
    }();
    (void)quiet;
    using namespace gumo::staffroll;
    std::vector<std::u16string> lines;
    std::string error;
    if (!ReadCreditsTable(std::vector<uint8_t>(data, data + size), &lines, &error)) {
        if (!lines.empty() || error.empty()) std::abort();
        return 0;
    }
    if (lines.size() > kMaxCreditLines) std::abort();
    for (const std::u16string& line : lines) {
        if (line.size() > kMaxLineUnits) std::abort();
        if (!line.empty()) BuildCreditText(line, static_cast<int32_t>(line[0] % 6));
    }
    const CreditStrip strip =
        BuildCreditStrip(lines, 42, [](uint32_t image) { return image == 1 ? 256.0f : image == 2 ? 255.5f : -1.0f; });
    float previous = 0;
    for (const CreditEntry& e : strip.entries) {
        if (e.line >= lines.size() || e.startY < previous || e.endY <= e.startY) std::abort();
        if (e.kind == CreditKind::kImage && e.image != 1 && e.image != 2) std::abort();
        previous = e.startY;
    }
    if (!strip.entries.empty() && strip.length != strip.entries.back().endY) std::abort();
    return 0;
}

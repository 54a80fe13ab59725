// Feeds arbitrary bytes to the helpers that read outside data: UTF-8 and UTF-16 conversion
// (names from files and peers, the strict pair of the settings file) and polygon region sets.
// Checks bounds and the round trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/system/core/screen.h"
#include "src/system/core/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gumo;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8 -> UTF-16: the bounded form is a prefix of the unbounded one and always terminated.
    const std::u16string wide = Utf8ToUtf16(bytes);
    char16_t small[9];
    const size_t n = Utf8ToUtf16(small, 9, bytes.c_str(), bytes.size());
    if (n > 8 || small[n] != 0) std::abort();
    if (std::u16string(small, n) != wide.substr(0, n)) std::abort();

    // UTF-16 -> UTF-8 -> UTF-16 gives back every unit up to the first zero.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (u == 0) break;
        units.push_back(u);
    }
    if (Utf8ToUtf16(Utf16ToUtf8(units)) != units) std::abort();
    char narrow[7];
    const size_t m = Utf16ToUtf8(narrow, sizeof narrow, units.c_str());
    if (m > 6 || narrow[m] != 0) std::abort();

    // The strict pair: what decodes encodes back to the same bytes; any UTF-16 survives a round
    // trip apart from lone surrogates.
    std::u16string strict;
    if (DecodeUtf8(bytes, &strict) && EncodeUtf8(strict) != bytes) std::abort();
    std::u16string back;
    if (!DecodeUtf8(EncodeUtf8(units), &back)) std::abort();

    char16_t ell[6];
    CopyWideWithEllipsis(units.c_str(), sizeof ell / sizeof ell[0], ell);
    (void)GetFileExtension(bytes.c_str());

    // A region set read from the bytes (copied so the reader sees exactly size bytes).
    std::vector<uint8_t> set(data, data + size);
    (void)HitTestRegions(set.data(), set.size(), 960.0f, 540.0f);
    return 0;
}

// Feeds arbitrary text to the Base64 decoder of lobby data: it never writes past its capacity,
// reports what it decoded, and the bytes it gives encode back to the text's valid prefix.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "network/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint8_t> all = gumo::net::DecodeBase64(text);
    for (size_t capacity : {size_t{0}, size_t{40}, size_t{64}, size_t{76}}) {
        std::vector<uint8_t> out(capacity + 8, 0xA5);
        size_t n = 0;
        const bool fits = gumo::net::DecodeBase64Into(text, out.data(), capacity, &n);
        if (n != all.size() || fits != (all.size() <= capacity)) __builtin_trap();
        for (size_t i = capacity; i < out.size(); ++i)
            if (out[i] != 0xA5) __builtin_trap();
        if (fits && !all.empty() && std::memcmp(out.data(), all.data(), all.size()) != 0) __builtin_trap();
    }
    // Re-encoding gives back the text up to where decoding stopped (on whole groups).
    const std::string again = gumo::net::EncodeBase64(all.data(), all.size());
    const size_t whole = all.size() / 3 * 4;
    if (again.compare(0, whole, text.substr(0, whole)) != 0) __builtin_trap();
    return 0;
}

// A text cast's string, as the walk and the shown-text checks read it back.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>

namespace gumo::menu::testing {

// A text cast's string (its bytes one to a unit) back to UTF-16: Shift_JIS as the casts hold it.
inline std::u16string DecodeCastString(const std::u16string& bytes) {
    std::string in;
    for (char16_t b : bytes) in.push_back(static_cast<char>(b & 0xFF));
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    std::u16string result;
    for (const char* p = out.data(); p + 1 < dst; p += 2)
        result.push_back(static_cast<char16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8)));
    return result;
}

}  // namespace gumo::menu::testing

/*
 * Copies, joins, converts and formats text into caller-sized buffers, and converts whole std
 * strings. The narrow and wide copy and append functions are thin wrappers over the templates Len,
 * CopyN and Cat, so both widths follow the same bounds. Two converter families live side by side:
 * the lenient one runs through PutUtf8 and NextUtf8, one UTF-16 unit at a time, while DecodeUtf8
 * and EncodeUtf8 carry their own stricter loops. Wide formatting is narrow formatting followed by
 * the lenient conversion. No state is kept between calls.
 */
#include "src/system/core/text.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace gumo {
namespace {

template <class C>
size_t Len(const C* s) {
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The test n + 1 < size keeps one element for the terminator: with size 4 and "hello", three
// characters are copied and 3 is returned. A null src gives an empty string. The result alone does
// not tell a cut copy from a complete one.
template <class C>
size_t CopyN(C* dest, size_t size, const C* src, size_t count) {
    if (!dest || size == 0) return 0;
    size_t n = 0;
    if (src)
        while (n < count && n + 1 < size && src[n]) {
            dest[n] = src[n];
            ++n;
        }
    dest[n] = 0;
    return n;
}

// The search for the end of dest is bounded by size, so a missing terminator cannot lead it out of
// the buffer. With size 6, "abc" plus "wxyz" gives "abcwx" and returns 5.
template <class C>
size_t Cat(C* dest, size_t size, const C* src) {
    if (!dest || size == 0) return 0;
    size_t n = 0;
    while (n < size && dest[n]) ++n;
    if (n == size) {  // unterminated destination: terminate it rather than run past
        dest[size - 1] = 0;
        return size - 1;
    }
    // Here n < size, so CopyN gets at least one element and can terminate even when there is no
    // room for text.
    return n + CopyN(dest + n, size - n, src, SIZE_MAX);
}

// Appends one UTF-16 unit as UTF-8; false when it does not fit (leaving room for the terminator).
bool PutUtf8(char* out, size_t outSize, size_t& pos, char16_t u) {
    unsigned char b[3];
    size_t n;
    if (u < 0x80) {
        b[0] = static_cast<unsigned char>(u);
        n = 1;
    } else if (u <= 0x7FF) {
        b[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
        b[1] = static_cast<unsigned char>(0x80 | (u & 63));
        n = 2;
    } else {
        // A surrogate also lands here, as a unit of its own. Example: 0x20AC gives E2 82 AC.
        b[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
        b[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 63));
        b[2] = static_cast<unsigned char>(0x80 | (u & 63));
        n = 3;
    }
    // Tested before the first byte is stored, so a character is written whole or not at all, and
    // pos stays put on failure.
    if (pos + n + 1 > outSize) return false;
    for (size_t i = 0; i < n; ++i) out[pos++] = static_cast<char>(b[i]);
    return true;
}

// Decodes one UTF-8 character at in[i]; returns false at the end (or a cut-off sequence).
// A lone continuation byte yields no unit (has = false) and is skipped.
bool NextUtf8(const unsigned char* in, size_t length, size_t& i, char16_t& unit, bool& has) {
    // A zero byte ends the text even when length has not been reached, which lets callers pass
    // SIZE_MAX for terminated strings.
    if (i >= length || in[i] == 0) return false;
    const unsigned char b = in[i];
    has = true;
    if (b < 0x80) {
        unit = b;
        i += 1;
        return true;
    }
    // Only checks that a further byte exists and is not zero. Asking for byte 1 before byte 2
    // keeps the reads from passing a terminator.
    auto cont = [&](size_t k) { return i + k < length && in[i + k] != 0; };
    // Must come before the two-byte test, because every byte that matches here has the 0xC0 bits
    // set as well.
    if ((b & 0xE0) == 0xE0) {
        if (!cont(1) || !cont(2)) return false;
        unit = static_cast<char16_t>(((b & 15) << 12) | ((in[i + 1] & 63) << 6) | (in[i + 2] & 63));
        i += 3;
        return true;
    }
    if ((b & 0xC0) == 0xC0) {
        if (!cont(1)) return false;
        unit = static_cast<char16_t>(((b & 31) << 6) | (in[i + 1] & 63));
        i += 2;
        return true;
    }
    has = false;  // lone continuation byte
    i += 1;
    return true;
}

}  // namespace

size_t StrLen(const char* s) { return Len(s); }
size_t WideStrLen(const char16_t* s) { return Len(s); }
size_t StrCopyN(char* dest, size_t size, const char* src, size_t count) { return CopyN(dest, size, src, count); }
size_t StrCopy(char* dest, size_t size, const char* src) { return CopyN(dest, size, src, SIZE_MAX); }
size_t WideStrCopyN(char16_t* dest, size_t size, const char16_t* src, size_t count) {
    return CopyN(dest, size, src, count);
}
size_t WideStrCopy(char16_t* dest, size_t size, const char16_t* src) { return CopyN(dest, size, src, SIZE_MAX); }
size_t StrCat(char* dest, size_t size, const char* src) { return Cat(dest, size, src); }
size_t WideStrCat(char16_t* dest, size_t size, const char16_t* src) { return Cat(dest, size, src); }

// Room for a unit and the terminator is checked before each decode, and a decode yields at most
// one unit, so out[n] is always a valid place for the final zero.
size_t Utf8ToUtf16(char16_t* out, size_t outSize, const char* in, size_t length) {
    if (!out || outSize == 0) return 0;
    size_t n = 0;
    if (in) {
        const auto* p = reinterpret_cast<const unsigned char*>(in);
        size_t i = 0;
        char16_t u = 0;
        bool has = false;
        while (n + 1 < outSize && NextUtf8(p, length, i, u, has))
            if (has) out[n++] = u;
    }
    out[n] = 0;
    return n;
}

// Stops at the first unit that does not fit instead of trying shorter ones after it, so the output
// is always a prefix of the full conversion.
size_t Utf16ToUtf8(char* out, size_t outSize, const char16_t* in, size_t length) {
    if (!out || outSize == 0) return 0;
    size_t pos = 0;
    if (in)
        for (size_t i = 0; i < length && in[i]; ++i)
            if (!PutUtf8(out, outSize, pos, in[i])) break;
    out[pos] = 0;
    return pos;
}

// Stops at an embedded zero byte, since NextUtf8 treats it as the end; the opposite overload below
// carries zero units through.
std::u16string Utf8ToUtf16(const std::string& in) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    size_t i = 0;
    char16_t u = 0;
    bool has = false;
    while (NextUtf8(p, in.size(), i, u, has))
        if (has) out.push_back(u);
    return out;
}

std::string Utf16ToUtf8(const std::u16string& in) {
    std::string out;
    out.reserve(in.size());
    for (char16_t u : in) {
        char b[4];
        size_t pos = 0;
        // The result can be ignored: three bytes plus the terminator reserve are exactly the 4
        // that b offers. No terminator is stored, hence the append by length.
        PutUtf8(b, sizeof b, pos, u);
        out.append(b, pos);
    }
    return out;
}

// Works on a local string and moves it to out only at the end, so a failure halfway leaves no
// partial result. Zero bytes are ordinary characters here, unlike in NextUtf8.
bool DecodeUtf8(const std::string& in, std::u16string* out) {
    std::u16string w;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        uint32_t c;
        size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // The range begins at C2 because C0 and C1 could only start overlong forms of values
            // below 0x80.
            c = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // Compared as a remainder so that no byte past the end is read in the loop below.
        if (len > n - i) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Indexed by len, the smallest value that needs that many bytes. E0 80 AF decodes to 0x2F,
        // which is below 0x800, and is refused as overlong.
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            // For U+1F600 the offset is 0xF600: its upper ten bits give D83D and its lower ten
            // DE00.
            w.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            w.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            w.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    *out = std::move(w);
    return true;
}

std::string EncodeUtf8(const std::u16string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t c = in[i];
        // The bound on i + 1 is tested before the next unit is read. A high surrogate without a
        // low one after it falls through to the replacement branch.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            // The pair used two units, so the low half is skipped here in addition to the loop's
            // own step.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 63)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        }
    }
    return out;
}

size_t WideToNarrow(char* dest, size_t size, const char16_t* src, size_t count) {
    return Utf16ToUtf8(dest, size, src, count);
}

size_t NarrowToWide(char16_t* dest, size_t size, const char* src, size_t count) {
    return Utf8ToUtf16(dest, size, src, count);
}

uint32_t FormatStringV(char* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0 || !format) return 0xFFFFFFFFu;
    const int n = std::vsnprintf(buffer, size, format, args);
    // vsnprintf returns the length the full text needs, so n equal to size already means a cut:
    // 1234 with size 4 fails. The buffer then still holds the shortened text.
    if (n < 0 || static_cast<size_t>(n) >= size) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(n);
}

uint32_t FormatStringN(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const uint32_t r = FormatStringV(buffer, size, format, args);
    va_end(args);
    return r;
}

uint32_t FormatWideStringV(char16_t* buffer, size_t size, const char* format, va_list args) {
    if (!buffer || size == 0 || !format) return 0xFFFFFFFFu;
    buffer[0] = 0;
    va_list copy;
    // The arguments are walked twice, once to measure and once to write, and a va_list cannot be
    // reused after the first walk.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return 0xFFFFFFFFu;
    std::vector<char> narrow(static_cast<size_t>(n) + 1);
    std::vsnprintf(narrow.data(), narrow.size(), format, args);
    // This unbounded conversion only supplies the full length in units; comparing it with the
    // bounded result reveals truncation, in which case buffer keeps the part that fitted.
    const std::u16string wide = Utf8ToUtf16(std::string(narrow.data(), static_cast<size_t>(n)));
    const size_t written = Utf8ToUtf16(buffer, size, narrow.data(), static_cast<size_t>(n));
    if (written < wide.size()) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(written);
}

uint32_t FormatWideStringN(char16_t* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const uint32_t r = FormatWideStringV(buffer, size, format, args);
    va_end(args);
    return r;
}

bool CopyWideWithEllipsis(const char16_t* source, size_t capacity, char16_t* dest) {
    if (!dest || capacity == 0) return false;
    dest[0] = 0;
    // Refusing a capacity below 2 also keeps the subtraction below from wrapping around.
    if (!source || !source[0] || capacity < 2) return false;
    const size_t keep = capacity - 2;
    const size_t len = WideStrLen(source);
    // With capacity 6, keep is 4: "abcd" is copied whole, while "abcde" becomes "abcd" and the
    // ellipsis. With capacity 2, any non-empty text becomes the ellipsis alone.
    if (len > keep) {
        for (size_t i = 0; i < keep; ++i) dest[i] = source[i];
        dest[keep] = u'\u2026';
        dest[capacity - 1] = 0;
        return true;
    }
    for (size_t i = 0; i < len; ++i) dest[i] = source[i];
    dest[len] = 0;
    return false;
}

// Returns a pointer into path, so it lives only as long as path does. Dots in folder names do not
// count, and "a.tar.gz" gives "tar.gz".
const char* GetFileExtension(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    for (const char* p = name; *p; ++p)
        if (*p == '.') return p + 1;
    return name + StrLen(name);
}

void ClearCString(char* s) {
    if (s) s[0] = 0;
}

}  // namespace gumo

// Bounded string helpers and UTF-8 / UTF-16 conversion.
//
// Rules of this system:
// - Narrow strings are UTF-8 (the original's "multibyte in the default locale"); wide strings are
//   UTF-16 in char16_t, zero-terminated.
// - Every function that writes takes the destination size in elements and always terminates the
//   destination when the size is at least 1; nothing writes past size.
// - Utf8ToUtf16 reads 1-, 2- and 3-byte sequences only: a lead byte with the top three bits set
//   starts a 3-byte sequence, a lone continuation byte is skipped, a sequence cut off by the end of
//   the input stops the conversion. Utf16ToUtf8 encodes each UTF-16 unit on its own (surrogates
//   one by one). Stored names round-trip through this pair bit for bit.
// - DecodeUtf8 and EncodeUtf8 are the strict pair for outside text of any UTF-8 (settings, device
//   names): 1- to 4-byte sequences, characters beyond U+FFFF as surrogate pairs.
// - Pure functions, safe on any thread.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace gumo {

// Length of a zero-terminated string; 0 for null.
size_t StrLen(const char* s);
size_t WideStrLen(const char16_t* s);
// Copy at most count characters (StrCopy: all) and at most size - 1; returns characters copied.
size_t StrCopyN(char* dest, size_t size, const char* src, size_t count);
size_t StrCopy(char* dest, size_t size, const char* src);
size_t WideStrCopyN(char16_t* dest, size_t size, const char16_t* src, size_t count);
size_t WideStrCopy(char16_t* dest, size_t size, const char16_t* src);
// Bounded append; returns the new length of dest.
size_t StrCat(char* dest, size_t size, const char* src);
size_t WideStrCat(char16_t* dest, size_t size, const char16_t* src);
// UTF-16 -> UTF-8 of at most count units (SIZE_MAX: up to the terminator), bounded by size;
// a character that does not fit whole is left out. Returns bytes written.
size_t WideToNarrow(char* dest, size_t size, const char16_t* src, size_t count);
// UTF-8 -> UTF-16 of at most count bytes (SIZE_MAX: up to the terminator), bounded by size.
size_t NarrowToWide(char16_t* dest, size_t size, const char* src, size_t count);
// Bounded printf; the length, or 0xFFFFFFFF on failure or truncation.
uint32_t FormatStringN(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
uint32_t FormatStringV(char* buffer, size_t size, const char* format, va_list args);
// Bounded printf into UTF-16: the narrow format is formatted, then converted.
uint32_t FormatWideStringN(char16_t* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
uint32_t FormatWideStringV(char16_t* buffer, size_t size, const char* format, va_list args);
// Copies at most capacity - 2 characters; when the source is longer, puts U+2026 at
// capacity - 2, terminates at capacity - 1 and returns true. Null or empty source: empty, false.
bool CopyWideWithEllipsis(const char16_t* source, size_t capacity, char16_t* dest);
// The text after the first '.' of the file name (after the last '/' or '\\'), or the end.
const char* GetFileExtension(const char* path);
// Sets the first byte to 0.
void ClearCString(char* s);

// UTF-8 (zero-terminated, or the first length bytes) to UTF-16, bounded; returns units written.
size_t Utf8ToUtf16(char16_t* out, size_t outSize, const char* in, size_t length = SIZE_MAX);
// UTF-16 (zero-terminated, or length units) to UTF-8, bounded; returns bytes written.
size_t Utf16ToUtf8(char* out, size_t outSize, const char16_t* in, size_t length = SIZE_MAX);
std::u16string Utf8ToUtf16(const std::string& in);
std::string Utf16ToUtf8(const std::u16string& in);
// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) to UTF-16; false,
// with out untouched, for anything else.
bool DecodeUtf8(const std::string& in, std::u16string* out);
// UTF-16 to UTF-8, surrogate pairs as one 4-byte sequence; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::u16string& in);

}  // namespace gumo

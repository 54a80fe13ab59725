/*
 * Turns bytes into Base64 text and back by passing 6-bit values through a small bit buffer;
 * DecodeBase64Into adds a capacity check on top of the plain decoder.
 */
#include "network/base64.h"

#include <cstring>

namespace gumo::net {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(const uint8_t* bytes, size_t n) {
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        const uint32_t b0 = bytes[i];
        // Missing bytes of the last group count as zero bits. The single byte 0x4D gives v =
        // 0x4D0000, so the values 19 and 16, and the text "TQ==".
        const uint32_t b1 = i + 1 < n ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < n ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        out.push_back(kAlphabet[v >> 18 & 63]);
        out.push_back(kAlphabet[v >> 12 & 63]);
        out.push_back(i + 1 < n ? kAlphabet[v >> 6 & 63] : '=');
        out.push_back(i + 2 < n ? kAlphabet[v & 63] : '=');
    }
    return out;
}

std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = ValueOf(c);
        if (v < 0) break;  // "=" or a character outside the alphabet ends the text
        // At most 6 bits are left over before a character is added, so 24 bits are ample. For
        // "TQ", acc is 19 and then 1232 with 12 bits; 1232 >> 4 gives 0x4D back.
        acc = (acc << 6 | static_cast<uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

bool DecodeBase64Into(std::string_view text, uint8_t* destination, size_t capacity, size_t* decoded) {
    const std::vector<uint8_t> bytes = DecodeBase64(text);
    // Set before the capacity check, so a caller that gets false still learns the size needed.
    if (decoded != nullptr) *decoded = bytes.size();
    if (bytes.size() > capacity) return false;
    if (!bytes.empty()) std::memcpy(destination, bytes.data(), bytes.size());
    return true;
}

}  // namespace gumo::net

/*
 * Computes a table-driven CRC over bytes, either in one call or in pieces through an object that
 * holds the register between calls. Both ways run the same loop, so splitting the data does not
 * change the result.
 */
#include "src/system/core/crc.h"

#include <cstring>

namespace gumo {
namespace {

struct CrcTable {
    uint32_t v[256];
    constexpr CrcTable() : v() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            // Entry 1 shows the steps: 0x01000000 shifts left seven times to 0x80000000, and the
            // eighth step drops that bit and leaves 0x04C11DB7.
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            v[i] = r;
        }
    }
};
constexpr CrcTable kTable;

uint32_t Feed(uint32_t reg, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) reg = kTable.v[(reg ^ p[i]) & 0xFFu] ^ (reg >> 8);
    return reg;
}

}  // namespace

uint32_t Crc32(const void* data, size_t length) {
    if (data == nullptr || length == 0) return 0;
    return ~Feed(0xFFFFFFFFu, static_cast<const uint8_t*>(data), length);
}

uint16_t Crc16(const void* data, size_t length) { return static_cast<uint16_t>(Crc32(data, length) & 0xFFFFu); }

namespace Math {

void clsOOCrc32IEEE::Reset() { reg_ = 0xFFFFFFFFu; }

void clsOOCrc32IEEE::Update(const void* data, size_t length) {
    if (data == nullptr || length == 0) return;
    reg_ = Feed(reg_, static_cast<const uint8_t*>(data), length);
}

// The register is only read here, so more bytes may be fed afterwards.
bool clsOOCrc32IEEE::Final(void* out, size_t size) const {
    if (out == nullptr || size < 4) return false;
    const uint32_t v = ~reg_;
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    std::memcpy(out, b, 4);
    return true;
}

}  // namespace Math
}  // namespace gumo

// The program's CRC-32 and CRC-16.
//
// Rules of this system:
// - The table is the most-significant-bit-first table of the polynomial 0x04C11DB7, but bytes are
//   fed least-significant-byte first: register = table[(register ^ b) & 0xFF] ^ (register >> 8),
//   starting from 0xFFFFFFFF, result complemented. This is NOT the usual zlib CRC-32:
//   Crc32("abc") == 0xD9D5C2DB. Archive ids, resource keys and save checks depend on it bit for bit.
// - CRC-16 is the low 16 bits of the CRC-32.
// - The free functions keep no shared state (safe on any thread); a Crc32IEEE object is owned by
//   its caller.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gumo {

// CRC-32 of the bytes; 0 for a null pointer or a length of 0.
uint32_t Crc32(const void* data, size_t length);
// Low 16 bits of Crc32; 0 for a null pointer or a length of 0.
uint16_t Crc16(const void* data, size_t length);

namespace Math {

// The same CRC-32, computed incrementally.
class clsOOCrc32IEEE {
public:
    clsOOCrc32IEEE() { Reset(); }
    virtual ~clsOOCrc32IEEE() = default;
    // Starts over (register 0xFFFFFFFF).
    virtual void Reset();
    // Feeds bytes; a null pointer or length 0 changes nothing.
    virtual void Update(const void* data, size_t length);
    // Writes the CRC (little-endian u32) to out; false and nothing written when size < 4.
    virtual bool Final(void* out, size_t size) const;
    // The CRC of everything fed since Reset.
    uint32_t Value() const { return ~reg_; }

private:
    uint32_t reg_ = 0xFFFFFFFFu;
};

}  // namespace Math
}  // namespace gumo

// Little/big-endian loads and stores on byte buffers, for the file formats' readers and writers.
// No alignment is assumed.
#pragma once
#include <cstdint>
#include <vector>

namespace gumo::bytes {

inline uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) {
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}
inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// Stores the low byte first whatever the host's order: 0x11223344 becomes 44 33 22 11. The caller
// provides the four bytes of room.
inline void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appending writer with a chosen byte order.
class Writer {
public:
    // The byte order is fixed here for the numeric writes; Bytes and Pad ignore it.
    explicit Writer(bool big_endian = false) : big_(big_endian) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) {
        // The store below is little-endian, so swapping first yields big-endian output: 0x1234
        // becomes 0x3412 and goes out as 12 34.
        if (big_) v = Swap16(v);
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        if (big_) v = Swap32(v);
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        // U32 orders the bytes within each half, so only the order of the halves is chosen here.
        if (big_) {
            U32(static_cast<uint32_t>(v >> 32));
            U32(static_cast<uint32_t>(v));
        } else {
            U32(static_cast<uint32_t>(v));
            U32(static_cast<uint32_t>(v >> 32));
        }
    }
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    // Alignment is measured from the start of this buffer, and align must not be 0. A size of 5
    // with align 4 gains three bytes.
    void Pad(size_t align, uint8_t fill = 0) {
        while (out_.size() % align) out_.push_back(fill);
    }
    // Overwrites a u32 already written at pos.
    void PatchU32(size_t pos, uint32_t v) {
        // Must use the same swap as U32. The four bytes at pos must already exist, as nothing
        // grows here.
        if (big_) v = Swap32(v);
        PutLe32(out_.data() + pos, v);
    }
    size_t Size() const { return out_.size(); }
    // Hands out the live buffer, so the caller can change it or move it away.
    std::vector<uint8_t>& Data() { return out_; }

private:
    bool big_;
    std::vector<uint8_t> out_;
};

}  // namespace gumo::bytes

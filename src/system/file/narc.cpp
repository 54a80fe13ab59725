/*
 * Reads and builds NARC images. One parser does the checking through a read callback, so archives
 * from different sources pass the same tests; the memory overload only wraps its buffer in such a
 * callback. View keeps the parsed table beside a borrowed pointer and finds a member at image base
 * plus start. Write computes the offsets first and then emits the sections in order, so its sizes
 * must agree with the base the parser derives from them.
 */
#include "src/system/file/narc.h"

#include <cstring>

#include "src/system/core/bytes.h"

namespace gumo::file::narc {
namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool ParseHeader(const ReadAt& read, uint64_t file_size, Info* out, std::string* error) {
    uint8_t h[16];
    if (file_size < 16 || !read(0, h, 16)) return Fail(error, "shorter than a NARC header");
    if (std::memcmp(h, "NARC", 4) != 0) return Fail(error, "not a NARC archive (bad magic)");
    // The mark itself is read little-endian because the order is not known yet; the header fields
    // after it go through u16 and u32, which swap when needed.
    const bool be = bytes::Le16(h + 4) != 0xFFFE;
    auto u16 = [be](const uint8_t* p) { return be ? bytes::Swap16(bytes::Le16(p)) : bytes::Le16(p); };
    auto u32 = [be](const uint8_t* p) { return be ? bytes::Swap32(bytes::Le32(p)) : bytes::Le32(p); };
    if (u16(h + 6) != 0x0100) return Fail(error, "unsupported NARC version");
    const uint16_t header_size = u16(h + 12);

    uint8_t fat[12];
    if (file_size < 28 || !read(16, fat, 12)) return Fail(error, "truncated FATB section header");
    if (u32(fat) != kFatbTag) return Fail(error, "missing FATB section");
    const uint32_t fatb_size = u32(fat + 4);
    const uint16_t count = u16(fat + 8);

    // The count has 16 bits, so this 64-bit sum cannot overflow. The 8 bytes added in the test are
    // the FNTB header that follows the table.
    const uint64_t table_end = 28 + 8ull * count;
    if (table_end + 8 > file_size) return Fail(error, "member table runs past the end of the file");
    std::vector<uint8_t> table(8ull * count);
    if (count && !read(28, table.data(), table.size())) return Fail(error, "cannot read member table");
    uint8_t fnt[8];
    if (!read(table_end, fnt, 8)) return Fail(error, "truncated FNTB section header");
    const uint32_t fntb_size = u32(fnt + 4);

    // Summed in 64 bits so that huge section sizes cannot wrap round and pass the test below. The
    // final 8 bytes are the tag and size ahead of the image.
    const uint64_t base = uint64_t{header_size} + fatb_size + fntb_size + 8;
    if (base > file_size) return Fail(error, "member image starts past the end of the file");

    // Filled as a local and moved out at the end, so a failure leaves *out untouched.
    Info info;
    info.big_endian = be;
    info.image_base = static_cast<uint32_t>(base);
    info.members.resize(count);
    for (uint16_t i = 0; i < count; ++i) {
        Member m{u32(&table[8u * i]), u32(&table[8u * i + 4])};
        // Equal start and end are accepted: that is an empty member.
        if (m.end < m.start) return Fail(error, "member " + std::to_string(i) + " ends before it starts");
        if (base + m.end > file_size)
            return Fail(error, "member " + std::to_string(i) + " lies past the end of the file");
        info.members[i] = m;
    }
    *out = std::move(info);
    return true;
}

bool ParseHeader(const uint8_t* data, size_t size, Info* out, std::string* error) {
    ReadAt read = [data, size](uint64_t off, void* dst, size_t n) {
        // Testing off first keeps size - off from wrapping.
        if (off > size || n > size - off) return false;
        std::memcpy(dst, data + off, n);
        return true;
    };
    return ParseHeader(read, size, out, error);
}

std::vector<uint8_t> Write(const std::vector<std::vector<uint8_t>>& members, bool big_endian) {
    bytes::Writer w(big_endian);
    const uint32_t count = static_cast<uint32_t>(members.size());
    // Member offsets inside the image, each start 4-byte aligned.
    std::vector<Member> table;
    uint32_t pos = 0;
    for (const auto& m : members) {
        table.push_back({pos, pos + static_cast<uint32_t>(m.size())});
        // Only the next start is rounded up, so the table keeps exact lengths: members of 5 and 3
        // bytes become {0, 5} and {8, 11}, and pos ends at 12.
        pos = (pos + static_cast<uint32_t>(m.size()) + 3u) & ~3u;
    }
    const uint32_t fatb_size = 12 + 8 * count;
    const uint32_t fntb_size = 16;
    const uint32_t image_size = 8 + pos;
    // For members of 5 and 3 bytes this is 16 + 28 + 16 + 20 = 80, and the parser finds the image
    // base at 16 + 28 + 16 + 8 = 68.
    const uint32_t file_size = 16 + fatb_size + fntb_size + image_size;

    w.Bytes("NARC", 4);
    w.U16(0xFFFE);
    w.U16(0x0100);
    w.U32(file_size);
    w.U16(16);
    w.U16(3);
    w.U32(kFatbTag);
    w.U32(fatb_size);
    w.U16(static_cast<uint16_t>(count));
    w.U16(0);
    for (const auto& m : table) {
        w.U32(m.start);
        w.U32(m.end);
    }
    w.U32(0x464E5442);  // "BTNF"
    w.U32(fntb_size);
    w.U32(4);  // a single root directory with no names
    w.U16(0);
    w.U16(1);
    w.U32(0x46494D47);  // "GMIF"
    w.U32(image_size);
    for (size_t i = 0; i < members.size(); ++i) {
        w.Bytes(members[i].data(), members[i].size());
        // Must match the rounding of pos above, or later members would miss their table offsets.
        w.Pad(4);
    }
    return std::move(w.Data());
}

bool View::Open(const uint8_t* data, size_t size, std::string* error) {
    data_ = nullptr;
    info_ = Info{};
    if (!ParseHeader(data, size, &info_, error)) return false;
    // Set last, so Member returns null after a failed Open. The bytes are not copied: the buffer
    // must outlive the view and the pointers it gives out.
    data_ = data;
    return true;
}

const uint8_t* View::Member(size_t index, size_t* size) const {
    *size = 0;
    if (!data_ || index >= info_.members.size()) return nullptr;
    const auto& m = info_.members[index];
    *size = m.end - m.start;
    return data_ + info_.image_base + m.start;
}

bool ReadCompHeader(const uint8_t* data, size_t size, CompHeader* out) {
    if (size < 8 || bytes::Le32(data) != kCompMagic) return false;
    const uint32_t word = bytes::Le32(data + 4);
    // A word of 0x00012C01 means 0x12C = 300 unpacked bytes and method 1. Both words are
    // little-endian whatever the archive's byte order.
    out->unpacked_size = word >> 8;
    out->method = static_cast<uint8_t>(word);
    return true;
}

}  // namespace gumo::file::narc

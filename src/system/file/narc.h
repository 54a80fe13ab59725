// NARC archive container: reading its header and member table (either byte order) and writing
// archives for the asset generator, tests and fuzz seeds. This is the one place that knows the
// layout:
//   0  "NARC"          4  byte-order mark 0xFFFE (any other value: every field is big-endian)
//   6  version 0x0100  8  file size   12 header size   14 section count
//   16 "BTAF" tag (u32 0x46415442)    20 FATB size     24 member count   26 reserved
//   28 member table: count x {u32 start, u32 end}, relative to the image base
//   then FNTB {tag (not checked), size}; the image base is header size + FATB size + FNTB size + 8.
// The reader checks every count, offset and size against the file size before anything is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gumo::file::narc {

constexpr uint32_t kFatbTag = 0x46415442;  // "BTAF" read little-endian
constexpr uint32_t kCompMagic = 0x504D4F43;  // "COMP" read little-endian

constexpr uint32_t kMemberTableOffset = 28;

// One member table entry; the same 8 bytes as in the file (a reader may keep the table in place).
struct Member {
    uint32_t start = 0;
    uint32_t end = 0;
};
static_assert(sizeof(Member) == 8);

struct Info {
    bool big_endian = false;
    uint32_t image_base = 0;
    std::vector<Member> members;  // already in native order, each checked to lie inside the file
};

// Reads `size` bytes at `offset` of the archive into dst; false when they cannot be read.
using ReadAt = std::function<bool(uint64_t offset, void* dst, size_t size)>;

// Parses and checks the header and member table of an archive of `file_size` bytes.
// False with a reason in *error for anything that is not a well-formed NARC.
bool ParseHeader(const ReadAt& read, uint64_t file_size, Info* out, std::string* error);
bool ParseHeader(const uint8_t* data, size_t size, Info* out, std::string* error);

// Builds an archive holding the members in order (each member's data 4-byte aligned).
std::vector<uint8_t> Write(const std::vector<std::vector<uint8_t>>& members, bool big_endian);

// A whole archive image held in memory, members by index.
class View {
public:
    bool Open(const uint8_t* data, size_t size, std::string* error);
    size_t Count() const { return info_.members.size(); }
    // Member bytes, or nullptr with *size 0 for an index past the end.
    const uint8_t* Member(size_t index, size_t* size) const;
    const Info& info() const { return info_; }

private:
    const uint8_t* data_ = nullptr;
    Info info_;
};

// The "COMP" packed-entry header: magic, then (unpacked size << 8) | method.
struct CompHeader {
    uint32_t unpacked_size = 0;
    uint8_t method = 0;
};
// True when the first 8 bytes are a "COMP" header.
bool ReadCompHeader(const uint8_t* data, size_t size, CompHeader* out);

}  // namespace gumo::file::narc

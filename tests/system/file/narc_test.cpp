/*
 * Checks an archive writer and its reader against each other: sample members are packed in memory,
 * then parsed back in both byte orders. Further tests damage a good image one way at a time and
 * expect the parser to refuse it with a message. A last test reads a separate compression header.
 */
#include "src/system/file/narc.h"

#include <gtest/gtest.h>

#include "src/system/core/bytes.h"

namespace gumo::file::narc {
namespace {

// The damage table relies on there being exactly four members; the lengths 3, 0, 9 and 1 cover an
// empty one and odd sizes.
std::vector<std::vector<uint8_t>> SampleMembers() {
    return {{1, 2, 3}, {}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, {42}};
}

class NarcOrderTest : public ::testing::TestWithParam<bool> {};

TEST_P(NarcOrderTest, ReadsBackEveryMember) {
    const auto members = SampleMembers();
    const auto image = Write(members, GetParam());
    View v;
    std::string err;
    ASSERT_TRUE(v.Open(image.data(), image.size(), &err)) << err;
    EXPECT_EQ(v.info().big_endian, GetParam());
    ASSERT_EQ(v.Count(), members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        size_t n = 0;
        const uint8_t* p = v.Member(i, &n);
        // Must stop here on a mismatch, since the next line reads n bytes from p.
        ASSERT_EQ(n, members[i].size());
        EXPECT_EQ(std::vector<uint8_t>(p, p + n), members[i]) << "member " << i;
    }
    // Starts nonzero so that the 0 below proves Member wrote it.
    size_t n = 7;
    EXPECT_EQ(v.Member(members.size(), &n), nullptr);
    EXPECT_EQ(n, 0u);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, NarcOrderTest, ::testing::Values(false, true));

TEST(Narc, BothByteOrdersGiveTheSameTable) {
    const auto le = Write(SampleMembers(), false);
    const auto be = Write(SampleMembers(), true);
    Info a, b;
    ASSERT_TRUE(ParseHeader(le.data(), le.size(), &a, nullptr));
    ASSERT_TRUE(ParseHeader(be.data(), be.size(), &b, nullptr));
    EXPECT_EQ(a.image_base, b.image_base);
    ASSERT_EQ(a.members.size(), b.members.size());
    for (size_t i = 0; i < a.members.size(); ++i) {
        EXPECT_EQ(a.members[i].start, b.members[i].start);
        EXPECT_EQ(a.members[i].end, b.members[i].end);
    }
}

struct BadCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
};

// Offsets assume a little-endian image of four members: entries of 8 bytes start at 28, so the
// fntb size sits at 28 + 32 + 4 = 64. Its value 0xFFFFFFF0 would wrap a 32-bit sum: 60 +
// 0xFFFFFFF0 gives 44, which looks in range.
const BadCase kBad[] = {
    {"magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
    {"version", [](std::vector<uint8_t>& f) { bytes::PutLe16(&f[6], 0x0200); }},
    {"fatb tag", [](std::vector<uint8_t>& f) { f[16] = 'X'; }},
    {"truncated header", [](std::vector<uint8_t>& f) { f.resize(20); }},
    {"count past file", [](std::vector<uint8_t>& f) { bytes::PutLe16(&f[24], 5000); }},
    {"end before start", [](std::vector<uint8_t>& f) { bytes::PutLe32(&f[28 + 4], 0); bytes::PutLe32(&f[28], 8); }},
    {"member past end", [](std::vector<uint8_t>& f) { bytes::PutLe32(&f[28 + 4], 0x7FFFFFF0); }},
    {"huge fntb", [](std::vector<uint8_t>& f) { bytes::PutLe32(&f[28 + 4 * 8 + 4], 0xFFFFFFF0); }},
    {"huge header size", [](std::vector<uint8_t>& f) { bytes::PutLe16(&f[12], 0xFFFF); }},
    {"cut in the table", [](std::vector<uint8_t>& f) { f.resize(40); }},
    {"cut in the image", [](std::vector<uint8_t>& f) { f.resize(f.size() - 8); }},
};

TEST(Narc, MalformedArchivesAreRefused) {
    for (const auto& c : kBad) {
        // Built anew each time because damage edits the image in place.
        auto f = Write(SampleMembers(), false);
        c.damage(f);
        Info info;
        std::string err;
        EXPECT_FALSE(ParseHeader(f.data(), f.size(), &info, &err)) << c.name;
        EXPECT_FALSE(err.empty()) << c.name;
    }
}

TEST(Narc, CompHeaderAnnouncesSizeAndMethod) {
    const uint8_t h[8] = {'C', 'O', 'M', 'P', 0x01, 0x23, 0x01, 0x00};
    CompHeader c;
    ASSERT_TRUE(ReadCompHeader(h, sizeof h, &c));
    EXPECT_EQ(c.unpacked_size, 0x123u);
    EXPECT_EQ(c.method, 1);
    // One byte short of the eight-byte header.
    EXPECT_FALSE(ReadCompHeader(h, 7, &c));
}

}  // namespace
}  // namespace gumo::file::narc

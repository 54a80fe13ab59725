/*
 * Checks the encrypted copy of the player's rate, from the cipher up to the file on disk. The
 * cipher is pinned to a fixed result and its inverse first, then the key setting, because the file
 * test deciphers what was written with the built-in key and so relies on both.
 */
#include "network/rating_backup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace gumo::net {
namespace {

// Both calls work in place on the same two words, so the second has to undo the first exactly.
TEST(Tea, KnownVectorAndInverse) {
    uint32_t v[2] = {0, 0};
    TeaEncipher(v, TeaKey{0, 0, 0, 0});
    EXPECT_EQ(v[0], 0x41EA3A0Au);
    EXPECT_EQ(v[1], 0x94BAA940u);
    TeaDecipher(v, TeaKey{0, 0, 0, 0});
    EXPECT_EQ(v[0], 0u);
    EXPECT_EQ(v[1], 0u);
}

TEST(Tea, KeySetting) {
    TeaKey key{};
    EXPECT_TRUE(ParseTeaKey("0123456789abcdefFEDCBA9876543210", &key));
    EXPECT_EQ(key, (TeaKey{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u}));
    // Refused are too few digits, a last character that is not hexadecimal, and a 33rd digit.
    for (const char* bad : {"", "0123", "0123456789abcdefFEDCBA987654321g", "0123456789abcdefFEDCBA98765432100"})
        EXPECT_FALSE(ParseTeaKey(bad, &key)) << bad;
    // A setting that does not parse falls back to the built-in key. The variable is looked up on
    // each call, so a change counts at once.
    setenv("GUMO_RATING_BACKUP_KEY", "not a key", 1);
    EXPECT_EQ(RatingBackupKey(), BuiltInRatingBackupKey());
    setenv("GUMO_RATING_BACKUP_KEY", "0123456789abcdefFEDCBA9876543210", 1);
    EXPECT_EQ(RatingBackupKey(), (TeaKey{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u}));
    unsetenv("GUMO_RATING_BACKUP_KEY");
    EXPECT_EQ(RatingBackupKey(), BuiltInRatingBackupKey());
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(RatingBackup, WrittenForEveryRateButTheStartingOne) {
    char tmpl[] = "/tmp/gumo_backup_XXXXXX";
    const std::string dir = std::string(mkdtemp(tmpl)) + "/";
    const std::string path = dir + "datachk.bin";
    EXPECT_FALSE(WriteRatingBackup(dir, 2000));
    EXPECT_FALSE(std::filesystem::exists(path));
    {
        std::ofstream(path) << "older";
    }
    EXPECT_FALSE(WriteRatingBackup(dir, 2000));
    EXPECT_EQ(ReadAll(path).size(), 5u) << "2000 leaves an existing file alone";
    ASSERT_TRUE(WriteRatingBackup(dir, 2001));
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 8u);
    uint32_t v[2];
    // The words are stored low byte first. The top byte is widened to unsigned before its shift,
    // since 0x80 or more shifted by 24 would not fit an int.
    for (int h = 0; h < 2; ++h)
        v[h] = bytes[4 * h] | bytes[4 * h + 1] << 8 | bytes[4 * h + 2] << 16 | static_cast<uint32_t>(bytes[4 * h + 3]) << 24;
    TeaDecipher(v, BuiltInRatingBackupKey());
    EXPECT_EQ(v[0], kRatingBackupMarker);
    EXPECT_EQ(v[1], 2001u) << "rate in the low half, a zero word above";
    // The folder is not created on demand, so the write fails.
    EXPECT_FALSE(WriteRatingBackup(dir + "missing/", 2001));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gumo::net

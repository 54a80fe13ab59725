// The rating backup "datachk.bin" in the save folder: one 8-byte block {marker u32, rate u16,
// 0 u16}, enciphered with TEA (32 cycles, delta 0x9E3779B9) and written after every rate upload
// unless the rate is exactly 2000. Nothing in the game reads it back.
//
// Rules:
// - The 128-bit key is the setting GUMO_RATING_BACKUP_KEY (32 hex digits: the four key words, most
//   significant first); unset or malformed, the built-in key is used. The key is no secret (it
//   is in the program) and is never logged.
// - On disk the block is the two enciphered u32 halves, each little-endian.
// - The file is created or truncated and gets exactly 8 bytes; a file that cannot be written is
//   left alone (logged).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace gumo::net {

using TeaKey = std::array<uint32_t, 4>;

constexpr uint32_t kRatingBackupMarker = 0x47524B31;
constexpr const char* kRatingBackupFile = "datachk.bin";

// The published Tiny Encryption Algorithm, 32 cycles, in place on v[0], v[1].
void TeaEncipher(uint32_t v[2], const TeaKey& key);
void TeaDecipher(uint32_t v[2], const TeaKey& key);
// The built-in key, and the key in force (the setting, else the built-in one).
const TeaKey& BuiltInRatingBackupKey();
TeaKey RatingBackupKey();
// Parses 32 hex digits; false (out untouched) for anything else.
bool ParseTeaKey(const std::string& text, TeaKey* out);
// The 8 enciphered bytes of a rate.
std::array<uint8_t, 8> MakeRatingBackup(uint16_t rate, const TeaKey& key);
// Writes "<folder>datachk.bin" for the rate (nothing for 2000); true when written.
bool WriteRatingBackup(const std::string& saveFolder, int32_t rate);

}  // namespace gumo::net

/*
 * Turns a rate into one enciphered 8-byte block and stores it as a small file in the save folder.
 * WriteRatingBackup drives the rest: it fetches the key in force, has MakeRatingBackup lay out and
 * encipher the two words, then replaces the file's contents. Nothing is cached here but the
 * built-in key, so the setting is looked up and parsed again on each write.
 */
#include "network/rating_backup.h"

#include <cstdio>

#include "src/platform/os/env.h"
#include "src/system/core/bytes.h"
#include "src/system/core/log.h"

namespace gumo::net {
namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

}  // namespace

void TeaEncipher(uint32_t v[2], const TeaKey& k) {
    uint32_t v0 = v[0], v1 = v[1], sum = 0;
    for (int i = 0; i < 32; ++i) {
        sum += kDelta;
        v0 += ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        v1 += ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
    }
    v[0] = v0;
    v[1] = v1;
}

void TeaDecipher(uint32_t v[2], const TeaKey& k) {
    // Starts from the sum the encipher loop ends on, 32 deltas modulo 2^32 (0xC6EF3720). Each
    // round undoes v1 before v0, because v1 was mixed from the already updated v0.
    uint32_t v0 = v[0], v1 = v[1], sum = kDelta * 32u;
    for (int i = 0; i < 32; ++i) {
        v1 -= ((v0 << 4) + k[2]) ^ (v0 + sum) ^ ((v0 >> 5) + k[3]);
        v0 -= ((v1 << 4) + k[0]) ^ (v1 + sum) ^ ((v1 >> 5) + k[1]);
        sum -= kDelta;
    }
    v[0] = v0;
    v[1] = v1;
}

const TeaKey& BuiltInRatingBackupKey() {
    static const TeaKey key = {0x6A3C95E1u, 0x1F8B47D2u, 0xC4E0723Bu, 0x589DA6F4u};
    return key;
}

bool ParseTeaKey(const std::string& text, TeaKey* out) {
    if (text.size() != 32) return false;
    TeaKey key{};
    for (size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // Eight digits go into each word, the first ending as its top four bits: "0000001F" gives
        // 0x1F.
        key[i / 8] = key[i / 8] << 4 | d;
    }
    *out = key;
    return true;
}

TeaKey RatingBackupKey() {
    std::string text;
    TeaKey key = BuiltInRatingBackupKey();
    // A failed parse leaves key untouched, so it still holds the built-in words.
    if (os::GetEnv("GUMO_RATING_BACKUP_KEY", &text) && !ParseTeaKey(text, &key)) {
        log::Warn("rating backup: GUMO_RATING_BACKUP_KEY is not 32 hex digits; the built-in key is used");
    }
    return key;
}

std::array<uint8_t, 8> MakeRatingBackup(uint16_t rate, const TeaKey& key) {
    uint32_t v[2] = {kRatingBackupMarker, rate};  // rate u16, then a zero u16
    TeaEncipher(v, key);
    std::array<uint8_t, 8> out;
    bytes::PutLe32(out.data(), v[0]);
    bytes::PutLe32(out.data() + 4, v[1]);
    return out;
}

bool WriteRatingBackup(const std::string& saveFolder, int32_t rate) {
    if (rate == 2000) return false;
    // The cast keeps the low 16 bits of the rate.
    const std::array<uint8_t, 8> block = MakeRatingBackup(static_cast<uint16_t>(rate), RatingBackupKey());
    const std::string path = saveFolder + kRatingBackupFile;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        log::Warn("rating backup: cannot write %s", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    // The close comes first so that the file is closed even after a short write; its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace gumo::net

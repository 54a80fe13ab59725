/*
 * Joins named files into one block: a 12-byte header with the count at offset 8, a 12-byte entry
 * per file (name checksum, offset, size), then the data.
 */
#include <cstring>

#include "src/system/core/crc.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::uibuild {

std::vector<uint8_t> WriteTexturePack(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  size_t header = 12 + files.size() * 12;
  std::vector<uint8_t> out(header, 0);
  auto put = [&](size_t at, uint32_t v) { memcpy(&out[at], &v, 4); };
  put(8, uint32_t(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    size_t entry = 12 + i * 12;
    std::string key = files[i].first + ".dds";
    // Data starts at multiples of 16: with two files the header ends at 36, so the first starts at
    // 48.
    size_t data = (out.size() + 15) / 16 * 16;
    out.resize(data, 0);
    out.insert(out.end(), files[i].second.begin(), files[i].second.end());
    put(entry, gumo::Crc32(key.data(), key.size()));
    // Counted from the entry itself: data at 48 for the entry at 12 is stored as 36.
    put(entry + 4, uint32_t(data - entry));
    put(entry + 8, uint32_t(files[i].second.size()));
  }
  return out;
}

}  // namespace gumo::uibuild

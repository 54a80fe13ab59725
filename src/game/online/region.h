// The region table of the store's IP countries: 249 rows of {group 0..20, two-letter ISO 3166-1
// code}. A player's region is the first row whose code equals the store's country exactly; room
// records carry that row index, and rooms compare the rows' groups. Some codes stand in two rows
// (DE, GB, BE and NL in group 4, US in group 19); the later rows are never a lookup's answer but
// keep their index numbers.
#pragma once
#include <cstdint>
#include <string_view>

namespace Gumo::Online {

struct RegionRecord {
  std::uint64_t group;
  const char* code;
};

constexpr std::uint16_t kRegionCount = 249;

// Row index, or row 0 when index >= 249.
const RegionRecord* GetRegionRecord(std::uint16_t index);
// The first row whose code equals country byte for byte (case-sensitive); 0 when none does.
std::uint16_t FindRegionIndex(std::string_view country);

}  // namespace Gumo::Online

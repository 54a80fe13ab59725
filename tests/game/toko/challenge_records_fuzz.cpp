// Fuzz target of the challenge record reader: any bytes as a record list (the save file's ADDI
// lists are outside input), read, counted, shown and inserted into.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/toko/challenge_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Gumo::Toko;
  std::vector<u8> list(kListSize);
  std::memcpy(list.data(), data, size < list.size() ? size : list.size());
  const i32 kind = size > 0 ? static_cast<i32>(data[0] % 4) - 1 : 0;
  const u32 value = size >= 4 ? static_cast<u32>(data[size - 1]) << 8 | data[size - 2] : 0;
  const u32 count = CountChallengeRecords(list.data());
  if (count > kRankedEntries) __builtin_trap();
  std::size_t sum = 0;
  for (int n = -1; n <= kListEntries; ++n) {
    const ChallengeRecord r = ReadChallengeRecord(list.data(), n);
    sum += FormatChallengeName(r).size() + FormatChallengeValue(kind, r).size();
  }
  if (sum == 0) __builtin_trap();
  const int at = InsertChallengeRecord(list.data(), kind, value, static_cast<std::int8_t>(value), 3, (value & 1) != 0);
  if (at < 0 || at > kRankedEntries) __builtin_trap();
  WriteChallengeRecordName(list.data(), at, {static_cast<u8>(value), static_cast<u8>(value >> 3), 200});
  if (ReadChallengeRecord(list.data(), at).value != value) __builtin_trap();
  return 0;
}

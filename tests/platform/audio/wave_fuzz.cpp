// Feeds arbitrary bytes to the sound file reader and checks that whatever it accepts lies
// inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/platform/audio/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gumo::audio;
  WaveEntry e;
  if (WaveFileReader(data, size, &e) != kWaveOk) return 0;
  const uint8_t* end = data + size;
  if (e.data < data || e.data + e.dataSize > end) abort();
  if (e.format < data || e.format + e.formatSize > end) abort();
  if (e.table != nullptr && (e.table < data || e.table + size_t(e.tableCount) * 4 > end)) abort();
  (void)EntrySampleCount(e);
  (void)EntryFormatTag(e);
  return 0;
}

// Feeds arbitrary text to the local statistics file parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/platform/store/offline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gumo::store::LocalStats holder("");
  holder.Parse(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

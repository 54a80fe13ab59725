// Writes the replay fuzzer's seeds, recorded with the real recorder: gumo-replay-seeds OUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/replay/fuzz_layout.h"
#include "tests/game/replay/synthetic_replay.h"

namespace fs = std::filesystem;
using namespace Gumo;
using namespace Gumo::Replay;

namespace {

// Works out how much of the body is in use: head is the end of the furthest operation stream,
// tailFrom the start of the event areas, which are counted back from the end of the body.
bool WriteSeed(const fs::path& dir, const std::string& name, std::vector<u8> img, bool exchange) {
  const u8* body = img.data() + kBodyOffset;
  const u32 rounds = Get16(img.data() + Hdr::kRoundCount);
  // Starting head past the round headers keeps them even when every stream is empty.
  u32 head = rounds * kRoundHeaderSize, tailFrom = kBodySize;
  for (u32 r = 0; r < rounds; ++r) {
    const u8* rh = body + r * kRoundHeaderSize;
    for (u32 p = 0; p < 4; ++p) {
      const u32 end = Get32(rh + Rnd::kStreamOffsets + 4 * p) + Get32(rh + Rnd::kStreamLengths + 4 * p);
      if (end > head) head = end;
    }
    tailFrom -= Get32(rh + Rnd::kEventAreaSize);
  }
  // Conversion rewrites img in place, so the round count, offsets and sizes must be read before
  // it.
  if (exchange && !ConvertReplayByteOrder(img.data(), kExchangeOrder)) return false;
  const std::vector<u8> seed = Testing::CompactReplay(img, head, tailFrom);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gumo-replay-seeds OUT_DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  bool ok = true;
  // With the call left of the && ok, a failed seed does not stop the later ones from being
  // written.
  ok = WriteSeed(dir, "two_players_native", Testing::MakeSyntheticReplay(2, 3, 400), false) && ok;
  ok = WriteSeed(dir, "four_players_exchange", Testing::MakeSyntheticReplay(4, 2, 300), true) && ok;
  ok = WriteSeed(dir, "three_players_fever", Testing::MakeSyntheticReplay(3, 1, 700, 0), false) && ok;
  // At 60 frames, each of the 40 rounds records a single event, at frame 49.
  ok = WriteSeed(dir, "many_short_rounds", Testing::MakeSyntheticReplay(2, 40, 60), true) && ok;
  if (!ok) std::fprintf(stderr, "gumo-replay-seeds: could not write the seeds to %s\n", argv[1]);
  return ok ? 0 : 1;
}

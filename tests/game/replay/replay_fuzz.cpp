// Any replay handed to the checked reader is refused, or converted, loaded and played within
// bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/game/replay/replay_player.h"
#include "tests/game/replay/fuzz_layout.h"

using namespace Gumo;
using namespace Gumo::Replay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The setting store is set up once per process, on the first input, and shared by all later
  // ones.
  static const bool ready = [] {
    InitGameSettingStore();
    return true;
  }();
  (void)ready;
  std::vector<u8> img = Testing::ExpandFuzzInput(data, size);
  if (img.empty()) return 0;
  {
    std::vector<u8> copy = img;
    std::string error;
    if (copy[kImageSize] <= 1 && ConvertReplayByteOrder(copy.data(), copy[kImageSize] ^ 1, &error)) {
      // The first conversion also updated the order byte, so the same expression now names the
      // original order and converts back.
      ConvertReplayByteOrder(copy.data(), copy[kImageSize] ^ 1, &error);
      if (copy != img) __builtin_trap();  // the conversion is its own inverse
    }
  }
  std::vector<u8> native;
  std::string error;
  if (!LoadReplayImage(img.data(), img.size(), &native, &error)) return 0;
  (void)IsSameReplay(native.data(), img.data());
  // Four names are enough because the reader has already refused player counts above 4.
  std::u16string names[4];
  FormatPlayerSummaryNames(names, native.data() + Hdr::kSummaries, native[Hdr::kPlayerCount]);
  // The player takes every loaded replay but those of endless, challenge and lesson games.
  const u8 type = native[Hdr::kGameType];
  const bool playable = type != 2 && type != 5 && type != 6;
  Player player;
  // A loaded replay must be accepted exactly when its game type is playable; a wrong answer either
  // way traps.
  if (player.ReadHeader(native.data(), native.size(), &error) != playable) __builtin_trap();
  if (!playable) return 0;
  player.StartPlayback();
  // The limits on rounds, steps and moves keep one input from running too long.
  for (u32 r = 0; r < 6 && player.HasMoreRounds(); ++r) {
    player.BeginRound();
    (void)player.GetRoundSeed();
    for (u32 step = 0; step < 3000 && !player.AreAllStreamsFinished(); ++step)
      for (u8 p = 0; p < 4; ++p) (void)player.ReadOperation(p);
    // A move is decoded against the frame of the same player's previous move, so each player has
    // its own last frame, starting from 0 in every round. A move that cannot be read leaves it
    // unchanged.
    u32 previous[4] = {};
    for (u32 n = 0; n < player.GetMoveCount() && n < 2000; ++n) {
      ReplayEvent e;
      const u32 who = player.GetMovePlayer(n);
      if (player.GetMove(n, previous[who], &e)) previous[who] = e.frame;
    }
    (void)player.HasRoundEvents();
    player.EndRound();
  }
  return 0;
}

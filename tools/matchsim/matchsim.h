// Headless matches (classic or fever rule) for tests, tools and benchmarks.
//
// A match of 2-4 players driven by scripted input (one held-action byte per game step per player)
// is played round by round through the real match manager, game mode, players and fields. The
// result is a list of lines, one per round, and a hash of the final match state; identical
// options give identical results.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Gumo::MatchSim {

struct Options {
  uint32_t rule = 1;  // 0 fever, 1 classic
  int players = 2;
  uint32_t seed = 1;
  int sets = 1;
  std::vector<std::vector<uint8_t>> scripts;  // per player; empty: the built-in script of that player
  uint32_t maxRoundSteps = 200000;            // a round still open after this is ended as a draw
  std::vector<uint8_t>* replayOut = nullptr;  // receives the replay record of the match played
  const std::vector<uint8_t>* replayIn = nullptr;  // a replay to play back instead (native image)
  int maxRounds = 0;                          // stop after this many rounds (0: play the match out)
  std::vector<int> cpuLevels;                 // per player: CPU level 0-9, or -1 for a scripted player
  // Per player: character 0-23 (others are clamped to 0). Seats past the list play seat 0's
  // character, character 0 when the list is empty, so that by default every seat is the same.
  std::vector<int> characters;
};

struct Result {
  std::vector<std::string> lines;  // "round <n> winner <index or -1> steps <game steps>"
  uint64_t hash = 0;
  uint64_t totalSteps = 0;
  std::string error;  // set when a replay could not be played
  // The replay written (replayOut) or played (replayIn) was cut short by the record's fixed size:
  // what it is missing, for a warning; empty when the replay holds the whole match.
  std::string replayCut;
  std::string HashLine() const;
};

// 64-bit FNV-1a: the hash of a match's results (and of other results tests pin).
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Byte(uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Str(const std::string& s) {
    for (char c : s) Byte(static_cast<uint8_t>(c));
  }
};

// Plays the match. The game-setting store and the rules' setting records are set up here.
Result Run(const Options& options);

// The built-in script of a player: a deterministic stream of moves, turns and drops.
std::vector<uint8_t> BuiltInScript(int player, uint32_t seed, size_t length);

}  // namespace Gumo::MatchSim

// Chain outcomes of hand-made fields, computed by the real classic field of a real player in a
// headless one-player match.
#pragma once
#include <cstdint>
#include <string>

namespace Gumo::Chains {

struct Outcome {
  uint32_t chains = 0;
  uint32_t score = 0;
  uint32_t garbage = 0;  // at the classic target points, no margin time
};

// Loads one 78-character field line, lets it settle and runs its chain to the end. False with a
// message for a malformed line or a field that does not come to rest.
bool RunFieldLine(const std::string& line, Outcome* out, std::string* error);

// The same through the chain simulator, scored by a copy of a classic player's score.
bool RunSimLine(const std::string& line, Outcome* out, std::string* error);

}  // namespace Gumo::Chains

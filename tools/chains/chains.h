// Chain outcomes of hand-made fields, computed by the real classic field of a real player in a
// headless one-player match, or by the chain simulator.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Gumo::Chains {

struct Outcome {
  uint32_t chains = 0;
  uint32_t score = 0;
  uint32_t garbage = 0;  // at the classic target points, no margin time
};

enum class Engine { kSim, kField };

// Resolves fields one after another with one engine. The field engine keeps one headless match
// (and with it the pattern files its game mode loads) for all of its fields, each played as a new
// match of that one match object; while it lives it owns the match setting store. The simulator
// engine is scored by a copy of a classic player's score.
class Resolver {
 public:
  explicit Resolver(Engine engine);
  ~Resolver();
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  // 78 field kind codes (as ParseFieldLine gives them): lets the field settle and runs its chain
  // to the end. False with a message when no player could be made or the field does not come to
  // rest.
  bool Resolve(const uint32_t* kinds78, Outcome* out, std::string* error);

 private:
  struct Match;
  struct Sim;
  Engine engine_;
  std::unique_ptr<Match> match_;
  std::unique_ptr<Sim> sim_;
};

// One line through a match made for it alone. False with a message for a malformed line or a field
// that does not come to rest.
bool RunFieldLine(const std::string& line, Outcome* out, std::string* error);

// One line through the chain simulator (one simulator kept for all calls).
bool RunSimLine(const std::string& line, Outcome* out, std::string* error);

}  // namespace Gumo::Chains

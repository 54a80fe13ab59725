// The drill generator: builds the 250 drills of the drill menu from a small source of themes and
// seeds (assets/lesson/drillgen/themes.txt), proves each one clearable, and writes the drill scripts,
// their texts in English and Japanese and the proof (the placements that clear each drill).
//
// A drill is a field, a list of given pairs and a goal within those pairs: a chain of a length,
// an all clear or no garbage left. Chains are built backwards: starting from the field that stays
// after the chain, each link's group of four is pushed into the columns under the pieces of the
// next link, so that erasing it lets them fall back into place; the trigger and the pairs that
// build up to it are then taken off the tops of the columns. Every step, and every drill, is
// checked by the game's chain simulator (src/game/cpu), which plays the rules of the field; the
// finished trigger field is resolved once more by a real classic field of a headless match.
// The drill table test (tests/lesson) then plays every drill through its script on the real
// rules engine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Gumo::DrillGen {

constexpr int kNormalDrills = 200;
constexpr int kHardDrills = 50;
constexpr int kHardBase = 10000;

enum class Goal { kChain, kAllClear, kGarbage };

// A pair placement: the axis piece's column (0-5) and the rotation (0 the second piece above,
// 1 right of, 2 below, 3 left of the axis), as the pair controller counts them.
struct Placement {
  int column = 2;
  int rotation = 0;
  bool operator==(const Placement&) const = default;
};

struct Pair {
  int axis = 1;   // colour 1-5 of the axis piece (the first colour of the pair)
  int child = 1;  // colour of the second piece
};

struct Drill {
  int index = 0;   // 0-199 normal, 200-249 hard
  int script = 0;  // the script number: the index, or 10000 + hard index
  int level = 0;   // 0, 1, or 2 (a guide drill)
  Goal goal = Goal::kChain;
  int chain = 0;   // kChain: the length to reach
  int colours = 3;
  std::string theme;  // the source's theme name
  int field[13][6] = {};  // rows from the hidden row down, as "SetField" takes them
  std::vector<Pair> pairs;
  std::vector<Placement> solution;
  std::vector<Placement> wrong;  // a placement of all the pairs that does not clear the drill
  int guide[12][6] = {};         // the solution's pieces in the 12 visible rows (guide drills)
  int solutions = 0;             // placements of all pairs that clear it
  int placements = 0;            // placements of all pairs
  bool fixed = false;            // a hand-set field of the source
  std::map<std::string, std::string> texts;  // the source's own texts of the drill by key
};

struct Output {
  std::map<std::string, std::string> files;  // path below assets/ -> contents
};

// Reads the source (the text of themes.txt) and builds every drill. False with a message.
bool GenerateDrills(const std::string& source, std::vector<Drill>* drills, std::string* error);

// The committed files of the drills: the scripts, the text table source and the proof.
Output WriteDrillFiles(const std::vector<Drill>& drills);

// The level table of the drill menu by drill index (0-249).
int DrillLevel(int index);

}  // namespace Gumo::DrillGen

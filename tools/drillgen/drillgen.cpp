/*
 * Turns the text of a theme list into lesson drills and then into the script and text files that
 * play them. Each drill line is either a fixed field, whose solution is searched for, or a range,
 * whose fields are grown backwards from a finished chain and have their last pieces taken off as
 * the player's pairs. Both kinds are proved by trying placements on one shared chain simulator, so
 * a function that loads a field there replaces what another left. Generated chain drills are also
 * checked against the real classic field. GenerateDrills must succeed first; WriteDrillFiles then
 * only formats its result and returns the files by path, without touching the disk.
 */
#include "tools/drillgen/drillgen.h"

#include <array>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "src/game/cpu/chain_simulate.h"
#include "src/game/match/feedback.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/lesson_progress.h"
#include "src/game/match/manager.h"
#include "src/game/match/match_setup.h"
#include "src/game/rules/player/game_mode.h"
#include "src/game/rules/player/input.h"
#include "src/game/rules/player/player.h"
#include "tools/chains/chains.h"

namespace Gumo::DrillGen {

namespace {

constexpr int kRows = 13;
constexpr int kColumns = 6;
constexpr int kMaxHeight = 10;  // pieces per column: the pairs pass over every column
constexpr int kGarbageKind = 6;
constexpr int kPairWord = 0x201;  // a pair of the classic rule's shape table

// ---------------------------------------------------------------- random numbers

// SplitMix64: the same numbers on every machine and library.
class DrillRandom {
 public:
  // The seed is multiplied by an odd constant and offset, so neighbouring seeds start from states
  // far apart and seed 0 does not start from a zero state.
  explicit DrillRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Returns 0 to n - 1. For n of 1 or less it returns 0 without drawing a number, so the sequence
  // that follows depends on the sizes asked for. Adding or reordering a call changes the drills
  // generated after it from the same seed.
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------- the chain simulator

// The game's chain simulator, sized and scored from the classic field of a real headless match.
class DrillSim {
 public:
  // Starts a seeded match without sound just to read the size, gravity row and erase count of its
  // field. The match ends with this constructor, and the simulator gets only numbers from it.
  // Without a player or a field ready_ stays false, which GenerateDrills checks before it uses the
  // simulator.
  DrillSim() {
    SetMatchAudio(nullptr);
    InitGameSettingStore();
    ResetGameSaveRecord(GetGameSaveRecord());
    ResetGumo2ModeSetting();
    SetupVersusMatch(1, 1, 0);
    Manager manager(1u, 1);
    GameMode::Gumo2Mode mode;
    manager.SetGameMode(&mode);
    manager.ResetMatch();
    manager.SetSeed(1);
    manager.ResetRound();
    manager.BeginPlay();
    auto* player = static_cast<Player::GumoPlayerBase*>(manager.GetPlayer(0));
    if (player != nullptr && player->GetField() != nullptr) {
      // Sized as the field; no score: the drills judge chains and pieces only.
      Field::GumoFieldBase* f = player->GetField();
      sim_.Init(static_cast<int>(f->GetColumnCount()), static_cast<int>(f->GetRowCount()), f->GetGravityTopRow(),
                static_cast<int>(f->Rule().eraseCount), nullptr);
      ready_ = true;
    }
    manager.EndRound();
  }
  bool IsReady() const { return ready_; }

  // What one dropped pair did. The rows are those at landing, before the chain moved or erased the
  // pieces; index 0 is the axis and 1 the child.
  struct Step {
    int chains = 0;
    int rows[2] = {-1, -1};  // the SetField rows the two pieces landed in (-1: no room)
  };

  // Replaces the simulator's field with this one, written row by row from the top: row r, column c
  // goes to r * 6 + c, so the bottom right cell is number 77 of the 78.
  void Load(const int field[kRows][kColumns]) {
    uint32_t kinds[78];
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) kinds[r * kColumns + c] = static_cast<uint32_t>(field[r][c]);
    sim_.LoadKinds(kinds);
  }
  // Chains of the loaded field as it stands.
  int Settle() {
    // RunChains wants somewhere to put its garbage count, but the drills only use the number of
    // chains it returns.
    uint32_t garbage = 0;
    return sim_.RunChains(0, &garbage, nullptr);
  }
  // Drops a pair and plays out its chain. False when a piece has no room.
  bool Drop(const Pair& pair, const Placement& p, Step* step) {
    // Column offset of the child by rotation: 0 above the axis, 1 to its right, 2 below it, 3 to
    // its left. The same table is used in Prove and GenerateDrills, and the three must agree.
    const int dx[4] = {0, 1, 0, -1};
    const int childColumn = p.column + dx[p.rotation];
    // A sideways pair can reach past the wall, as rotation 3 in column 0 puts the child in column
    // -1. It is refused here, before the simulator's field is touched.
    if (p.column < 0 || p.column >= kColumns || childColumn < 0 || childColumn >= kColumns) return false;
    // The lower piece first: the child when it is below the axis.
    const bool childFirst = p.rotation == 2;
    // Each piece falls on its own, so the order decides which lies underneath in an upright pair.
    // With rotation 2 the first pass drops the child and the second the axis; with the other
    // rotations the axis goes first. If the second piece has no room the first is already in the
    // field, so a caller that goes on must restore a saved state.
    for (int i = 0; i < 2; ++i) {
      const bool child = (i == 0) == childFirst;
      const int column = child ? childColumn : p.column;
      // The simulator's playing columns start at 1 and its row 2 is row 0 of the drill's field. A
      // piece that comes to rest at y 14 is therefore in row 12, the bottom one.
      const int y = sim_.DropPiece(column + 1, 2, static_cast<uint8_t>(child ? pair.child : pair.axis));
      if (y < 3) return false;  // no room below the hidden row
      step->rows[child ? 1 : 0] = y - 2;
    }
    step->chains = Settle();
    return true;
  }
  int Count(int kind) const {
    int n = 0;
    // The grid is 8 cells wide with the six playing columns at x 1 to 6, and y 2 to 14 are the 13
    // rows of the drill's field.
    const ChainSimulate::SimCell* g = sim_.GetKinds();
    for (int y = 2; y < 15; ++y)
      for (int x = 1; x <= kColumns; ++x) n += g[y * 8 + x].kind == kind ? 1 : 0;
    return n;
  }
  // Counts garbage as well as coloured pieces, so an all clear drill is not cleared while garbage
  // is left.
  int Pieces() const {
    int n = 0;
    const ChainSimulate::SimCell* g = sim_.GetKinds();
    for (int y = 2; y < 15; ++y)
      for (int x = 1; x <= kColumns; ++x) n += g[y * 8 + x].kind != 0 ? 1 : 0;
    return n;
  }
  // Save and Restore let a search try one placement after another from the same field without
  // loading and replaying the pairs before it.
  void Save(ChainSimulate::SimState* s) const { sim_.SaveState(s); }
  void Restore(const ChainSimulate::SimState& s) { sim_.RestoreState(s); }

 private:
  ChainSimulate::GumoChainSimulateBase sim_;
  bool ready_ = false;
};

// Built on first use and kept, so the match set up in its constructor runs once. It holds a single
// field: a caller must load or restore its own after calling anything else that uses the
// simulator.
DrillSim& Sim() {
  static DrillSim sim;
  return sim;
}

// ---------------------------------------------------------------- placements and goals

std::vector<Placement> AllPlacements() {
  // Gives 22 placements: two upright ones in each of the 6 columns, and 5 each with the child to
  // the right and to the left. The order matters, because FindSolution and the recorded wrong
  // placement both take the first that fits. For a pair of one colour the mirrored placements look
  // the same but are counted separately.
  std::vector<Placement> all;
  for (int c = 0; c < kColumns; ++c) {
    all.push_back({c, 0});
    all.push_back({c, 2});
    if (c + 1 < kColumns) all.push_back({c, 1});
    if (c > 0) all.push_back({c, 3});
  }
  return all;
}

// A chain goal looks at the longest chain of the pairs so far, while the other two look at the
// field as it stands after the last landing. It must be called after the chain has been played
// out.
bool GoalMet(const Drill& d, const DrillSim& sim, int best) {
  switch (d.goal) {
    case Goal::kChain: return best >= d.chain;
    case Goal::kAllClear: return sim.Pieces() == 0;
    case Goal::kGarbage: return sim.Count(kGarbageKind) == 0;
  }
  return false;
}

// Plays a placement of the pairs as the drill script judges it: cleared when the goal holds after
// a landing (before the pairs run out). Fills the landing rows of each pair.
bool PlayDrill(const Drill& d, const std::vector<Placement>& plan, std::vector<DrillSim::Step>* steps) {
  DrillSim& sim = Sim();
  sim.Load(d.field);
  int best = 0;
  // Stops at the first pair that meets the goal, so the number of steps recorded is the number of
  // pairs the plan needed. Prove relies on this to see whether the last pair is the one that
  // clears.
  for (size_t i = 0; i < d.pairs.size() && i < plan.size(); ++i) {
    DrillSim::Step step;
    if (!sim.Drop(d.pairs[i], plan[i], &step)) return false;
    if (steps != nullptr) steps->push_back(step);
    best = std::max(best, step.chains);
    if (GoalMet(d, sim, best)) return true;
  }
  return false;
}

// Counts the placements of the first `depth` pairs that clear the drill (a cleared drill ends
// there: its later pairs are not placed), and the placements tried.
void CountSolutions(const Drill& d, int depth, int pair, int best, int* solutions, int* total,
                    std::vector<Placement>* firstWrong, std::vector<Placement>* path) {
  DrillSim& sim = Sim();
  // Only the outermost call loads the drill's field. Deeper calls start from what the caller's
  // Drop left in the simulator, and each level saves that state for its own loop.
  if (pair == 0) sim.Load(d.field);
  static const std::vector<Placement> all = AllPlacements();
  ChainSimulate::SimState saved;
  sim.Save(&saved);
  for (const Placement& p : all) {
    // The previous placement and everything tried below it changed the field, so each try starts
    // again from this level's saved state.
    sim.Restore(saved);
    DrillSim::Step step;
    path->push_back(p);
    if (!sim.Drop(d.pairs[static_cast<size_t>(pair)], p, &step)) {
      // No room: the field tops out; counts as a failed placement.
      *total += 1;
      path->pop_back();
      continue;
    }
    // The best chain is passed down by value, so a chain made on one branch does not count towards
    // the goal on its siblings.
    const int b = std::max(best, step.chains);
    if (GoalMet(d, sim, b)) {
      *solutions += 1;
      *total += 1;
    } else if (pair + 1 < depth) {
      // Each full path adds one to the total and so does each one that ends early. Two pairs give
      // at most 22 * 22 = 484, and less when a first pair already clears the drill or has no room.
      CountSolutions(d, depth, pair + 1, b, solutions, total, firstWrong, path);
    } else {
      *total += 1;
      // Only a failure that has placed each pair up to the depth is kept as the wrong example; a
      // pair without room is counted but not recorded. The first one found stays, so the caller
      // must clear the list before counting.
      if (firstWrong != nullptr && firstWrong->empty()) *firstWrong = *path;
    }
    path->pop_back();
  }
  sim.Restore(saved);
}

// ---------------------------------------------------------------- building fields

using Columns = std::vector<int>[kColumns];  // bottom first

// Turns columns counted from the bottom into rows counted from the top: row 12 takes height 0 and
// row 0 takes height 12. Heights beyond a column's size become empty cells.
void ToField(const Columns& cols, int field[kRows][kColumns]) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int h = kRows - 1 - r;
      field[r][c] = h < static_cast<int>(cols[c].size()) ? cols[c][static_cast<size_t>(h)] : 0;
    }
}

// Plays the columns out as they stand and returns how many chains they make, with 0 meaning that
// no group erases. This overwrites the field in the shared simulator.
int SettleChains(const Columns& cols) {
  int field[kRows][kColumns];
  ToField(cols, field);
  Sim().Load(field);
  return Sim().Settle();
}

// A finished chain before its pairs are taken off. The heights in firstGroup belong to the columns
// as built and no longer fit once pieces are removed or inserted.
struct Built {
  Columns cols;
  std::vector<std::pair<int, int>> firstGroup;  // (column, height) of the trigger group's cells
};

// Pushes a group of four of one colour into the columns: a run in each of 1-4 neighbouring
// columns, each run touching the next.
bool InsertGroup(Columns& cols, int colour, bool onTop, DrillRandom& rng, std::vector<std::pair<int, int>>* cells) {
  static const std::vector<std::vector<int>> kSplits = {{4}, {1, 3}, {3, 1}, {2, 2}, {2, 1, 1}, {1, 2, 1},
                                                        {1, 1, 2}, {1, 1, 1, 1}};
  const std::vector<int>& split = kSplits[static_cast<size_t>(rng.Below(static_cast<int>(kSplits.size())))];
  const int w = static_cast<int>(split.size());
  // The leftmost column is chosen so that the whole group fits: a group three columns wide can
  // start at 0 to 3.
  const int x0 = rng.Below(kColumns - w + 1);
  int start[4] = {};
  for (int i = 0; i < w; ++i) {
    const int x = x0 + i;
    const int h = static_cast<int>(cols[x].size());
    // Heights and contact are checked for the whole group before anything is inserted, so a
    // refusal leaves the columns as they were.
    if (h + split[static_cast<size_t>(i)] > kMaxHeight) return false;
    // A run may go in at any height, lifting the pieces above it; when it disappears they fall
    // back to where they were. With onTop two tries in three go to the top of the column, where
    // TakePair can reach them.
    start[i] = onTop && rng.Below(3) != 0 ? h : rng.Below(h + 1);
    if (i > 0) {
      // The runs of neighbouring columns share a row.
      const int a0 = start[i - 1], a1 = start[i - 1] + split[static_cast<size_t>(i - 1)] - 1;
      const int b0 = start[i], b1 = start[i] + split[static_cast<size_t>(i)] - 1;
      if (b1 < a0 || b0 > a1) return false;
    }
  }
  for (int i = 0; i < w; ++i) {
    std::vector<int>& col = cols[x0 + i];
    col.insert(col.begin() + start[i], static_cast<size_t>(split[static_cast<size_t>(i)]), colour);
    if (cells != nullptr)
      for (int k = 0; k < split[static_cast<size_t>(i)]; ++k) cells->push_back({x0 + i, start[i] + k});
  }
  return true;
}

// A chain of `chain` links on top of a base, its last group in *cells.
bool BuildChain(int chain, int colours, const Columns& base, DrillRandom& rng, Built* out) {
  // The chain is built from its last link to its first. For a chain of 3 the first group inserted
  // must erase alone, the second must make the field a chain of 2, and the third a chain of 3.
  // Each new group thus sets off the ones already there.
  Columns cols;
  for (int c = 0; c < kColumns; ++c) cols[c] = base[c];
  int next = 0;
  for (int k = chain; k >= 1; --k) {
    bool done = false;
    for (int attempt = 0; attempt < 300 && !done; ++attempt) {
      Columns trial;
      for (int c = 0; c < kColumns; ++c) trial[c] = cols[c];
      int colour = 1 + rng.Below(colours);
      // Takes the next colour round when the draw repeats the colour of the link it should set
      // off: with 3 colours, 3 becomes 1 and 2 becomes 3. This needs at least two colours, which
      // the range check in GenerateDrills ensures.
      if (colour == next) colour = colour % colours + 1;
      std::vector<std::pair<int, int>> cells;
      if (!InsertGroup(trial, colour, k == 1, rng, &cells)) continue;
      // The count must match exactly. A group that erases together with another link, or that
      // splits one without letting it meet again, gives a different number and is thrown away.
      if (SettleChains(trial) != chain - k + 1) continue;
      for (int c = 0; c < kColumns; ++c) cols[c] = trial[c];
      next = colour;
      if (k == 1) out->firstGroup = cells;
      done = true;
    }
    // After 300 failed tries for one link the whole chain is given up with *out untouched, and
    // BuildThemed starts over from a new base.
    if (!done) return false;
  }
  for (int c = 0; c < kColumns; ++c) out->cols[c] = cols[c];
  return true;
}

// Takes a pair off the tops of the columns: the two top pieces of one column, or the tops of two
// neighbouring columns. Returns the pair and its placement.
bool TakePair(Columns& cols, DrillRandom& rng, bool needFirstGroup, const std::set<std::pair<int, int>>& group,
              Pair* pair, Placement* place) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    const bool vertical = rng.Below(2) == 0;
    // For a sideways pair x is the left of two columns, so the last column is left out.
    const int x = rng.Below(vertical ? kColumns : kColumns - 1);
    if (vertical) {
      const int h = static_cast<int>(cols[x].size());
      if (h < 2) continue;
      // One of the two pieces must belong to the trigger group, otherwise the group would stay
      // whole in the field and erase without the player. The heights in the group are only right
      // while the columns are as BuildChain left them, so this is asked for the first pair taken.
      if (needFirstGroup && group.count({x, h - 1}) == 0 && group.count({x, h - 2}) == 0) continue;
      const int top = cols[x][static_cast<size_t>(h - 1)], below = cols[x][static_cast<size_t>(h - 2)];
      // Garbage cannot be part of a player's pair, so a column top that is garbage is passed over.
      if (top == kGarbageKind || below == kGarbageKind) continue;
      const bool up = rng.Below(2) == 0;  // the axis below, the second piece above (or the other way)
      *pair = up ? Pair{below, top} : Pair{top, below};
      *place = {x, up ? 0 : 2};
      cols[x].resize(static_cast<size_t>(h - 2));
      return true;
    }
    const int h0 = static_cast<int>(cols[x].size()), h1 = static_cast<int>(cols[x + 1].size());
    if (h0 < 1 || h1 < 1) continue;
    if (needFirstGroup && group.count({x, h0 - 1}) == 0 && group.count({x + 1, h1 - 1}) == 0) continue;
    const int a = cols[x][static_cast<size_t>(h0 - 1)], b = cols[x + 1][static_cast<size_t>(h1 - 1)];
    if (a == kGarbageKind || b == kGarbageKind) continue;
    // The same two cells can be written either way: the axis on the left with the child to its
    // right (rotation 1), or the axis on the right with the child to its left (rotation 3). Both
    // put the same colours back in the same columns.
    const bool right = rng.Below(2) == 0;
    *pair = right ? Pair{a, b} : Pair{b, a};
    *place = right ? Placement{x, 1} : Placement{x + 1, 3};
    cols[x].pop_back();
    cols[x + 1].pop_back();
    return true;
  }
  return false;
}

// The same puzzle in other colours is the same puzzle, and a pair is the same pair turned round
// (its two colours either way): the key is the smallest writing of the field and pairs over every
// renaming of the five colours, each pair with its colours in order. Empty and garbage keep their kind.
std::string FieldKey(const Drill& d) {
  // The list starts in ascending order because next_permutation only runs through all 120 orders
  // from there; it returns false after the last one, which ends the loop.
  std::array<int, 5> to{1, 2, 3, 4, 5};
  auto named = [&](int v) { return v >= 1 && v <= 5 ? to[static_cast<size_t>(v - 1)] : v; };
  std::string smallest;
  do {
    std::string key;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) key += static_cast<char>('0' + named(d.field[r][c]));
    for (const Pair& p : d.pairs) {
      const int a = named(p.axis), b = named(p.child);
      // Writing the smaller colour first makes the pairs 3 1 and 1 3 the same text. The order of
      // the pairs themselves is kept, since it is part of the puzzle.
      key += static_cast<char>('0' + std::min(a, b));
      key += static_cast<char>('0' + std::max(a, b));
    }
    if (smallest.empty() || key < smallest) smallest = key;
  } while (std::next_permutation(to.begin(), to.end()));
  return smallest;
}

// A random low base of pieces that holds no group: what stays after the chain.
void RandomBase(int pieces, int colours, DrillRandom& rng, Columns& base) {
  for (int c = 0; c < kColumns; ++c) base[c].clear();
  // Tries four times as many pieces as wanted and stops once there are enough. A piece is refused
  // on a column already three high or when it would complete a group, so the base can end up with
  // fewer pieces than asked for.
  for (int i = 0; i < pieces * 4; ++i) {
    Columns trial;
    for (int c = 0; c < kColumns; ++c) trial[c] = base[c];
    const int x = rng.Below(kColumns);
    if (trial[x].size() >= 3) continue;
    trial[x].push_back(1 + rng.Below(colours));
    if (SettleChains(trial) != 0) continue;
    for (int c = 0; c < kColumns; ++c) base[c] = trial[c];
    int n = 0;
    for (int c = 0; c < kColumns; ++c) n += static_cast<int>(base[c].size());
    if (n >= pieces) break;
  }
}

// The values of one range line; these defaults stand for keys the line leaves out.
struct Theme {
  Goal goal = Goal::kChain;
  std::string name;
  int chain = 2;
  int pairs = 1;
  int colours = 3;
  int base = 0;
  int garbage = 0;
  uint64_t seed = 1;
};

// The first placement sequence (in the order of AllPlacements) that clears the drill.
bool FindSolution(const Drill& d, int depth, int pair, int best, std::vector<Placement>* path) {
  DrillSim& sim = Sim();
  if (pair == 0) sim.Load(d.field);
  // Ends the recursion once the allowed pairs are placed without clearing. On success the path
  // holds the placements up to the clearing one, which may be fewer than the depth; on failure it
  // is back as the caller gave it.
  if (pair >= depth) return false;
  static const std::vector<Placement> all = AllPlacements();
  ChainSimulate::SimState saved;
  sim.Save(&saved);
  for (const Placement& p : all) {
    sim.Restore(saved);
    DrillSim::Step step;
    if (!sim.Drop(d.pairs[static_cast<size_t>(pair)], p, &step)) continue;
    path->push_back(p);
    const int b = std::max(best, step.chains);
    if (GoalMet(d, sim, b) || FindSolution(d, depth, pair + 1, b, path)) return true;
    path->pop_back();
  }
  return false;
}

// Proves a drill: the solution clears it, fewer pairs never do, and some placement fails.
bool Prove(Drill* d, std::string* why) {
  std::vector<DrillSim::Step> steps;
  // PlayDrill stops at the first clear, so fewer steps than pairs means the solution finishes
  // early and its last pairs are not needed.
  if (!PlayDrill(*d, d->solution, &steps) || steps.size() != d->pairs.size()) {
    *why = "the solution does not clear it with its last pair";
    return false;
  }
  // The field itself holds no group.
  Sim().Load(d->field);
  if (Sim().Settle() != 0) {
    *why = "the field erases by itself";
    return false;
  }
  std::vector<Placement> path;
  if (d->pairs.size() > 1) {
    int fewer = 0, total = 0;
    // One count with one pair less covers the shorter plans too, because CountSolutions also
    // counts a clear reached before its full depth. With three pairs it finds drills that two
    // pairs clear and those that one pair clears.
    CountSolutions(*d, static_cast<int>(d->pairs.size()) - 1, 0, 0, &fewer, &total, nullptr, &path);
    if (fewer != 0) {
      *why = "fewer pairs clear it";
      return false;
    }
  }
  // CountSolutions adds to the counters and fills only an empty list, and BuildThemed passes the
  // same drill again on later attempts, so the old results must go first.
  d->wrong.clear();
  d->solutions = 0;
  d->placements = 0;
  path.clear();
  CountSolutions(*d, static_cast<int>(d->pairs.size()), 0, 0, &d->solutions, &d->placements, &d->wrong, &path);
  if (d->wrong.empty()) {
    *why = "no placement fails";
    return false;
  }
  // The guide: where the solution's pieces land.
  for (auto& row : d->guide) std::fill(std::begin(row), std::end(row), 0);
  const int dx[4] = {0, 1, 0, -1};
  for (size_t i = 0; i < steps.size(); ++i) {
    const Placement& p = d->solution[i];
    const int cols[2] = {p.column, p.column + dx[p.rotation]};
    const int colours[2] = {d->pairs[i].axis, d->pairs[i].child};
    for (int k = 0; k < 2; ++k) {
      // The guide has 12 rows and leaves out the hidden top row, so field row 1 is guide row 0. A
      // missing landing row, -1, becomes negative and is refused.
      const int row = steps[i].rows[k] - 1;
      // After a small chain a later piece can land where an earlier one had been. The guide can
      // show one colour in a cell, so such a solution is not accepted.
      if (row < 0 || d->guide[row][cols[k]] != 0) {
        *why = "the solution's pieces do not have cells of their own";
        return false;
      }
      d->guide[row][cols[k]] = colours[k];
    }
  }
  return true;
}

bool BuildThemed(const Theme& t, int index, DrillRandom& rng, const std::set<std::string>& seen, Drill* d) {
  for (int attempt = 0; attempt < 4000; ++attempt) {
    Columns base;
    // Only chain drills get pieces that may stay behind; for the other goals the base stays empty.
    if (t.goal == Goal::kChain && t.base > 0) RandomBase(t.base, t.colours, rng, base);
    Built built;
    if (!BuildChain(t.chain, t.colours, base, rng, &built)) continue;
    // The trigger, then the pairs before it, off the tops.
    std::set<std::pair<int, int>> group(built.firstGroup.begin(), built.firstGroup.end());
    std::vector<Pair> pairs;
    std::vector<Placement> places;
    bool ok = true;
    // Pairs come off in the reverse of playing order and are put at the front of both lists. The
    // first one taken holds the trigger and ends up last; with two pairs it is at index 1 and the
    // second one taken is played first.
    for (int i = 0; i < t.pairs && ok; ++i) {
      Pair p;
      Placement pl;
      ok = TakePair(built.cols, rng, i == 0, group, &p, &pl);
      pairs.insert(pairs.begin(), p);
      places.insert(places.begin(), pl);
    }
    if (!ok) continue;
    // Garbage pushed into the columns; each piece must touch something that goes.
    for (int g = 0; g < t.garbage; ++g) {
      const int x = rng.Below(kColumns);
      // Columns already 8 high are skipped, so a theme can end up with less garbage than it asks
      // for. Inserting garbage may also break the chain; Prove decides whether the solution still
      // works.
      if (static_cast<int>(built.cols[x].size()) >= kMaxHeight - 2) continue;
      const int at = rng.Below(static_cast<int>(built.cols[x].size()) + 1);
      built.cols[x].insert(built.cols[x].begin() + at, kGarbageKind);
    }
    d->goal = t.goal;
    d->chain = t.goal == Goal::kChain ? t.chain : 0;
    d->colours = t.colours;
    d->theme = t.name;
    ToField(built.cols, d->field);
    d->pairs = pairs;
    d->solution = places;
    if (t.goal == Goal::kGarbage) {
      int n = 0;
      for (auto& row : d->field)
        for (int v : row) n += v == kGarbageKind ? 1 : 0;
      // When no garbage went in, the garbage goal would hold from the start, so another field is
      // tried.
      if (n == 0) continue;
    }
    if (seen.count(FieldKey(*d)) != 0) continue;
    std::string why;
    if (!Prove(d, &why)) continue;
    // Harder drills leave fewer ways: at most a quarter of the placements, and less with the number.
    const int share = index < 40 ? 4 : index < 120 ? 6 : 10;
    if (d->solutions * share > d->placements) continue;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the source

bool ParseDrillNumber(const std::string& s, int* index) {
  // Indexes run through the normal drills first and then the hard ones: "1" is index 0 and "H1" is
  // index kNormalDrills. Text that does not start with a number reads as 0 and is refused by the
  // range check.
  const bool hard = !s.empty() && s[0] == 'H';
  const int n = std::atoi(s.c_str() + (hard ? 1 : 0));
  if (n < 1 || (hard ? n > kHardDrills : n > kNormalDrills)) return false;
  *index = hard ? kNormalDrills + n - 1 : n - 1;
  return true;
}

bool ParseGoal(const std::string& s, Goal* g) {
  if (s == "chain") *g = Goal::kChain;
  else if (s == "allclear") *g = Goal::kAllClear;
  else if (s == "garbage") *g = Goal::kGarbage;
  else return false;
  return true;
}

// A drill's texts from its theme.
struct Words {
  std::vector<std::pair<std::string, std::string>> names;  // English, Japanese
};

}  // namespace

int DrillLevel(int index) { return static_cast<int>(Lesson::LessonProgress::GetDrillLevel(static_cast<uint32_t>(index))); }

bool GenerateDrills(const std::string& source, std::vector<Drill>* drills, std::string* error) {
  // This first call builds the simulator, so a match that could not be set up shows here and not
  // halfway through the drills.
  if (!Sim().IsReady()) {
    *error = "no classic field could be made for the chain simulator";
    return false;
  }
  drills->assign(kNormalDrills + kHardDrills, Drill{});
  std::vector<bool> have(drills->size(), false);
  // Keys of the puzzles accepted so far, in the order of the lines. A generated drill avoids those
  // before it, so moving or changing a line can change drills built later even when their own seed
  // stays the same.
  std::set<std::string> seen;
  // Kept by index until the whole source is read, so a text line may stand before or after the
  // line that makes its drill.
  std::map<int, std::map<std::string, std::string>> customTexts;
  std::istringstream in(source);
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& m) {
    *error = "themes.txt line " + std::to_string(lineNumber) + ": " + m;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "fixed") {
      // fixed <drill> <goal> <chain> pairs <ac,ac,...> field <13 rows of 6 digits, '/' between>
      std::string number, goal, pairsWord, pairList, fieldWord, rows;
      int chain = 0;
      words >> number >> goal >> chain >> pairsWord >> pairList >> fieldWord >> rows;
      int index = 0;
      Drill d;
      if (!ParseDrillNumber(number, &index) || !ParseGoal(goal, &d.goal) || pairsWord != "pairs" || fieldWord != "field")
        return fail("malformed fixed drill");
      if (have[static_cast<size_t>(index)]) return fail("drill " + number + " twice");
      d.chain = chain;
      d.theme = goal;
      d.fixed = true;
      std::istringstream pl(pairList);
      std::string p;
      while (std::getline(pl, p, ','))
        if (p.size() == 2) d.pairs.push_back({p[0] - '0', p[1] - '0'});
      // Thirteen rows of six digits with twelve separators make 90 characters. Each row therefore
      // starts 7 after the one before, which is how the cells are read below.
      if (d.pairs.empty() || rows.size() != 13 * 7 - 1) return fail("malformed fixed drill");
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) d.field[r][c] = rows[static_cast<size_t>(r * 7 + c)] - '0';
      // The solution is searched: the first placement sequence that clears it (it may need fewer
      // pairs than it has); the wrong one is the first placement of all its pairs that fails.
      std::vector<Placement> path;
      bool found = false;
      // The depth grows by one pair at a time, so the solution found is one of the shortest. A
      // fixed drill may give the player more pairs than that.
      for (int depth = 1; depth <= static_cast<int>(d.pairs.size()) && !found; ++depth) {
        path.clear();
        found = FindSolution(d, depth, 0, 0, &path);
      }
      if (!found) return fail("no placement clears fixed drill " + number);
      d.solution = path;
      Drill proved = d;
      // Prove wants the last pair to be the one that clears, so it gets a copy cut down to the
      // pairs the solution uses. Only the guide is taken from it, 12 rows of 6 cells; the counts
      // and the wrong placement come from the drill with its full set of pairs.
      proved.pairs.resize(path.size());
      std::string why;
      if (!Prove(&proved, &why)) return fail("fixed drill " + number + ": " + why);
      std::copy(&proved.guide[0][0], &proved.guide[0][0] + 72, &d.guide[0][0]);
      path.clear();
      CountSolutions(d, static_cast<int>(d.pairs.size()), 0, 0, &d.solutions, &d.placements, &d.wrong, &path);
      if (d.wrong.empty()) return fail("fixed drill " + number + ": no placement fails");
      if (seen.count(FieldKey(d)) != 0) return fail("fixed drill " + number + " is the same puzzle as an earlier drill");
      d.index = index;
      (*drills)[static_cast<size_t>(index)] = d;
      have[static_cast<size_t>(index)] = true;
      seen.insert(FieldKey(d));
      continue;
    }
    if (kind == "text") {
      // text <drill> <name|message|condition>[_ja] TEXT: a drill's own text in place of its theme's.
      std::string number, key, rest;
      words >> number >> key;
      // The rest of the line still starts with the space after the key, which substr drops. Fewer
      // than two characters therefore means there is no text.
      std::getline(words, rest);
      int index = 0;
      if (!ParseDrillNumber(number, &index) || rest.size() < 2) return fail("malformed text");
      customTexts[index][key] = rest.substr(1);
      continue;
    }
    if (kind != "range") return fail("unknown line \"" + kind + "\"");
    // range <first>-<last> <goal> [chain N] [pairs P] [colours C] [base B] [garbage G] seed S
    std::string span, goal;
    words >> span >> goal;
    Theme t;
    t.name = goal;
    if (!ParseGoal(goal, &t.goal)) return fail("unknown goal " + goal);
    std::string key;
    int value = 0;
    while (words >> key >> value) {
      if (key == "chain") t.chain = value;
      else if (key == "pairs") t.pairs = value;
      else if (key == "colours") t.colours = value;
      else if (key == "base") t.base = value;
      else if (key == "garbage") t.garbage = value;
      else if (key == "seed") t.seed = static_cast<uint64_t>(value);
      else return fail("unknown key " + key);
    }
    // Two colours are the least BuildChain can alternate between, and five is the number FieldKey
    // renames. The work grows 22 times with each pair, which the limit of three keeps in bounds.
    if (t.chain < 1 || t.chain > 9 || t.pairs < 1 || t.pairs > 3 || t.colours < 2 || t.colours > 5)
      return fail("values out of range");
    const size_t dash = span.find('-');
    int first = 0, last = 0;
    if (dash == std::string::npos || !ParseDrillNumber(span.substr(0, dash), &first) ||
        !ParseDrillNumber(span.substr(dash + 1), &last) || last < first)
      return fail("malformed range " + span);
    // Indexes are continuous, so a range may run from normal drills into hard ones.
    for (int index = first; index <= last; ++index) {
      if (have[static_cast<size_t>(index)]) return fail("drill " + std::to_string(index) + " twice");
      // Each drill has its own generator, so it does not depend on how many numbers the drills
      // before it used. Seed 7 and index 12 give 7012; with indexes below 1000, different seeds
      // never share a value.
      DrillRandom rng(t.seed * 1000 + static_cast<uint64_t>(index));
      Drill d;
      if (!BuildThemed(t, index, rng, seen, &d)) return fail("no drill could be built for index " + std::to_string(index));
      d.index = index;
      (*drills)[static_cast<size_t>(index)] = d;
      have[static_cast<size_t>(index)] = true;
      seen.insert(FieldKey(d));
    }
  }
  for (size_t i = 0; i < have.size(); ++i) {
    // The script numbers and the menu expect a drill at each index, so a gap stops the run and
    // nothing is returned as finished.
    if (!have[i]) {
      *error = "themes.txt: drill index " + std::to_string(i) + " has no theme";
      return false;
    }
    Drill& d = (*drills)[i];
    // Normal drills use their index as script number, and hard drills count up from kHardBase in
    // the same way.
    d.script = static_cast<int>(i) < kNormalDrills ? static_cast<int>(i) : kHardBase + static_cast<int>(i) - kNormalDrills;
    d.level = DrillLevel(static_cast<int>(i));
    d.texts = customTexts[static_cast<int>(i)];
  }
  // The real classic field resolves each chain drill's field with its solution in place to the
  // chain the simulator found.
  for (const Drill& d : *drills) {
    if (d.goal != Goal::kChain || d.fixed) continue;
    int field[kRows][kColumns];
    std::copy(&d.field[0][0], &d.field[0][0] + 78, &field[0][0]);
    const int dx[4] = {0, 1, 0, -1};
    // Replays the solution one pair longer each time to learn the rows where the newest pair
    // lands, and writes its colours into a copy of the field. The result of PlayDrill is not used,
    // because a plan without its last pair is expected not to clear; the number of steps tells
    // whether the pairs were placed.
    for (size_t i = 0; i < d.solution.size(); ++i) {
      std::vector<DrillSim::Step> s;
      Drill partial = d;
      partial.pairs.resize(i + 1);
      std::vector<Placement> plan(d.solution.begin(), d.solution.begin() + static_cast<long>(i) + 1);
      PlayDrill(partial, plan, &s);
      const Placement& p = d.solution[i];
      if (s.size() != i + 1 || s.back().rows[0] < 0 || s.back().rows[1] < 0) {
        *error = "drill index " + std::to_string(d.index) + ": its solution does not place its pairs";
        return false;
      }
      field[s.back().rows[0]][p.column] = d.pairs[i].axis;
      field[s.back().rows[1]][p.column + dx[p.rotation]] = d.pairs[i].child;
    }
    uint32_t kinds[78];
    for (int k = 0; k < 78; ++k) kinds[k] = static_cast<uint32_t>((&field[0][0])[k]);
    Chains::Outcome outcome;
    std::string why;
    // Made once on first use and kept for the remaining drills.
    static Chains::Resolver resolver(Chains::Engine::kField);
    if (!resolver.Resolve(kinds, &outcome, &why) || static_cast<int>(outcome.chains) != d.chain) {
      *error = "drill index " + std::to_string(d.index) + ": the classic field makes " +
               std::to_string(outcome.chains) + " chains, not " + std::to_string(d.chain) + " " + why;
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- writing

namespace {

std::string Grid(const int* cells, int rows) {
  std::string s;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) s += std::string(" ") + static_cast<char>('0' + cells[r * kColumns + c]);
    s += "\n";
  }
  return s;
}

// The reverse of ParseDrillNumber: index 0 gives "1" and index kNormalDrills gives "H1".
std::string Number(int index) {
  return index < kNormalDrills ? std::to_string(index + 1) : "H" + std::to_string(index - kNormalDrills + 1);
}

// Writes the test of the goal and leaves its "if" open; Script adds the body and the "endif"
// straight after. The tests must stay the same as GoalMet, or the proof would not hold for the
// script. For an all clear kinds 1 to 6 are added up, so garbage counts as it does in Pieces.
std::string GoalCheck(const Drill& d) {
  switch (d.goal) {
    case Goal::kChain:
      return "if best >= " + std::to_string(d.chain) + "\n";
    case Goal::kAllClear:
      return "int left 0\n"
             "add left left GetGumoOnField 1\n"
             "add left left GetGumoOnField 2\n"
             "add left left GetGumoOnField 3\n"
             "add left left GetGumoOnField 4\n"
             "add left left GetGumoOnField 5\n"
             "add left left GetGumoOnField 6\n"
             "if left = 0\n";
    case Goal::kGarbage:
      return "int garbage GetGumoOnField 6\n"
             "if garbage = 0\n";
  }
  return "";
}

std::string Script(const Drill& d) {
  std::string s;
  const char* goal = d.goal == Goal::kChain ? "a chain" : d.goal == Goal::kAllClear ? "an all clear" : "no garbage left";
  s += "// Drill " + Number(d.index) + ": " + goal;
  if (d.goal == Goal::kChain) s += " of " + std::to_string(d.chain);
  s += " within " + std::to_string(d.pairs.size()) + (d.pairs.size() == 1 ? " pair" : " pairs");
  s += d.level >= 2 ? "; the guide marks where its pairs go.\n" : ".\n";
  s += "// Written by gumo-drillgen from assets/lesson/drillgen/themes.txt; the placements that clear it are\n"
       "// in assets/lesson/drillgen/proof.txt. Texts: \"vosk/text/lesson/lesson_try\" (assets/lesson/drills.txt).\n";
  s += ":main\nSetInitMode 1\nSetStartEff 1\nreturn\n\n";
  s += ":phase_player_init\nSetTutoreal 1\n";
  s += std::string("SetAllClear ") + (d.goal == Goal::kAllClear ? "1" : "0") + "\n";
  s += "DisableCreateChainSeed\nSetFallLevel 16\n";
  // The colour list gives its own length first, two for each pair, then axis and child in playing
  // order. Two pairs 1 2 and 3 3 become "4 1 2 3 3".
  s += "SetGumoColors " + std::to_string(d.pairs.size() * 2);
  for (const Pair& p : d.pairs) s += " " + std::to_string(p.axis) + " " + std::to_string(p.child);
  s += "\nSetGumoPattern " + std::to_string(d.pairs.size());
  for (size_t i = 0; i < d.pairs.size(); ++i) s += " " + std::to_string(kPairWord);
  s += "\nRestoreNextGumo 0 0\nint best 0\nint used 0\nreturn\n\n";
  s += ":phase_gumo_main\nSetField\n" + Grid(&d.field[0][0], kRows);
  // Drills of level 2 or more show the guide. Below that only fixed drills at index 0 and 1 do,
  // and an empty guide is left out.
  if (d.level >= 2 || d.fixed) {
    bool any = false;
    for (const auto& row : d.guide)
      for (int v : row) any = any || v != 0;
    if (any && (d.level >= 2 || d.index < 2)) s += "SetTryGuide\n" + Grid(&d.guide[0][0], 12);
  }
  s += "NextTurn\nreturn\n\n";
  s += ":phase_fall_start\nStoreFieldGumo\nreturn\n\n";
  // Keeps the longest chain over the pairs played, as best does in PlayDrill.
  s += ":phase_chain_end\nint c GetChainCount\nif c > best\n int best c\nendif\nreturn\n\n";
  s += ":phase_landing\nWaitTurnEnd\nadd used used 1\n";
  // The goal is tested before the count of used pairs, so a drill cleared by its very last pair is
  // a success. The other order would fail it.
  s += GoalCheck(d);
  s += " SetClearIf\n ExitTutorial\n return\nendif\n";
  s += "if used >= " + std::to_string(d.pairs.size()) + "\n SetFailIf\n ExitTutorial\n return\nendif\nNextTurn\nreturn\n";
  return s;
}

std::string PlacementList(const std::vector<Placement>& ps) {
  std::string s;
  for (const Placement& p : ps) s += " " + std::to_string(p.column) + ":" + std::to_string(p.rotation);
  return s;
}

// Texts: a title (a word of the drill's number), what the drill screen says and the condition.
const char* const kWordsEn[] = {"Dawn", "Steps", "Bridge", "Lantern", "River", "Ladder", "Garden", "Harbour",
                                "Window", "Meadow", "Tower", "Well", "Pine", "Kite", "Orchard", "Shrine",
                                "Valley", "Bell", "Market", "Snow", "Compass", "Island", "Reed", "Cliff",
                                "Moon", "Gate", "Lake", "Maple", "Drum", "Harvest", "Path", "Sail",
                                "Ember", "Spring", "Anchor", "Forest", "Stone", "Wave", "Feather", "Summit"};
// Goes with the English list by position, so a word added or moved in one must be added or moved
// in the other; the assertion below only compares the lengths.
const char* const kWordsJa[] = {"夜明け", "階段", "橋", "ちょうちん", "川", "はしご", "庭", "港",
                                "窓", "草原", "塔", "井戸", "松", "たこ", "果樹園", "神社",
                                "谷", "鐘", "市場", "雪", "方位磁針", "島", "あし", "崖",
                                "月", "門", "湖", "もみじ", "太鼓", "収穫", "小道", "帆",
                                "残り火", "春", "いかり", "森", "石", "波", "羽", "頂上"};
constexpr int kWordCount = static_cast<int>(sizeof kWordsEn / sizeof kWordsEn[0]);
static_assert(sizeof kWordsJa / sizeof kWordsJa[0] == sizeof kWordsEn / sizeof kWordsEn[0]);

std::string Plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

struct Texts {
  std::string name, message, condition, nameJa, messageJa, conditionJa;
};

Texts DrillTexts(const Drill& d) {
  Texts t;
  const size_t n = d.pairs.size();
  const std::string pairs = Plural(n, "pair", "pairs");
  const std::string pairsJa = std::to_string(n) + "組";
  // 7 and 40 have no common factor, so 40 drills in a row get 40 different words before they
  // repeat. Index 1 takes word 7 and index 6 takes word 42 - 40 = 2.
  const int w = (d.index * 7) % kWordCount;
  const std::string word = kWordsEn[w], wordJa = kWordsJa[w];
  const std::string number = d.index < kNormalDrills ? "" : "Hard ";
  switch (d.goal) {
    case Goal::kChain:
      t.name = std::to_string(d.chain) + "-chain: " + word;
      t.nameJa = std::to_string(d.chain) + "連鎖：" + wordJa;
      t.message = n == 1 ? "One pair sets off a " + std::to_string(d.chain) + "-chain here.{br}Find where it goes."
                         : "Place the " + pairs + " so that the last one{br}sets off a " + std::to_string(d.chain) +
                               "-chain.";
      t.messageJa = n == 1 ? "1組で" + std::to_string(d.chain) + "連鎖になる場所を{br}さがそう。"
                           : pairsJa + "を置いて、最後の1組で{br}" + std::to_string(d.chain) + "連鎖をおこそう。";
      t.condition = "Make a " + std::to_string(d.chain) + "-chain (" + pairs + ").";
      t.conditionJa = std::to_string(d.chain) + "連鎖をしよう（" + pairsJa + "）。";
      break;
    case Goal::kAllClear:
      t.name = "All clear: " + word;
      t.nameJa = "全消し：" + wordJa;
      t.message = "Empty the whole field with " + pairs + ".{br}Every piece must go.";
      t.messageJa = pairsJa + "でフィールドを{br}空っぽにしよう。";
      t.condition = "Make an all clear (" + pairs + ").";
      t.conditionJa = "全消しをしよう（" + pairsJa + "）。";
      break;
    case Goal::kGarbage:
      t.name = "Garbage away: " + word;
      t.nameJa = "おじゃま消し：" + wordJa;
      t.message = "Garbage breaks when pieces next to it{br}disappear. Break it all with " + pairs + ".";
      t.messageJa = "となりのぐもが消えると、おじゃまも{br}消えます。" + pairsJa + "で全部消そう。";
      t.condition = "Clear all the garbage (" + pairs + ").";
      t.conditionJa = "おじゃまを全部消そう（" + pairsJa + "）。";
      break;
  }
  (void)number;
  // Runs after the theme's texts are filled in, so a drill's own text replaces just the one it
  // names. A key that is none of these six is ignored.
  for (const auto& [key, text] : d.texts) {
    std::string* field = key == "name" ? &t.name : key == "message" ? &t.message : key == "condition" ? &t.condition
                       : key == "name_ja" ? &t.nameJa : key == "message_ja" ? &t.messageJa
                       : key == "condition_ja" ? &t.conditionJa : nullptr;
    if (field != nullptr) *field = text;
  }
  return t;
}

}  // namespace

Output WriteDrillFiles(const std::vector<Drill>& drills) {
  Output out;
  std::string texts =
      "# The drills' texts, written by gumo-drillgen (tools/drillgen) from assets/lesson/drillgen/themes.txt.\n"
      "# For each drill:\n"
      "#   drill N         N = 1-200 a normal drill, H1-H50 a hard drill (as the menu numbers them)\n"
      "#   name TEXT       its name (the drill menu, the drill's heading); name_ja the Japanese\n"
      "#   message TEXT    what the drill screen says while it is played; message_ja the Japanese\n"
      "#   condition TEXT  what clears it (the drill menu); condition_ja the Japanese\n"
      "# Its script is assets/lesson/try/tryNNNNN.pss (the drill's script number, 5 digits).\n";
  std::string proof =
      "# The placements that clear each drill, written by gumo-drillgen (tools/drillgen) after it proved\n"
      "# them on the game's chain simulator. Per drill: its number and script, goal, the pairs (axis and\n"
      "# second colour), a solution and a placement that fails (the axis column 0-5 and the rotation:\n"
      "# 0 second piece above, 1 right, 2 below, 3 left), and how many placements of all its pairs clear it.\n";
  for (const Drill& d : drills) {
    char file[48];
    // The number is padded to five digits, so script 7 becomes try00007.pss.
    std::snprintf(file, sizeof file, "lesson/try/try%05d.pss", d.script);
    out.files[file] = Script(d);
    const Texts t = DrillTexts(d);
    texts += "drill " + Number(d.index) + "\n";
    texts += "name " + t.name + "\nname_ja " + t.nameJa + "\n";
    texts += "message " + t.message + "\nmessage_ja " + t.messageJa + "\n";
    texts += "condition " + t.condition + "\ncondition_ja " + t.conditionJa + "\n";
    proof += "drill " + Number(d.index) + " script " + std::to_string(d.script) + " level " + std::to_string(d.level) +
             " goal " + d.theme + (d.goal == Goal::kChain ? " " + std::to_string(d.chain) : "") + "\n";
    proof += "pairs";
    // Each pair is written as two digits, the same form as the pair list of a fixed line.
    for (const Pair& p : d.pairs) proof += " " + std::to_string(p.axis) + std::to_string(p.child);
    proof += "\nsolution" + PlacementList(d.solution) + "\nwrong" + PlacementList(d.wrong) + "\n";
    proof += "clears " + std::to_string(d.solutions) + " of " + std::to_string(d.placements) + "\n";
  }
  out.files["lesson/drills.txt"] = texts;
  out.files["lesson/drillgen/proof.txt"] = proof;
  return out;
}

}  // namespace Gumo::DrillGen

// gumo-chains: reads fields from standard input, one 78-character line each (13 rows from the
// hidden row down, 6 columns; '.' empty, R G B Y P colours, O garbage), and prints
// "<chains> <score> <garbage>" for each, or "error" for a malformed line.
//
// Lines are resolved and printed as they come, through buffered output. With --repeat N all lines
// are read first, each field is resolved N times, and the results are printed once at the end, so
// that the time of the work can be told apart from the time of reading and writing.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "src/game/rules/field/field.h"
#include "tools/chains/chains.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: gumo-chains [--engine sim|field] [--repeat N] < fields\n");
  return 2;
}

struct Line {
  uint32_t kinds[78];
  bool parsed = false;
  std::string error;
};

// Prints a line's result; false for an error.
bool Print(bool ok, const Gumo::Chains::Outcome& o, int number, const std::string& error) {
  if (ok) {
    std::printf("%u %u %u\n", o.chains, o.score, o.garbage);
    return true;
  }
  std::printf("error\n");
  std::fprintf(stderr, "gumo-chains: line %d: %s\n", number, error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string engine = "field";
  long repeat = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--engine" && i + 1 < argc) {
      engine = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc) {
      const char* v = argv[++i];
      char* end = nullptr;
      errno = 0;
      repeat = std::strtol(v, &end, 10);
      if (errno != 0 || end == v || *end != '\0' || repeat < 1 || repeat > 1000000) {
        std::fprintf(stderr, "gumo-chains: --repeat takes 1-1000000\n");
        return 2;
      }
    } else {
      return Usage();
    }
  }
  if (engine != "field" && engine != "sim") {
    std::fprintf(stderr, "gumo-chains: unknown engine %s\n", engine.c_str());
    return 2;
  }
  // Standard input is not tied to the output: nothing is flushed per line.
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);
  Gumo::Chains::Resolver resolver(engine == "sim" ? Gumo::Chains::Engine::kSim : Gumo::Chains::Engine::kField);
  int rc = 0;
  std::string text;
  if (repeat == 0) {
    int n = 0;
    while (std::getline(std::cin, text)) {
      ++n;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      Line line;
      Gumo::Chains::Outcome o;
      const bool ok = Gumo::Field::ParseFieldLine(text, line.kinds, &line.error) && resolver.Resolve(line.kinds, &o, &line.error);
      if (!Print(ok, o, n, line.error)) rc = 1;
    }
    return rc;
  }
  std::vector<Line> lines;
  while (std::getline(std::cin, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    Line& line = lines.emplace_back();
    line.parsed = Gumo::Field::ParseFieldLine(text, line.kinds, &line.error);
  }
  std::vector<Gumo::Chains::Outcome> outcomes(lines.size());
  std::vector<char> ok(lines.size(), 0);
  for (long r = 0; r < repeat; ++r)
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].parsed) ok[i] = resolver.Resolve(lines[i].kinds, &outcomes[i], &lines[i].error) ? 1 : 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!Print(ok[i] != 0, outcomes[i], static_cast<int>(i + 1), lines[i].error)) rc = 1;
  return rc;
}

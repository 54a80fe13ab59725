// gumo-chains: reads fields from standard input, one 78-character line each (13 rows from the
// hidden row down, 6 columns; '.' empty, R G B Y P colours, O garbage), and prints
// "<chains> <score> <garbage>" for each, or "error" for a malformed line.
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/chains/chains.h"

int main(int argc, char** argv) {
  std::string engine = "field";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--engine" && i + 1 < argc) {
      engine = argv[++i];
    } else {
      std::fprintf(stderr, "usage: gumo-chains --engine sim|field < fields\n");
      return 2;
    }
  }
  if (engine != "field" && engine != "sim") {
    std::fprintf(stderr, "gumo-chains: unknown engine %s\n", engine.c_str());
    return 2;
  }
  int rc = 0;
  std::string line;
  int n = 0;
  while (std::getline(std::cin, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Gumo::Chains::Outcome o;
    std::string error;
    const bool ok = engine == "sim" ? Gumo::Chains::RunSimLine(line, &o, &error)
                                      : Gumo::Chains::RunFieldLine(line, &o, &error);
    if (!ok) {
      std::printf("error\n");
      std::fprintf(stderr, "gumo-chains: line %d: %s\n", n, error.c_str());
      rc = 1;
      continue;
    }
    std::printf("%u %u %u\n", o.chains, o.score, o.garbage);
  }
  return rc;
}

// gumo-drillgen ASSETS [--check]: builds the 250 drills from ASSETS/lesson/drillgen/themes.txt and
// writes their scripts (ASSETS/lesson/try/), their texts (ASSETS/lesson/drills.txt) and the proof
// (ASSETS/lesson/drillgen/proof.txt). With --check nothing is written: the files in ASSETS must be
// what the generator writes, else it names the first that differs and fails.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drillgen/drillgen.h"

namespace {

bool ReadText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--check")) {
    std::fprintf(stderr, "usage: gumo-drillgen ASSETS [--check]\n");
    return 2;
  }
  const std::string root = argv[1];
  const bool check = argc == 3;
  std::string source, error;
  if (!ReadText(root + "/lesson/drillgen/themes.txt", &source)) {
    std::fprintf(stderr, "gumo-drillgen: cannot read %s/lesson/drillgen/themes.txt\n", root.c_str());
    return 1;
  }
  std::vector<Gumo::DrillGen::Drill> drills;
  if (!Gumo::DrillGen::GenerateDrills(source, &drills, &error)) {
    std::fprintf(stderr, "gumo-drillgen: %s\n", error.c_str());
    return 1;
  }
  const Gumo::DrillGen::Output out = Gumo::DrillGen::WriteDrillFiles(drills);
  int differ = 0;
  for (const auto& [path, text] : out.files) {
    const std::string full = root + "/" + path;
    if (check) {
      std::string old;
      if (!ReadText(full, &old) || old != text) {
        if (differ++ == 0) std::fprintf(stderr, "gumo-drillgen: %s is not what the generator writes\n", full.c_str());
      }
      continue;
    }
    std::ofstream f(full, std::ios::binary);
    f << text;
    if (!f) {
      std::fprintf(stderr, "gumo-drillgen: cannot write %s\n", full.c_str());
      return 1;
    }
  }
  if (differ > 0) {
    std::fprintf(stderr, "gumo-drillgen: %d files differ; run gumo-drillgen %s\n", differ, root.c_str());
    return 1;
  }
  std::printf("gumo-drillgen: %zu drills %s\n", drills.size(), check ? "are up to date" : "written");
  return 0;
}

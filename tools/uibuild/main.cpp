// gumo-uibuild: builds a binary UI project file from its text description.
//   gumo-uibuild <description.txt> <output>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/uibuild/uibuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: gumo-uibuild <description.txt> <output>\n");
    // Wrong usage exits with 2; a failed read, build or write exits with 1.
    return 2;
  }
  // Binary mode hands the text over byte for byte, with no line-end translation on Windows.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "gumo-uibuild: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  std::vector<uint8_t> bytes = gumo::uibuild::BuildProjectFromText(ss.str(), &error);
  // Empty output is how the builder reports failure.
  if (bytes.empty()) {
    fprintf(stderr, "gumo-uibuild: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open shows here too, as writing leaves a failed stream failed.
  if (!out) {
    fprintf(stderr, "gumo-uibuild: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

// gumo-font-seeds OUT_DIR ASSET_ROOT: seeds of the glyph table fuzz target, the tables of every
// generated font archive under ASSET_ROOT/vosk/text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "src/system/file/narc.h"

// Copies the first member of each readable .narc, its glyph table, to OUT_DIR as a .fif file named
// after the archive. Archives that do not open or are empty are skipped. Exit codes are 2 for
// wrong arguments, 1 when nothing was written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gumo-font-seeds OUT_DIR ASSET_ROOT\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::create_directories(argv[1]);
  int written = 0;
  std::error_code ec;
  // With ec a missing folder ends the walk instead of throwing, and the count of 0 then reports
  // it.
  for (auto it = fs::recursive_directory_iterator(fs::path(argv[2]) / "vosk/text", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".narc") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gumo::file::narc::View view;
    std::string why;
    if (!view.Open(bytes.data(), bytes.size(), &why) || view.Count() == 0) continue;
    size_t size = 0;
    const uint8_t* table = view.Member(0, &size);
    std::ofstream out(fs::path(argv[1]) / (it->path().stem().string() + ".fif"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(table), static_cast<std::streamsize>(size));
    ++written;
  }
  if (written == 0) {
    std::fprintf(stderr, "gumo-font-seeds: no font archive under %s\n", argv[2]);
    return 1;
  }
  return 0;
}

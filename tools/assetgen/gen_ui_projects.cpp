// UI projects: every archive listed in assets/ui/archives.txt, its members built from the UI
// descriptions next to it (format: tools/uibuild/FORMAT.md): the project file, and the texture
// pack of its first texture list painted as DDS files.
#include <sstream>

#include "src/system/file/narc.h"
#include "tools/assetgen/gen_common.h"

namespace {

bool WriteArchive(gumo::assetgen::GenContext& ctx, const std::string& path,
                  std::vector<std::vector<uint8_t>>& members) {
  if (path.empty()) return true;
  return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

gumo::assetgen::GenStepRegistrar reg("ui_projects", 300, [](gumo::assetgen::GenContext& ctx) {
  std::string list;
  if (!ctx.ReadSource("ui/archives.txt", &list)) return false;
  std::istringstream in(list);
  std::string line, archive;
  std::vector<std::vector<uint8_t>> members;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::string what;
    if (!(ls >> what)) continue;
    std::string where = "ui/archives.txt line " + std::to_string(number) + ": ";
    if (what == "archive") {
      if (!WriteArchive(ctx, archive, members)) return false;
      members.clear();
      if (!(ls >> archive)) {
        ctx.Error(where + "archive needs a path");
        return false;
      }
      continue;
    }
    size_t index = 0;
    std::string file;
    if ((what != "project" && what != "pack") || !(ls >> index >> file) || archive.empty() || index > 255) {
      ctx.Error(where + "expected \"project N FILE\" or \"pack N FILE\" after an archive line");
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!gumo::assetgen::BuildUiMember(ctx, "ui/" + file, what == "pack", &bytes)) return false;
    if (members.size() <= index) members.resize(index + 1);
    members[index] = std::move(bytes);
  }
  return WriteArchive(ctx, archive, members);
});

}  // namespace

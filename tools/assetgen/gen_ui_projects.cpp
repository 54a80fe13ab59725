// UI projects: every archive listed in assets/ui/archives.txt, its members built from the UI
// descriptions next to it (format: tools/uibuild/FORMAT.md): the project file, and the texture
// pack of its first texture list painted as DDS files.
#include "tools/assetgen/gen_common.h"

namespace {

gumo::assetgen::GenStepRegistrar reg("ui_projects", 300, [](gumo::assetgen::GenContext& ctx) {
  return gumo::assetgen::WriteListedArchives(
      ctx, "ui/archives.txt",
      [&](const std::string& kind, const std::string& file, bool, std::vector<uint8_t>* out, bool* known) {
        *known = kind == "project" || kind == "pack";
        return *known && gumo::assetgen::BuildUiMember(ctx, "ui/" + file, kind == "pack", out);
      });
});

}  // namespace

// UI projects: every archive listed in assets/ui/archives.txt, its members built from the UI
// descriptions next to it (format: tools/uibuild/FORMAT.md): the project file, and the texture
// pack of its first texture list painted as DDS files. A description's "{{KEY}}" tokens are
// painted words (assets/text/painted_words*.txt), filled in for the language the archive is
// written in ("languages" archives: Japanese under the plain name, English under "_en").
#include "tools/assetgen/gen_common.h"

namespace {

gumo::assetgen::GenStepRegistrar reg("ui_projects", 300, [](gumo::assetgen::GenContext& ctx) {
  return gumo::assetgen::WriteListedArchives(
      ctx, "ui/archives.txt",
      [&](const std::string& kind, const std::string& file, bool english, std::vector<uint8_t>* out, bool* known) {
        *known = kind == "project" || kind == "pack";
        if (!*known) return false;
        const std::string source = "ui/" + file;
        std::string description;
        if (!ctx.ReadSource(source, &description)) return false;
        if (description.find("{{") != std::string::npos) {
          const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
          if (words == nullptr || !gumo::assetgen::FillPaintedWords(ctx, source, *words, english, &description)) {
            return false;
          }
        }
        return gumo::assetgen::BuildUiMemberFromText(ctx, description, source, kind == "pack", out);
      });
});

}  // namespace

// Generation step "fonts": the bitmap font archives listed in assets/font/fonts.txt, rasterised
// from the installed font by the font writer (src/graphic/text/font_build.h). Runs after every
// message table step: each archive holds ASCII and every character of every ".mtx" table under
// the asset root.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "src/graphic/text/font_build.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/gen_common.h"

namespace {

// Every message of every table under the asset root (the tables stay alive in *tables).
bool CollectMessages(gumo::assetgen::GenContext& ctx, std::vector<std::unique_ptr<gumo::message::ResText>>* tables,
                     std::vector<const char16_t*>* messages) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(ctx.out_root(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".mtx") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto table = std::make_unique<gumo::message::ResText>();
        std::string why;
        if (!table->Relocate(std::move(bytes), &why)) {
            ctx.Error(it->path().string() + ": " + why);
            return false;
        }
        for (uint32_t g = 0; g < table->GroupCount(); ++g)
            for (uint32_t i = 0; i < table->MessageCount(g); ++i) messages->push_back(table->GetMessage(g, i));
        tables->push_back(std::move(table));
    }
    return true;
}

gumo::assetgen::GenStepRegistrar reg("fonts", 250, [](gumo::assetgen::GenContext& ctx) {
    std::string list;
    if (!ctx.ReadSource("font/fonts.txt", &list)) return false;
    std::vector<std::unique_ptr<gumo::message::ResText>> tables;
    std::vector<const char16_t*> messages;
    if (!CollectMessages(ctx, &tables, &messages)) return false;
    const std::vector<char16_t> codes = gumo::CollectFontCharacters(messages);
    std::istringstream lines(list);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string path;
        gumo::FontBuildOptions options;
        options.strokeWidth = 0;
        if (!(fields >> path >> options.lineHeight)) {
            ctx.Error("font/fonts.txt:" + std::to_string(number) + ": expected PATH LINE_HEIGHT [OUTLINE]");
            return false;
        }
        fields >> options.strokeWidth;
        std::vector<std::vector<uint8_t>> members;
        std::string why;
        if (!gumo::RasteriseFont(codes, options, &members, &why)) {
            ctx.Error(path + ": " + why);
            return false;
        }
        if (!ctx.WriteFile(path, gumo::file::narc::Write(members, false))) return false;
    }
    return true;
});

}  // namespace

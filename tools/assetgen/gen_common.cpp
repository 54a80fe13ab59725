#include "tools/assetgen/gen_common.h"

#include "src/graphic/dds.h"
#include "src/system/text/mtx.h"
#include "tools/uibuild/uibuild.h"

namespace gumo::assetgen {

bool GenMessageTable(GenContext& ctx, const std::string& source, const std::vector<std::string>& outputs,
                     const std::vector<size_t>& expected_counts) {
    std::string text, err;
    if (!ctx.ReadSource(source, &text)) return false;
    std::vector<std::vector<std::u16string>> groups;
    if (!message::ParseMessageSource(text, &groups, &err)) {
        ctx.Error(source + ": " + err);
        return false;
    }
    for (size_t g = 0; g < expected_counts.size(); ++g) {
        const size_t have = g < groups.size() ? groups[g].size() : 0;
        if (have != expected_counts[g]) {
            ctx.Error(source + ": group " + std::to_string(g) + " has " + std::to_string(have) +
                      " messages, expected " + std::to_string(expected_counts[g]));
            return false;
        }
    }
    const std::vector<uint8_t> bytes = message::WriteMtx(groups);
    for (const auto& out : outputs)
        if (!ctx.WriteFile(out, bytes)) return false;
    return true;
}

bool BuildUiMember(GenContext& ctx, const std::string& source, bool pack, std::vector<uint8_t>* out) {
    std::string text;
    return ctx.ReadSource(source, &text) && BuildUiMemberFromText(ctx, text, source, pack, out);
}

bool BuildUiMemberFromText(GenContext& ctx, const std::string& text, const std::string& what, bool pack,
                           std::vector<uint8_t>* out) {
    std::string error;
    uibuild::ProjectDesc desc;
    if (!uibuild::ParseProjectText(text, &desc, &error)) {
        ctx.Error(what + ": " + error);
        return false;
    }
    if (pack) {
        std::vector<std::pair<std::string, uibuild::Canvas>> images;
        if (!uibuild::PaintTextures(desc, 0, &images, &error)) {
            ctx.Error(what + ": " + error);
            return false;
        }
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (auto& [name, image] : images) {
            files.emplace_back(name, WriteDds(uint32_t(image.width), uint32_t(image.height), gpu::Format::RGBA8,
                                              {image.rgba}));
        }
        *out = uibuild::WriteTexturePack(files);
        return true;
    }
    *out = uibuild::WriteProject(desc, &error);
    if (out->empty()) {
        ctx.Error(what + ": " + error);
        return false;
    }
    return true;
}

}  // namespace gumo::assetgen

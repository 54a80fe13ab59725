#include "tools/assetgen/gen_common.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "src/graphic/dds.h"
#include "src/system/file/narc.h"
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

bool BuildUiMember(GenContext& ctx, const std::string& source, bool pack, std::vector<uint8_t>* out,
                   const NamedImages& images) {
    std::string text;
    return ctx.ReadSource(source, &text) && BuildUiMemberFromText(ctx, text, source, pack, out, images);
}

bool BuildUiMemberFromText(GenContext& ctx, const std::string& text, const std::string& what, bool pack,
                           std::vector<uint8_t>* out, const NamedImages& images) {
    std::string error;
    uibuild::ProjectDesc desc;
    if (!uibuild::ParseProjectText(text, &desc, &error)) {
        ctx.Error(what + ": " + error);
        return false;
    }
    if (pack) {
        std::vector<std::pair<std::string, uibuild::Canvas>> painted;
        if (!uibuild::PaintTextures(desc, 0, &painted, &error)) {
            ctx.Error(what + ": " + error);
            return false;
        }
        NamedImages files;
        for (auto& [name, image] : painted) {
            auto supplied = std::find_if(images.begin(), images.end(),
                                         [&name = name](const auto& t) { return t.first == name; });
            if (supplied != images.end()) {
                files.push_back(*supplied);
                continue;
            }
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

bool WriteListedArchives(GenContext& ctx, const std::string& listSource, const MemberBuilder& build) {
    std::string list;
    if (!ctx.ReadSource(listSource, &list)) return false;
    std::istringstream in(list);
    std::string line, archive;
    std::vector<std::vector<uint8_t>> members;
    auto write = [&] { return archive.empty() || ctx.WriteFile(archive, file::narc::Write(members, false)); };
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind)) continue;
        const std::string where = listSource + " line " + std::to_string(number) + ": ";
        if (kind == "archive") {
            if (!write()) return false;
            members.clear();
            std::string word;
            size_t count = 0;
            if (!(ls >> archive) || ((ls >> word) && (word != "members" || !(ls >> count) || count > 1024))) {
                ctx.Error(where + "expected \"archive PATH [members N]\"");
                return false;
            }
            members.resize(count);
            continue;
        }
        size_t index = 0;
        std::string name;
        if (archive.empty() || !(ls >> index >> name) || index >= 1024) {
            ctx.Error(where + "expected \"KIND N NAME\" (N below 1024) after an archive line");
            return false;
        }
        std::vector<uint8_t> bytes;
        bool known = true;
        if (!build(kind, name, &bytes, &known)) {
            if (!known) ctx.Error(where + "unknown member kind " + kind);
            return false;
        }
        if (members.size() <= index) members.resize(index + 1);
        members[index] = std::move(bytes);
    }
    return write();
}

namespace {

// Archives of the menu frame and the menus whose text casts show labels of the UI label table: every default string
// of their descriptions must be a message of that table (so that what a player sees comes from a
// message table and is translated with it).
// The Japanese art of the academy and drill menus takes its labels from the lesson label table.
constexpr const char* kLabelSources[] = {"text/ui_labels.txt", "text/lesson_labels_ja.txt"};
constexpr const char* kLabelledArchives[] = {"common/button.narc",        "menu/main_menu.narc",
                                             "menu/ruleselect.narc",      "menu/nettop.narc",
                                             "arcade_select/",            "mydata/",
                                             "lesson/lesson_menu.narc",   "lesson/lesson_try.narc",
                                             "lesson/lesson_menu_en.narc", "lesson/lesson_try_en.narc"};

// The label table's messages as descriptions write strings (a line break as "\n"); loaded once.
const std::set<std::string>* UiLabels(GenContext& ctx) {
    static std::set<std::string> labels;
    static bool loaded = false;
    if (loaded) return &labels;
    std::vector<std::vector<std::u16string>> groups;
    for (const char* source : kLabelSources) {
        std::string src, error;
        std::vector<std::vector<std::u16string>> more;
        if (!ctx.ReadSource(source, &src) || !message::ParseMessageSource(src, &more, &error)) {
            ctx.Error(std::string(source) + ": " + error);
            return nullptr;
        }
        groups.insert(groups.end(), more.begin(), more.end());
    }
    std::vector<char16_t> plain(2048);
    for (const auto& group : groups)
        for (const std::u16string& m : group) {
            std::u16string withEnd = m;
            withEnd.push_back(message::kCodeEnd);
            message::CopyMessagePlain(plain.data(), plain.size(), withEnd.c_str());
            std::string utf8;
            for (const char16_t* c = plain.data(); *c != 0; ++c) {
                const uint32_t u = *c;
                if (u == '\n') {
                    utf8 += "\\n";
                } else if (u < 0x80) {
                    utf8.push_back(static_cast<char>(u));
                } else if (u < 0x800) {
                    utf8.push_back(static_cast<char>(0xC0 | (u >> 6)));
                    utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                } else {
                    utf8.push_back(static_cast<char>(0xE0 | (u >> 12)));
                    utf8.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
                    utf8.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                }
            }
            labels.insert(utf8);
        }
    loaded = true;
    return &labels;
}

// False (after ctx.Error naming each) when a labelled archive's description has a default string
// that the label table lacks.
bool CheckUiLabels(GenContext& ctx, const std::string& path, const std::string& text) {
    bool labelled = false;
    for (const char* prefix : kLabelledArchives) labelled = labelled || path.rfind(prefix, 0) == 0;
    if (!labelled) return true;
    const std::set<std::string>* labels = UiLabels(ctx);
    if (labels == nullptr) return false;
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, 7, "string ") != 0) continue;
        const std::string s = line.substr(at + 7);
        if (labels->count(s) != 0) continue;
        ctx.Error(path + ": the string \"" + s + "\" is not a message of the label tables (" + kLabelSources[0] + ", " +
                  kLabelSources[1] + ")");
        ok = false;
    }
    return ok;
}

}  // namespace

bool WriteUiArchive(GenContext& ctx, const std::string& path, const std::string& text, const NamedImages& images) {
    if (!CheckUiLabels(ctx, path, text)) return false;
    std::vector<std::vector<uint8_t>> members(2);
    if (!BuildUiMemberFromText(ctx, text, path, false, &members[0], images) ||
        !BuildUiMemberFromText(ctx, text, path, true, &members[1], images))
        return false;
    return ctx.WriteFile(path, file::narc::Write(members, false));
}

std::string NineCrops(int c) {
    std::ostringstream s;
    const int at[4] = {0, c, 64 - c, 64};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            s << "crop_px " << at[k] << " " << at[r] << " " << at[k + 1] << " " << at[r + 1] << "\n";
    return s.str();
}

std::string SliceCells(const std::string& texture, int corner) {
    std::ostringstream s;
    for (int i = 0; i < 9; ++i) s << " cell " << texture << " " << i;
    s << "\n      columns " << corner << " * " << corner << "\n      rows " << corner << " * " << corner << "\n";
    return s.str();
}

std::string F(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

}  // namespace gumo::assetgen

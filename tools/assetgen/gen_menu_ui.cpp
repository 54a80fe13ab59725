// Generation step "menu_ui": the UI projects of the menu framework, each archive with the project
// in member 0 and its painted texture pack in member 1.
// - "common/menu_bg.narc" and "menu/placeholder.narc" from assets/ui/menu_bg.txt and
//   placeholder.txt;
// - "common/button.narc", the menu frame: one footer motion per hint layout of the frame's own
//   table (the words of a motion name are the hints it shows), the device poses, the controller
//   panels and the white boxes;
// - the in-match backgrounds of the background table ("ingame_bg/bg_NNNN.narc"), each a gradient
//   sky with drifting shapes in its own colours.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "src/graphic/dds.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/gen_common.h"
#include "tools/uibuild/uibuild.h"

namespace {

using gumo::assetgen::GenContext;

// ---- textures ----

struct Texture {
    const char* name;
    uint32_t size;
    // Alpha of a texel at (u, v) in 0..1 (the colour is white; casts tint it).
    float (*alpha)(float u, float v);
};

float Solid(float, float) { return 1.0f; }
float Disc(float u, float v) {
    const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
    return std::clamp((1.0f - d) * 24.0f, 0.0f, 1.0f);  // a disc with a soft one-texel rim
}
float Ring(float u, float v) {
    const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
    return std::clamp((1.0f - d) * 24.0f, 0.0f, 1.0f) * std::clamp((d - 0.72f) * 24.0f, 0.0f, 1.0f);
}

constexpr Texture kTextures[] = {{"white", 16, Solid}, {"disc", 128, Disc}, {"ring", 128, Ring}};

std::vector<uint8_t> PaintTexture(const Texture& t) {
    std::vector<uint8_t> texels(size_t(t.size) * t.size * 4);
    for (uint32_t y = 0; y < t.size; ++y) {
        for (uint32_t x = 0; x < t.size; ++x) {
            const float a = t.alpha((x + 0.5f) / t.size, (y + 0.5f) / t.size);
            uint8_t* p = &texels[(size_t(y) * t.size + x) * 4];
            p[0] = p[1] = p[2] = 255;  // BGRA: white
            p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return gumo::WriteDds(t.size, t.size, gumo::gpu::Format::BGRA8, {texels});
}

// The pack of the textures a project lists (every texture it names must be one of ours).
bool PackFor(GenContext& ctx, const gumo::uibuild::ProjectDesc& desc, const std::string& what,
             std::vector<uint8_t>* out) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& list : desc.textureLists) {
        for (const auto& tex : list) {
            const Texture* found = nullptr;
            for (const Texture& t : kTextures)
                if (tex.name == t.name) found = &t;
            if (found == nullptr) {
                ctx.Error(what + ": no painter for the texture \"" + tex.name + "\"");
                return false;
            }
            files.emplace_back(tex.name, PaintTexture(*found));
        }
    }
    *out = gumo::uibuild::WriteTexturePack(files);
    return true;
}

bool WriteUiArchive(GenContext& ctx, const std::string& path, const std::string& text, const std::string& what) {
    std::string error;
    gumo::uibuild::ProjectDesc desc;
    if (!gumo::uibuild::ParseProjectText(text, &desc, &error)) {
        ctx.Error(what + ": " + error);
        return false;
    }
    std::vector<std::vector<uint8_t>> members(2);
    members[0] = gumo::uibuild::WriteProject(desc, &error);
    if (members[0].empty()) {
        ctx.Error(what + ": " + error);
        return false;
    }
    if (!PackFor(ctx, desc, what, &members[1])) return false;
    return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

std::string TextureLines() {
    std::string s;
    for (const Texture& t : kTextures) {
        s += "texture " + std::string(t.name) + " size " + std::to_string(t.size) + " " + std::to_string(t.size) +
             "\ncrop 0 0 1 1\n";
    }
    return s;
}

std::string Hex(uint32_t rgba) {
    char b[9];
    std::snprintf(b, sizeof b, "%08X", rgba);
    return b;
}

// ---- the menu frame ----

// The hints a footer motion shows, left to right: the words of its name ("01" and "nothing" are
// no hints; the tournament words stay whole).
std::vector<std::string> HintWords(const std::string& motion) {
    std::vector<std::string> words;
    std::string rest = motion;
    for (const char* whole : {"tournament_select", "tournament_result", "tournament_end"}) {
        const size_t at = rest.find(whole);
        if (at != std::string::npos) {
            std::string before = rest.substr(0, at);
            if (!before.empty() && before.back() == '_') before.pop_back();
            words = HintWords(before);
            words.push_back(whole);
            return words;
        }
    }
    std::istringstream in(rest);
    std::string w;
    while (std::getline(in, w, '_'))
        if (!w.empty() && w != "01" && w != "nothing") words.push_back(w);
    return words;
}

// The pad button colour of a hint's glyph.
uint32_t PadGlyphColor(const std::string& word) {
    if (word == "decision" || word == "alldecision" || word == "proceed") return 0x3CB371FF;  // A
    if (word == "return") return 0xE04848FF;                                                  // B
    if (word == "hint" || word == "help" || word == "reset" || word == "random") return 0x3C8CE8FF;  // X
    return 0xF0C030FF;                                                                         // Y, shoulders
}

std::string FrameText() {
    constexpr int kSlot = 230, kRight = 1870, kFooterY = 1040;
    std::vector<std::string> motions;
    std::set<std::string> seen;
    std::vector<std::string> words;
    for (uint32_t l = 0; l < gumo::menu::kHintLayoutCount; ++l) {
        const char* m = gumo::menu::HintLayoutMotion(l);
        if (m == nullptr || !seen.insert(m).second) continue;
        motions.push_back(m);
        for (const std::string& w : HintWords(m))
            if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    }
    std::ostringstream s;
    s << "project default_scene button\n" << TextureLines() << "scene button size 1920 1080\n";
    s << "  layer white_box hidden\n"
         "    cast white_box image pos 960 560 size 1760 820 cell white 0 color FFFFFFE6\n"
         "  layer white_box_gameset hidden\n"
         "    cast pos_white_box_gameset pos 960 600\n";
    // The footer: a bar and one hint (glyph + label) per word.
    s << "  layer menu\n"
         "    cast footer_bar image pos 960 "
      << kFooterY << " size 1920 80 cell white 0 color 101C38E6\n";
    for (const std::string& w : words) {
        s << "    cast hint_" << w << " parent footer_bar\n"
          << "    cast glyph_" << w << " image parent hint_" << w << " pos -80 0 size 44 44 cell disc 0 color "
          << Hex(PadGlyphColor(w)) << "\n"
          << "    cast label_" << w << " image parent hint_" << w << " pos 30 0 size 150 40\n"
          << "      user font_align_v 1\n";
    }
    for (const std::string& m : motions) {
        const std::vector<std::string> shown = HintWords(m);
        s << "    animation " << m << " end 6\n"
          << "      motion footer_bar\n        track color_a\n          key 0 0.5\n          key 6 1\n";
        for (const std::string& w : words) {
            const auto at = std::find(shown.begin(), shown.end(), w);
            s << "      motion hint_" << w << "\n        track display\n          key 0 " << (at != shown.end() ? 1 : 0)
              << "\n";
            if (at != shown.end()) {
                const int i = static_cast<int>(at - shown.begin()), n = static_cast<int>(shown.size());
                s << "        track pos_x\n          key 0 " << (kRight - 960 - (n - 1 - i) * kSlot - 110) << "\n";
            }
        }
    }
    for (const bool keyboard : {true, false}) {
        s << "    animation " << (keyboard ? gumo::menu::kPoseKeyboard : gumo::menu::kPoseGamepad) << " end 1\n";
        for (const std::string& w : words) {
            s << "      motion glyph_" << w << "\n        track color\n          key 0 "
              << Hex(keyboard ? 0xE8ECF4FF : PadGlyphColor(w)) << "\n";
        }
    }
    // Controller panels along the top right; the first carries the user's name panel.
    for (int p = 1; p <= 4; ++p) {
        const int x = 1380 + (p - 1) * 130;
        s << "  layer controller_" << p << "p initial off\n"
          << "    cast pad_" << p << "p image pos " << x << " 48 size 110 60 cell white 0 color 18305CFF\n"
          << "    cast pad_icon_" << p << "p image parent pad_" << p << "p size 40 40 cell ring 0 color FFFFFFFF\n";
        if (p == 1) {
            s << "    cast blue_panel_name image pos 1000 48 size 500 60 cell white 0 color 2F5FBFFF\n"
                 "    cast activeuser image parent blue_panel_name pos -215 0 size 44 44 cell disc 0 color FFD24AFF\n"
                 "    cast txt_1p_name image parent blue_panel_name pos 20 0 size 380 44\n"
                 "      user font_align_v 1\n"
                 "    cast change_btn image parent blue_panel_name pos 215 0 size 44 44 cell ring 0 color FFFFFFFF\n";
        }
        for (const bool on : {true, false}) {
            s << "    animation " << (on ? "on" : "off") << " end 8\n      motion pad_" << p
              << "p\n        track color_a\n          key 0 " << (on ? "0.35" : "1") << "\n          key 8 "
              << (on ? "1" : "0.35") << "\n";
        }
    }
    return s.str();
}

// ---- in-match backgrounds ----

uint32_t Rgb(float h, float s, float v, uint8_t a) {
    h = std::fmod(h, 360.0f) / 60.0f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    auto byte = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return byte(r + m) << 24 | byte(g + m) << 16 | byte(b + m) << 8 | a;
}

std::string BackgroundText(int number) {
    const float hue = std::fmod(number * 137.5f, 360.0f);
    const int shapes = 4 + number % 5;
    char scene[16];
    std::snprintf(scene, sizeof scene, "bg_%04d", number);
    std::ostringstream s;
    s << "project default_scene " << scene << "\n" << TextureLines() << "scene " << scene << " size 1920 1080\n";
    s << "  layer sky\n    cast sky image pos 960 540 size 1920 1080 cell white 0 vcolor " << Hex(Rgb(hue, 0.55f, 0.35f, 255))
      << " " << Hex(Rgb(hue, 0.55f, 0.35f, 255)) << " " << Hex(Rgb(hue + 30, 0.45f, 0.85f, 255)) << " "
      << Hex(Rgb(hue + 30, 0.45f, 0.85f, 255)) << "\n";
    s << "  layer deco initial loop\n";
    for (int i = 0; i < shapes; ++i) {
        const int size = 140 + ((number * 53 + i * 97) % 5) * 70;
        const int x = 120 + (i * 1680) / (shapes - 1);
        s << "    cast shape_" << i << " image pos " << x << " 540 size " << size << " " << size << " cell "
          << (i % 2 == 0 ? "disc" : "ring") << " 0 color " << Hex(Rgb(hue + 180 + i * 20, 0.35f, 1.0f, 70)) << "\n";
    }
    s << "    animation loop end 600 loop\n";
    for (int i = 0; i < shapes; ++i) {
        const int y0 = 140 + ((number * 31 + i * 211) % 800);
        s << "      motion shape_" << i << "\n        track pos_y\n          key 0 " << y0 << "\n          key 300 "
          << (y0 + ((i % 2) ? 90 : -90)) << "\n          key 600 " << y0 << "\n";
    }
    return s.str();
}

gumo::assetgen::GenStepRegistrar reg("menu_ui", 310, [](GenContext& ctx) {
    for (const auto& [path, source] : std::map<std::string, std::string>{
             {"common/menu_bg.narc", "ui/menu_bg.txt"}, {"menu/placeholder.narc", "ui/placeholder.txt"}}) {
        std::string text;
        if (!ctx.ReadSource(source, &text) || !WriteUiArchive(ctx, path, text, source)) return false;
    }
    if (!WriteUiArchive(ctx, gumo::menu::GetBackgroundRow(gumo::menu::kMenuFrameBackground)->archive, FrameText(),
                        "the menu frame"))
        return false;
    std::set<std::string> written;
    for (uint32_t id = 0; id < gumo::menu::kBackgroundCount; ++id) {
        if (id == gumo::menu::kMenuFrameBackground) continue;
        const std::string archive = gumo::menu::GetBackgroundRow(id)->archive;
        if (!written.insert(archive).second) continue;
        int number = 0;
        if (std::sscanf(archive.c_str(), "ingame_bg/bg_%d.narc", &number) != 1) {
            ctx.Error("background row " + std::to_string(id) + ": unexpected archive " + archive);
            return false;
        }
        if (!WriteUiArchive(ctx, archive, BackgroundText(number), archive)) return false;
    }
    return true;
});

}  // namespace

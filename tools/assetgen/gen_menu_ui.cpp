// Generation step "menu_ui": the UI projects of the menu framework that follow its tables, each
// archive with the project in member 0 and its painted texture pack in member 1.
// - "common/button.narc", the menu frame: one footer motion per hint layout of the frame's own
//   table (the words of a motion name are the hints it shows, left to right), the key and pad
//   glyph poses, the controller panels with the user's name panel, and the white boxes;
// - the in-match backgrounds of the background table ("ingame_bg/bg_NNNN.narc"), each a sky in
//   its own colours with soft shapes drifting.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "menus/frame/background.h"
#include "menus/frame/menu_frame.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::GenContext;

using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

std::string Hex(uint32_t rgba) {
    char b[9];
    std::snprintf(b, sizeof b, "%08x", rgba);
    return b;
}

// ---- the menu frame ----

// A footer hint: the button it stands for and its label.
struct Hint {
    const char* word;
    char pad;         // A, B, X, Y, S (Start) or L (left shoulder)
    const char* key;  // the key glyph's text
    const char* label;
};

constexpr Hint kHints[] = {
    {"decision", 'A', "Enter", "Decide"},      {"alldecision", 'S', "Space", "Decide all"},
    {"proceed", 'A', "Enter", "Proceed"},      {"return", 'B', "Esc", "Back"},
    {"hint", 'Y', "H", "Hint"},            {"help", 'X', "Space", "Help"},
    {"reset", 'X', "R", "Reset"},              {"controls", 'X', "Space", "Controls"},
    {"fav", 'Y', "R", "Favourite"},            {"chapter", 'X', "Space", "Chapters"},
    {"voice", 'Y', "R", "Voice"},              {"profile", 'Y', "P", "Profile"},
    {"invite", 'Y', "R", "Invite"},            {"skip", 'X', "Space", "Skip"},
    {"autoplay", 'Y', "R", "Auto play"},       {"autoplaycancel", 'Y', "R", "Stop auto play"},
    {"roommake", 'X', "R", "Make a room"}, {"callfriend", 'X', "F", "Call a friend"},
    {"kick", 'L', "K", "Remove"},          {"clubmake", 'X', "Space", "Make a club"},
    {"clubsearch", 'Y', "R", "Find a club"},   {"submission", 'X', "R", "Post"},
    {"random", 'Y', "R", "Random"},        {"tournament_select", 'A', "Enter", "Choose"},
    {"tournament_result", 'A', "Enter", "Results"}, {"tournament_end", 'A', "Enter", "Finish"},
};

const Hint* FindHint(const std::string& word) {
    for (const Hint& h : kHints)
        if (word == h.word) return &h;
    return nullptr;
}

uint32_t PadColor(char pad) {
    switch (pad) {
        case 'A': return 0x34b24aff;
        case 'B': return 0xe03a3aff;
        case 'X': return 0x3a6ee0ff;
        case 'S': return 0xa8b0c4ff;  // Start
        case 'L': return 0x8a64c8ff;  // left shoulder
        default: return 0xf0c020ff;
    }
}

// The hints a footer motion shows, left to right: the words of its name ("01" and "nothing" are
// no hints; the tournament words stay whole).
std::vector<std::string> HintWords(const std::string& motion) {
    for (const char* whole : {"tournament_select", "tournament_result", "tournament_end"}) {
        const size_t at = motion.find(whole);
        if (at == std::string::npos) continue;
        std::vector<std::string> words = HintWords(motion.substr(0, at));
        words.push_back(whole);
        return words;
    }
    std::vector<std::string> words;
    std::istringstream in(motion);
    std::string w;
    while (std::getline(in, w, '_'))
        if (!w.empty() && w != "01" && w != "nothing") words.push_back(w);
    return words;
}

// Widths in the footer, in design pixels: key caps grow with their text; labels are measured at
// about 20 pixels a Latin character and 36 a Japanese one of the 36-pixel hint font, in the longer
// of the two languages (the Japanese archive keeps the English layout, so a label box sized for
// the English word cut "プロフィール" short).
int Utf8Characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
GenContext* gFooterContext = nullptr;
int KeyWidth(const Hint& h) { return 30 + 20 * static_cast<int>(std::string(h.key).size()); }
int LabelWidth(const Hint& h) {
    const int english = 20 * static_cast<int>(std::string(h.label).size());
    const int japanese =
        gFooterContext != nullptr ? 36 * Utf8Characters(gumo::assetgen::JapaneseUiLabel(*gFooterContext, h.label)) : 0;
    return std::max(english, japanese) + 10;
}
// A hint's whole width: the glyph (as wide as the key cap, the pad button centred in it), a gap,
// the label and the space to the next hint.
int HintWidth(const Hint& h) { return KeyWidth(h) + 12 + LabelWidth(h) + 44; }

bool FrameText(GenContext& ctx, std::string* out) {
    gFooterContext = &ctx;
    constexpr int kRight = 1890, kFooterY = 1040;
    std::vector<std::string> motions, words;
    std::set<std::string> seen;
    for (uint32_t l = 0; l < gumo::menu::kHintLayoutCount; ++l) {
        const char* m = gumo::menu::HintLayoutMotion(l);
        if (m == nullptr || !seen.insert(m).second) continue;
        motions.push_back(m);
        int total = 0;
        for (const std::string& w : HintWords(m)) {
            const Hint* h = FindHint(w);
            if (h == nullptr) {
                ctx.Error(std::string("the menu frame: no hint for \"") + w + "\" of the footer motion " + m);
                return false;
            }
            total += HintWidth(*h);
            if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
        }
        if (total > 1860) {
            ctx.Error(std::string("the menu frame: the hints of ") + m + " do not fit the footer");
            return false;
        }
    }
    std::string chars = "ABXY1234P";
    for (const Hint& h : kHints) chars += std::string(h.key) + h.label;
    std::ostringstream s;
    s << "project default_scene button\n"
         "texture bar size 8 128\npaint vgrad 203a6ee6 0c1630f0\ncrop 0 0 1 1\n"
         "texture glyph size 64 64\npaint disc 32 32 30 ffffffff\npaint soft 26 22 18 ffffff60\ncrop 0 0 1 1\n"
         "texture key size 64 64\npaint rrect 0 0 64 64 14 ffffffff\npaint frame 1 1 62 62 13 3 00000040\n"
      << NineCrops(16)
      << "texture box size 64 64\npaint rrect 0 0 64 64 24 ffffffff\n" << NineCrops(24)
      << "texture glyphs size 1024 256\nfont hint texture glyphs size 36\nchars " << chars << "\n";
    s << "scene button size 1920 1080\n";
    s << "  layer white_box hidden\n"
         "    cast white_box slice 3 3 pos 960 560 size 1760 820 color ffffffe6"
      << SliceCells("box", 24)
      << "  layer white_box_gameset hidden\n"
         "    cast pos_white_box_gameset pos 960 600\n";
    // The footer: a bar, and per hint (its origin at the glyph's left edge) a pad button and a key
    // cap in the glyph's place, and a label after it.
    s << "  layer menu\n    cast footer_bar image pos 960 " << kFooterY << " size 1920 80 cell bar 0 linear\n";
    for (const std::string& w : words) {
        const Hint& h = *FindHint(w);
        const int key = KeyWidth(h), label = LabelWidth(h);
        s << "    cast hint_" << w << " pos 0 " << kFooterY << "\n"
          << "    cast pad_" << w << " image parent hint_" << w << " pos " << key / 2 << " 0 size 48 48 cell glyph 0 "
          << "linear color " << Hex(PadColor(h.pad)) << "\n"
          << "    cast pad_letter_" << w << " image parent hint_" << w << " pos " << key / 2
          << " 0 size 48 48 color 202020ff\n"
          << "      text hint align_h center align_v center\n      string " << h.pad << "\n"
          << "    cast key_" << w << " slice 3 3 parent hint_" << w << " pos " << key / 2 << " 0 size " << key
          << " 44 color e8ecf4ff" << SliceCells("key", 16)
          << "    cast key_text_" << w << " image parent hint_" << w << " pos " << key / 2 << " 0 size " << key
          << " 44 color 202020ff\n"
          << "      text hint align_h center align_v center scale 0.8 0.8\n      string " << h.key << "\n"
          << "    cast label_" << w << " image parent hint_" << w << " pos " << key + 12 + label / 2 << " 0 size "
          << label << " 44\n"
          << "      text hint align_h left align_v center\n      string " << h.label << "\n";
    }
    for (const std::string& m : motions) {
        const std::vector<std::string> shown = HintWords(m);
        s << "    animation " << m << " end 6\n"
          << "      motion footer_bar\n        track color_a\n          key 0 0.6\n          key 6 1\n";
        // Laid out from the right edge leftwards.
        std::vector<int> left(shown.size());
        int x = kRight;
        for (size_t i = shown.size(); i-- > 0;) {
            x -= HintWidth(*FindHint(shown[i]));
            left[i] = x + 44;
        }
        for (const std::string& w : words) {
            const auto at = std::find(shown.begin(), shown.end(), w);
            s << "      motion hint_" << w << "\n        track display\n          key 0 " << (at != shown.end() ? 1 : 0)
              << "\n";
            if (at != shown.end()) s << "        track pos_x\n          key 0 " << left[size_t(at - shown.begin())] << "\n";
        }
    }
    // Device poses: key caps for keyboard and mouse, coloured buttons for pads.
    for (const bool keyboard : {true, false}) {
        s << "    animation " << (keyboard ? gumo::menu::kPoseKeyboard : gumo::menu::kPoseGamepad) << " end 1\n";
        for (const std::string& w : words) {
            for (const char* part : {"pad_", "pad_letter_"})
                s << "      motion " << part << w << "\n        track display\n          key 0 " << (keyboard ? 0 : 1)
                  << "\n";
            for (const char* part : {"key_", "key_text_"})
                s << "      motion " << part << w << "\n        track display\n          key 0 " << (keyboard ? 1 : 0)
                  << "\n";
        }
    }
    // Controller panels along the top right; the first carries the user's name panel. Each panel's
    // root is a plain cast, so its parts keep their own colours and share its fade.
    for (int p = 1; p <= 4; ++p) {
        const int x = 1390 + (p - 1) * 130;
        s << "  layer controller_" << p << "p initial off\n"
          << "    cast pad_" << p << "p pos " << x << " 50\n"
          << "    cast pad_bg_" << p << "p slice 3 3 parent pad_" << p << "p size 116 60 color 18305cff"
          << SliceCells("box", 24) << "    cast pad_label_" << p << "p image parent pad_" << p << "p size 116 60\n"
          << "      text hint align_h center align_v center\n      string " << p << "P\n";
        if (p == 1) {
            s << "    cast name_panel pos 1030 50\n"
                 "    cast blue_panel_name slice 3 3 parent name_panel size 500 60 color 2f5fbfff"
              << SliceCells("box", 24)
              << "    cast activeuser image parent name_panel pos -215 0 size 44 44 cell glyph 0 linear color ffd24aff\n"
                 "    cast txt_1p_name image parent name_panel pos 20 0 size 380 44 color ffffff00\n"
                 "      user font_align_v 1\n"
                 "    cast change_btn image parent name_panel pos 215 0 size 44 44 cell glyph 0 linear color 7fbfffff\n";
        }
        for (const bool on : {true, false}) {
            s << "    animation " << (on ? "on" : "off") << " end 8\n      motion pad_" << p
              << "p\n        track color_a\n          key 0 " << (on ? "0.35" : "1") << "\n          key 8 "
              << (on ? "1" : "0.35") << "\n";
        }
    }
    *out = s.str();
    return true;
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

// Background number n: its hue steps round the colour circle by the golden angle, so neighbours
// differ; the count, sizes and paths of its shapes follow n too.
std::string BackgroundText(int n) {
    const float hue = std::fmod(n * 137.5f, 360.0f);
    const int shapes = 4 + n % 5;
    char scene[16];
    std::snprintf(scene, sizeof scene, "bg_%04d", n);
    std::ostringstream s;
    s << "project default_scene " << scene << "\n"
      << "texture sky size 8 256\npaint vgrad " << Hex(Rgb(hue, 0.6f, 0.3f, 255)) << " "
      << Hex(Rgb(hue + 35, 0.45f, 0.9f, 255)) << "\ncrop 0 0 1 1\n"
      << "texture shapes size 256 128\npaint soft 64 64 62 ffffffc0\npaint ring 192 64 56 10 ffffffff\n"
         "crop_px 0 0 128 128\ncrop_px 128 0 256 128\n";
    s << "scene " << scene << " size 1920 1080\n  layer sky\n"
         "    cast sky image pos 960 540 size 1920 1080 cell sky 0 linear\n"
         "  layer deco initial loop\n";
    for (int i = 0; i < shapes; ++i) {
        const int size = 160 + ((n * 53 + i * 97) % 5) * 80;
        const int x = 120 + (i * 1680) / (shapes - 1);
        s << "    cast shape_" << i << " image pos " << x << " 540 size " << size << " " << size << " cell shapes "
          << i % 2 << " linear color " << Hex(Rgb(hue + 180 + i * 25, 0.35f, 1.0f, 90)) << "\n";
    }
    s << "    animation loop end 600 loop\n";
    for (int i = 0; i < shapes; ++i) {
        const int y0 = 140 + ((n * 31 + i * 211) % 800);
        s << "      motion shape_" << i << "\n        track pos_y\n          key 0 " << y0 << "\n          key 300 "
          << (y0 + (i % 2 ? 90 : -90)) << "\n          key 600 " << y0 << "\n";
    }
    return s.str();
}

gumo::assetgen::GenStepRegistrar reg("menu_ui", 310, [](GenContext& ctx) {
    std::string frame;
    if (!FrameText(ctx, &frame) ||
        !WriteUiArchive(ctx, gumo::menu::GetBackgroundRow(gumo::menu::kMenuFrameBackground)->archive, frame))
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
        if (!WriteUiArchive(ctx, archive, BackgroundText(number))) return false;
    }
    return true;
});

}  // namespace

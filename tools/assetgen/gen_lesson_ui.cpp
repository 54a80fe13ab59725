// Generation step "lesson_ui": the UI projects of the lessons, each archive with the project in
// member 0 and its painted texture pack in member 1.
// - "lesson/lesson_menu.narc" (scene "lesson"): the academy menu's four panels with their check
//   anchors, the check mark, the message window and the title;
// - "lesson/lesson_ingame.narc" (members as lesson/ingame_archive.h names them): member 0 the
//   player panel (the picture behind the lesson player's field), members 1 and 2 the project and
//   pack of the lesson screen (scene "lesson": window, on-screen pad, message arrow, teacher, stock
//   counter), the drill screen (scene "lesson_try": window, number, key line and guide hint by
//   device, guide marks and frame cells, stock counter) and the arrow (scene "lesson_arrow");
// - "lesson/lesson_call.narc" (scene "lesson_call"): the call before play;
// - the two above in Japanese under their plain names and in English with "_en" (LessonWords);
// - "lesson/lesson_finish.narc" (scene "lesson_finish"): "lesson_finish_ok" and "lesson_finish_ng";
// - "lesson/lesson_try.narc" (scene "lesson_try"): the drill menu's page panel with its tabs and cell
//   anchors, one cell and one stamp (the menu copies them), the info panel, the number, the page
//   arrows and the white flash;
// - the menu, the finish and the drill menu too in Japanese under their plain names and in English
//   with "_en" (MenuWords).
// Every layer, cast and motion the lesson code plays, moves or waits for is written here (names
// from the top comments of lesson/academy.h, lesson/lesson_match.h and menus/academy/).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "lesson/ingame_archive.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::PaintedWords;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

constexpr const char* kLabelChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&";

std::string RoundTexture(const std::string& name, const std::string& colour, const std::string& rim) {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center", bool wrap = false) {
    return "    cast " + name + " image " + attrs + "\n      text " + font + (wrap ? " wrap" : "") + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// A place where the code puts a message: a hidden image cast with its rectangle (centred on its
// position).
std::string TextAnchor(const std::string& name, const std::string& attrs) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h 0\n      user font_align_v 0\n";
}

// extraChars: the characters of a language's texts beyond the Latin ones (kana and kanji), for
// which the glyph textures are made taller.
std::string Fonts(const std::string& extraChars = "") {
    const bool wide = !extraChars.empty();
    return std::string("texture glyphs_big size 1024 ") + (wide ? "512" : "256") +
           "\nfont big texture glyphs_big size 56\nchars " + kLabelChars + extraChars +
           "\ntexture glyphs_small size 1024 " + (wide ? "256" : "128") +
           "\nfont small texture glyphs_small size 34\nchars " + kLabelChars + extraChars + "\n";
}

// The words painted into the lesson screen's art (its badge, the category bands, the automatic
// advance button, the drill label and guide hint, the stock and guide titles), the lesson window's
// control hints, the on-screen pad's labels and the call before play, per language, from the painted
// word tables (keys "lesson.ingame", "lesson.hints", "lesson.pad"): the Japanese archives carry the
// plain names (the fallback of every other language) and the English ones the "_en" names.
struct LessonWords {
    std::string lesson;
    std::string beginner;
    std::string advanced;
    std::string expert;
    std::string autoOff;
    std::string autoOn;
    std::string drill;
    std::string guideHint;
    std::string pieces;
    std::string falling;
    std::string call;
    std::string drillCall;
    std::string hintKeyboard;
    std::string hintGamepad;
    std::string drillPauseKeyboard;  // the drill window's key line: the pause key, the pad's pause
    std::string drillPauseGamepad;   // button and its guide button (the keyboard's guide key is
    std::string guideHintGamepad;    // guideHint)
    std::vector<std::string> pad;  // up, down, left, right, turn right, turn left, X, Y, L, R
    std::string chars;             // the characters beyond ASCII (each once)
};

// The words of the academy menu (its title, panel titles and captions), the drill menu (its title,
// the info panel's titles, the stamps) and the finish, per language as LessonWords (key
// "lesson.menu"; each language's archive is written from its own words).
struct MenuWords {
    std::string lessons;
    std::string beginner;
    std::string advanced;
    std::string expert;
    std::string beginnerCaption;
    std::string advancedCaption;
    std::string expertCaption;
    std::string drills;
    std::string drillsCaption;
    std::string goal;
    std::string level;
    std::string drillNo;
    std::string clear;
    std::string miss;
    std::string guide;
    std::string cleared;
    std::string tryAgain;
};

// The characters of the words beyond ASCII (each once), for the glyph textures.
std::string LessonExtraChars(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& s : words) {
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            const std::string ch = s.substr(i, n);
            if (n > 1 && out.find(ch) == std::string::npos) out += ch;
            i += n;
        }
    }
    return out;
}

std::string ExtraChars(const MenuWords& w) {
    return LessonExtraChars({w.lessons, w.beginner, w.advanced, w.expert, w.beginnerCaption, w.advancedCaption,
                             w.expertCaption, w.drills, w.drillsCaption, w.goal, w.level, w.drillNo, w.cleared,
                             w.tryAgain});
}

LessonWords LoadLessonWords(const PaintedWords& words, bool english) {
    const std::vector<std::string>& in = words.List(english, "lesson.ingame", 12);
    const std::vector<std::string>& hints = words.List(english, "lesson.hints", 2);
    const std::vector<std::string>& drill = words.List(english, "lesson.drill_hints", 3);
    LessonWords w{in[0], in[1], in[2], in[3], in[4], in[5], in[6], in[7], in[8], in[9], in[10], in[11],
                  hints[0], hints[1], drill[0], drill[1], drill[2], words.List(english, "lesson.pad", 10), ""};
    std::vector<std::string> all(in.begin(), in.end());
    all.insert(all.end(), hints.begin(), hints.end());
    all.insert(all.end(), drill.begin(), drill.end());
    all.insert(all.end(), w.pad.begin(), w.pad.end());
    w.chars = LessonExtraChars(all);
    return w;
}

MenuWords LoadMenuWords(const PaintedWords& words, bool english) {
    const std::vector<std::string>& m = words.List(english, "lesson.menu", 17);
    return MenuWords{m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7], m[8],
                     m[9], m[10], m[11], m[12], m[13], m[14], m[15], m[16]};
}

// Textures every lesson project shares: white, the window and accent shapes, the glow, the
// check mark, the piece colours (cells 0-4 red, green, blue, yellow, purple).
std::string CommonTextures() {
    std::ostringstream s;
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n"
      << RoundTexture("window", "142040f0", "6a8ad0c0") << RoundTexture("accent", "3a6fd6ff", "ffffff70")
      << RoundTexture("paper", "f4f0e4ff", "c8b890ff") << RoundTexture("band", "ffffffff", "ffffff90")
      << "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n"
      << NineCrops(24)
      << "texture check size 64 64\npaint disc 32 32 30 2fb45aff\npaint ring 32 32 30 3 ffffffff\n"
         "paint tri 14 33 21 26 31 40 ffffffff\npaint tri 21 47 14 33 31 40 ffffffff\n"
         "paint tri 24 40 44 16 51 22 ffffffff\npaint tri 24 40 51 22 31 47 ffffffff\ncrop 0 0 1 1\n"
      << "texture pieces size 320 64\n";
    const char* colours[5] = {"e84848ff", "3cc060ff", "3c78e8ff", "f0c830ff", "a050d8ff"};
    for (int i = 0; i < 5; ++i)
        s << "paint disc " << 32 + i * 64 << " 32 28 " << colours[i] << "\npaint soft " << 24 + i * 64
          << " 22 12 ffffffa0\n";
    for (int i = 0; i < 5; ++i) s << "crop_px " << i * 64 << " 0 " << i * 64 + 64 << " 64\n";
    return s.str();
}

// ---- the academy menu ----

struct Panel {
    const char* layer;
    const char* anchor;
    float x;
    std::string title;
    std::string caption;
    const char* band;  // colour of the title band
    int stars;         // 0: the drills' grid
};

constexpr float kPanelY = 490, kPanelW = 380, kPanelH = 520, kSlide = 120, kOnScale = 1.05f;
// The check mark of a cleared category (kCheckSize square) stands at the panel's right, between
// the title band (down to y -160 of the panel) and the pieces (from y -78), clear of the title,
// the pieces and the caption.
constexpr float kCheckSize = 72, kCheckX = kPanelW / 2 - 8 - kCheckSize / 2, kCheckY = -119;

void PanelMotion(std::ostringstream& s, const Panel& p, const std::string& name, int end, float dx0, float dx1,
                 float a0, float a1, float s0, float s1, bool glow, bool loop = false) {
    Anim a(s, name, end, loop);
    a.Cast("root")
        .Track("pos_x", {{0, p.x + dx0}, {end, p.x + dx1}})
        .Track("color_a", {{0, a0}, {end, a1}})
        .Track("scale_x", {{0, s0}, {end, s1}})
        .Track("scale_y", {{0, s0}, {end, s1}});
    a.Cast("glow").Set("display", glow ? 1 : 0);
}

void PanelLayer(std::ostringstream& s, const Panel& p) {
    s << "  layer " << p.layer << "\n"
      << "    cast root pos " << F(p.x) << " " << F(kPanelY) << "\n"
      << "    cast glow slice 3 3 parent root size " << F(kPanelW + 26) << " " << F(kPanelH + 26)
      << " color ffd84aff display 0" << SliceCells("glow", 24)
      << Slice("body", "window", "parent root size " + F(kPanelW) + " " + F(kPanelH))
      << "    cast band slice 3 3 parent root pos 0 " << F(-kPanelH / 2 + 56) << " size " << F(kPanelW - 24)
      << " 88 color " << p.band << SliceCells("band", 24)
      << Text("title", "parent root pos 0 " + F(-kPanelH / 2 + 56) + " size " + F(kPanelW - 40) + " 76", "big", p.title);
    if (p.stars > 0) {
        for (int i = 0; i < p.stars; ++i) {
            const float x = (i - (p.stars - 1) / 2.0f) * 84;
            s << "    cast piece_" << i << " image parent root pos " << F(x) << " -40 size 76 76 cell pieces " << i
              << " linear\n";
        }
    } else {
        for (int i = 0; i < 9; ++i)
            s << "    cast cell_" << i << " image parent root pos " << F((i % 3 - 1) * 62.0f) << " "
              << F(-100 + (i / 3) * 62.0f) << " size 54 54 cell pieces " << (i * 2) % 5 << " linear color ffffff"
              << (i % 2 ? "90" : "ff") << "\n";
    }
    s << Text("caption", "parent root pos 0 120 size " + F(kPanelW - 50) + " 170 color e8f0ffff", "small", p.caption,
              "center", true)
      << "    cast " << p.anchor << " parent root pos " << F(kCheckX) << " " << F(kCheckY) << "\n";
    PanelMotion(s, p, "in_on", 14, -kSlide, 0, 0, 1, 1, kOnScale, true);
    PanelMotion(s, p, "in_off", 14, -kSlide, 0, 0, 1, 1, 1, false);
    PanelMotion(s, p, "back_in_on", 14, kSlide, 0, 0, 1, 1, kOnScale, true);
    PanelMotion(s, p, "back_in_off", 14, kSlide, 0, 0, 1, 1, 1, false);
    PanelMotion(s, p, "on", 6, 0, 0, 1, 1, 1, kOnScale, true);
    PanelMotion(s, p, "off", 6, 0, 0, 1, 1, kOnScale, 1, false);
    {
        Anim a(s, "loop_on", 60, true);
        a.Cast("root").Set("pos_x", p.x).Set("color_a", 1).Set("scale_x", kOnScale).Set("scale_y", kOnScale);
        a.Cast("glow").Set("display", 1).Track("color_a", {{0, 1}, {30, 0.45f}, {60, 1}});
    }
    PanelMotion(s, p, "loop_off", 60, 0, 0, 1, 1, 1, 1, false, true);
    {
        Anim a(s, "press", 12);
        a.Cast("root").Set("pos_x", p.x).Set("color_a", 1).Track("scale_x", {{0, kOnScale}, {4, 0.96f}, {12, kOnScale}})
            .Track("scale_y", {{0, kOnScale}, {4, 0.96f}, {12, kOnScale}});
        a.Cast("glow").Set("display", 1).Set("color_a", 1);
    }
    PanelMotion(s, p, "next_on", 14, 0, 0, 1, 0, kOnScale, 1.14f, true);
    PanelMotion(s, p, "next_off", 10, 0, -kSlide / 2, 1, 0, 1, 1, false);
    PanelMotion(s, p, "out_on", 10, 0, -kSlide, 1, 0, kOnScale, 1, false);
    PanelMotion(s, p, "out_off", 10, 0, -kSlide, 1, 0, 1, 1, false);
}

std::string LessonMenuText(const MenuWords& w) {
    const Panel kPanels[4] = {
        {"beginner_panel", "pos_check_beginner", 290, w.beginner, w.beginnerCaption, "2f9a52ff", 1},
        {"advanced_panel", "pos_check_advanced", 739, w.advanced, w.advancedCaption, "d0821eff", 2},
        {"expert_panel", "pos_check_expert", 1188, w.expert, w.expertCaption, "c8344aff", 3},
        {"try_panel", "pos_check_try", 1638, w.drills, w.drillsCaption, "5a4ec8ff", 0},
    };
    std::ostringstream s;
    s << "project default_scene lesson\n" << CommonTextures() << Fonts(ExtraChars(w));
    s << "scene lesson size 1920 1080\n";
    s << "  layer index_lesson\n    cast index pos 330 110\n"
      << Slice("index_band", "accent", "parent index size 560 96")
      << Text("index_title", "parent index size 520 80", "big", w.lessons);
    Anim(s, "in", 10).Cast("index").Track("pos_x", {{0, 0}, {10, 330}}).Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "out", 8).Cast("index").Track("pos_x", {{0, 330}, {8, 0}}).Track("color_a", {{0, 1}, {8, 0}});
    for (const Panel& p : kPanels) PanelLayer(s, p);
    // The window rests hidden until its entrance plays: the screen places its text by the
    // window's alpha, and before the first motion the window would stand at full alpha.
    s << "  layer message_window\n    cast frame pos 960 860 color ffffff00\n"
      << Slice("window", "window", "parent frame size 1640 150")
      // The text's box: 1560 x 110 inside the window's rim once scaled (the screen fits a wider
      // line to its width).
      << TextAnchor("sysfont0", "parent frame pos -780 -52 size 1300 92 pivot 0 scale 1.2 1.2");
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, 900}, {10, 860}});
    Anim(s, "loop", 60, true).Cast("frame").Set("color_a", 1).Set("pos_y", 860);
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 860}, {8, 900}});
    // The check mark: its casts are moved to a panel's anchor by the screen.
    const std::string checkSize = " size " + F(kCheckSize) + " " + F(kCheckSize);
    s << "  layer check\n"
      << "    cast check_shadow image pos 0 0" << checkSize << " cell check 0 linear color 00000060\n"
      << "    cast check image pos 0 0" << checkSize << " cell check 0 linear\n";
    Anim(s, "in", 14).Cast("check").Track("scale_x", {{0, 2.2f}, {10, 0.9f}, {14, 1}}).Track(
        "scale_y", {{0, 2.2f}, {10, 0.9f}, {14, 1}}).Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop_on", 60, true).Cast("check").Set("scale_x", 1).Set("scale_y", 1).Set("color_a", 1);
    return s.str();
}

// ---- the lesson screen ----

// The lesson's window right of the field: the heading (badge, category colour, title text), the
// message, the automatic-advance button and the control hints.
std::string LessonWindowLayer(bool drill, const LessonWords& w) {
    std::ostringstream s;
    s << "  layer base_window\n    cast root pos 1340 540\n"
      << Slice("window", "window", "parent root size 1000 880")
      << "    cast school_category_font image parent root pos -220 -380 size 260 72 cell badge 0\n"
      << "    cast level_category_font image parent root pos 250 -380 size 380 72 cell levels 0 cell levels 1 cell "
         "levels 2\n";
    if (drill) {
        s << Text("try_label", "parent root pos -220 -380 size 240 64", "small", w.drill)
          << Text("try_num_normal", "parent root pos -40 -380 size 140 70 color ffe890ff", "big", "001")
          << Text("try_num_hard", "parent root pos -40 -380 size 140 70 color ff8080ff", "big", "001")
          << TextAnchor("sysfont_title", "parent root pos 0 -290 size 920 60")
          << TextAnchor("sysfont_message", "parent root pos 0 -80 size 920 300")
          << Slice("guide_window", "accent", "parent root pos 0 340 size 920 110 color 2a4a8cff")
          << "    cast guide_button image parent root pos -390 340 size 72 72 cell pieces 3 linear\n"
          << Text("guide", "parent root pos 40 340 size 780 90", "small", w.guideHint)
          << Text("guide_pad", "parent root pos 40 340 size 780 90", "small", w.guideHintGamepad)
          // The key line: the pause key (the guide's key stands in the guide window).
          << Text("hint_keyboard", "parent root pos -140 230 size 640 56 color d0dcffff", "small", w.drillPauseKeyboard,
                  "left")
          << Text("hint_gamepad", "parent root pos -140 230 size 640 56 color d0dcffff", "small", w.drillPauseGamepad,
                  "left");
        Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}});
        Anim(s, "hard", 1).Cast("level_category_font").Set("cell", 2).Cast("window").Set("color_r", 1).Set("color_g", 0.7f);
        Anim(s, "typ_keyboard", 1).Cast("guide").Set("display", 1).Cast("guide_pad").Set("display", 0)
            .Cast("hint_keyboard").Set("display", 1).Cast("hint_gamepad").Set("display", 0);
        Anim(s, "typ_gamepad", 1).Cast("guide").Set("display", 0).Cast("guide_pad").Set("display", 1)
            .Cast("hint_keyboard").Set("display", 0).Cast("hint_gamepad").Set("display", 1);
        return s.str();
    }
    s << TextAnchor("sysfont_title", "parent root pos 0 -290 size 920 60")
      << Slice("paper", "paper", "parent root pos 0 -30 size 940 420")
      << TextAnchor("sysfont_message", "parent root pos 0 -25 size 880 380")
      << "    cast button_base_03 image parent root pos 360 250 size 200 64 cell autobutton 0\n"
      << "    cast txt_auto image parent button_base_03 size 200 64 cell autotext 0 cell autotext 1\n"
      << "    cast button_base_03_auto parent root pos 360 250\n"
      << Text("hint_keyboard", "parent root pos -100 250 size 640 56 color d0dcffff", "small", w.hintKeyboard,
              "left")
      << Text("hint_gamepad", "parent root pos -100 250 size 640 56 color d0dcffff", "small", w.hintGamepad,
              "left");
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {12, 1}}).Track("pos_x", {{0, 1440}, {12, 1340}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Set("pos_x", 1340);
    Anim(s, "typ_keyboard", 1).Cast("hint_keyboard").Set("display", 1).Cast("hint_gamepad").Set("display", 0);
    Anim(s, "typ_gamepad", 1).Cast("hint_keyboard").Set("display", 0).Cast("hint_gamepad").Set("display", 1);
    return s.str();
}

// The on-screen pad: a cross and the turn buttons; each button lights while its motion plays.
std::string PadLayer(const LessonWords& w) {
    struct Button {
        const char* cast;
        float x, y;
        size_t label;  // index into LessonWords::pad
        const char* motion;
    };
    static const Button kButtons[] = {
        {"pad_up", 0, -50, 0, "button_00_up_on"},        {"pad_down", 0, 50, 1, "button_00_down_on"},
        {"pad_left", -110, 0, 2, "button_00_left_on"},   {"pad_right", 110, 0, 3, "button_00_right_on"},
        {"pad_b", 430, 0, 4, "button_01_on"},            {"pad_a", 270, 0, 5, "button_02_on"},
        {"pad_x", 590, 0, 6, "button_04_on"},            {"pad_y", 590, -50, 7, "button_03_on"},
        {"pad_l", 270, -50, 8, "button_05_on"},          {"pad_r", 430, -50, 9, "button_06_on"},
    };
    std::ostringstream s;
    // Three rows between the window's key line and Auto button (down to y 822) and the window's
    // bottom edge (y 980), centred across the window (x 840 to 1840): the buttons span x -180 to 660.
    s << "  layer button_control\n    cast root pos 1100 905\n";
    for (const Button& b : kButtons) {
        s << Slice(b.cast, "accent", "parent root pos " + F(b.x) + " " + F(b.y) + " size 140 44 color 2a4a8cff")
          << Text(std::string(b.cast) + "_label", "parent root pos " + F(b.x) + " " + F(b.y) + " size 200 44 scale 0.7 0.7",
                  "small", w.pad.at(b.label));
    }
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1);
    // X, Y, L and R are the pad's own buttons, which no lesson presses and the keyboard does not
    // have: the keyboard's pose shows the cross and the turn buttons only.
    for (const auto& [pose, shown] : {std::pair<const char*, float>{"typ_keyboard", 0}, {"typ_gamepad", 1}}) {
        Anim a(s, pose, 1);
        a.Cast("root").Set("color_a", 1);
        for (const char* cast : {"pad_x", "pad_y", "pad_l", "pad_r"})
            a.Cast(cast).Set("display", shown).Cast(std::string(cast) + "_label").Set("display", shown);
    }
    for (const Button& b : kButtons) {
        Anim(s, b.motion, 16).Cast(b.cast).Track("color_r", {{0, 1}, {16, 0.16f}}).Track("color_g", {{0, 0.85f}, {16, 0.29f}})
            .Track("color_b", {{0, 0.3f}, {16, 0.55f}});
        Anim(s, std::string(b.motion).substr(0, std::string(b.motion).size() - 3) + "_off", 1)
            .Cast(b.cast).Set("color_r", 0.16f).Set("color_g", 0.29f).Set("color_b", 0.55f);
    }
    return s.str();
}

std::string MessageArrowLayer() {
    std::ostringstream s;
    s << "  layer message_arrow\n    cast arrow_root pos 1770 730\n"
         "    cast arrow image parent arrow_root size 40 32 cell arrowdown 0 linear color 3a6fd6ff\n";
    Anim(s, "loop", 40, true).Cast("arrow").Track("pos_y", {{0, 0}, {20, 8}, {40, 0}}).Set("color_a", 1);
    Anim(s, "loop_auto", 40, true).Cast("arrow").Track("pos_y", {{0, 0}, {20, 8}, {40, 0}}).Set("color_g", 0.85f);
    Anim(s, "out", 8).Cast("arrow").Track("color_a", {{0, 1}, {8, 0}});
    return s.str();
}

// The teacher beside the heading: a round face whose mouth moves while a message is told.
std::string TeacherLayer() {
    std::ostringstream s;
    s << "  layer lip_sync\n    cast face pos 905 118\n"
         "    cast head image parent face size 120 120 cell pieces 2 linear\n"
         "    cast eye_l image parent face pos -20 -12 size 18 18 cell pieces 0 linear color 101020ff\n"
         "    cast eye_r image parent face pos 20 -12 size 18 18 cell pieces 0 linear color 101020ff\n"
         "    cast mouth image parent face pos 0 26 size 40 14 cell white 0 color 101020ff\n";
    Anim(s, "loop", 16, true).Cast("mouth").Track("scale_y", {{0, 0.3f}, {8, 1.4f}, {16, 0.3f}});
    Anim(s, "end", 4).Cast("mouth").Track("scale_y", {{0, 1}, {4, 0.3f}});
    return s.str();
}

// The stock counter's digit cells: the font's glyphs of "0".."9" are crops 1-10 of its texture
// (crop 0 is the space every font has).
constexpr int kStockDigits = 2;
std::string StockDigitTextures() {
    return "texture stock_digit_glyphs size 512 64\nfont stock_digits texture stock_digit_glyphs size 56\nchars 0123456789\n";
}

// The stock counter: its label and kStockDigits digit cells, "stock_num0" the most significant;
// the code picks each cell's digit and hides leading zeros.
std::string StockLayer(const LessonWords& w) {
    std::ostringstream s;
    s << "  layer stock\n    cast stock_root pos 1620 1030\n"
      << Slice("stock_window", "accent", "parent stock_root size 340 90 color 2a4a8cff")
      << Text("stock_label", "parent stock_root pos -65 0 size 190 70", "small", w.pieces);
    for (int i = 0; i < kStockDigits; ++i) {
        s << "    cast stock_num" << i << " image parent stock_root pos " << 88 + 38 * i
          << " 0 size 36 64 color ffe890ff linear";
        for (int d = 1; d <= 10; ++d) s << " cell stock_digit_glyphs " << d;
        s << "\n";
    }
    Anim(s, "in", 1).Cast("stock_root").Set("color_a", 1);
    return s.str();
}

// The guide text: the falling pieces in a box under the field (the code moves "guide_root" to the
// box's top left and lays the icons out by the text language): two boxes (pairs; three or four
// pieces), two small icon sets (the first plain, the second ringed) and the large icons.
std::string GuideTextLayer() {
    std::ostringstream s;
    s << "  layer guide_text hidden\n    cast guide_root pos 0 0\n"
         "    cast guide_box image parent guide_root pos 256 66 size 512 132 cell guidebox 0 cell guidebox 1\n";
    const char* cells = " linear cell pieces 0 cell pieces 1 cell pieces 2 cell pieces 3 cell pieces 4\n";
    const char* ringed = " linear cell ringed 0 cell ringed 1 cell ringed 2 cell ringed 3 cell ringed 4\n";
    for (int i = 0; i < 4; ++i)
        s << "    cast guide_piece_" << i << " image parent guide_root pos 0 0 size 74 74" << ringed;
    for (int i = 0; i < 4; ++i)
        s << "    cast guide_piece2_" << i << " image parent guide_root pos 0 0 size 74 74" << cells;
    s << "    cast guide_big image parent guide_root pos 0 0 size 138 138" << cells;
    Anim(s, "in", 1).Cast("guide_root").Set("color_a", 1);
    return s.str();
}

// The guide text's boxes (cell 0 pairs, cell 1 three or four pieces) and the ringed icon set.
std::string GuideTextTextures() {
    std::ostringstream s;
    s << "texture guidebox size 512 264\npaint rrect 0 0 512 132 30 1c3366f0\npaint frame 2 2 508 128 28 4 8fb4ffff\n"
         "paint rrect 0 132 512 132 30 3a2466f0\npaint frame 2 134 508 128 28 4 c8a0ffff\n"
         "crop_px 0 0 512 132\ncrop_px 0 132 512 264\n"
      << "texture ringed size 320 64\n";
    const char* colours[5] = {"e84848ff", "3cc060ff", "3c78e8ff", "f0c830ff", "a050d8ff"};
    for (int i = 0; i < 5; ++i)
        s << "paint disc " << 32 + i * 64 << " 32 29 ffffffff\npaint disc " << 32 + i * 64 << " 32 24 " << colours[i]
          << "\npaint soft " << 24 + i * 64 << " 24 9 ffffffa0\n";
    for (int i = 0; i < 5; ++i) s << "crop_px " << i * 64 << " 0 " << i * 64 + 64 << " 64\n";
    return s.str();
}

// The drill guides: 72 target marks and 72 frame cells, moved over the field by the controller.
std::string GuideLayers() {
    std::ostringstream s;
    s << "  layer guide_marks hidden\n";
    for (int i = 0; i < 72; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "mark_%02d", i);
        s << "    cast " << name << " image pos 0 0 size 40 40 linear color ffffffb0 cell pieces 0 cell pieces 1 cell "
             "pieces 2 cell pieces 3 cell pieces 4\n";
    }
    Anim(s, "in", 1).Cast("mark_00").Set("color_a", 0.7f);
    s << "  layer guide_frame hidden\n";
    for (int i = 0; i < 72; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "frame_%02d", i);
        s << "    cast " << name << " slice 3 3 pos 0 0 size 60 56 color ffe040ff" << SliceCells("glow", 24);
    }
    Anim(s, "in", 1).Cast("frame_00").Set("color_a", 1);
    return s.str();
}

std::string IngameText(const LessonWords& w) {
    std::ostringstream s;
    s << "project default_scene lesson\n" << CommonTextures() << Fonts(w.chars)
      << "texture badge size 256 64\npaint rrect 0 0 256 64 20 ffd24aff\npaint text 128 32 40 202020ff " << w.lesson
      << "\ncrop 0 0 1 1\n"
         "texture levels size 384 192\npaint rrect 0 0 384 64 20 2f9a52ff\npaint text 192 32 40 ffffffff "
      << w.beginner << "\npaint rrect 0 64 384 64 20 d0821eff\npaint text 192 96 40 ffffffff " << w.advanced
      << "\npaint rrect 0 128 384 64 20 c8344aff\npaint text 192 160 40 ffffffff " << w.expert
      << "\ncrop_px 0 0 384 64\ncrop_px 0 64 384 128\ncrop_px 0 128 384 192\n"
         "texture autobutton size 256 64\npaint rrect 0 0 256 64 26 3a6fd6ff\ncrop 0 0 1 1\n"
         "texture autotext size 256 128\npaint text 128 32 36 ffffffff "
      << w.autoOff << "\npaint rrect 0 64 256 64 26 2fb45aff\npaint text 128 96 36 ffffffff " << w.autoOn
      << "\ncrop_px 0 0 256 64\ncrop_px 0 64 256 128\n"
         "texture arrowdown size 64 64\npaint tri 4 8 60 8 32 58 ffffffff\ncrop 0 0 1 1\n"
         "texture bigarrow size 128 128\npaint tri 64 124 8 56 120 56 ffffffff\npaint rect 40 4 48 56 ffffffff\n"
         "crop 0 0 1 1\n";
    s << GuideTextTextures() << StockDigitTextures();
    s << "scene lesson size 1920 1080\n" << LessonWindowLayer(false, w) << PadLayer(w) << MessageArrowLayer()
      << TeacherLayer() << StockLayer(w) << GuideLayers() << GuideTextLayer();
    s << "scene lesson_try size 1920 1080\n" << LessonWindowLayer(true, w) << StockLayer(w) << GuideLayers()
      << GuideTextLayer();
    // The arrow points down at rest; the other directions turn it.
    s << "scene lesson_arrow size 1920 1080\n  layer arrow\n    cast pos_arrow pos 0 0\n"
         "    cast arrow_shadow image parent pos_arrow pos 4 -40 size 72 72 cell bigarrow 0 linear color 00000070\n"
         "    cast arrow image parent pos_arrow pos 0 -44 size 72 72 cell bigarrow 0 linear color ffd030ff\n";
    struct Dir {
        const char* name;
        float rot, dx, dy;
    };
    for (const Dir& d : {Dir{"loop_down", 0, 0, -1}, Dir{"loop_up", 180, 0, 1}, Dir{"loop_right", 270, -1, 0},
                         Dir{"loop_left", 90, 1, 0}}) {
        Anim a(s, d.name, 30, true);
        for (const char* cast : {"arrow", "arrow_shadow"}) {
            const float base = 44;
            a.Cast(cast)
                .Set("rot", d.rot)
                .Track("pos_x", {{0, d.dx * base}, {15, d.dx * (base + 14)}, {30, d.dx * base}})
                .Track("pos_y", {{0, d.dy * base}, {15, d.dy * (base + 14)}, {30, d.dy * base}});
        }
    }
    return s.str();
}

// The player panel: the picture behind the lesson player's field, laid over the field's 6 x 12
// cells (64 x 60 texels each from the top left, as the match view maps the 400 x 720 picture onto
// the field): a calm blue board with a faint ruled cell grid, so that columns and rows read at a
// glance without drawing the eye from the pieces. No writing (the match mirrors field pictures on
// the right side).
std::vector<uint8_t> PaintLessonPanel() {
  namespace art = gumo::assetgen::art;
  constexpr int kW = 400, kH = 720, kCellW = 64, kCellH = 60, kColumns = 6, kRows = 12;
  art::Canvas c(kW, kH);
  c.VerticalGradient(0, 0, kW, kH, art::Hex(0x2E5A82), art::Hex(0x102238));
  // A soft light from the top, as on a board under a lamp: it fades out with the distance from a
  // point above the board, with no edge.
  c.Fill(art::RoundRect(0, 0, kW, kH, 0), [](float x, float y) {
    const float dx = (x - kW / 2.0f) / 300.0f, dy = (y + 80.0f) / 420.0f;
    const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    return art::Rgba{0.75f, 0.9f, 1.0f, 0.16f * t * t};
  }, 0, 0, kW, kH);
  // The cells: a slightly lighter well in each, every second column a little darker, and thin
  // ruled lines between them.
  for (int col = 0; col < kColumns; ++col) {
    const float x0 = static_cast<float>(col * kCellW);
    if (col % 2 == 1) c.FillRect(x0, 0, x0 + kCellW, kH, art::Rgba{0.0f, 0.02f, 0.08f, 0.16f});
    for (int row = 0; row < kRows; ++row) {
      const float y0 = static_cast<float>(row * kCellH);
      c.Fill(art::RoundRect(x0 + 6, y0 + 6, x0 + kCellW - 6, y0 + kCellH - 6, 12), art::Rgba{0.8f, 0.92f, 1.0f, 0.06f},
             x0, y0, x0 + kCellW, y0 + kCellH);
    }
  }
  const art::Rgba line{0.78f, 0.9f, 1.0f, 0.16f};
  for (int col = 1; col <= kColumns; ++col) {
    const float x = static_cast<float>(col * kCellW);
    c.FillRect(x - 1, 0, x + 1, kH, line);
  }
  for (int row = 1; row < kRows; ++row) {
    const float y = static_cast<float>(row * kCellH);
    c.FillRect(0, y - 0.5f, kColumns * kCellW, y + 0.5f, line);
  }
  // The strip right of the sixth column, outside the field: the board's edge.
  c.FillRect(kColumns * kCellW + 1, 0, kW, kH, art::Rgba{0.02f, 0.05f, 0.12f, 0.45f});
  return art::ToDds(c, art::Encoding::kBc1);
}

// The lesson's in-game archive: the player panel, then the project and its pack.
bool WriteIngameArchive(GenContext& ctx, const std::string& path, const std::string& text) {
  std::vector<std::vector<uint8_t>> members(3);
  members[Gumo::Lesson::kIngamePanelMember] = PaintLessonPanel();
  if (!gumo::assetgen::BuildUiMemberFromText(ctx, text, path, false, &members[Gumo::Lesson::kIngameProjectMember]) ||
      !gumo::assetgen::BuildUiMemberFromText(ctx, text, path, true, &members[Gumo::Lesson::kIngamePackMember]))
    return false;
  return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}
static_assert(Gumo::Lesson::kIngamePanelMember < 3 && Gumo::Lesson::kIngameProjectMember < 3 &&
              Gumo::Lesson::kIngamePackMember < 3);

// ---- the call and the finish ----

std::string CallText(const LessonWords& w) {
    std::ostringstream s;
    s << "project default_scene lesson_call\n" << CommonTextures() << Fonts(w.chars)
      << "scene lesson_call size 1920 1080\n";
    // One band with a lesson's call and a drill's; the start effect hides the one it does not say.
    s << "  layer lesson_call\n    cast call pos 560 470\n"
      << Slice("band", "accent", "parent call size 760 150")
      << Text("call_text", "parent call size 700 130 scale 1.3 1.3", "big", w.call)
      << Text("call_text_drill", "parent call size 700 130 scale 1.3 1.3", "big", w.drillCall);
    Anim(s, "in", 150)
        .Cast("call")
        .Track("color_a", {{0, 0}, {12, 1}, {130, 1}, {150, 0}})
        .Track("scale_x", {{0, 0.6f}, {12, 1.05f}, {18, 1}, {130, 1}, {150, 1.2f}})
        .Track("scale_y", {{0, 0.6f}, {12, 1.05f}, {18, 1}, {130, 1}, {150, 1.2f}});
    return s.str();
}

std::string FinishText(const MenuWords& w) {
    std::ostringstream s;
    s << "project default_scene lesson_finish\n" << CommonTextures() << Fonts(ExtraChars(w))
      << "scene lesson_finish size 1920 1080\n";
    for (const bool ok : {true, false}) {
        const std::string layer = ok ? "lesson_finish_ok" : "lesson_finish_ng";
        s << "  layer " << layer << "\n    cast finish pos 560 470\n"
          << Slice("band", "accent", std::string("parent finish size 720 170 color ") + (ok ? "2fb45aff" : "c8344aff"))
          << Text("finish_text", "parent finish size 680 150 scale 1.4 1.4", "big", ok ? w.cleared : w.tryAgain);
        Anim(s, "in", 16).Cast("finish").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 1.8f}, {12, 0.95f}, {16, 1}})
            .Track("scale_y", {{0, 1.8f}, {12, 0.95f}, {16, 1}});
        Anim(s, "loop", 70).Cast("finish").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
        Anim(s, "out", 12).Cast("finish").Track("color_a", {{0, 1}, {12, 0}});
    }
    return s.str();
}


// ---- the drill menu ----

constexpr float kCellX0 = 173, kCellY0 = 401, kCellStepX = 114, kCellStepY = 112;

std::string DrillTextures(const MenuWords& w) {
    std::ostringstream s;
    // Cell faces by state: 0 untried, 1 failed, 2 cleared, 3 cleared with the guide.
    s << "texture cells size 256 64\n"
         "paint rrect 2 2 60 60 14 5a6478ff\npaint rrect 66 2 60 60 14 d04848ff\n"
         "paint rrect 130 2 60 60 14 34b45aff\npaint rrect 194 2 60 60 14 e8b428ff\n";
    for (int i = 0; i < 4; ++i) s << "crop_px " << i * 64 << " 0 " << i * 64 + 64 << " 64\n";
    s << "texture stamps size 384 128\n"
         "paint disc 64 64 60 2fb45aff\npaint ring 64 64 60 5 ffffffff\npaint text 64 64 34 ffffffff "
      << w.clear << "\npaint disc 192 64 60 d04848ff\npaint ring 192 64 60 5 ffffffff\npaint text 192 64 34 ffffffff "
      << w.miss << "\npaint rrect 260 40 120 48 16 ffd24aff\npaint text 320 64 30 303030ff " << w.guide
      << "\ncrop_px 0 0 128 128\ncrop_px 128 0 256 128\ncrop_px 256 40 384 88\n"
         "texture stars size 128 64\npaint disc 32 32 26 4a5470ff\npaint disc 96 32 26 ffd24aff\n"
         "paint ring 96 32 26 3 ffffffff\ncrop_px 0 0 64 64\ncrop_px 64 0 128 64\n"
         "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    return s.str();
}

std::string CellLayers() {
    std::ostringstream s;
    // One cell; the drill menu copies it 34 times and moves "null_all", the cell's hit box, which
    // shows the clear picture (one without a picture would paint a white square behind the cell's
    // rounded corners).
    s << "  layer try_list\n"
         "    cast null_all image pos " << F(kCellX0) << " " << F(kCellY0) << " size 84 84 cell clear 0\n"
         "    cast try_list_shadow0 image parent null_all pos 5 6 size 84 84 cell cells 0 cell cells 1 cell cells 2 "
         "cell cells 3 color 00000060\n"
         "    cast try_list_shadow1 image parent null_all pos 2 3 size 84 84 cell cells 0 cell cells 1 cell cells 2 "
         "cell cells 3 color 00000040\n"
         "    cast try_list_flame slice 3 3 parent null_all size 98 98 color ffd84aff display 0" << SliceCells("glow", 24)
      << "    cast try_list_on image parent null_all size 84 84 cell cells 0 cell cells 1 cell cells 2 cell cells 3\n"
      << Text("try_list_num", "parent null_all size 84 60", "small", "1");
    auto motion = [&](const char* name, int end, float s0, float s1, bool glow, bool loop = false) {
        Anim a(s, name, end, loop);
        a.Cast("try_list_on").Track("scale_x", {{0, s0}, {end, s1}}).Track("scale_y", {{0, s0}, {end, s1}});
        a.Cast("try_list_flame").Set("display", glow ? 1 : 0).Track("scale_x", {{0, s0}, {end, s1}}).Track(
            "scale_y", {{0, s0}, {end, s1}});
    };
    // The rest pose ends at once: the menu lights a cell only once its motion has ended, and a
    // looping rest pose never ends (no cell was ever lit).
    motion("loop_off", 1, 1, 1, false);
    motion("loop_on", 60, 1.12f, 1.12f, true, true);
    motion("on", 6, 1, 1.12f, true);
    motion("off", 6, 1.12f, 1, false);
    {
        Anim a(s, "press", 10);
        a.Cast("try_list_on").Track("scale_x", {{0, 1.12f}, {4, 0.9f}, {10, 1.12f}}).Track(
            "scale_y", {{0, 1.12f}, {4, 0.9f}, {10, 1.12f}});
        a.Cast("try_list_flame").Set("display", 1);
    }
    // One stamp: the result over a cell.
    s << "  layer stamp\n    cast pos pos " << F(kCellX0) << " " << F(kCellY0) << "\n"
      << "    cast stamp_ok image parent pos size 96 96 cell stamps 0 linear display 0\n"
         "    cast stamp_ng image parent pos size 96 96 cell stamps 1 linear display 0\n"
         "    cast img_guide image parent pos pos 0 40 size 90 34 cell stamps 2 linear\n";
    auto stamp = [&](const char* name, bool ok, bool from, int end) {
        Anim a(s, name, end);
        a.Cast(ok ? "stamp_ok" : "stamp_ng")
            .Track("display", {{0, from ? 0.0f : 1.0f}, {end / 2, 1}})
            .Track("scale_x", {{0, 2.4f}, {end / 2, 2.4f}, {end, 1}})
            .Track("scale_y", {{0, 2.4f}, {end / 2, 2.4f}, {end, 1}})
            .Track("color_a", {{0, 0}, {end, 1}});
        a.Cast(ok ? "stamp_ng" : "stamp_ok").Track("display", {{0, from ? 1.0f : 0.0f}, {end / 2, 0}});
    };
    stamp("OK_in", true, false, 24);
    stamp("NG_in", false, false, 24);
    stamp("NG2OK_in", true, true, 36);
    stamp("guide2OK_in", true, true, 36);
    Anim(s, "OK_loop", 60, true).Cast("stamp_ok").Set("display", 1).Set("scale_x", 1).Set("scale_y", 1);
    Anim(s, "NG_loop", 60, true).Cast("stamp_ng").Set("display", 1).Set("scale_x", 1).Set("scale_y", 1);
    return s.str();
}

std::string TryPanelLayer() {
    std::ostringstream s;
    constexpr int kTabs = 8;
    constexpr float kTabLeft = 140, kTabW = 93, kTabY = 284;
    static const char* kLabels[kTabs] = {"1", "2", "3", "4", "5", "6", "H1", "H2"};
    s << "  layer try_panel\n    cast root pos 0 0\n"
      << Slice("grid_window", "window", "parent root pos " + F(kCellX0 + 3 * kCellStepX) + " " +
                                            F(kCellY0 + 2 * kCellStepY) + " size 880 640");
    for (int t = 0; t < kTabs; ++t) {
        const float x = kTabLeft + kTabW * t + kTabW / 2;
        std::string body = "tab_" + std::to_string(t), label = "tab_label_" + std::to_string(t);
        if (t == 6) body = "tab_off_panel6l", label = "tab_off_panel6r";
        if (t == 7) body = "tab_off_panel7r";
        // The label is the body's sibling, not its child: a child's colour is multiplied by its
        // parent's, which would draw the white number in the tab's own blue (unreadable on the
        // opaque selected tab).
        s << "    cast " << body << " slice 3 3 parent root pos " << F(x) << " " << F(kTabY) << " size " << F(kTabW - 8)
          << " 70 color " << (t >= 6 ? "8a3a6aff" : "2a4a8cff") << SliceCells("band", 24)
          << Text(label, "parent root pos " + F(x) + " " + F(kTabY) + " size " + F(kTabW - 12) + " 60", "small",
                  kLabels[t]);
    }
    for (int c = 0; c < 3; ++c) {
        const float x = kCellX0 + (c == 1 ? kCellStepX : 0), y = kCellY0 + (c == 2 ? kCellStepY : 0);
        s << "    cast pos_try_list" << c << " parent root pos " << F(x) << " " << F(y) << "\n";
    }
    auto tabName = [](int t) {
        return t == 6 ? std::string("tab_off_panel6l") : t == 7 ? std::string("tab_off_panel7r") : "tab_" + std::to_string(t);
    };
    auto labelName = [](int t) {
        return t == 6 ? std::string("tab_off_panel6r") : "tab_label_" + std::to_string(t);
    };
    for (int p = 0; p < kTabs; ++p) {
        struct Kind {
            const char* name;
            float bright;
            bool loop;
        };
        for (const Kind& k : {Kind{"next_on", 1.0f, false}, Kind{"on", 1.0f, false}, Kind{"off", 0.75f, false},
                              Kind{"loop_off", 0.75f, true}}) {
            Anim a(s, k.name + std::to_string(p), k.loop ? 60 : 8, k.loop);
            a.Cast("root").Set("pos_x", 0).Set("color_a", 1);
            for (int t = 0; t < kTabs; ++t) {
                const float v = t == p ? k.bright : 0.45f;
                a.Cast(tabName(t)).Set("color_a", v).Set("scale_y", t == p ? 1.12f : 1.0f);
                a.Cast(labelName(t)).Set("color_a", t == p ? 1.0f : 0.7f);
            }
        }
    }
    Anim(s, "in", 12).Cast("root").Track("pos_x", {{0, -240}, {12, 0}}).Track("color_a", {{0, 0}, {12, 1}});
    Anim(s, "out", 10).Cast("root").Track("pos_x", {{0, 0}, {10, -240}}).Track("color_a", {{0, 1}, {10, 0}});
    return s.str();
}

std::string DrillInfoLayers(const MenuWords& w) {
    std::ostringstream s;
    s << "  layer info_panel\n    cast root pos 1420 600\n"
      << Slice("info_window", "window", "parent root size 860 620")
      << TextAnchor("sysfont_try_name", "parent root pos 0 -230 size 780 70")
      << Slice("cond_band", "band", "parent root pos 0 40 size 800 210 color 24345cff")
      << Text("cond_title", "parent root pos -280 -40 size 200 44 color b8c8f0ff", "small", w.goal, "left")
      << TextAnchor("sysfont_try_conditions", "parent root pos 0 60 size 760 150")
      << Text("level_title", "parent root pos -290 -140 size 200 50 color b8c8f0ff", "small", w.level, "left")
      << "    cast level01 image parent root pos -130 -140 size 52 52 cell stars 0 cell stars 1 linear\n"
         "    cast level02 image parent root pos -70 -140 size 52 52 cell stars 0 cell stars 1 linear\n"
         "    cast level03 image parent root pos -10 -140 size 52 52 cell stars 0 cell stars 1 linear\n"
         "    cast bookmark_guide image parent root pos 300 -140 size 150 56 cell stamps 2 linear\n"
         "    cast pos_try_icon parent root pos 320 230\n";
    Anim(s, "in", 12).Cast("root").Track("pos_x", {{0, 1620}, {12, 1420}}).Track("color_a", {{0, 0}, {12, 1}});
    Anim(s, "out", 10).Cast("root").Track("pos_x", {{0, 1420}, {10, 1620}}).Track("color_a", {{0, 1}, {10, 0}});
    Anim(s, "normal", 1).Cast("root").Set("pos_x", 1420).Set("color_a", 1).Cast("info_window").Set("color_r", 1).Set(
        "color_g", 1);
    Anim(s, "hard", 1).Cast("root").Set("pos_x", 1420).Set("color_a", 1).Cast("info_window").Set("color_r", 1).Set(
        "color_g", 0.62f);
    s << "  layer info_try_icon\n"
         "    cast try_list_icon image pos 1740 830 size 96 96 cell cells 0 cell cells 1 cell cells 2 cell cells 3\n";
    s << "  layer sub_index_panel0\n    cast root pos 1420 180\n"
      << Slice("num_band", "accent", "parent root size 420 90")
      << Text("num_label", "parent root pos -110 0 size 180 70", "small", w.drillNo)
      << Text("sub_index_txt_num_normal", "parent root pos 90 0 size 160 80 color ffe890ff", "big", "001")
      << Text("sub_index_txt_num_hard", "parent root pos 90 0 size 160 80 color ff9090ff", "big", "001");
    for (const char* p : {"pos_asia_normal", "pos_en_normal", "pos_asia_hard", "pos_en_hard"}) {
        const bool hard = std::string(p).find("hard") != std::string::npos;
        Anim(s, p, 1).Cast("sub_index_txt_num_normal").Set("display", hard ? 0 : 1).Cast("sub_index_txt_num_hard").Set(
            "display", hard ? 1 : 0);
    }
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {12, 1}});
    Anim(s, "out", 10).Cast("root").Track("color_a", {{0, 1}, {10, 0}});
    return s.str();
}

std::string LessonTryText(const MenuWords& w) {
    std::ostringstream s;
    s << "project default_scene lesson_try\n" << CommonTextures() << DrillTextures(w) << Fonts(ExtraChars(w));
    s << "scene lesson_try size 1920 1080\n";
    s << "  layer index_try\n    cast index pos 330 110\n" << Slice("index_band", "accent", "parent index size 560 96")
      << Text("index_title", "parent index size 520 80", "big", w.drills);
    Anim(s, "in", 12).Cast("index").Track("pos_x", {{0, 0}, {12, 330}}).Track("color_a", {{0, 0}, {12, 1}});
    Anim(s, "out", 10).Cast("index").Track("pos_x", {{0, 330}, {10, 0}}).Track("color_a", {{0, 1}, {10, 0}});
    s << TryPanelLayer() << CellLayers() << DrillInfoLayers(w);
    s << "  layer try_arrow\n"
         "    cast arrow_l image pos 97 284 size 56 56 cell arrows 0 linear color ffd24aff\n"
         "    cast arrow_r image pos 931 284 size 56 56 cell arrows 1 linear color ffd24aff\n";
    Anim(s, "in", 10).Cast("arrow_l").Track("color_a", {{0, 0}, {10, 1}}).Cast("arrow_r").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "loop", 40, true).Cast("arrow_l").Track("pos_x", {{0, 97}, {20, 89}, {40, 97}}).Cast("arrow_r").Track(
        "pos_x", {{0, 931}, {20, 939}, {40, 931}});
    Anim(s, "press_l", 8).Cast("arrow_l").Track("scale_x", {{0, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1.3f}, {8, 1}});
    Anim(s, "press_r", 8).Cast("arrow_r").Track("scale_x", {{0, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1.3f}, {8, 1}});
    Anim(s, "out", 8).Cast("arrow_l").Track("color_a", {{0, 1}, {8, 0}}).Cast("arrow_r").Track("color_a", {{0, 1}, {8, 0}});
    s << "  layer white hidden\n    cast white image pos 960 540 size 1920 1080 cell white 0\n";
    Anim(s, "in", 20).Cast("white").Track("color_a", {{0, 0}, {20, 1}});
    Anim(s, "out", 30).Cast("white").Track("color_a", {{0, 1}, {30, 0}});
    return s.str();
}

gumo::assetgen::GenStepRegistrar reg("lesson_ui", 320, [](GenContext& ctx) {
    const PaintedWords* words = PaintedWords::Load(ctx);
    if (!words) return false;
    const LessonWords japaneseWords = LoadLessonWords(*words, false), englishWords = LoadLessonWords(*words, true);
    const MenuWords japaneseMenuWords = LoadMenuWords(*words, false), englishMenuWords = LoadMenuWords(*words, true);
    if (!words->Check(ctx)) return false;
    return WriteUiArchive(ctx, "lesson/lesson_menu.narc", LessonMenuText(japaneseMenuWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_menu_en.narc", LessonMenuText(englishMenuWords)) &&
           WriteIngameArchive(ctx, Gumo::Lesson::kIngameArchive, IngameText(japaneseWords)) &&
           WriteIngameArchive(ctx, "lesson/lesson_ingame_en.narc", IngameText(englishWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_call.narc", CallText(japaneseWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_call_en.narc", CallText(englishWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_finish.narc", FinishText(japaneseMenuWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_finish_en.narc", FinishText(englishMenuWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_try.narc", LessonTryText(japaneseMenuWords)) &&
           WriteUiArchive(ctx, "lesson/lesson_try_en.narc", LessonTryText(englishMenuWords));
});

}  // namespace

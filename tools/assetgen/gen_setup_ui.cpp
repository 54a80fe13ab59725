// Generation step "setup_ui": the UI projects of the main menu and of the local match set-up,
// each archive with the project in member 0 and its painted texture pack in member 1.
// - "menu/main_menu.narc" (scene "mainmenu"): six slanted panels, the message window, the title;
// - "menu/ruleselect.narc" (scene "ruleselect"): the classic and the fever panel (drawn as the
//   slanted shapes a pointer picks them by), their logos, the rule help window, the message window
//   and the index;
// - "arcade_select/hitoride/hitoride.narc" (scene "style_select01_popup"): the solo play-kind popup;
// - "arcade_select/minnade/minnade.narc": the mode popup ("style_select01_popup") and the
//   controller binding window ("style_select02_popup");
// - "arcade_select/person_com_select/person_com_select.narc" (scene "person_com_select"): the
//   person/CPU dialog's window, selector, arrows and OK button.
// Every layer, cast, motion and pose the screens play, sample or wait for is written here (the
// names come from the screens' top comments); motions that screens wait for are short and end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::Keys;
using gumo::assetgen::NamedImages;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

// ---- writing descriptions ----

// A rounded-rectangle texture for nine-slice casts: the colour painted in (casts that keep their
// own colour white, as the greyed internet panel does), a light rim.
std::string PanelTexture(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

// A slice cast of a PanelTexture.
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

// A text cast: an image cast that shows a string in a font.
std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center", bool wrap = false) {
    return "    cast " + name + " image " + attrs + "\n      text " + font + (wrap ? " wrap" : "") + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// An anchor of a text that the screens place from a message table: a hidden image cast (it draws
// nothing; its alpha, its parents' included, is the text's).
std::string TextAnchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}

// Fonts of the baked labels: big titles and small captions.
std::string Fonts(const std::string& chars) {
    return "texture glyphs_big size 1024 256\nfont big texture glyphs_big size 56\nchars " + chars +
           "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " + chars + "\n";
}

constexpr const char* kLabelChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&";

// ---- slanted panels (main menu, rule select) ----

struct PanelLook {
    const char* layer;
    float x, y, w, h;   // centre and size in design pixels
    const char* body;   // the body's PanelTexture
    const char* title;  // big label
    const char* caption;
    int icon;           // cell of the icon texture, -1 none
    bool black = false;   // has the "_black" motion set (the local multiplayer panel)
    const char* bodyCast = "body";
    const char* sheenCast = "sheen";
    const char* iconCast = "icon";
};

constexpr float kSlant = -3.5f;
constexpr float kSlide = 140.0f;
constexpr float kOnScale = 1.05f;

// The casts of a panel: a root that every motion moves, the glow under it, the body, its sheen,
// icon and labels, and (local multiplayer) the black cover shown while it is refused.
void PanelCasts(std::ostringstream& s, const PanelLook& p, const std::string& extraCasts = "") {
    s << "    cast root pos " << F(p.x) << " " << F(p.y) << " rot " << F(kSlant) << "\n";
    s << "    cast glow slice 3 3 parent root size " << F(p.w + 28) << " " << F(p.h + 28)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice(p.bodyCast, p.body, "parent root size " + F(p.w) + " " + F(p.h));
    s << "    cast " << p.sheenCast << " image parent root pos 0 " << F(-p.h / 4 + 6) << " size " << F(p.w - 44) << " "
      << F(p.h / 2 - 14) << " cell white 0 vcolor ffffff50 ffffff50 ffffff00 ffffff00\n";
    if (p.w < 420) {
        // Narrow: the icon above, the labels centred under it.
        const float iconSize = std::min(p.h * 0.36f, 120.0f);
        if (p.icon >= 0)
            s << "    cast " << p.iconCast << " image parent root pos 0 " << F(-p.h / 2 + iconSize / 2 + 26) << " size "
              << F(iconSize) << " " << F(iconSize) << " cell icons " << p.icon << " linear\n";
        s << Text("title", "parent root pos 0 " + F(p.h * 0.12f) + " size " + F(p.w - 30) + " 76", "big", p.title);
        s << Text("caption", "parent root pos 0 " + F(p.h * 0.34f) + " size " + F(p.w - 40) + " 80 color e8f0ffff",
                  "small", p.caption);
    } else {
        // Wide: the icon at the left, the labels beside it.
        const bool flat = p.w > 1.6f * p.h;
        const float iconSize = std::min(p.h * 0.45f, 130.0f);
        const float textLeft = p.icon >= 0 ? -p.w / 2 + iconSize + 50 : -p.w / 2 + 40;
        const float textWidth = p.w / 2 - 24 - textLeft;
        if (p.icon >= 0)
            s << "    cast " << p.iconCast << " image parent root pos " << F(-p.w / 2 + iconSize / 2 + 30) << " "
              << F(flat ? 0.0f : -p.h * 0.1f) << " size " << F(iconSize) << " " << F(iconSize) << " cell icons "
              << p.icon << " linear\n";
        s << Text("title", "parent root pos " + F(textLeft) + " " + F(flat ? -26.0f : -p.h * 0.12f) + " size " +
                               F(textWidth) + " 76 pivot 3",
                  "big", p.title, "left");
        s << Text("caption", "parent root pos " + F(textLeft) + " " + F(flat ? 34.0f : p.h * 0.16f) + " size " +
                                 F(textWidth) + " 80 pivot 3 color e8f0ffff",
                  "small", p.caption, "left");
    }
    s << extraCasts;
    if (p.black)
        s << "    cast black slice 3 3 parent root size " << F(p.w) << " " << F(p.h) << " color 101018b8 display 0"
          << SliceCells("shape", 24);
}

// One panel motion: position from x0 to x1, alpha, scale and glow over `end` frames.
struct PanelPose {
    float dx0, dx1;
    float a0, a1;
    float s0, s1;
    bool glow;
};

void PanelMotion(std::ostringstream& s, const PanelLook& p, const std::string& name, int end, const PanelPose& q,
                 bool black, bool loop = false) {
    Anim a(s, name, end, loop);
    a.Cast("root")
        .Track("pos_x", {{0, p.x + q.dx0}, {end, p.x + q.dx1}})
        .Track("color_a", {{0, q.a0}, {end, q.a1}})
        .Track("scale_x", {{0, q.s0}, {end, q.s1}})
        .Track("scale_y", {{0, q.s0}, {end, q.s1}});
    a.Cast("glow").Track("display", {{0, q.glow ? 1.0f : 0.0f}}).Set("color_a", 1);
    if (p.black) a.Cast("black").Track("display", {{0, black ? 1.0f : 0.0f}});
}

// The motions every panel has, and the "_black" set where the panel has one.
void PanelMotions(std::ostringstream& s, const PanelLook& p) {
    for (const bool black : {false, true}) {
        if (black && !p.black) break;
        const std::string b = black ? "_black" : "";
        PanelMotion(s, p, "in_on" + b, 14, {-kSlide, 0, 0, 1, 1, kOnScale, true}, black);
        PanelMotion(s, p, "in_off" + b, 14, {-kSlide, 0, 0, 1, 1, 1, false}, black);
        PanelMotion(s, p, "back_in_on" + b, 14, {kSlide, 0, 0, 1, 1, kOnScale, true}, black);
        PanelMotion(s, p, "back_in_off" + b, 14, {kSlide, 0, 0, 1, 1, 1, false}, black);
        PanelMotion(s, p, "on" + b, 6, {0, 0, 1, 1, 1, kOnScale, true}, black);
        PanelMotion(s, p, "off" + b, 6, {0, 0, 1, 1, kOnScale, 1, false}, black);
        {
            Anim a(s, "loop_on" + b, 60, true);
            a.Cast("root").Set("pos_x", p.x).Set("color_a", 1).Set("scale_x", kOnScale).Set("scale_y", kOnScale);
            a.Cast("glow").Set("display", 1).Track("color_a", {{0, 1}, {30, 0.45f}, {60, 1}});
            if (p.black) a.Cast("black").Set("display", black ? 1 : 0);
        }
        PanelMotion(s, p, "loop_off" + b, 60, {0, 0, 1, 1, 1, 1, false}, black, true);
        PanelMotion(s, p, "next_off" + b, 10, {0, -kSlide / 2, 1, 0, 1, 1, false}, black);
        PanelMotion(s, p, "out_on" + b, 10, {0, -kSlide, 1, 0, kOnScale, 1, false}, black);
        PanelMotion(s, p, "out_off" + b, 10, {0, -kSlide, 1, 0, 1, 1, false}, black);
    }
    {
        Anim a(s, "press", 12);
        a.Cast("root")
            .Set("pos_x", p.x)
            .Set("color_a", 1)
            .Track("scale_x", {{0, kOnScale}, {4, 0.96f}, {12, kOnScale}})
            .Track("scale_y", {{0, kOnScale}, {4, 0.96f}, {12, kOnScale}});
        a.Cast("glow").Set("display", 1).Set("color_a", 1);
    }
    PanelMotion(s, p, "next_on", 14, {0, 0, 1, 0, kOnScale, 1.14f, true}, false);
    if (p.black) PanelMotion(s, p, "out_black", 10, {0, -kSlide, 1, 0, 1, 1, false}, true);
}

// Shared textures: white, the glow ring, a white rounded shape, the icons, the arrows.
// White for tinted shapes; "clear" (never painted) for casts that only carry a place or a hit box.
constexpr const char* kWhiteTexture =
    "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";

std::string GlowTexture() {
    return "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n" +
           NineCrops(24);
}

std::string ShapeTexture() { return "texture shape size 64 64\npaint rrect 0 0 64 64 22 ffffffff\n" + NineCrops(24); }

// Icons, 128 x 128 each: 0 a player, 1 two players, 2 a book, 3 a cup, 4 a globe, 5 a card,
// 6 a computer, 7 a pad, 8 a keyboard.
std::string IconsTexture() {
    std::ostringstream s;
    s << "texture icons size 1152 128\n"
         // a player
         "paint disc 64 38 24 ffffffff\npaint rrect 26 68 76 52 24 ffffffff\n"
         // two players
         "paint disc 164 42 20 ffffffd0\npaint rrect 132 68 64 46 20 ffffffd0\n"
         "paint disc 220 38 22 ffffffff\npaint rrect 186 66 70 54 22 ffffffff\n"
         // a book
         "paint rrect 280 22 96 84 8 ffffffff\npaint rect 326 22 4 84 3a3a6aff\n"
         "paint rect 292 40 26 4 9aa0c0ff\npaint rect 292 54 26 4 9aa0c0ff\npaint rect 338 40 26 4 9aa0c0ff\n"
         // a cup
         "paint rrect 408 18 72 58 18 ffe070ff\npaint rect 436 74 16 24 ffe070ff\npaint rrect 414 96 60 14 5 ffe070ff\n"
         "paint ring 404 44 18 6 ffe070ff\npaint ring 484 44 18 6 ffe070ff\n"
         // a globe
         "paint disc 576 64 50 ffffffff\npaint ring 576 64 50 5 2a6fd0ff\npaint rect 526 61 100 6 2a6fd0ff\n"
         "paint rect 573 14 6 100 2a6fd0ff\npaint ring 576 64 26 5 2a6fd0ff\n"
         // a card
         "paint rrect 646 26 100 76 10 ffffffff\npaint disc 676 56 14 1a8080ff\npaint rect 698 48 36 6 1a8080ff\n"
         "paint rect 698 62 28 6 1a8080ff\npaint rect 662 82 70 6 1a8080ff\n"
         // a computer
         "paint rrect 778 20 100 70 10 ffffffff\npaint rect 788 30 80 50 203050ff\npaint rect 820 90 16 16 ffffffff\n"
         "paint rrect 800 104 56 10 4 ffffffff\n"
         // a pad
         "paint rrect 908 40 96 56 26 ffffffff\npaint disc 934 68 10 203050ff\npaint disc 978 60 6 e04848ff\n"
         "paint disc 990 72 6 3ab45aff\n"
         // a keyboard
         "paint rrect 1030 40 108 56 8 ffffffff\n";
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k)
            s << "paint rect " << 1038 + k * 12 + (r == 1 ? 4 : 0) << " " << 48 + r * 14 << " 9 9 203050ff\n";
    s << "paint rect 1056 90 56 5 203050ff\n";
    for (int i = 0; i < 9; ++i) s << "crop_px " << i * 128 << " 0 " << i * 128 + 128 << " 128\n";
    return s.str();
}

std::string ArrowsTexture() {
    return "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
           "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
}

std::string WindowTextures() {
    std::ostringstream s;
    s << PanelTexture("window", "16223cff", "6a8ad0a0") << PanelTexture("accent", "3a6fd6ff", "ffffff60")
      << PanelTexture("button", "2a4a8cff", "9ab8ffc0") << PanelTexture("row", "22345cff", "6a8ad080");
    return s.str();
}

// Everything the projects of this step draw with.
std::string CommonTextures() {
    return std::string(kWhiteTexture) + GlowTexture() + ShapeTexture() + IconsTexture() + ArrowsTexture() + WindowTextures();
}

// ---- common windows ----

// A message window layer: a dark rounded window and its text anchor; "in", "loop", "out".
void MessageWindow(std::ostringstream& s, const std::string& layer, const std::string& textCast, float x, float y,
                   float w, float h) {
    // The window rests hidden until its entrance plays: the screens place their texts by the
    // window's alpha, and before the first motion the window would stand at full alpha.
    s << "  layer " << layer << "\n";
    s << "    cast frame pos " << F(x) << " " << F(y) << " color ffffff00\n";
    s << Slice("window", "window", "parent frame size " + F(w) + " " + F(h));
    s << TextAnchor(textCast, "parent frame pos " + F(-w / 2 + 40) + " " + F(-h / 2 + 16) + " size " + F(w - 80) +
                                  " " + F(h - 32) + " pivot 0 scale 1.25 1.25",
                    0, 0);
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, y + 40}, {10, y}});
    Anim(s, "loop", 60, true).Cast("frame").Set("color_a", 1).Set("pos_y", y);
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 40}});
}

// A popup window: a shade over the screen and a window with a title; "in" and "out".
void PopupWindow(std::ostringstream& s, const std::string& layer, const std::string& title, float y, float w, float h,
                 const std::string& extraCasts, bool startHidden = false) {
    s << "  layer " << layer << (startHidden ? " initial out" : "") << "\n";
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102878\n";
    s << "    cast frame pos 960 " << F(y) << "\n";
    s << Slice("window", "window", "parent frame size " + F(w) + " " + F(h));
    s << Slice("title_bar", "accent", "parent frame pos 0 " + F(-h / 2 + 44) + " size " + F(w - 40) + " 64");
    s << Text("title", "parent frame pos 0 " + F(-h / 2 + 44) + " size " + F(w - 80) + " 60", "small", title);
    s << extraCasts;
    Anim in(s, "in", 10);
    in.Cast("shade").Track("color_a", {{0, 0}, {10, 0.47f}});
    in.Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.85f}, {10, 1}}).Track(
        "scale_y", {{0, 0.85f}, {10, 1}});
    Anim out(s, "out", 8);
    out.Cast("shade").Track("color_a", {{0, 0.47f}, {8, 0}});
    out.Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.9f}}).Track(
        "scale_y", {{0, 1}, {8, 0.9f}});
}

// A button item of a popup: "in_on", "in_off", "on", "off", "loop_on", "loop_off", "press",
// "out_on", "out_off". The root is the named cast (hit tests use it).
void ButtonItem(std::ostringstream& s, const std::string& layer, const std::string& root, float x, float y, float w,
                float h, const std::string& label, const std::string& caption) {
    s << "  layer " << layer << "\n";
    s << "    cast " << root << " image pos " << F(x) << " " << F(y) << " size " << F(w) << " " << F(h)
      << " cell clear 0\n";
    s << "    cast lit slice 3 3 parent " << root << " size " << F(w + 20) << " " << F(h + 20)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("face", "button", "parent " + root + " size " + F(w) + " " + F(h));
    if (caption.empty()) {
        s << Text("label", "parent " + root + " size " + F(w - 30) + " " + F(h - 20), "big", label);
    } else {
        s << Text("label", "parent " + root + " pos 0 -18 size " + F(w - 30) + " 70", "big", label);
        s << Text("caption", "parent " + root + " pos 0 36 size " + F(w - 30) + " 40 color dce6ffff", "small", caption);
    }
    struct Pose {
        const char* name;
        int end;
        float a0, a1, s0, s1;
        bool lit;
        bool loop;
    };
    const Pose poses[] = {
        {"in_on", 10, 0, 1, 0.9f, 1.04f, true, false},  {"in_off", 10, 0, 1, 0.9f, 1, false, false},
        {"on", 6, 1, 1, 1, 1.04f, true, false},         {"off", 6, 1, 1, 1.04f, 1, false, false},
        {"loop_on", 60, 1, 1, 1.04f, 1.04f, true, true}, {"loop_off", 60, 1, 1, 1, 1, false, true},
        {"out_on", 8, 1, 0, 1.04f, 0.9f, false, false}, {"out_off", 8, 1, 0, 1, 0.9f, false, false},
    };
    for (const Pose& p : poses) {
        Anim a(s, p.name, p.end, p.loop);
        a.Cast(root)
            .Track("color_a", {{0, p.a0}, {p.end, p.a1}})
            .Track("scale_x", {{0, p.s0}, {p.end, p.s1}})
            .Track("scale_y", {{0, p.s0}, {p.end, p.s1}});
        a.Cast("lit").Set("display", p.lit ? 1 : 0);
    }
    Anim press(s, "press", 12);
    press.Cast(root)
        .Set("color_a", 1)
        .Track("scale_x", {{0, 1.04f}, {4, 0.94f}, {12, 1.04f}})
        .Track("scale_y", {{0, 1.04f}, {4, 0.94f}, {12, 1.04f}});
    press.Cast("lit").Set("display", 1);
}

// ---- the main menu ----

std::string MainMenuText() {
    const PanelLook panels[6] = {
        {"hitoride_panel", 385, 392, 560, 310, "panel_solo", "Solo Play", "Against the computer\\nor the endless mode", 0},
        {"minnade_panel", 1000, 350, 600, 310, "panel_local", "Play Together", "Versus matches\\nand tournaments", 1, true},
        {"lesson_panel", 1565, 246, 440, 170, "panel_lesson", "Academy", "Lessons and drills", 2},
        {"challenge_panel", 275, 778, 360, 310, "panel_challenge", "Challenge", "Score and time\\nattacks", 3},
        {"internet_panel", 865, 655, 620, 170, "panel_online", "Online", "League, rooms, replays", 4},
        {"mydata_panel", 1535, 545, 540, 290, "panel_mydata", "My Data", "Profile, records\\nand options", 5},
    };
    std::ostringstream s;
    s << "project default_scene mainmenu\n" << CommonTextures();
    s << PanelTexture("panel_solo", "e0643cff") << PanelTexture("panel_local", "3cae58ff")
      << PanelTexture("panel_lesson", "8a5ad0ff") << PanelTexture("panel_challenge", "d89a20ff")
      << PanelTexture("panel_online", "2f78d8ff") << PanelTexture("panel_mydata", "22989aff");
    s << "texture gumo size 256 64\n";
    const char* colours[5] = {"e84848ff", "3ab45aff", "3a78e0ff", "f0c830ff", "9a5ad8ff"};
    for (int i = 0; i < 5; ++i)
        s << "paint disc " << 24 + i * 48 << " 32 22 " << colours[i] << "\npaint soft " << 18 + i * 48
          << " 24 10 ffffffa0\ncrop_px " << i * 48 << " 8 " << i * 48 + 48 << " 56\n";
    s << Fonts(kLabelChars);
    s << "scene mainmenu size 1920 1080\n";
    // The title banner at the top, right of the corner where the save icon and its "Saving..."
    // label appear (x 0-450, y 0-128).
    s << "  layer index_mainmenu\n    cast banner pos 720 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84")
      << Text("banner_text", "parent banner size 420 80", "big", "Main Menu");
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 620}, {10, 720}});
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 720}, {8, 620}});
    for (const PanelLook& p : panels) {
        s << "  layer " << p.layer << "\n";
        if (std::string(p.layer) == "internet_panel") {
            // The internet panel's parts carry their colours in their textures: the screen greys
            // them while the store is offline.
            PanelLook q = p;
            q.bodyCast = "internet_panel1";
            q.sheenCast = "internet_panel2";
            q.iconCast = "internet_logo";
            std::ostringstream extra;
            for (int i = 0; i < 5; ++i)
                extra << "    cast gumo_0" << i << " image parent root pos " << F(q.w / 2 - 180 + i * 34) << " "
                      << F(-q.h / 2 + 30) << " size 40 40 cell gumo " << i << " linear\n";
            PanelCasts(s, q, extra.str());
        } else {
            PanelCasts(s, p);
        }
        PanelMotions(s, p);
    }
    MessageWindow(s, "message_window", "sysfont", 1185, 862, 1220, 136);
    return s.str();
}

// ---- the rule select ----

std::string RuleArt(const std::string& name, bool fever) {
    // A little field of pieces: columns of coloured pieces, the fever art with flames behind.
    std::ostringstream s;
    s << "texture " << name << " size 256 256\n";
    if (fever) {
        s << "paint tri 40 250 90 40 140 250 ff7a2aff\npaint tri 110 250 170 20 230 250 ff5a2aff\n"
             "paint tri 80 250 128 90 176 250 ffc04aff\n";
    }
    const char* colours[4] = {"e84848ff", "3ab45aff", "3a78e0ff", "f0c830ff"};
    const int layout[6][4] = {{0, 0, 1, -1}, {0, 2, 1, 1}, {3, 2, 2, -1}, {3, 3, 1, 0}, {2, 0, -1, -1}, {2, 1, 3, -1}};
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r) {
            const int k = layout[c][r];
            if (k < 0) continue;
            const int x = 36 + c * 37, y = 226 - r * 37;
            s << "paint disc " << x << " " << y << " 17 " << colours[k] << "\npaint soft " << x - 5 << " " << y - 6
              << " 8 ffffffb0\n";
        }
    s << "crop 0 0 1 1\n";
    return s.str();
}

// The rule panels are drawn as the quadrilaterals that the pointer picks them by (1920 x 1080
// pixels, clockwise from the top left), so that a player sees where a click chooses a rule: two
// slanted shapes with a slanted gap between them. The unlit panel fills its shape; the lit one
// grows a little past it.
struct RuleQuad {
    const char* name;  // texture suffix
    float points[8];
    uint32_t colour;
};
constexpr RuleQuad kRuleQuads[2] = {
    {"classic", {71, 240, 845, 184, 1008, 750, 92, 807}, 0x2f6fd0},
    {"fever", {879, 193, 1806, 129, 1814, 682, 1036, 738}, 0xd8502a},
};
constexpr float kQuadMargin = 28;  // room around the shape for the glow
constexpr float kQuadCorner = 22;  // corner radius
constexpr float kQuadGlow = 14;    // how far the glow reaches past the shape

// A quadrilateral's picture box (the shape's bounding box grown by the margin, its size a multiple
// of 8 so that the half-size glow can be block-compressed), its centre (the corners' mean, about
// which the panel's motions scale it) and its slant (the mean angle of its top and bottom edges).
struct QuadBox {
    float x0, y0;
    int w, h;
    float cx, cy;
    float slantDegrees;
};

QuadBox BoxOf(const RuleQuad& q) {
    const float* p = q.points;
    float minX = p[0], maxX = p[0], minY = p[1], maxY = p[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[2 * i]), maxX = std::max(maxX, p[2 * i]);
        minY = std::min(minY, p[2 * i + 1]), maxY = std::max(maxY, p[2 * i + 1]);
    }
    QuadBox b;
    b.x0 = std::floor(minX - kQuadMargin);
    b.y0 = std::floor(minY - kQuadMargin);
    b.w = (static_cast<int>(std::ceil(maxX + kQuadMargin - b.x0)) + 7) / 8 * 8;
    b.h = (static_cast<int>(std::ceil(maxY + kQuadMargin - b.y0)) + 7) / 8 * 8;
    b.cx = (p[0] + p[2] + p[4] + p[6]) / 4;
    b.cy = (p[1] + p[3] + p[5] + p[7]) / 4;
    const float top = std::atan2(p[3] - p[1], p[2] - p[0]), bottom = std::atan2(p[5] - p[7], p[4] - p[6]);
    b.slantDegrees = (top + bottom) / 2 * 180 / 3.14159265f;
    return b;
}

// The shape with rounded corners, inside the quadrilateral, in the picture's pixels (scale 1) or
// in a picture `scale` times as large: each edge moved inwards by the corner radius, the corners
// of that smaller shape found again, and the result grown back by the radius.
gumo::assetgen::art::Sdf RoundedQuad(const RuleQuad& q, const QuadBox& b, float scale) {
    const float* p = q.points;
    float mx = 0, my = 0;
    for (int i = 0; i < 4; ++i) mx += p[2 * i] / 4, my += p[2 * i + 1] / 4;
    float lines[4][4];  // point and direction of each inset edge
    for (int i = 0; i < 4; ++i) {
        const float ax = p[2 * i], ay = p[2 * i + 1], bx = p[(2 * i + 2) % 8], by = p[(2 * i + 3) % 8];
        const float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
        float nx = dy / len, ny = -dx / len;
        if ((mx - ax) * nx + (my - ay) * ny < 0) nx = -nx, ny = -ny;
        lines[i][0] = ax + nx * kQuadCorner, lines[i][1] = ay + ny * kQuadCorner, lines[i][2] = dx, lines[i][3] = dy;
    }
    std::vector<float> inset;
    for (int i = 0; i < 4; ++i) {
        const float* l0 = lines[(i + 3) % 4];  // the edge that ends at corner i
        const float* l1 = lines[i];            // the edge that starts there
        const float den = l0[2] * l1[3] - l0[3] * l1[2];
        const float t = ((l1[0] - l0[0]) * l1[3] - (l1[1] - l0[1]) * l1[2]) / den;
        inset.push_back((l0[0] + l0[2] * t - b.x0) * scale);
        inset.push_back((l0[1] + l0[3] * t - b.y0) * scale);
    }
    return gumo::assetgen::art::Grow(gumo::assetgen::art::Polygon(inset), kQuadCorner * scale);
}

// The panel's body: the rule's colour, lighter at the top, and a light rim along the edge.
std::vector<uint8_t> QuadBodyImage(const RuleQuad& q) {
    namespace art = gumo::assetgen::art;
    const QuadBox b = BoxOf(q);
    art::Canvas c(b.w, b.h);
    const art::Sdf shape = RoundedQuad(q, b, 1);
    const art::Rgba base = art::Hex(q.colour);
    const float h = static_cast<float>(b.h);
    c.Fill(shape,
           [&](float, float y) {
               const float t = std::clamp((y - kQuadMargin) / (h - 2 * kQuadMargin), 0.0f, 1.0f);
               return art::Mix(art::Shade(base, 1.35f), base, std::min(1.0f, t * 2.2f));
           },
           0, 0, static_cast<float>(b.w), h);
    c.Fill(art::Subtract(shape, art::Grow(shape, -3)), art::Hex(0xffffff, 0x70 / 255.0f), 0, 0,
           static_cast<float>(b.w), h);
    return art::ToDds(c, art::Encoding::kBc3);
}

// The glow of the lit panel, white (the cast tints it): a veil and a ring a little outside the
// shape, at half size (the cast draws it at full size, filtered).
std::vector<uint8_t> QuadGlowImage(const RuleQuad& q) {
    namespace art = gumo::assetgen::art;
    const QuadBox b = BoxOf(q);
    art::Canvas c(b.w / 2, b.h / 2);
    const art::Sdf glow = art::Grow(RoundedQuad(q, b, 0.5f), kQuadGlow / 2);
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(glow, art::Hex(0xffffff, 0.25f), 0, 0, w, h);
    c.Fill(art::Subtract(glow, art::Grow(glow, -2.5f)), art::Hex(0xffffff), 0, 0, w, h);
    return art::ToDds(c, art::Encoding::kBc3);
}

NamedImages RuleSelectImages() {
    NamedImages images;
    for (const RuleQuad& q : kRuleQuads) {
        images.emplace_back(std::string("quad_body_") + q.name, QuadBodyImage(q));
        images.emplace_back(std::string("quad_glow_") + q.name, QuadGlowImage(q));
    }
    return images;
}

// A rule panel's casts: the root at the shape's centre (the motions move and scale it), the glow
// and the body pictures, and the labels and the rule's art on a face turned to the shape's slant.
// `p` gives the face's size, on which the labels are laid out as on the main menu's panels.
void RulePanelCasts(std::ostringstream& s, const PanelLook& p, const RuleQuad& q, const std::string& art) {
    const QuadBox b = BoxOf(q);
    const float bx = b.x0 + static_cast<float>(b.w) / 2 - b.cx, by = b.y0 + static_cast<float>(b.h) / 2 - b.cy;
    s << "    cast root pos " << F(p.x) << " " << F(p.y) << "\n";
    s << "    cast glow image parent root pos " << F(bx) << " " << F(by) << " size " << b.w << " " << b.h
      << " color ffd84aff display 0 cell quad_glow_" << q.name << " 0 linear\n";
    s << "    cast body image parent root pos " << F(bx) << " " << F(by) << " size " << b.w << " " << b.h
      << " cell quad_body_" << q.name << " 0\n";
    s << "    cast face parent root rot " << F(-b.slantDegrees) << "\n";
    const float textLeft = -p.w / 2 + 40, textWidth = p.w / 2 - 24 - textLeft;
    s << Text("title", "parent face pos " + F(textLeft) + " " + F(-p.h * 0.12f) + " size " + F(textWidth) + " 76 pivot 3",
              "big", p.title, "left");
    s << Text("caption", "parent face pos " + F(textLeft) + " " + F(p.h * 0.16f) + " size " + F(textWidth) +
                             " 80 pivot 3 color e8f0ffff",
              "small", p.caption, "left");
    s << "    cast art image parent face pos " << F(p.w / 2 - 190) << " 30 size 300 300 cell " << art << " 0 linear\n";
}

std::string RuleSelectText() {
    const QuadBox classic = BoxOf(kRuleQuads[0]), fever = BoxOf(kRuleQuads[1]);
    const PanelLook panels[2] = {
        {"gumotwo_panel", classic.cx, classic.cy, 820, 540, "panel_classic", "Classic", "The classic rule", -1},
        {"fever_panel", fever.cx, fever.cy, 820, 520, "panel_fever", "Fever", "The fever rule", -1},
    };
    std::ostringstream s;
    s << "project default_scene ruleselect\n" << CommonTextures();
    for (const RuleQuad& q : kRuleQuads) {
        const QuadBox b = BoxOf(q);
        s << "texture quad_body_" << q.name << " size " << b.w << " " << b.h << "\ncrop 0 0 1 1\n";
        s << "texture quad_glow_" << q.name << " size " << b.w / 2 << " " << b.h / 2 << "\ncrop 0 0 1 1\n";
    }
    s << PanelTexture("panel_fever", "d8502aff");  // the fever logo's plate
    s << RuleArt("art_classic", false) << RuleArt("art_fever", true);
    s << "texture emblems size 256 128\npaint disc 64 64 56 3a78e0ff\npaint ring 64 64 56 6 ffffffff\n"
         "paint disc 48 56 14 ffffffff\npaint disc 82 74 14 ffffffff\n"
         "paint disc 192 64 56 e8602aff\npaint ring 192 64 56 6 ffffffff\npaint tri 192 24 166 96 218 96 ffe070ff\n"
         "crop_px 0 0 128 128\ncrop_px 128 0 256 128\n";
    s << Fonts(kLabelChars);
    s << "scene ruleselect size 1920 1080\n";
    // The index: which menu this is ("typ_hitoride" / "typ_minnade"), the sub-index hidden by
    // "sab_index_off".
    s << "  layer index\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84")
      << Text("solo", "parent banner size 420 80", "big", "Solo Play")
      << Text("together", "parent banner size 420 80", "big", "Play Together")
      << Text("sab_index", "parent banner pos 0 64 size 420 44 color dce6ffff", "small", "Choose a rule")
      << Text("internet", "parent banner size 420 80 display 0", "big", "Online Rooms");
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
    Anim(s, "typ_hitoride", 1).Cast("solo").Set("display", 1).Cast("together").Set("display", 0);
    Anim(s, "typ_minnade", 1).Cast("solo").Set("display", 0).Cast("together").Set("display", 1);
    Anim(s, "sab_index_off", 1).Cast("sab_index").Set("display", 0);
    Anim(s, "typ_internet", 1).Cast("solo").Set("display", 0).Cast("together").Set("display", 0).Cast("internet").Set(
        "display", 1);
    for (int i = 0; i < 2; ++i) {
        s << "  layer " << panels[i].layer << "\n";
        RulePanelCasts(s, panels[i], kRuleQuads[i], i == 1 ? "art_fever" : "art_classic");
        PanelMotions(s, panels[i]);
    }
    // The rule under the cursor, beside the index banner.
    for (const auto& [layer, text, colour] :
         {std::tuple<const char*, const char*, const char*>{"slogo_gumotwo", "Classic Rule", "accent"},
          {"slogo_fever", "Fever Rule", "panel_fever"}}) {
        s << "  layer " << layer << "\n    cast logo pos 846 110\n"
          << Slice("logo_bg", colour, "parent logo size 520 84")
          << Text("logo_text", "parent logo size 480 80", "big", text);
        Anim(s, "in", 10).Cast("logo").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 0.7f}, {10, 1}});
        Anim(s, "out", 8).Cast("logo").Track("color_a", {{0, 1}, {8, 0}});
    }
    MessageWindow(s, "message_window", "sysfont0", 960, 900, 1520, 118);
    // The rule help: the rule's emblem and picture, its name by pose, the help text.
    s << "  layer window_hint initial out\n    cast frame pos 960 470\n"
      << Slice("window", "window", "parent frame size 1300 600")
      << Slice("title_bar", "accent", "parent frame pos 0 -252 size 1260 70")
      << Text("name_classic", "parent frame pos 0 -252 size 1200 66", "big", "Classic Rule")
      << Text("name_fever", "parent frame pos 0 -252 size 1200 66", "big", "Fever Rule")
      << "    cast hint_logo image parent frame pos -520 -110 size 140 140 cell emblems 0 cell emblems 1 linear\n"
      << "    cast hint_picter image parent frame pos -420 120 size 300 300 cell art_classic 0 cell art_fever 0 linear\n"
      << TextAnchor("sysfont1", "parent frame pos -250 -170 size 860 400 pivot 0 scale 1.25 1.25", 0, 0);
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0.8f}, {10, 1}});
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_y", {{0, 1}, {8, 0.8f}});
    Anim(s, "typ_gumotwo", 1).Cast("name_classic").Set("display", 1).Cast("name_fever").Set("display", 0);
    Anim(s, "typ_fever", 1).Cast("name_classic").Set("display", 0).Cast("name_fever").Set("display", 1);
    return s.str();
}

// ---- the popups of the selections ----

std::string HitorideText() {
    std::ostringstream s;
    s << "project default_scene style_select01_popup\n" << CommonTextures() << Fonts(kLabelChars);
    s << "scene style_select01_popup size 1920 1080\n";
    PopupWindow(s, "window_mode_select", "How do you want to play?", 470, 1240, 420,
                TextAnchor("sysfont2", "parent frame pos -560 100 size 1120 70 pivot 0", 0, 0), true);
    ButtonItem(s, "window_one_play", "one_play", 677, 456, 484, 141, "VS Computer", "One to three computers");
    ButtonItem(s, "window_kachnuki", "kachnuki", 1244, 456, 488, 143, "Endless", "One after another");
    return s.str();
}

std::string MinnadeText() {
    std::ostringstream s;
    s << "project default_scene style_select01_popup\n" << CommonTextures() << Fonts(kLabelChars);
    s << "scene style_select01_popup size 1920 1080\n";
    PopupWindow(s, "window_mode_select", "Choose a mode", 470, 1240, 420,
                TextAnchor("sysfont2", "parent frame pos -560 100 size 1120 70 pivot 0", 0, 0), true);
    ButtonItem(s, "window_vs", "vs", 672, 442, 500, 150, "Versus", "Two to four players");
    ButtonItem(s, "window_tournament", "tournament", 1238, 442, 520, 150, "Tournament", "Three to eight entrants");

    // The binding window: four seat rows and the OK button, every row's look set by poses.
    s << "scene style_select02_popup size 1920 1080\n";
    s << "  layer window_mode_bind initial out\n";
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102878\n";
    // The rows and the button sit where the dialog's pointer areas are; the window reaches up
    // far enough for its title bar and the line above the rows.
    s << "    cast frame pos 960 535\n" << Slice("window", "window", "parent frame size 640 950");
    s << Slice("title_bar", "accent", "parent frame pos 0 -431 size 600 60");
    s << Text("title", "parent frame pos 0 -431 size 560 56", "small", "Who takes each seat?");
    const float rowY[4] = {258, 411, 577, 737};
    const char* avail[3] = {"Two players can join", "Three players can join", "Four players can join"};
    for (int i = 0; i < 3; ++i)
        s << Text("avail_" + std::to_string(i + 2), "parent frame pos 0 -370 size 560 40 color b8c8f0ff", "small",
                  avail[i]);
    for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r + 1);
        const float y = rowY[r] - 535;
        s << "    cast row" << n << " parent frame pos 0 " << F(y) << "\n";
        s << "    cast sel" << n << " slice 3 3 parent row" << n << " size 470 140 color ffd84aff display 0"
          << SliceCells("glow", 24);
        s << Slice("bg" + n, "row", "parent row" + n + " size 446 130");
        s << Text("seat" + n, "parent row" + n + " pos -160 0 size 110 70", "big", n + "P");
        const struct {
            const char* what;
            int icon;
            const char* label;
        } values[4] = {{"pad", 7, "Pad"}, {"kb", 8, "Keyboard"}, {"cpu", 6, "Computer"}, {"off", -1, "Nobody"}};
        for (const auto& v : values) {
            const std::string cast = std::string(v.what) + n;
            if (v.icon >= 0)
                s << "    cast " << cast << "_icon image parent row" << n << " pos 54 -22 size 64 64 cell icons "
                  << v.icon << " linear display 0\n";
            s << Text(cast + "_text", "parent row" + n + " pos 54 " + (v.icon >= 0 ? "28" : "0") +
                                          " size 170 44 display 0" + (v.icon >= 0 ? "" : " color 8a98b8ff"),
                      "small", v.label);
        }
        s << "    cast arrow_l" << n << " image parent row" << n << " pos -56 0 size 44 56 cell arrows 0 display 0\n";
        s << "    cast arrow_r" << n << " image parent row" << n << " pos 163 0 size 44 56 cell arrows 1 display 0\n";
    }
    Anim(s, "in", 10)
        .Cast("shade").Track("color_a", {{0, 0}, {10, 0.47f}})
        .Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    Anim(s, "out", 8)
        .Cast("shade").Track("color_a", {{0, 0.47f}, {8, 0}})
        .Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_y", {{0, 1}, {8, 0.9f}});
    for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r + 1);
        // The value poses: exactly one of the four looks shows.
        const struct {
            std::string name;
            const char* what;
        } poses[4] = {{"PAD" + n + "_On", "pad"}, {"KB" + n + "_On", "kb"}, {"P" + n + "_CPU", "cpu"},
                      {"P" + n + "_OFF", "off"}};
        for (const auto& p : poses) {
            if (r < 2 && (std::string(p.what) == "cpu" || std::string(p.what) == "off")) continue;
            Anim a(s, p.name, 1);
            for (const char* what : {"pad", "kb", "cpu", "off"}) {
                const bool on = std::string(what) == p.what;
                if (std::string(what) != "off") a.Cast(std::string(what) + n + "_icon").Set("display", on ? 1 : 0);
                a.Cast(std::string(what) + n + "_text").Set("display", on ? 1 : 0);
            }
        }
        Anim(s, "P" + n + "_Select", 1).Cast("sel" + n).Set("display", 1);
        Anim(s, "P" + n + "_Deselect", 1).Cast("sel" + n).Set("display", 0);
        Anim(s, "P" + n + "ArrowsOn", 1).Cast("arrow_l" + n).Set("display", 1).Cast("arrow_r" + n).Set("display", 1);
        Anim(s, "P" + n + "ArrowsOff", 1).Cast("arrow_l" + n).Set("display", 0).Cast("arrow_r" + n).Set("display", 0);
    }
    for (int i = 0; i < 3; ++i) {
        Anim a(s, std::to_string(i + 2) + "PAvail", 1);
        for (int k = 0; k < 3; ++k) a.Cast("avail_" + std::to_string(k + 2)).Set("display", k == i ? 1 : 0);
    }
    ButtonItem(s, "window02_button", "window02_button_outline", 960, 910, 320, 100, "OK", "");
    return s.str();
}

std::string PersonComText() {
    std::ostringstream s;
    s << "project default_scene person_com_select\n" << CommonTextures() << Fonts(kLabelChars);
    s << "scene person_com_select size 1920 1080\n";
    std::ostringstream anchors;
    anchors << "    cast null_selector1 image parent frame pos 0 -110 size 640 120 cell clear 0\n"
            << "    cast null_selector2 image parent frame pos 0 40 size 640 120 cell clear 0\n"
            << "    cast null_arrow1 image parent frame pos 0 -110 size 760 120 cell clear 0\n"
            << "    cast null_arrow2 image parent frame pos 0 40 size 760 120 cell clear 0\n"
            << TextAnchor("sysfont2", "parent frame pos 0 128 size 840 64", 1, 1);
    PopupWindow(s, "window_mode_select", "Players", 500, 960, 620, anchors.str(), true);
    // One selector (the dialog shows two copies at the anchors).
    s << "  layer selector\n    cast null_set image pos 960 400 size 640 120 cell clear 0\n"
      << "    cast set_bg slice 3 3 parent null_set size 640 120" << SliceCells("shape", 24)
      << "    cast set_name image parent null_set pos -250 0 size 90 90 cell icons 0 cell icons 6 linear\n"
      << TextAnchor("sysfont", "parent null_set pos 40 0 size 440 90", 1, 1);
    // The selector's looks: disabled (grey), enabled, focused.
    const struct {
        const char* name;
        float r, g, b, icon;
    } styles[] = {{"style_not", 0.23f, 0.26f, 0.33f, 0.4f},
                  {"style_exist_off", 0.13f, 0.2f, 0.36f, 1},
                  {"style_exist_on", 0.23f, 0.44f, 0.84f, 1}};
    for (const auto& st : styles)
        Anim(s, st.name, 1)
            .Cast("set_bg").Set("color_r", st.r).Set("color_g", st.g).Set("color_b", st.b)
            .Cast("set_name").Set("color_a", st.icon);
    s << "  layer arrow\n    cast null_all image pos 960 400 size 760 120 cell clear 0\n"
      << "    cast tab_arrow_left_shadow0 image parent null_all pos -352 0 size 52 72 cell arrows 0\n"
      << "    cast tab_arrow_right_shadow0 image parent null_all pos 352 0 size 52 72 cell arrows 1\n";
    Anim(s, "in", 8).Cast("null_all").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 40, true)
        .Cast("null_all").Set("color_a", 1)
        .Cast("tab_arrow_left_shadow0").Track("pos_x", {{0, -352}, {20, -360}, {40, -352}})
        .Cast("tab_arrow_right_shadow0").Track("pos_x", {{0, 352}, {20, 360}, {40, 352}});
    Anim(s, "press_l", 8).Cast("null_all").Set("color_a", 1).Cast("tab_arrow_left_shadow0").Track(
        "pos_x", {{0, -372}, {8, -352}});
    Anim(s, "press_r", 8).Cast("null_all").Set("color_a", 1).Cast("tab_arrow_right_shadow0").Track(
        "pos_x", {{0, 372}, {8, 352}});
    Anim(s, "out", 6).Cast("null_all").Track("color_a", {{0, 1}, {6, 0}});
    ButtonItem(s, "window02_button", "window02_button_outline", 960, 718, 300, 96, "OK", "");
    return s.str();
}

gumo::assetgen::GenStepRegistrar reg("setup_ui", 320, [](GenContext& ctx) {
    return WriteUiArchive(ctx, "menu/main_menu.narc", MainMenuText()) &&
           WriteUiArchive(ctx, "menu/ruleselect.narc", RuleSelectText(), RuleSelectImages()) &&
           WriteUiArchive(ctx, "arcade_select/hitoride/hitoride.narc", HitorideText()) &&
           WriteUiArchive(ctx, "arcade_select/minnade/minnade.narc", MinnadeText()) &&
           WriteUiArchive(ctx, "arcade_select/person_com_select/person_com_select.narc", PersonComText());
});

}  // namespace

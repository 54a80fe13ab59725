// Generation steps of the my-data menus:
// - "mydata_text" (order 115): the my-data message table from assets/text/mydata.txt
//   ("vosk/text/mydata/mydataJapanese.mtx"); its font archive is listed in assets/font/fonts.txt.
// - "mydata_ui" (order 330): the UI projects, each archive with the project in member 0 and its
//   painted texture pack in member 1:
//   "mydata/mydata/mydata.narc" (scene "mydata"): the top menu's four buttons, its message window
//   and title.
// Every layer, cast, motion and anchor the screens play, sample or wait for is written here (the
// names come from the screens' top comments); motions that screens wait for are short and end.
#include <sstream>
#include <string>

#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

// ---- writing descriptions ----

std::string PanelTexture(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center") {
    return "    cast " + name + " image " + attrs + "\n      text " + font + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// Where a screen places a text of the message table: a hidden image cast with its alignment.
std::string TextAnchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}

constexpr const char* kLabelChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#";

std::string Fonts() {
    return std::string("texture glyphs_big size 1024 256\nfont big texture glyphs_big size 56\nchars ") + kLabelChars +
           "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " + kLabelChars + "\n";
}

constexpr const char* kBasicTextures =
    "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";

std::string GlowTexture() {
    return "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n" +
           NineCrops(24);
}

// Icons, 128 x 128 each: 0 a player, 1 a cup, 2 a screen with a play mark, 3 a slider panel.
std::string MydataIcons() {
    return "texture icons size 512 128\n"
           "paint disc 64 38 24 ffffffff\npaint rrect 26 68 76 52 24 ffffffff\n"
           "paint rrect 152 18 72 58 18 ffe070ff\npaint rect 180 74 16 24 ffe070ff\n"
           "paint rrect 158 96 60 14 5 ffe070ff\npaint ring 148 44 18 6 ffe070ff\npaint ring 228 44 18 6 ffe070ff\n"
           "paint rrect 262 22 116 80 10 ffffffff\npaint rect 272 32 96 60 2a2050ff\n"
           "paint tri 306 42 306 82 342 62 ffffffff\npaint rrect 300 104 40 8 3 ffffffff\n"
           "paint rrect 394 20 108 88 12 ffffffff\npaint rect 410 38 76 6 404a66ff\npaint rect 410 62 76 6 404a66ff\n"
           "paint rect 410 86 76 6 404a66ff\npaint disc 430 41 9 e05a3aff\npaint disc 470 65 9 3a9ae0ff\n"
           "paint disc 446 89 9 3ab45aff\n"
           "crop_px 0 0 128 128\ncrop_px 128 0 256 128\ncrop_px 256 0 384 128\ncrop_px 384 0 512 128\n";
}

// ---- the top menu ----

struct ButtonLook {
    const char* layer;
    float x, y, w, h;
    const char* texture;
    const char* title;
    const char* caption;
    int icon;
};

constexpr float kTilt = -2.5f;
constexpr float kSlide = 120.0f;
constexpr float kOnScale = 1.05f;

void ButtonCasts(std::ostringstream& s, const ButtonLook& b) {
    s << "  layer " << b.layer << "\n";
    s << "    cast root pos " << F(b.x) << " " << F(b.y) << " rot " << F(kTilt) << "\n";
    s << "    cast glow slice 3 3 parent root size " << F(b.w + 28) << " " << F(b.h + 28)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("body", b.texture, "parent root size " + F(b.w) + " " + F(b.h));
    s << "    cast sheen image parent root pos 0 " << F(-b.h / 4 + 6) << " size " << F(b.w - 40) << " "
      << F(b.h / 2 - 14) << " cell white 0 vcolor ffffff48 ffffff48 ffffff00 ffffff00\n";
    s << "    cast icon image parent root pos 0 " << F(-b.h * 0.18f) << " size 150 150 cell icons " << b.icon
      << " linear\n";
    s << Text("title", "parent root pos 0 " + F(b.h * 0.12f) + " size " + F(b.w - 30) + " 72", "big", b.title);
    s << Text("caption", "parent root pos 0 " + F(b.h * 0.3f) + " size " + F(b.w - 40) + " 90 color e8f0ffff",
              "small", b.caption);
}

struct Pose {
    float dx0, dx1, a0, a1, s0, s1;
    bool glow;
};

void ButtonMotion(std::ostringstream& s, const ButtonLook& b, const std::string& name, int end, const Pose& p,
                  bool loop = false) {
    Anim a(s, name, end, loop);
    a.Cast("root")
        .Track("pos_x", {{0, b.x + p.dx0}, {end, b.x + p.dx1}})
        .Track("color_a", {{0, p.a0}, {end, p.a1}})
        .Track("scale_x", {{0, p.s0}, {end, p.s1}})
        .Track("scale_y", {{0, p.s0}, {end, p.s1}});
    a.Cast("glow").Set("display", p.glow ? 1 : 0).Set("color_a", 1);
}

void ButtonMotions(std::ostringstream& s, const ButtonLook& b) {
    ButtonMotion(s, b, "in_on", 14, {-kSlide, 0, 0, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "in_off", 14, {-kSlide, 0, 0, 1, 1, 1, false});
    ButtonMotion(s, b, "back_in_on", 14, {kSlide, 0, 0, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "back_in_off", 14, {kSlide, 0, 0, 1, 1, 1, false});
    ButtonMotion(s, b, "on", 6, {0, 0, 1, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "off", 6, {0, 0, 1, 1, kOnScale, 1, false});
    {
        Anim a(s, "loop_on", 60, true);
        a.Cast("root").Set("pos_x", b.x).Set("color_a", 1).Set("scale_x", kOnScale).Set("scale_y", kOnScale);
        a.Cast("glow").Set("display", 1).Track("color_a", {{0, 1}, {30, 0.45f}, {60, 1}});
    }
    ButtonMotion(s, b, "loop_off", 60, {0, 0, 1, 1, 1, 1, false}, true);
    {
        Anim a(s, "press", 12);
        a.Cast("root").Set("pos_x", b.x).Set("color_a", 1).Track("scale_x", {{0, kOnScale}, {4, 0.95f}, {12, kOnScale}})
            .Track("scale_y", {{0, kOnScale}, {4, 0.95f}, {12, kOnScale}});
        a.Cast("glow").Set("display", 1).Set("color_a", 1);
    }
    ButtonMotion(s, b, "next_on", 14, {0, 0, 1, 0, kOnScale, 1.14f, true});
    ButtonMotion(s, b, "next_off", 10, {0, -kSlide / 2, 1, 0, 1, 1, false});
    ButtonMotion(s, b, "out_on", 10, {0, -kSlide, 1, 0, kOnScale, 1, false});
    ButtonMotion(s, b, "out_off", 10, {0, -kSlide, 1, 0, 1, 1, false});
}

// The title banner at the top left: "in" and "out".
void TitleBanner(std::ostringstream& s, const std::string& layer, const std::string& title) {
    s << "  layer " << layer << "\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84")
      << Text("banner_text", "parent banner size 420 80", "big", title);
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
}

std::string MydataText() {
    // Centres and sizes follow the pointer areas of the four buttons.
    const ButtonLook buttons[4] = {
        {"player_panel", 312, 533, 380, 520, "panel_player", "Profile", "Icon, character,\\nhometown", 0},
        {"seiseki_panel", 743, 500, 380, 520, "panel_records", "Records", "Results, ranks,\\nachievements", 1},
        {"kansyou_panel", 1174, 472, 380, 520, "panel_viewing", "Viewing", "Replays, music,\\nstaff roll", 2},
        {"option_panel", 1612, 440, 380, 520, "panel_options", "Options", "Controls, sound,\\ngraphics", 3},
    };
    std::ostringstream s;
    s << "project default_scene mydata\n" << kBasicTextures << GlowTexture() << MydataIcons();
    s << PanelTexture("window", "16223cff", "6a8ad0a0") << PanelTexture("accent", "22989aff", "ffffff60");
    s << PanelTexture("panel_player", "2a9a8cff") << PanelTexture("panel_records", "d8862aff")
      << PanelTexture("panel_viewing", "8a4ad0ff") << PanelTexture("panel_options", "4a66a8ff");
    s << Fonts();
    s << "scene mydata size 1920 1080\n";
    TitleBanner(s, "index_mydata", "My Data");
    for (const ButtonLook& b : buttons) {
        ButtonCasts(s, b);
        ButtonMotions(s, b);
    }
    // The message window under the buttons; the screen writes the description at "sysfont0".
    const float x = 960, y = 900, w = 1500, h = 132;
    s << "  layer message_window\n    cast frame pos " << F(x) << " " << F(y) << "\n";
    s << Slice("window", "window", "parent frame size " + F(w) + " " + F(h));
    s << TextAnchor("sysfont0", "parent frame pos " + F(-w / 2 + 40) + " " + F(-h / 2 + 16) + " size " + F(w - 80) +
                                   " " + F(h - 32) + " pivot 0 scale 1.25 1.25",
                    0, 0);
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, y + 40}, {10, y}});
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 40}});
    return s.str();
}

gumo::assetgen::GenStepRegistrar textReg("mydata_text", 115, [](GenContext& ctx) {
    return gumo::assetgen::GenMessageTable(ctx, "text/mydata.txt", {"vosk/text/mydata/mydataJapanese.mtx"});
});

gumo::assetgen::GenStepRegistrar uiReg("mydata_ui", 330, [](GenContext& ctx) {
    return WriteUiArchive(ctx, "mydata/mydata/mydata.narc", MydataText());
});

}  // namespace

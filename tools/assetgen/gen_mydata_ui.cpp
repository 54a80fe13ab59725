// Generation steps of the my-data menus:
// - "mydata_text" (order 115): the my-data message table in Japanese from assets/text/mydata_ja.txt
//   ("vosk/text/mydata/mydataJapanese.mtx") and in English from assets/text/mydata.txt
//   ("vosk/text/mydata/mydataEnglish.mtx"); its font archive is listed in assets/font/fonts.txt.
// - "mydata_ui" (order 330): the UI projects, each archive with the project in member 0 and its
//   painted texture pack in member 1:
//   "mydata/mydata/mydata.narc" (scene "mydata"): the top menu's four buttons, its message window
//   and title;
//   "mydata/kansyou/kansyou.narc" (scene "kansyou" and the popup scenes "replay_menu01_popup" ..
//   "replay_menu04_popup"): the viewing menu's page tabs, replay rows, information panel, music
//   player rows and popups.
// Every layer, cast, motion and anchor the screens play, sample or wait for is written here (the
// names come from the screens' top comments); motions that screens wait for are short and end.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/core/roster.h"

#include "src/system/text/mtx.h"
#include "tools/assetgen/gen_common.h"

namespace gumo::assetgen {
// Builds the UI projects as plain description text and hands them to the archive writers, and
// turns two message sources into tables. Small helpers return or append pieces of that text, and
// their order counts: textures and fonts come before the scenes that use them, and each layer's
// casts are followed directly by its animations. Casts, textures and cells are tied together only
// by name or by position in a sheet, so a renamed cast or a reordered sheet has to be changed
// wherever it is used. The function declared here gives the text step the message groups of one
// language.
bool MydataMessageGroups(GenContext& ctx, bool japanese, std::vector<std::vector<std::u16string>>* groups);
}

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

// ---- writing descriptions ----

std::string PanelTexture(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    // The plate's corner radius is 22 and the slice border 24, so the rounding stays inside the
    // corner cells and keeps its shape when a cast stretches the middle. The 24 must stay equal to
    // the one Slice passes to SliceCells.
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

// The attributes (parent, pos, size, color) go on the cast's own line and the nine cells follow
// them, so attrs must not end in a line break; SliceCells closes the line. The texture has to be
// one cut with a border of 24.
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

// The text is written raw up to the end of the line, so it must not hold a real line break.
// Captions with two lines pass a backslash and an n as two characters instead. The font is "big"
// or "small", the two that Fonts declares.
std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center") {
    return "    cast " + name + " image " + attrs + "\n      text " + font + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// Where a screen places a text of the message table: a hidden image cast with its alignment.
std::string TextAnchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    // The cast is hidden, so only its place, size and the two user values matter. The alignment
    // numbers are passed through unchanged for the screen to read; nothing in this step interprets
    // them.
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}

// Both fonts are declared with this one set, so an English label that needs another character
// needs it added here, and both glyph textures must still have room for it.
constexpr const char* kLabelChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#";

// Each font line names the glyph texture declared just before it. The same characters at 56 pixels
// take a sheet twice as high as at 34.
std::string Fonts() {
    return std::string("texture glyphs_big size 1024 256\nfont big texture glyphs_big size 56\nchars ") + kLabelChars +
           "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " + kLabelChars + "\n";
}

// "white" is a filled square that casts stretch and tint, such as the shade behind a popup.
// "clear" has a crop but no paint, for root casts that need a size and a position while showing
// nothing themselves.
constexpr const char* kBasicTextures =
    "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";

// Painted in white so that each cast can tint it: yellow behind a selected item, nearly plain
// white around the thumbnail. It is cut with the same border of 24 as the plates.
std::string GlowTexture() {
    return "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n" +
           NineCrops(24);
}

// Icons, 128 x 128 each: 0 a player, 1 a cup, 2 a screen with a play mark, 3 a slider panel.
std::string MydataIcons() {
    // Coordinates run over the whole sheet, so the cup's base at x 158 is 30 pixels into cell 1,
    // which starts at 128. The order of the crops at the end gives the cell numbers used by
    // ButtonLook::icon.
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
    // Also the name under which the scene's layer is written, so it must match what the screen
    // asks for.
    const char* layer;
    // The centre and the size of the plate in the 1920 x 1080 scene. The motions use x as the
    // resting place that their offsets are added to.
    float x, y, w, h;
    const char* texture;
    const char* title;
    // A line break inside it is written as an escaped \\n in the source, because the description
    // keeps one string on one line.
    const char* caption;
    int icon;
};

// The replay panel's player logos: 8 players, then the computers up to 8 + (0 + ... + 6) + 7.
constexpr int kPlayerLogoCells = 37;
// Set once on the root cast of a button, so the plate, icon and texts under it turn together.
constexpr float kTilt = -2.5f;
// How far a button travels when it enters or leaves. The buttons that were not chosen move only
// half of it in "next_off".
constexpr float kSlide = 120.0f;
// The size of a selected button. Motions that follow each other meet at this value: "in_on" and
// "on" end at it, "loop_on" holds it, and "press", "next_on", "off" and "out_on" start from it, so
// the size does not jump.
constexpr float kOnScale = 1.05f;

// Each part is a child of "root", which alone carries the position and the tilt. The motions
// therefore touch only "root" and "glow", and a new part needs no keys of its own as long as it
// hangs under "root".
void ButtonCasts(std::ostringstream& s, const ButtonLook& b) {
    s << "  layer " << b.layer << "\n";
    s << "    cast root pos " << F(b.x) << " " << F(b.y) << " rot " << F(kTilt) << "\n";
    // The glow is 28 larger than the plate in both directions, which leaves a rim of 14 pixels on
    // each side. It starts with display 0, and each motion then sets its display.
    s << "    cast glow slice 3 3 parent root size " << F(b.w + 28) << " " << F(b.h + 28)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("body", b.texture, "parent root size " + F(b.w) + " " + F(b.h));
    // A light strip over the upper half. With h = 520 its centre is -124 and its height 246, so it
    // covers -247 to -1, starting 13 pixels below the plate's top edge and stopping just above the
    // middle.
    s << "    cast sheen image parent root pos 0 " << F(-b.h / 4 + 6) << " size " << F(b.w - 40) << " "
      << F(b.h / 2 - 14) << " cell white 0 vcolor ffffff48 ffffff48 ffffff00 ffffff00\n";
    s << "    cast icon image parent root pos 0 " << F(-b.h * 0.18f) << " size 150 150 cell icons " << b.icon
      << " linear\n";
    // The offsets are shares of the plate's height that keep the parts apart. With h = 520 the
    // icon covers about -169 to -19, the title 26 to 98 and the caption 111 to 201, all inside the
    // plate's 260.
    s << Text("title", "parent root pos 0 " + F(b.h * 0.12f) + " size " + F(b.w - 30) + " 72", "big", b.title);
    s << Text("caption", "parent root pos 0 " + F(b.h * 0.3f) + " size " + F(b.w - 40) + " 90 color e8f0ffff",
              "small", b.caption);
}

// The suffix 0 is the value at the first frame and 1 the value at the last, for x offset, opacity
// and scale. The offsets are relative to the button's own x. The glow flag holds for the whole
// motion.
struct Pose {
    float dx0, dx1, a0, a1, s0, s1;
    bool glow;
};

// Writes keys at frame 0 and at the end for each property, even where the two values are equal.
// Each motion then states the button's full state and does not depend on which one played before
// it.
void ButtonMotion(std::ostringstream& s, const ButtonLook& b, const std::string& name, int end, const Pose& p,
                  bool loop = false) {
    Anim a(s, name, end, loop);
    a.Cast("root")
        .Track("pos_x", {{0, b.x + p.dx0}, {end, b.x + p.dx1}})
        .Track("color_a", {{0, p.a0}, {end, p.a1}})
        .Track("scale_x", {{0, p.s0}, {end, p.s1}})
        .Track("scale_y", {{0, p.s0}, {end, p.s1}});
    // The opacity is set along with the display because "loop_on" moves it down to 0.45. A motion
    // that starts in the middle of that pulse gets the full glow again.
    a.Cast("glow").Set("display", p.glow ? 1 : 0).Set("color_a", 1);
}

void ButtonMotions(std::ostringstream& s, const ButtonLook& b) {
    // Entering runs from the left and coming back from the right. For a button at x 312, "in_on"
    // moves 192 to 312 and "back_in_on" 432 to 312, both fading in and growing from 1 to 1.05.
    ButtonMotion(s, b, "in_on", 14, {-kSlide, 0, 0, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "in_off", 14, {-kSlide, 0, 0, 1, 1, 1, false});
    ButtonMotion(s, b, "back_in_on", 14, {kSlide, 0, 0, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "back_in_off", 14, {kSlide, 0, 0, 1, 1, 1, false});
    ButtonMotion(s, b, "on", 6, {0, 0, 1, 1, 1, kOnScale, true});
    ButtonMotion(s, b, "off", 6, {0, 0, 1, 1, kOnScale, 1, false});
    {
        // Only the glow moves here. Its opacity has the same value at frames 0 and 60, so the loop
        // closes without a step.
        Anim a(s, "loop_on", 60, true);
        a.Cast("root").Set("pos_x", b.x).Set("color_a", 1).Set("scale_x", kOnScale).Set("scale_y", kOnScale);
        a.Cast("glow").Set("display", 1).Track("color_a", {{0, 1}, {30, 0.45f}, {60, 1}});
    }
    // Both ends are equal, so this is a still pose written as a loop.
    ButtonMotion(s, b, "loop_off", 60, {0, 0, 1, 1, 1, 1, false}, true);
    {
        // A dip to 0.95 at frame 4 that starts and ends at the selected size, so it can follow
        // "loop_on" and be followed by "next_on" without a jump.
        Anim a(s, "press", 12);
        a.Cast("root").Set("pos_x", b.x).Set("color_a", 1).Track("scale_x", {{0, kOnScale}, {4, 0.95f}, {12, kOnScale}})
            .Track("scale_y", {{0, kOnScale}, {4, 0.95f}, {12, kOnScale}});
        a.Cast("glow").Set("display", 1).Set("color_a", 1);
    }
    // The chosen button stays in place and grows to 1.14 while it fades; the others slide 60
    // pixels to the left and fade in fewer frames, 10 against 14.
    ButtonMotion(s, b, "next_on", 14, {0, 0, 1, 0, kOnScale, 1.14f, true});
    ButtonMotion(s, b, "next_off", 10, {0, -kSlide / 2, 1, 0, 1, 1, false});
    // Starts from the selected size but with the glow already off, and shrinks to 1 on its way
    // out.
    ButtonMotion(s, b, "out_on", 10, {0, -kSlide, 1, 0, kOnScale, 1, false});
    ButtonMotion(s, b, "out_off", 10, {0, -kSlide, 1, 0, 1, 1, false});
}

// The title banner at the top left: "in" and "out".
void TitleBanner(std::ostringstream& s, const std::string& layer, const std::string& title) {
    // Needs a texture named "accent" and the font "big" in the project, so callers write those
    // first. The plate and the text are children of "banner", which lets one cast carry the whole
    // movement.
    s << "  layer " << layer << "\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84")
      << Text("banner_text", "parent banner size 420 80", "big", title);
    // The three motions share their end points: "in" ends at x 330 with full opacity, "loop" holds
    // exactly that, and "out" starts from it.
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
}

// The default scene named in the first line must be the name of the scene written further down.
// The texture names in the button table must likewise match the PanelTexture calls.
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
        // The motions come straight after the casts because an animation belongs to the layer
        // opened last. Another layer written between the two calls would take them over.
        ButtonCasts(s, b);
        ButtonMotions(s, b);
    }
    // The message window under the buttons; the screen writes the description at "sysfont0".
    const float x = 960, y = 900, w = 1500, h = 132;
    s << "  layer message_window\n    cast frame pos " << F(x) << " " << F(y) << "\n";
    s << Slice("window", "window", "parent frame size " + F(w) + " " + F(h));
    // Measured from the window's middle: -1500 / 2 + 40 = -710 and -132 / 2 + 16 = -50. The text
    // thus starts 40 pixels in from the left edge and 16 below the top, and pivot 0 makes that
    // point its corner rather than its centre.
    s << TextAnchor("sysfont0", "parent frame pos " + F(-w / 2 + 40) + " " + F(-h / 2 + 16) + " size " + F(w - 80) +
                                   " " + F(h - 32) + " pivot 0 scale 1.25 1.25",
                    0, 0);
    // Rises from 940 to 900 while fading in; "out" runs the same way back. The layer has no loop,
    // so the last frame of "in" is its resting state.
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, y + 40}, {10, y}});
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 40}});
    return s.str();
}


// ---- the viewing menu ----

// A texture of labelled cells in a grid: each cell a rounded plate (when plate is not empty) with
// its label in the installed font.
std::string LabelCells(const std::string& name, int cellW, int cellH, const std::vector<std::string>& labels,
                       const std::vector<std::string>& colours, const std::vector<std::string>& plates, int textH) {
    // As many cells per row as fit into 2048 pixels, but no more than there are labels, and at
    // least one for a very wide cell. 48 voice labels 300 wide give 6 columns. The list must not
    // be empty, because the row count below divides by this number.
    const int columns = std::max(1, 2048 / cellW) < static_cast<int>(labels.size()) ? std::max(1, 2048 / cellW)
                                                                                     : static_cast<int>(labels.size());
    // Rounds up, so a last row that is only partly filled still gets its height: 48 labels in 6
    // columns need 8 rows, 37 logos in 22 columns need 2.
    const int rows = (static_cast<int>(labels.size()) + columns - 1) / columns;
    std::ostringstream s;
    s << "texture " << name << " size " << columns * cellW << " " << rows * cellH << "\n";
    for (size_t i = 0; i < labels.size(); ++i) {
        // Cells run left to right, then down. With 6 columns of 300 x 60, label 7 lands at x 300,
        // y 60.
        const int x = static_cast<int>(i) % columns * cellW, y = static_cast<int>(i) / columns * cellH;
        // Plates repeat when there are fewer than labels, and an empty list means no plates at
        // all. The expression yields a copy, which the reference keeps alive until the end of this
        // pass.
        const std::string& plate = plates.empty() ? std::string() : plates[i % plates.size()];
        // The plate stays 2 pixels inside its cell on each side, so neighbouring plates never
        // touch. The radius is capped at 16 and shrinks for low cells: 14 for a height of 32.
        if (!plate.empty()) s << "paint rrect " << x + 2 << " " << y + 2 << " " << cellW - 4 << " " << cellH - 4 << " "
                              << std::min(cellH / 2 - 2, 16) << " " << plate << "\n";
        // An empty label leaves just the plate. Colours repeat like plates, but unlike plates they
        // must hold at least one entry.
        if (!labels[i].empty())
            s << "paint text " << x + cellW / 2 << " " << y + cellH / 2 << " " << textH << " "
              << colours[i % colours.size()] << " " << labels[i] << "\n";
    }
    // One crop for each label, also for an empty one, so the cell number a cast uses equals the
    // index in the list of labels.
    for (size_t i = 0; i < labels.size(); ++i) {
        const int x = static_cast<int>(i) % columns * cellW, y = static_cast<int>(i) / columns * cellH;
        s << "crop_px " << x << " " << y << " " << x + cellW << " " << y + cellH << "\n";
    }
    return s.str();
}

// The index equals the digit, so a screen can use a digit directly as its cell number.
std::vector<std::string> Digits() {
    std::vector<std::string> d;
    for (int i = 0; i < 10; ++i) d.push_back(std::to_string(i));
    return d;
}

// Character pictures of the thumbnail: 26 cells (cells 3 and 8 face the other way), each a disc in
// the character's own hue with its roster code.
std::string CharacterCells() {
    std::ostringstream s;
    // 26 cells of 64 pixels make the width of 1664. The 26 cells stand for 24 characters, since
    // two of them have a second picture facing left.
    s << "texture charas size 1664 128\n";
    for (int cell = 0; cell < 26; ++cell) {
        // Cell -> character: 0-2 as they are, 3 faces left (2), 4-7 -> 3-6, 8 faces left (7), 9-25 -> 7-23.
        const int c = cell <= 2 ? cell : cell == 3 ? 2 : cell <= 7 ? cell - 1 : cell == 8 ? 7 : cell - 2;
        const int x = cell * 64;
        char hue[16];
        // Each channel lies between 80 and 239, so it always takes two hex digits and is never
        // very dark. Character 2 gives 186, 174 and 102, written as baae66ff. The different
        // factors keep the channels from moving in step.
        const int r = 80 + (c * 53) % 160, g = 80 + (c * 97 + 60) % 160, b = 80 + (c * 31 + 120) % 160;
        std::snprintf(hue, sizeof hue, "%02x%02x%02xff", r, g, b);
        s << "paint rrect " << x + 4 << " 6 56 116 22 " << hue << "\npaint disc " << x + 32 << " 38 20 ffffffff\n";
        const bool left = cell == 3 || cell == 8;
        // The eye sits 8 pixels to the side of the head's centre at 32, and this alone shows which
        // way the figure faces.
        s << "paint disc " << x + (left ? 24 : 40) << " 36 5 202040ff\n";
        std::string code = gumo::CharacterCode(static_cast<uint32_t>(c));
        // The cast to unsigned char is required: toupper is undefined for negative values, which a
        // plain char may hold.
        for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        s << "paint text " << x + 32 << " 92 22 ffffffff " << code << "\n";
    }
    for (int cell = 0; cell < 26; ++cell) s << "crop_px " << cell * 64 << " 0 " << cell * 64 + 64 << " 128\n";
    return s.str();
}

// A row of the replay lists: the plate, its text anchors and its motions.
void ListRow(std::ostringstream& s, const std::string& layer, bool others) {
    s << "  layer " << layer << "\n";
    // The root is a clear image, so it shows nothing itself but carries each part and each motion
    // of the row. Its place is the same as the first row anchor of "setting_panel", 521, 456.
    s << "    cast null_list_offset image pos 521 456 size 740 60 cell clear 0\n";
    s << "    cast glow slice 3 3 parent null_list_offset size 756 72 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", others ? "row_others" : "row_own", "parent null_list_offset size 740 60");
    // The cell number is the index of the mode in the "modes" sheet. The label starts hidden
    // because an empty row has no mode to show.
    s << "    cast list_gamemode image parent null_list_offset pos 215 0 size 110 40 cell modes 0 cell modes 1 "
         "cell modes 2 cell modes 3 hidden\n";
    if (others) {
        // The same star is listed twice, so cell numbers 0 and 1 are both valid and give the same
        // picture.
        s << "    cast list_katagaki image parent null_list_offset pos -300 0 size 36 36 cell star 0 cell star 0 "
             "color 9af0c0ff hidden\n";
        s << TextAnchor("list_sysfont0", "parent null_list_offset pos -130 0 size 300 52", 0, 1);
        // Other players' rows hold three texts side by side, where an own row has a single wider
        // one. Code that fills an own row must therefore not look for "list_sysfont1" or
        // "list_sysfont2".
        s << TextAnchor("list_sysfont1", "parent null_list_offset pos 150 0 size 280 52", 0, 1);
        s << TextAnchor("list_sysfont2", "parent null_list_offset pos 330 0 size 60 52", 0, 1);
    } else {
        s << TextAnchor("list_sysfont0", "parent null_list_offset pos -90 0 size 400 52", 0, 1);
    }
    // Stands in for the texts of an empty row. It starts with display 0 and is shown only by
    // "loop_no_replay".
    s << Text("no_replay", "parent null_list_offset size 700 50 display 0 color 9aa8c8ff", "small", "- - -");
    // These two casts draw nothing. They mark spots on the row, 318 to the right of its middle and
    // 340 to the left, and move and scale with it.
    s << "    cast pos_new_small_list parent null_list_offset pos 318 0\n";
    s << "    cast pos_favstar parent null_list_offset pos -340 0\n";
    struct P {
        const char* name;
        int end;
        float a0, a1, s0, s1;
        bool glow, none, loop;
    };
    // The selected size is 1.02: "on" ends there, "loop_on" stays there and "off" starts there.
    // "loop_no_replay" dims the row to 0.4 and is the only pose that shows the dashes.
    const P poses[] = {{"on", 6, 1, 1, 1, 1.02f, true, false, false},       {"off", 6, 1, 1, 1.02f, 1, false, false, false},
                       {"loop_off", 60, 1, 1, 1, 1, false, false, true},    {"loop_on", 60, 1, 1, 1.02f, 1.02f, true, false, true},
                       {"loop_no_replay", 60, 0.4f, 0.4f, 1, 1, false, true, true}};
    for (const P& p : poses) {
        Anim a(s, p.name, p.end, p.loop);
        a.Cast("null_list_offset")
            .Track("color_a", {{0, p.a0}, {p.end, p.a1}})
            .Track("scale_x", {{0, p.s0}, {p.end, p.s1}})
            .Track("scale_y", {{0, p.s0}, {p.end, p.s1}});
        // Both flags are written in each pose, also when they are 0. A row that was empty loses
        // its dashes as soon as another pose plays on it.
        a.Cast("glow").Set("display", p.glow ? 1 : 0);
        a.Cast("no_replay").Set("display", p.none ? 1 : 0);
    }
    Anim press(s, "press", 10);
    press.Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.02f}, {3, 0.97f}, {10, 1.02f}}).Track(
        "scale_y", {{0, 1.02f}, {3, 0.97f}, {10, 1.02f}});
    press.Cast("glow").Set("display", 1);
    press.Cast("no_replay").Set("display", 0);
}

// A simple fade in and out of a root cast.
void FadeMotions(std::ostringstream& s, const std::string& cast, const std::vector<std::string>& ins,
                 const std::vector<std::string>& steady) {
    // Each name in ins becomes the same fade over 8 frames, and each name in steady a single frame
    // at full opacity. This lets a layer answer to several motion names with one look.
    for (const std::string& n : ins) Anim(s, n, 8).Cast(cast).Track("color_a", {{0, 0}, {8, 1}});
    for (const std::string& n : steady) Anim(s, n, 1).Cast(cast).Set("color_a", 1);
    // Written on each call whatever the lists hold, so a layer should call this once and not write
    // an "out" of its own.
    Anim(s, "out", 6).Cast(cast).Track("color_a", {{0, 1}, {6, 0}});
}

// One of the music player's row panels ("short_panel", "long_panel", "staff_roll_panel").
void MusicRowMotions(std::ostringstream& s, const std::string& root) {
    struct P {
        const char* name;
        int end;
        float s0, s1;
        bool glow, loop;
    };
    // The selected size is 1.04. "in_on" grows from 0.9 without fading, and "press" keeps the size
    // for 8 frames, so it serves as a pause of fixed length rather than a visible movement.
    const P poses[] = {{"on", 6, 1, 1.04f, true, false},        {"off", 6, 1.04f, 1, false, false},
                       {"loop_on", 60, 1.04f, 1.04f, true, true}, {"loop_off", 60, 1, 1, false, true},
                       {"in_on", 8, 0.9f, 1.04f, true, false},   {"press", 8, 1.04f, 1.04f, true, false}};
    for (const P& p : poses) {
        Anim a(s, p.name, p.end, p.loop);
        a.Cast(root).Track("scale_x", {{0, p.s0}, {p.end, p.s1}}).Track("scale_y", {{0, p.s0}, {p.end, p.s1}}).Set(
            "color_a", 1);
        // Relies on a naming rule: the glow cast of a row must be called like its root with
        // "_glow" added. All three row layers below follow it.
        a.Cast(root + "_glow").Set("display", p.glow ? 1 : 0);
    }
}

// A popup scene: the window with its text anchor and button anchors, and its button layer.
void PopupScene(std::ostringstream& s, const std::string& scene, const std::string& title, int buttons,
                const std::string& buttonLayer, const std::string& labelTexture, float height) {
    s << "scene " << scene << " size 1920 1080\n";
    // The layer begins in its "out" motion, so the window does not show before the screen plays
    // "in".
    s << "  layer window_popup_bg initial out\n";
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102888\n";
    s << "    cast frame pos 960 470\n";
    s << Slice("window", "window", "parent frame size 1000 " + F(height));
    // With a height of 560 the bar's centre is at -236, which puts its upper edge 12 pixels below
    // the window's. The title uses the same formula and must follow if this one changes.
    s << Slice("title_bar", "accent", "parent frame pos 0 " + F(-height / 2 + 44) + " size 960 64");
    s << Text("title", "parent frame pos 0 " + F(-height / 2 + 44) + " size 900 60", "small", title);
    // Three buttons take the middle of the window, so the text moves below them to 150. With fewer
    // buttons the text stays at -40 and the buttons go to the lower edge.
    s << TextAnchor("sysfont1", "parent frame pos 0 " + F(buttons == 3 ? 150 : -40) + " size 900 150 scale 1.2 1.2", 1, 1);
    if (buttons == 3) {
        s << "    cast pos_window03_button_1 parent frame pos -290 -30\n";
        s << "    cast pos_window03_button_2 parent frame pos 0 -30\n";
        s << "    cast pos_window03_button_3 parent frame pos 290 -30\n";
    } else {
        // Both anchors are written for zero and one button too, so a screen finds them in each of
        // these popups. A single button uses the first one, which then lies in the middle instead
        // of at -250.
        s << "    cast pos_window03_button2_1 parent frame pos " << (buttons == 2 ? -250 : 0) << " 212\n";
        s << "    cast pos_window03_button2_2 parent frame pos 250 212\n";
    }
    Anim in(s, "in", 10);
    // 0.53 is the opacity already in the shade's colour, since 0x88 is 136 and 136 / 255 is about
    // 0.53. If the colour changes, this value and those in "loop" and "out" have to change with
    // it.
    in.Cast("shade").Track("color_a", {{0, 0}, {10, 0.53f}});
    in.Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.85f}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    Anim loop(s, "loop", 60, true);
    loop.Cast("shade").Set("color_a", 0.53f);
    loop.Cast("frame").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
    Anim out(s, "out", 8);
    out.Cast("shade").Track("color_a", {{0, 0.53f}, {8, 0}});
    out.Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.9f}}).Track("scale_y", {{0, 1}, {8, 0.9f}});
    // The waiting popup has no button layer, so its empty layer and texture names are never used.
    if (buttons == 0) return;
    // The anchors of three buttons are 290 apart, so a width of 250 leaves gaps of 40. Two buttons
    // are 500 apart and may be wider.
    const float w = buttons == 3 ? 250 : 280, h = buttons == 3 ? 250 : 120;
    s << "  layer " << buttonLayer << "\n";
    s << "    cast window03_button_shadow image pos 960 470 size " << F(w) << " " << F(h) << " cell clear 0\n";
    s << "    cast lit slice 3 3 parent window03_button_shadow size " << F(w + 20) << " " << F(h + 20)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("face", "button", "parent window03_button_shadow size " + F(w) + " " + F(h));
    // A popup with one button still gets two cells, so its label sheet must have two as well;
    // "popup_ok" therefore holds its word twice.
    const int cells = buttons == 3 ? 3 : 2;
    // Both casts hold the same words, one white and one yellow. The poses below show exactly one
    // of them, depending on whether the button is lit.
    for (const char* cast : {"window03_button_logo_off", "window03_button_logo_on"}) {
        s << "    cast " << cast << " image parent window03_button_shadow size " << F(w - 20) << " " << F(h - 30);
        for (int c = 0; c < cells; ++c) s << " cell " << labelTexture << " " << c;
        // The comparison goes through std::string because comparing two char pointers would
        // compare addresses, not text.
        s << (std::string(cast) == "window03_button_logo_on" ? " color ffe680ff" : "") << "\n";
    }
    struct Pose {
        const char* name;
        int end;
        float a0, a1, s0, s1;
        bool lit, loop;
    };
    // The selected size is 1.05, shared by the end of "in_on" and "on", by "loop_on" and by the
    // start of "off" and "out_on". Both leaving poses switch the light off at once.
    const Pose poses[] = {
        {"in_on", 10, 0, 1, 0.9f, 1.05f, true, false},   {"in_off", 10, 0, 1, 0.9f, 1, false, false},
        {"on", 6, 1, 1, 1, 1.05f, true, false},          {"off", 6, 1, 1, 1.05f, 1, false, false},
        {"loop_on", 60, 1, 1, 1.05f, 1.05f, true, true}, {"loop_off", 60, 1, 1, 1, 1, false, true},
        {"out_on", 8, 1, 0, 1.05f, 0.9f, false, false},  {"out_off", 8, 1, 0, 1, 0.9f, false, false},
    };
    for (const Pose& p : poses) {
        Anim a(s, p.name, p.end, p.loop);
        a.Cast("window03_button_shadow")
            .Track("color_a", {{0, p.a0}, {p.end, p.a1}})
            .Track("scale_x", {{0, p.s0}, {p.end, p.s1}})
            .Track("scale_y", {{0, p.s0}, {p.end, p.s1}});
        a.Cast("lit").Set("display", p.lit ? 1 : 0);
        a.Cast("window03_button_logo_on").Set("display", p.lit ? 1 : 0);
        a.Cast("window03_button_logo_off").Set("display", p.lit ? 0 : 1);
    }
    Anim press(s, "press", 12);
    // Dips to 0.94 and returns to the selected size, so it fits after "loop_on".
    press.Cast("window03_button_shadow").Set("color_a", 1).Track("scale_x", {{0, 1.05f}, {4, 0.94f}, {12, 1.05f}}).Track(
        "scale_y", {{0, 1.05f}, {4, 0.94f}, {12, 1.05f}});
    press.Cast("lit").Set("display", 1);
}

// The viewing pages; the words painted into their tabs, kinds, rules, tags and labels are the painted
// words "viewing.*" of a language (assets/text/painted_words*.txt).
std::string KansyouText(const gumo::assetgen::PaintedWords& words, bool english) {
    // Called once per language. Only the painted words differ between the two results; scenes,
    // layers, casts and motions come out the same, so the screens need no case for the language.
    std::ostringstream s;
    s << "project default_scene kansyou\n" << kBasicTextures << GlowTexture();
    s << PanelTexture("window", "16223cff", "6a8ad0a0") << PanelTexture("accent", "8a4ad0ff", "ffffff60")
      << PanelTexture("panel", "1a2a4ae8", "6a8ad0a0") << PanelTexture("tab", "2a3a64ff", "8aa0e0a0")
      << PanelTexture("tab_lit", "8a4ad0ff", "ffffffa0") << PanelTexture("row_own", "24406cff", "7a9ae0a0")
      << PanelTexture("row_others", "2c5a4cff", "7ae0b0a0") << PanelTexture("button", "2a4a8cff", "9ab8ffc0")
      << PanelTexture("pink", "d0508cff", "ffd0e8c0") << PanelTexture("value", "203458ff", "8aa0e0c0")
      << PanelTexture("white_panel", "f0f4ffff", "a0b0d0ff") << PanelTexture("name_window", "101a30e0", "6a8ad0a0");
    // Cell 0 points left and cell 1 right. In the "vert" sheet cell 0 points up and cell 1 down.
    // The arrow layers below choose their cell by this order.
    s << "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "texture vert size 128 64\npaint tri 4 52 60 52 32 8 ffffffff\npaint tri 68 12 124 12 96 56 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    // Four overlapping triangles form the star: the upper point, the wide middle and two legs.
    s << "texture star size 64 64\npaint tri 32 2 42 24 22 24 ffd84aff\npaint tri 2 24 62 24 32 44 ffd84aff\n"
         "paint tri 32 40 12 62 22 24 ffd84aff\npaint tri 32 40 52 62 42 24 ffd84aff\ncrop_px 0 0 64 64\n";
    // Cell 0 is a star, 1 a bin, 2 a single note and 3 two joined notes. As on the other
    // hand-painted sheets, the coordinates cover the whole texture, so the bin starts from x 64.
    s << "texture icons size 256 64\npaint tri 32 4 42 26 22 26 ffd84aff\npaint tri 4 26 60 26 32 44 ffd84aff\n"
         "paint tri 32 40 14 60 22 26 ffd84aff\npaint tri 32 40 50 60 42 26 ffd84aff\n"
         "paint rrect 82 14 28 6 2 e0e6f0ff\npaint rrect 78 20 36 40 5 e0e6f0ff\npaint rect 88 26 3 28 60708aff\n"
         "paint rect 95 26 3 28 60708aff\npaint rect 102 26 3 28 60708aff\n"
         "paint disc 160 40 12 ffffffff\npaint rect 168 10 4 30 ffffffff\npaint tri 172 10 188 18 172 22 ffffffff\n"
         "paint disc 214 44 10 ffffffff\npaint disc 240 38 10 ffffffff\npaint rect 221 14 4 30 ffffffff\n"
         "paint rect 247 8 4 30 ffffffff\npaint rect 221 10 30 5 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n";
    s << "texture mascot size 128 128\npaint disc 64 72 52 6ad0a0ff\npaint soft 48 52 24 ffffff90\n"
         "paint disc 46 66 8 203040ff\npaint disc 82 66 8 203040ff\npaint disc 48 63 3 ffffffff\n"
         "paint disc 84 63 3 ffffffff\npaint rrect 52 90 24 8 4 203040ff\ncrop_px 0 0 128 128\n";
    s << LabelCells("digits", 40, 56, Digits(), {"ffffffff"}, {}, 48);
    {
        // Each digit appears twice, and the two colours alternate: cell 2 * d is yellow and 2 * d
        // + 1 pale blue. Digit 7 is in cells 14 and 15.
        std::vector<std::string> labels, colours;
        for (int i = 0; i < 10; ++i) {
            labels.push_back(std::to_string(i));
            labels.push_back(std::to_string(i));
        }
        s << LabelCells("numbers", 44, 64, labels, {"ffe680ff", "c8d4f0ff"}, {}, 56);
    }
    s << LabelCells("no_label", 80, 48, {"No.", "No."}, {"ffe680ff", "c8d4f0ff"}, {}, 36);
    // The number after the word key is the count the sheet and its casts rely on: the tabs below
    // use cells 0 to 3.
    s << LabelCells("tabs", 180, 56, words.List(english, "viewing.tabs", 4), {"ffffffff"}, {}, 30);
    s << LabelCells("modes", 110, 40, words.List(english, "viewing.modes", 4), {"ffffffff"},
                    {"5a6a8aff", "3a8a5aff", "3a6ad0ff", "c06a2aff"}, 26);
    s << LabelCells("rules", 220, 64, words.List(english, "station.rules", 2), {"ffffffff"}, {"2f6fd0ff", "d8502aff"}, 40);
    // Eleven tags share six plate colours, so tag 6 has the colour of tag 0 again. The casts in
    // the user information layers list all eleven cells.
    s << LabelCells("tags", 150, 40, words.List(english, "viewing.tags", 11), {"ffffffff"},
                    {"6a4ad0ff", "3a8ad0ff", "d06a3aff", "4a8a4aff", "d0a03aff", "3ab0b0ff"}, 24);
    {
        // 0-7 the players (and a league player's style), 8-36 the computers (of a league match:
        // 8 plus the style's triangle number plus the computer's level).
        std::vector<std::string> logos = {"1P", "2P", "3P", "4P", "5P", "6P", "7P", "8P"};
        // Fills up to the highest number a computer can have: 8 + 21 + 7 = 36, so 29 cells with
        // the same word follow the eight players.
        for (int i = 8; i < kPlayerLogoCells; ++i) logos.push_back("COM");
        s << LabelCells("logos", 90, 44, logos, {"ffffffff"},
                        {"d04848ff", "3a78e0ff", "3ab45aff", "d0a030ff", "8a5ad0ff", "3ab0b0ff", "d06a9aff", "8a8a8aff",
                         "505a70ff"},
                        28);
    }
    s << LabelCells("flags", 72, 44, {"-", "JP", "US", "EU", "AS"}, {"ffffffff"}, {"4a5a7aff", "c04040ff", "3a5ab0ff", "3a70c0ff", "c08a30ff"}, 26);
    // The labels are empty, so only the coloured plates are painted. The text height of 10 has no
    // effect here.
    s << LabelCells("thumbs", 64, 32, {"", "", "", ""}, {"ffffffff"}, {"243c6cff", "5a2a6cff", "2a5a4cff", "6c4a24ff"}, 10);
    s << CharacterCells();
    {
        // Two cells per character, yellow and then pale blue, as with the digits: character c is
        // in cells 2 * c and 2 * c + 1. The number in the label counts from 1, so character 0
        // reads "01".
        std::vector<std::string> labels;
        for (int c = 0; c < 24; ++c) {
            std::string code = gumo::CharacterCode(static_cast<uint32_t>(c));
            for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            char b[32];
            std::snprintf(b, sizeof b, "%02d %s", c + 1, code.c_str());
            labels.push_back(b);
            labels.push_back(b);
        }
        s << LabelCells("voices", 300, 60, labels, {"ffe680ff", "c8d4f0ff"}, {}, 44);
    }
    const std::vector<std::string>& pink = words.List(english, "viewing.sound_labels", 3);
    // Each of the first two words fills two cells that look the same, giving cells 0 and 1 the
    // first word and 2 and 3 the second.
    s << LabelCells("pink_labels", 220, 60, {pink[0], pink[0], pink[1], pink[1]}, {"ffffffff"}, {}, 40);
    s << LabelCells("pink_large", 220, 60, {pink[2]}, {"ffffffff"}, {}, 40);
    s << LabelCells("new_badge", 96, 42, {"NEW"}, {"ffffffff"}, {"e0483aff"}, 30);
    // The "win" casts of the player layers use cell 1. The last two entries have an empty plate,
    // so they are plain text.
    s << LabelCells("labels_small", 300, 48, {"NEW", "WIN", "Staff Roll", "Watch the staff roll"}, {"ffffffff"},
                    {"e0483aff", "d0a030ff", "", ""}, 34);
    s << Fonts();

    s << "scene kansyou size 1920 1080\n";
    TitleBanner(s, "index_kansyou", "Viewing");
    // The panel behind the page's rows and the information panel at the right.
    s << "  layer info_panel\n    cast root pos 0 0\n";
    // Covers x 111 to 931 and y 340 to 920. The panel at the right runs from 995 to 1855 and ends
    // at the same 920, which leaves the key strip, starting at 954, clear of both.
    s << Slice("list_bg", "panel", "parent root pos 521 630 size 820 580");
    s << Slice("right_bg", "panel", "parent root pos 1425 575 size 860 690");
    // The two replay keys keep the places their pointer areas have, on a key strip of their own
    // under the list, so that they read as a key guide rather than float between panel and footer.
    s << Slice("key_strip", "panel", "parent root pos 1160 983 size 440 58");
    s << "    cast fav_icon image parent root pos 1214 983 size 44 44 cell icons 0\n";
    s << Text("fav_key", "parent root pos 1300 983 size 120 40 color e8f0ffff", "small", "F Fav", "center");
    s << "    cast delete_icon image parent root pos 1009 983 size 44 44 cell icons 1\n";
    s << Text("delete_key", "parent root pos 1095 983 size 120 40 color e8f0ffff", "small", "D Clear", "center");
    FadeMotions(s, "root", {"in"}, {"loop"});

    // The page tabs and every anchor the pages place their layers at.
    s << "  layer setting_panel\n    cast root pos 0 0\n";
    // The centres are 187 apart and a tab is 180 wide, so 7 pixels stay between neighbours. The
    // page motions below use the same table to move the lit tab.
    const float tabX[4] = {243, 430, 617, 804};
    for (int t = 0; t < 4; ++t) {
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(tabX[t]) + " 300 size 180 56");
        s << "    cast tab_label" << t << " image parent root pos " << F(tabX[t]) << " 300 size 170 50 cell tabs " << t
          << "\n";
    }
    // There is one lit plate and one lit label for all four tabs. The page motions move them over
    // the current tab, so the plain tabs never change.
    s << Slice("tab_lit", "tab_lit", "parent root pos 243 300 size 186 62");
    s << "    cast tab_lit_label image parent root pos 243 300 size 170 50 cell tabs 0 cell tabs 1 cell tabs 2 cell tabs 3\n";
    // Rows of both lists share these heights. The anchors are numbered from 1, while the table
    // counts from 0.
    const float rowY[5] = {456, 544, 629, 718, 805};
    for (int r = 0; r < 5; ++r) {
        s << "    cast pos_list_offset_anatano" << r + 1 << " parent root pos 521 " << F(rowY[r]) << "\n";
        s << "    cast pos_list_offset_minnano" << r + 1 << " parent root pos 521 " << F(rowY[r]) << "\n";
    }
    s << "    cast pos_setting_arrow_left parent root pos 105 300\n    cast pos_setting_arrow_right parent root pos 920 300\n";
    // One entry per row of the music player, the same heights as its four panel anchors below. Row
    // 3 is the long panel, 417 wide against 253, so its arrows stand further out, at 372 and 900.
    const float arrowY[4] = {434, 575, 716, 812};
    const float arrowL[4] = {450, 450, 372, 450}, arrowR[4] = {816, 816, 900, 816};
    for (int r = 0; r < 4; ++r) {
        s << "    cast pos_setting_arrow_left" << r + 1 << " parent root pos " << F(arrowL[r]) << " " << F(arrowY[r]) << "\n";
        s << "    cast pos_setting_arrow_right" << r + 1 << " parent root pos " << F(arrowR[r]) << " " << F(arrowY[r]) << "\n";
    }
    s << "    cast pos_short_panel01 parent root pos 644 434\n    cast pos_short_panel02 parent root pos 644 575\n"
         "    cast pos_long_panel parent root pos 643 716\n    cast pos_short_panel03 parent root pos 644 812\n"
         "    cast pos_staff_roll_panel parent root pos 521 605\n"
         "    cast pos_base_pink_panel_small1 parent root pos 250 434\n"
         "    cast pos_base_pink_panel_small2 parent root pos 250 575\n"
         "    cast pos_base_pink_panel_large_snd parent root pos 220 764\n";
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -30}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -30}});
    for (int p = 0; p < 4; ++p) {
        const std::string n = std::to_string(p);
        // Five motions for each page, with the page number at the end of the name, such as
        // "next_on2".
        for (const std::string& m : {"loop_off" + n, "next_on" + n, "on" + n, "off" + n, "press" + n}) {
            // A test for the start of the name: "off2" is dimmed, while "loop_off2" only contains
            // the word and stays at full brightness.
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 8, m.rfind("loop", 0) == 0);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            // A single key at frame 0 puts the lit tab in place at once, without sliding. For page
            // 2 that is x 617, with label cell 2.
            a.Cast("tab_lit").Track("pos_x", {{0, tabX[p]}}).Set("color_a", dim ? 0.55f : 1);
            a.Cast("tab_lit_label").Track("pos_x", {{0, tabX[p]}}).Track("cell", {{0, static_cast<float>(p)}});
        }
    }

    // The page arrows beside the tabs (the music player moves them to its rows).
    for (const bool right : {true, false}) {
        const std::string layer = right ? "setting_arrow_right" : "setting_arrow_left";
        const std::string root = right ? "null_setting_arrow_right" : "null_setting_arrow_left";
        const std::string shadow = right ? "tab_arrow_right_shadow0" : "tab_arrow_left_shadow0";
        // The names are uneven: on the left the coloured arrow itself is called
        // "tab_arrow_left_shadow1", and the dark copy behind it ends in "shadow0". Motions must
        // move this cast, not the dark one.
        const std::string face = right ? "tab_arrow_right0" : "tab_arrow_left_shadow1";
        const float x = right ? 920 : 105;
        s << "  layer " << layer << "\n    cast " << root << " image pos " << F(x) << " 300 size 60 60 cell clear 0\n";
        s << "    cast " << shadow << " image parent " << root << " pos 3 4 size 44 52 cell arrows " << (right ? 1 : 0)
          << " color 00000080\n";
        // Purple like the lit tab: a white arrow would vanish on the light panel around the strip.
        s << "    cast " << face << " image parent " << root << " size 44 52 cell arrows " << (right ? 1 : 0)
          << " color 8c4fd8ff\n";
        // The sign makes each arrow move outwards, away from the tabs. The loop swings 8 pixels
        // out and back, and a press starts 16 out and returns.
        const float d = right ? 8 : -8;
        Anim(s, "in", 8).Cast(root).Track("color_a", {{0, 0}, {8, 1}});
        Anim(s, "loop", 40, true).Cast(root).Set("color_a", 1).Cast(face).Track("pos_x", {{0, 0}, {20, d}, {40, 0}});
        Anim(s, right ? "press_r" : "press_l", 8).Cast(root).Set("color_a", 1).Cast(face).Track("pos_x", {{0, 2 * d}, {8, 0}});
        Anim(s, "out", 6).Cast(root).Track("color_a", {{0, 1}, {6, 0}});
    }

    // Totals: "No. nnn / nnn" above the rows.
    s << "  layer total_panel\n    cast root pos 260 383\n";
    s << Slice("plate", "value", "parent root size 300 60");
    s << Text("caption", "parent root pos -110 0 size 80 50", "small", "No.");
    // Three digits on each side of the slash, 24 apart: -50, -26, -2 for the first number and 60,
    // 84, 108 for the total. Each cast lists the ten digits in order, so its cell number is the
    // digit.
    for (int i = 0; i < 3; ++i) {
        s << "    cast list_num" << i << " image parent root pos " << -50 + i * 24 << " 0 size 28 40";
        for (int d = 0; d < 10; ++d) s << " cell digits " << d;
        s << "\n    cast total_num" << i << " image parent root pos " << 60 + i * 24 << " 0 size 28 40";
        for (int d = 0; d < 10; ++d) s << " cell digits " << d;
        s << "\n";
    }
    s << Text("slash", "parent root pos 30 0 size 30 50", "small", "/");
    FadeMotions(s, "root", {"in"}, {"loop"});

    // Rows of the two lists, their new marks and favourite stars.
    ListRow(s, "list_anatano_replay", false);
    ListRow(s, "list_minnano_replay", true);
    s << "  layer new\n    cast null_new image pos 850 440 size 76 34 cell new_badge 0\n";
    // The badge shrinks from 1.6 to its normal size while it fades in, and then simply stays.
    Anim(s, "in", 8).Cast("null_new").Track("scale_x", {{0, 1.6f}, {8, 1}}).Track("scale_y", {{0, 1.6f}, {8, 1}}).Track(
        "color_a", {{0, 0}, {8, 1}});
    s << "  layer favstar\n    cast null_favstar image pos 820 456 size 40 40 cell star 0\n";
    Anim(s, "on", 40, true).Cast("null_favstar").Track("scale_x", {{0, 1}, {20, 1.12f}, {40, 1}}).Track(
        "scale_y", {{0, 1}, {20, 1.12f}, {40, 1}});
    // Scroll arrows above and below the rows.
    for (const bool up : {true, false}) {
        const std::string l = up ? "arrow_up" : "arrow_down";
        const float y = up ? 383 : 883;
        s << "  layer " << l << "\n    cast root pos 521 " << F(y) << "\n";
        s << "    cast " << l << "_panel image parent root size 60 34 cell vert " << (up ? 0 : 1) << " color 9ab8ffff\n";
        s << "    cast " << l << "_shadow image parent root pos 2 3 size 60 34 cell vert " << (up ? 0 : 1)
          << " color 00000060\n";
        // Negative for the upper arrow and positive for the lower one, so both move away from the
        // rows. The keys are absolute heights, which is why y is added to each.
        const float d = up ? -6 : 6;
        Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Track("pos_y", {{0, y}, {20, y + d}, {40, y}});
        Anim(s, "press", 8).Cast("root").Set("color_a", 1).Track("pos_y", {{0, y + 2 * d}, {8, y}});
        // The height is set as well, so the arrow fades at its resting place wherever the loop had
        // taken it.
        Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}}).Set("pos_y", y);
    }

    // The information panel: thumbnail with the characters, player panels, names, replay facts.
    s << "  layer thumbnail\n    cast root pos 1425 410\n";
    s << "    cast thumbnail_bg image parent root size 800 300 cell thumbs 0 cell thumbs 1 cell thumbs 2 cell thumbs 3\n";
    const float charX[4] = {-270, -90, 90, 270};
    for (int p = 0; p < 4; ++p) {
        // Lists all 26 cells in the order of CharacterCells, so the screen's cell number must
        // follow that order, with the two left-facing pictures counted.
        s << "    cast thumbnail_chara0" << p << " image parent root pos " << F(charX[p]) << " -10 size 110 220";
        for (int c = 0; c < 26; ++c) s << " cell charas " << c;
        s << " hidden\n";
        s << "    cast pos_player" << p << " parent root pos " << F(charX[p]) << " 118\n";
    }
    {
        // The characters stand apart by the number of players shown.
        struct Layout {
            const char* name;
            int players;
        };
        // "2p_com" has the same places as "2p"; it exists so that both motion names can be played.
        const Layout layouts[] = {{"1p", 1}, {"2p", 2}, {"2p_com", 2}, {"3p", 3}, {"4p", 4}};
        auto place = [&](Anim& a, int players) {
            for (int p = 0; p < 4; ++p) {
                // Each of the four casts gets a place, also those beyond the player count. Two
                // players stand at -160 and 160, three at -240, 0 and 240, and the fourth cast
                // then lands at 480, outside the 800 pixels of the picture.
                const float x = players == 1 ? 0 : players == 2 ? (p == 0 ? -160 : 160)
                              : players == 3 ? -240.0f + 240.0f * static_cast<float>(p) : charX[p];
                a.Cast("thumbnail_chara0" + std::to_string(p)).Set("pos_x", x);
                a.Cast("pos_player" + std::to_string(p)).Set("pos_x", x);
            }
        };
        for (const Layout& l : layouts) {
            Anim in(s, std::string("in_") + l.name, 8);
            in.Cast("root").Track("color_a", {{0, 0}, {8, 1}});
            // The places are written in both the fading and the steady motion, so either can be
            // played first and the characters stand correctly.
            place(in, l.players);
            Anim on(s, std::string("on_") + l.name, 1);
            on.Cast("root").Set("color_a", 1);
            place(on, l.players);
        }
        // "in_set" and "loop" only change the opacity, so they keep the places given by the last
        // layout motion.
        FadeMotions(s, "root", {"in_set"}, {"loop"});
    }
    s << "  layer thumbnail_mask\n    cast root pos 1425 410\n";
    // The frame is 12 larger than the picture, which gives a border of 6 pixels on each side.
    s << "    cast frame slice 3 3 parent root size 812 312 color ffffffc0" << SliceCells("glow", 24);
    FadeMotions(s, "root", {"in"}, {"loop"});
    // Two layers with the same content and motions, differing only in name.
    for (const char* layer : {"player", "player1"}) {
        s << "  layer " << layer << "\n    cast null_player image pos 1155 528 size 100 50 cell clear 0\n";
        s << "    cast player_logo image parent null_player size 90 44";
        for (int c = 0; c < kPlayerLogoCells; ++c) s << " cell logos " << c;
        s << "\n    cast win image parent null_player pos 0 -40 size 100 34 cell labels_small 1 hidden\n";
        Anim(s, "in", 8).Cast("null_player").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.6f}, {8, 1}}).Track(
            "scale_y", {{0, 0.6f}, {8, 1}});
    }
    s << "  layer playerinfo\n    cast root pos 0 0\n";
    for (int p = 0; p < 4; ++p) {
        // Two columns and two rows: names 0 and 1 are at the top, 2 and 3 below them.
        const float x = p % 2 == 0 ? 1215 : 1635, y = p < 2 ? 618 : 680;
        const std::string n = "name" + std::to_string(p);
        // Each name has two full sets of casts in the same spot, the second with "_a" added to
        // each cast name. A change to one set is made for both here.
        for (const std::string suffix : {"", "_a"}) {
            s << Slice(n + "_window_shadow" + suffix, "name_window", "parent root pos " + F(x + 3) + " " + F(y + 4) + " size 400 54 color 00000080");
            s << Slice(n + "_window" + suffix, "name_window", "parent root pos " + F(x) + " " + F(y) + " size 400 54");
            // The player's flag: one cell per flag kind (0-4).
            const std::string flags = " cell flags 0 cell flags 1 cell flags 2 cell flags 3 cell flags 4";
            // The shadow lists the same cells as the flag, so one cell number fits both. A shadow
            // with a shorter list would show another flag.
            s << "    cast " << n << "_flag_shadow" << suffix << " image parent root pos " << F(x - 176) << " " << F(y + 3)
              << " size 48 30" << flags << " color 00000080 hidden\n";
            s << "    cast " << n << "_flag" << suffix << " image parent root pos " << F(x - 178) << " " << F(y)
              << " size 48 30" << flags << " hidden\n";
            s << TextAnchor(n + "_sysfont" + suffix, "parent root pos " + F(x + 14) + " " + F(y) + " size 330 48", 0, 1);
        }
    }
    s << TextAnchor("num_replay_ver", "parent root pos 1785 780 size 100 40", 2, 1);
    {
        // The same names as in the thumbnail layer, though here they only fade. One motion name
        // can then be played on both layers, whatever the number of players.
        const std::vector<std::string> ins = {"in_set", "in_1p", "in_2p", "in_2p_com", "in_3p", "in_4p"};
        const std::vector<std::string> ons = {"on_1p", "on_2p", "on_2p_com", "on_3p", "on_4p", "loop"};
        FadeMotions(s, "root", ins, ons);
    }
    s << "  layer replay\n    cast root pos 0 0\n";
    s << Slice("whitepanel_anatano", "white_panel", "parent root pos 1425 780 size 820 70 color ffffff30");
    s << Slice("whitepanel_minnano", "white_panel", "parent root pos 1425 780 size 820 70 color a0ffd830");
    s << "    cast logo_big_shadow image parent root pos 1143 783 size 200 58 cell rules 0 cell rules 1 color 00000080\n";
    s << "    cast logo_big image parent root pos 1140 780 size 200 58 cell rules 0 cell rules 1\n";
    s << "    cast logo_smale_shadow image parent root pos 1333 783 size 120 44 cell modes 0 cell modes 1 cell modes 2 cell modes 3 color 00000080\n";
    s << "    cast logo_smale image parent root pos 1330 780 size 120 44 cell modes 0 cell modes 1 cell modes 2 cell modes 3\n";
    s << Text("time_caption", "parent root pos 1520 780 size 120 50", "small", "Time");
    const char* timeCasts[4] = {"time_m10", "time_m1", "time_s10", "time_s1"};
    // The digits of a pair are 28 apart, but the minutes and seconds are 44 apart, which leaves
    // room for the colon at 1650.
    const float timeX[4] = {1600, 1628, 1672, 1700};
    for (int i = 0; i < 4; ++i) {
        s << "    cast " << timeCasts[i] << " image parent root pos " << F(timeX[i]) << " 780 size 28 40";
        for (int d = 0; d < 10; ++d) s << " cell digits " << d;
        s << "\n";
    }
    s << Text("time_colon", "parent root pos 1650 778 size 20 50", "small", ":");
    FadeMotions(s, "root", {"in"}, {"loop"});
    for (const bool own : {true, false}) {
        const std::string l = own ? "userinfo_anatano" : "userinfo_minnano";
        // Everyone's replays take a second line: the posting date and time under the poster.
        const int y = own ? 852 : 848;
        s << "  layer " << l << "\n    cast root pos 0 0\n";
        // Both windows begin at nearly the same height, 824 and 822. The second one is 92 high
        // instead of 56 and so grows downwards to hold the line at 894.
        s << Slice("window", "name_window", own ? "parent root pos 1425 852 size 820 56" : "parent root pos 1425 868 size 820 92");
        for (int t = 0; t < 2; ++t) {
            // Two tags side by side, each able to show any of the eleven words.
            s << "    cast userinfo_window_tag" << t << " image parent root pos " << 1110 + t * 160 << " " << y << " size 150 40";
            for (int c = 0; c < 11; ++c) s << " cell tags " << c;
            s << "\n";
        }
        if (!own) {
            s << Text("poster_caption", "parent root pos 1440 848 size 150 40 color c8d4f0ff", "small", "Posted by");
            s << TextAnchor("userinf_sysfont2", "parent root pos 1670 848 size 300 44", 0, 1);
            s << TextAnchor("userinf_sysfont1", "parent root pos 1610 894 size 220 40", 0, 1);
            s << TextAnchor("userinf_sysfont0", "parent root pos 1770 894 size 100 40", 0, 1);
        }
        FadeMotions(s, "root", {"in"}, {"loop"});
    }
    // The mascot and the notes of the music player.
    s << "  layer gumo\n    cast root image pos 1425 560 size 200 200 cell mascot 0\n";
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {12, 1}}).Track("pos_y", {{0, 600}, {12, 560}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Track("pos_y", {{0, 560}, {30, 548}, {60, 560}});
    // Sets the resting height, so the mascot leaves from 560 even if the loop had lifted it.
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Set("pos_y", 560);
    s << "  layer onpu_effect\n    cast root pos 960 400\n";
    s << "    cast note0 image parent root pos -20 0 size 56 56 cell icons 2\n";
    s << "    cast note1 image parent root pos 40 -30 size 56 56 cell icons 3\n";
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, 430}, {10, 400}});
    // A quicker entrance with half the time's distance cut as well: 20 pixels over 6 frames
    // instead of 30 over 10. Both end at 400, where the loop starts.
    Anim(s, "in_short", 6).Cast("root").Track("color_a", {{0, 0}, {6, 1}}).Track("pos_y", {{0, 420}, {6, 400}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Track("pos_y", {{0, 400}, {30, 390}, {60, 400}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}});

    // The music player's rows and their labels.
    s << "  layer short_panel\n    cast short_panel image pos 644 434 size 253 73 cell clear 0\n";
    // 16 larger than the panel, so 8 pixels show on each side. The name must stay the root's name
    // with "_glow", because MusicRowMotions builds it that way.
    s << "    cast short_panel_glow slice 3 3 parent short_panel size 269 89 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "value", "parent short_panel size 253 73");
    s << "    cast short_panel_txt_No image parent short_panel pos -70 0 size 70 42 cell no_label 0 cell no_label 1\n";
    // A tiny clear cast that shows nothing; it only keeps the name present in the layer.
    s << "    cast short_panel_txt_Scene image parent short_panel size 10 10 cell clear 0 hidden\n";
    s << "    cast short_panel_txt_tens image parent short_panel pos 20 0 size 38 56";
    // Twenty cells because each digit exists in two colours: the cell is twice the digit, plus one
    // for the pale version.
    for (int c = 0; c < 20; ++c) s << " cell numbers " << c;
    s << "\n    cast short_panel_txt_ones image parent short_panel pos 40 0 size 38 56";
    for (int c = 0; c < 20; ++c) s << " cell numbers " << c;
    s << "\n";
    MusicRowMotions(s, "short_panel");
    // These two only move the digits. "typ_num_xx" sets them 36 apart for two digits, and
    // "typ_num_x" brings the ones nearer to the middle, to 30. Neither changes which digits are
    // displayed.
    Anim(s, "typ_num_x", 1).Cast("short_panel_txt_ones").Set("pos_x", 30).Cast("short_panel_txt_tens").Set("pos_x", 10);
    Anim(s, "typ_num_xx", 1).Cast("short_panel_txt_ones").Set("pos_x", 48).Cast("short_panel_txt_tens").Set("pos_x", 12);
    s << "  layer long_panel\n    cast long_panel image pos 643 716 size 417 73 cell clear 0\n";
    s << "    cast long_panel_glow slice 3 3 parent long_panel size 433 89 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "value", "parent long_panel size 417 73");
    s << "    cast long_panel_txt_chara_ image parent long_panel size 300 60";
    // Two cells for each of the 24 characters, as painted in the "voices" sheet.
    for (int c = 0; c < 48; ++c) s << " cell voices " << c;
    s << "\n";
    MusicRowMotions(s, "long_panel");
    s << "  layer staff_roll_panel\n    cast staff_roll_panel image pos 521 605 size 778 86 cell clear 0\n";
    s << "    cast staff_roll_panel_glow slice 3 3 parent staff_roll_panel size 794 102 color ffd84aff display 0"
      << SliceCells("glow", 24);
    s << Slice("plate", "pink", "parent staff_roll_panel size 778 86");
    s << Text("label", "parent staff_roll_panel size 700 70", "big", "Watch the Staff Roll");
    MusicRowMotions(s, "staff_roll_panel");
    for (const bool large : {false, true}) {
        const std::string l = large ? "base_pink_panel_large_snd" : "base_pink_panel_small";
        const std::string root = large ? "null_base_pink_panel_large_snd" : "null_base_pink_panel_small";
        const std::string txt = large ? "base_pink_panel_large_txt" : "base_pink_panel_small_txt";
        s << "  layer " << l << "\n    cast " << root << " image pos 250 434 size 200 " << (large ? 150 : 64)
          << " cell clear 0\n";
        s << Slice("plate", "pink", "parent " + root + " size 200 " + (large ? std::string("150") : std::string("64")));
        s << "    cast " << txt << " image parent " << root << " size 180 50";
        // The counts match the sheets: four cells in "pink_labels" and one in "pink_large".
        for (int c = 0; c < (large ? 1 : 4); ++c) s << " cell " << (large ? "pink_large" : "pink_labels") << " " << c;
        s << "\n";
        Anim(s, "on", 6).Cast(root).Set("color_a", 1).Track("scale_x", {{0, 1}, {6, 1.06f}}).Track("scale_y", {{0, 1}, {6, 1.06f}});
        Anim(s, "off", 6).Cast(root).Set("color_a", 0.7f).Set("scale_x", 1).Set("scale_y", 1);
    }

    // The popups, their buttons painted in the archive's language: watch, delete and close; yes
    // and no; OK.
    const std::vector<std::string>& dialog = words.List(english, "boot.dialog", 3);
    // These sheets come after the main scene but before the popup scenes that name them. The order
    // of the words gives the cell numbers of the buttons.
    s << LabelCells("popup_menu_labels", 230, 200, words.List(english, "viewing.replay_menu", 3), {"ffffffff"}, {}, 56);
    s << LabelCells("popup_yes_no", 260, 90, {dialog[0], dialog[1]}, {"ffffffff"}, {}, 52);
    s << LabelCells("popup_ok", 260, 90, {dialog[2], dialog[2]}, {"ffffffff"}, {}, 52);
    // The number of buttons and the label sheet belong together: three buttons take a sheet of
    // three cells, one or two take a sheet of two.
    PopupScene(s, "replay_menu01_popup", "Replay", 3, "window03_button", "popup_menu_labels", 560);
    PopupScene(s, "replay_menu02_popup", "Delete", 2, "window03_button2", "popup_yes_no", 520);
    PopupScene(s, "replay_menu03_popup", "Please wait", 0, "", "", 300);
    PopupScene(s, "replay_menu04_popup", "Notice", 1, "window03_button2", "popup_ok", 520);
    return s.str();
}

gumo::assetgen::GenStepRegistrar textReg("mydata_text", 115, [](GenContext& ctx) {
    std::vector<std::vector<std::u16string>> ja, en;  // gen_records_ui.cpp
    // Either language failing to load ends the step before anything is written.
    if (!gumo::assetgen::MydataMessageGroups(ctx, true, &ja) || !gumo::assetgen::MydataMessageGroups(ctx, false, &en))
        return false;
    // The two tables are compared group by group, so a message added in only one language stops
    // the step here. The group number in the error counts from 0.
    for (size_t g = 0; g < ja.size(); ++g)
        if (ja[g].size() != en[g].size()) {
            ctx.Error("text/mydata_ja.txt and text/mydata.txt: group " + std::to_string(g) +
                      " has a different number of messages in Japanese and English");
            return false;
        }
    // Both files are written from tables already checked against each other. If the first write
    // fails, the second is not tried and the step fails.
    return ctx.WriteFile("vosk/text/mydata/mydataJapanese.mtx", gumo::message::WriteMtx(ja)) &&
           ctx.WriteFile("vosk/text/mydata/mydataEnglish.mtx", gumo::message::WriteMtx(en));
});

gumo::assetgen::GenStepRegistrar uiReg("mydata_ui", 330, [](GenContext& ctx) {
    const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
    if (words == nullptr) return false;
    // Both texts are built before Check is called, so by then each word list this project uses has
    // been asked for in both languages.
    const std::string japanese = KansyouText(*words, false), english = KansyouText(*words, true);
    // The calls are chained, so the first failure ends the step: nothing is written if the words
    // do not pass, and the viewing archive is not tried if the top menu's fails.
    return words->Check(ctx) && WriteUiArchive(ctx, "mydata/mydata/mydata.narc", MydataText()) &&
           gumo::assetgen::WriteUiArchiveInLanguages(ctx, "mydata/kansyou/kansyou.narc", japanese, {}, english, {});
});

}  // namespace

// Generation step "online_ui": the UI projects of the online menus, each archive with the project
// in member 0 and its painted texture pack in member 1.
// - "menu/nettop.narc": the network top menu (scene "nettop": five panels, the message window, the
//   title), the hometown picker ("hometown_popup") and the disconnect question ("online_01_popup");
//   file 2 is the friends panel's picture (the screen puts it in place of "dummy_nettop_kakunin");
// - "common/internet_error.narc" (scene "internet_error") and "common/window_error_icon.narc": the
//   network error screen's panel, OK button and busy icon;
// - the online popups of CreateInternetPopup: "internet/loading_popup.narc" (busy),
//   "internet/internet_window00_popup.narc" (alert), "internet/internet_window01_popup.narc" (check),
//   "internet/internet_window02_popup.narc" (confirm); the last three in Japanese under these names (the
//   name every language falls back to) and in English with "_en" (titles and button words);
// - "internet/puzzleleague.narc": the league entry ("puzzleleague") and its rule popup
//   ("league_rule_select_popup"); "internet/matching.narc" (scene "matching"); "internet/rateranking.narc".
// Every layer, cast, motion and pose the screens play, sample or wait for is written here (the
// names come from the screens' top comments); motions that screens wait for are short and end.
// The picker's and the ranking's name cells are drawn from the league names of the text sources.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NamedImages;
using gumo::assetgen::PaintedWords;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;
namespace art = gumo::assetgen::art;

// ---- writing descriptions ----

std::string PanelTexture(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    // The corner radius of 22 is less than the 24 given to NineCrops, so the curve stays inside
    // the corner pieces when a panel is stretched. The rim is inset by 1 with radius 21 to follow
    // the body's outline.
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

// The 24 here is the border passed to NineCrops when the panel, glow and shape textures are
// declared. Both numbers must change together, or the nine cells no longer meet the painted
// corners.
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center") {
    // The text goes unquoted at the end of its own line, spaces included, as in "Find an
    // opponent". A line break inside it would split the description.
    return "    cast " + name + " image " + attrs + "\n      text " + font + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// A hidden cast that marks where a screen places a text (its box, alignment, colour).
std::string Anchor(const std::string& name, const std::string& attrs, int alignH, int alignV, int nl = 0) {
    // The alignment travels as "user" values beside a hidden cast, so nothing is drawn from here.
    // The numbers are written through unchanged.
    std::string s = "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " +
                    std::to_string(alignH) + "\n      user font_align_v " + std::to_string(alignV) + "\n";
    // With nl at 0 the key is left out altogether rather than written as 0, so one-line fields
    // such as those made by Field carry no "font_align_nl".
    if (nl != 0) s += "      user font_align_nl " + std::to_string(nl) + "\n";
    return s;
}

// A place that screens read (a plain cast).
std::string Pos(const std::string& name, const std::string& parent, float x, float y) {
    // The position is relative to the parent. In the disconnect popup the offset -220, 140 under a
    // frame at 960, 520 means 740, 660 on the screen, so moving a popup's frame moves its button
    // places with it.
    return "    cast " + name + " parent " + parent + " pos " + F(x) + " " + F(y) + "\n";
}

// Both fonts are built from this list, so words written with Text must keep to it. Any other
// character has to come in through the extraChars argument of CommonTextures.
constexpr const char* kLabelChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#";

// Textures every project of this step draws with; `extraChars` adds characters to the fonts.
std::string CommonTextures(const std::string& extraChars = "") {
    // Every project text calls this before its first scene, since the helpers below refer to these
    // textures and to the fonts "big" and "small" by name. Renaming one here means changing the
    // helpers too.
    std::ostringstream s;
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n";
    // The glow is painted white so that its colour comes from the cast: the button layers tint it
    // with ffd84aff, while the OK button's outline uses the same texture at part alpha.
    s << "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n"
      << NineCrops(24);
    s << "texture shape size 64 64\npaint rrect 0 0 64 64 22 ffffffff\n" << NineCrops(24);
    // Cell 0 points left (its tip is at x 8) and cell 1 points right (its tip is at x 120). The
    // arrow casts rely on this order when they choose 1 for a side starting with 'r'.
    s << "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    // Cell 0 has its tip at y 8 and points up, cell 1 has it at y 56 and points down. The ranking
    // list's arrows depend on this order.
    s << "texture updown size 128 64\npaint tri 4 56 60 56 32 8 ffffffff\npaint tri 68 8 124 8 96 56 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    // The four discs sit on the ring's radius of 50 around 64, 64 and get smaller and fainter from
    // top to right, bottom and left. That unevenness is what makes a turn of the cast visible.
    s << "texture spinner size 128 128\npaint ring 64 64 50 12 ffffff50\npaint ring 64 64 50 12 00000000\n"
         "paint disc 64 14 12 ffffffff\npaint disc 114 64 10 ffffffc0\npaint disc 64 114 9 ffffff80\n"
         "paint disc 14 64 8 ffffff50\ncrop 0 0 1 1\n";
    // These panels are chosen by name in the layer helpers: "window" is the default body of
    // WindowLayer, "accent" backs the title bars, and "ok" is the body of OkButton.
    s << PanelTexture("window", "16223cff", "6a8ad0a0") << PanelTexture("accent", "3a6fd6ff", "ffffff60")
      << PanelTexture("button", "2a4a8cff", "9ab8ffc0") << PanelTexture("row", "22345cff", "6a8ad080")
      << PanelTexture("ok", "2f9a5aff", "b8ffd0c0") << PanelTexture("warn", "a83a3aff", "ffc0c0c0");
    // Extra characters double the height of both glyph textures, 256 to 512 for the big font and
    // 128 to 256 for the small one, to make room for them. They are appended straight after the
    // label characters.
    s << "texture glyphs_big size 1024 " << (extraChars.empty() ? 256 : 512)
      << "\nfont big texture glyphs_big size 56\nchars " << kLabelChars << extraChars << "\ntexture glyphs_small size 1024 "
      << (extraChars.empty() ? 128 : 256) << "\nfont small texture glyphs_small size 34\nchars " << kLabelChars
      << extraChars << "\n";
    return s.str();
}

// The motions of a button or panel (a root cast that carries the rest, and its glow).
void ButtonMotion(std::ostringstream& s, const std::string& name, const std::string& root, bool hasGlow,
                  float dimmed = 0.35f) {
    // A pose is a straight run from a0 to a1 in alpha and from s0 to s1 in scale over `end`. A
    // motion that only holds a state has equal start and end values.
    struct Pose {
        int end;
        float a0, a1, s0, s1;
        int glow;  // -1 leave, 0 off, 1 on
        bool loop;
    };
    // The motion's name alone decides its shape, by exact match, so callers just list names.
    // Groups such as "in_on" and "back_in_on" share a row and therefore look the same.
    auto pose = [&](const std::string& n) -> Pose {
        // This is the scale of a selected button. "in_on" and "on" end at it, "loop_on" holds it,
        // and "off" and "out_on" start from it, so motions can follow each other without a jump.
        // The unselected ones meet at 1 in the same way.
        constexpr float on = 1.05f;
        if (n == "in_on" || n == "back_in_on") return {10, 0, 1, 0.9f, on, 1, false};
        if (n == "in" || n == "in_off" || n == "back_in_off") return {10, 0, 1, 0.9f, 1, 0, false};
        // The three "no_data" rows meet at the `dimmed` alpha: the first rises to it, the loop
        // holds it and the last falls from it, so an empty entry never flashes at full strength.
        if (n == "in_no_data") return {10, 0, dimmed, 0.9f, 1, 0, false};
        if (n == "out_on" || n == "next_on") return {8, 1, 0, on, 1.1f, 1, false};
        if (n == "out" || n == "out_off" || n == "next_off") return {8, 1, 0, 1, 1, 0, false};
        if (n == "out_no_data") return {8, dimmed, 0, 1, 1, 0, false};
        if (n == "on") return {6, 1, 1, 1, on, 1, false};
        if (n == "off") return {6, 1, 1, on, 1, 0, false};
        if (n == "loop_on") return {60, 1, 1, on, on, 1, true};
        if (n == "loop_off") return {60, 1, 1, 1, 1, 0, true};
        if (n == "loop") return {60, 1, 1, 1, 1, -1, true};
        if (n == "loop_no_data") return {60, dimmed, dimmed, 1, 1, 0, true};
        // A name that no row matches still yields a motion: it keeps alpha and scale at 1 over a
        // length of 8 and, with glow at -1, writes nothing for the glow cast.
        return {8, 1, 1, 1, 1, -1, false};
    };
    const Pose p = pose(name);
    Anim a(s, name, p.end, p.loop);
    // rfind with position 0 is a prefix test, so "press_l" counts as a press as well as plain
    // "press". Presses do not use the table's alpha and scale; they write their own tracks and
    // return early.
    if (name == "press" || name.rfind("press_", 0) == 0) {
        a.Cast(root).Set("color_a", 1).Track("scale_x", {{0, 1.05f}, {4, 0.94f}, {12, 1.05f}}).Track(
            "scale_y", {{0, 1.05f}, {4, 0.94f}, {12, 1.05f}});
        if (hasGlow) a.Cast("glow").Set("display", 1);
        return;
    }
    // Only the root is animated. The body, title and caption are its children and follow its alpha
    // and scale, so a new part needs no tracks of its own as long as it is parented to the root.
    a.Cast(root)
        .Track("color_a", {{0, p.a0}, {p.end, p.a1}})
        .Track("scale_x", {{0, p.s0}, {p.end, p.s1}})
        .Track("scale_y", {{0, p.s0}, {p.end, p.s1}});
    // The glow is switched by display, not faded. Callers whose layer has no cast named "glow"
    // must pass hasGlow as false, as the member list's place layers do, because the motion would
    // otherwise address a cast that is not there.
    if (hasGlow && p.glow >= 0) a.Cast("glow").Set("display", static_cast<float>(p.glow));
}

// The full set shared by the five panels of the top menu and the three buttons of the league
// entry. Except for "press", which ButtonMotion handles by itself, each name has a row in its pose
// table.
const std::vector<std::string> kPanelMotions = {"in_on",  "in_off",  "out_on",      "out_off",     "next_on",
                                                "next_off", "back_in_on", "back_in_off", "on", "off",
                                                "loop_on", "loop_off", "press", "in", "out", "loop"};

// A button or panel layer: a root at (x, y), its glow, a body of a panel texture, a title and a
// caption; extra casts go under the root.
void ButtonLayer(std::ostringstream& s, const std::string& layer, const std::string& root, float x, float y, float w,
                 float h, const std::string& body, const std::string& title, const std::string& caption,
                 const std::vector<std::string>& motions, const std::string& extra = "", bool hidden = false,
                 const std::string& under = "", float textShift = 0) {
    // The casts are written from back to front: glow, body, `under`, title, caption, `extra`. A
    // picture that should lie behind the words goes in `under`, and one that should cover them
    // goes in `extra`.
    s << "  layer " << layer << (hidden ? " hidden" : "") << "\n";
    s << "    cast " << root << " pos " << F(x) << " " << F(y) << "\n";
    // The glow is 24 larger than the body in each direction, so 12 shows on every side: a 620 by
    // 280 panel gets a 644 by 304 glow. It starts with display 0 and only the motions turn it on.
    s << "    cast glow slice 3 3 parent " << root << " size " << F(w + 24) << " " << F(h + 24)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice(root + "_body", body, "parent " + root + " size " + F(w) + " " + F(h));
    s << under;
    if (!title.empty()) {
        // A title alone sits in the middle; with a caption it moves up by 16% of the height and
        // the caption goes 22% below the middle. For the club panel, 255 high, that gives -40.8
        // and 56.1. textShift then moves both words together.
        const float ty = (caption.empty() ? 0.0f : -h * 0.16f) + textShift;
        s << Text(root + "_title", "parent " + root + " pos 0 " + F(ty) + " size " + F(w - 30) + " 70", "big", title);
    }
    if (!caption.empty())
        s << Text(root + "_caption", "parent " + root + " pos 0 " + F(h * 0.22f + textShift) + " size " + F(w - 30) +
                                         " 60 color e8f0ffff",
                  "small", caption);
    s << extra;
    // The glow cast is written unconditionally above, which is why the last argument can be true
    // for all motions here.
    for (const std::string& m : motions) ButtonMotion(s, m, root, true);
}

// A plain window layer (a root, a window body), "in", "loop", "out", with extra casts.
void WindowLayer(std::ostringstream& s, const std::string& layer, const std::string& root, float x, float y, float w,
                 float h, const std::string& extra, const std::string& texture = "window") {
    // The window body is named after the root, so a root called "frame" gives "frame_body". The
    // casts in `extra` must name that same root as their parent to slide and fade with the window.
    s << "  layer " << layer << "\n";
    s << "    cast " << root << " pos " << F(x) << " " << F(y) << "\n";
    s << Slice(root + "_body", texture, "parent " + root + " size " + F(w) + " " + F(h));
    s << extra;
    // The position tracks hold absolute values, not offsets, so y is used for the cast and again
    // in all three motions. The message window at 850, for example, rises from 880 and later sinks
    // back to 880.
    Anim(s, "in", 10).Cast(root).Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, y + 30}, {10, y}});
    // The loop states alpha and position again, so the window is also right when a screen starts
    // the loop without having played "in".
    Anim(s, "loop", 60, true).Cast(root).Set("color_a", 1).Set("pos_y", y);
    Anim(s, "out", 8).Cast(root).Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 30}});
}

// A title plate at the top left.
void TitleLayer(std::ostringstream& s, const std::string& layer, const std::string& title) {
    // The resting x of 330 appears in the cast, at the end of "in", in "loop" and at the start of
    // "out". Moving the plate means changing all of them, plus the 230 it slides in from.
    s << "  layer " << layer << "\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 480 84")
      << Text("banner_text", "parent banner size 440 80", "big", title);
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
}

// The popup window layer "window_popup_bg": a shade, the window, its title and text anchor
// "sysfont1"; "in", "loop", "out" (closed at first).
void PopupWindow(std::ostringstream& s, const std::string& title, float y, float w, float h, const std::string& extra,
                 const std::vector<std::string>& extraMotions = {}) {
    // Starting in "out" leaves the shade and the frame at alpha 0, so the popup stays unseen until
    // "in" is played.
    s << "  layer window_popup_bg initial out\n";
    // The shade covers the whole 1920 by 1080 scene from its centre. Its alpha byte 78 is 120 of
    // 255, about 0.47, which is the value that the motions below fade to and hold; change them
    // together.
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102878\n";
    // The frame is centred across the screen and only y is chosen by the caller. Everything in
    // `extra` that should scale and fade with the window has to be its child; the shade is kept
    // apart so that it fades without scaling.
    s << "    cast frame pos 960 " << F(y) << "\n";
    s << Slice("window", "window", "parent frame size " + F(w) + " " + F(h));
    // An empty title leaves out both the bar and the text, which the disconnect question, the busy
    // popup and the member list use. Otherwise the bar's centre is 44 below the top edge: in a 550
    // high window that is -231, leaving a gap of 12 above the 64 high bar.
    if (!title.empty()) {
        s << Slice("title_bar", "accent", "parent frame pos 0 " + F(-h / 2 + 44) + " size " + F(w - 40) + " 64");
        s << Text("title", "parent frame pos 0 " + F(-h / 2 + 44) + " size " + F(w - 80) + " 60", "small", title);
    }
    s << extra;
    Anim in(s, "in", 10);
    // The shade's end value has to equal the 0.47 that "loop" sets, or the background would jump
    // in brightness when the loop takes over.
    in.Cast("shade").Track("color_a", {{0, 0}, {10, 0.47f}});
    // The frame is fully opaque at 8 while its scale still grows until 10, so the last part of the
    // opening is seen at full strength.
    in.Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.85f}, {10, 1}}).Track(
        "scale_y", {{0, 0.85f}, {10, 1}});
    Anim loop(s, "loop", 60, true);
    loop.Cast("shade").Set("color_a", 0.47f);
    loop.Cast("frame").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
    Anim out(s, "out", 8);
    out.Cast("shade").Track("color_a", {{0, 0.47f}, {8, 0}});
    out.Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.9f}}).Track(
        "scale_y", {{0, 1}, {8, 0.9f}});
    for (const std::string& m : extraMotions) Anim(s, m, 4).Cast("frame").Set("color_a", 1);
}

// The text anchor of a popup's message, in the window's middle.
std::string PopupText(float w, float h, float dy = -30) {
    // The box leaves 50 free at each side and 220 in height for the title and buttons. A 1040 by
    // 420 window gives a 940 by 200 text box. The height passed in need not be the window's own,
    // as CheckPopupText shows.
    return Anchor("sysfont1", "parent frame pos 0 " + F(dy) + " size " + F(w - 100) + " " + F(h - 220) +
                                  " color ffffffff",
                  1, 1, 1);
}

// An OK button layer "ok_button" under a popup: the hit cast "ok_button_shadow" carries the rest;
// "ok_button_logo" shows cell 2 ("OK"), cells 0 and 1 read "Yes" and "No".
void OkButton(std::ostringstream& s, float x, float y, const std::string& layer = "ok_button",
              const std::vector<std::string>& motions = {"in", "loop", "press", "out", "on", "off", "in_on", "in_off",
                                                         "loop_on", "loop_off", "out_on", "out_off"}) {
    // Only the layer's name can be changed; the cast names stay the same in every copy. A project
    // can therefore hold the button under another layer name, as the hometown picker does with
    // "hometown_ok_button".
    s << "  layer " << layer << "\n";
    s << "    cast ok_button_shadow pos " << F(x) << " " << F(y) << "\n";
    // The three rectangles share a centre and shrink from 364 by 124 to 352 by 112 to 340 by 100,
    // so the outline shows 6 around the panel and the glow another 6 beyond that.
    s << "    cast glow slice 3 3 parent ok_button_shadow size 364 124 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("ok_button_outline", "glow", "parent ok_button_shadow size 352 112 color ffffff60");
    s << Slice("ok_button_panel", "ok", "parent ok_button_shadow size 340 100");
    // All three words are cells of one cast, with index 2 chosen at the start. The order is fixed
    // by LabelCanvas and the crops of LabelTextureDecl.
    s << "    cast ok_button_logo image parent ok_button_shadow size 240 64 cell labels 0 cell labels 1 cell labels 2 "
         "cell_index 2\n";
    // This cast has alpha 0 and draws nothing itself; what it carries is a place 230 to the right
    // of the button's centre, which moves with the button.
    s << "    cast null_ok_button_panel image parent ok_button_shadow pos 230 0 size 60 60 color ffffff00\n";
    for (const std::string& m : motions) ButtonMotion(s, m, "ok_button_shadow", true);
}

// The button words (yes, no, OK: the painted words "boot.dialog" of a language; the online popups
// have a variant for English and Japanese).
art::Canvas LabelCanvas(const std::vector<std::string>& words) {
    // The canvas size and the corners in `at` must match the size and crops in LabelTextureDecl.
    // Each cell is 240 by 64, so adding 120 and 32 to a corner gives the middle where the word is
    // drawn.
    art::Canvas c(512, 256);
    const int at[3][2] = {{0, 0}, {256, 0}, {0, 64}};
    // The loop ends at the shorter of three cells and the words given. With fewer words the
    // remaining cells stay unpainted.
    for (size_t i = 0; i < 3 && i < words.size(); ++i) {
        float height = 48;
        const float width = art::FontTextWidth(words[i], height);
        // Words wider than 220 are drawn smaller, which keeps about 10 free at each side of the
        // 240 wide cell. A word measuring 275 at height 48 gets 48 * 220 / 275 = 38.4.
        if (width > 220) height *= 220 / width;
        art::FontText(c, words[i], static_cast<float>(at[i][0] + 120), static_cast<float>(at[i][1] + 32), height,
                      art::Hex(0xffffff), 1, 2, art::Hex(0x102040));
    }
    return c;
}

// The name "labels" ties this picture to the texture of the same name in the project texts. A
// project that declares that texture has to be written with an image list that contains this
// entry.
NamedImages LabelImages(const std::vector<std::string>& words) {
    art::Canvas c = LabelCanvas(words);
    return {{"labels", art::ToDds(c, art::Encoding::kRgba)}};
}

std::string LabelTextureDecl() {
    // There are no paint lines here, because the pixels come from LabelImages. The crops are, in
    // order, yes, no and OK, and casts refer to them by that index.
    return "texture labels size 512 256\ncrop_px 0 0 240 64\ncrop_px 256 0 496 64\ncrop_px 0 64 240 128\n";
}

// ---- names (hometowns, areas) as image cells ----

std::vector<std::string> g_hometownNames[2];  // [english]: 1..182 at index h - 1

// Each 16-bit unit is encoded by itself in one, two or three bytes, which covers the Basic
// Multilingual Plane. U+304A, for example, becomes E3 81 8A.
std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The hometowns of both league name tables (group 3): English and Japanese.
bool ReadHometownNames(GenContext& ctx) {
    // The tables are kept for the whole run and filled once; a later call finds names and returns
    // without reading the sources again.
    if (!g_hometownNames[0].empty()) return true;
    for (int english = 0; english < 2; ++english) {
        // Index 0 is Japanese and index 1 English, the same order that OnlineWords::HometownName
        // uses when it picks a table.
        const std::string source = english ? "text/league_names.txt" : "text/league_names_ja.txt";
        std::string text, err;
        if (!ctx.ReadSource(source, &text)) return false;
        std::vector<std::vector<std::u16string>> groups;
        // The source must have exactly four groups with 182 entries in the last. The exact count
        // matters because HometownName checks its argument against 182, not against the size of
        // the vector.
        if (!gumo::message::ParseMessageSource(text, &groups, &err) || groups.size() != 4 || groups[3].size() != 182) {
            ctx.Error(source + ": no 182 hometowns in group 3 " + err);
            return false;
        }
        for (const auto& n : groups[3]) g_hometownNames[english].push_back(Utf8(n));
    }
    return true;
}

// The words painted into the online screens' name cells, in one language.
struct OnlineWords {
    // The pointer is borrowed and starts as null, so it must be set before List is called.
    // HometownName does not need it, but it does need ReadHometownNames to have succeeded.
    const PaintedWords* words = nullptr;
    bool english = false;
    const std::vector<std::string>& List(const std::string& key, size_t count) const {
        return words->List(english, key, count);
    }
    const std::string& HometownName(uint32_t h) const {
        // The result is a reference, so the empty name for numbers outside 1..182 has to outlive
        // the call; that is why it is static.
        static const std::string kNone;
        return h >= 1 && h <= 182 ? g_hometownNames[english ? 1 : 0][h - 1] : kNone;
    }
};

// Cells of name images: kNameCols x rows of kNameW x kNameH.
constexpr int kNameW = 340, kNameH = 56, kNameCols = 6;

std::string NameTextureDecl(const std::string& name, int cells) {
    // Adding kNameCols - 1 rounds the row count up. 191 cells give 196 / 6 = 32 rows, so the
    // texture is 2040 by 1792; two cells still take one full row of 2040 by 56.
    const int rows = (cells + kNameCols - 1) / kNameCols;
    std::ostringstream s;
    s << "texture " << name << " size " << kNameW * kNameCols << " " << rows * kNameH << "\n";
    for (int i = 0; i < cells; ++i) {
        // Cells run left to right, then down. Cell 100 is column 4 of row 16, so its corner is at
        // 1360, 896.
        const int x = (i % kNameCols) * kNameW, y = (i / kNameCols) * kNameH;
        s << "crop_px " << x << " " << y << " " << x + kNameW << " " << y + kNameH << "\n";
    }
    return s.str();
}

// This repeats the grid of NameTextureDecl, and the number of names must equal the cell count
// declared there. If they differ, the picture and the declared size can disagree, or casts can
// point at cells without a name.
std::vector<uint8_t> NameImage(const std::vector<std::string>& names) {
    const int cells = static_cast<int>(names.size());
    const int rows = (cells + kNameCols - 1) / kNameCols;
    art::Canvas c(kNameW * kNameCols, rows * kNameH);
    for (int i = 0; i < cells; ++i) {
        // The half cell is added because the text is placed by its middle: cell 0 is drawn around
        // 170, 28.
        const float x = static_cast<float>((i % kNameCols) * kNameW + kNameW / 2);
        const float y = static_cast<float>((i / kNameCols) * kNameH + kNameH / 2);
        art::FontText(c, names[static_cast<size_t>(i)], x, y, 40, art::Hex(0xffffff), 1, 2, art::Hex(0x102040));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

// The picker's cells: cell = area id (0..7, 190) on the area row, cell = pick on the hometown row.
std::vector<std::string> PickerNames(const OnlineWords& words) {
    // The 191 cells are 0..189 for areas and hometown picks and 190 for the home country. The
    // count must agree with the "names" texture and with the cell lists of the hometown button in
    // NetTopText.
    std::vector<std::string> names(191);
    // "online.areas": no hometown, the seven areas, the home country.
    const std::vector<std::string>& areas = words.List("online.areas", 9);
    for (size_t i = 0; i < 8; ++i) names[i] = areas[i];
    names[190] = areas[8];
    // Hometown 100 is taken out of its numeric place and put first among the picks, at cell 8. The
    // two loops below then skip it.
    names[8] = words.HometownName(100);
    // Hometowns 1..99 follow at cells 9..107, one place per number: cell 107 is hometown 99.
    for (uint32_t p = 9; p <= 107; ++p) names[p] = words.HometownName(p - 8);
    // The offset drops from 8 to 7 because hometown 100 is already placed: cell 108 is hometown
    // 101 and cell 189 is hometown 182. Together the three steps use every hometown once.
    for (uint32_t p = 108; p <= 189; ++p) names[p] = words.HometownName(p - 7);
    return names;
}

// ---- the network top menu ----

// The friends panel's picture (texture file 2 of "menu/nettop.narc", put in place of the project
// texture "dummy_nettop_kakunin" by the screen): two friends side by side, head and shoulders.
constexpr int kFriendsW = 256, kFriendsH = 192;
std::vector<uint8_t> FriendsPicture() {
    // The outer size has to stay in step with the fills, which take the whole canvas as their
    // bounds. The picture is 4:3, like the 120 by 90 cast on the friends panel, so it is shown
    // without distortion.
    art::Canvas c(kFriendsW, kFriendsH);
    // All measures hang from `top` and grow with `scale`, so a figure keeps its proportions. The
    // body's lower edge is at top + 170 * scale, which for the larger figure is 8 + 183.6 = 191.6,
    // just inside the height of 192.
    const auto person = [&c](float cx, float top, float scale, art::Rgba colour) {
        const art::Sdf head = art::Circle(cx, top + 34 * scale, 30 * scale);
        const art::Sdf body = art::RoundRect(cx - 52 * scale, top + 74 * scale, cx + 52 * scale, top + 170 * scale, 44 * scale);
        const art::Sdf figure = art::Union(head, body);
        // The outline is the same figure grown by 6 and painted first, so that the figure's own
        // fill covers all of it but the border.
        c.Fill(art::Grow(figure, 6), art::Hex(0x3a2270), 0, 0, kFriendsW, kFriendsH);
        c.Fill(figure, colour, 0, 0, kFriendsW, kFriendsH);
    };
    // The order matters: the right figure is painted first, and the larger left one overlaps it
    // with its outline, which separates the two. Swapping the calls would put the smaller one in
    // front.
    person(162, 20, 1.0f, art::Hex(0xd8c8ff));
    person(96, 8, 1.08f, art::Hex(0xffffff));
    return art::ToDds(c, art::Encoding::kRgba);
}

// The disconnect question's button words: 0 "Yes" under the cursor, 1 away from it, 2 and 3 "No".
std::vector<uint8_t> YesNoLogos(const std::vector<std::string>& words) {
    // The same cell layout as LabelCanvas with a second row fully used; size and corners must
    // match the "online_01_labels" texture in NetTopText.
    art::Canvas c(512, 128);
    const int at[4][2] = {{0, 0}, {256, 0}, {0, 64}, {256, 64}};
    for (int i = 0; i < 4; ++i) {
        // The upper row takes word 0 and the lower row word 1, so at least two words are required.
        // Even cells are painted white and odd ones greyed: cell 3 is the second word, greyed, at
        // 256, 64.
        const std::string& word = words[i < 2 ? 0 : 1];
        float height = 48;
        const float width = art::FontTextWidth(word, height);
        if (width > 220) height *= 220 / width;
        art::FontText(c, word, static_cast<float>(at[i][0] + 120), static_cast<float>(at[i][1] + 32), height,
                      (i & 1) == 0 ? art::Hex(0xffffff) : art::Hex(0x9aa8c8), 1, 2, art::Hex(0x102040));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

std::string NetTopText() {
    std::ostringstream s;
    // One project holds all three scenes, so the textures are declared once here and used by each
    // of them. Textures come before the first scene line.
    s << "project default_scene nettop\n" << CommonTextures() << LabelTextureDecl();
    // This small texture only gives the friends panel's cast a name to refer to; the real picture
    // travels separately as the archive's third member.
    s << "texture dummy_nettop_kakunin size 8 8\npaint fill 8a5ad0ff\ncrop 0 0 1 1\n";
    // No paint lines again: YesNoLogos supplies the pixels, and these four crops follow its cell
    // order.
    s << "texture online_01_labels size 512 128\ncrop_px 0 0 240 64\ncrop_px 256 0 496 64\ncrop_px 0 64 240 128\n"
         "crop_px 256 64 496 128\n";
    s << PanelTexture("panel_league", "d8583cff") << PanelTexture("panel_club", "3cae58ff")
      << PanelTexture("panel_friends", "8a5ad0ff") << PanelTexture("panel_mydata", "22989aff")
      << PanelTexture("panel_station", "d89a20ff");
    s << NameTextureDecl("names", 191);
    s << "scene nettop size 1920 1080\n";
    TitleLayer(s, "index_nettop", "Online");
    // A row of the panel table: centre, size, panel texture and the two words. The texture must be
    // one of the PanelTexture declarations above.
    struct P {
        const char* layer;
        float x, y, w, h;
        const char* tex;
        const char* title;
        const char* caption;
    };
    const P panels[5] = {
        {"puzzleleague_panel", 388, 383, 620, 280, "panel_league", "League", "Ranked matches"},
        {"club_panel", 1097, 342, 600, 255, "panel_club", "Club Rooms", "Rooms with your rules"},
        {"kakunin_panel", 267, 758, 350, 280, "panel_friends", "Friends", "Your friends list"},
        {"mydata_panel", 937, 653, 800, 140, "panel_mydata", "My Data", "Profile and records"},
        {"gumogumobs_panel", 1656, 434, 320, 500, "panel_station", "Station", "Watch replays"},
    };
    for (const P& p : panels) {
        // Each panel's root is its layer name with "_root", so names such as the body's and the
        // title's stay distinct between panels.
        const std::string root = std::string(p.layer) + "_root";
        // The friends panel shows its picture above its words.
        const bool friends = std::string(p.layer) == "kakunin_panel";
        // The picture covers -129 to -39 around the panel's middle. The text shift of 45 passed
        // below brings the title from -44.8 to about 0, so the words clear the picture.
        const std::string under =
            friends ? "    cast kakunin_picture image parent " + root + " pos 0 -84 size 120 90 cell dummy_nettop_kakunin 0\n"
                    : "";
        ButtonLayer(s, p.layer, root, p.x, p.y, p.w, p.h, p.tex, p.title, p.caption, kPanelMotions, "", false, under,
                    friends ? 45.0f : 0.0f);
    }
    WindowLayer(s, "message_window", "frame", 1140, 850, 1300, 110,
                Anchor("sysfont0", "parent frame size 1220 80 color ffffffff", 1, 1, 1));

    // The hometown picker.
    s << "scene hometown_popup size 1920 1080\n";
    // The places are offsets from the popup's frame, which PopupWindow puts at 960, 515. The area
    // row at -129 therefore lies at 386 on the screen and the hometown row at 17 lies at 532. The
    // spellings of the names are what the screen looks up.
    std::ostringstream casts;
    casts << Pos("pos_left_arrow1", "frame", -5, -134)
          << Pos("pos_right_arrow1", "frame", 593, -130)
          << Pos("pos_left_arrow2", "frame", -5, 9)
          << Pos("pos_right_arrow2", "frame", 594, 11)
          << Pos("pos_hometwon_button1", "frame", 293, -129)
          << Pos("pos_hometwon_button2", "frame", 298, 17)
          << Text("tiiki_logo", "parent frame pos -240 -129 size 400 64", "small", "Area")
          << Text("syusin_logo", "parent frame pos -240 17 size 400 64", "small", "Hometown")
          << "    cast white_box_01_black image parent frame pos 298 17 size 540 110 cell white 0 color 000000a0\n";
    // The window ends above the menu's help line (its top edge at 795), which stays readable below.
    PopupWindow(s, "Choose your hometown", 515, 1240, 550, casts.str());
    // The two arrow layers differ only in name and cell: 'r' selects cell 1, which points right.
    for (const char* side : {"right", "left"}) {
        s << "  layer " << side << "_arrow_button\n";
        s << "    cast null_arrow_button image size 60 70 color ffffff00\n";
        // The parent has alpha 0 and only marks the arrow's place. The arrow takes just display
        // from it; taking the colour too would make the arrow invisible.
        s << "    cast arrow image parent null_arrow_button size 52 52 cell arrows " << (side[0] == 'r' ? 1 : 0)
          << " color ffe070ff inherit display\n";
        // The prefix test gives "press", "press_l" and "press_r" the same bounce in both layers,
        // and "loop" pulses the alpha. The rest, "out" included, simply hold the arrow at full
        // alpha.
        for (const char* m : {"in_on", "loop", "on", "press", "press_l", "press_r", "out"}) {
            Anim a(s, m, std::string(m) == "loop" ? 60 : 8, std::string(m) == "loop");
            if (std::string(m).rfind("press", 0) == 0) {
                a.Cast("arrow").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
            } else if (std::string(m) == "loop") {
                a.Cast("arrow").Track("color_a", {{0, 1}, {30, 0.6f}, {60, 1}});
            } else {
                a.Cast("arrow").Set("color_a", 1);
            }
        }
    }
    ButtonLayer(s, "hometown_button", "hometown_button", 0, 0, 540, 90, "button", "", "",
                {"in_on", "in_off", "on", "off", "loop_on", "loop_off", "press", "out_on", "out_off"},
                [] {
                    // The extra casts are built by a lambda called on the spot, so the whole
                    // button stays one ButtonLayer call. Title and caption are empty because the
                    // words come from these cells.
                    std::ostringstream e;
                    for (const char* c : {"hometown_button_logo_on", "hometown_button_logo_off"}) {
                        e << "    cast " << c << " image parent hometown_button size " << kNameW << " " << kNameH;
                        // The cells are listed in order, so a cast's cell index is the same number
                        // as the index in PickerNames. Both logos carry the full list and can show
                        // any area or hometown.
                        for (int i = 0; i < 191; ++i) e << " cell names " << i;
                        e << "\n";
                    }
                    return e.str();
                }());
    // The button spans 662 to 762 in height, inside the picker's window, which ends at 515 + 275 =
    // 790.
    OkButton(s, 960, 712, "hometown_ok_button");

    // The disconnect question: the two-button base's own layout (button 0 "No" on the left at
    // "pos_online_01_button2", button 1 "Yes" on the right at "pos_online_01_button1").
    s << "scene online_01_popup size 1920 1080\n";
    // The empty title leaves out the bar. The window runs from 310 to 730, and the two button
    // places at 520 + 140 = 660 keep the 90 high buttons inside it.
    PopupWindow(s, "", 520, 1040, 420,
                PopupText(1040, 420, -10) + Pos("pos_online_01_button2", "frame", -220, 140) +
                    Pos("pos_online_01_button1", "frame", 220, 140) +
                    "    cast null_popup_position image parent frame size 8 8 color ffffff00\n");
    // Only one button is described, at 0, 0; the two places where it belongs are the
    // "pos_online_01_button" casts in the window above.
    s << "  layer online_01_button\n    cast online_01_button_button pos 0 0\n";
    s << "    cast glow slice 3 3 parent online_01_button_button size 324 114 color ffd84aff display 0"
      << SliceCells("glow", 24);
    s << Slice("online_01_button_panel", "button", "parent online_01_button_button size 300 90");
    // The four cells keep the order of YesNoLogos, so both the word and its bright or greyed form
    // are chosen through one index.
    s << "    cast online_01_button_logo image parent online_01_button_button size 240 64 cell online_01_labels 0 "
         "cell online_01_labels 1 cell online_01_labels 2 cell online_01_labels 3\n";
    for (const char* m : {"in_on", "in_off", "on", "off", "loop_on", "loop_off", "press", "out_on", "out_off"})
        ButtonMotion(s, m, "online_01_button_button", true);
    return s.str();
}

// "menu/nettop.narc" in Japanese and English: the project, its texture pack and (file 2) the
// friends panel's picture.
bool WriteNetTopArchives(GenContext& ctx, const NamedImages& japaneseImages, const NamedImages& englishImages) {
    // The top menu has its own writer because its archive needs a third member besides the project
    // and the texture pack.
    const std::string path = "menu/nettop.narc";
    std::string japanese;
    // The Japanese project is derived from the English text rather than written a second time, so
    // layout changes in NetTopText reach both languages. A failure here stops before anything is
    // written.
    if (!gumo::assetgen::JapaneseLabelText(ctx, path, NetTopText(), &japanese)) return false;
    const std::vector<uint8_t> friends = FriendsPicture();
    // Member 0 and member 1 are built from the same text and images and differ only in the flag,
    // which keeps the texture names in the project and the pack in agreement.
    const auto write = [&ctx, &friends](const std::string& out, const std::string& text, const NamedImages& images) {
        std::vector<std::vector<uint8_t>> members(3);
        if (!gumo::assetgen::BuildUiMemberFromText(ctx, text, out, false, &members[0], images) ||
            !gumo::assetgen::BuildUiMemberFromText(ctx, text, out, true, &members[1], images))
            return false;
        // Both languages get the same picture, since it contains no words. The screen addresses it
        // by its position, so it has to stay the third member.
        members[2] = friends;
        return ctx.WriteFile(out, gumo::file::narc::Write(members, false));
    };
    // The Japanese archive comes first, and && skips the English one if it could not be written.
    return write(path, japanese, japaneseImages) &&
           write(gumo::assetgen::EnglishArchivePath(path), NetTopText(), englishImages);
}

// ---- the network error screen ----

std::string InternetErrorText() {
    std::ostringstream s;
    s << "project default_scene internet_error\n" << CommonTextures() << LabelTextureDecl();
    s << "scene internet_error size 1920 1080\n";
    // The title bar is placed by hand because this is a WindowLayer and not a popup. In the 460
    // high window its centre at -186 leaves the same gap of 12 at the top that PopupWindow gives.
    WindowLayer(s, "tuushin_panel", "frame", 960, 470, 1180, 460,
                Slice("title_bar", "warn", "parent frame pos 0 -186 size 1140 64") +
                    Text("title", "parent frame pos 0 -186 size 1100 60", "small", "Network") +
                    Anchor("tuushin_panel_sysfont", "parent frame pos 0 -10 size 1060 260 color ffffffff", 1, 1, 1));
    // The button is centred at 723 while the panel ends at 470 + 230 = 700, so it sits across the
    // lower edge.
    OkButton(s, 948, 723);
    return s.str();
}

std::string ErrorIconText() {
    std::ostringstream s;
    s << "project default_scene window_error_icon\n" << CommonTextures();
    s << "scene window_error_icon size 1920 1080\n  layer window_error_icon\n";
    // The icon shares the height 723 with the error screen's OK button. That button ends at 948 +
    // 170 = 1118, exactly where the 64 wide icon centred at 1150 begins; move both together.
    s << "    cast icon pos 1150 723\n    cast ring image parent icon size 64 64 cell spinner 0\n";
    Anim(s, "in", 8).Cast("icon").Track("color_a", {{0, 0}, {8, 1}});
    // The fade is on the parent and the rotation on the child, so the two never write to the same
    // cast. 0 and 360 look alike, which hides the point where the loop starts over.
    Anim(s, "loop", 60, true).Cast("icon").Set("color_a", 1).Cast("ring").Track("rot", {{0, 0}, {60, 360}});
    Anim(s, "out", 8).Cast("icon").Track("color_a", {{0, 1}, {8, 0}});
    return s.str();
}

// ---- online popups ----

std::string TextPopupText(const std::string& scene, const std::string& title, const std::string& extraChars = "") {
    // Used for both the busy popup and the alert, which have no buttons and therefore need no
    // label texture. The scene name doubles as the project's default scene.
    std::ostringstream s;
    s << "project default_scene " << scene << "\n" << CommonTextures(extraChars);
    s << "scene " << scene << " size 1920 1080\n";
    // The text box is 160 high around 20, so it ends at 100; the busy picture starts at 130 - 28 =
    // 102, directly below it.
    PopupWindow(s, title, 520, 1040, 380,
                PopupText(1040, 380, 20) + "    cast busy image parent frame pos 0 130 size 56 56 cell spinner 0\n");
    return s.str();
}

// The popups' titles in Japanese, and the characters they need.
constexpr const char* kNoticeJa = "\u304a\u77e5\u3089\u305b";    // "Notice"
constexpr const char* kQuestionJa = "\u78ba\u8a8d";               // "Question" (confirmation)
// Every character of the two titles, each listed once. It has to be extended when a title changes,
// because the label fonts contain no Japanese characters of their own.
constexpr const char* kPopupCharsJa = "\u304a\u77e5\u3089\u305b\u78ba\u8a8d";

std::string CheckPopupText(bool japanese = false) {
    // The flag changes only the title and the font's characters here. The Japanese button words
    // come from the image list given when the archive is written.
    std::ostringstream s;
    s << "project default_scene internet_window01_popup\n" << CommonTextures(japanese ? kPopupCharsJa : "")
      << LabelTextureDecl();
    s << "scene internet_window01_popup size 1920 1080\n";
    // The OK button lies wholly inside the area that answers a click on it (y 659..797 of 1080),
    // in a window made taller to hold it.
    PopupWindow(s, japanese ? kNoticeJa : "Notice", 550, 1040, 520, PopupText(1040, 420, -30));
    // At 728 the 100 high button covers 678 to 778. The window reaches from 290 to 810, and the
    // message box, sized as for a 420 high window, ends at 620, so it stays clear of the button.
    OkButton(s, 960, 728);
    return s.str();
}

std::string ConfirmPopupText(bool japanese = false) {
    // Built like the disconnect question, but here button 1 is the left place and button 2 the
    // right one. The two scenes must not have their place names exchanged.
    std::ostringstream s;
    s << "project default_scene internet_window02_popup\n" << CommonTextures(japanese ? kPopupCharsJa : "")
      << LabelTextureDecl();
    s << "scene internet_window02_popup size 1920 1080\n";
    // The places come out at 740, 660 and 1180, 660 on the screen: the frame's 960, 520 plus the
    // offsets.
    PopupWindow(s, japanese ? kQuestionJa : "Question", 520, 1040, 420,
                PopupText(1040, 420, -10) + Pos("pos_window02__button1", "frame", -220, 140) +
                    Pos("pos_window02__button2", "frame", 220, 140) +
                    "    cast null_popup_position image parent frame size 8 8 color ffffff00\n");
    s << "  layer window02__button\n    cast window02_button_shadow pos 0 0\n";
    s << "    cast glow slice 3 3 parent window02_button_shadow size 324 114 color ffd84aff display 0"
      << SliceCells("glow", 24);
    s << Slice("window02_button_panel", "button", "parent window02_button_shadow size 300 90");
    // Both logo casts hold the same two words, yes and no, from the shared labels. There is no
    // greyed version here as there is in the disconnect question.
    for (const char* c : {"window02_button_logo_on", "window02_button_logo_off"})
        s << "    cast " << c << " image parent window02_button_shadow size 240 64 cell labels 0 cell labels 1\n";
    for (const char* m : {"in_on", "in_off", "on", "off", "loop_on", "loop_off", "press", "out_on", "out_off"})
        ButtonMotion(s, m, "window02_button_shadow", true);
    return s.str();
}

// ---- the league entry and its rule popup ----

// The characters' faces (cells 0..23): a coloured disc with the character's initial.
std::vector<uint8_t> CharaImage() {
    // Six columns by four rows of 128 square cells. CharaTextureDecl repeats this grid and must
    // follow any change to it.
    art::Canvas c(128 * 6, 128 * 4);
    for (int i = 0; i < 24; ++i) {
        const float x = static_cast<float>((i % 6) * 128 + 64), y = static_cast<float>((i / 6) * 128 + 64);
        // The hue steps by 1/24 so that no two faces share a colour. The last four numbers bound
        // the fill to the cell, and the radius of 56 leaves 8 free at the edge.
        c.Fill(art::Circle(x, y, 56), art::Hsv(static_cast<float>(i) / 24.0f, 0.55f, 0.95f), x - 64, y - 64, x + 64, y + 64);
        c.Fill(art::Ring(art::Circle(x, y, 56), 4), art::Hex(0xffffff), x - 64, y - 64, x + 64, y + 64);
        // The letter follows from the cell index, from 'A' at 0 to 'X' at 23.
        const std::string letter(1, static_cast<char>('A' + i));
        art::FontText(c, letter, x, y, 72, art::Hex(0xffffff), 1, 3, art::Hex(0x203050));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

std::string CharaTextureDecl() {
    std::ostringstream s;
    s << "texture chara size 768 512\n";
    // The crops run in the same order as the loop in CharaImage: cell 23 is column 5 of row 3,
    // from 640, 384 to 768, 512.
    for (int i = 0; i < 24; ++i)
        s << "crop_px " << (i % 6) * 128 << " " << (i / 6) * 128 << " " << (i % 6) * 128 + 128 << " " << (i / 6) * 128 + 128
          << "\n";
    return s.str();
}

// The player window's icon: the stand-in textures that the loaded medium-size parts replace,
// and the window's casts that show them (background, picture, frame over each other) under the
// null cast "dummy_playericon".
std::string WindowIconTextureDecl() {
    // The names end in "_m", which WindowIconCasts appends to its cast names to find them. Both
    // lists have to change together.
    std::ostringstream s;
    for (const char* part : {"dummy_playericon_bg_m", "dummy_playericon_chara_m", "dummy_playericon_frame_m"})
        s << "texture " << part << " size 8 8\ncrop 0 0 1 1\n";
    return s.str();
}
std::string WindowIconCasts(int x, int y) {
    // The three pictures start hidden and lie at the same place as the null cast, each with the
    // frame as parent. Their order is their stacking: background, character, frame.
    std::ostringstream s;
    s << "    cast dummy_playericon parent frame pos " << x << " " << y << "\n";
    for (const char* c : {"dummy_playericon_bg", "dummy_playericon_chara", "dummy_playericon_frame"})
        s << "    cast " << c << " image parent frame pos " << x << " " << y << " size 64 64 cell " << c << "_m 0 hidden\n";
    return s.str();
}

std::vector<std::string> CharaNames() {
    // The position in this table is the cell index in "chara_names" and goes with the same index
    // in the face texture. The names are not translated, so both languages get the same cells.
    static const char* codes[24] = {"Ami", "Bel", "Cal", "Dor", "Eri", "Fin", "Gus", "Hal", "Ivy", "Jon", "Kai", "Lux",
                                    "Mio", "Nel", "Oto", "Pam", "Qin", "Ren", "Sal", "Tet", "Uma", "Vex", "Wen", "Yan"};
    return std::vector<std::string>(codes, codes + 24);
}

// The count of 8 must match the "rule_cells" declaration and the cell loop of the value row in
// LeagueText.
std::vector<std::string> RuleCellNames(const OnlineWords& words) { return words.List("online.rule_cells", 8); }

// A caption and a value anchor of the player window.
std::string Field(const std::string& anchor, const std::string& caption, float x, float y) {
    // x is a point between the two parts: the caption is centred 150 to its left and the value 110
    // to its right. With x at 170 the value's box ends at 170 + 110 + 150 = 430, the edge of the
    // 860 wide window.
    return Text(anchor + "_caption", "parent frame pos " + F(x - 150) + " " + F(y) + " size 260 50 color a8c0f0ff",
                "small", caption, "left") +
           Anchor(anchor, "parent frame pos " + F(x + 110) + " " + F(y) + " size 300 50 color ffffffff", 1, 1);
}

std::string LeagueText() {
    // Two scenes share one project here, the entry screen and its rule popup, so the textures of
    // both are declared up front.
    std::ostringstream s;
    s << "project default_scene puzzleleague\n" << CommonTextures() << LabelTextureDecl() << CharaTextureDecl()
      << WindowIconTextureDecl();
    s << NameTextureDecl("chara_names", 24) << NameTextureDecl("rule_cells", 8);
    s << PanelTexture("panel_search", "d8583cff") << PanelTexture("panel_rank", "2f78d8ff")
      << PanelTexture("panel_setting", "6a6a8aff") << PanelTexture("badge", "e0b030ff", "fff0b0ff");
    // These panels are plain images with two cells instead of nine-piece slices, because a row
    // switches its look by cell index. The corners therefore stretch with the row.
    s << "texture row_cells size 128 64\npaint rrect 2 2 60 60 14 3a6fd6ff\npaint rrect 66 2 60 60 14 22345cff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "texture ok_cells size 128 64\npaint rrect 2 2 60 60 14 2f9a5aff\npaint rrect 66 2 60 60 14 2a5a44ff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "scene puzzleleague size 1920 1080\n";
    TitleLayer(s, "index_puzzleleague", "League");
    // The window only forms the backing and has no extra casts; the three buttons are layers of
    // their own, with motions independent of it. It spans 84 to 904 by 340 to 840 and encloses
    // them all.
    WindowLayer(s, "button_panel_window", "frame", 494, 590, 820, 500, "");
    ButtonLayer(s, "sagasu_button", "sagasu_root", 494, 520, 700, 240, "panel_search", "Find an opponent",
                "Ranked match", kPanelMotions);
    ButtonLayer(s, "ranking_button", "ranking_root", 307, 745, 350, 110, "panel_rank", "Ranking", "", kPanelMotions);
    ButtonLayer(s, "setting_button", "setting_root", 683, 745, 350, 110, "panel_setting", "Settings", "", kPanelMotions);
    std::ostringstream player;
    // The cast line is left open after cell 0, and the loops add the remaining cells to the same
    // line. A character's number is thus the index both for the face and for the name below it.
    player << Slice("name_bar", "accent", "parent frame pos 0 -250 size 820 70")
           << Anchor("sysfont0", "parent frame pos 0 -250 size 780 60 color ffffffff", 1, 1)
           << "    cast chara image parent frame pos -300 -90 size 180 180 cell chara 0";
    for (int i = 1; i < 24; ++i) player << " cell chara " << i;
    player << "\n    cast chara_name image parent frame pos -300 40 size " << kNameW << " " << kNameH;
    for (int i = 0; i < 24; ++i) player << " cell chara_names " << i;
    player << "\n";
    player << WindowIconCasts(330, -250);
    player << Field("danni_sysfont", "Rank", 170, -160) << Field("reito_sysfont", "Rate", 170, -100)
           << Field("syozoku_sysfont", "League", 170, -40) << Field("syusinti_sysfont", "Hometown", 170, 20)
           << Field("tiiki_sysfont", "Area place", 170, 110) << Field("zenkoku_sysfont", "National place", 170, 170);
    WindowLayer(s, "player_window", "frame", 1390, 500, 860, 600, player.str());
    WindowLayer(s, "message_window", "frame", 960, 880, 1760, 80,
                Anchor("sysfont0", "parent frame size 1700 70 color ffffffff", 1, 1, 1));
    // The completion badge, one pose per best class.
    s << "  layer league_comp hidden\n    cast comp pos 1700 280\n"
      << Slice("comp_body", "badge", "parent comp size 180 70")
      << Text("comp_text", "parent comp size 170 60 color 402000ff", "small", "Master");
    Anim(s, "in", 10).Cast("comp").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 1.4f}, {10, 1}}).Track(
        "scale_y", {{0, 1.4f}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("comp").Set("color_a", 1);
    Anim(s, "out", 8).Cast("comp").Track("color_a", {{0, 1}, {8, 0}});
    // The poses tint "comp_body" only, while "in", "loop" and "out" drive its parent "comp", so
    // the tint stays while the badge appears or fades. Green falls from 0.9 to 0.4 as blue rises
    // from 0.5 to 1.0.
    for (int i = 1; i <= 6; ++i)
        Anim(s, "typ_icon" + std::to_string(i), 1)
            .Cast("comp_body")
            .Set("color_r", 1)
            .Set("color_g", 1.0f - 0.1f * static_cast<float>(i))
            .Set("color_b", 0.4f + 0.1f * static_cast<float>(i));

    // The rule popup.
    s << "scene league_rule_select_popup size 1920 1080\n";
    // The popup's frame is at 960, 540, so the row places at 315, -103 and 315, 8 come out at
    // 1275, 437 and 1275, 548.
    std::ostringstream casts;
    casts << Pos("pos_on_off_button1", "frame", 315, -103) << Pos("pos_on_off_button2", "frame", 315, 8)
          << Anchor("sysfont1", "parent frame pos -260 -103 size 420 60 color ffffffff", 1, 1)
          << Anchor("sysfont2", "parent frame pos -260 8 size 420 60 color ffffffff", 1, 1)
          << "    cast white_box2_black image parent frame pos 315 8 size 440 70 cell white 0 color 00000060\n";
    PopupWindow(s, "League settings", 540, 1200, 520, casts.str());
    // These places are given in screen coordinates, not under the frame. They lie 263 to either
    // side of the rows' centre at 1275 and on the same heights, 437 and 548, so they must be
    // changed along with the popup or its rows.
    s << "  layer arrow_button\n    cast pos_left_arrow1 pos 1012 437\n    cast pos_left_arrow2 pos 1012 548\n"
         "    cast pos_right_arrow1 pos 1538 437\n    cast pos_right_arrow2 pos 1538 548\n";
    // A value row: its panel (cell 0 highlighted, 1 plain) and the value's cells.
    s << "  layer on_off_button\n    cast on_off_button pos 1275 437\n";
    s << "    cast glow slice 3 3 parent on_off_button size 454 94 color ffd84aff display 0" << SliceCells("glow", 24);
    s << "    cast on_off_button_panel image parent on_off_button size 430 72 cell row_cells 0 cell row_cells 1\n";
    // Both logo casts list the eight rule words in order, so the index from "online.rule_cells"
    // can be used on either.
    for (const char* c : {"on_off_button_panel_logo_on", "on_off_button_panel_logo_off"}) {
        s << "    cast " << c << " image parent on_off_button size " << kNameW << " " << kNameH;
        for (int i = 0; i < 8; ++i) s << " cell rule_cells " << i;
        s << "\n";
    }
    for (const char* m : {"in_on", "loop_on", "out_on", "in_off", "loop_off", "out_off", "on", "off"})
        ButtonMotion(s, m, "on_off_button", true);
    // Both arrows live in one layer here, unlike the picker's. Their motions therefore name each
    // arrow separately, and "press_l" and "press_r" move only the arrow pressed.
    s << "  layer arrow_lr\n";
    for (const char* side : {"left", "right"}) {
        s << "    cast null_tab_arrow_" << side << " image size 56 64 color ffffff00\n";
        s << "    cast arrow_" << side << " image parent null_tab_arrow_" << side << " size 48 48 cell arrows "
          << (side[0] == 'r' ? 1 : 0) << " color ffe070ff inherit display\n";
    }
    Anim(s, "in", 8).Cast("arrow_left").Track("color_a", {{0, 0}, {8, 1}}).Cast("arrow_right").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 60, true).Cast("arrow_left").Track("color_a", {{0, 1}, {30, 0.6f}, {60, 1}}).Cast("arrow_right").Track(
        "color_a", {{0, 1}, {30, 0.6f}, {60, 1}});
    Anim(s, "out", 8).Cast("arrow_left").Track("color_a", {{0, 1}, {8, 0}}).Cast("arrow_right").Track("color_a", {{0, 1}, {8, 0}});
    Anim(s, "press_l", 8).Cast("arrow_left").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    Anim(s, "press_r", 8).Cast("arrow_right").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    s << "  layer ok_button\n    cast ok_root pos 965 665\n";
    s << "    cast glow slice 3 3 parent ok_root size 364 104 color ffd84aff display 0" << SliceCells("glow", 24);
    // This button is written out rather than made by OkButton, because its panel changes between a
    // bright and a dark cell.
    s << "    cast ok_button_panel image parent ok_root size 340 84 cell ok_cells 0 cell ok_cells 1\n";
    // The word is listed twice so that the logo can be given the same index as the panel: cell 1
    // exists and still reads "OK".
    s << "    cast ok_button_logo image parent ok_root size 240 64 cell labels 2 cell labels 2\n";
    for (const char* m : {"in_on", "loop_on", "out_on", "in_off", "loop_off", "out_off", "on", "off", "press"})
        ButtonMotion(s, m, "ok_root", true);
    return s.str();
}

// The title is a picture of two cells (0 the league's matching, 1 a room's), painted per language
// from "online.matching_titles": the room matching screen shows cell 1.
std::string MatchingText() {
    std::ostringstream s;
    s << "project default_scene matching\n" << CommonTextures() << NameTextureDecl("matching_titles", 2);
    s << "scene matching size 1920 1080\n";
    // The shadow is the same picture in half-transparent black, offset by 3, 3 and written first
    // so that it lies behind. Both casts carry both cells and must be set to the same one. The
    // size 408 by 67 is the 340 by 56 cell enlarged by 1.2.
    s << "  layer index_matching\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 480 84")
      << "    cast index_matching_logo_shadow image parent banner pos 3 3 size 408 67 cell matching_titles 0 "
         "cell matching_titles 1 color 00000080\n"
      << "    cast index_matching_logo image parent banner size 408 67 cell matching_titles 0 cell matching_titles 1\n";
    // The same slide as in TitleLayer, repeated because this banner holds a picture instead of a
    // text.
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
    WindowLayer(s, "window_bg", "frame", 960, 520, 1100, 300,
                Anchor("sysfont1", "parent frame pos 0 -50 size 1000 120 color ffffffff", 1, 1, 1));
    // The busy ring is its own layer at 960, 600, below the message box centred at 470 and still
    // inside the window, which ends at 670.
    s << "  layer matching_icon\n    cast icon pos 960 600\n    cast ring image parent icon size 110 110 cell spinner 0\n";
    Anim(s, "in", 10).Cast("icon").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("icon").Set("color_a", 1).Cast("ring").Track("rot", {{0, 0}, {60, 360}});
    Anim(s, "out", 8).Cast("icon").Track("color_a", {{0, 1}, {8, 0}});
    return s.str();
}

// ---- the rate ranking ----

// Each tab's word twice ("online.ranking_tabs": national top, around me, area top, area around me).
std::vector<std::string> TabNames(const OnlineWords& words) {
    // Tab t fills cells 2t and 2t + 1 with the same word, so four tabs make the eight cells that
    // the "tab_names" texture declares.
    std::vector<std::string> names;
    for (const std::string& tab : words.List("online.ranking_tabs", 4)) names.insert(names.end(), 2, tab);
    return names;
}

std::vector<std::string> AreaCellNames(const OnlineWords& words) {
    // The ranking uses another order than the picker, so its cells are computed from the hometown
    // number. The cells run from 0 to 181, with no entries for areas.
    std::vector<std::string> names(182, "");
    for (uint32_t h = 1; h <= 182; ++h) {
        // Hometown 100 comes first, 48..99 take cells 1..52, 101..182 take 53..134, and 1..47 go
        // to the end at 135..181. Each hometown gets a cell of its own and none is left empty.
        uint32_t c = 135;
        if (h <= 47) c = h + 134;
        else if (h <= 99) c = h - 47;
        else if (h == 100) c = 0;
        else c = h - 48;
        if (c < names.size()) names[c] = words.HometownName(h);
    }
    return names;
}

std::vector<std::string> DigitNames() {
    // The cell index equals the digit, so a digit of a number can be used directly as an index.
    std::vector<std::string> d;
    for (int i = 0; i < 10; ++i) d.push_back(std::to_string(i));
    return d;
}

std::string RateRankingText() {
    std::ostringstream s;
    s << "project default_scene rateranking\n" << CommonTextures() << LabelTextureDecl() << CharaTextureDecl()
      << WindowIconTextureDecl();
    s << NameTextureDecl("chara_names", 24) << NameTextureDecl("tab_names", 8) << NameTextureDecl("area_names", 182)
      << NameTextureDecl("digits", 10) << PanelTexture("badge", "e0b030ff", "fff0b0ff");
    // Three row looks side by side, dark, blue and green. The row's panels list them as cells 0, 1
    // and 2.
    s << "texture list_cells size 192 64\npaint rrect 2 2 60 60 14 22345cff\npaint rrect 66 2 60 60 14 3a6fd6ff\n"
         "paint rrect 130 2 60 60 14 2f7a5aff\ncrop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\n";
    s << "scene rateranking size 1920 1080\n";
    TitleLayer(s, "index_rateranking", "Rate Ranking");
    // The tab bar.
    s << "  layer setting_panel\n    cast tabs pos 464 293\n";
    s << "    cast glow slice 3 3 parent tabs size 700 84 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("tabs_body", "accent", "parent tabs size 680 67");
    s << "    cast tab_on_panel_shadow image parent tabs size 680 67 color ffffff00\n";
    // The tab's word sits left of the middle. The two hidden casts below lie at the same place to
    // the right of it, each with all the area cells, so that a hometown's name can stand beside
    // the word.
    s << "    cast tab_txt image parent tabs pos -120 0 size " << kNameW << " " << kNameH;
    for (int i = 0; i < 8; ++i) s << " cell tab_names " << i;
    s << "\n";
    for (const char* c : {"tab_txt1", "tab_txt2"}) {
        s << "    cast " << c << " image parent tabs pos 170 0 size 300 50";
        for (int i = 0; i < 182; ++i) s << " cell area_names " << i;
        s << " hidden\n";
    }
    for (const char* m : {"in", "out"}) ButtonMotion(s, m, "tabs", true);
    // Six sets of motions: t of 0 to 3 gives the suffixes "0" to "3", and 4 and 5 give
    // "_no_syussin0" and "_no_syussin1".
    for (int t = 0; t < 6; ++t) {
        const std::string n = t < 4 ? std::to_string(t) : "_no_syussin" + std::to_string(t - 4);
        ButtonMotion(s, "on" + n, "tabs", true);
        {
            Anim a(s, "off" + n, 6);
            // The tab bar is wide, so it grows only to 1.03 when selected instead of the buttons'
            // 1.05. This motion starts there and returns to 1.
            a.Cast("tabs").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {6, 1}}).Track("scale_y", {{0, 1.03f}, {6, 1}});
            a.Cast("glow").Set("display", 0);
        }
        {
            Anim a(s, "next_on" + n, 8);
            // After a change of tab the bar is already at its selected size, so only the alpha
            // moves, from 0.4 back to 1, with the glow on throughout.
            a.Cast("tabs").Track("color_a", {{0, 0.4f}, {8, 1}}).Set("scale_x", 1.03f).Set("scale_y", 1.03f);
            a.Cast("glow").Set("display", 1);
        }
        ButtonMotion(s, "press" + n, "tabs", true);
    }
    s << "  layer setting_arrow\n    cast tab_arrow_left_shadow image pos 68 302 size 50 56 cell arrows 0 color ffe070ff\n"
         "    cast tab_arrow_right_shadow image pos 862 302 size 50 56 cell arrows 1 color ffe070ff\n";
    Anim(s, "in", 8).Cast("tab_arrow_left_shadow").Track("color_a", {{0, 0}, {8, 1}}).Cast("tab_arrow_right_shadow").Track(
        "color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 60, true).Cast("tab_arrow_left_shadow").Track("color_a", {{0, 1}, {30, 0.5f}, {60, 1}}).Cast(
        "tab_arrow_right_shadow").Track("color_a", {{0, 1}, {30, 0.5f}, {60, 1}});
    // "off" dims the arrows to a quarter and leaves them in view, while "out" below takes them
    // away completely.
    Anim(s, "off", 6).Cast("tab_arrow_left_shadow").Track("color_a", {{0, 1}, {6, 0.25f}}).Cast("tab_arrow_right_shadow").Track(
        "color_a", {{0, 1}, {6, 0.25f}});
    Anim(s, "out", 8).Cast("tab_arrow_left_shadow").Track("color_a", {{0, 1}, {8, 0}}).Cast("tab_arrow_right_shadow").Track(
        "color_a", {{0, 1}, {8, 0}});
    Anim(s, "press_l", 8).Cast("tab_arrow_left_shadow").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track(
        "scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    Anim(s, "press_r", 8).Cast("tab_arrow_right_shadow").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track(
        "scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    // The list arrows.
    s << "  layer arrow_ud02\n    cast col0 image pos 410 383 size 60 44 color ffffff00\n"
         "    cast arrow_up_shadow image parent col0 size 48 40 cell updown 0 color ffe070ff inherit display\n"
         "    cast arrow_up_panel image parent col0 size 30 24 cell updown 0 color fff8d0ff inherit display\n"
         "    cast col1 image pos 410 881 size 60 44 color ffffff00\n"
         "    cast arrow_down_shadow image parent col1 size 48 40 cell updown 1 color ffe070ff inherit display\n"
         "    cast arrow_down_panel image parent col1 size 30 24 cell updown 1 color fff8d0ff inherit display\n";
    // The parents are only places and remain at alpha 0. The arrows under them take nothing but
    // display from them, so this does not hide the arrows.
    Anim(s, "in", 8).Cast("col0").Set("color_a", 0).Cast("col1").Set("color_a", 0);
    // Only the larger arrow pulses; the small bright one on top of it keeps its alpha.
    Anim(s, "loop", 60, true).Cast("arrow_up_shadow").Track("color_a", {{0, 1}, {30, 0.5f}, {60, 1}}).Cast(
        "arrow_down_shadow").Track("color_a", {{0, 1}, {30, 0.5f}, {60, 1}});
    Anim(s, "out", 8).Cast("arrow_up_shadow").Track("color_a", {{0, 1}, {8, 0}}).Cast("arrow_down_shadow").Track(
        "color_a", {{0, 1}, {8, 0}});
    Anim(s, "press_up", 8).Cast("arrow_up_shadow").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track(
        "scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    Anim(s, "press_down", 8).Cast("arrow_down_shadow").Track("scale_x", {{0, 1}, {3, 1.3f}, {8, 1}}).Track(
        "scale_y", {{0, 1}, {3, 1.3f}, {8, 1}});
    // The places of the five rows, and a row (copied four times by the screen).
    s << "  layer list_offset\n";
    // The rows are not evenly spaced: the steps are 85, 88, 87 and 86. The row layer below is
    // placed on the first of them, at 430, 462.
    const int rowY[5] = {462, 547, 635, 722, 808};
    for (int i = 0; i < 5; ++i) s << "    cast pos_list" << i << " pos 430 " << rowY[i] << "\n";
    // This parent starts at alpha 0 and its children follow it, so a row stays invisible until one
    // of its motions raises the alpha.
    s << "  layer list\n    cast null_list_offset image pos 430 462 size 800 66 color ffffff00\n";
    s << "    cast row image parent null_list_offset size 800 66 color ffffffff\n";
    // Character 10 of the name is its final digit. Panel 0 covers the whole row of 800, and panel
    // 1 only the 120 at its left end, under the anchor "list_sysfont0".
    for (const char* c : {"list_panel0", "list_panel1"})
        s << "    cast " << c << " image parent null_list_offset size " << (c[10] == '0' ? "800 66" : "120 66 pos -340 0")
          << " cell list_cells 0 cell list_cells 1 cell list_cells 2\n";
    s << "    cast list_black image parent null_list_offset size 800 66 color 00000000\n";
    s << Anchor("list_sysfont0", "parent null_list_offset pos -340 0 size 110 56 color ffffffff", 1, 1)
      << Anchor("list_sysfont1", "parent null_list_offset pos 20 0 size 400 56 color ffffffff", 0, 1)
      << Anchor("list_sysfont2", "parent null_list_offset pos 300 0 size 160 56 color ffe070ff", 1, 1);
    for (const char* c : {"dummy_playericon_bg_list", "dummy_playericon_chara_list", "dummy_playericon_frame_list"})
        s << "    cast " << c << " image parent null_list_offset pos -230 0 size 64 64 cell white 0 hidden\n";
    for (const char* m : {"in_on", "in_off", "out_on", "out_off", "on", "off", "loop_on", "loop_off", "in_no_data",
                          "out_no_data", "loop_no_data"}) {
        // The tracks follow from the name: "in" starts at 0, "out" ends at 0, and the others hold
        // 1. Names beginning with "loop" last 60 and repeat.
        const std::string name = m;
        float a0 = 1, a1 = 1;
        int end = name.rfind("loop", 0) == 0 ? 60 : 8;
        if (name.rfind("in", 0) == 0) a0 = 0;
        if (name.rfind("out", 0) == 0) a1 = 0;
        const bool none = name.find("no_data") != std::string::npos;
        // For rows without data, any end that is not 0 becomes 0.3. "in_no_data" thus goes from 0
        // to 0.3, the loop stays at 0.3 and "out_no_data" falls from 0.3 to 0. This must come
        // after the in and out tests.
        if (none) {
            a0 = a0 > 0 ? 0.3f : 0;
            a1 = a1 > 0 ? 0.3f : 0;
        }
        Anim(s, name, end, name.rfind("loop", 0) == 0).Cast("null_list_offset").Track("color_a", {{0, a0}, {end, a1}});
    }
    s << "  layer new\n    cast pos_new_list pos 60 462\n    cast new_panel image size 80 40 cell white 0 color e04848ff\n";
    // The marker is switched rather than faded: alpha is set to 1 or 0 for the whole motion.
    Anim(s, "in", 8).Cast("new_panel").Set("color_a", 1);
    Anim(s, "out", 8).Cast("new_panel").Set("color_a", 0);
    // The player window (as the league entry's), the count of registered players, the guide.
    std::ostringstream player;
    // The player window is lower than the league entry's, 540 instead of 600, so the offsets are
    // its own, and it has four fields without the two places.
    player << Slice("name_bar", "accent", "parent frame pos 0 -220 size 820 70")
           << Anchor("sysfont0", "parent frame pos 0 -220 size 780 60 color ffffffff", 1, 1)
           << "    cast chara image parent frame pos -280 -60 size 180 180 cell chara 0";
    for (int i = 1; i < 24; ++i) player << " cell chara " << i;
    player << "\n    cast chara_name image parent frame pos -280 70 size " << kNameW << " " << kNameH;
    for (int i = 0; i < 24; ++i) player << " cell chara_names " << i;
    player << "\n";
    player << WindowIconCasts(330, -220);
    player << Field("danni_sysfont", "Rank", 180, -120) << Field("reito_sysfont", "Rate", 180, -50)
           << Field("syozoku_sysfont", "League", 180, 20) << Field("syusinti_sysfont", "Hometown", 180, 90);
    WindowLayer(s, "player_window", "frame", 1390, 470, 860, 540, player.str());
    std::ostringstream count;
    count << Text("touroku_caption", "parent frame pos -110 0 size 260 50 color a8c0f0ff", "small", "Players");
    // Six digits, with number 0 leftmost at x 40 and each next one 34 further, up to 210. The
    // casts are 150 wide because the digit stands in the middle of a wide name cell; they overlap
    // only in the empty margins.
    for (int i = 0; i < 6; ++i) {
        count << "    cast touroku_num" << i << " image parent frame pos " << 40 + i * 34 << " 0 size 150 56";
        for (int d = 0; d < 10; ++d) count << " cell digits " << d;
        count << "\n";
    }
    WindowLayer(s, "touroku_panel", "frame", 1390, 150, 520, 76, count.str());
    WindowLayer(s, "message_window", "frame", 1390, 830, 860, 110,
                Anchor("sysfont0", "parent frame size 820 96 color ffffffff", 1, 1, 1));
    s << "  layer league_comp hidden\n    cast comp pos 1700 300\n"
      << Slice("comp_body", "badge", "parent comp size 180 70")
      << Text("comp_text", "parent comp size 170 60 color 402000ff", "small", "Master");
    Anim(s, "in", 10).Cast("comp").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("comp").Set("color_a", 1);
    Anim(s, "out", 8).Cast("comp").Track("color_a", {{0, 1}, {8, 0}});
    // As in the league entry, the poses colour the badge's body and leave its parent's fade alone;
    // red is not touched here.
    for (int i = 1; i <= 6; ++i)
        Anim(s, "typ_icon" + std::to_string(i), 1)
            .Cast("comp_body")
            .Set("color_g", 1.0f - 0.1f * static_cast<float>(i))
            .Set("color_b", 0.4f + 0.1f * static_cast<float>(i));
    return s.str();
}

// The member lists' titles in Japanese ("Remove a member", "Member profiles"), and their characters.
constexpr const char* kKickTitleJa = "\u30e1\u30f3\u30d0\u30fc\u3092\u5916\u3059";
constexpr const char* kProfileTitleJa = "\u30e1\u30f3\u30d0\u30fc\u306e\u30d7\u30ed\u30d5\u30a3\u30fc\u30eb";
// The union of both titles' characters, each once: the seven of the first title and the six that
// only the second adds.
constexpr const char* kMemberListCharsJa = "\u30e1\u30f3\u30d0\u30fc\u3092\u5916\u3059\u306e\u30d7\u30ed\u30d5\u30a3\u30eb";

// The member list of the waiting rooms: the window with its title bar (red with the kick title
// for kicks, blue with the profile title for profiles: poses "typ_kick", "typ_profile"), one panel
// layer per row count ("pos_profile_button_01".."04", each with the row anchors of that count) and
// the row layer "profile_button" (the screen makes four of it), its name anchor
// "profile_button_panel_sysfont". Japanese titles in the plain name, English in "_en".
std::string ProfilePopupText(bool japanese = false) {
    std::ostringstream s;
    s << "project default_scene profile_popup\n" << CommonTextures(japanese ? kMemberListCharsJa : "");
    s << "scene profile_popup size 1920 1080\n";
    // Both bars and both titles lie on top of each other at the same place. One of the "typ" poses
    // has to be applied to leave a single pair in view.
    const std::string bars =
        Slice("kick_bar", "warn", "parent frame pos 0 -300 size 980 64") +
        Slice("profile_bar", "accent", "parent frame pos 0 -300 size 980 64") +
        Text("kick_title", "parent frame pos 0 -300 size 940 60", "small",
             japanese ? kKickTitleJa : "Remove a Member") +
        Text("profile_title", "parent frame pos 0 -300 size 940 60", "small",
             japanese ? kProfileTitleJa : "Member Profiles");
    PopupWindow(s, "", 540, 1040, 700, bars);
    // Each pose sets all four alphas, not only those it shows, so the popup can be reopened in the
    // other form without anything left over from before.
    Anim(s, "typ_kick", 1)
        .Cast("kick_bar").Set("color_a", 1).Cast("profile_bar").Set("color_a", 0)
        .Cast("kick_title").Set("color_a", 1).Cast("profile_title").Set("color_a", 0);
    Anim(s, "typ_profile", 1)
        .Cast("kick_bar").Set("color_a", 0).Cast("profile_bar").Set("color_a", 1)
        .Cast("kick_title").Set("color_a", 0).Cast("profile_title").Set("color_a", 1);
    // Rows: the centres of each count's rows (two rows sit wider apart).
    const float rows2[2] = {449, 645};
    // Counts 1, 3 and 4 take the first entries of this list, so a single row sits at the top at
    // 354 and not in the middle. The smallest step, 616 - 491 = 125, leaves room for the 112 high
    // rows.
    const float rows4[4] = {354, 491, 616, 749};
    for (int count = 1; count <= 4; ++count) {
        char layer[32];
        // The layer's number is the row count, while the casts inside are numbered by row from 01.
        // The same cast names therefore return in each layer, and the root gets "_root" to differ
        // from the first of them.
        std::snprintf(layer, sizeof layer, "pos_profile_button_%02d", count);
        s << "  layer " << layer << "\n    cast " << layer << "_root pos 960 540\n";
        for (int r = 0; r < count; ++r) {
            char cast[32];
            std::snprintf(cast, sizeof cast, "pos_profile_button_%02d", r + 1);
            // The heights are screen coordinates and the root is at 960, 540, so that is
            // subtracted: the first of two rows gets 449 - 540 = -91, and x is 74.
            s << Pos(cast, std::string(layer) + "_root", 1034 - 960, (count == 2 ? rows2[r] : rows4[r]) - 540);
        }
        // These layers only carry places and have no glow cast, hence the false.
        for (const char* m : {"in", "loop", "out"}) ButtonMotion(s, m, std::string(layer) + "_root", false);
    }
    // The row stands on the first place of the larger counts, 1034, 354.
    s << "  layer profile_button\n    cast profile_button_shadow pos 1034 354\n";
    s << "    cast glow slice 3 3 parent profile_button_shadow size 900 128 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("profile_button_panel", "row", "parent profile_button_shadow size 880 112");
    s << Anchor("profile_button_panel_sysfont", "parent profile_button_shadow size 780 80 color ffffffff", 1, 1);
    for (const char* m : {"in_on", "in_off", "on", "off", "loop_on", "loop_off", "press", "out_on", "out_off"})
        ButtonMotion(s, m, "profile_button_shadow", true);
    return s.str();
}

// ---- step ----

gumo::assetgen::GenStepRegistrar reg("online_ui", 335, [](GenContext& ctx) {
    // This has to come first: the picker's and the ranking's cells take their names from the
    // global tables it fills.
    if (!ReadHometownNames(ctx)) return false;
    const PaintedWords* painted = PaintedWords::Load(ctx);
    if (painted == nullptr) return false;
    // The words are fetched for both languages before Check is asked, so one test covers both
    // lists.
    NamedImages labels = LabelImages(painted->List(true, "boot.dialog", 3));
    const NamedImages labelsJa = LabelImages(painted->List(false, "boot.dialog", 3));
    if (!painted->Check(ctx)) return false;
    // The name cells in both languages; the Japanese archives (the plain names) get the Japanese
    // buttons and cells, the English ones ("_en") the English.
    OnlineWords ja, en;
    // `ja` keeps its default of english = false; both share the one set of painted words.
    ja.words = en.words = painted;
    en.english = true;
    // The button images are copied and then extended, so the plain label lists stay as they are
    // for the archives that need nothing more. Each name added must be that of a texture declared
    // in NetTopText.
    const auto nettopImages = [&](const OnlineWords& w, const NamedImages& buttons) {
        NamedImages images = buttons;
        images.emplace_back("online_01_labels", YesNoLogos(painted->List(w.english, "boot.dialog", 3)));
        images.emplace_back("names", NameImage(PickerNames(w)));
        return images;
    };
    // Faces and character names are the same in both languages; only the rule cells and the
    // buttons depend on `w`.
    const auto leagueImages = [&](const OnlineWords& w, const NamedImages& buttons) {
        NamedImages images = buttons;
        images.emplace_back("chara", CharaImage());
        images.emplace_back("chara_names", NameImage(CharaNames()));
        images.emplace_back("rule_cells", NameImage(RuleCellNames(w)));
        return images;
    };
    // The cell counts produced here have to agree with the declarations in RateRankingText: 24, 8,
    // 182 and 10.
    const auto rankingImages = [&](const OnlineWords& w, const NamedImages& buttons) {
        NamedImages images = buttons;
        images.emplace_back("chara", CharaImage());
        images.emplace_back("chara_names", NameImage(CharaNames()));
        images.emplace_back("tab_names", NameImage(TabNames(w)));
        images.emplace_back("area_names", NameImage(AreaCellNames(w)));
        images.emplace_back("digits", NameImage(DigitNames()));
        return images;
    };
    const NamedImages nettopJa = nettopImages(ja, labelsJa), nettopEn = nettopImages(en, labels);
    const NamedImages leagueJa = leagueImages(ja, labelsJa), leagueEn = leagueImages(en, labels);
    const NamedImages rankingJa = rankingImages(ja, labelsJa), rankingEn = rankingImages(en, labels);
    // The lambdas have read further word lists since the first test, among them the areas, rule
    // cells and ranking tabs, so Check is asked again before the first archive is written.
    if (!painted->Check(ctx)) return false;
    using gumo::assetgen::WriteUiArchiveInLanguages;
    // The archives are written in this order, and the first failure ends the chain: those before
    // it are already written and those after it are not attempted.
    return WriteNetTopArchives(ctx, nettopJa, nettopEn) &&
           WriteUiArchiveInLanguages(ctx, "common/internet_error.narc", InternetErrorText(), labelsJa,
                                     InternetErrorText(), labels) &&
           WriteUiArchive(ctx, "common/window_error_icon.narc", ErrorIconText()) &&
           // The busy popup is the same in every language: no title, only the message the game places.
           WriteUiArchive(ctx, "internet/loading_popup.narc", TextPopupText("loading_popup", "")) &&
           // The message popups in Japanese (the name every language falls back to) and English ("_en").
           WriteUiArchive(ctx, "internet/internet_window00_popup.narc",
                          TextPopupText("internet_window00_popup", kNoticeJa, kPopupCharsJa)) &&
           WriteUiArchive(ctx, "internet/internet_window00_popup_en.narc",
                          TextPopupText("internet_window00_popup", "Notice")) &&
           WriteUiArchive(ctx, "internet/internet_window01_popup.narc", CheckPopupText(true), labelsJa) &&
           WriteUiArchive(ctx, "internet/internet_window01_popup_en.narc", CheckPopupText(), labels) &&
           WriteUiArchive(ctx, "internet/internet_window02_popup.narc", ConfirmPopupText(true), labelsJa) &&
           WriteUiArchive(ctx, "internet/internet_window02_popup_en.narc", ConfirmPopupText(), labels) &&
           WriteUiArchive(ctx, "internet/profile_popup.narc", ProfilePopupText(true)) &&
           WriteUiArchive(ctx, "internet/profile_popup_en.narc", ProfilePopupText()) &&
           WriteUiArchiveInLanguages(ctx, "internet/puzzleleague.narc", LeagueText(), leagueJa, LeagueText(), leagueEn) &&
           WriteUiArchiveInLanguages(ctx, "internet/matching.narc", MatchingText(),
                                     {{"matching_titles", NameImage(ja.List("online.matching_titles", 2))}},
                                     MatchingText(),
                                     {{"matching_titles", NameImage(en.List("online.matching_titles", 2))}}) &&
           WriteUiArchiveInLanguages(ctx, "internet/rateranking.narc", RateRankingText(), rankingJa, RateRankingText(),
                                     rankingEn);
});

}  // namespace

namespace {

// The online menus' own message tables in Japanese and English (before the fonts, which take their
// characters).
gumo::assetgen::GenStepRegistrar text("online_text", 125, [](GenContext& ctx) {
    // Each table is made from its own source, Japanese before English. The && stops at the first
    // failure, so later tables are then not made and the step reports false.
    return gumo::assetgen::GenMessageTable(ctx, "online/network_ja.txt", {"vosk/text/network/networkJapanese.mtx"}, {24}) &&
           gumo::assetgen::GenMessageTable(ctx, "online/network.txt", {"vosk/text/network/networkEnglish.mtx"}, {24}) &&
           gumo::assetgen::GenMessageTable(ctx, "online/matching_ja.txt",
                                           {"vosk/text/network/network_MatchingclubJapanese.mtx"}, {3}) &&
           gumo::assetgen::GenMessageTable(ctx, "online/matching.txt",
                                           {"vosk/text/network/network_MatchingclubEnglish.mtx"}, {3});
});

}  // namespace

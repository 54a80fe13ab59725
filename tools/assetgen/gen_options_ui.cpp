// Generation step "options_ui" (order 331): the options menu's UI project
// "mydata/option/option.narc" (scene "option"), the project in member 0 and its painted texture
// pack in member 1.
//
// Layers (the names menus/options/options_menu.cpp plays and fills):
//   "optiontop_panel" title; "setteing_panel" the tab bar (tab plates "tab0".."tab5" with their
//   labels, the lit plate "tab_lit"; motions "in", "out", "on0".."on5" (the tab bar has the focus),
//   "off0".."off5" (the tab's rows have it)) and the anchors of the tabs' panels ("pos_short_panel0"..4,
//   "pos_long_panel0"..4, "pos_base_pink_panel0"..4, "pos_long_panel0_keycustom",
//   "pos_base_pink_panel0_keycustom", "pos_panel_keycustom0"..6) and of the value arrows
//   ("pos_arrow_right0", "pos_arrow_right0_1".."_4" beside named choices, "pos_arrow_right1"..5
//   beside the others, "left" likewise); "setting_arrow" the arrows at the ends of the tab strip
//   ("in", "loop", "press_r", "press_l", "out"); "setting_arrow_right" / "setting_arrow_left" the
//   value arrows of the cursor row (roots "null_arrow_R" / "null_arrow_L"; "in", "loop",
//   "press_r" / "press_l", "out").
//   The templates the tabs copy (hidden; motions "loop_off", "on", "off" on their "body"):
//   "long_panel" (root "long_panel", value picture "long_panel_txt", the run-time name's place
//   "sysfont"), "short_panel" (root "short_panel", "short_panel_txt"), "seekbar" (root
//   "long_panel", the ten-block bar "long_panel_txt"), "very_short_panel" (a key cell: root
//   "short_panel", the key's picture "short_panel_txt", the key name's place "sysfont"),
//   "base_pink_panel" (a label: root "null_base_pink_panel", picture "base_pink_panel_txt") and
//   "base_pink_panel_keycustom" (a keyboard action label, with the anchors of its row's cells
//   "pos_very_short_panel0"..2).
//   "ok_panel" (text "ok_txt", glow "ok_glow", grey cover "ok_grey"); "message_window" with the
//   places of the description "sysfont_window" and of the name line under it "sysfont_line";
//   "index_option" its caption; "gumo" the side art (two round pieces below the description:
//   "in", "loop", "out"); "control" the pad layout tab's pad ("contorol_pic" the pad, "btn_l" its
//   direction pad, "btn_r" its face buttons, "btn_LR" its shoulder buttons, lit per preset; "in",
//   "out") and "control_list" beside it (what each button of the preset does: "next", "in",
//   "out"); both layers have one motion per preset ("normalA" .. "katate") that picks its cells.
//   The pad and its lit parts and the key pictures are painted pictures; the lists are painted
//   per language from the pad layout descriptions of the my-data table (26-34), turned round to
//   one line per button.
// Popup scenes "window01" (with buttons) and "window02_popup1" (saving, no buttons): layer
//   "window_popup_bg" (shade, window, message place "sysfont1", the buttons' anchors
//   "pos_button_yes" (left), "pos_button_no" (right), "pos_button_ok"; motions "in", "loop",
//   "out"); in "window01" the button layers "button_yes_no" (its words' cell 0 yes, 1 no) and
//   "button_ok" (root "null_ok_button"; "in", "on", "off", "loop_on", "in_on", "press", "out",
//   "out_on", "out_off"), their words painted in the archive's language.
// Text casts carry a font of the installed face; the screen replaces their strings at run time with
// texts of the my-data table, so both fonts hold every character of that table's texts. The
// pictures of labels and values carry the table's words (group 7): the archive is written in
// Japanese under its own name and in English as "option_en.narc".
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace gumo::assetgen {
bool MydataMessageGroups(GenContext& ctx, bool japanese, std::vector<std::vector<std::u16string>>* groups);
}

namespace {

namespace gen_options_ui {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;

std::string Panel(const std::string& name, const std::string& colour, const std::string& rim) {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text,
                 const std::string& align = "center", bool top = false) {
    return "    cast " + name + " image " + attrs + "\n      text " + font + " align_h " + align + " align_v " +
           (top ? "top" : "center") + "\n      string " + text + "\n";
}

// Where the text manager places a text: a hidden image cast with its alignment (per-line alignment
// 0: each line starts at the cast; 1: each line centred).
std::string TextAnchor(const std::string& name, const std::string& attrs, int alignH, int alignV, int alignLines = 0) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n      user font_align_nl " +
           std::to_string(alignLines) + "\n";
}

// The popups' button words ("boot.dialog": yes, no, OK) painted in the archive's language: texture
// "yes_no" (cell 0 yes, cell 1 no) and "ok_label".
std::string PopupButtonWords(const std::vector<std::string>& dialog) {
    std::ostringstream s;
    constexpr int kW = 300, kH = 80, kTextH = 50;
    s << "texture yes_no size " << 2 * kW << " " << kH << "\n";
    for (int i = 0; i < 2; ++i) s << "paint text " << i * kW + kW / 2 << " " << kH / 2 << " " << kTextH << " ffffffff " << dialog[i] << "\n";
    for (int i = 0; i < 2; ++i) s << "crop_px " << i * kW << " 0 " << (i + 1) * kW << " " << kH << "\n";
    s << "texture ok_label size " << kW << " " << kH << "\npaint text " << kW / 2 << " " << kH / 2 << " " << kTextH
      << " ffffffff " << dialog[2] << "\ncrop_px 0 0 " << kW << " " << kH << "\n";
    return s.str();
}

// A popup scene: the shade, the window with the message's place "sysfont1" and, with buttons, the
// anchors of the buttons ("pos_button_yes" left, "pos_button_no" right, "pos_button_ok" between)
// and the button layers "button_yes_no" (the menu copies it: one button shows cell 0 of its words,
// yes, the other cell 1, no) and "button_ok", each rooted at "null_ok_button".
void PopupScene(std::ostringstream& s, const std::string& scene, bool buttons) {
    s << "scene " << scene << " size 1920 1080\n";
    s << "  layer window_popup_bg\n";
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102888\n";
    s << "    cast frame pos 960 520\n";
    s << Slice("window", "window", buttons ? "parent frame size 1100 440" : "parent frame size 1100 260");
    s << TextAnchor("sysfont1", std::string("parent frame pos 0 ") + (buttons ? "-70" : "0") + " size 1000 200", 1, 1, 1);
    if (buttons)
        s << "    cast pos_button_yes parent frame pos -260 120\n    cast pos_button_no parent frame pos 260 120\n"
             "    cast pos_button_ok parent frame pos 0 120\n";
    Anim in(s, "in", 10);
    in.Cast("shade").Track("color_a", {{0, 0}, {10, 0.53f}});
    in.Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.85f}, {10, 1}}).Track(
        "scale_y", {{0, 0.85f}, {10, 1}});
    Anim loop(s, "loop", 60, true);
    loop.Cast("shade").Set("color_a", 0.53f);
    loop.Cast("frame").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
    Anim out(s, "out", 8);
    out.Cast("shade").Track("color_a", {{0, 0.53f}, {8, 0}});
    out.Cast("frame").Track("color_a", {{0, 1}, {8, 0}});
    if (!buttons) return;
    for (const bool ok : {false, true}) {
        s << "  layer " << (ok ? "button_ok" : "button_yes_no") << "\n    cast null_ok_button image pos 0 0 size 10 10 cell clear 0\n";
        s << "    cast glow slice 3 3 parent null_ok_button size 336 116 color ffd84aff display 0" << SliceCells("glow", 24);
        s << Slice("plate", "button", "parent null_ok_button size 320 100");
        if (!ok) s << "    cast ok_button_logo_off image parent null_ok_button size 300 80 cell yes_no 0 cell yes_no 1 color c8d4f0ff\n";
        s << "    cast ok_button_logo_on image parent null_ok_button size 300 80"
          << (ok ? " cell ok_label 0" : " cell yes_no 0 cell yes_no 1") << "\n";
        // "in" (the OK button coming in, lit), "on", "loop_on", "in_on": lit; "off": not lit.
        for (const char* m : {"in", "on", "loop_on", "in_on", "off"}) {
            const bool lit = std::string(m) != "off";
            Anim a(s, m, 6);
            a.Cast("null_ok_button").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1).Cast("glow").Set("display", lit ? 1 : 0);
            if (!ok) a.Cast("ok_button_logo_on").Set("display", lit ? 1 : 0).Cast("ok_button_logo_off").Set("display", lit ? 0 : 1);
        }
        // The decided button sinks and comes back before the popup closes.
        Anim(s, "press", 10).Cast("null_ok_button").Set("color_a", 1).Track("scale_x", {{0, 1}, {4, 0.9f}, {10, 1}}).Track(
            "scale_y", {{0, 1}, {4, 0.9f}, {10, 1}}).Cast("glow").Set("display", 1);
        for (const char* m : {"out", "out_on", "out_off"}) Anim(s, m, 8).Cast("null_ok_button").Track("color_a", {{0, 1}, {8, 0}});
    }
}

constexpr const char* kChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#%<>=_*\"[]";

// The layout follows the pointer areas of the screen (fractions of 1920 x 1080): the tab bar's
// arrows and strip, the rows' values and their arrows, the keyboard's grid of cells and OK all lie
// where the pointer finds them; the description window, the side art and the pad diagram fill the
// right half.
constexpr float X(float f) { return f * 1920.0f; }
constexpr float Y(float f) { return f * 1080.0f; }
// A box of the screen in fractions: left, top, right, bottom.
struct Box {
    float l, t, r, b;
    float Cx() const { return X((l + r) / 2); }
    float Cy() const { return Y((t + b) / 2); }
};
// The rows (the two-choice rows' boxes), the named-choice rows, and the value arrows of both.
constexpr Box kShortRows[5] = {{0.275f, 0.344f, 0.386f, 0.400f}, {0.275f, 0.434f, 0.386f, 0.490f},
                               {0.275f, 0.518f, 0.386f, 0.573f}, {0.275f, 0.602f, 0.386f, 0.650f},
                               {0.275f, 0.692f, 0.386f, 0.740f}};
// The named-choice rows' values share the two-choice rows' middle (their areas' middles lie 4 pixels
// apart), so that the panels of one tab line up.
constexpr float kLongX = X((0.275f + 0.386f) / 2);
constexpr Box kShortArrows[5][2] = {
    {{0.241f, 0.352f, 0.265f, 0.407f}, {0.396f, 0.346f, 0.426f, 0.401f}},
    {{0.241f, 0.432f, 0.265f, 0.484f}, {0.396f, 0.432f, 0.426f, 0.484f}},
    {{0.241f, 0.516f, 0.265f, 0.571f}, {0.396f, 0.516f, 0.426f, 0.574f}},
    {{0.241f, 0.600f, 0.268f, 0.656f}, {0.397f, 0.599f, 0.425f, 0.652f}},
    {{0.241f, 0.690f, 0.268f, 0.745f}, {0.397f, 0.690f, 0.425f, 0.745f}}};
constexpr Box kLongArrows[5][2] = {
    {{0.188f, 0.352f, 0.214f, 0.407f}, {0.449f, 0.346f, 0.477f, 0.401f}},
    {{0.186f, 0.432f, 0.214f, 0.484f}, {0.448f, 0.432f, 0.477f, 0.484f}},
    {{0.188f, 0.516f, 0.214f, 0.571f}, {0.449f, 0.516f, 0.477f, 0.574f}},
    {{0.188f, 0.600f, 0.214f, 0.656f}, {0.449f, 0.599f, 0.477f, 0.652f}},
    {{0.188f, 0.690f, 0.214f, 0.745f}, {0.449f, 0.690f, 0.477f, 0.745f}}};
// The tab bar: the arrows at both ends of the strip of six tabs.
constexpr Box kTabLeft{0.066f, 0.253f, 0.088f, 0.307f}, kTabRight{0.450f, 0.250f, 0.472f, 0.303f};
constexpr Box kTabStrip{0.088f, 0.253f, 0.450f, 0.307f};
constexpr Box kOkBox{0.048f, 0.780f, 0.493f, 0.868f};
// The keyboard's cells: 3 columns x 7 rows between x 0.24..0.465 and y 0.42..0.74, gaps 0.015.
constexpr float kGridGap = 0.015f;
constexpr float kCellW = (0.465f - 0.24f + kGridGap) / 3 - kGridGap, kCellH = (0.74f - 0.42f + kGridGap) / 7 - kGridGap;
constexpr float CellCx(int column) { return X(0.24f + (kCellW + kGridGap) * static_cast<float>(column) + kCellW / 2); }
constexpr float CellCy(int row) { return Y(0.42f + (kCellH + kGridGap) * static_cast<float>(row) + kCellH / 2); }
// Labels left of the values.
constexpr float kLabelX = 224;
// Sizes of the panels in pixels.
constexpr float kShortPlateW = 212, kLongPlateW = 408, kPlateH = 54, kLabelPlateW = 250, kLabelPlateH = 50;
constexpr float kKeyLabelH = 40;
// The slider track (the clicks map x 0.225..0.439 onto its ten blocks).
constexpr float kTrackL = X(0.225f), kTrackW = X(0.214f);
// The right half: the description window with its caption; below it the side art or the pad
// diagram.
constexpr float kInfoX = 1440, kInfoY = 420, kInfoW = 760, kInfoH = 300;

void FadeInOut(std::ostringstream& s, const std::string& cast, float y) {
    Anim(s, "in", 10).Cast(cast).Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, y - 24}, {10, y}});
    Anim(s, "loop", 60, true).Cast(cast).Set("color_a", 1).Set("pos_y", y);
    Anim(s, "out", 8).Cast(cast).Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y - 24}});
}

// The characters past ASCII of the my-data table's menu texts and options' words in every language
// (UTF-8): the screen writes those texts onto the casts, so their fonts must hold the glyphs.
bool OptionTableChars(GenContext& ctx, std::string* out) {
    std::set<char16_t> chars;
    for (bool japanese : {true, false}) {
        std::vector<std::vector<std::u16string>> groups;
        if (!gumo::assetgen::MydataMessageGroups(ctx, japanese, &groups) || groups.size() < 8) return false;
        std::vector<char16_t> plain(4096);
        for (size_t g : {size_t{0}, size_t{7}})
            for (const std::u16string& m : groups[g]) {
                std::u16string withEnd = m;
                withEnd.push_back(gumo::message::kCodeEnd);
                gumo::message::CopyMessagePlain(plain.data(), plain.size(), withEnd.c_str());
                for (const char16_t* c = plain.data(); *c != 0; ++c)
                    if (*c >= 0x80) chars.insert(*c);
            }
    }
    for (char16_t u : chars) {
        if (u < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (u >> 6)));
        } else {
            out->push_back(static_cast<char>(0xE0 | (u >> 12)));
            out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        }
        out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return true;
}

std::string Utf8Of(const std::u16string& text) {
    std::string out;
    for (char16_t u : text) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// The options' words (group 7 of the my-data table) in a language, as plain UTF-8.
bool OptionWords(GenContext& ctx, bool japanese, std::vector<std::string>* words) {
    std::vector<std::vector<std::u16string>> groups;
    if (!gumo::assetgen::MydataMessageGroups(ctx, japanese, &groups) || groups.size() < 8 || groups[7].size() < 45) {
        ctx.Error("options_ui: the my-data table lacks the options' words");
        return false;
    }
    std::vector<char16_t> plain(4096);
    for (const std::u16string& m : groups[7]) {
        std::u16string withEnd = m;
        withEnd.push_back(gumo::message::kCodeEnd);
        gumo::message::CopyMessagePlain(plain.data(), plain.size(), withEnd.c_str());
        words->push_back(Utf8Of(plain.data()));
    }
    return true;
}

// Cells of words w x h, five to a row: lit ones in yellow, the others in white.
std::string WordCells(const std::string& name, int w, int h, const std::vector<std::pair<std::string, bool>>& cells,
                      int textH = 0, const std::string& plate = "") {
    if (textH == 0) textH = h * 5 / 8;
    const int columns = 2048 / w;
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    std::ostringstream s;
    s << "texture " << name << " size " << columns * w << " " << rows * h << "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
        if (!plate.empty())
            s << "paint rrect " << x + 3 << " " << y + 3 << " " << w - 6 << " " << h - 6 << " 10 " << plate << "\n";
        // A word too long for the cell at the text height gets a smaller one (half-width letters
        // counted as 0.55 of a full-width character).
        float units = 0;
        for (unsigned char c : cells[i].first)
            if (c < 0x80) units += 0.55f;
            else if (c >= 0xC0) units += 1.0f;
        const int fitH = units > 0 ? static_cast<int>((static_cast<float>(w) - 24.0f) / units) : textH;
        if (!cells[i].first.empty())
            s << "paint text " << x + w / 2 << " " << y + h / 2 << " " << std::min(textH, fitH) << " "
              << (cells[i].second ? "ffe680ff" : "ffffffff") << " " << cells[i].first << "\n";
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
        s << "crop_px " << x << " " << y << " " << x + w << " " << y + h << "\n";
    }
    return s.str();
}

constexpr int kShortW = 200, kLongW = 392, kValueH = 48, kSeekW = 412, kSeekH = 40;
constexpr int kLabelW = 244, kLabelH = 48, kActionW = 244, kActionH = 36;

// The rows' value pictures, cell numbers as the tabs show them (option_rows.h ValueCell):
// "short_values" the two-choice rows (0 on, 1 off, 2-3 the two lit, 4 Japanese, 5 English, 6-7 the
// two lit); "long_values" the named choices (0-8 lit pad layouts, 9-17 pad layouts, 18-20 lit
// screen modes, 21-23 screen modes, 24-27 lit key layouts, 28-31 key layouts); "seek_values" the
// ten-position bars (0-9 lit, 10-19 not, positions 1 to 10 filled).
std::string ValuePictures(const std::vector<std::string>& w) {
    std::vector<std::pair<std::string, bool>> shortCells = {
        {w[0], false}, {w[1], false}, {w[0], true}, {w[1], true}, {w[3], false}, {w[2], false}, {w[3], true}, {w[2], true}};
    std::vector<std::pair<std::string, bool>> longCells;
    for (bool lit : {true, false})
        for (int i = 0; i < 9; ++i) longCells.push_back({w[32 + i], lit});
    for (bool lit : {true, false})
        for (int i = 0; i < 3; ++i) longCells.push_back({w[4 + i], lit});
    for (bool lit : {true, false})
        for (int i = 0; i < 4; ++i) longCells.push_back({w[41 + i], lit});
    std::ostringstream s;
    s << WordCells("short_values", kShortW, kValueH, shortCells, 30)
      << WordCells("long_values", kLongW, kValueH, longCells, 30);
    // The row labels by picture number (0-3 basic, 4-7 graphics, 8-10 mouse, 11 the pad layout and
    // the keyboard layout, 12-15 audio, 16 voices) and the keyboard's seven action labels.
    const int labelWords[17] = {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 11};
    std::vector<std::pair<std::string, bool>> labels, actions;
    for (int word : labelWords) labels.push_back({w[static_cast<size_t>(word)], false});
    for (int i = 0; i < 7; ++i) actions.push_back({w[static_cast<size_t>(25 + i)], false});
    s << WordCells("labels", kLabelW, kLabelH, labels, 28) << WordCells("action_labels", kActionW, kActionH, actions, 24);
    const int columns = 2048 / kSeekW;
    s << "texture seek_values size " << columns * kSeekW << " " << (20 + columns - 1) / columns * kSeekH << "\n";
    for (int i = 0; i < 20; ++i) {
        const int x = i % columns * kSeekW, y = i / columns * kSeekH;
        const bool lit = i < 10;
        const int filled = i % 10 + 1;
        for (int k = 0; k < 10; ++k)
            s << "paint rect " << x + 4 + 41 * k << " " << y + 4 << " 34 32 "
              << (k < filled ? (lit ? "ffd84aff" : "e0b848ff") : (lit ? "5a6e9aff" : "465a82ff")) << "\n";
    }
    for (int i = 0; i < 20; ++i) {
        const int x = i % columns * kSeekW, y = i / columns * kSeekH;
        s << "crop_px " << x << " " << y << " " << x + kSeekW << " " << y + kSeekH << "\n";
    }
    return s.str();
}

std::string CellList(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}


// ---- the pad layout tab's diagram and the side art (painted pictures) ----

namespace art = gumo::assetgen::art;

// The pad's buttons as bits of a preset's mask.
enum PadButton : uint32_t {
    kPadUp = 1, kPadDown = 2, kPadLeft = 4, kPadRight = 8, kPadA = 16, kPadB = 32, kPadX = 64, kPadY = 128,
    kPadLB = 256, kPadRB = 512, kPadLT = 1024, kPadRT = 2048,
};
// The buttons each preset uses (normal A/B, arcade A/B, table A, table B, expert A/B, one-hand), as
// its description in the my-data table lists them.
constexpr uint32_t kPresetButtons[9] = {0x33F, 0x33F, 0x2DF, 0x2DF, 0x1F3, 0x1FD, 0x3BF, 0x3BF, 0xFFF};

// The pad picture is 600 x 340; its parts that light up are cut out as cells of their own: the
// direction pad (128 x 128 around 160, 150), the face buttons (112 x 112 around 440, 150) and the
// shoulder buttons (408 x 68 around 300, 34).
constexpr int kPadW = 600, kPadH = 340;
struct PadPart {
    const char* texture;
    int w, h;
    float cx, cy;
    int columns;
};
constexpr PadPart kPadParts[3] = {{"pad_dpad", 128, 128, 160, 150, 9},
                                  {"pad_face", 112, 112, 440, 150, 9},
                                  {"pad_shoulders", 408, 68, 300, 34, 3}};

constexpr uint32_t kPadNavy = 0x16213E;
const art::Rgba kLit = art::Hex(0xFFD84A);

// Paints the pad (part -1: the whole pad, unlit) or a part's lit buttons of mask (0 dpad, 1 face,
// 2 shoulders), with the pad's point (0, 0) at (dx, dy), inside the clip box.
void PaintPad(art::Canvas& c, float dx, float dy, int part, uint32_t mask, float x0, float y0, float x1, float y1) {
    auto fill = [&](const art::Sdf& shape, art::Rgba colour) { c.Fill(shape, colour, x0, y0, x1, y1); };
    auto rr = [&](float a, float b, float cc, float d, float r) { return art::RoundRect(a + dx, b + dy, cc + dx, d + dy, r); };
    const bool whole = part < 0;
    const art::Rgba navy = art::Hex(kPadNavy);
    // Shoulder buttons: the triggers behind, the bumpers in front.
    struct Shoulder {
        uint32_t bit;
        float l, t, r, b, rad;
        const char* name;
    };
    // The bumpers' lower edge goes under the body (top 52): their names sit in what shows.
    const Shoulder shoulders[4] = {{kPadLT, 112, 0, 212, 32, 12, "LT"},
                                   {kPadRT, 388, 0, 488, 32, 12, "RT"},
                                   {kPadLB, 100, 24, 240, 58, 14, "LB"},
                                   {kPadRB, 360, 24, 500, 58, 14, "RB"}};
    if (whole || part == 2)
        for (const Shoulder& s : shoulders) {
            const bool lit = (mask & s.bit) != 0;
            if (!whole && !lit) continue;
            fill(art::Grow(rr(s.l, s.t, s.r, s.b, s.rad), 3), navy);
            fill(rr(s.l, s.t, s.r, s.b, s.rad), lit ? kLit : art::Hex(0x8A94AC));
            const bool trigger = s.bit == kPadLT || s.bit == kPadRT;
            art::FontText(c, s.name, (s.l + s.r) / 2 + dx, (trigger ? 12 : 38) + dy, trigger ? 19 : 22,
                          lit ? navy : art::Hex(0xFFFFFF));
        }
    if (whole) {
        // The body with its two grips, a sheen, the sticks and the two small middle buttons.
        const art::Sdf body = art::Union(rr(80, 52, 520, 250, 80),
                                         art::Union(art::Circle(150 + dx, 236 + dy, 92), art::Circle(450 + dx, 236 + dy, 92)));
        fill(art::Grow(body, 4), navy);
        fill(body, art::Hex(0xD6DCE8));
        fill(rr(120, 60, 480, 120, 30), art::Rgba{1, 1, 1, 0.35f});
        for (float sx : {238.0f, 362.0f}) {
            fill(art::Circle(sx + dx, 224 + dy, 32), art::Hex(0x3A4258));
            fill(art::Circle(sx + dx, 224 + dy, 20), art::Hex(0x5A6478));
        }
        fill(rr(268, 140, 290, 154, 6), art::Hex(0x5A6478));
        fill(rr(310, 140, 332, 154, 6), art::Hex(0x5A6478));
        fill(art::Circle(160 + dx, 150 + dy, 66), art::Hex(0xC2C9D8));
        fill(art::Circle(440 + dx, 150 + dy, 66), art::Hex(0xC2C9D8));
    }
    // The direction pad: a dark cross, each arm with its arrow; a lit arm is yellow.
    struct Arm {
        uint32_t bit;
        float l, t, r, b;
        float tri[6];
    };
    const Arm arms[4] = {{kPadUp, 140, 90, 180, 136, {160, 98, 150, 116, 170, 116}},
                         {kPadDown, 140, 164, 180, 210, {160, 202, 150, 184, 170, 184}},
                         {kPadLeft, 100, 130, 146, 170, {108, 150, 126, 140, 126, 160}},
                         {kPadRight, 174, 130, 220, 170, {212, 150, 194, 140, 194, 160}}};
    if (whole) {
        fill(art::Grow(art::Union(rr(140, 90, 180, 210, 8), rr(100, 130, 220, 170, 8)), 3), navy);
        fill(art::Union(rr(140, 90, 180, 210, 8), rr(100, 130, 220, 170, 8)), art::Hex(0x3A4258));
    }
    if (whole || part == 0)
        for (const Arm& a : arms) {
            const bool lit = (mask & a.bit) != 0;
            if (!whole && !lit) continue;
            if (lit) {
                fill(art::Grow(rr(a.l, a.t, a.r, a.b, 8), 3), navy);
                fill(rr(a.l, a.t, a.r, a.b, 8), kLit);
            }
            fill(art::Polygon({a.tri[0] + dx, a.tri[1] + dy, a.tri[2] + dx, a.tri[3] + dy, a.tri[4] + dx, a.tri[5] + dy}),
                 lit ? navy : art::Hex(0xAAB4CC));
        }
    // Face buttons: Y above, A below, X left, B right.
    struct Face {
        uint32_t bit;
        float x, y;
        const char* name;
    };
    const Face faces[4] = {{kPadY, 440, 106, "Y"}, {kPadA, 440, 194, "A"}, {kPadX, 396, 150, "X"}, {kPadB, 484, 150, "B"}};
    if (whole || part == 1)
        for (const Face& f : faces) {
            const bool lit = (mask & f.bit) != 0;
            if (!whole && !lit) continue;
            fill(art::Circle(f.x + dx, f.y + dy, lit ? 25 : 23), navy);
            fill(art::Circle(f.x + dx, f.y + dy, lit ? 22 : 20), lit ? kLit : art::Hex(0x5A6478));
            art::FontText(c, f.name, f.x + dx, f.y + dy, 28, lit ? navy : art::Hex(0xFFFFFF));
        }
}

std::vector<uint8_t> PadBodyPicture() {
    art::Canvas c(kPadW, kPadH);
    PaintPad(c, 0, 0, -1, 0, 0, 0, kPadW, kPadH);
    return art::ToDds(c, art::Encoding::kBc3);
}

// A part's lit buttons for each of the nine presets, one cell per preset.
std::vector<uint8_t> PadPartPicture(int part) {
    const PadPart& p = kPadParts[part];
    const int rows = (9 + p.columns - 1) / p.columns;
    art::Canvas c(p.columns * p.w, rows * p.h);
    for (int preset = 0; preset < 9; ++preset) {
        const float x0 = static_cast<float>(preset % p.columns * p.w), y0 = static_cast<float>(preset / p.columns * p.h);
        const float dx = x0 + static_cast<float>(p.w) / 2 - p.cx, dy = y0 + static_cast<float>(p.h) / 2 - p.cy;
        PaintPad(c, dx, dy, part, kPresetButtons[preset], x0, y0, x0 + static_cast<float>(p.w), y0 + static_cast<float>(p.h));
    }
    return art::ToDds(c, art::Encoding::kBc3);
}

std::string CellCrops(const std::string& texture, int w, int h, int columns, int count) {
    std::ostringstream s;
    const int rows = (count + columns - 1) / columns;
    s << "texture " << texture << " size " << columns * w << " " << rows * h << "\n";
    for (int i = 0; i < count; ++i)
        s << "crop_px " << i % columns * w << " " << i / columns * h << " " << (i % columns + 1) * w << " "
          << (i / columns + 1) * h << "\n";
    return s.str();
}

// One preset's list: each button the preset uses with what it does, taken from the preset's
// description in the my-data table ("action: button, button" lines) and turned round.
struct ButtonLine {
    std::string button;
    std::vector<std::string> actions;
};

std::vector<std::string> SplitOn(const std::string& text, const std::vector<std::string>& separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t best = std::string::npos, length = 0;
        for (const std::string& sep : separators) {
            const size_t at = text.find(sep, start);
            if (at < best) best = at, length = sep.size();
        }
        parts.push_back(text.substr(start, best == std::string::npos ? std::string::npos : best - start));
        if (best == std::string::npos) return parts;
        start = best + length;
    }
}

bool PresetButtonLines(GenContext& ctx, const std::string& description, std::vector<ButtonLine>* out) {
    for (const std::string& line : SplitOn(description, {"\n"})) {
        const std::vector<std::string> halves = SplitOn(line, {": ", "\xEF\xBC\x9A"});
        if (halves.size() != 2) {
            ctx.Error("options_ui: a pad layout description line is not \"action: buttons\": " + line);
            return false;
        }
        for (const std::string& button : SplitOn(halves[1], {", ", "\xE3\x80\x81"})) {
            if (button.empty() || button == "-") continue;
            auto it = std::find_if(out->begin(), out->end(), [&](const ButtonLine& b) { return b.button == button; });
            if (it == out->end()) it = out->insert(out->end(), ButtonLine{button, {}});
            it->actions.push_back(halves[0]);
        }
    }
    return true;
}

constexpr int kListW = 420, kListH = 400;

// The nine lists in a language (cells of 420 x 400, three to a row).
bool PadListPicture(GenContext& ctx, bool japanese, std::vector<uint8_t>* dds) {
    std::vector<std::vector<std::u16string>> groups;
    if (!gumo::assetgen::MydataMessageGroups(ctx, japanese, &groups) || groups.empty() || groups[0].size() < 35) {
        ctx.Error("options_ui: the my-data table lacks the pad layout descriptions");
        return false;
    }
    art::Canvas c(3 * kListW, 3 * kListH);
    std::vector<char16_t> plain(4096);
    for (int preset = 0; preset < 9; ++preset) {
        std::u16string withEnd = groups[0][static_cast<size_t>(26 + preset)];
        withEnd.push_back(gumo::message::kCodeEnd);
        gumo::message::CopyMessagePlain(plain.data(), plain.size(), withEnd.c_str());
        const std::string description = Utf8Of(plain.data());
        std::vector<ButtonLine> lines;
        if (!PresetButtonLines(ctx, description, &lines)) return false;
        uint32_t mask = kPresetButtons[preset], used = 0;
        while (mask != 0) used += mask & 1, mask >>= 1;
        if (lines.size() != used) {
            ctx.Error("options_ui: pad layout " + std::to_string(preset) + " lists " + std::to_string(lines.size()) +
                      " buttons, its picture lights " + std::to_string(used));
            return false;
        }
        const std::string joiner = description.find("\xE3\x80\x81") != std::string::npos ? "\xE3\x80\x81" : ", ";
        const float x0 = static_cast<float>(preset % 3 * kListW), y0 = static_cast<float>(preset / 3 * kListH);
        const float x1 = x0 + kListW, y1 = y0 + kListH;
        c.Fill(art::RoundRect(x0 + 4, y0 + 4, x1 - 4, y1 - 4, 22), art::Hex(0x6A8AD0, 0.9f), x0, y0, x1, y1);
        c.Fill(art::RoundRect(x0 + 8, y0 + 8, x1 - 8, y1 - 8, 18), art::Hex(0x142040, 0.94f), x0, y0, x1, y1);
        const float step = std::min(44.0f, 368.0f / static_cast<float>(lines.size()));
        const float height = std::min(32.0f, step * 0.8f);
        float y = y0 + (kListH - step * static_cast<float>(lines.size())) / 2 + step / 2;
        for (const ButtonLine& line : lines) {
            std::string actions;
            for (const std::string& a : line.actions) actions += (actions.empty() ? "" : joiner) + a;
            c.Fill(art::RoundRect(x0 + 22, y - step * 0.42f, x0 + 122, y + step * 0.42f, 8), art::Hex(0x3A5C94), x0, y0, x1, y1);
            art::FontText(c, line.button, x0 + 72, y, height, art::Hex(0xFFE680));
            art::FontText(c, actions, x0 + 140, y, height, art::Hex(0xFFFFFF), 0);
            y += step;
        }
    }
    *dds = art::ToDds(c, art::Encoding::kBc3);
    return true;
}

// The side art: two of the game's round pieces, a big red one and a small blue one, with eyes.
void PaintGumo(art::Canvas& c, float cx, float cy, float r, uint32_t colour) {
    const art::Rgba body = art::Hex(colour), navy = art::Hex(kPadNavy);
    const float x0 = cx - r * 1.2f, y0 = cy - r * 1.2f, x1 = cx + r * 1.2f, y1 = cy + r * 1.2f;
    c.Fill(art::Grow(art::Circle(cx, cy, r), r * 0.08f), navy, x0, y0, x1, y1);
    c.Fill(art::Circle(cx, cy, r),
           [&](float, float y) { return art::Mix(art::Shade(body, 1.35f), art::Shade(body, 0.7f), (y - cy + r) / (2 * r)); },
           x0, y0, x1, y1);
    c.Fill(art::Ellipse(cx - r * 0.38f, cy - r * 0.5f, r * 0.28f, r * 0.16f), art::Rgba{1, 1, 1, 0.55f}, x0, y0, x1, y1);
    for (const float side : {-1.0f, 1.0f}) {
        const float ex = cx + side * r * 0.32f, ey = cy + r * 0.05f;
        c.Fill(art::Ellipse(ex, ey, r * 0.17f, r * 0.23f), art::Hex(0xFFFFFF), x0, y0, x1, y1);
        c.Fill(art::Circle(ex + r * 0.04f, ey + r * 0.05f, r * 0.09f), navy, x0, y0, x1, y1);
    }
}

constexpr int kGumoW = 220, kGumoH = 180;

std::vector<uint8_t> GumoPicture() {
    art::Canvas c(kGumoW, kGumoH);
    PaintGumo(c, 92, 96, 66, 0xE84A5F);
    PaintGumo(c, 180, 138, 30, 0x3C8CE8);
    return art::ToDds(c, art::Encoding::kBc3);
}

// The key pictures of the keyboard's cells (option_rows.cpp KeyPicture): key caps 120 x 36, eight
// to a row. 0-4 mouse moves left and right and the left, right and middle clicks; 5-8 the cursor
// keys left, down, right, up; 9 the plain cap that carries a key's name; 10-12 the left, right and
// middle buttons held; 13-14 the wheel up and down; 15-18 the side buttons clicked (X1, X2) and
// held (X1, X2). A click shows rays beside the mouse, a held button a ring.
constexpr int kKeyCapW = 120, kKeyCapH = 36;

enum MouseMark { kMarkNone, kMarkClick, kMarkHold, kMarkUp, kMarkDown, kMarkLeft, kMarkRight };

// A small mouse at (cx, cy): body 18 x 26, the lit part (0 left, 1 right, 2 wheel, 3 side button).
void PaintMouse(art::Canvas& c, float cx, float cy, int lit, float x0, float y0, float x1, float y1) {
    const art::Rgba navy = art::Hex(kPadNavy), body = art::Hex(0xE8ECF4), dim = art::Hex(0xA8B2C8);
    auto fill = [&](const art::Sdf& shape, art::Rgba colour) { c.Fill(shape, colour, x0, y0, x1, y1); };
    const art::Sdf shell = art::RoundRect(cx - 9, cy - 13, cx + 9, cy + 13, 8);
    fill(art::Grow(shell, 1.5f), navy);
    fill(shell, body);
    // The two buttons above the split, the wheel between them, a side button on the left.
    const art::Sdf left = art::Intersect(shell, art::RoundRect(cx - 10, cy - 14, cx - 0.8f, cy - 2, 0));
    const art::Sdf right = art::Intersect(shell, art::RoundRect(cx + 0.8f, cy - 14, cx + 10, cy - 2, 0));
    fill(left, lit == 0 ? kLit : dim);
    fill(right, lit == 1 ? kLit : dim);
    fill(art::RoundRect(cx - 2, cy - 10, cx + 2, cy - 3, 2), lit == 2 ? art::Hex(0xE0A020) : navy);
    if (lit == 3) fill(art::RoundRect(cx - 12, cy - 1, cx - 8, cy + 7, 2), kLit);
}

void PaintMark(art::Canvas& c, MouseMark mark, float cx, float cy, float x0, float y0, float x1, float y1) {
    const art::Rgba ink = art::Hex(0x1C2A4A);
    auto fill = [&](const art::Sdf& shape) { c.Fill(shape, ink, x0, y0, x1, y1); };
    switch (mark) {
        case kMarkClick:  // three rays
            fill(art::Segment(cx - 6, cy - 8, cx - 2, cy - 3, 1.4f));
            fill(art::Segment(cx, cy - 10, cx, cy - 4, 1.4f));
            fill(art::Segment(cx + 6, cy - 8, cx + 2, cy - 3, 1.4f));
            break;
        case kMarkHold:  // a ring with a hand
            fill(art::Ring(art::Circle(cx, cy, 7), 1.6f));
            fill(art::Segment(cx, cy, cx, cy - 5, 1.2f));
            fill(art::Segment(cx, cy, cx + 4, cy, 1.2f));
            break;
        case kMarkUp: fill(art::Polygon({cx, cy - 9, cx - 7, cy + 1, cx + 7, cy + 1})); fill(art::RoundRect(cx - 2, cy, cx + 2, cy + 8, 1)); break;
        case kMarkDown: fill(art::Polygon({cx, cy + 9, cx - 7, cy - 1, cx + 7, cy - 1})); fill(art::RoundRect(cx - 2, cy - 8, cx + 2, cy, 1)); break;
        case kMarkLeft: fill(art::Polygon({cx - 9, cy, cx + 1, cy - 7, cx + 1, cy + 7})); fill(art::RoundRect(cx, cy - 2, cx + 8, cy + 2, 1)); break;
        case kMarkRight: fill(art::Polygon({cx + 9, cy, cx - 1, cy - 7, cx - 1, cy + 7})); fill(art::RoundRect(cx - 8, cy - 2, cx, cy + 2, 1)); break;
        default: break;
    }
}

std::vector<uint8_t> KeyPictures() {
    art::Canvas c(8 * kKeyCapW, 3 * kKeyCapH);
    for (int picture = 0; picture < 19; ++picture) {
        const float x0 = static_cast<float>(picture % 8 * kKeyCapW), y0 = static_cast<float>(picture / 8 * kKeyCapH);
        const float x1 = x0 + kKeyCapW, y1 = y0 + kKeyCapH, cx = x0 + kKeyCapW / 2.0f, cy = y0 + kKeyCapH / 2.0f;
        // The key cap: a rim, the face a little lighter at its top.
        c.Fill(art::RoundRect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 8), art::Hex(0x8A9AC4), x0, y0, x1, y1);
        c.Fill(art::RoundRect(x0 + 4, y0 + 3, x1 - 4, y1 - 5, 6),
               [&](float, float y) { return art::Mix(art::Hex(0x4A6AA8), art::Hex(0x2E4A82), (y - y0) / kKeyCapH); }, x0, y0, x1, y1);
        struct Icon {
            int mouseLit;  // -1: no mouse
            MouseMark mark;
            const char* label;
        };
        static const Icon kIcons[19] = {
            {-2, kMarkLeft, nullptr}, {-2, kMarkRight, nullptr}, {0, kMarkClick, nullptr}, {1, kMarkClick, nullptr},
            {2, kMarkClick, nullptr}, {-1, kMarkLeft, nullptr}, {-1, kMarkDown, nullptr}, {-1, kMarkRight, nullptr},
            {-1, kMarkUp, nullptr}, {-1, kMarkNone, nullptr}, {0, kMarkHold, nullptr}, {1, kMarkHold, nullptr},
            {2, kMarkHold, nullptr}, {2, kMarkUp, nullptr}, {2, kMarkDown, nullptr}, {3, kMarkClick, "X1"},
            {3, kMarkClick, "X2"}, {3, kMarkHold, "X1"}, {3, kMarkHold, "X2"}};
        const Icon& icon = kIcons[picture];
        if (icon.mouseLit == -1) {
            // A cursor key: a white arrow on the cap.
            const art::Rgba white = art::Hex(0xFFFFFF);
            const float a = 9;
            std::vector<float> tri;
            switch (icon.mark) {
                case kMarkLeft: tri = {cx - a, cy - 1, cx + a * 0.6f, cy - a, cx + a * 0.6f, cy + a - 2}; break;
                case kMarkRight: tri = {cx + a, cy - 1, cx - a * 0.6f, cy - a, cx - a * 0.6f, cy + a - 2}; break;
                case kMarkUp: tri = {cx, cy - a - 1, cx - a, cy + a * 0.6f - 1, cx + a, cy + a * 0.6f - 1}; break;
                case kMarkDown: tri = {cx, cy + a - 1, cx - a, cy - a * 0.6f - 1, cx + a, cy - a * 0.6f - 1}; break;
                default: break;
            }
            if (!tri.empty()) c.Fill(art::Polygon(tri), white, x0, y0, x1, y1);
            continue;
        }
        if (icon.mark == kMarkNone) continue;
        // A mouse icon: the mouse left of the middle, its mark right of it (moves: the mark on both
        // sides of a plain mouse); the side buttons carry their number.
        const float mx = icon.label != nullptr ? cx - 22 : cx - 10, my = cy - 1;
        PaintMouse(c, mx, my, icon.mouseLit, x0, y0, x1, y1);
        // The mark sits on a light disc so that it reads on the dark cap.
        const float kx = mx + 26;
        c.Fill(art::Circle(kx, my, 12), art::Hex(0xE8ECF4, 0.9f), x0, y0, x1, y1);
        PaintMark(c, icon.mark, kx, my + (icon.mark == kMarkClick ? 4 : 0), x0, y0, x1, y1);
        if (icon.label != nullptr) c.Text(icon.label, kx + 28, my, 13, 2.2f, art::Hex(0xFFFFFF));
    }
    return art::ToDds(c, art::Encoding::kBc3);
}

bool OptionImages(GenContext& ctx, bool japanese, gumo::assetgen::NamedImages* images) {
    std::vector<uint8_t> lists;
    if (!PadListPicture(ctx, japanese, &lists)) return false;
    *images = {{"pad_body", PadBodyPicture()},
               {kPadParts[0].texture, PadPartPicture(0)},
               {kPadParts[1].texture, PadPartPicture(1)},
               {kPadParts[2].texture, PadPartPicture(2)},
               {"pad_lists", std::move(lists)},
               {"gumo_art", GumoPicture()},
               {"key_pictures", KeyPictures()}};
    return true;
}

// The textures of the painted pictures and the layers "gumo", "control" and "control_list".
std::string PadAndSideArt() {
    std::ostringstream s;
    s << CellCrops("pad_body", kPadW, kPadH, 1, 1);
    for (const PadPart& p : kPadParts) s << CellCrops(p.texture, p.w, p.h, p.columns, 9);
    s << CellCrops("pad_lists", kListW, kListH, 3, 9) << CellCrops("gumo_art", kGumoW, kGumoH, 1, 1)
      << CellCrops("key_pictures", kKeyCapW, kKeyCapH, 8, 19);
    return s.str();
}

constexpr const char* kPresetMotions[9] = {"normalA", "normalB", "arcadeA", "arcadeB", "tableA",
                                           "tableB",  "expertA", "expertB", "katate"};
// Below the description window: the pad and its list side by side (drawn at kPadScale), or the
// side art.
constexpr float kPadScale = 0.82f;
constexpr float kDiagramX = 1228, kDiagramY = 800, kListX = 1682, kListY = 800;
constexpr float kGumoX = 1440, kGumoY = 792, kGumoScale = 1.6f;

std::string PadAndSideArtLayers() {
    std::ostringstream s;
    // The side art in the free corner right of the title: pops in, bobs, shrinks away.
    s << "  layer gumo hidden initial in\n    cast root pos " << F(kGumoX) << " " << F(kGumoY) << "\n";
    s << "    cast art image parent root size " << F(kGumoW * kGumoScale) << " " << F(kGumoH * kGumoScale)
      << " cell gumo_art 0\n";
    Anim(s, "in", 16).Cast("root").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.3f}, {10, 1.1f}, {16, 1}}).Track(
        "scale_y", {{0, 0.3f}, {10, 1.1f}, {16, 1}}).Set("pos_y", kGumoY);
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1).Track(
        "pos_y", {{0, kGumoY}, {30, kGumoY - 8}, {60, kGumoY}});
    Anim(s, "out", 10).Cast("root").Track("color_a", {{0, 1}, {10, 0}}).Track("scale_x", {{0, 1}, {10, 0.6f}}).Track(
        "scale_y", {{0, 1}, {10, 0.6f}}).Set("pos_y", kGumoY);

    // The pad diagram below the pad layout row: the pad and its lit parts.
    s << "  layer control hidden\n    cast root pos " << F(kDiagramX) << " " << F(kDiagramY) << "\n";
    s << "    cast contorol_pic image parent root size " << F(kPadW * kPadScale) << " " << F(kPadH * kPadScale)
      << " cell pad_body 0\n";
    const char* partCasts[3] = {"btn_l", "btn_r", "btn_LR"};
    for (int i = 0; i < 3; ++i) {
        const PadPart& p = kPadParts[i];
        s << "    cast " << partCasts[i] << " image parent root pos " << F((p.cx - kPadW / 2.0f) * kPadScale) << " "
          << F((p.cy - kPadH / 2.0f) * kPadScale) << " size " << F(p.w * kPadScale) << " " << F(p.h * kPadScale)
          << CellList(p.texture, 9) << "\n";
    }
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {12, 1}}).Track("scale_x", {{0, 0.85f}, {12, 1}}).Track(
        "scale_y", {{0, 0.85f}, {12, 1}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.85f}}).Track(
        "scale_y", {{0, 1}, {8, 0.85f}});
    // Each preset lights its buttons (the screen fades the casts in: the motions leave their alpha).
    for (int preset = 0; preset < 9; ++preset) {
        Anim a(s, kPresetMotions[preset], 1);
        for (const char* cast : partCasts) a.Cast(cast).Set("cell", static_cast<float>(preset));
    }

    // Beside it the list of what each button does.
    s << "  layer control_list hidden\n    cast root pos " << F(kListX) << " " << F(kListY) << " color ffffff00\n";
    s << "    cast list image parent root size " << F(kListW * kPadScale) << " " << F(kListH * kPadScale)
      << CellList("pad_lists", 9) << "\n";
    for (const char* name : {"next", "in"})
        Anim(s, name, 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, kListX + 40}, {10, kListX}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Set("pos_x", kListX);
    for (int preset = 0; preset < 9; ++preset)
        Anim(s, kPresetMotions[preset], 1).Cast("list").Set("cell", static_cast<float>(preset));
    return s.str();
}

std::string OptionText(const std::string& tableChars, const std::vector<std::string>& words,
                       const std::vector<std::string>& dialog) {
    std::ostringstream s;
    s << "project default_scene option\n";
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";
    s << "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n"
      << NineCrops(24);
    s << Panel("window", "142040f0", "6a8ad0c0") << Panel("title", "6a3ac0ff", "ffffff70")
      << Panel("tab", "24345cff", "8aa0e0a0") << Panel("tab_lit", "e0508cff", "ffe0f0ff")
      << Panel("pink", "c8488aff", "ffd0e8c0") << Panel("value", "1c3056ff", "8aa0e0c0")
      << Panel("cell", "26406cff", "9ab8ffc0") << Panel("ok", "2a7a4cff", "b0ffd0c0")
      << Panel("button", "2a4a8cff", "9ab8ffc0");
    s << ValuePictures(words) << PadAndSideArt() << PopupButtonWords(dialog);
    s << "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "texture glyphs_big size 2048 1024\nfont big texture glyphs_big size 52\nchars " << kChars << tableChars << "\n";
    s << "texture glyphs_small size 1024 1024\nfont small texture glyphs_small size 36\nchars " << kChars << tableChars
      << "\n";
    s << "texture tab_font_glyphs size 1024 1024\nfont tab texture tab_font_glyphs size 24\nchars " << kChars
      << tableChars << "\n";
    s << "scene option size 1920 1080\n";

    // Title.
    s << "  layer optiontop_panel\n    cast root pos 0 168\n";
    s << Slice("plate", "title", "parent root pos 300 0 size 420 84");
    s << Text("title", "parent root pos 300 0 size 400 70", "big", "Options");
    FadeInOut(s, "root", 168);

    // The tab bar: six tab plates on the strip (the shown one lit), and the anchors the tabs'
    // panels are placed on.
    const char* tabs[6] = {"Basic", "Graphics", "Mouse", "Pad Layout", "Keyboard", "Audio"};
    const float stripL = X(kTabStrip.l) + 4, stripW = X(kTabStrip.r) - X(kTabStrip.l) - 8, tabY = kTabStrip.Cy();
    const float tabStep = stripW / 6, tabW = tabStep - 5;
    auto tabX = [&](int t) { return stripL + tabStep * (static_cast<float>(t) + 0.5f); };
    s << "  layer setteing_panel\n    cast root pos 0 0\n";
    for (int t = 0; t < 6; ++t)
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(tabX(t)) + " " + F(tabY) + " size " +
                                                         F(tabW) + " 50");
    s << Slice("tab_lit", "tab_lit", "parent root pos " + F(tabX(0)) + " " + F(tabY) + " size " + F(tabW + 6) + " 56");
    for (int t = 0; t < 6; ++t) {
        s << "    cast tab_label" << t << " image parent root pos " << F(tabX(t)) << " " << F(tabY) << " size "
          << F(tabW - 4) << " 44\n      text tab align_h center align_v center scale 0.8 1\n      string " << tabs[t]
          << "\n";
    }
    auto anchor = [&](const std::string& name, float x, float y) {
        s << "    cast " << name << " anchor parent root pos " << F(x) << " " << F(y) << "\n";
    };
    for (int r = 0; r < 5; ++r) {
        const float y = kShortRows[r].Cy();
        anchor("pos_short_panel" + std::to_string(r), kShortRows[r].Cx(), y);
        anchor("pos_long_panel" + std::to_string(r), kLongX, y);
        anchor("pos_base_pink_panel" + std::to_string(r), kLabelX, y);
        // The value arrows: "pos_arrow_right0", "pos_arrow_right0_1" .. "_4" beside named-choice rows,
        // "pos_arrow_right1" .. "5" beside the others ("left" likewise).
        for (int side = 0; side < 2; ++side) {
            const std::string dir = side == 0 ? "left" : "right";
            anchor("pos_arrow_" + dir + "0" + (r == 0 ? "" : "_" + std::to_string(r)), kLongArrows[r][side].Cx(),
                   kLongArrows[r][side].Cy());
            anchor("pos_arrow_" + dir + std::to_string(r + 1), kShortArrows[r][side].Cx(), kShortArrows[r][side].Cy());
        }
    }
    // The keyboard tab: its mode row and label where the first row's are, the seven action rows'
    // labels on the grid's rows (their cells follow at the key label panel's column anchors).
    anchor("pos_long_panel0_keycustom", kLongX, kShortRows[0].Cy());
    anchor("pos_base_pink_panel0_keycustom", kLabelX, kShortRows[0].Cy());
    for (int r = 0; r < 7; ++r) anchor("pos_panel_keycustom" + std::to_string(r), kLabelX, CellCy(r));
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -24}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -24}});
    for (int t = 0; t < 6; ++t) {
        const std::string n = std::to_string(t);
        for (const std::string& m : {"on" + n, "off" + n, "next_on" + n, "loop_off" + n}) {
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 6);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            a.Cast("tab_lit").Set("pos_x", tabX(t)).Set("color_a", dim ? 0.6f : 1);
        }
    }

    // Arrows at the ends of the tab strip.
    s << "  layer setting_arrow\n    cast root pos 0 0\n";
    s << "    cast arrow_left image parent root pos " << F(kTabLeft.Cx()) << " " << F(kTabLeft.Cy())
      << " size 36 50 cell arrows 0\n";
    s << "    cast arrow_right image parent root pos " << F(kTabRight.Cx()) << " " << F(kTabRight.Cy())
      << " size 36 50 cell arrows 1\n";
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Cast("arrow_left").Track(
        "scale_x", {{0, 1}, {20, 1.15f}, {40, 1}}).Cast("arrow_right").Track("scale_x", {{0, 1}, {20, 1.15f}, {40, 1}});
    Anim(s, "press_r", 8).Cast("root").Set("color_a", 1).Cast("arrow_right").Track(
        "pos_x", {{0, kTabRight.Cx() + 10}, {8, kTabRight.Cx()}});
    Anim(s, "press_l", 8).Cast("root").Set("color_a", 1).Cast("arrow_left").Track(
        "pos_x", {{0, kTabLeft.Cx() - 10}, {8, kTabLeft.Cx()}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});

    // The two value arrows of the cursor row, moved onto the row's anchors ("null_arrow_R",
    // "null_arrow_L"): "in", "loop" (a nudge outwards), "press_r" / "press_l" (a kick), "out".
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 0;
        const float dir = right ? 1.0f : -1.0f;
        s << "  layer setting_arrow_" << (right ? "right" : "left") << " hidden\n";
        const std::string null = right ? "null_arrow_R" : "null_arrow_L";
        s << "    cast " << null << " image pos " << F(kLongArrows[0][side == 0 ? 1 : 0].Cx()) << " "
          << F(kShortRows[0].Cy()) << " size 30 44 cell clear 0\n";
        s << "    cast arrow image parent " << null << " size 30 44 cell arrows " << (right ? 1 : 0) << " color ffe680ff\n";
        Anim(s, "in", 8).Cast("arrow").Track("color_a", {{0, 0}, {8, 1}}).Set("pos_x", 0);
        Anim(s, "loop", 40, true).Cast("arrow").Set("color_a", 1).Track("pos_x", {{0, 0}, {20, 4 * dir}, {40, 0}});
        Anim(s, right ? "press_r" : "press_l", 8).Cast("arrow").Set("color_a", 1).Track("pos_x", {{0, 10 * dir}, {8, 0}}).Track(
            "scale_x", {{0, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1.3f}, {8, 1}});
        Anim(s, "out", 6).Cast("arrow").Track("color_a", {{0, 1}, {6, 0}});
    }

    // The templates the tabs copy for their rows and labels. Each copy's root cast is placed on
    // an anchor of "setteing_panel"; its "body" child carries the motions: "loop_off" (idle),
    // "on" (the cursor's row or label: its glow), "off".
    auto panelMotions = [&](bool labelPanel) {
        Anim(s, "loop_off", 60, true).Cast("body").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1).Cast("glow").Set(
            "display", 0);
        Anim(s, "off", 6).Cast("body").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {6, 1}}).Track(
            "scale_y", {{0, 1.03f}, {6, 1}}).Cast("glow").Set("display", 0);
        Anim(s, "on", 6).Cast("body").Set("color_a", 1).Track("scale_x", {{0, 1}, {3, labelPanel ? 1.02f : 1.04f}, {6, 1.02f}})
            .Track("scale_y", {{0, 1}, {3, labelPanel ? 1.02f : 1.04f}, {6, 1.02f}}).Cast("glow").Set("display", 1);
    };
    auto rowTemplate = [&](const std::string& layer, const std::string& root, float x, float plateW, float plateH,
                           const std::string& value, const std::string& cells, float valueW, float valueH, float textW) {
        s << "  layer " << layer << " hidden\n    cast " << root << " pos " << F(x) << " " << F(kShortRows[0].Cy()) << "\n";
        s << "    cast body parent " << root << "\n";
        s << "    cast glow slice 3 3 parent body size " << F(plateW + 16) << " " << F(plateH + 16)
          << " color ffd84aff display 0" << SliceCells("glow", 24);
        s << Slice("plate", "value", "parent body size " + F(plateW) + " " + F(plateH));
        if (!value.empty()) s << "    cast " << value << " image parent body size " << F(valueW) << " " << F(valueH) << cells << "\n";
        if (textW > 0) s << TextAnchor("sysfont", "parent body size " + F(textW) + " 34", 1, 1);
        panelMotions(false);
    };
    rowTemplate("long_panel", "long_panel", kLongX, kLongPlateW, kPlateH, "long_panel_txt", CellList("long_values", 32),
                kLongW, kValueH, kLongPlateW - 32);
    rowTemplate("short_panel", "short_panel", kShortRows[0].Cx(), kShortPlateW, kPlateH, "short_panel_txt",
                CellList("short_values", 8), kShortW, kValueH, 0);
    // Sliders: the ten blocks of the track, the plate a little wider (the track lies where a click
    // maps onto it when the panel stands on a two-choice row's anchor).
    {
        const float x = kShortRows[0].Cx(), trackCx = kTrackL + kTrackW / 2 - x;
        s << "  layer seekbar hidden\n    cast long_panel pos " << F(x) << " " << F(kShortRows[0].Cy()) << "\n";
        s << "    cast body parent long_panel\n";
        s << "    cast glow slice 3 3 parent body pos " << F(trackCx) << " 0 size " << F(kTrackW + 28) << " " << F(kPlateH + 16)
          << " color ffd84aff display 0" << SliceCells("glow", 24);
        s << Slice("plate", "value", "parent body pos " + F(trackCx) + " 0 size " + F(kTrackW + 12) + " " + F(kPlateH));
        s << "    cast long_panel_txt image parent body pos " << F(trackCx) << " 0 size " << F(kTrackW) << " " << kSeekH
          << CellList("seek_values", 20) << "\n";
        panelMotions(false);
    }
    // A key cell: the key's picture (a key cap) and the place of the key's name on it.
    s << "  layer very_short_panel hidden\n    cast short_panel pos " << F(CellCx(0)) << " " << F(CellCy(0)) << "\n";
    s << "    cast body parent short_panel\n";
    s << "    cast glow slice 3 3 parent body size " << F(X(kCellW) + 12) << " " << F(Y(kCellH) + 12)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << "    cast short_panel_txt image parent body size " << kKeyCapW << " " << kKeyCapH << CellList("key_pictures", 19) << "\n";
    s << TextAnchor("sysfont", "parent body pos 0 -1 size " + F(kKeyCapW - 8) + " " + F(kKeyCapH), 1, 1);
    panelMotions(false);
    // The labels: a pink plate with the label's picture.
    s << "  layer base_pink_panel hidden\n    cast null_base_pink_panel image pos " << F(kLabelX) << " "
      << F(kShortRows[0].Cy()) << " size " << F(kLabelPlateW) << " " << F(kLabelPlateH) << " cell clear 0\n";
    s << "    cast body parent null_base_pink_panel\n";
    s << "    cast glow slice 3 3 parent body size " << F(kLabelPlateW + 14) << " " << F(kLabelPlateH + 14)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "pink", "parent body size " + F(kLabelPlateW) + " " + F(kLabelPlateH));
    s << "    cast base_pink_panel_txt image parent body size " << kLabelW << " " << kLabelH << CellList("labels", 17) << "\n";
    panelMotions(true);
    // The keyboard's action labels, with the anchors of their row's three cells.
    s << "  layer base_pink_panel_keycustom hidden\n    cast null_base_pink_panel image pos " << F(kLabelX) << " "
      << F(CellCy(0)) << " size " << F(kLabelPlateW) << " " << F(kKeyLabelH) << " cell clear 0\n";
    for (int c = 0; c < 3; ++c)
        s << "    cast pos_very_short_panel" << c << " anchor parent null_base_pink_panel pos " << F(CellCx(c) - kLabelX)
          << " 0\n";
    s << "    cast body parent null_base_pink_panel\n";
    s << "    cast glow slice 3 3 parent body size " << F(kLabelPlateW + 14) << " " << F(kKeyLabelH + 12)
      << " color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "pink", "parent body size " + F(kLabelPlateW) + " " + F(kKeyLabelH));
    s << "    cast base_pink_panel_txt image parent body size " << kActionW << " " << kActionH
      << CellList("action_labels", 7) << "\n";
    panelMotions(true);

    // OK.
    s << "  layer ok_panel\n    cast root pos " << F(kOkBox.Cx()) << " " << F(kOkBox.Cy()) << "\n";
    const float okW = X(kOkBox.r) - X(kOkBox.l) - 16, okH = Y(kOkBox.b) - Y(kOkBox.t) - 10;
    s << "    cast ok_glow slice 3 3 parent root size " << F(okW + 16) << " " << F(okH + 16) << " color ffd84aff"
      << SliceCells("glow", 24);
    s << Slice("ok_plate", "ok", "parent root size " + F(okW) + " " + F(okH));
    s << Text("ok_txt", "parent root size 600 70", "big", "OK");
    s << "    cast ok_grey image parent root size " << F(okW) << " " << F(okH) << " cell white 0 color 303848c0\n";
    for (const char* name : {"in_off", "in"}) Anim(s, name, 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "on", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 1).Cast("ok_grey").Set("display", 0);
    Anim(s, "off", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 0).Cast("ok_grey").Set("display", 0);
    Anim(s, "not_sel", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 0).Cast("ok_grey").Set("display", 1);
    Anim(s, "press", 8).Cast("root").Set("color_a", 1).Cast("ok_plate").Track("scale_x", {{0, 0.96f}, {8, 1}}).Track(
        "scale_y", {{0, 0.94f}, {8, 1}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}});

    // The description window on the right, its caption on its top edge, the name line at its foot.
    s << "  layer message_window\n    cast root pos " << F(kInfoX) << " " << F(kInfoY) << "\n";
    s << Slice("plate", "window", "parent root size " + F(kInfoW) + " " + F(kInfoH));
    s << TextAnchor("sysfont_window", "parent root pos " + F(-kInfoW / 2 + 40) + " " + F(-kInfoH / 2 + 44) + " size " +
                                          F(kInfoW - 80) + " " + F(kInfoH - 110) + " pivot 0",
                    0, 0);
    s << TextAnchor("sysfont_line", "parent root pos " + F(-kInfoW / 2 + 40) + " " + F(kInfoH / 2 - 52) + " size " +
                                        F(kInfoW - 80) + " 30 pivot 0",
                    0, 0);
    FadeInOut(s, "root", kInfoY);
    s << "  layer index_option\n    cast root pos " << F(kInfoX) << " " << F(kInfoY - kInfoH / 2) << "\n";
    s << Slice("plate", "title", "parent root size 420 60");
    s << Text("caption", "parent root size 400 52", "small", "About this setting");
    FadeInOut(s, "root", kInfoY - kInfoH / 2);

    s << PadAndSideArtLayers();

    // The popups: "window01" with buttons, "window02_popup1" (saving) without.
    PopupScene(s, "window01", true);
    PopupScene(s, "window02_popup1", false);
    return s.str();
}

}  // namespace gen_options_ui

gumo::assetgen::GenStepRegistrar optionsUiReg("options_ui", 331, [](gumo::assetgen::GenContext& ctx) {
    std::string tableChars;
    std::vector<std::string> japanese, english;
    gumo::assetgen::NamedImages japaneseImages, englishImages;
    const gumo::assetgen::PaintedWords* painted = gumo::assetgen::PaintedWords::Load(ctx);
    if (painted == nullptr) return false;
    const std::vector<std::string>& dialogJa = painted->List(false, "boot.dialog", 3);
    const std::vector<std::string>& dialogEn = painted->List(true, "boot.dialog", 3);
    return painted->Check(ctx) && gen_options_ui::OptionTableChars(ctx, &tableChars) &&
           gen_options_ui::OptionWords(ctx, true, &japanese) &&
           gen_options_ui::OptionWords(ctx, false, &english) &&
           gen_options_ui::OptionImages(ctx, true, &japaneseImages) &&
           gen_options_ui::OptionImages(ctx, false, &englishImages) &&
           gumo::assetgen::WriteUiArchiveInLanguages(ctx, "mydata/option/option.narc",
                                                     gen_options_ui::OptionText(tableChars, japanese, dialogJa), japaneseImages,
                                                     gen_options_ui::OptionText(tableChars, english, dialogEn), englishImages);
});

}  // namespace

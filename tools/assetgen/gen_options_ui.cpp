// Generation step "options_ui" (order 331): the options menu's UI project
// "mydata/option/option.narc" (scene "option"), the project in member 0 and its painted texture
// pack in member 1.
//
// Layers (the names menus/options/options_menu.cpp plays and fills):
//   "optiontop_panel" title; "setteing_panel" the tab bar (tab plates "tab0".."tab5" with their
//   labels, the lit plate "tab_lit"; motions "in", "out", "on0".."on5" (the tab bar has the focus),
//   "off0".."off5" (the tab's rows have it)); "setting_arrow" the arrows beside the tab bar ("in",
//   "loop", "press_r", "press_l", "out"); "row0".."row4" the rows of a list tab (label plate, its
//   glow "label_glow" and label picture "base_pink_panel_txt", value plate "plate" with its glow "glow", the value
//   pictures "short_panel_txt" (two-choice rows), "long_panel_txt" (named choices) and
//   "seekbar_txt" (sliders), arrows "arrow_l" and "arrow_r"); "keygrid" the keyboard tab's seven
//   action label pictures "key_label0".."key_label6" (glows "key_glow0".."key_glow6") and cells "cell1".."cell21" (plate, glow
//   "cellN_glow", key picture "cellN_pic", key name text "cellN_txt"); "ok_panel" (text "ok_txt",
//   glow "ok_glow", grey cover "ok_grey"); "message_window" with the places of the description
//   "sysfont_window" and of the name line under it
//   "sysfont_line"; "index_option" its caption; "long_panel" (hidden) the place "sysfont" where the
//   run-time names are made before they move to the rows' own "sysfont".
// Popup scenes "window01" (with buttons) and "window02_popup1" (saving, no buttons): layer
//   "window_popup_bg" (shade, window, message place "sysfont1", buttons "button_yes", "button_no",
//   "button_ok" each with a glow "<button>_glow"; motions "in", "loop", "out").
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

// A popup scene: the shade, the window with the message's place "sysfont1" and, with buttons, the
// yes, no and OK buttons.
void PopupScene(std::ostringstream& s, const std::string& scene, bool buttons) {
    s << "scene " << scene << " size 1920 1080\n";
    s << "  layer window_popup_bg\n";
    s << "    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102888\n";
    s << "    cast frame pos 960 520\n";
    s << Slice("window", "window", buttons ? "parent frame size 1100 440" : "parent frame size 1100 260");
    s << TextAnchor("sysfont1", std::string("parent frame pos 0 ") + (buttons ? "-70" : "0") + " size 1000 200", 1, 1, 1);
    if (buttons) {
        const char* names[3] = {"button_yes", "button_no", "button_ok"};
        const char* captions[3] = {"Yes", "No", "OK"};
        const float bx[3] = {-260, 260, 0};
        for (int b = 0; b < 3; ++b) {
            s << "    cast " << names[b] << " parent frame pos " << F(bx[b]) << " 120\n";
            s << "    cast " << names[b] << "_glow slice 3 3 parent " << names[b] << " size 336 116 color ffd84aff"
              << SliceCells("glow", 24);
            s << Slice(std::string(names[b]) + "_plate", "button", std::string("parent ") + names[b] + " size 320 100");
            s << Text(std::string(names[b]) + "_txt", std::string("parent ") + names[b] + " size 300 80", "big",
                      captions[b]);
        }
    }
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
}

constexpr const char* kChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#%<>=_*\"[]";

constexpr float kTabY = 232;
constexpr float kTabX0 = 330, kTabStep = 252;
constexpr float kRowY0 = 372, kRowStep = 96;
constexpr float kLabelX = 360, kValueX = 800, kArrowL = 548, kArrowR = 1052;
constexpr float kGridY0 = 456, kGridStep = 58;
constexpr float kCellX0 = 650, kCellStep = 210;
constexpr float kOkY = 900;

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

constexpr int kShortW = 360, kLongW = 400, kValueH = 64, kSeekW = 400, kSeekH = 48;
constexpr int kLabelW = 340, kLabelH = 64, kActionW = 300, kActionH = 46, kKeyW = 190, kKeyH = 44;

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
    s << WordCells("short_values", kShortW, kValueH, shortCells) << WordCells("long_values", kLongW, kValueH, longCells);
    // The row labels by picture number (0-3 basic, 4-7 graphics, 8-10 mouse, 11 pad layout, 12-15
    // audio, 16 voices, 17 the keyboard tab's mode row) and the keyboard's seven action labels.
    const int labelWords[18] = {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 11, 20};
    std::vector<std::pair<std::string, bool>> labels, actions;
    for (int word : labelWords) labels.push_back({w[static_cast<size_t>(word)], false});
    for (int i = 0; i < 7; ++i) actions.push_back({w[static_cast<size_t>(25 + i)], false});
    s << WordCells("labels", kLabelW, kLabelH, labels, 36) << WordCells("action_labels", kActionW, kActionH, actions, 34);
    // The key pictures (option_rows.cpp: mouse inputs, cursor keys, mouse buttons, wheel, X
    // buttons) on key caps, picture 9 the plain key cap that carries a key's name.
    const int pictureOrder[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    std::vector<std::pair<std::string, bool>> keys;
    for (int order : pictureOrder) keys.push_back({order < 0 ? std::string() : w[static_cast<size_t>(46 + order)], false});
    s << WordCells("key_pictures", kKeyW, kKeyH, keys, 32, "3a5c94ff");
    const int columns = 2048 / kSeekW;
    s << "texture seek_values size " << columns * kSeekW << " " << (20 + columns - 1) / columns * kSeekH << "\n";
    for (int i = 0; i < 20; ++i) {
        const int x = i % columns * kSeekW, y = i / columns * kSeekH;
        const bool lit = i < 10;
        const int filled = i % 10 + 1;
        for (int k = 0; k < 10; ++k)
            s << "paint rect " << x + 5 + 40 * k << " " << y + 4 << " 30 40 "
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

std::string OptionText(const std::string& tableChars, const std::vector<std::string>& words) {
    std::ostringstream s;
    s << "project default_scene option\n";
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n";
    s << "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n"
      << NineCrops(24);
    s << Panel("window", "142040f0", "6a8ad0c0") << Panel("title", "6a3ac0ff", "ffffff70")
      << Panel("tab", "24345cff", "8aa0e0a0") << Panel("tab_lit", "e0508cff", "ffe0f0ff")
      << Panel("pink", "c8488aff", "ffd0e8c0") << Panel("value", "1c3056ff", "8aa0e0c0")
      << Panel("cell", "26406cff", "9ab8ffc0") << Panel("ok", "2a7a4cff", "b0ffd0c0")
      << Panel("button", "2a4a8cff", "9ab8ffc0");
    s << ValuePictures(words);
    s << "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "texture glyphs_big size 2048 1024\nfont big texture glyphs_big size 52\nchars " << kChars << tableChars << "\n";
    s << "texture glyphs_small size 1024 1024\nfont small texture glyphs_small size 36\nchars " << kChars << tableChars
      << "\n";
    s << "scene option size 1920 1080\n";

    // Title.
    s << "  layer optiontop_panel\n    cast root pos 0 118\n";
    s << Slice("plate", "title", "parent root pos 300 0 size 420 84");
    s << Text("title", "parent root pos 300 0 size 400 70", "big", "Options");
    FadeInOut(s, "root", 118);

    // Tab bar.
    const char* tabs[6] = {"Basic", "Graphics", "Mouse", "Pad Layout", "Keyboard", "Audio"};
    s << "  layer setteing_panel\n    cast root pos 0 0\n";
    for (int t = 0; t < 6; ++t)
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(kTabX0 + kTabStep * t) + " " + F(kTabY) +
                                                         " size 236 64");
    s << Slice("tab_lit", "tab_lit", "parent root pos " + F(kTabX0) + " " + F(kTabY) + " size 244 72");
    for (int t = 0; t < 6; ++t)
        s << Text("tab_label" + std::to_string(t),
                  "parent root pos " + F(kTabX0 + kTabStep * t) + " " + F(kTabY) + " size 226 56", "small", tabs[t]);
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -24}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -24}});
    for (int t = 0; t < 6; ++t) {
        const std::string n = std::to_string(t);
        for (const std::string& m : {"on" + n, "off" + n, "next_on" + n, "loop_off" + n}) {
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 6);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            a.Cast("tab_lit").Set("pos_x", kTabX0 + kTabStep * t).Set("color_a", dim ? 0.6f : 1);
        }
    }

    // Arrows beside the tab bar.
    s << "  layer setting_arrow\n    cast root pos 0 0\n";
    s << "    cast arrow_left image parent root pos " << F(kTabX0 - 170) << " " << F(kTabY)
      << " size 44 52 cell arrows 0\n";
    s << "    cast arrow_right image parent root pos " << F(kTabX0 + kTabStep * 5 + 170) << " " << F(kTabY)
      << " size 44 52 cell arrows 1\n";
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Cast("arrow_left").Track(
        "scale_x", {{0, 1}, {20, 1.15f}, {40, 1}}).Cast("arrow_right").Track("scale_x", {{0, 1}, {20, 1.15f}, {40, 1}});
    Anim(s, "press_r", 8).Cast("root").Set("color_a", 1).Cast("arrow_right").Track("pos_x", {{0, kTabX0 + kTabStep * 5 + 186}, {8, kTabX0 + kTabStep * 5 + 170}});
    Anim(s, "press_l", 8).Cast("root").Set("color_a", 1).Cast("arrow_left").Track("pos_x", {{0, kTabX0 - 186}, {8, kTabX0 - 170}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});

    // Rows of the list tabs.
    for (int r = 0; r < 5; ++r) {
        const float y = kRowY0 + kRowStep * r;
        s << "  layer row" << r << "\n    cast root pos 0 " << F(y) << "\n";
        s << "    cast label_glow slice 3 3 parent root pos " << F(kLabelX - 10) << " 0 size 376 92 color ffd84aff"
          << SliceCells("glow", 24);
        s << Slice("label_plate", "pink", "parent root pos " + F(kLabelX - 10) + " 0 size 360 76");
        s << "    cast base_pink_panel_txt image parent root pos " << F(kLabelX - 10) << " 0 size " << kLabelW << " "
          << kLabelH << CellList("labels", 18) << "\n";
        s << "    cast glow slice 3 3 parent root pos " << F(kValueX) << " 0 size 456 92 color ffd84aff"
          << SliceCells("glow", 24);
        s << Slice("plate", "value", "parent root pos " + F(kValueX) + " 0 size 440 76");
        s << "    cast short_panel_txt image parent root pos " << F(kValueX) << " 0 size " << kShortW << " " << kValueH
          << CellList("short_values", 8) << "\n";
        s << "    cast long_panel_txt image parent root pos " << F(kValueX) << " 0 size " << kLongW << " " << kValueH
          << CellList("long_values", 32) << "\n";
        s << "    cast seekbar_txt image parent root pos " << F(kValueX) << " 0 size " << kSeekW << " " << kSeekH
          << CellList("seek_values", 20) << "\n";
        s << TextAnchor("sysfont", "parent root pos " + F(kValueX) + " 0 size 380 36", 1, 1);
        s << "    cast arrow_l image parent root pos " << F(kArrowL) << " 0 size 30 40 cell arrows 0 color ffe680ff\n";
        s << "    cast arrow_r image parent root pos " << F(kArrowR) << " 0 size 30 40 cell arrows 1 color ffe680ff\n";
        FadeInOut(s, "root", y);
    }

    // The keyboard tab's grid of seven actions x three keys.
    s << "  layer keygrid\n    cast root pos 0 0\n";
    for (int r = 0; r < 7; ++r) {
        const float y = kGridY0 + kGridStep * r;
        s << "    cast key_glow" << r << " slice 3 3 parent root pos " << F(kLabelX) << " " << F(y)
          << " size 334 64 color ffd84aff" << SliceCells("glow", 24);
        s << Slice("key_plate" + std::to_string(r), "pink", "parent root pos " + F(kLabelX) + " " + F(y) + " size 320 52");
        s << "    cast key_label" << r << " image parent root pos " << F(kLabelX) << " " << F(y) << " size " << kActionW
          << " " << kActionH << " cell action_labels " << r << "\n";
        for (int c = 0; c < 3; ++c) {
            const std::string n = "cell" + std::to_string(1 + 3 * r + c);
            const float x = kCellX0 + kCellStep * c;
            s << "    cast " << n << "_glow slice 3 3 parent root pos " << F(x) << " " << F(y)
              << " size 214 64 color ffd84aff" << SliceCells("glow", 24);
            s << Slice(n, "cell", "parent root pos " + F(x) + " " + F(y) + " size 200 52");
            s << "    cast " << n << "_pic image parent root pos " << F(x) << " " << F(y) << " size " << kKeyW << " " << kKeyH
              << CellList("key_pictures", 19) << "\n";
            s << Text(n + "_txt", "parent root pos " + F(x) + " " + F(y) + " size 190 44", "small", "Key");
        }
    }
    FadeInOut(s, "root", 0);

    // OK.
    s << "  layer ok_panel\n    cast root pos 0 " << F(kOkY) << "\n";
    s << "    cast ok_glow slice 3 3 parent root pos 700 0 size 716 104 color ffd84aff" << SliceCells("glow", 24);
    s << Slice("ok_plate", "ok", "parent root pos 700 0 size 700 88");
    s << Text("ok_txt", "parent root pos 700 0 size 600 70", "big", "OK");
    s << "    cast ok_grey image parent root pos 700 0 size 700 88 cell white 0 color 303848c0\n";
    Anim(s, "in_off", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "on", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 1).Cast("ok_grey").Set("display", 0);
    Anim(s, "off", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 0).Cast("ok_grey").Set("display", 0);
    Anim(s, "not_sel", 6).Cast("root").Set("color_a", 1).Cast("ok_glow").Set("display", 0).Cast("ok_grey").Set("display", 1);
    Anim(s, "press", 8).Cast("root").Set("color_a", 1).Cast("ok_plate").Track("scale_x", {{0, 0.94f}, {8, 1}}).Track(
        "scale_y", {{0, 0.94f}, {8, 1}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}});

    // Description window.
    s << "  layer message_window\n    cast root pos 1545 600\n";
    s << Slice("plate", "window", "parent root size 600 560");
    s << TextAnchor("sysfont_window", "parent root pos -270 -200 size 540 380 pivot 0", 0, 0);
    s << TextAnchor("sysfont_line", "parent root pos -270 214 size 540 30 pivot 0", 0, 0);
    FadeInOut(s, "root", 600);
    s << "  layer index_option\n    cast root pos 1545 360\n";
    s << Slice("plate", "title", "parent root size 420 64");
    s << Text("caption", "parent root size 400 56", "small", "About this setting");
    FadeInOut(s, "root", 360);

    // The template of the long panels' run-time texts (the rows carry their own "sysfont").
    s << "  layer long_panel\n    cast root pos 0 0 hidden\n";
    s << TextAnchor("sysfont", "parent root pos " + F(kValueX) + " " + F(kRowY0) + " size 380 36", 1, 1);

    // The popups: "window01" with buttons, "window02_popup1" (saving) without.
    PopupScene(s, "window01", true);
    PopupScene(s, "window02_popup1", false);
    return s.str();
}

}  // namespace gen_options_ui

gumo::assetgen::GenStepRegistrar optionsUiReg("options_ui", 331, [](gumo::assetgen::GenContext& ctx) {
    std::string tableChars;
    std::vector<std::string> japanese, english;
    return gen_options_ui::OptionTableChars(ctx, &tableChars) && gen_options_ui::OptionWords(ctx, true, &japanese) &&
           gen_options_ui::OptionWords(ctx, false, &english) &&
           gumo::assetgen::WriteUiArchiveInLanguages(ctx, "mydata/option/option.narc",
                                                     gen_options_ui::OptionText(tableChars, japanese), {},
                                                     gen_options_ui::OptionText(tableChars, english), {});
});

}  // namespace

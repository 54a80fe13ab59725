// Generation pieces of the records menu and the player profile:
// - MydataMessageGroups: the my-data message table's groups (groups 0 and 7, the menu texts and the
//   options' words, from assets/text/mydata_ja.txt in Japanese, assets/text/mydata.txt in English,
//   groups 1 and 5 the achievement texts and the profile's words of assets/text/mydata_records_ja.txt
//   or mydata_records.txt, groups 2, 3 and 4 the league's rank steps, league ranks and hometowns
//   (0 none, 1-182) of assets/text/league_names_ja.txt or league_names.txt, group 6 the
//   characters' names of assets/text/charatext.txt, so those names live in one place), group 8 the
//   keyboard's key names by DirectInput code (the third group of mydata_ja.txt or mydata.txt).
// - "records_ui" (order 331): "mydata/seiseki/seiseki.narc" (scene "seiseki"): the page tabs and
//   their arrow, the league and free-room panels, the info panel with its text anchors, the
//   achievement icons of the gold, silver and bronze collections and their info icons.
// - "profile_ui" (order 332): "mydata/player/player.narc" (scene "player", popup scenes "window01"
//   and "window02_popup1"): the tab bar with every row anchor, the row and label panels, the side
//   arrows, the OK panel, the thumbnails and the popups (see profile_menu.cpp).
// Every layer, cast, motion and anchor the screens play or wait for is written here; motions that
// are waited for are short and end.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/core/roster.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/decoration_art.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen {

// The groups of the my-data message table; false (with an error line) on a bad source.
bool MydataMessageGroups(GenContext& ctx, bool japanese, std::vector<std::vector<std::u16string>>* groups) {
    // Reads and parses one source into groups of messages. A parse error is reported under the
    // file's own path, so a bad line can be traced to its text file. The calls below are joined
    // with ||, so the first source that fails ends the whole run.
    auto parse = [&](const std::string& source, std::vector<std::vector<std::u16string>>* out) {
        std::string text, err;
        if (!ctx.ReadSource(source, &text)) return false;
        if (!message::ParseMessageSource(text, out, &err)) {
            ctx.Error(source + ": " + err);
            return false;
        }
        return true;
    };
    std::vector<std::vector<std::u16string>> menu, trophies, league, characters;
    // Menu, achievement and league texts have a file per language, but the characters' names come
    // from the same file in both.
    if (!parse(japanese ? "text/mydata_ja.txt" : "text/mydata.txt", &menu) ||
        !parse(japanese ? "text/mydata_records_ja.txt" : "text/mydata_records.txt", &trophies) ||
        !parse(japanese ? "text/league_names_ja.txt" : "text/league_names.txt", &league) || !parse("text/charatext.txt", &characters))
        return false;
    // This check guards every fixed index used below and later: league[0][0] needs a text,
    // characters[1] needs two groups, and ProfileValueCells reads the ten profile words by number.
    // The key names must be exactly 256 so that a one-byte key code can index them. The length of
    // the hometown list, league[3], is not checked here; its reader tests each id instead.
    if (menu.size() != 3 || menu[2].size() != 256 || characters.size() < 2 || trophies.size() != 2 || trophies[0].size() != 137 || trophies[1].size() != 10 ||
        league.size() != 4 || league[0].empty()) {
        ctx.Error("my-data texts: expected the menu texts, the options' words and 256 key names, the characters' names, 137 "
                  "achievement texts, 10 profile words and the league names");
        return false;
    }
    // Hometown ids are one higher than the place in league[3], because the "none" text is put in
    // front: id 1 is league[3][0], id 182 is league[3][181]. The caller's vector is only assigned
    // after this, so a failed call leaves it as it was.
    std::vector<std::u16string> hometowns = {league[0][0]};  // id 0: none
    hometowns.insert(hometowns.end(), league[3].begin(), league[3].end());
    *groups = {menu[0], trophies[0], league[1], league[2], hometowns, trophies[1], characters[1], menu[1], menu[2]};
    return true;
}

}  // namespace gumo::assetgen

namespace gen_records_ui {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;

// The glyphs of both painted fonts. Captions written through Text have to stay within this set,
// which is why words in Japanese go through Labels instead, painted whole into a texture. The line
// break that follows the list in Common ends it, so the space inside it counts as a glyph.
constexpr const char* kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#";

// A 64 by 64 plate cut into nine crops with 24 wide borders. The corner radius of 22 fits inside
// those 24, so stretching the 16 wide middle leaves the corners round. The same 24 is passed to
// SliceCells by Slice and by the glow casts; changing one means changing all of them.
std::string Panel(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

// A stretchable cast over a texture made by Panel, or any other texture cut by NineCrops(24). No
// line break is added here, so the text relies on SliceCells to finish the cast's line.
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

// The string runs to the end of its line, so it must not hold a line break, and its characters
// have to be in kChars. The font is "big" or "small", the two that Common declares.
std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text) {
    return "    cast " + name + " image " + attrs + "\n      text " + font +
           " align_h center align_v center\n      string " + text + "\n";
}

// An anchor is an image cast without a cell and marked hidden: it draws nothing itself and only
// carries a place, a size and the two alignment values for text that the screen sets at run time.
std::string Anchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}

// Textures used by both archives. A crop line belongs to the texture declared before it, so the
// order of the lines matters. "clear" has a cell but no paint, which lets a cast have a size and
// children without showing. "glow" and "arrows" are painted white so that each cast can tint them
// with its own color. In "arrows" cell 0 points left and cell 1 points right.
std::string Common() {
    return std::string("texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n") +
           "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n" +
           NineCrops(24) + "texture glyphs_big size 1024 256\nfont big texture glyphs_big size 56\nchars " + kChars +
           "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " + kChars +
           "\ntexture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
           "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
}

// Cells of labels, one a cell, in one row or several.
std::string Labels(const std::string& name, int w, int h, const std::vector<std::string>& labels,
                   const std::vector<std::string>& colours, const std::vector<std::string>& plates, int textH) {
    // The width of the sheet is held to 2048, and the row count is rounded up. For example, 84
    // labels of 288 by 40 give 2048 / 288 = 7 columns and (84 + 6) / 7 = 12 rows, a sheet of 2016
    // by 480. The lower bound of 1 keeps the division below valid for an empty list.
    const int columns = std::max(1, std::min(static_cast<int>(labels.size()), 2048 / w));
    const int rows = (static_cast<int>(labels.size()) + columns - 1) / columns;
    std::ostringstream s;
    s << "texture " << name << " size " << columns * w << " " << rows * h << "\n";
    // Colours repeat over the labels by their index, so one colour serves a whole sheet and two
    // colours alternate. The colour list must therefore hold at least one entry, while an empty
    // plate list simply means no plates.
    for (size_t i = 0; i < labels.size(); ++i) {
        const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
        const std::string plate = plates.empty() ? "" : plates[i % plates.size()];
        if (!plate.empty())
            s << "paint rrect " << x + 2 << " " << y + 2 << " " << w - 4 << " " << h - 4 << " " << std::min(h / 2 - 2, 16)
              << " " << plate << "\n";
        if (!labels[i].empty())
            s << "paint text " << x + w / 2 << " " << y + h / 2 << " " << textH << " " << colours[i % colours.size()] << " "
              << labels[i] << "\n";
    }
    // Every label gets a crop, an empty one too, so the cell number is always the label's index.
    // Numberings with holes, such as the one of "cmn_words", depend on this. The position has to
    // be computed exactly as in the paint loop above.
    for (size_t i = 0; i < labels.size(); ++i) {
        const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
        s << "crop_px " << x << " " << y << " " << x + w << " " << y + h << "\n";
    }
    return s.str();
}

// Lists the first count cells of a texture for one cast, so the cast's cell value n shows cell n.
// Results for two textures can be joined: the numbering then runs on from the first texture into
// the second.
std::string Cells(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

// Writes a whole layer with its motions, so it has to be called after a scene line. The title is
// drawn with the painted font and is the same in both languages.
void Banner(std::ostringstream& s, const std::string& layer, const std::string& title) {
    s << "  layer " << layer << "\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84") << Text("banner_text", "parent banner size 420 80", "big", title);
    // The banner slides 100 to the right while it fades in, and "out" plays the same path
    // backwards. The steady motions set both the alpha and the final x of 330, so whichever of
    // them follows "in" continues from the same pose.
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
    Anim(s, "on", 1).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "off", 1).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
}

// Gives a cast an "in" and an "out" and one motion for each name in steady, which only holds it
// opaque. Callers pass the names under which the screen plays the resting states; several names
// may look the same.
void Fade(std::ostringstream& s, const std::string& cast, const std::vector<std::string>& steady) {
    Anim(s, "in", 8).Cast(cast).Track("color_a", {{0, 0}, {8, 1}});
    for (const std::string& n : steady) Anim(s, n, 1).Cast(cast).Set("color_a", 1);
    Anim(s, "out", 6).Cast(cast).Track("color_a", {{0, 1}, {6, 0}});
}

// Page tab arrows of a tab strip: one layer, both arrows, press motions waited for.
void TabArrows(std::ostringstream& s, float left, float right, float y) {
    s << "  layer setting_arrow\n    cast root pos 0 0\n";
    s << "    cast arrow_l image parent root pos " << F(left) << " " << F(y) << " size 44 52 cell arrows 0\n";
    s << "    cast arrow_r image parent root pos " << F(right) << " " << F(y) << " size 44 52 cell arrows 1\n";
    // The root carries the alpha for both arrows and sits at 0 0, so the arrows' own x and y are
    // screen positions.
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    // Each arrow sways 8 outwards and back, away from the tabs between them: a left arrow at 122
    // goes to 114 and returns. The last key equals the first, so the loop has no jump.
    Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Cast("arrow_l").Track("pos_x", {{0, left}, {20, left - 8}, {40, left}})
        .Cast("arrow_r").Track("pos_x", {{0, right}, {20, right + 8}, {40, right}});
    // A pressed arrow starts 16 outside its place and glides back to it; a right arrow at 919 goes
    // from 935 to 919. It ends at the resting x, from which "loop" starts again.
    Anim(s, "press_r", 8).Cast("root").Set("color_a", 1).Cast("arrow_r").Track("pos_x", {{0, right + 16}, {8, right}});
    Anim(s, "press_l", 8).Cast("root").Set("color_a", 1).Cast("arrow_l").Track("pos_x", {{0, left - 16}, {8, left}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
}

// ---- the records menu ----

// The right-hand column of the records and the profile: its panels 860 wide about x kInfoX (955 to
// 1815), 25 in from the right edge of the menu frame's page panel (its white box, x 80 to 1840)
// and 25 right of the page's own panel (which ends at 930).
constexpr float kInfoX = 1385;
// Places something by its distance from the centre of the right-hand column: InfoAt(-285, 470) is
// x 1100. The result is a screen position, so it is only right for a cast without a parent or
// under a root at 0 0.
std::string InfoAt(float dx, float y) { return "pos " + F(kInfoX + dx) + " " + F(y); }


// One kind of achievement medal. The name is used in layer, cast and anchor names and as the
// suffix of the texture "medal_" + name, so these change together. Colours are written as red,
// green, blue and alpha in hexadecimal.
struct Metal {
    const char* name;  // layer prefix
    const char* face;
    const char* rim;
};
constexpr Metal kMetals[3] = {{"gold", "e8b830ff", "fff0a0ff"}, {"silver", "b8c4d4ff", "f4f8ffff"}, {"bronze", "c0783aff", "f0c090ff"}};

// 15 medal cells: 0-13 numbered medals, 14 the locked medal.
std::string MedalCells(const Metal& m) {
    std::ostringstream s;
    s << "texture medal_" << m.name << " size 1440 96\n";
    // The cell index is the achievement's index within its metal, and the painted number is one
    // higher: cell 0 shows 1, cell 13 shows 14. Cell 14 has the same grey look in all three
    // metals, so a locked medal does not depend on the metal's colours. The sheet's 1440 is 15
    // cells of 96.
    for (int c = 0; c < 15; ++c) {
        const int x = c * 96;
        if (c == 14) {
            s << "paint disc " << x + 48 << " 48 40 4a5068ff\npaint ring " << x + 48 << " 48 40 4 7a8098ff\n";
            s << "paint text " << x + 48 << " 50 44 9aa0b8ff ?\n";
        } else {
            s << "paint disc " << x + 48 << " 48 40 " << m.face << "\npaint ring " << x + 48 << " 48 40 5 " << m.rim << "\n";
            s << "paint ring " << x + 48 << " 48 30 2 " << m.rim << "\n";
            s << "paint text " << x + 48 << " 50 40 3a2a10ff " << c + 1 << "\n";
        }
    }
    for (int c = 0; c < 15; ++c) s << "crop_px " << c * 96 << " 0 " << c * 96 + 96 << " 96\n";
    return s.str();
}

// Writes two layers for a metal: the icon used in the collection and the larger one of the info
// panel. The icon rests at 195 465, the place of the metal's anchor 0 in the tab strip's layer.
// Shadow, face and the two hidden copies all list the same 15 cells, so one cell number means the
// same medal in each of them.
void MedalLayer(std::ostringstream& s, const Metal& m) {
    const std::string n = m.name;
    s << "  layer " << n << "_collection\n    cast null_all image pos 195 465 size 110 110 cell clear 0\n";
    s << "    cast glow slice 3 3 parent null_all size 118 118 color ffd84aff display 0" << SliceCells("glow", 24);
    s << "    cast " << n << "_collection_shadow0 image parent null_all pos 4 6 size 92 92 color 00000070" << Cells("medal_" + n, 15) << "\n";
    s << "    cast " << n << "_collection_on image parent null_all size 92 92" << Cells("medal_" + n, 15) << "\n";
    s << "    cast " << n << "_collection_flame image parent null_all size 92 92" << Cells("medal_" + n, 15) << " hidden\n";
    s << "    cast " << n << "_collection_shadow1 image parent null_all size 92 92" << Cells("medal_" + n, 15) << " hidden\n";
    // "loop_off" puts the resting size and the hidden glow in place at once. "off" starts from the
    // enlarged 1.12 and shrinks, so it belongs after "on"; played on an icon at rest it would make
    // the icon jump in size first.
    Anim(s, "loop_off", 1).Cast("null_all").Set("scale_x", 1).Set("scale_y", 1).Cast("glow").Set("display", 0);
    Anim(s, "off", 6).Cast("null_all").Track("scale_x", {{0, 1.12f}, {6, 1}}).Track("scale_y", {{0, 1.12f}, {6, 1}}).Cast("glow").Set("display", 0);
    Anim(s, "on", 6).Cast("null_all").Track("scale_x", {{0, 1}, {6, 1.12f}}).Track("scale_y", {{0, 1}, {6, 1.12f}}).Cast("glow").Set("display", 1);
    // This icon stands at the same spot as the anchor pos_trophy_icon of the info panel, so the
    // two positions have to be moved together.
    s << "  layer info_" << n << "_collection_icon\n    cast " << n << "_collection_icon image " << InfoAt(-285, 470) << " size 150 150"
      << Cells("medal_" + n, 15) << "\n";
    Fade(s, n + "_collection_icon", {"on", "off"});
}

// The painted words of a language (keys "records.*" and "profile.*" of
// assets/text/painted_words*.txt).
using gumo::assetgen::PaintedWords;

// The info panel's rows (x of centres, widths): the caption's plate, then the value's box, a gap
// between them, both inside the panel.
constexpr float kCaptionX = kInfoX - 295, kCaptionW = 220, kValueX = kInfoX + 110, kValueW = 560;

// Builds the complete project text of the records archive for one language: first the textures,
// then the scene whose casts refer to them by name. Words from the painted list follow the
// language, while captions written with Text stay the same in both.
std::string SeisekiText(const PaintedWords& words, bool english) {
    std::ostringstream s;
    s << "project default_scene seiseki\n" << Common();
    s << Panel("accent", "d8862aff") << Panel("panel", "1a2a4ae8", "6a8ad0a0") << Panel("tab", "2a3a64ff", "8aa0e0a0")
      << Panel("tab_lit", "d8862aff", "ffffffa0") << Panel("row", "24406cff", "7a9ae0a0") << Panel("row_lit", "3a62a8ff", "ffe680ff")
      << Panel("value", "101a30e0", "6a8ad0a0") << Panel("label", "2a3a64ff", "8aa0e0a0");
    s << Labels("tabs", 150, 50, words.List(english, "records.tabs", 5), {"ffffffff"}, {}, 26);
    const std::vector<std::string>& rooms = words.List(english, "records.rooms", 2);
    // Each room's name is listed twice and the two colours alternate, so cells 0 and 1 are the
    // first room in pale and in lit colour, and cells 2 and 3 the second room. The cell for room r
    // is 2 * r, plus 1 when lit.
    s << Labels("panel_labels", 600, 64, {rooms[0], rooms[0], rooms[1], rooms[1]}, {"c8d4f0ff", "ffe680ff"}, {}, 44);
    s << Labels("titles", 500, 60, words.List(english, "records.titles", 6), {"ffffffff"}, {}, 42);
    s << Labels("medal_kinds", 200, 50, words.List(english, "records.medal_kinds", 4), {"ffe680ff"}, {}, 36);
    // The cell number is the digit itself, so the two places of a medal's number can be set
    // straight from its tens and units.
    s << Labels("digits", 32, 50, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"ffffffff"}, {}, 40);
    for (const Metal& m : kMetals) s << MedalCells(m);

    s << "scene seiseki size 1920 1080\n";
    Banner(s, "index_seiseki", "Records");

    // The tab strip; its anchors place the panels and the icons.
    constexpr float kTabX[5] = {222, 370, 518, 666, 814};
    s << "  layer setting_panel\n    cast root pos 0 0\n";
    s << Slice("page_bg", "panel", "parent root pos 520 640 size 820 560");
    // The five plain tabs and their labels never change. The current tab is shown by a single lit
    // plate and label laid over them, a little larger than a plain tab (152 by 62 against 146 by
    // 56) so that it covers it fully.
    for (int t = 0; t < 5; ++t) {
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(kTabX[t]) + " 300 size 146 56");
        s << "    cast tab_label" << t << " image parent root pos " << F(kTabX[t]) << " 300 size 140 46 cell tabs " << t << "\n";
    }
    s << Slice("tab_lit", "tab_lit", "parent root pos 222 300 size 152 62");
    s << "    cast tab_lit_label image parent root pos 222 300 size 140 46" << Cells("tabs", 5) << "\n";
    s << "    cast pos_seiseki_long_panel0 parent root pos 515 572\n    cast pos_seiseki_long_panel1 parent root pos 515 680\n";
    constexpr float kColX[5] = {195, 358, 520, 681, 842};
    constexpr float kRowY[3] = {465, 628, 789};
    // Fourteen anchors for each metal, five to a row: index 13 falls in column 3 of row 2, at 681
    // 789, and the last row holds four. All three metals use the same spots under their own names,
    // and the index is the same as the medal's cell.
    for (const Metal& m : kMetals)
        for (int i = 0; i < 14; ++i)
            s << "    cast pos_" << m.name << "_collection" << i << " parent root pos " << F(kColX[i % 5]) << " "
              << F(kRowY[i / 5]) << "\n";
    // The whole strip moves with its root, from 30 above its place, and the anchors are children
    // of that root too. The steady motions therefore set pos_y back to 0 as well as the alpha.
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -30}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -30}});
    for (const std::string& m : {std::string("on"), std::string("off")}) Anim(s, m, 1).Cast("root").Set("color_a", 1).Set("pos_y", 0);
    // Each page has its own set of motions, named by state and page number, such as "on3". They
    // differ in where the lit tab stands and which label cell it shows, so playing one of them is
    // enough to select a page.
    for (int p = 0; p < 5; ++p) {
        const std::string n = std::to_string(p);
        for (const std::string& m : {"loop_off" + n, "next_on" + n, "on" + n, "off" + n, "press" + n}) {
            // This tests whether the name begins with "off". "off3" is dimmed to 0.55, while
            // "loop_off3" begins with "loop" and stays at full strength. The next line uses the
            // same kind of test to make only the "loop" motions repeat.
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 8, m.rfind("loop", 0) == 0);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            a.Cast("tab_lit").Set("pos_x", kTabX[p]).Set("color_a", dim ? 0.55f : 1);
            a.Cast("tab_lit_label").Set("pos_x", kTabX[p]).Set("cell", static_cast<float>(p));
        }
    }
    // The tabs reach from 149 to 887, and the 44 wide arrows stand outside them, at 100 to 144 and
    // 897 to 941. Their sway goes outwards, so they do not run into the tabs.
    TabArrows(s, 122, 919, 300);

    // The two long panels (the page copies the first).
    s << "  layer seiseki_long_panel1\n    cast seiseki_long_panel image pos 515 572 size 770 82 cell clear 0\n";
    // The glow is 8 larger than the plate on each side and is written before it, so it shows as a
    // rim around the plate. It starts hidden until a motion turns it on.
    s << "    cast glow slice 3 3 parent seiseki_long_panel size 786 98 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "row", "parent seiseki_long_panel size 770 82");
    s << "    cast seiseki_long_panel_txt image parent seiseki_long_panel size 560 60" << Cells("panel_labels", 4) << "\n";
    // The motions fall in two groups that differ only in the glow. All of them set the alpha to 1,
    // which brings the panel back after "out" has faded it.
    for (const char* m : {"loop_off", "off", "in"}) Anim(s, m, 6).Cast("seiseki_long_panel").Set("color_a", 1).Cast("glow").Set("display", 0);
    for (const char* m : {"on", "loop_on", "in_on", "press"}) Anim(s, m, 6).Cast("seiseki_long_panel").Set("color_a", 1).Cast("glow").Set("display", 1);
    Anim(s, "out", 6).Cast("seiseki_long_panel").Track("color_a", {{0, 1}, {6, 0}});

    // The info panel: captions by what it shows, text anchors, the achievement icon's place.
    s << "  layer info_panel\n    cast root pos 0 0\n";
    s << Slice("info_bg", "panel", "parent root " + InfoAt(0, 640) + " size 860 560");
    // A row of the league and free-room info: its caption on a label plate at the left, its value
    // in a box of its own to the right, the two apart (the value's box never reaches under the
    // caption).
    const auto row = [&s](const std::string& prefix, const std::string& index, const std::string& parent, float y,
                          const std::string& caption, const std::string& anchor) {
        // With the panel from 955 to 1815, the caption's plate covers 980 to 1200 and the value's
        // box 1215 to 1775, which leaves a gap of 15. A change to one of the four constants has to
        // keep that gap and stay within the panel.
        const std::string captionAt = "parent " + parent + " pos " + F(kCaptionX) + " " + F(y);
        const std::string valueAt = " pos " + F(kValueX) + " " + F(y);
        s << Slice(prefix + "_label" + index, "label", captionAt + " size " + F(kCaptionW) + " 72");
        s << Text(prefix + "_caption" + index, captionAt + " size " + F(kCaptionW - 24) + " 60 color c8d4f0ff", "small",
                  caption);
        s << Slice(prefix + "_plate" + index, "value", "parent " + parent + valueAt + " size " + F(kValueW) + " 80");
        // The anchor hangs on the root and not on the caption group, so the group's display switch
        // in the motions below does not act on it. Both parents are at 0 0, so the same position
        // fits the box and the anchor.
        s << Anchor(anchor, "parent root" + valueAt + " size " + F(kValueW - 40) + " 60", 1, 1);
    };
    s << "    cast league_captions parent root pos 0 0\n";
    const char* caps[4] = {"Record", "Rank", "Rating", "League"};
    const char* anchors[4] = {"sysfont_wartime_career_cp", "sysfont_rank", "sysfont_rating", "sysfont_league"};
    // The rows are 100 apart, at y 480, 580, 680 and 780, and a value box is 80 high, which leaves
    // 20 between them. Captions and anchors are matched by index, so both arrays have to keep the
    // same order.
    for (int i = 0; i < 4; ++i)
        row("league", std::to_string(i), "league_captions", 480.0f + 100.0f * static_cast<float>(i), caps[i], anchors[i]);
    // The league's group is what the panel shows as the page opens (its cursor on the league
    // panel): the opening motion takes the place of "league" before a frame of it is drawn, so the
    // other groups rest hidden until their motions show them.
    s << "    cast kigaru_captions parent root pos 0 0 display 0\n";
    // There is only one row here, so the index is empty and the casts are named without a number.
    // The row takes the place of the first league row, which is fine because the two groups are
    // not displayed together.
    row("kigaru", "", "kigaru_captions", 480, "Record", "sysfont_wartime_career_club");
    s << "    cast medal_captions parent root pos 0 0 display 0\n";
    // The smaller plate holds the achievement's name beside its icon. The second one spans y 560
    // to 820 and holds both condition anchors, at 640 and 760. The last anchor, at 880, lies below
    // that plate but still inside the panel, which ends at 920.
    s << Slice("medal_plate", "value", "parent medal_captions " + InfoAt(75, 470) + " size 600 110");
    s << Slice("medal_plate2", "value", "parent medal_captions " + InfoAt(0, 690) + " size 780 260");
    s << Anchor("sysfont_trophy_name", "parent root " + InfoAt(75, 470) + " size 560 80", 1, 1);
    s << Anchor("sysfont_trophy_conditions", "parent root " + InfoAt(0, 640) + " size 740 110", 1, 1);
    s << Anchor("sysfont_trophy_conditions1", "parent root " + InfoAt(0, 760) + " size 740 80", 1, 1);
    s << Anchor("sysfont_untouched_play_gumo", "parent root " + InfoAt(0, 880) + " size 740 60", 1, 1);
    s << "    cast pos_trophy_icon parent root " << InfoAt(-285, 470) << "\n";
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
    for (const char* m : {"on", "off"}) Anim(s, m, 1).Cast("root").Set("color_a", 1);
    struct Show {
        const char* name;
        int league, kigaru, medal;
    };
    // Every one of these motions sets the display of all three groups, one on and two off. The
    // panel can therefore change from any group to any other without a step that hides the old
    // one.
    for (const Show& v : {Show{"league", 1, 0, 0}, Show{"kigaru", 0, 1, 0}, Show{"medal", 0, 0, 1}})
        Anim(s, v.name, 6).Cast("root").Set("color_a", 1).Cast("league_captions").Set("display", static_cast<float>(v.league))
            .Cast("kigaru_captions").Set("display", static_cast<float>(v.kigaru)).Cast("medal_captions").Set("display", static_cast<float>(v.medal));

    // The sub index above the info panel: the page's title, or the medal's kind and number.
    s << "  layer sub_index_panel0\n    cast root pos 0 0\n";
    s << Slice("sub_bg", "accent", "parent root " + InfoAt(0, 330) + " size 860 76");
    // The title and the medal's parts share this bar. Only the title is visible at first; the
    // medal's kind, the "No." and the two digits are marked hidden, and the screen chooses between
    // the two sets.
    s << "    cast sub_index_txt_title image parent root " << InfoAt(0, 330) << " size 500 60" << Cells("titles", 6) << "\n";
    s << "    cast sub_index_txt_medal image parent root " << InfoAt(-125, 330) << " size 200 50" << Cells("medal_kinds", 4) << " hidden\n";
    s << Text("sub_index_txt_medal_no", "parent root " + InfoAt(15, 330) + " size 80 50 hidden", "small", "No.");
    // The tens and units digits are 32 wide and 32 apart, so they join into one number without a
    // gap.
    s << "    cast sub_index_txt_medal_00 image parent root " << InfoAt(75, 330) << " size 32 50" << Cells("digits", 10) << " hidden\n";
    s << "    cast sub_index_txt_medal_0 image parent root " << InfoAt(107, 330) << " size 32 50" << Cells("digits", 10) << " hidden\n";
    Fade(s, "root", {"on", "off"});

    for (const Metal& m : kMetals) MedalLayer(s, m);
    // The platinum kind gets layers and motions named like those of the other metals, but with a
    // clear cell: they can be found and played and show nothing.
    s << "  layer platinum_collection\n    cast null_all image pos 195 465 size 110 110 cell clear 0\n";
    Fade(s, "null_all", {"on", "off", "loop_off"});
    s << "  layer info_platinum_collection_icon\n    cast platinum_collection_icon image " << InfoAt(-285, 470) << " size 150 150 cell clear 0\n";
    Fade(s, "platinum_collection_icon", {"on", "off"});
    return s.str();
}

// The registrar is a global object, so the step is registered at start-up without a call from
// elsewhere. It fails before writing when the painted words cannot be loaded.
gumo::assetgen::GenStepRegistrar recordsReg("records_ui", 331, [](GenContext& ctx) {
    const PaintedWords* words = PaintedWords::Load(ctx);
    if (words == nullptr) return false;
    const std::string japanese = SeisekiText(*words, false), english = SeisekiText(*words, true);
    // Both texts are built before the check, and && means that nothing is written when the check
    // fails. The empty lists say that this archive has no images besides the textures painted from
    // its text.
    return words->Check(ctx) &&
           gumo::assetgen::WriteUiArchiveInLanguages(ctx, "mydata/seiseki/seiseki.narc", japanese, {}, english, {});
});

// ---- the player profile ----

// A row panel template: a long (430 wide) or short (207 wide) plate with its value picture (the
// cells of the row kind, `cells`) and its text anchor (the icon parts' names).
void RowPanel(std::ostringstream& s, const std::string& layer, bool isShort, const std::string& plate, const std::string& cells) {
    // Screen code finds the cast by this name, so long and short rows have different roots, and
    // the value picture is named after the root with "_txt" added.
    const std::string root = isShort ? "short_panel" : "long_panel";
    const int w = isShort ? 207 : 430;
    s << "  layer " << layer << "\n    cast " << root << " image pos 637 429 size " << w << " 58 cell clear 0\n";
    s << "    cast glow slice 3 3 parent " << root << " size " << w + 16 << " 72 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", plate, "parent " + root + " size " + std::to_string(w) + " 58");
    // A row without value pictures still gets its "_txt" cast, with a clear cell, so each template
    // has the same set of casts. With pictures, the size of 288 or 192 by 40 equals the size of
    // the label cells, so the words are drawn unscaled.
    if (cells.empty()) {
        s << "    cast " << root << "_txt image parent " << root << " size 10 10 cell clear 0\n";
    } else {
        s << "    cast " << root << "_txt image parent " << root << " size " << (isShort ? 192 : 288) << " 40" << cells << "\n";
    }
    s << Anchor("sysfont", "parent " + root + " size " + std::to_string(w - 30) + " 50", 1, 1);
    // "loop_off" and "off" reach the same resting state and differ only in length. Both set the
    // alpha and the glow, so either can follow "on" directly.
    Anim(s, "loop_off", 1).Cast(root).Set("color_a", 1).Cast("glow").Set("display", 0);
    Anim(s, "off", 6).Cast(root).Set("color_a", 1).Cast("glow").Set("display", 0);
    Anim(s, "on", 6).Cast(root).Set("color_a", 1).Cast("glow").Set("display", 1);
}

// A message of the my-data table as painted text: UTF-8, without its control codes, '#' taken
// by the number (n >= 0).
std::string PaintedMessage(const std::u16string& m, int n = -1) {
    std::string out;
    // Units are handled one at a time up to the end code. With n given, each '#' becomes the
    // number, so a text with one '#' serves a whole series: n = 3 writes 3 in its place. With the
    // default of -1 the '#' stays.
    for (char16_t c : m) {
        if (c == gumo::message::kCodeEnd) break;
        // Units below 0x20 are dropped along with the control codes. This matters because a label
        // becomes part of a single paint line in the project text, and a line break inside it
        // would cut that line short.
        if (gumo::message::IsControlUnit(c) || c < 0x20) continue;
        if (c == u'#' && n >= 0) {
            out += std::to_string(n);
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Three bytes of UTF-8 for units from 0x800 up. For example 0x3042 becomes E3 81 82:
            // the top four bits, then twice six bits.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The value pictures of the profile's rows in the numbering of ProfileRowCell: per kind the value's
// cell and the highlighted row's lit cell, painted from the my-data table's words (group 5: 0
// random, 1 off, 2 on, 3-5 the rules, 7 a stage, 8 a piece skin, 9 a music), hometowns (group 4)
// and character names (group 6). Empty cells of a numbering are painted as nothing.
constexpr const char* kValueColour = "e8f0ffff";
constexpr const char* kLitColour = "ffe060ff";
// Paints one sheet for each kind of row. The order of the labels is the numbering that the screen
// uses to choose a cell, so entries must not be inserted or reordered here alone. The groups are
// those that MydataMessageGroups returns, taken by their index.
std::string ProfileValueCells(const std::vector<std::vector<std::u16string>>& groups) {
    const std::vector<std::u16string>& words = groups[5];
    // A word that is not there is painted as a question mark, so the sheet keeps its number of
    // cells and the numbering after it does not shift.
    auto word = [&words](size_t i, int n = -1) { return i < words.size() ? PaintedMessage(words[i], n) : std::string("?"); };
    auto twice = [](const std::vector<std::string>& values, std::vector<std::string>* labels, std::vector<std::string>* colours,
                    bool litFirst) {
        // Appends the whole list twice, once in each colour, with litFirst deciding which colour
        // leads. Three rules with litFirst give six cells: 0 to 2 lit and 3 to 5 plain, so the lit
        // cell of a value is always the list's length away from it.
        for (int pass = 0; pass < 2; ++pass) {
            const bool lit = (pass == 0) == litFirst;
            for (const std::string& v : values) {
                labels->push_back(v);
                colours->push_back(lit ? kLitColour : kValueColour);
            }
        }
    };
    std::ostringstream s;
    std::vector<std::string> labels, colours;
    // Backgrounds: 0-41 lit (values 42-83), 42-83 as they are.
    std::vector<std::string> stages;
    // The stage's number fills the '#' of one text, and the random entry comes last, which makes
    // 42 names and 84 cells. Stage 1 is lit in cell 0 and plain in cell 42.
    for (int i = 1; i <= 41; ++i) stages.push_back(word(7, i));
    stages.push_back(word(0));
    twice(stages, &labels, &colours, true);
    s << Labels("bg_words", 288, 40, labels, colours, {}, 28);
    // Hometowns: 0-182 by picture index, 183-365 lit (two textures).
    labels.clear();
    const std::vector<std::u16string>& towns = groups[4];
    for (int picture = 0; picture < 183; ++picture) {
        // The picture order differs from the id order in one place: id 100 comes last. Pictures 0
        // to 99 are the ids themselves, pictures 100 to 181 are ids 101 to 182, and picture 182 is
        // id 100. Each of the 183 ids appears exactly once.
        const int id = picture < 100 ? picture : picture == 182 ? 100 : picture + 1;
        labels.push_back(static_cast<size_t>(id) < towns.size() ? PaintedMessage(towns[static_cast<size_t>(id)]) : "?");
    }
    // Each colour takes 27 rows of 7, a sheet 1080 high. All 366 cells in one sheet would need 53
    // rows, or 2120, which is more than the 2048 that Labels allows for the width.
    s << Labels("home_words", 288, 40, labels, {kValueColour}, {}, 28) << Labels("home_lit", 288, 40, labels, {kLitColour}, {}, 28);
    // League rules: 0-2 lit (values 3-5: classic, fever, both), 3-5 as they are.
    labels.clear();
    colours.clear();
    twice({word(3), word(4), word(5)}, &labels, &colours, true);
    s << Labels("rule_words", 288, 40, labels, colours, {}, 28);
    // Characters: 0-23 lit (values 24-47), 24-47 as they are.
    labels.clear();
    colours.clear();
    std::vector<std::string> names;
    // The list is always 24 long whatever the text file holds, because the lit and the plain cell
    // of a character have to stay 24 apart.
    for (size_t c = 0; c < 24; ++c) names.push_back(c < groups[6].size() ? PaintedMessage(groups[6][c]) : "?");
    twice(names, &labels, &colours, true);
    s << Labels("chara_words", 288, 40, labels, colours, {}, 28);
    // Short common settings: 0 on, 1 off (the sounds), 2-3 lit; 5-49 the music tracks, 50 random,
    // 51 off; 53-99 lit (values 5-51).
    labels.assign(100, "");
    colours.assign(100, kValueColour);
    // The cells put "on" first, but the words have "off" at 1 and "on" at 2, hence the crossed
    // choice. Cell 0 is on and cell 1 off, with their lit copies two further, in cells 2 and 3.
    for (int v = 0; v < 2; ++v) {
        labels[static_cast<size_t>(v)] = labels[static_cast<size_t>(v + 2)] = word(v == 0 ? 2 : 1);
        colours[static_cast<size_t>(v + 2)] = kLitColour;
    }
    // Tracks count from 1, so cell 5 is track 1 and cell 49 is track 45; 50 is random and 51 is
    // off. The lit copy is 48 further: 5 goes to 53 and 51 to 99, the last of the 100 cells. Cells
    // 4 and 52 keep their empty labels and only hold the numbering.
    for (int v = 5; v <= 51; ++v) {
        const std::string w = v == 50 ? word(0) : v == 51 ? word(1) : word(9, v - 4);
        labels[static_cast<size_t>(v)] = labels[static_cast<size_t>(v + 48)] = w;
        colours[static_cast<size_t>(v + 48)] = kLitColour;
    }
    s << Labels("cmn_words", 192, 40, labels, colours, {}, 28);
    // Piece skins: 0-14, 15 random; 16-31 lit.
    labels.clear();
    colours.clear();
    std::vector<std::string> skins;
    for (int i = 1; i <= 15; ++i) skins.push_back(word(8, i));
    skins.push_back(word(0));
    // Here the plain names lead, the other way round from the sheets above: skin 1 is plain in
    // cell 0 and lit in cell 16.
    twice(skins, &labels, &colours, false);
    s << Labels("skin_words", 192, 40, labels, colours, {}, 28);
    return s.str();
}

// The decoration preview's stage pictures (cells of kStageW x kStageH, kStageColumns to a row)
// and skin heaps.
constexpr int kStageW = 256, kStageH = 144, kStageColumns = 7;

// The image names have to equal the texture names that PlayerText declares, and the sizes have to
// agree with the crops written there. Both sides use the same constants for this.
gumo::assetgen::NamedImages DecorationImages() {
    namespace art = gumo::assetgen::art;
    // The random stage's question mark above the pieces, which stand on the picture's lower part.
    art::Canvas stages = gumo::assetgen::decoration::PaintStagePictures(kStageW, kStageH, kStageColumns, 0.34f);
    art::Canvas skins = gumo::assetgen::decoration::PaintSkinLineups();
    // BC3 stores an alpha channel, which the skins need because their cast lies over the stage's
    // picture.
    return {{"deco_stages", art::ToDds(stages, art::Encoding::kBc3)}, {"deco_skins", art::ToDds(skins, art::Encoding::kBc3)}};
}

// Builds the profile's project text for one language, with three scenes: the page itself and the
// two popups. All textures are declared before the first scene and are shared by the three. The
// groups must be those of the same language as the words.
std::string PlayerText(const PaintedWords& words, bool english, const std::vector<std::vector<std::u16string>>& groups) {
    std::ostringstream s;
    s << "project default_scene player\n" << Common();
    // The number 20 given below for dummy_chara_tex_l is its place in the declarations, counted
    // from 0: six textures of Common, these nine panels, the three icon parts, "tabs" and "labels"
    // come before it. Adding, removing or moving a texture ahead of it, in Common too, changes
    // that number.
    s << Panel("accent", "2a9a8cff") << Panel("panel", "1a2a4ae8", "6a8ad0a0") << Panel("tab", "2a3a64ff", "8aa0e0a0")
      << Panel("tab_lit", "2a9a8cff", "ffffffa0") << Panel("row", "24406cff", "7a9ae0a0") << Panel("pink", "d0508cff", "ffd0e8c0")
      << Panel("ok", "d8862aff", "ffe6a0ff") << Panel("window", "16223cff", "6a8ad0a0") << Panel("button", "2a4a8cff", "9ab8ffc0");
    for (const char* part : {"dummy_playericon_bg_ll", "dummy_playericon_chara_ll", "dummy_playericon_frame_ll"})
        s << "texture " << part << " size 8 8\ncrop 0 0 1 1\n";
    s << Labels("tabs", 220, 50, words.List(english, "profile.tabs", 3), {"ffffffff"}, {}, 30);
    s << Labels("labels", 220, 50, words.List(english, "profile.labels", 10), {"ffffffff"}, {}, 32);
    // Texture 20: the favourite character's large picture takes its place (the screen loads it).
    s << "texture dummy_chara_tex_l size 256 256\ncrop 0 0 1 1\n";
    // The words come in the order yes, no, ok. The first two share a sheet, so one button layer
    // can show either by its cell; the third has its own.
    const std::vector<std::string>& dialog = words.List(english, "boot.dialog", 3);
    s << Labels("yes_no", 220, 80, {dialog[0], dialog[1]}, {"ffffffff"}, {}, 48);
    s << Labels("ok_label", 220, 80, {dialog[2]}, {"ffffffff"}, {}, 48);
    // The decoration's preview: the stage's picture (41 stages and the random one) and a heap of
    // pieces in the skin (15 skins and the random one), painted as images (DecorationImages).
    namespace deco = gumo::assetgen::decoration;
    s << "texture deco_stages size " << kStageColumns * kStageW << " "
      << (deco::StagePictureCount() + kStageColumns - 1) / kStageColumns * kStageH << "\n";
    // Cuts the sheet row by row. With 7 columns, picture 8 is column 1 of row 1, so its crop runs
    // from 256 144 to 512 288. The division must come before the multiplication, since it is the
    // whole-number row that is scaled.
    for (int i = 0; i < deco::StagePictureCount(); ++i)
        s << "crop_px " << i % kStageColumns * kStageW << " " << i / kStageColumns * kStageH << " "
          << (i % kStageColumns + 1) * kStageW << " " << (i / kStageColumns + 1) * kStageH << "\n";
    s << "texture deco_skins size " << deco::kLineupW << " " << deco::SkinLineupCount() * deco::kLineupPitch << "\n";
    // The line-ups stand in one column, a pitch apart. Each crop starts below the gap at the head
    // of its strip, so the gap is never part of a picture.
    for (int i = 0; i < deco::SkinLineupCount(); ++i)
        s << "crop_px 0 " << deco::kLineupGap + i * deco::kLineupPitch << " " << deco::kLineupW << " "
          << deco::kLineupGap + i * deco::kLineupPitch + deco::kLineupH << "\n";

    s << ProfileValueCells(groups);
    s << "scene player size 1920 1080\n";
    Banner(s, "index_player", "Profile");
    constexpr float kTabX[3] = {285, 517, 748};
    s << "  layer setteing_panel\n    cast root pos 0 0\n";
    s << Slice("page_bg", "panel", "parent root pos 520 640 size 820 560");
    for (int t = 0; t < 3; ++t) {
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(kTabX[t]) + " 300 size 224 56");
        s << "    cast tab_label" << t << " image parent root pos " << F(kTabX[t]) << " 300 size 210 46 cell tabs " << t << "\n";
    }
    s << Slice("tab_lit", "tab_lit", "parent root pos 285 300 size 230 62");
    s << "    cast tab_lit_label image parent root pos 285 300 size 210 46" << Cells("tabs", 3) << "\n";
    const char* tabs[3] = {"icon", "chara", "deco"};
    for (int t = 0; t < 3; ++t) {
        // The decoration tab has four rows, the first long and three short; the other tabs have
        // three long ones. Long rows stand at y 429, 524 and 619, short ones at 527, 618 and 709.
        const int rows = t == 2 ? 4 : 3;
        for (int r = 0; r < rows; ++r) {
            const bool shortRow = t == 2 && r > 0;
            const float y = shortRow ? 527 + 91 * (r - 1) : 429 + 95 * r;
            const float x = shortRow ? 634 : 637;
            // Short panels are numbered from 0 on their own, while the label and arrow anchors
            // below keep the row's number. So pos_short_panel_deco0 belongs with
            // pos_base_pink_panel_deco1 and pos_arrow_left_deco1.
            if (t < 2) s << "    cast pos_long_panel_" << tabs[t] << r << " parent root pos " << F(x) << " " << F(y) << "\n";
            else if (r == 0) s << "    cast pos_long_panel_deco0 parent root pos 637 432\n";
            else s << "    cast pos_short_panel_deco" << r - 1 << " parent root pos " << F(x) << " " << F(y) << "\n";
            // The first decoration row stands at 432 instead of the 429 that the formula gives, so
            // the label and arrows take the same 432 as its panel.
            const float yy = t == 2 && r == 0 ? 432 : y;
            s << "    cast pos_base_pink_panel_" << tabs[t] << r << " parent root pos 215 " << F(yy) << "\n";
            // The arrows stand just outside the row's plate: a long plate spans 422 to 852 and has
            // them at 378 and 883, a short one spans about 530 to 738 and has them at 478 and 781.
            s << "    cast pos_arrow_left_" << tabs[t] << r << " parent root pos " << F(shortRow ? 478 : 378) << " " << F(yy) << "\n";
            s << "    cast pos_arrow_right_" << tabs[t] << r << " parent root pos " << F(shortRow ? 781 : 883) << " " << F(yy) << "\n";
        }
    }
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -30}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -30}});
    for (int p = 0; p < 3; ++p) {
        const std::string n = std::to_string(p);
        // The motion names follow the same scheme as the records' tab strip, here for three pages:
        // a name beginning with "off" dims the lit tab, and one beginning with "loop" repeats.
        for (const std::string& m : {"loop_off" + n, "next_on" + n, "on" + n, "off" + n, "press" + n}) {
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 8, m.rfind("loop", 0) == 0);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            a.Cast("tab_lit").Set("pos_x", kTabX[p]).Set("color_a", dim ? 0.55f : 1);
            a.Cast("tab_lit_label").Set("pos_x", kTabX[p]).Set("cell", static_cast<float>(p));
        }
    }
    TabArrows(s, 127, 902, 300);
    for (const bool right : {true, false}) {
        const std::string root = right ? "null_arrow_R" : "null_arrow_L";
        s << "  layer " << (right ? "setting_arrow_right" : "setting_arrow_left") << "\n    cast " << root
          << " image pos 0 0 size 40 48 cell clear 0\n";
        s << "    cast face image parent " << root << " size 36 44 cell arrows " << (right ? 1 : 0) << " color ffe680ff\n";
        // The sign makes one set of tracks serve both sides: the arrow sways 6 away from its row,
        // and a press starts 12 away and returns. Only the face moves; the root stays where it has
        // been placed.
        const float d = right ? 6 : -6;
        Anim(s, "in", 6).Cast(root).Track("color_a", {{0, 0}, {6, 1}});
        Anim(s, "loop", 40, true).Cast(root).Set("color_a", 1).Cast("face").Track("pos_x", {{0, 0}, {20, d}, {40, 0}});
        Anim(s, right ? "press_r" : "press_l", 8).Cast(root).Set("color_a", 1).Cast("face").Track("pos_x", {{0, 2 * d}, {8, 0}});
    }
    // The cell counts must match the sheets of ProfileValueCells: 84 is twice 42 stages, 6 twice 3
    // rules, 48 twice 24 characters and 32 twice 16 skins.
    RowPanel(s, "long_panel_bg", false, "row", Cells("bg_words", 84));
    // The two hometown sheets are joined into one numbering: cells 0 to 182 come from the plain
    // sheet and 183 to 365 from the lit one, so a lit cell is its plain cell plus 183.
    RowPanel(s, "long_panel_location", false, "row", Cells("home_words", 183) + Cells("home_lit", 183));
    RowPanel(s, "long_panel_rule", false, "row", Cells("rule_words", 6));
    RowPanel(s, "long_panel_chara", false, "row", Cells("chara_words", 48));
    RowPanel(s, "long_panel_icon", false, "row", "");
    RowPanel(s, "short_panel_cmn", true, "row", Cells("cmn_words", 100));
    RowPanel(s, "short_panel_gumo", true, "row", Cells("skin_words", 32));
    for (const char* layer : {"base_pink_panel", "base_pink_panel_icon"}) {
        s << "  layer " << layer << "\n    cast null_base_pink_panel image pos 215 429 size 200 56 cell clear 0\n";
        s << Slice("plate", "pink", "parent null_base_pink_panel size 200 56");
        s << "    cast base_pink_panel_txt image parent null_base_pink_panel size 190 46" << Cells("labels", 10) << "\n";
        Anim(s, "on", 6).Cast("null_base_pink_panel").Set("color_a", 1).Track("scale_x", {{0, 1}, {6, 1.06f}}).Track("scale_y", {{0, 1}, {6, 1.06f}});
        // "on" ends enlarged at 1.06, so "off" has to set the scale back to 1 along with the
        // fainter alpha.
        Anim(s, "off", 6).Cast("null_base_pink_panel").Set("color_a", 0.75f).Set("scale_x", 1).Set("scale_y", 1);
    }
    s << "  layer ok_panel\n    cast root pos 520 890\n";
    s << "    cast glow slice 3 3 parent root size 496 100 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "ok", "parent root size 480 84");
    s << "    cast label image parent root size 200 72 cell ok_label 0\n";
    // "in_off" also turns the glow off, for a panel that opens without being selected. "in" sets
    // the alpha alone and says nothing about the glow.
    Anim(s, "in_off", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}}).Cast("glow").Set("display", 0);
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
    Anim(s, "on", 6).Cast("root").Set("color_a", 1).Cast("glow").Set("display", 1);
    Anim(s, "off", 6).Cast("root").Set("color_a", 1).Cast("glow").Set("display", 0);
    // The plate dips to 0.94 and is back at 1 by the end, so the motions that follow do not need
    // to reset the scale.
    Anim(s, "press", 10).Cast("root").Track("scale_x", {{0, 1}, {4, 0.94f}, {10, 1}}).Track("scale_y", {{0, 1}, {4, 0.94f}, {10, 1}}).Cast("glow").Set("display", 1);
    s << "  layer playertop_panel\n    cast root pos 0 0\n";
    s << Slice("info_bg", "panel", "parent root " + InfoAt(0, 600) + " size 860 640");
    Fade(s, "root", {"loop"});
    s << "  layer message_window\n    cast root pos 0 0\n";
    s << Slice("window_bg", "window", "parent root " + InfoAt(0, 850) + " size 820 130");
    s << Anchor("sysfont_window", "parent root " + InfoAt(0, 850) + " size 780 110", 1, 1);
    Fade(s, "root", {"loop"});
    // The icon's three parts: stand-in textures that the screen replaces with the icon archives'.
    s << "  layer playericon_thumbnail\n    cast root " << InfoAt(0, 520) << "\n";
    // This plate ends at y 700, the character's at 750 and the decoration's at 740. The message
    // window starts at 785, so each preview leaves it free.
    s << Slice("icon_plate", "window", "parent root size 360 360");
    // The three parts have the same place and size and are written from back to front: background,
    // character, frame. Each cast bears the name of its texture.
    for (const char* part : {"dummy_playericon_bg_ll", "dummy_playericon_chara_ll", "dummy_playericon_frame_ll"})
        s << "    cast " << part << " image parent root size 300 300 cell " << part << " 0\n";
    Fade(s, "root", {"loop"});
    s << "  layer mychara_thumbnail\n    cast root " << InfoAt(0, 540) << "\n";
    s << Slice("picture_plate", "window", "parent root size 420 420");
    s << "    cast dummy_chara_tex_l image parent root size 384 384 linear cell dummy_chara_tex_l 0\n";
    Fade(s, "root", {"loop"});
    // The decoration: the stage's picture in a frame, the skin's pieces standing on its floor as
    // on a field.
    s << "  layer mydeco_thumbnail\n    cast root " << InfoAt(0, 540) << "\n";
    s << Slice("stage_frame", "window", "parent root size 680 400");
    // The picture is drawn at 2.5 times its 256 by 144 cell, which keeps its proportions and
    // leaves an even border of 20 inside the frame. Its cells have the order of the stage names,
    // with the random one last.
    s << "    cast pattern_bg image parent root size 640 360 linear" << Cells("deco_stages", deco::StagePictureCount()) << "\n";
    // The pieces reach down to 170 below the centre, and the picture's lower edge is at 180, so
    // they stand just inside it.
    s << "    cast pattern_gumo image parent root pos 0 80 size 384 180 linear" << Cells("deco_skins", deco::SkinLineupCount())
      << "\n";
    Fade(s, "root", {"loop"});

    // The popups.
    for (const bool buttons : {true, false}) {
        // One loop writes both popups. window01 is 460 high with its text lifted by 90 to make
        // room for the buttons; window02_popup1 is 300 high with centred text, and the continue
        // further down leaves out its button layers.
        s << "scene " << (buttons ? "window01" : "window02_popup1") << " size 1920 1080\n";
        s << "  layer window_popup_bg\n    cast root pos 960 560\n";
        s << "    cast dim image parent root size 1920 1080 cell white 0 color 00000090\n";
        s << Slice("window", "window", "parent root size 1040 " + std::string(buttons ? "460" : "300"));
        s << Anchor("sysfont1", std::string("parent root pos 0 ") + (buttons ? "-90" : "0") + " size 960 160", 1, 1);
        s << "    cast pos_button_yes parent root pos -290 166\n    cast pos_button_no parent root pos 287 170\n"
             "    cast pos_button_ok parent root pos -7 170\n";
        Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 0.9f}, {8, 1}}).Track("scale_y", {{0, 0.9f}, {8, 1}});
        Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
        if (!buttons) continue;
        for (const bool ok : {false, true}) {
            s << "  layer " << (ok ? "button_ok" : "button_yes_no") << "\n    cast null_ok_button image pos 0 0 size 10 10 cell clear 0\n";
            s << "    cast glow slice 3 3 parent null_ok_button size 300 104 color ffd84aff display 0" << SliceCells("glow", 24);
            s << Slice("plate", "button", "parent null_ok_button size 280 88");
            // The yes and no button has two label casts, a pale one for rest and a bright one for
            // selection, each with both words. The screen has to set the cell on both. The ok
            // button has only the bright one.
            if (!ok) s << "    cast ok_button_logo_off image parent null_ok_button size 200 72" << Cells("yes_no", 2) << " color c8d4f0ff\n";
            s << "    cast ok_button_logo_on image parent null_ok_button size 200 72" << (ok ? Cells("ok_label", 1) : Cells("yes_no", 2)) << "\n";
            for (const char* m : {"in", "on", "loop_on", "in_on"}) {
                Anim a(s, m, 6);
                // Only the yes and no button's "in" keeps the glow hidden; "in_on" is its opening
                // with the glow. The ok button glows in all four of these motions, "in" included.
                a.Cast("null_ok_button").Set("color_a", 1).Cast("glow").Set("display", std::string(m) == "in" && !ok ? 0 : 1);
                if (!ok) a.Cast("ok_button_logo_on").Set("display", 1).Cast("ok_button_logo_off").Set("display", 0);
            }
            {
                // The reverse of the motions above: the glow goes out, and for yes and no the pale
                // label replaces the bright one. Both label casts are set each time, so exactly
                // one of them is visible.
                Anim a(s, "off", 6);
                a.Cast("null_ok_button").Set("color_a", 1).Cast("glow").Set("display", 0);
                if (!ok) a.Cast("ok_button_logo_on").Set("display", 0).Cast("ok_button_logo_off").Set("display", 1);
            }
            Anim(s, "press", 10).Cast("null_ok_button").Track("scale_x", {{0, 1}, {4, 0.92f}, {10, 1}}).Track("scale_y", {{0, 1}, {4, 0.92f}, {10, 1}});
            for (const char* m : {"out", "out_on", "out_off"}) Anim(s, m, 6).Cast("null_ok_button").Track("color_a", {{0, 1}, {6, 0}});
        }
    }
    return s.str();
}

gumo::assetgen::GenStepRegistrar profileReg("profile_ui", 332, [](GenContext& ctx) {
    const PaintedWords* words = PaintedWords::Load(ctx);
    if (words == nullptr) return false;
    std::vector<std::vector<std::u16string>> groupsJa, groupsEn;
    // The texts of both languages are read before any file is written, so a bad source stops the
    // step without leaving new portraits behind.
    if (!gumo::assetgen::MydataMessageGroups(ctx, true, &groupsJa) || !gumo::assetgen::MydataMessageGroups(ctx, false, &groupsEn))
        return false;
    // The favourite character's large pictures of the profile's preview (file 0 each).
    for (uint32_t c = 0; c < gumo::kCharacterCount; ++c) {
        // Each character's picture goes into an archive of its own, named by the character's code.
        // The pictures are written once, outside the archives that differ by language.
        const std::string path = std::string("common/chara_tex_L_") + gumo::CharacterCode(c) + ".narc";
        if (!ctx.WriteFile(path, gumo::file::narc::Write({gumo::assetgen::match::PaintPortrait(static_cast<int>(c))}, false)))
            return false;
    }
    // The layout is built once per language from that language's words and message groups. The
    // decoration's images are painted only once and handed over for both.
    const std::string japanese = PlayerText(*words, false, groupsJa), english = PlayerText(*words, true, groupsEn);
    const gumo::assetgen::NamedImages images = DecorationImages();
    return words->Check(ctx) &&
           gumo::assetgen::WriteUiArchiveInLanguages(ctx, "mydata/player/player.narc", japanese, images, english, images);
});

}  // namespace gen_records_ui

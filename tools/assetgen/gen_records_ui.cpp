// Generation pieces of the records menu and the player profile:
// - MydataMessageGroups: the my-data message table's groups (group 0 from assets/text/mydata.txt,
//   group 1 the achievement texts of assets/text/achievements.txt, groups 2 and 3 the league's rank
//   steps and league ranks of assets/text/league_names.txt, so those names live in one place).
// - "records_ui" (order 331): "mydata/seiseki/seiseki.narc" (scene "seiseki"): the page tabs and
//   their arrow, the league and free-room panels, the info panel with its text anchors, the
//   achievement icons of the gold, silver and bronze collections and their info icons.
// - "profile_ui" (order 332): "mydata/player/player.narc" (scene "player", popup scenes "window01"
//   and "window02_popup1"): the tab bar with every row anchor, the row and label panels, the side
//   arrows, the OK panel, the thumbnails and the popups (see profile_menu.cpp).
// Every layer, cast, motion and anchor the screens play or wait for is written here; motions that
// are waited for are short and end.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "src/system/text/mtx.h"
#include "tools/assetgen/gen_common.h"

namespace gumo::assetgen {

// Groups 0-3 of the my-data message table; false (with an error line) on a bad source.
bool MydataMessageGroups(GenContext& ctx, std::vector<std::vector<std::u16string>>* groups) {
    auto parse = [&](const std::string& source, std::vector<std::vector<std::u16string>>* out) {
        std::string text, err;
        if (!ctx.ReadSource(source, &text)) return false;
        if (!message::ParseMessageSource(text, out, &err)) {
            ctx.Error(source + ": " + err);
            return false;
        }
        return true;
    };
    std::vector<std::vector<std::u16string>> menu, trophies, league;
    if (!parse("text/mydata.txt", &menu) || !parse("text/achievements.txt", &trophies) ||
        !parse("text/league_names.txt", &league))
        return false;
    if (menu.empty() || trophies.size() != 1 || trophies[0].size() != 137 || league.size() < 3) {
        ctx.Error("my-data texts: expected group 0, 137 achievement texts and the league names");
        return false;
    }
    *groups = {menu[0], trophies[0], league[1], league[2]};
    return true;
}

}  // namespace gumo::assetgen

namespace gen_records_ui {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;

constexpr const char* kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#";

std::string Panel(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string Text(const std::string& name, const std::string& attrs, const std::string& font, const std::string& text) {
    return "    cast " + name + " image " + attrs + "\n      text " + font +
           " align_h center align_v center\n      string " + text + "\n";
}

std::string Anchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}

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
    const int columns = std::max(1, std::min(static_cast<int>(labels.size()), 2048 / w));
    const int rows = (static_cast<int>(labels.size()) + columns - 1) / columns;
    std::ostringstream s;
    s << "texture " << name << " size " << columns * w << " " << rows * h << "\n";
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
    for (size_t i = 0; i < labels.size(); ++i) {
        const int x = static_cast<int>(i) % columns * w, y = static_cast<int>(i) / columns * h;
        s << "crop_px " << x << " " << y << " " << x + w << " " << y + h << "\n";
    }
    return s.str();
}

std::string Cells(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

void Banner(std::ostringstream& s, const std::string& layer, const std::string& title) {
    s << "  layer " << layer << "\n    cast banner pos 330 110\n"
      << Slice("banner_bg", "accent", "parent banner size 460 84") << Text("banner_text", "parent banner size 420 80", "big", title);
    Anim(s, "in", 10).Cast("banner").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, 230}, {10, 330}});
    Anim(s, "loop", 60, true).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "out", 8).Cast("banner").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, 330}, {8, 230}});
    Anim(s, "on", 1).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
    Anim(s, "off", 1).Cast("banner").Set("color_a", 1).Set("pos_x", 330);
}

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
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Cast("arrow_l").Track("pos_x", {{0, left}, {20, left - 8}, {40, left}})
        .Cast("arrow_r").Track("pos_x", {{0, right}, {20, right + 8}, {40, right}});
    Anim(s, "press_r", 8).Cast("root").Set("color_a", 1).Cast("arrow_r").Track("pos_x", {{0, right + 16}, {8, right}});
    Anim(s, "press_l", 8).Cast("root").Set("color_a", 1).Cast("arrow_l").Track("pos_x", {{0, left - 16}, {8, left}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
}

// ---- the records menu ----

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
    for (int c = 0; c < 15; ++c) {
        const int x = c * 96;
        if (c == 14) {
            s << "paint disc " << x + 48 << " 48 40 4a5068ff\npaint ring " << x + 48 << " 48 40 4 7a8098ff\n";
            s << "paint text " << x + 48 << " 50 44 9aa0b8ff ?\n";
        } else {
            s << "paint disc " << x + 48 << " 48 40 " << m.face << "\npaint ring " << x + 48 << " 48 40 5 " << m.rim << "\n";
            s << "paint disc " << x + 48 << " 48 28 ffffff30\n";
            s << "paint text " << x + 48 << " 50 40 3a2a10ff " << c + 1 << "\n";
        }
    }
    for (int c = 0; c < 15; ++c) s << "crop_px " << c * 96 << " 0 " << c * 96 + 96 << " 96\n";
    return s.str();
}

void MedalLayer(std::ostringstream& s, const Metal& m) {
    const std::string n = m.name;
    s << "  layer " << n << "_collection\n    cast null_all image pos 195 465 size 110 110 cell clear 0\n";
    s << "    cast glow slice 3 3 parent null_all size 118 118 color ffd84aff display 0" << SliceCells("glow", 24);
    s << "    cast " << n << "_collection_shadow0 image parent null_all pos 4 6 size 92 92 color 00000070" << Cells("medal_" + n, 15) << "\n";
    s << "    cast " << n << "_collection_on image parent null_all size 92 92" << Cells("medal_" + n, 15) << "\n";
    s << "    cast " << n << "_collection_flame image parent null_all size 92 92" << Cells("medal_" + n, 15) << " hidden\n";
    s << "    cast " << n << "_collection_shadow1 image parent null_all size 92 92" << Cells("medal_" + n, 15) << " hidden\n";
    Anim(s, "loop_off", 1).Cast("null_all").Set("scale_x", 1).Set("scale_y", 1).Cast("glow").Set("display", 0);
    Anim(s, "off", 6).Cast("null_all").Track("scale_x", {{0, 1.12f}, {6, 1}}).Track("scale_y", {{0, 1.12f}, {6, 1}}).Cast("glow").Set("display", 0);
    Anim(s, "on", 6).Cast("null_all").Track("scale_x", {{0, 1}, {6, 1.12f}}).Track("scale_y", {{0, 1}, {6, 1.12f}}).Cast("glow").Set("display", 1);
    s << "  layer info_" << n << "_collection_icon\n    cast " << n << "_collection_icon image pos 1140 470 size 150 150"
      << Cells("medal_" + n, 15) << "\n";
    Fade(s, n + "_collection_icon", {"on", "off"});
}

std::string SeisekiText() {
    std::ostringstream s;
    s << "project default_scene seiseki\n" << Common();
    s << Panel("accent", "d8862aff") << Panel("panel", "1a2a4ae8", "6a8ad0a0") << Panel("tab", "2a3a64ff", "8aa0e0a0")
      << Panel("tab_lit", "d8862aff", "ffffffa0") << Panel("row", "24406cff", "7a9ae0a0") << Panel("row_lit", "3a62a8ff", "ffe680ff")
      << Panel("value", "101a30e0", "6a8ad0a0");
    const std::vector<std::string> tabs = {"Records", "Gold", "Silver", "Bronze", "Challenges"};
    s << Labels("tabs", 150, 50, tabs, {"ffffffff"}, {}, 26);
    s << Labels("panel_labels", 600, 64, {"Ranked League", "Ranked League", "Free Rooms", "Free Rooms"},
                {"c8d4f0ff", "ffe680ff"}, {}, 44);
    s << Labels("titles", 500, 60, {"Ranked League", "Free Rooms", "Gold Collection", "Silver Collection",
                                    "Bronze Collection", "Challenges"}, {"ffffffff"}, {}, 42);
    s << Labels("medal_kinds", 200, 50, {"Gold", "Silver", "Bronze", "Challenge"}, {"ffe680ff"}, {}, 36);
    s << Labels("digits", 32, 50, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"ffffffff"}, {}, 40);
    for (const Metal& m : kMetals) s << MedalCells(m);

    s << "scene seiseki size 1920 1080\n";
    Banner(s, "index_seiseki", "Records");

    // The tab strip; its anchors place the panels and the icons.
    constexpr float kTabX[5] = {222, 370, 518, 666, 814};
    s << "  layer setting_panel\n    cast root pos 0 0\n";
    s << Slice("page_bg", "panel", "parent root pos 520 640 size 820 560");
    for (int t = 0; t < 5; ++t) {
        s << Slice("tab" + std::to_string(t), "tab", "parent root pos " + F(kTabX[t]) + " 300 size 146 56");
        s << "    cast tab_label" << t << " image parent root pos " << F(kTabX[t]) << " 300 size 140 46 cell tabs " << t << "\n";
    }
    s << Slice("tab_lit", "tab_lit", "parent root pos 222 300 size 152 62");
    s << "    cast tab_lit_label image parent root pos 222 300 size 140 46" << Cells("tabs", 5) << "\n";
    s << "    cast pos_seiseki_long_panel0 parent root pos 515 572\n    cast pos_seiseki_long_panel1 parent root pos 515 680\n";
    constexpr float kColX[5] = {195, 358, 520, 681, 842};
    constexpr float kRowY[3] = {465, 628, 789};
    for (const Metal& m : kMetals)
        for (int i = 0; i < 14; ++i)
            s << "    cast pos_" << m.name << "_collection" << i << " parent root pos " << F(kColX[i % 5]) << " "
              << F(kRowY[i / 5]) << "\n";
    Anim(s, "in", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, -30}, {10, 0}});
    Anim(s, "out", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 0}, {8, -30}});
    for (const std::string& m : {std::string("on"), std::string("off")}) Anim(s, m, 1).Cast("root").Set("color_a", 1).Set("pos_y", 0);
    for (int p = 0; p < 5; ++p) {
        const std::string n = std::to_string(p);
        for (const std::string& m : {"loop_off" + n, "next_on" + n, "on" + n, "off" + n, "press" + n}) {
            const bool dim = m.rfind("off", 0) == 0;
            Anim a(s, m, 8, m.rfind("loop", 0) == 0);
            a.Cast("root").Set("color_a", 1).Set("pos_y", 0);
            a.Cast("tab_lit").Set("pos_x", kTabX[p]).Set("color_a", dim ? 0.55f : 1);
            a.Cast("tab_lit_label").Set("pos_x", kTabX[p]).Set("cell", static_cast<float>(p));
        }
    }
    TabArrows(s, 122, 919, 300);

    // The two long panels (the page copies the first).
    s << "  layer seiseki_long_panel1\n    cast seiseki_long_panel image pos 515 572 size 770 82 cell clear 0\n";
    s << "    cast glow slice 3 3 parent seiseki_long_panel size 786 98 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("plate", "row", "parent seiseki_long_panel size 770 82");
    s << "    cast seiseki_long_panel_txt image parent seiseki_long_panel size 560 60" << Cells("panel_labels", 4) << "\n";
    for (const char* m : {"loop_off", "off", "in"}) Anim(s, m, 6).Cast("seiseki_long_panel").Set("color_a", 1).Cast("glow").Set("display", 0);
    for (const char* m : {"on", "loop_on", "in_on", "press"}) Anim(s, m, 6).Cast("seiseki_long_panel").Set("color_a", 1).Cast("glow").Set("display", 1);
    Anim(s, "out", 6).Cast("seiseki_long_panel").Track("color_a", {{0, 1}, {6, 0}});

    // The info panel: captions by what it shows, text anchors, the achievement icon's place.
    s << "  layer info_panel\n    cast root pos 0 0\n";
    s << Slice("info_bg", "panel", "parent root pos 1425 640 size 860 560");
    s << "    cast league_captions parent root pos 0 0\n";
    const char* caps[4] = {"Record", "Rank", "Rating", "League"};
    for (int i = 0; i < 4; ++i) {
        const float y = 480 + 100 * i;
        s << Slice(std::string("league_plate") + std::to_string(i), "value", "parent league_captions pos 1425 " + F(y) + " size 780 80");
        s << Text(std::string("league_caption") + std::to_string(i), "parent league_captions pos 1140 " + F(y) + " size 180 60 color c8d4f0ff", "small", caps[i]);
    }
    s << Anchor("sysfont_wartime_career_cp", "parent root pos 1530 480 size 560 60", 1, 1);
    s << Anchor("sysfont_rank", "parent root pos 1530 580 size 560 60", 1, 1);
    s << Anchor("sysfont_rating", "parent root pos 1530 680 size 560 60", 1, 1);
    s << Anchor("sysfont_league", "parent root pos 1530 780 size 560 60", 1, 1);
    s << "    cast kigaru_captions parent root pos 0 0\n";
    s << Slice("kigaru_plate", "value", "parent kigaru_captions pos 1425 480 size 780 80");
    s << Text("kigaru_caption", "parent kigaru_captions pos 1140 480 size 180 60 color c8d4f0ff", "small", "Record");
    s << Anchor("sysfont_wartime_career_club", "parent root pos 1530 480 size 560 60", 1, 1);
    s << "    cast medal_captions parent root pos 0 0\n";
    s << Slice("medal_plate", "value", "parent medal_captions pos 1500 470 size 600 110");
    s << Slice("medal_plate2", "value", "parent medal_captions pos 1425 690 size 780 260");
    s << Anchor("sysfont_trophy_name", "parent root pos 1500 470 size 560 80", 1, 1);
    s << Anchor("sysfont_trophy_conditions", "parent root pos 1425 640 size 740 110", 1, 1);
    s << Anchor("sysfont_trophy_conditions1", "parent root pos 1425 760 size 740 80", 1, 1);
    s << Anchor("sysfont_untouched_play_gumo", "parent root pos 1425 880 size 740 60", 1, 1);
    s << "    cast pos_trophy_icon parent root pos 1140 470\n";
    Anim(s, "in", 8).Cast("root").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out", 6).Cast("root").Track("color_a", {{0, 1}, {6, 0}});
    for (const char* m : {"on", "off"}) Anim(s, m, 1).Cast("root").Set("color_a", 1);
    struct Show {
        const char* name;
        int league, kigaru, medal;
    };
    for (const Show& v : {Show{"league", 1, 0, 0}, Show{"kigaru", 0, 1, 0}, Show{"medal", 0, 0, 1}})
        Anim(s, v.name, 6).Cast("root").Set("color_a", 1).Cast("league_captions").Set("display", static_cast<float>(v.league))
            .Cast("kigaru_captions").Set("display", static_cast<float>(v.kigaru)).Cast("medal_captions").Set("display", static_cast<float>(v.medal));

    // The sub index above the info panel: the page's title, or the medal's kind and number.
    s << "  layer sub_index_panel0\n    cast root pos 0 0\n";
    s << Slice("sub_bg", "accent", "parent root pos 1425 330 size 860 76");
    s << "    cast sub_index_txt_title image parent root pos 1425 330 size 500 60" << Cells("titles", 6) << "\n";
    s << "    cast sub_index_txt_medal image parent root pos 1300 330 size 200 50" << Cells("medal_kinds", 4) << " hidden\n";
    s << Text("sub_index_txt_medal_no", "parent root pos 1440 330 size 80 50 hidden", "small", "No.");
    s << "    cast sub_index_txt_medal_00 image parent root pos 1500 330 size 32 50" << Cells("digits", 10) << " hidden\n";
    s << "    cast sub_index_txt_medal_0 image parent root pos 1532 330 size 32 50" << Cells("digits", 10) << " hidden\n";
    Fade(s, "root", {"on", "off"});

    for (const Metal& m : kMetals) MedalLayer(s, m);
    s << "  layer platinum_collection\n    cast null_all image pos 195 465 size 110 110 cell clear 0\n";
    Fade(s, "null_all", {"on", "off", "loop_off"});
    s << "  layer info_platinum_collection_icon\n    cast platinum_collection_icon image pos 1140 470 size 150 150 cell clear 0\n";
    Fade(s, "platinum_collection_icon", {"on", "off"});
    return s.str();
}

gumo::assetgen::GenStepRegistrar recordsReg("records_ui", 331, [](GenContext& ctx) {
    return gumo::assetgen::WriteUiArchive(ctx, "mydata/seiseki/seiseki.narc", SeisekiText());
});

}  // namespace gen_records_ui

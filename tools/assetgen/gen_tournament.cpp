// Generation steps of the local tournament (scene 30):
// - "tournament_text": the tournament's message tables "vosk/text/tournament/tournamentEnglish.mtx"
//   from assets/text/tournament.txt and ".../tournamentJapanese.mtx" from assets/text/tournament_ja.txt
//   (their font archive is listed in assets/font/fonts.txt);
// - "tournament_ui": "tournament/bracket.narc", the project of the bracket view (scene "bracket")
//   (the characters' pictures of its marks and icons are the character-select icons'). Every layer, cast and motion menus/tournament/bracket_view.cpp
//   asks for is written here; the bracket's geometry comes from BracketGeometry, which the view
//   shares. The champion is shown with the win dialogue's project (assets/match/result_01.txt),
//   the announcement of a match is a project of its own (gen_tournament_announce.cpp), and the
//   pause menu and the dark backdrop are the match's pause menu (assets/match/gumo_menu.txt);
// - the two alternate-costume pictures "common/chara_tex_LL_<code>_2p.narc" the right side of an
//   announcement shows for grid slots 2 and 6 (the other pictures are the match's portraits).
#include <set>
#include <sstream>
#include <string>

#include "menus/tournament/bracket_pictures.h"
#include "menus/tournament/bracket_view.h"
#include "tools/assetgen/art.h"
#include "src/system/file/narc.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;
using gumo::tournament::BracketGeometry;


// The characters of the text casts' fonts: ASCII and every other character (UTF-8) of the tables'
// sources and of the entrants' name formats, so the views draw the texts of every language from
// the installed font.
std::string Chars(const std::string& tables) {
    std::string s;
    for (char c = 33; c < 127; ++c) s += c;
    std::set<std::string> seen;
    std::istringstream lines(tables);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#') continue;
        for (size_t i = 0; i < line.size();) {
            const unsigned char lead = static_cast<unsigned char>(line[i]);
            size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (i + n > line.size()) n = line.size() - i;
            if (n > 1) {
                std::string ch = line.substr(i, n);
                if (seen.insert(ch).second) s += ch;
            }
            i += n;
        }
    }
    return s;
}

std::string Panel(const std::string& name, const std::string& colour, const std::string& rim) {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Textures(const std::string& tables) {
    const std::string chars = Chars(tables);
    std::ostringstream s;
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";
    s << Panel("panel", "ffffffff", "ffffff60") << Panel("window", "141e38f0", "6a8ad0c0")
      << Panel("glow", "ffffff30", "ffffffff");
    s << "texture arrows size 128 64\n"
         "paint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << "texture disc size 64 64\npaint disc 32 32 31 ffffffff\ncrop_px 0 0 64 64\n";
    s << "texture ring size 128 128\npaint ring 64 64 60 8 ffffffff\ncrop_px 0 0 128 128\n";
    s << "texture versus size 128 64\ncrop 0 0 1 1\n";
    s << "texture glyphs_big size 2048 1024\nfont big texture glyphs_big size 56\nchars " << chars << "\n";
    s << "texture glyphs_mid size 1024 1024\nfont mid texture glyphs_mid size 38\nchars " << chars << "\n";
    s << "texture glyphs_small size 1024 512\nfont small texture glyphs_small size 28\nchars " << chars << "\n";
    return s.str();
}

void Slice(std::ostringstream& s, const std::string& name, const std::string& texture, const std::string& attrs) {
    s << "    cast " << name << " slice 3 3 " << attrs << SliceCells(texture, 24);
}

void Image(std::ostringstream& s, const std::string& name, const std::string& attrs) {
    s << "    cast " << name << " image " << attrs << "\n";
}

void Text(std::ostringstream& s, const std::string& name, const std::string& attrs, const std::string& font,
          const std::string& text, const std::string& align = "center") {
    s << "    cast " << name << " image " << attrs << "\n      text " << font << " align_h " << align
      << " align_v center\n      string " << text << "\n";
}

void HitBox(std::ostringstream& s, const std::string& name, const std::string& attrs) {
    s << "    cast " << name << " image " << attrs << " cell clear 0\n";
}

std::string At(float x, float y) { return "pos " + F(x) + " " + F(y); }
std::string Size(float w, float h) { return " size " + F(w) + " " + F(h); }

void FadeIn(std::ostringstream& s, const std::string& cast, int frames, bool scale) {
    Anim a(s, "in", frames);
    a.Cast(cast).Track("color_a", {{0, 0}, {frames, 1}});
    if (scale) a.Track("scale_x", {{0, 0.9f}, {frames, 1}}).Track("scale_y", {{0, 0.9f}, {frames, 1}});
}

void FadeOut(std::ostringstream& s, const std::string& cast, int frames) {
    Anim(s, "out", frames).Cast(cast).Track("color_a", {{0, 1}, {frames, 0}});
}

// The third-place box: where the two players of the match for third place stand (the match lines
// of positions 15 and 16 go there with "move_third_l" / "move_third_r").
constexpr float kThirdX = 1650, kThirdY = 830, kThirdSpread = 110;

// The bracket: title, the grey frame of the tree, the champion's ring and mark, and the box of the
// match for third place ("third", shown by "on_third", hidden by "off_third"). "eff_trophy" makes
// the champion's ring flare.
void BracketLayer(std::ostringstream& s) {
    using G = BracketGeometry;
    s << "  layer bracket\n    cast root pos 0 0\n";
    Text(s, "title", "parent root " + At(960, 64) + Size(1200, 70), "big", "-");
    for (int slot = 0; slot < 8; ++slot) {
        for (int r = 1; r <= 3; ++r) {
            const float x0 = G::ColumnX(r - 1), x1 = G::ColumnX(r);
            const float y0 = G::NodeY(r - 1, slot >> (r - 1)), y1 = G::NodeY(r, slot >> r);
            const std::string base = "frame_" + std::to_string(slot) + "_" + std::to_string(r);
            Image(s, base + "_h", "parent root " + At(x0, y0) + Size(x1 - x0, 4) + " pivot 3 color 4a5878ff cell white 0");
            const bool down = y1 > y0;
            Image(s, base + "_v", "parent root " + At(x1, y0) + Size(4, down ? y1 - y0 : y0 - y1) +
                                      (down ? " pivot 1" : " pivot 7") + " color 4a5878ff cell white 0");
        }
    }
    const float cx = G::ColumnX(3), cy = G::NodeY(3, 0);
    Image(s, "champion_ring", "parent root " + At(cx, cy) + Size(150, 150) + " color e8c040ff cell ring 0");
    Text(s, "champion_label", "parent root " + At(cx, cy + 100) + Size(260, 44) + " color f0d060ff", "mid", "-");
    s << "    cast third parent root pos " << F(kThirdX) << " " << F(kThirdY) << " display 0\n";
    Slice(s, "third_panel", "window", "parent third" + Size(440, 240));
    Text(s, "third_title", "parent third " + At(0, -92) + Size(400, 40), "mid", "-");
    for (int i = 0; i < 2; ++i)
        Image(s, "third_spot_" + std::to_string(i), "parent third " + At(i == 0 ? -kThirdSpread : kThirdSpread, -10) +
                                                        Size(84, 84) + " color 4a5878ff cell ring 0");
    Anim(s, "in", 20).Cast("root").Track("color_a", {{0, 0}, {20, 1}}).Track("pos_y", {{0, 40}, {20, 0}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Set("pos_y", 0);
    Anim(s, "on_third", 1).Cast("third").Set("display", 1);
    Anim(s, "off_third", 1).Cast("third").Set("display", 0);
    Anim(s, "eff_trophy", 60)
        .Cast("champion_ring").Track("scale_x", {{0, 1}, {15, 1.35f}, {60, 1}}).Track("scale_y", {{0, 1}, {15, 1.35f}, {60, 1}});
}

// A first-round slot's line ("chara_icon_pos1".."chara_icon_pos8"): "pos_base" is where the slot's
// portrait stands on its panel, the line ("null_line") runs in three rounds, and the motion
// "length" (frames 0-100) grows it: along a round's horizontal part up to the halfway frame (20,
// 45, 75), then along its vertical part to the match's node (33, 60, 100); "null_chara" rides on
// the line's end and carries the score ("sysfont" with its plate, "on_text" / "off_text"; at the
// champion's node, frame 100, the final's score moves to its own place) and the glow of a player in
// a versus ("loop_active"). "typ_1p".."typ_8p" colour the line in the entrant's colour,
// "typ_normal" the score; "move_third_l" / "move_third_r" put "null_chara" on a spot of the
// third-place box; "in" / "loop" fade the line in with the bracket (the alpha the marks follow).
void SlotLineLayer(std::ostringstream& s, int slot) {
    using G = BracketGeometry;
    constexpr int kStart[4] = {0, 0, 33, 60}, kHalf[4] = {0, 20, 45, 75}, kEnd[4] = {0, 33, 60, 100};
    s << "  layer chara_icon_pos" << slot + 1 << " initial loop\n";
    s << "    cast pos_base pos " << F(G::kPortraitX) << " " << F(G::SlotY(slot)) << "\n    cast null_line image pos 0 0 size 8 8 cell clear 0\n";
    for (int r = 1; r <= 3; ++r) {
        const float x0 = G::ColumnX(r - 1), x1 = G::ColumnX(r);
        const float y0 = G::NodeY(r - 1, slot >> (r - 1)), y1 = G::NodeY(r, slot >> r);
        const std::string base = "line_" + std::to_string(r);
        Image(s, base + "_h", "parent null_line " + At(x0, y0) + Size(x1 - x0 + 4, 8) + " pivot 3 color c8c8c8ff cell white 0");
        const bool down = y1 > y0;
        Image(s, base + "_v", "parent null_line " + At(x1, y0) + Size(8, (down ? y1 - y0 : y0 - y1) + 4) +
                                  (down ? " pivot 1" : " pivot 7") + " color c8c8c8ff cell white 0");
    }
    s << "    cast null_chara pos " << F(G::ColumnX(0)) << " " << F(G::NodeY(0, slot)) << " size 8 8 cell clear 0\n";
    Image(s, "active_glow", "parent null_chara" + Size(120, 120) + " color fff0a0ff cell ring 0");
    Slice(s, "text_plate", "panel", "parent null_chara " + At(G::kScorePlateX, G::kScorePlateY) + Size(G::kScorePlateWidth, G::kScorePlateHeight) +
                                        " color 101830c8");
    s << "    cast sysfont image parent null_chara " << At(G::kScorePlateX - G::kScoreTextShift, G::kScorePlateY)
      << Size(200, 28)
      << " color ffe9a0ff cell clear 0\n      user font_type 0\n      user font_align_h 0\n      user font_align_v 1\n";
    Anim a(s, "length", 100);
    for (int r = 1; r <= 3; ++r) {
        const std::string base = "line_" + std::to_string(r);
        a.Cast(base + "_h").Track("scale_x", {{0, 0}, {kStart[r], 0}, {kHalf[r], 1}, {100, 1}});
        a.Cast(base + "_v").Track("scale_y", {{0, 0}, {kHalf[r], 0}, {kEnd[r], 1}, {100, 1}});
    }
    gumo::assetgen::Keys xs = {{0, G::ColumnX(0)}}, ys = {{0, G::NodeY(0, slot)}};
    for (int r = 1; r <= 3; ++r) {
        xs.push_back({kHalf[r], G::ColumnX(r)});
        ys.push_back({kHalf[r], G::NodeY(r - 1, slot >> (r - 1))});
        xs.push_back({kEnd[r], G::ColumnX(r)});
        ys.push_back({kEnd[r], G::NodeY(r, slot >> r)});
    }
    a.Cast("null_chara").Track("pos_x", xs).Track("pos_y", ys);
    // At the champion's node (frame 100, the final's line) the score moves to the final's place.
    const auto scoreAt = [&a](const char* cast, float x, float fx, float y, float fy) {
        a.Cast(cast).Track("pos_x", {{0, x}, {99, x}, {100, fx}}).Track("pos_y", {{0, y}, {99, y}, {100, fy}});
    };
    scoreAt("text_plate", G::kScorePlateX, G::kFinalScorePlateX, G::kScorePlateY, G::kFinalScorePlateY);
    scoreAt("sysfont", G::kScorePlateX - G::kScoreTextShift, G::kFinalScorePlateX - G::kScoreTextShift, G::kScorePlateY,
            G::kFinalScorePlateY);
    Anim(s, "in", 20).Cast("null_line").Track("color_a", {{0, 0}, {20, 1}}).Cast("null_chara").Track("color_a", {{0, 0}, {20, 1}})
        .Cast("active_glow").Set("color_a", 0);
    Anim(s, "loop", 60, true).Cast("null_line").Set("color_a", 1).Cast("null_chara").Set("color_a", 1)
        .Cast("active_glow").Set("color_a", 0);
    Anim(s, "loop_active", 40, true).Cast("null_line").Set("color_a", 1).Cast("null_chara").Set("color_a", 1)
        .Cast("active_glow").Track("color_a", {{0, 0.9f}, {20, 0.35f}, {40, 0.9f}})
        .Track("scale_x", {{0, 1}, {20, 1.12f}, {40, 1}}).Track("scale_y", {{0, 1}, {20, 1.12f}, {40, 1}});
    Anim(s, "on_text", 1).Cast("text_plate").Set("color_a", 1);
    Anim(s, "off_text", 1).Cast("text_plate").Set("color_a", 0);
    Anim(s, "typ_normal", 1).Cast("sysfont").Set("color_r", 1).Set("color_g", 233.0f / 255).Set("color_b", 160.0f / 255);
    for (int e = 0; e < 8; ++e) {
        Anim t(s, "typ_" + std::to_string(e + 1) + "p", 1);
        for (int r = 1; r <= 3; ++r)
            for (const char* part : {"_h", "_v"})
                t.Cast("line_" + std::to_string(r) + part)
                    .Set("color_r", gumo::tournament::kEntrantColours[e][0] / 255.0f)
                    .Set("color_g", gumo::tournament::kEntrantColours[e][1] / 255.0f)
                    .Set("color_b", gumo::tournament::kEntrantColours[e][2] / 255.0f);
    }
    // In the third-place box the score stands under the player.
    for (int side = 0; side < 2; ++side)
        Anim(s, side == 0 ? "move_third_l" : "move_third_r", 1)
            .Cast("null_chara").Set("pos_x", kThirdX + (side == 0 ? -kThirdSpread : kThirdSpread)).Set("pos_y", kThirdY - 10)
            .Cast("text_plate").Set("pos_x", 0).Set("pos_y", 72)
            .Cast("sysfont").Set("pos_x", -G::kScoreTextShift).Set("pos_y", 72);
}

// The panel of a first-round slot ("ref_base", copied for slots 1-7): "null_all" is put on the
// slot's "pos_base" (the portrait's place, kPanelShift left of the panel's centre); "base" is the
// pointer's area, the panel on it takes its alpha; the entrant's stripe, label and name (the loser's shade over them).
// "typ_entry" / "typ_no_entry" colour a taken or empty slot.
void SlotPanelLayer(std::ostringstream& s) {
    using G = BracketGeometry;
    const std::string centre = At(G::kPanelShift, 0);
    s << "  layer ref_base initial typ_entry\n    cast null_all pos " << F(G::kPortraitX) << " " << F(G::SlotY(0))
      << " size 8 8 cell clear 0\n";
    HitBox(s, "base", "parent null_all " + centre + Size(G::kSlotWidth, G::kSlotHeight));
    Slice(s, "panel", "panel", "parent base" + Size(G::kSlotWidth, G::kSlotHeight) + " color 2c4270ff");
    Image(s, "stripe", "parent null_all " + At(G::kPanelShift - G::kSlotWidth / 2 + 8, 0) + Size(10, 64) + " cell white 0 hidden");
    Text(s, "label", "parent null_all " + At(G::kPanelShift - 30, -18) + Size(140, 32) + " hidden", "mid", "-", "left");
    Text(s, "name", "parent null_all " + At(G::kPanelShift + 40, 18) + Size(280, 30) + " hidden", "small", "-", "left");
    Text(s, "empty", "parent null_all " + centre + Size(360, 40) + " color 8088a0ff", "small", "");
    Image(s, "shade", "parent null_all " + centre + Size(G::kSlotWidth, G::kSlotHeight) + " color 05070cb0 cell white 0 hidden");
    Anim(s, "typ_entry", 1).Cast("panel").Track("color_r", {{0, 44.0f / 255}}).Track("color_g", {{0, 66.0f / 255}})
        .Track("color_b", {{0, 112.0f / 255}});
    Anim(s, "typ_no_entry", 1).Cast("panel").Track("color_r", {{0, 40.0f / 255}}).Track("color_g", {{0, 44.0f / 255}})
        .Track("color_b", {{0, 58.0f / 255}});
}

// The entry cursor ("ref_arrow"): "arrow_l" and "arrow_r" are put on the slot's "pos_base"; their
// arrows "arrow_l01" / "arrow_r01" stand beside the panel, the glow around it.
void ArrowsLayer(std::ostringstream& s) {
    using G = BracketGeometry;
    const std::string at = At(G::kPortraitX, G::SlotY(0));
    const float l = G::kPanelShift - 236, r = G::kPanelShift + 236;
    s << "  layer ref_arrow initial loop\n    cast arrow_l " << at << "\n";
    Slice(s, "cursor", "glow", "parent arrow_l " + At(G::kPanelShift, 0) + Size(424, 104) + " color ffd84aff");
    Image(s, "arrow_l01", "parent arrow_l " + At(l, 0) + Size(40, 48) + " color ffd84aff cell arrows 0");
    s << "    cast arrow_r " << at << "\n";
    Image(s, "arrow_r01", "parent arrow_r " + At(r, 0) + Size(40, 48) + " color ffd84aff cell arrows 1");
    Anim(s, "loop", 40, true)
        .Cast("arrow_l01").Track("pos_x", {{0, l}, {20, l - 10}, {40, l}})
        .Cast("arrow_r01").Track("pos_x", {{0, r}, {20, r + 10}, {40, r}});
}

void VersusLayer(std::ostringstream& s) {
    s << "  layer icon_vs\n    cast root pos 700 236\n";
    Image(s, "badge", "parent root" + Size(84, 84) + " color d83c3cff cell disc 0");
    Image(s, "text", "parent root" + Size(80, 40) + " linear cell versus 0");
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {6, 1}}).Track("scale_x", {{0, 2}, {12, 1}})
        .Track("scale_y", {{0, 2}, {12, 1}});
    Anim(s, "loop", 40, true).Cast("root").Set("color_a", 1).Track("scale_x", {{0, 1}, {20, 1.08f}, {40, 1}})
        .Track("scale_y", {{0, 1}, {20, 1.08f}, {40, 1}});
    FadeOut(s, "root", 10);
    // Its places: "pos_1".."pos_4" the matches of round 1, "pos_5" and "pos_6" of round 2, "pos_7"
    // the final's node, "pos_third" the third-place box.
    using G = BracketGeometry;
    for (int n = 1; n <= 7; ++n) {
        const int round = n <= 4 ? 1 : n <= 6 ? 2 : 3;
        const int index = n - (round == 1 ? 1 : round == 2 ? 5 : 7);
        Anim(s, "pos_" + std::to_string(n), 1).Cast("root").Set("pos_x", G::ColumnX(round)).Set("pos_y", G::NodeY(round, index));
    }
    Anim(s, "pos_third", 1).Cast("root").Set("pos_x", kThirdX).Set("pos_y", kThirdY - 10);
}

void NoticeLayer(std::ostringstream& s) {
    s << "  layer notice\n    cast root pos 960 150\n";
    Slice(s, "panel", "panel", "parent root" + Size(1500, 72) + " color 8a3030ff");
    Text(s, "text", "parent root" + Size(1460, 56), "small", "-");
    FadeIn(s, "root", 10, false);
    FadeOut(s, "root", 20);
}

std::string ProjectText(const std::string& tables) {
    std::ostringstream s;
    s << "project default_scene bracket\n" << Textures(tables);
    s << "scene bracket size 1920 1080\n";
    BracketLayer(s);
    for (int slot = 0; slot < 8; ++slot) SlotLineLayer(s, slot);
    SlotPanelLayer(s);
    ArrowsLayer(s);
    VersusLayer(s);
    NoticeLayer(s);
    return s.str();
}

gumo::assetgen::GenStepRegistrar text(
    "tournament_text", 120, [](GenContext& ctx) {
        return gumo::assetgen::GenMessageTable(ctx, "text/tournament.txt", {"vosk/text/tournament/tournamentEnglish.mtx"},
                                               {34}) &&
               gumo::assetgen::GenMessageTable(ctx, "text/tournament_ja.txt",
                                               {"vosk/text/tournament/tournamentJapanese.mtx"}, {34});
    });

// The alternate costumes' pictures of the announcement's right side, in the manner of the match's
// portraits ("common/chara_tex_LL_<code>.narc": one 256 x 256 picture).
bool AlternatePictures(GenContext& ctx) {
    for (uint8_t slot : {uint8_t{2}, uint8_t{6}}) {
        gumo::assetgen::art::Canvas canvas(256, 256);
        gumo::assetgen::match::PaintEmblem(canvas, slot, true, 128, 128, 118);
        const std::vector<uint8_t> dds = gumo::assetgen::art::ToDds(canvas, gumo::assetgen::art::Encoding::kBc3);
        if (!ctx.WriteFile(gumo::tournament::AnnouncePictureArchive(slot, 1), gumo::file::narc::Write({dds}, false)))
            return false;
    }
    return true;
}

gumo::assetgen::GenStepRegistrar ui("tournament_ui", 340, [](GenContext& ctx) {
    // The versus mark is a picture (its letters are art, not a text of a table).
    gumo::assetgen::art::Canvas versus(128, 64);
    versus.Text("VS", 64, 32, 36, 9, gumo::assetgen::art::Hex(0x1a1020));
    versus.Text("VS", 64, 32, 36, 5, gumo::assetgen::art::Hex(0xffffff));
    const gumo::assetgen::NamedImages images = {
        {"versus", gumo::assetgen::art::ToDds(versus, gumo::assetgen::art::Encoding::kBc3)}};
    std::string english, japanese;
    if (!ctx.ReadSource("text/tournament.txt", &english) || !ctx.ReadSource("text/tournament_ja.txt", &japanese))
        return false;
    // The entrants' names are the system's name formats (CPU and numbered people).
    const std::string names = gumo::assetgen::SystemNameFormats(ctx);
    if (names.empty()) return false;
    return AlternatePictures(ctx) &&
           WriteUiArchive(ctx, gumo::tournament::kBracketArchive, ProjectText(english + "\n" + japanese + "\n" + names),
                          images);
});

}  // namespace

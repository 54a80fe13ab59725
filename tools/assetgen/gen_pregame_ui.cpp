// Generation step "pregame_ui": the UI projects of the pre-game settings (scene 9), each archive
// with the project in member 0 and its painted texture pack in member 1.
// - "menu/pregame_cmn.narc": scene "gamesetting_cmn" (main buttons, rule panel and items, item
//   arrows, handicap balloons and arrows, game-setting and option pages, the notice) and scene
//   "gamesetting_curtain" (the black curtain of the background cross-fade);
// - "menu/pregame_1p2p.narc" ("gamesetting_1p2p"), "menu/pregame_4p.narc" ("gamesetting_4p"),
//   "menu/pregame_8p.narc" ("gamesetting_8p"): the player panel "chara_info" with one part per
//   slot and the OK mark "mark_ok";
// - "menu/pregame_chr1p2p.narc" and "menu/pregame_chr4p.narc": the characters' pictures of the
//   panels, one member per character (menus/pregame/chara_textures.h).
// Every layer, cast and motion the screen plays or places is written here (the names come from
// the top comment of menus/pregame/pregame_task.cpp). No motion is waited for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menus/frame/background.h"
#include "menus/pregame/chara_textures.h"
#include "menus/pregame/pregame_task.h"
#include "src/system/core/text.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "tools/assetgen/decoration_art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
using gumo::assetgen::WriteUiArchive;

constexpr const char* kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&%";

std::string Panel(const std::string& name, const std::string& colour, const std::string& rim) {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " +
           rim + "\n" + NineCrops(24);
}

std::string Textures() {
    std::ostringstream s;
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";
    s << Panel("window", "141e38f0", "6a8ad0a0") << Panel("button", "2a4a8cff", "9ab8ffc0")
      << Panel("row", "ffffffff", "ffffff00") << Panel("glow", "ffffff30", "ffffffff");
    s << "texture arrows size 256 64\n"
         "paint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "paint tri 132 56 188 56 160 8 ffffffff\npaint tri 196 8 252 8 224 56 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n";
    s << "texture mark size 64 64\npaint disc 32 32 30 3cc060ff\npaint disc 32 32 24 54d878ff\ncrop_px 0 0 64 64\n";
    // The level gauge: its frame of five segments (the same in each level's cell) and its fill,
    // cell k lighting the first k + 1 segments in the level's colour.
    s << "texture gauge_bg size 160 16\n";
    for (int g = 0; g < 5; ++g) s << "paint rect " << g * 32 + 2 << " 2 28 12 0a1020ff\n";
    for (int k = 0; k < 5; ++k) s << "crop_px 0 0 160 16\n";
    const char* levelColours[5] = {"5aa0ffff", "58d0a0ff", "f0d050ff", "f09040ff", "f05050ff"};
    s << "texture gauge_fill size 800 16\n";
    for (int k = 0; k < 5; ++k)
        for (int g = 0; g <= k; ++g) s << "paint rect " << k * 160 + g * 32 + 4 << " 4 24 8 " << levelColours[k] << "\n";
    for (int k = 0; k < 5; ++k) s << "crop_px " << k * 160 << " 0 " << (k + 1) * 160 << " 16\n";
    s << "texture glyphs_big size 1024 256\nfont big texture glyphs_big size 52\nchars " << kChars
      << "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " << kChars << "\n";
    return s.str();
}

std::string SliceCast(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

std::string TextCast(const std::string& name, const std::string& attrs, const std::string& font,
                     const std::string& text, const std::string& align = "center") {
    return "    cast " + name + " image " + attrs + "\n      text " + font + " align_h " + align +
           " align_v center\n      string " + text + "\n";
}

// A cast that marks where the screen draws a text of its message table: the text takes the
// cast's position (the left end for left-aligned texts, else the centre), colour and scale, and
// the font of font_type (0 the smaller, 1 the larger). The cast itself stays hidden.
std::string MessageCast(const std::string& name, const std::string& attrs, int fontType, int alignH = 1) {
    return "    cast " + name + " hitbox " + attrs + " hidden\n      user font_type " + std::to_string(fontType) +
           "\n      user font_align_h " + std::to_string(alignH) + "\n      user font_align_v 1\n";
}

std::string HitBox(const std::string& name, const std::string& attrs) {
    return "    cast " + name + " image " + attrs + " cell clear 0\n";
}

// Fade in and out of a root cast.
void FadeInOut(std::ostringstream& s, const std::string& root, int frames = 10) {
    Anim(s, "in", frames).Cast(root).Track("color_a", {{0, 0}, {frames, 1}});
    Anim(s, "out", frames).Cast(root).Track("color_a", {{0, 1}, {frames, 0}});
}

// A button: a lit rim, the face, the place of its label and its hit cast; "in", "out", "on", "off", "press",
// and placement poses.
void Button(std::ostringstream& s, const std::string& layer, const std::string& hit, float x, float y, float w,
            float h, const std::vector<std::string>& poses = {}, const std::vector<float>& poseXs = {},
            float labelScale = 1.0f) {
    s << "  layer " << layer << "\n";
    s << "    cast root pos " << F(x) << " " << F(y) << "\n";
    s << SliceCast("lit", "glow", "parent root size " + F(w + 24) + " " + F(h + 24) + " color ffd84aff display 0");
    s << SliceCast("face", "button", "parent root size " + F(w) + " " + F(h));
    s << HitBox(hit, "parent root size " + F(w) + " " + F(h));
    s << MessageCast("label", "parent root size " + F((w - 30) / labelScale) + " " + F((h - 16) / labelScale) + " scale " +
                                  F(labelScale) + " " + F(labelScale),
                     1);
    FadeInOut(s, "root");
    // Entries and exits that end lit or unlit.
    for (int lit = 0; lit < 2; ++lit) {
        const float scale = lit ? 1.05f : 1.0f;
        Anim(s, lit ? "in_on" : "in_off", 10).Cast("root").Track("color_a", {{0, 0}, {10, 1}}).Set("scale_x", scale)
            .Set("scale_y", scale).Cast("lit").Set("display", static_cast<float>(lit));
        Anim(s, lit ? "out_on" : "out_off", 10).Cast("root").Track("color_a", {{0, 1}, {10, 0}}).Set("scale_x", scale)
            .Set("scale_y", scale).Cast("lit").Set("display", static_cast<float>(lit));
    }
    Anim(s, "on", 6).Cast("root").Set("color_a", 1).Track("scale_x", {{0, 1}, {6, 1.05f}}).Track("scale_y", {{0, 1}, {6, 1.05f}})
        .Cast("lit").Set("display", 1);
    Anim(s, "off", 6).Cast("root").Set("color_a", 1).Track("scale_x", {{0, 1.05f}, {6, 1}}).Track("scale_y", {{0, 1.05f}, {6, 1}})
        .Cast("lit").Set("display", 0);
    Anim(s, "press", 8).Cast("root").Set("color_a", 1).Track("scale_x", {{0, 0.94f}, {8, 1.05f}})
        .Track("scale_y", {{0, 0.94f}, {8, 1.05f}}).Cast("lit").Set("display", 1);
    for (size_t i = 0; i < poses.size(); ++i) {
        Anim a(s, poses[i], 1);
        a.Cast("root").Set("color_a", 1);
        if (i < poseXs.size()) a.Set("pos_x", poseXs[i]);
    }
}

// An option row: its plate, the option's name and its value; "in", "out", the three looks and
// the dimmed look while the handicaps are open.
void Item(std::ostringstream& s, const std::string& layer, float w) {
    s << "  layer " << layer << "\n";
    s << "    cast root pos 0 0\n";
    s << SliceCast("plate", "row", "parent root size " + F(w) + " 72 color 22345cff");
    s << HitBox("set_bg", "parent root size " + F(w) + " 72");
    s << MessageCast("set_name", "parent root pos " + F(-w / 2 + 20) + " 0 size 460 60", 0, 0);
    s << MessageCast("sysfont", "parent root pos " + F(w / 2 - 170) + " 0 size 260 60", 0);
    s << MessageCast("lock_text", "parent root pos " + F(w / 2 - 170) + " 0 size 260 60", 0);
    FadeInOut(s, "root", 8);
    const struct {
        const char* name;
        const char* colour;
        float text;
    } looks[] = {{"style_not", "3a4050ff", 0.35f}, {"style_exist_off", "22345cff", 1}, {"style_exist_on", "3a70d8ff", 1}};
    for (const auto& l : looks) {
        const unsigned c = static_cast<unsigned>(std::stoul(l.colour, nullptr, 16));
        Anim(s, l.name, 1)
            .Cast("plate").Set("color_r", ((c >> 24) & 255) / 255.0f).Set("color_g", ((c >> 16) & 255) / 255.0f)
            .Set("color_b", ((c >> 8) & 255) / 255.0f)
            .Cast("set_name").Set("color_a", l.text).Cast("sysfont").Set("color_a", l.text);
    }
    Anim(s, "in_hande", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0.35f}});
    Anim(s, "out_hande", 8).Cast("root").Track("color_a", {{0, 0.35f}, {8, 1}});
}

// The value arrows beside a row's value.
void ItemArrow(std::ostringstream& s, const std::string& layer, float w) {
    s << "  layer " << layer << "\n    cast root pos 0 0\n";
    const float right = w / 2 - 20, left = w / 2 - 320;
    s << "    cast tab_arrow_left_shadow0 image parent root pos " << F(left) << " 0 size 36 48 cell arrows 0\n";
    s << "    cast tab_arrow_right_shadow0 image parent root pos " << F(right) << " 0 size 36 48 cell arrows 1\n";
    FadeInOut(s, "root", 6);
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1);
    Anim(s, "press_l", 8).Cast("root").Set("color_a", 1).Cast("tab_arrow_left_shadow0").Track("pos_x", {{0, left - 14}, {8, left}});
    Anim(s, "press_r", 8).Cast("root").Set("color_a", 1).Cast("tab_arrow_right_shadow0").Track("pos_x", {{0, right + 14}, {8, right}});
}

// A window with a title, a description line and anchors for its rows and buttons.
void PageWindow(std::ostringstream& s, const std::string& layer, float x, float y, float w, float h,
                const std::string& rowAnchor, int rows, float rowTop, float rowStep, const std::string& extra,
                const std::vector<std::string>& poses) {
    s << "  layer " << layer << "\n";
    s << "    cast root pos " << F(x) << " " << F(y) << "\n";
    s << SliceCast("frame", "window", "parent root size " + F(w) + " " + F(h));
    s << MessageCast("mode_name", "parent root pos 0 " + F(-h / 2 + 46) + " size " + F(w - 60) + " 64", 1);
    for (int i = 0; i < rows; ++i)
        s << "    cast " << rowAnchor << i + 1 << " parent root pos 0 " << F(rowTop + rowStep * i) << "\n";
    s << extra;
    FadeInOut(s, "root");
    Anim(s, "in_hande", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0.35f}});
    Anim(s, "out_hande", 8).Cast("root").Track("color_a", {{0, 0.35f}, {8, 1}});
    for (const std::string& pose : poses) Anim(s, pose, 1).Cast("root").Set("color_a", 1);
}

namespace art = gumo::assetgen::art;

// The players' colours, as the panels' lines show them.
constexpr uint32_t kPlayerColours[8] = {0xe05050, 0x4a8ae8, 0x40b860, 0xe0b030, 0xa060e0, 0x30b8c0, 0xe07830, 0x9098a8};
// The handicap levels' colours, easiest (green) to hardest (red).
constexpr uint32_t kLevelColours[5] = {0x40c060, 0xa0d040, 0xe0c030, 0xe08030, 0xe04040};

// Handicap balloons: a plate per player (cells 0-7 of "hand_plates", 224 x 104 each), and
// "hand_parts": the level gauge (cells 0-4, level n lights n + 1 pips), the tail under the
// balloon (5-9) and the mark before the level's name (10-14), in the level's colour.
constexpr int kPlateW = 224, kPlateH = 104;

art::Canvas PaintHandPlates() {
    art::Canvas c(2 * kPlateW, 4 * kPlateH);
    for (int p = 0; p < 8; ++p) {
        const float x = static_cast<float>((p % 2) * kPlateW), y = static_cast<float>((p / 2) * kPlateH);
        const art::Rgba colour = art::Hex(kPlayerColours[p]);
        c.Fill(art::RoundRect(x + 2, y + 2, x + kPlateW - 2, y + kPlateH - 2, 20), colour, x, y, x + kPlateW, y + kPlateH);
        c.Fill(art::RoundRect(x + 9, y + 9, x + kPlateW - 9, y + kPlateH - 9, 14), art::Shade(colour, 0.3f), x, y,
               x + kPlateW, y + kPlateH);
    }
    return c;
}

constexpr int kPartsW = 160, kPartsH = 24;

art::Canvas PaintHandParts() {
    art::Canvas c(kPartsW, 3 * 5 * kPartsH);
    for (int level = 0; level < 5; ++level) {
        const art::Rgba lit = art::Hex(kLevelColours[level]);
        float y = static_cast<float>(level * kPartsH);
        for (int i = 0; i < 5; ++i) {
            const float x = 4 + 31.0f * static_cast<float>(i);
            c.Fill(art::RoundRect(x, y + 5, x + 27, y + kPartsH - 5, 5), i <= level ? lit : art::Hex(0x3a4258), x, y,
                   x + 28, y + kPartsH);
        }
        y = static_cast<float>((5 + level) * kPartsH);
        c.Fill(art::Polygon({60, y + 1, 100, y + 1, 80, y + kPartsH - 1}), lit, 0, y, kPartsW, y + kPartsH);
        y = static_cast<float>((10 + level) * kPartsH);
        c.Fill(art::Polygon({12, y + 2, 22, y + 12, 12, y + 22, 2, y + 12}), lit, 0, y, 24, y + kPartsH);
    }
    return c;
}

std::string HandTextures() {
    std::ostringstream s;
    s << "texture hand_plates size " << 2 * kPlateW << " " << 4 * kPlateH << "\n";
    for (int p = 0; p < 8; ++p)
        s << "crop_px " << (p % 2) * kPlateW << " " << (p / 2) * kPlateH << " " << (p % 2 + 1) * kPlateW << " "
          << (p / 2 + 1) * kPlateH << "\n";
    s << "texture hand_parts size " << kPartsW << " " << 15 * kPartsH << "\n";
    for (int i = 0; i < 15; ++i) {
        const int x0 = i < 5 ? 0 : i < 10 ? 60 : 0, x1 = i < 5 ? kPartsW : i < 10 ? 100 : 24;
        s << "crop_px " << x0 << " " << i * kPartsH << " " << x1 << " " << (i + 1) * kPartsH << "\n";
    }
    return s.str();
}

// The options page's previews: each built-in stage's picture in list order, then the random
// picture ("stage_pictures", 42 cells of 160 x 90); each built-in skin's sample, then the random
// sample ("skin_samples", 16 cells of 128 x 128); the sign of music and sounds ("sound_sign").
constexpr int kStageW = 160, kStageH = 90, kStageColumns = 7;
constexpr int kSkinCell = 128;

using gumo::assetgen::decoration::PaintQuestion;

art::Canvas PaintStagePictures() { return gumo::assetgen::decoration::PaintStagePictures(kStageW, kStageH, kStageColumns); }

// Skin n: four gumos in red, green, blue and yellow; the shape (round, square, diamond, star,
// drop) follows n modulo 5 and the shades (bright, soft, deep) n / 5.
art::Canvas PaintSkinSamples() {
    art::Canvas c(4 * kSkinCell, 4 * kSkinCell);
    const uint32_t gumos[4] = {0xe84848, 0x48c058, 0x4878e8, 0xe8c838};
    for (int n = 0; n <= gumo::menu::pregame::kBuiltInSkinCount; ++n) {
        const float x = static_cast<float>((n % 4) * kSkinCell), y = static_cast<float>((n / 4) * kSkinCell);
        c.Fill(art::RoundRect(x + 4, y + 4, x + kSkinCell - 4, y + kSkinCell - 4, 16), art::Hex(0x1c2640), x, y,
               x + kSkinCell, y + kSkinCell);
        if (n == gumo::menu::pregame::kBuiltInSkinCount) {
            PaintQuestion(c, x + kSkinCell / 2.0f, y + kSkinCell / 2.0f, 80);
            continue;
        }
        for (int g = 0; g < 4; ++g) {
            const float cx = x + 36 + static_cast<float>(g % 2) * 56, cy = y + 36 + static_cast<float>(g / 2) * 56;
            art::Rgba colour = art::Hex(gumos[g]);
            if (n / 5 == 1) colour = art::Shade(colour, 1.5f);
            if (n / 5 == 2) colour = art::Shade(colour, 0.6f);
            art::Sdf shape;
            switch (n % 5) {
            case 0: shape = art::Circle(cx, cy, 23); break;
            case 1: shape = art::RoundRect(cx - 21, cy - 21, cx + 21, cy + 21, 7); break;
            case 2: shape = art::Polygon({cx, cy - 25, cx + 25, cy, cx, cy + 25, cx - 25, cy}); break;
            case 3: shape = art::Star(cx, cy, 26, 13, 5); break;
            default: shape = art::Union(art::Circle(cx, cy + 6, 18), art::Polygon({cx - 14, cy - 4, cx + 14, cy - 4, cx, cy - 26})); break;
            }
            c.Fill(shape, colour, x, y, x + kSkinCell, y + kSkinCell);
            c.Fill(art::Circle(cx - 7, cy - 2, 4), art::Hex(0xffffff), x, y, x + kSkinCell, y + kSkinCell);
            c.Fill(art::Circle(cx + 7, cy - 2, 4), art::Hex(0xffffff), x, y, x + kSkinCell, y + kSkinCell);
        }
    }
    return c;
}

// A note beside a speaker: music and sounds.
art::Canvas PaintSoundSign() {
    art::Canvas c(256, 128);
    const art::Rgba white = art::Hex(0xf0f4ff);
    c.Fill(art::Circle(58, 92, 18), white, 0, 0, 128, 128);
    c.Fill(art::Segment(74, 92, 74, 24, 4), white, 0, 0, 128, 128);
    c.Fill(art::Polygon({72, 20, 108, 32, 108, 48, 72, 36}), white, 0, 0, 128, 128);
    c.Fill(art::Polygon({150, 48, 170, 48, 196, 24, 196, 104, 170, 80, 150, 80}), white, 128, 0, 256, 128);
    c.Fill(art::Ring(art::Circle(196, 64, 28), 5), white, 204, 0, 256, 128);
    c.Fill(art::Ring(art::Circle(196, 64, 46), 5), white, 214, 0, 256, 128);
    return c;
}

std::string PreviewTextures() {
    std::ostringstream s;
    s << "texture stage_pictures size " << kStageColumns * kStageW << " " << 6 * kStageH << "\n";
    for (int p = 0; p <= gumo::menu::pregame::kBuiltInBackgroundCount; ++p)
        s << "crop_px " << (p % kStageColumns) * kStageW << " " << (p / kStageColumns) * kStageH << " "
          << (p % kStageColumns + 1) * kStageW << " " << (p / kStageColumns + 1) * kStageH << "\n";
    s << "texture skin_samples size " << 4 * kSkinCell << " " << 4 * kSkinCell << "\n";
    for (int n = 0; n <= gumo::menu::pregame::kBuiltInSkinCount; ++n)
        s << "crop_px " << (n % 4) * kSkinCell << " " << (n / 4) * kSkinCell << " " << (n % 4 + 1) * kSkinCell << " "
          << (n / 4 + 1) * kSkinCell << "\n";
    s << "texture sound_sign size 256 128\ncrop_px 0 0 256 128\n";
    return s.str();
}

gumo::assetgen::NamedImages CommonImages() {
    auto dds = [](art::Canvas c) { return art::ToDds(c, art::Encoding::kBc3); };
    return {{"hand_plates", dds(PaintHandPlates())},
            {"hand_parts", dds(PaintHandParts())},
            {"stage_pictures", dds(PaintStagePictures())},
            {"skin_samples", dds(PaintSkinSamples())},
            {"sound_sign", dds(PaintSoundSign())}};
}

std::string CellList(const std::string& texture, int first, int count) {
    std::string cells;
    for (int i = 0; i < count; ++i) cells += " cell " + texture + " " + std::to_string(first + i);
    return cells;
}

std::string CommonText() {
    std::ostringstream s;
    // Textures 0 and 1 are the add-on icons the options page puts in their place (a stage's
    // picture, a skin's sample); until then they are clear.
    s << "project default_scene gamesetting_cmn\n"
      << "texture addon_bg_icon size 8 8\ncrop 0 0 1 1\ntexture addon_skin_icon size 8 8\ncrop 0 0 1 1\n"
      << Textures() << HandTextures() << PreviewTextures();
    s << "scene gamesetting_cmn size 1920 1080\n";
    // The game-setting and option pages: their windows first (drawn below their rows and buttons).
    // Rows, then the buttons, then the help line, each clear of the next.
    const std::string description = MessageCast("sysfont", "parent root pos 0 286 size 1080 52", 0);
    // Both windows start under the notice banner's reach (y 166), like the main page's panel.
    PageWindow(s, "pos_gameset", 1200, 505, 1160, 660, "pos_gameset_set", 5, -200, 76,
               description + "    cast pos_gamepicset_btn parent root pos 300 196\n"
                             "    cast pos_gameset_btn_reset parent root pos -300 196\n",
               {});
    // The options window, with the preview of the option under the cursor left of it.
    const std::string preview =
        "    cast preview parent root pos -870 -20\n" +
        SliceCast("preview_frame", "window", "parent preview size 500 330") +
        "    cast bg_view parent preview\n"
        "    cast pic_bg image parent bg_view size 448 252 linear" + CellList("stage_pictures", 0, 42) +
        " cell addon_bg_icon 0\n"
        "    cast gumo_view parent preview\n"
        "    cast skin_gm image parent gumo_view size 256 256 linear" + CellList("skin_samples", 0, 16) +
        " cell addon_skin_icon 0\n"
        "    cast sound_view parent preview\n"
        "    cast sound_sign image parent sound_view size 384 192 linear cell sound_sign 0\n";
    PageWindow(s, "pos_picset", 1200, 505, 1160, 660, "pos_picset_set", 4, -200, 76,
               description + "    cast pos_gamepicset_btn parent root pos 0 196\n" + preview, {});
    // The previews: none, the stage, the skin, music and sounds (the window itself stays shown).
    const char* views[3] = {"bg_view", "gumo_view", "sound_view"};
    const char* styles[4] = {"style_nothing", "style_bg", "style_gumo", "style_bgm_se"};
    for (int style = 0; style < 4; ++style) {
        Anim a(s, styles[style], 1);
        a.Cast("root").Set("color_a", 1).Cast("preview").Set("color_a", style == 0 ? 0.0f : 1.0f);
        for (int v = 0; v < 3; ++v) a.Cast(views[v]).Set("color_a", v + 1 == style ? 1.0f : 0.0f);
    }
    Item(s, "gameset_set", 1040);
    Item(s, "picset_set", 1040);
    ItemArrow(s, "gamepicset_arrow", 1040);
    Button(s, "gamepicset_btn", "set_on_bg", 0, 0, 260, 76);
    Button(s, "gameset_btn_reset", "set_on_bg", 0, 0, 260, 76);
    // The buttons' labels are texts of the screen's message table.
    const char* buttons[5][2] = {{"top_btn_start", "start_on_mj"},
                                 {"top_btn_handset", "handset_on_bg"},
                                 {"top_btn_gameset", "gameset_on_bg"},
                                 {"top_btn_reset", "reset_on_bg"},
                                 {"top_btn_picset", "picset_on_bg"}};
    // The main page, top to bottom: the rule panel (clear of the notice banner at the top right,
    // which reaches down to y 166) with its five rows, the hint that leads up into it, the row
    // of five buttons (left and right move along it), and the player panels from y 826.
    // "pos_normal" places all five buttons (a challenge hides some of them where they stand);
    // "pos_challenge" (the endless mode: start and options) and "pos_tokoton" (a member of an
    // online room: start, handicap and options) close up the buttons they show.
    // The labels a little smaller than the other pages' buttons: the longest (ハンディキャップ)
    // fits the button.
    using Row = gumo::menu::pregame::MainButtonRow;
    // A button's x under each placement; a hidden one stays on a shown neighbour's place.
    const float rowXs[3][5] = {{Row::X(0, 5), Row::X(1, 5), Row::X(2, 5), Row::X(3, 5), Row::X(4, 5)},
                               {Row::X(0, 2), Row::X(1, 5), Row::X(2, 5), Row::X(3, 5), Row::X(1, 2)},
                               {Row::X(0, 3), Row::X(1, 3), Row::X(1, 3), Row::X(2, 3), Row::X(2, 3)}};
    for (int b = 0; b < 5; ++b)
        Button(s, buttons[b][0], buttons[b][1], rowXs[0][b], Row::kY, Row::kWidth, Row::kHeight,
               {"pos_normal", "pos_challenge", "pos_tokoton"}, {rowXs[0][b], rowXs[1][b], rowXs[2][b]}, 0.86f);
    // The rule panel with its five rows.
    PageWindow(s, "pos_top", 960, 421, 1200, 498, "pos_top_set", 5, -103, 74, "", {"pos_top1p", "pos_top2p_4p"});
    Item(s, "top_set", 1040);
    Item(s, "top_set_challenge", 1040);
    ItemArrow(s, "top_set_arrow", 1040);
    ItemArrow(s, "top_set_arrow_challenge", 1040);
    // The hint between the panel and the buttons: up leads into the panel.
    s << "  layer top_arrow_l\n    cast root pos 960 698\n"
      << "    cast up image parent root pos -300 0 size 40 32 cell arrows 2\n"
      << MessageCast("label", "parent root pos -260 0 size 560 44", 0, 0);
    FadeInOut(s, "root", 8);
    Anim(s, "press", 8).Cast("root").Track("color_a", {{0, 1}, {8, 0}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1);
    // The editor's help line takes the hint's place under the panel.
    s << "  layer top_set_text\n    cast root pos 960 698\n"
      << SliceCast("frame", "window", "parent root size 1200 48")
      << MessageCast("text", "parent root size 1160 44", 0);
    FadeInOut(s, "root", 8);
    // Handicaps: anchors per layout, balloons and their arrows.
    s << "  layer pos_handset\n    cast root pos 0 0\n";
    for (int p = 0; p < 8; ++p) s << "    cast pos_hand" << p + 1 << "p parent root pos 960 690\n";
    FadeInOut(s, "root", 8);
    const std::vector<std::vector<float>> xs = {{960}, {560, 1360}, {300, 740, 1180, 1620},
                                                {180, 405, 630, 855, 1065, 1290, 1515, 1740}};
    const char* layouts[4] = {"pos_hand_1p", "pos_hand_2p", "pos_hand_4p", "pos_hand_8p"};
    for (int l = 0; l < 4; ++l) {
        Anim a(s, layouts[l], 1);
        for (size_t p = 0; p < 8; ++p)
            a.Cast("pos_hand" + std::to_string(p + 1) + "p").Set("pos_x", p < xs[l].size() ? xs[l][p] : -400);
    }
    // Balloons of the first set (one to four players; the second art for the later players) and
    // of the second set (eight players, narrower), with their arrows.
    // Each art's plates ("hand_bg") hold the colours of the players it serves: the first art
    // players 1-2, the second ("shifted") players 2-4, the eight-player arts players 1-8.
    // The level's name fits between the level's mark and the balloon's right edge at the text's
    // scale: the longest name (eight wide characters, 266 pixels at scale 1) included.
    const struct {
        const char* layer;
        float w;
        int firstPlate;
        int plates;
        float textScale;
    } balloons[] = {{"handset_1p_2p", 256, 0, 2, 0.76f},
                    {"handset_2p_3p_4p", 256, 1, 3, 0.76f},
                    {"handset_left_8p", 208, 0, 8, 0.58f},
                    {"handset_right_8p", 208, 0, 8, 0.58f}};
    for (const auto& b : balloons) {
        // No taller than the plates' art, so the tail stays clear of the down arrow.
        const float h = std::min<float>(kPlateH, b.w * kPlateH / kPlateW), gauge = b.w * 0.62f;
        const float textW = b.w - 48, textX = 14;
        // The anchors are empty pictures (an image cast without a cell would draw a white dot).
        s << "  layer " << b.layer << "\n    cast null_hand image size 4 4 cell clear 0\n"
          << "    cast lv_bg01 image parent null_hand pos 0 " << F(h / 2 + 6) << " size 30 18"
          << CellList("hand_parts", 5, 5) << "\n"
          << "    cast hand_bg image parent null_hand size " << F(b.w) << " " << F(h) << " linear"
          << CellList("hand_plates", b.firstPlate, b.plates) << "\n"
          << "    cast lv_bg02 image parent null_hand pos " << F(-b.w / 2 + 22) << " -14 size 22 22"
          << CellList("hand_parts", 10, 5) << "\n"
          << MessageCast("lv_mg", "parent null_hand pos " + F(textX) + " -14 size " + F(textW / b.textScale) +
                                      " 44 scale " + F(b.textScale) + " " + F(b.textScale),
                         0)
          << "    cast lv_bg image parent null_hand pos 0 " << F(h / 2 - 24) << " size " << F(gauge) << " "
          << F(gauge * kPartsH / kPartsW) << CellList("hand_parts", 0, 5) << "\n";
        FadeInOut(s, "null_hand", 8);
    }
    for (const char* layer : {"handset_arrow", "handset_arrow_8p"}) {
        const float reach = 90;
        s << "  layer " << layer << "\n    cast root pos 0 0\n"
          << "    cast null_arrow_up_offset image parent root size 4 4 cell clear 0\n"
          << "    cast null_arrow_down_offset image parent root size 4 4 cell clear 0\n"
          << "    cast arrow_up_shadow image parent null_arrow_up_offset pos 0 " << F(-reach)
          << " size 44 36 cell arrows 2\n"
          << "    cast arrow_down_shadow image parent null_arrow_down_offset pos 0 " << F(reach)
          << " size 44 36 cell arrows 3\n";
        FadeInOut(s, "root", 8);
        Anim(s, "press_up", 8).Cast("root").Set("color_a", 1).Cast("arrow_up_shadow").Track("pos_y", {{0, -reach - 12}, {8, -reach}});
        Anim(s, "press_down", 8).Cast("root").Set("color_a", 1).Cast("arrow_down_shadow").Track("pos_y", {{0, reach + 12}, {8, reach}});
        Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1);
        // The arrows in the player's colour, lightened.
        for (int p = 0; p < 8; ++p) {
            const art::Rgba c = art::Shade(art::Hex(kPlayerColours[p]), 1.4f);
            Anim a(s, "style_" + std::to_string(p + 1) + "p", 1);
            for (const char* arrow : {"arrow_up_shadow", "arrow_down_shadow"})
                a.Cast(arrow).Set("color_r", c.r).Set("color_g", c.g).Set("color_b", c.b);
        }
    }
    // The rule badge and the common ready mark: shown by no page yet, present so their controls
    // have layers.
    s << "  layer top_new_rule\n    cast root pos 1700 150\n";
    FadeInOut(s, "root", 8);
    s << "  layer mark_ok\n    cast mark_ok image size 64 64 cell mark 0\n";
    FadeInOut(s, "mark_ok", 8);
    // The notice of the hidden controls and of a failed save.
    // Above the rule panel (which starts at y 120), so a notice never covers its title.
    s << "  layer trick_notice\n    cast root pos 960 62\n"
      << SliceCast("frame", "window", "parent root size 1400 64 color ffe0a0ff")
      << MessageCast("text", "parent root size 1360 56", 0);
    FadeInOut(s, "root", 10);
    // The curtain between the background and the screen.
    s << "scene gamesetting_curtain size 1920 1080\n  layer curtain\n"
      << "    cast black image pos 960 540 size 1920 1080 color 000000ff cell white 0\n";
    return s.str();
}

// The roster's portraits: 6 x 4 cells of 128 pixels, painted as character select paints them.
constexpr int kPortrait = 128;
constexpr int kCharacters = 24;

gumo::assetgen::art::Canvas PaintPortraits() {
    gumo::assetgen::art::Canvas c(6 * kPortrait, 4 * kPortrait);
    for (int ch = 0; ch < kCharacters; ++ch)
        gumo::assetgen::chara::PaintPortrait(c, ch, static_cast<float>((ch % 6) * kPortrait),
                                             static_cast<float>((ch / 6) * kPortrait), kPortrait);
    return c;
}

// One portrait a member, for the panels of one size.
bool WriteCharacterArchive(GenContext& ctx, const std::string& path, int size) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int ch = 0; ch < kCharacters; ++ch) {
        gumo::assetgen::art::Canvas c(size, size);
        gumo::assetgen::chara::PaintPortrait(c, ch, 0, 0, static_cast<float>(size));
        pictures.push_back(gumo::assetgen::art::ToDds(c, gumo::assetgen::art::Encoding::kBc3));
    }
    const std::vector<uint8_t> archive = gumo::menu::pregame::WriteCharacterTextureArchive(pictures);
    if (archive.empty()) {
        ctx.Error(path + ": not one picture per character");
        return false;
    }
    return ctx.WriteFile(path, archive);
}

// The player panel: one plate per slot along the bottom of the screen, with the slot's portrait.
// Up to four slots the portrait is texture n of the list (cast "chara_%dp" shows slot n's
// texture, which the screen replaces with the character's picture); the eight-slot scene picks
// a cell of its portrait sheet.
// The name plates' sheet: cell c the name of character c, painted white (the cast tints it).
constexpr int kPregameNameCellW = 256, kPregameNameCellH = 64, kPregameNameCols = 4;
std::string PregameNameSheet(const std::vector<std::string>& names) {
    std::ostringstream s;
    const int rows = (kCharacters + kPregameNameCols - 1) / kPregameNameCols;
    s << "texture chara_names size " << kPregameNameCols * kPregameNameCellW << " " << rows * kPregameNameCellH << "\n";
    for (int c = 0; c < kCharacters; ++c) {
        const int cx = (c % kPregameNameCols) * kPregameNameCellW + kPregameNameCellW / 2;
        const int cy = (c / kPregameNameCols) * kPregameNameCellH + kPregameNameCellH / 2;
        s << "paint text " << cx << " " << cy << " 56 ffffffff " << names[static_cast<size_t>(c)] << "\n";
    }
    for (int c = 0; c < kCharacters; ++c) {
        const int x = (c % kPregameNameCols) * kPregameNameCellW, y = (c / kPregameNameCols) * kPregameNameCellH;
        s << "crop_px " << x << " " << y << " " << x + kPregameNameCellW << " " << y + kPregameNameCellH << "\n";
    }
    return s.str();
}

std::string LayoutText(const std::string& scene, int slots, const std::vector<std::string>& names) {
    std::ostringstream s;
    s << "project default_scene " << scene << "\n";
    // The slots' textures come first: texture n is slot n's (a plain plate until replaced).
    for (const char* name : gumo::menu::pregame::kSlotTextureNames)
        s << "texture " << name << " size 8 8\npaint fill 46506aff\ncrop 0 0 1 1\n";
    s << Textures() << PregameNameSheet(names);
    if (slots > 4) {
        s << "texture portraits size " << 6 * kPortrait << " " << 4 * kPortrait << "\n";
        for (int c = 0; c < kCharacters; ++c)
            s << "crop_px " << (c % 6) * kPortrait << " " << (c / 6) * kPortrait << " " << (c % 6 + 1) * kPortrait << " "
              << (c / 6 + 1) * kPortrait << "\n";
    }
    s << "scene " << scene << " size 1920 1080\n";
    s << "  layer chara_info\n    cast all pos 0 0\n";
    const float gap = 1840.0f / static_cast<float>(slots);
    const float w = std::min(440.0f, gap - 16);
    const char* colours[8] = {"e05050ff", "4a8ae8ff", "40b860ff", "e0b030ff",
                              "a060e0ff", "30b8c0ff", "e07830ff", "9098a8ff"};
    // Parts exist for the scene's slots only. Every part has a place of its own on the plate,
    // nothing drawn over another: the portrait on the left with the team under it; beside it the
    // label, the character's name and the level (its name over its gauge); along the bottom, the
    // whole width of the plate, the user name's strip, which holds the name's 340 x 38 box
    // (LayerControlPlayerInfo::kUserNameBoxWidth). Eight slots are narrower, without names
    // or teams: their level's name and gauge take the plate's width under the portrait. A text
    // cast carries its text's scale; its size is the text's box before that scale.
    const bool wide = slots <= 4;
    const float h = wide ? 220.0f : 180.0f, top = -h / 2;
    const float panelY = 1046 - h / 2;
    const float pic = wide ? 112.0f : 64.0f;
    const float picX = -w / 2 + 12 + pic / 2, picY = top + 18 + pic / 2;
    const float tx = pic / 2 + 4, tw = w - pic - 28;
    // The level's name (font 0, scaled to fit the widest level's name of either language) and
    // its gauge under it.
    const float levelX = wide ? tx : 0, levelW = wide ? tw - 16 : w - 24, levelScale = wide ? 1.0f : 0.7f;
    const float levelY = wide ? 18.0f : 26.0f, levelH = 36 * levelScale;
    const float gaugeW = std::min(160.0f, levelW), gaugeY = levelY + levelH / 2 + 14;
    for (int p = 0; p < slots; ++p) {
        const float x = 40 + gap * (static_cast<float>(p) + 0.5f);
        const std::string n = std::to_string(p + 1) + "p";
        const std::string parent = "parent panel_" + n;
        s << "    cast panel_" << n << " parent all pos " << F(x) << " " << F(panelY) << "\n";
        s << SliceCast("bg_" + n, "window", parent + " size " + F(w) + " " + F(h));
        s << "    cast line_" << n << " image " << parent << " pos 0 " << F(top + 10) << " size " << F(w - 24)
          << " 8 color " << colours[p] << " cell white 0\n";
        std::string cells;
        if (slots > 4) {
            for (int c = 0; c < kCharacters; ++c) cells += " cell portraits " + std::to_string(c);
        } else {
            cells = " cell chara_" + n + " 0";
        }
        s << "    cast chara_" << n << " image " << parent << " pos " << F(picX) << " " << F(picY) << " size " << F(pic)
          << " " << F(pic) << " linear" << cells << "\n";
        // The label: the larger font on the wide plates, the smaller one reduced on the narrow
        // ones ("COM 5", the Japanese label, fits beside the portrait).
        const int big = wide ? 1 : 0;
        const float labelH = wide ? 44 : 34, labelScale = wide ? 1.0f : 0.8f;
        s << MessageCast("player_" + n, parent + " pos " + F(tx) + " " + F(top + 18 + labelH / 2) + " size " +
                                            F(tw / labelScale) + " " + F(labelH / labelScale) + " scale " +
                                            F(labelScale) + " " + F(labelScale),
                         big);
        // The character's name plate: a cell of the name sheet, as wide as the plate allows.
        const float nameW = std::min(tw, 176.0f), nameH = nameW * kPregameNameCellH / kPregameNameCellW;
        std::string nameCells;
        for (int c = 0; c < kCharacters; ++c) nameCells += " cell chara_names " + std::to_string(c);
        s << "    cast chara_name_" << n << " image " << parent << " pos " << F(tx) << " "
          << F(top + 18 + labelH + 2 + nameH / 2) << " size " << F(nameW) << " " << F(nameH) << " linear" << nameCells
          << "\n";
        std::string frameCells, fillCells;
        for (int k = 0; k < 5; ++k) {
            frameCells += " cell gauge_bg " + std::to_string(k);
            fillCells += " cell gauge_fill " + std::to_string(k);
        }
        s << MessageCast("lv_mg_" + n, parent + " pos " + F(levelX) + " " + F(levelY) + " size " +
                                           F(levelW / levelScale) + " 36 scale " + F(levelScale) + " " + F(levelScale),
                         0);
        s << "    cast lv_bg_" << n << " image " << parent << " pos " << F(levelX) << " " << F(gaugeY) << " size "
          << F(gaugeW) << " 16" << frameCells << "\n";
        s << "    cast lv_bg_" << n << "01 image " << parent << " pos " << F(levelX) << " " << F(gaugeY) << " size "
          << F(gaugeW) << " 16" << fillCells << "\n";
        if (wide) {
            // The team under the portrait; the user name's strip and, in it, the name's text.
            constexpr float kTeamScale = 0.85f;
            s << MessageCast("team_" + n, parent + " pos " + F(picX) + " " + F(picY + pic / 2 + 18) + " size " +
                                              F((pic + 16) / kTeamScale) + " 36 scale " + F(kTeamScale) + " " +
                                              F(kTeamScale),
                             0);
            const float stripY = h / 2 - 8 - 22;
            s << SliceCast("user_name_" + n, "row", parent + " pos 0 " + F(stripY) + " size " + F(w - 24) + " 44 color 0c1428ff");
            s << MessageCast("sysfont_" + n, parent + " pos 0 " + F(stripY) + " size 340 38", 0);
        }
        // The OK mark (64 pixels) on the plate's top right corner, clear of the label: on the
        // narrow plates it stands over the plate's top edge.
        const float markX = wide ? w / 2 - 30 : w / 2 - 16, markY = wide ? top + 25 : top - 12;
        s << "    cast pos_mark_ok_" << n << " " << parent << " pos " << F(markX) << " " << F(markY) << "\n";
    }
    // The entries and exits of every layout (one and two players have their own names).
    for (const char* name : {"in", "in_style_1p", "in_style_2p"})
        Anim(s, name, 10).Cast("all").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, 60}, {10, 0}});
    for (const char* name : {"out", "out_style_1p", "out_style_2p"})
        Anim(s, name, 10).Cast("all").Track("color_a", {{0, 1}, {10, 0}}).Track("pos_y", {{0, 0}, {10, 60}});
    Anim(s, "in_hande", 8).Cast("all").Set("color_a", 1).Track("pos_y", {{0, 0}, {8, -10}});
    Anim(s, "out_hande", 8).Cast("all").Set("color_a", 1).Track("pos_y", {{0, -10}, {8, 0}});
    // The eight-player layout lights a slot's panel or dims it. The panels are set up before the
    // layer's entry plays (on "all"), which takes the layer's motion over: so these motions are
    // single poses of the slot's own panel, applied when played, and the entry keeps them.
    if (slots == 8) {
        for (int p = 0; p < slots; ++p) {
            const std::string panel = "panel_" + std::to_string(p + 1) + "p";
            Anim(s, "on_" + std::to_string(p + 1) + "p", 1).Cast(panel).Set("color_a", 1);
            Anim(s, "off_" + std::to_string(p + 1) + "p", 1).Cast(panel).Set("color_a", 0.35f);
        }
    }
    // The mark is placed by its own cast; its label goes with it.
    s << "  layer mark_ok\n    cast mark_ok image size 64 64 cell mark 0\n"
      << TextCast("label", "parent mark_ok size 60 50", "small", "OK");
    Anim(s, "in", 8).Cast("mark_ok").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 1.6f}, {8, 1}})
        .Track("scale_y", {{0, 1.6f}, {8, 1}});
    Anim(s, "out", 8).Cast("mark_ok").Track("color_a", {{0, 1}, {8, 0}});
    return s.str();
}

gumo::assetgen::GenStepRegistrar reg("pregame_ui", 330, [](GenContext& ctx) {
    std::vector<std::string> names;
    if (!gumo::assetgen::ReadCharacterNames(ctx, &names)) return false;
    gumo::assetgen::art::Canvas canvas = PaintPortraits();
    const gumo::assetgen::NamedImages portraits = {
        {"portraits", gumo::assetgen::art::ToDds(canvas, gumo::assetgen::art::Encoding::kBc3)}};
    return WriteUiArchive(ctx, "menu/pregame_cmn.narc", CommonText(), CommonImages()) &&
           WriteUiArchive(ctx, "menu/pregame_1p2p.narc", LayoutText("gamesetting_1p2p", 2, names)) &&
           WriteUiArchive(ctx, "menu/pregame_4p.narc", LayoutText("gamesetting_4p", 4, names)) &&
           WriteUiArchive(ctx, "menu/pregame_8p.narc", LayoutText("gamesetting_8p", 8, names), portraits) &&
           WriteCharacterArchive(ctx, gumo::menu::pregame::kCharacterArchives[0],
                                 gumo::menu::pregame::kCharacterTextureSize1P2P) &&
           WriteCharacterArchive(ctx, gumo::menu::pregame::kCharacterArchives[2],
                                 gumo::menu::pregame::kCharacterTextureSize4P);
});

}  // namespace

// Generation step "standby_ui": the two waiting rooms and their greetings.
// - "internet/standby_puzzleleague.narc" (scene "standby_puzzleleague"): the league waiting room;
//   its textures 6 and 7 are the members' balloon pictures and 8..10 the three thumbnails, which
//   the screen replaces with greeting pictures.
// - "internet/standby_club_2p.narc" and "internet/standby_club_4p.narc": the room waiting room for
//   two and for three or four members; textures "greeting_01_bc3".."greeting_04_bc3" follow one
//   another (one balloon per member index).
// - "internet/standby_greeting.narc" and "menu/multi_standby_greeting.narc": the greeting picker.
// - The 15 greeting pictures "internet/greeting/pack_def/greeting_NN_bc3.dat" (NN 01..05, 07..16)
//   and the 9 thumbnails "internet/greeting_tmb/pack_def/greeting_tmb_NN_bc3.dat" (01..05,
//   07..10), as DDS textures.
// Their words are painted in Japanese under these names and in English under the "_en" names
// (assets/text/painted_words*.txt, keys "standby.*"; the promotion notice's league ranks from
// text/league_names*.txt).
// Every layer, cast, motion and pose the rooms and the picker play, sample or wait for is written
// here (the names come from the screens' top comments); waited motions are short and end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/system/core/text.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "tools/assetgen/gen_common.h"

namespace gen_standby_ui {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NamedImages;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
namespace art = gumo::assetgen::art;

// The words painted into the rooms' pictures, in one language (assets/text/painted_words*.txt; the
// league ranks of the promotion notice from the league name tables).
struct StandbyWords {
    const gumo::assetgen::PaintedWords* words = nullptr;
    bool english = false;
    std::vector<std::string> leagueRanks;  // league ranks 1..15 at index r - 1
    const std::vector<std::string>& List(const std::string& key, size_t count) const {
        return words->List(english, key, count);
    }
    const std::string& Word(const std::string& key) const { return words->Word(english, key); }
};
// Greeting number -> its words: word `number` of "standby.greetings".
constexpr size_t kGreetingWordCount = 15;
// Greeting number -> file list index (the order the rooms read them in).
constexpr int kPictureOrder[15] = {0, 1, 2, 4, 5, 6, 3, 7, 8, 9, 10, 11, 12, 13, 14};
int FileNumber(int listIndex) { return listIndex < 5 ? listIndex + 1 : listIndex + 2; }
// Member colours of the rooms (member index 0..3).
constexpr uint32_t kMemberColours[4] = {0x0e93cb, 0xeb2e66, 0x048733, 0xce7e00};

// ---- description helpers ----

std::string Panel(const std::string& name, const std::string& colour, const std::string& rim = "ffffff70") {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " + rim +
           "\n" + NineCrops(24);
}
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}
std::string Anchor(const std::string& name, const std::string& attrs, int alignH) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v 1\n";
}
std::string Pos(const std::string& name, const std::string& parent, float x, float y) {
    return "    cast " + name + (parent.empty() ? "" : " parent " + parent) + " pos " + F(x) + " " + F(y) + "\n";
}
std::string Label(const std::string& name, const std::string& attrs, const std::string& texture, int cell) {
    return "    cast " + name + " image " + attrs + " cell " + texture + " " + std::to_string(cell) + "\n";
}

// Fade and slide in/out of a root cast, a loop that holds.
void InOut(std::ostringstream& s, const std::string& root, float x, float y, float dx, float dy,
           const std::string& in = "in", const std::string& out = "out") {
    Anim(s, in, 10).Cast(root).Track("color_a", {{0, 0}, {10, 1}}).Track("pos_x", {{0, x + dx}, {10, x}}).Track(
        "pos_y", {{0, y + dy}, {10, y}});
    Anim(s, "loop", 60, true).Cast(root).Set("color_a", 1).Set("pos_x", x).Set("pos_y", y);
    Anim(s, out, 8).Cast(root).Track("color_a", {{0, 1}, {8, 0}}).Track("pos_x", {{0, x}, {8, x + dx}}).Track(
        "pos_y", {{0, y}, {8, y + dy}});
}

// The button layer "button": root "button_panel_shadow", its glow, body and two logo casts.
void ButtonLayer(std::ostringstream& s, int logoCells) {
    s << "  layer button\n    cast button_panel_shadow pos 960 900\n";
    s << "    cast glow slice 3 3 parent button_panel_shadow size 384 114 color ffd84aff display 0" << SliceCells("glow", 24);
    s << Slice("button_body", "button", "parent button_panel_shadow size 360 90");
    s << Slice("button_black", "shade", "parent button_panel_shadow size 360 90 display 0");
    for (const char* c : {"button_logo_on", "button_logo_off"}) {
        s << "    cast " << c << " image parent button_panel_shadow size 300 64";
        for (int i = 0; i < logoCells; ++i) s << " cell button_labels " << i;
        s << "\n";
    }
    struct M {
        const char* name;
        int end;
        float s0, s1;
        float glow;
        float black;
        bool loop;
    };
    const M motions[] = {{"on", 6, 1, 1.06f, 1, 0, false},      {"off", 6, 1.06f, 1, 0, 0, false},
                         {"loop_on", 60, 1.06f, 1.06f, 1, 0, true}, {"loop_off", 60, 1, 1, 0, 0, true},
                         {"loop_black", 60, 1, 1, 0, 1, true},  {"in", 10, 0.8f, 1, 0, 0, false},
                         {"out", 8, 1, 0.8f, 0, 0, false},      {"in_on", 10, 0.8f, 1.06f, 1, 0, false},
                         {"in_off", 10, 0.8f, 1, 0, 0, false},  {"out_on", 8, 1.06f, 0.8f, 1, 0, false},
                         {"out_off", 8, 1, 0.8f, 0, 0, false}};
    for (const M& m : motions) {
        Anim a(s, m.name, m.end, m.loop);
        // "in*" fades in and "out*" fades out; "on" and "off" only scale and light the button.
        const std::string name = m.name;
        const bool out = name.rfind("out", 0) == 0;
        const bool fade = out || name.rfind("in", 0) == 0;
        a.Cast("button_panel_shadow")
            .Track("scale_x", {{0, m.s0}, {m.end, m.s1}})
            .Track("scale_y", {{0, m.s0}, {m.end, m.s1}})
            .Track("color_a", fade ? gumo::assetgen::Keys{{0, out ? 1.0f : 0.0f}, {m.end, out ? 0.0f : 1.0f}}
                                   : gumo::assetgen::Keys{{0, 1}});
        a.Cast("glow").Set("display", m.glow);
        a.Cast("button_black").Set("display", m.black);
    }
    Anim(s, "press", 12)
        .Cast("button_panel_shadow")
        .Track("scale_x", {{0, 1.06f}, {4, 0.92f}, {12, 1.06f}})
        .Track("scale_y", {{0, 1.06f}, {4, 0.92f}, {12, 1.06f}})
        .Set("color_a", 1);
}

// "mark_ok": the ready stamp.
void MarkLayer(std::ostringstream& s) {
    s << "  layer mark_ok\n    cast mark_ok pos 2000 0\n";
    s << "    cast mark_ok_body image parent mark_ok size 200 84 cell stamps 0\n";
    Anim(s, "in", 10).Cast("mark_ok").Track("scale_x", {{0, 2.2f}, {7, 0.9f}, {10, 1}}).Track(
        "scale_y", {{0, 2.2f}, {7, 0.9f}, {10, 1}}).Track("color_a", {{0, 0}, {6, 1}});
    Anim(s, "loop", 60, true).Cast("mark_ok").Set("scale_x", 1).Set("scale_y", 1).Set("color_a", 1);
    Anim(s, "out", 8).Cast("mark_ok").Track("color_a", {{0, 1}, {8, 0}}).Set("scale_x", 1).Set("scale_y", 1);
}

// "latency_icon": four signal cells; poses "typ_1p".."typ_4p" tint it by member.
void LatencyLayer(std::ostringstream& s, int members) {
    s << "  layer latency_icon\n    cast pos pos 2000 0\n";
    s << "    cast latency_icon image parent pos size 72 56 cell signal 0 cell signal 1 cell signal 2 cell signal 3\n";
    Anim(s, "in", 8).Cast("pos").Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out", 8).Cast("pos").Track("color_a", {{0, 1}, {8, 0}});
    for (int m = 0; m < members; ++m) {
        const uint32_t c = kMemberColours[m];
        Anim(s, "typ_" + std::to_string(m + 1) + "p", 1)
            .Cast("latency_icon")
            .Set("color_r", static_cast<float>((c >> 16) & 0xff) / 255.0f * 0.5f + 0.5f)
            .Set("color_g", static_cast<float>((c >> 8) & 0xff) / 255.0f * 0.5f + 0.5f)
            .Set("color_b", static_cast<float>(c & 0xff) / 255.0f * 0.5f + 0.5f);
    }
}

// "league_comp_Np": the league-top badge with its six icon poses.
void TopMarkLayer(std::ostringstream& s, const std::string& layer, float x, float y) {
    s << "  layer " << layer << " hidden\n    cast comp_root pos " << F(x) << " " << F(y) << "\n";
    s << "    cast comp_icon image parent comp_root size 96 96";
    for (int i = 0; i < 6; ++i) s << " cell badges " << i;
    s << "\n";
    Anim(s, "in", 10).Cast("comp_root").Track("scale_x", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0}, {10, 1}}).Set(
        "color_a", 1);
    Anim(s, "loop", 60, true).Cast("comp_root").Set("scale_x", 1).Set("scale_y", 1).Set("color_a", 1);
    Anim(s, "out", 8).Cast("comp_root").Track("color_a", {{0, 1}, {8, 0}});
    for (int i = 0; i < 6; ++i) Anim(s, "typ_icon" + std::to_string(i + 1), 1).Cast("comp_icon").Set("cell", static_cast<float>(i));
}

// A greeting balloon layer: a coloured frame and the picture (texture `texture`, replaced at run
// time) above a panel.
void BalloonLayer(std::ostringstream& s, const std::string& layer, const std::string& frame, const std::string& texture,
                  float x, float y, float w, float h) {
    s << "  layer " << layer << " hidden\n    cast balloon pos " << F(x) << " " << F(y) << "\n";
    s << Slice(frame, "balloon", "parent balloon size " + F(w + 28) + " " + F(h + 28));
    s << "    cast " << layer << "_tail image parent balloon pos 0 " << F(h / 2 + 26) << " size 48 32 cell tail 0\n";
    s << "    cast " << layer << "_picture image parent balloon size " << F(w) << " " << F(h) << " cell " << texture
      << " 0\n";
    Anim(s, "in", 12).Cast("balloon").Track("scale_x", {{0, 0.3f}, {8, 1.08f}, {12, 1}}).Track(
        "scale_y", {{0, 0.3f}, {8, 1.08f}, {12, 1}}).Track("color_a", {{0, 0}, {6, 1}});
    Anim(s, "loop", 60, true).Cast("balloon").Set("scale_x", 1).Set("scale_y", 1).Set("color_a", 1);
    Anim(s, "out", 8).Cast("balloon").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_y", {{0, 1}, {8, 0.6f}});
}

// The countdown "time": its caption and two digit casts. The box fills the gap between the two
// member panels (200 px); the caption is drawn with its text 35 px high, so that it still reads
// at half the full picture's size (a 960x540 window).
void TimeLayer(std::ostringstream& s, float x, float y) {
    s << "  layer time\n    cast time_root pos " << F(x) << " " << F(y) << "\n";
    s << Slice("time_body", "accent", "parent time_root size 200 180");
    s << Label("time_caption", "parent time_root pos 0 -54 size 420 56", "captions", 0);
    for (int d = 0; d < 2; ++d) {
        s << "    cast time_number" << d << " image parent time_root pos " << (d == 0 ? -32 : 32) << " 34 size 58 82";
        for (int i = 0; i < 10; ++i) s << " cell digits " << i;
        s << "\n";
    }
    InOut(s, "time_root", x, y, 0, 30);
}

// Button anchors "pos_button_2" (and "pos_button_3") with "in", "out", "back" and "next".
// The button row's anchors, all on one line (the buttons' pointer areas lie a little aslant; the row
// stands at their middle). The row slides in and out by kButtonSlide, which keeps the buttons
// (45 px below their anchors, 48 when lit) above the menu frame's footer (from y 1000) on every
// frame: a row that came up from below the footer showed its buttons over the key hints on the
// first frames of a room.
constexpr float kButtonSlide = 40;
void ButtonAnchors(std::ostringstream& s, const std::string& layer, const std::vector<std::string>& names, float y,
                   const std::vector<float>& xs) {
    s << "  layer " << layer << "\n    cast anchor_root pos 0 0\n";
    for (size_t i = 0; i < names.size(); ++i) s << Pos(names[i], "anchor_root", xs[i], y);
    Anim(s, "in", 10).Cast("anchor_root").Track("pos_y", {{0, kButtonSlide}, {10, 0}});
    Anim(s, "back", 10).Cast("anchor_root").Track("pos_y", {{0, kButtonSlide}, {10, 0}});
    Anim(s, "out", 8).Cast("anchor_root").Track("pos_y", {{0, 0}, {8, kButtonSlide}});
    Anim(s, "next", 8).Cast("anchor_root").Track("pos_y", {{0, 0}, {8, kButtonSlide}});
    Anim(s, "loop", 60, true).Cast("anchor_root").Set("pos_y", 0);
}

// The rule logo "sab_index_logo" is shown 150 x 52 and painted at twice that size with the same
// proportions, so it is drawn smaller with linear filtering and neither squeezed nor blocky.
constexpr int kRuleShownW = 150, kRuleShownH = 52;
constexpr int kRuleW = 2 * kRuleShownW, kRuleH = 2 * kRuleShownH;

// The title plate with the rule logo "sab_index_logo".
void IndexLayer(std::ostringstream& s, const std::string& layer, int title) {
    s << "  layer " << layer << "\n    cast banner pos 400 100\n";
    s << Slice("banner_bg", "accent", "parent banner size 620 96");
    s << Label("banner_title", "parent banner pos -70 0 size 420 56", "captions", title);
    s << "    cast sab_index_logo image parent banner pos 215 0 size " << kRuleShownW << " " << kRuleShownH
      << " linear cell rules 0 cell rules 1\n";
    s << "    cast pw image parent banner pos 0 70 size 80 40 cell captions 9 hidden\n";
    s << "    cast pw_box image parent banner pos 100 70 size 120 40 cell white 0 hidden\n";
    s << Anchor("sysfont", "parent banner pos 100 70 size 120 40 color ffffffff", 0);
    InOut(s, "banner", 400, 100, -100, 0);
}

// The greeting thumbnails' pictures (the files "greeting_tmb_NN_bc3.dat"), drawn at this size.
constexpr int kThumbW = 144, kThumbH = 112;
// Thumbnail centres stand this far apart (their frames 8 px apart).
constexpr float kThumbStep = 172;

// The first thumbnail's centre: the arrow left of it stays on the screen, and the third one ends
// at x 570, left of the greeting button (from x 576).
constexpr float kThumbX0 = 140;

// Thumbnails "greeting_tmb1".."greeting_tmb3" (textures tmb_1..tmb_3) and "greeting_tmb_arrow".
void ThumbnailLayers(std::ostringstream& s, float x0, float y) {
    const auto size = [](int dw, int dh) { return " size " + std::to_string(kThumbW + dw) + " " + std::to_string(kThumbH + dh); };
    for (int k = 1; k <= 3; ++k) {
        const std::string n = "tmb" + std::to_string(k);
        const float x = x0 + static_cast<float>(k - 1) * kThumbStep;
        s << "  layer greeting_" << n << "\n    cast tmb_root pos " << F(x) << " " << F(y) << "\n";
        for (const char* c : {"greeting_frame0_shadow_", "greeting_chara_frame0_shadow_"})
            s << Slice(std::string(c) + n, "shade", "parent tmb_root pos 4 6" + size(20, 18));
        s << Slice("greeting_frame0_" + n, "window", "parent tmb_root" + size(20, 18));
        s << Slice("greeting_chara_frame0_" + n, "window", "parent tmb_root" + size(20, 18) + " display 0");
        s << Slice("greeting_frame_shadow_" + n, "shade", "parent tmb_root" + size(12, 10) + " color ffffff00");
        s << Slice("greeting_chara_frame_shadow_" + n, "shade", "parent tmb_root" + size(12, 10) + " color ffffff00");
        s << Slice("greeting_frame_" + n, "rim", "parent tmb_root" + size(14, 12));
        s << Slice("greeting_chara_frame_" + n, "rim", "parent tmb_root" + size(14, 12) + " display 0");
        s << "    cast greeting_panel_" << n << " image parent tmb_root" << size(0, 0) << " cell tmb_" << k << " 0\n";
        s << "    cast greeting_chara_panel_" << n << " image parent tmb_root" << size(0, 0) << " cell tmb_" << k
          << " 0 display 0\n";
        s << "    cast greeting_chara_" << n << " image parent tmb_root size 10 10 cell white 0 display 0\n";
        s << "    cast greeting_chara_shadow2_" << n << " image parent tmb_root size 10 10 cell white 0 display 0\n";
        for (const char* m : {"in_on", "in_off"})
            Anim(s, m, 10).Cast("tmb_root").Track("color_a", {{0, 0}, {10, m[3] == 'o' && m[4] == 'n' ? 1.0f : 0.7f}})
                .Track("pos_y", {{0, y + 30}, {10, y}}).Set("scale_x", m[4] == 'n' ? 1.08f : 1).Set("scale_y", m[4] == 'n' ? 1.08f : 1);
        for (const char* m : {"out_on", "out_off"})
            Anim(s, m, 8).Cast("tmb_root").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 30}});
        Anim(s, "loop", 60, true).Cast("tmb_root").Set("color_a", 1).Set("pos_y", y);
    }
    const float arrowX = x0 - static_cast<float>(kThumbW) / 2 - 40;
    s << "  layer greeting_tmb_arrow\n    cast tmb_arrow image pos " << F(arrowX) << " " << F(y)
      << " size 48 48 cell arrows 1\n";
    InOut(s, "tmb_arrow", arrowX, y, -30, 0);
}

// Textures every standby project draws with, after the slots the screens replace.
std::string SharedTextures() {
    std::ostringstream s;
    s << Panel("glow", "ffffff40", "ffffffff") << Panel("window", "16223cff", "6a8ad0a0")
      << Panel("accent", "3a6fd6ff", "ffffff60") << Panel("button", "2a4a8cff", "9ab8ffc0")
      << Panel("shade", "000000a0", "00000000") << Panel("rim", "ffffff00", "ffffffff")
      << Panel("balloon", "ffffffff", "ffffffff") << Panel("band", "ffffffff", "ffffffff");
    s << "texture tail size 64 32\npaint tri 8 0 56 0 32 30 ffffffff\ncrop 0 0 1 1\n";
    s << "texture arrows size 128 64\npaint tri 52 4 52 60 8 32 ffffffff\npaint tri 76 4 76 60 120 32 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    return s.str();
}

// ---- painted images ----

constexpr int kCellW = 320, kCellH = 64;
// Caption cells: wide enough for the longest caption. The members' cards take the same words from
// cells of their own, as wide as their short captions need, drawn at 200 x 40 (the text about
// 25 px high, as the values beside them).
constexpr int kCapW = 480, kCardCapW = 320;
constexpr const char* kCardCaption = " size 200 40 color a8c0f0ff";

std::string CellsDecl(const std::string& name, int cells, int cols, int w, int h) {
    const int rows = (cells + cols - 1) / cols;
    std::ostringstream s;
    s << "texture " << name << " size " << cols * w << " " << rows * h << "\n";
    for (int i = 0; i < cells; ++i)
        s << "crop_px " << (i % cols) * w << " " << (i / cols) * h << " " << (i % cols) * w + w << " " << (i / cols) * h + h
          << "\n";
    return s.str();
}

// A text height at most `height` at which the word fits in `width` pixels.
float StandbyFitHeight(const std::string& word, float height, float width) {
    const float w = art::FontTextWidth(word, height);
    return w > width ? height * width / w : height;
}

std::vector<uint8_t> WordsImage(const std::vector<std::string>& words, int cols, int w, int h, float height,
                                uint32_t colour = 0xffffff) {
    const int cells = static_cast<int>(words.size());
    const int rows = (cells + cols - 1) / cols;
    art::Canvas c(cols * w, rows * h);
    for (int i = 0; i < cells; ++i) {
        const std::string& word = words[static_cast<size_t>(i)];
        art::FontText(c, word, static_cast<float>((i % cols) * w + w / 2), static_cast<float>((i / cols) * h + h / 2),
                      StandbyFitHeight(word, height, static_cast<float>(w - 12)), art::Hex(colour), 1, 2,
                      art::Hex(0x102040));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

std::vector<uint8_t> CharaImage() {
    art::Canvas c(128 * 6, 128 * 4);
    for (int i = 0; i < 24; ++i)
        gumo::assetgen::chara::PaintPortrait(c, i, static_cast<float>((i % 6) * 128), static_cast<float>((i / 6) * 128), 128);
    return art::ToDds(c, art::Encoding::kRgba);
}

std::vector<uint8_t> SignalImage() {
    art::Canvas c(4 * 72, 56);
    for (int level = 0; level < 4; ++level) {
        for (int bar = 0; bar < 4; ++bar) {
            const float x = static_cast<float>(level * 72 + 8 + bar * 15), top = static_cast<float>(44 - bar * 10);
            c.Fill(art::RoundRect(x, top, x + 11, 50, 2), bar <= level ? art::Hex(0xffffff) : art::Hex(0xffffff, 0.25f), x - 1,
                   top - 1, x + 12, 51);
        }
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

std::vector<uint8_t> BadgeImage() {
    art::Canvas c(6 * 96, 96);
    const uint32_t colours[6] = {0xcd7f32, 0xc0c0c0, 0xffd700, 0x7fd4ff, 0xff6fd0, 0xffffff};
    for (int i = 0; i < 6; ++i) {
        const float cx = static_cast<float>(i * 96 + 48);
        c.Fill(art::Star(cx, 48, 44, 20, 5), art::Hex(colours[i]), cx - 48, 0, cx + 48, 96);
        c.Fill(art::Ring(art::Star(cx, 48, 44, 20, 5), 3), art::Hex(0x203050), cx - 48, 0, cx + 48, 96);
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

std::vector<uint8_t> StampImage(const StandbyWords& words) {
    art::Canvas c(200, 84);
    c.Fill(art::RoundRect(4, 4, 196, 80, 18), art::Hex(0x2fbf5a), 0, 0, 200, 84);
    c.Fill(art::Ring(art::RoundRect(4, 4, 196, 80, 18), 4), art::Hex(0xffffff), 0, 0, 200, 84);
    const std::string& ready = words.Word("standby.ready");
    art::FontText(c, ready, 100, 42, StandbyFitHeight(ready, 52, 172), art::Hex(0xffffff), 1, 2, art::Hex(0x105020));
    return art::ToDds(c, art::Encoding::kRgba);
}

// A greeting picture: a white card with the words and a little emblem in the greeting's hue.
art::Canvas GreetingCanvas(const StandbyWords& words, int number, int w, int h) {
    art::Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const art::Rgba hue = art::Hsv(static_cast<float>(number) / 15.0f, 0.55f, 0.95f);
    c.VerticalGradient(0, 0, fw, fh, art::Shade(hue, 1.6f), art::Shade(hue, 1.15f));
    const float r = fh * 0.16f;
    c.Fill(art::Circle(fw * 0.5f, fh * 0.3f, r), hue, 0, 0, fw, fh);
    c.Fill(art::Ring(art::Circle(fw * 0.5f, fh * 0.3f, r), fh * 0.02f), art::Hex(0xffffff), 0, 0, fw, fh);
    const std::string& word = words.List("standby.greetings", kGreetingWordCount)[static_cast<size_t>(number)];
    art::FontText(c, word, fw * 0.5f, fh * 0.7f, StandbyFitHeight(word, fh * 0.2f, fw * 0.92f), art::Hex(0xffffff), 1,
                  fh * 0.02f, art::Shade(hue, 0.45f));
    return c;
}

// The words split into two lines: at the space nearest the middle, or (words without spaces, as
// Japanese) between the characters nearest the middle. Empty second line when there is no place.
std::pair<std::string, std::string> SplitInTwoLines(const std::string& word) {
    std::vector<size_t> starts;  // byte offsets of the code points
    for (size_t i = 0; i < word.size(); ++i)
        if ((static_cast<unsigned char>(word[i]) & 0xc0) != 0x80) starts.push_back(i);
    if (starts.size() < 2) return {word, ""};
    const size_t middle = starts.size() / 2;
    size_t best = std::string::npos, bestDistance = SIZE_MAX;
    for (size_t k = 1; k < starts.size(); ++k)
        if (word[starts[k]] == ' ') {
            const size_t distance = k > middle ? k - middle : middle - k;
            if (distance < bestDistance) best = k, bestDistance = distance;
        }
    if (best != std::string::npos) return {word.substr(0, starts[best]), word.substr(starts[best] + 1)};
    // Japanese breaks between any two characters, but a line does not start with a closing mark.
    size_t at = middle;
    const auto closing = [&](size_t k) {
        const std::string rest = word.substr(starts[k]);
        for (const char* mark : {"！", "？", "、", "。", "ー", "っ", "ゃ", "ゅ", "ょ", "ッ", "ャ", "ュ", "ョ", "!", "?"})
            if (rest.rfind(mark, 0) == 0) return true;
        return false;
    };
    while (at > 1 && closing(at)) --at;
    return {word.substr(0, starts[at]), word.substr(starts[at])};
}

// A greeting thumbnail: the words alone on the greeting's hue, as large as the card allows, on two
// lines when that makes them larger. The thumbnails are small on the screen, and their words must
// still read at half the full picture's size.
art::Canvas ThumbnailCanvas(const StandbyWords& words, int number, int w, int h) {
    art::Canvas c(w, h);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const art::Rgba hue = art::Hsv(static_cast<float>(number) / 15.0f, 0.55f, 0.95f);
    c.VerticalGradient(0, 0, fw, fh, art::Shade(hue, 1.25f), art::Shade(hue, 0.8f));
    const std::string& word = words.List("standby.greetings", kGreetingWordCount)[static_cast<size_t>(number)];
    const float width = fw * 0.92f;
    const float oneLine = StandbyFitHeight(word, fh * 0.46f, width);
    const auto [first, second] = SplitInTwoLines(word);
    const float twoLines =
        second.empty() ? 0.0f : std::min(StandbyFitHeight(first, fh * 0.4f, width), StandbyFitHeight(second, fh * 0.4f, width));
    const art::Rgba outline = art::Shade(hue, 0.35f);
    if (oneLine >= twoLines) {
        art::FontText(c, word, fw * 0.5f, fh * 0.5f, oneLine, art::Hex(0xffffff), 1, fh * 0.03f, outline);
    } else {
        art::FontText(c, first, fw * 0.5f, fh * 0.5f - twoLines * 0.55f, twoLines, art::Hex(0xffffff), 1, fh * 0.03f, outline);
        art::FontText(c, second, fw * 0.5f, fh * 0.5f + twoLines * 0.55f, twoLines, art::Hex(0xffffff), 1, fh * 0.03f,
                      outline);
    }
    return c;
}

// The league ranks 1..15 (group 2 of a league name table) at index r - 1.
bool ReadStandbyLeagueRanks(GenContext& ctx, const std::string& source, std::vector<std::string>* out) {
    std::string text, err;
    std::vector<std::vector<std::u16string>> groups;
    if (!ctx.ReadSource(source, &text) || !gumo::message::ParseMessageSource(text, &groups, &err) || groups.size() < 3 ||
        groups[2].size() != 15) {
        ctx.Error(source + ": no 15 league ranks in group 2 " + err);
        return false;
    }
    out->clear();
    for (const auto& n : groups[2]) out->push_back(gumo::EncodeUtf8(n));
    return true;
}

// Notice cells: cell c = league rank 15 - c.
std::vector<std::string> NoticeRankNames(const StandbyWords& words) {
    std::vector<std::string> names;
    for (int cell = 0; cell < 15; ++cell) names.push_back(words.leagueRanks[static_cast<size_t>(14 - cell)]);
    return names;
}

// ---- the league waiting room ----

// The league room's captions: word c of "standby.league_captions" is cell c.
constexpr size_t kStandbyCaptionCells = 12;

// One member's panels of the league room: side s (0 left, 1 right).
void LeagueMember(std::ostringstream& s, int side) {
    const std::string p = side == 0 ? "1p" : "2p";
    const float x = side == 0 ? 500.0f : 1420.0f, y = 470;
    const float dx = side == 0 ? -120.0f : 120.0f;
    const std::string colour = side == 0 ? "0e93cbff" : "eb2e66ff";
    s << "  layer machiuke_panel_" << p << "\n    cast panel_root pos " << F(x) << " " << F(y) << "\n";
    s << Slice("panel_body", "window", "parent panel_root size 720 500");
    s << Slice("panel_band", "band", "parent panel_root pos 0 -222 size 700 40 color " + colour);
    InOut(s, "panel_root", x, y, dx, 0);
    s << "  layer machiuke_chara_" << p << "\n    cast chara_root pos " << F(x - 210) << " " << F(y - 60) << "\n";
    s << "    cast " << p << "_chara image parent chara_root size 240 240";
    for (int i = 0; i < 24; ++i) s << " cell chara " << i;
    s << "\n";
    s << "    cast " << p << "_logo image parent chara_root pos 0 150 size 200 40 cell card_captions 10 cell card_captions 11\n";
    InOut(s, "chara_root", x - 210, y - 60, dx, 0);
    s << "  layer machiuke_info_" << p << "\n    cast info_root pos " << F(x + 120) << " " << F(y) << "\n";
    s << Anchor("machiuke_" + p + "_sysfont1", "parent info_root pos -100 -222 size 640 40 color ffffffff", 1);
    const int caption[6] = {2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 6; ++i) {
        const float ry = -140.0f + static_cast<float>(i) * 56.0f;
        s << Label("caption_" + std::to_string(i), "parent info_root pos -100 " + F(ry) + kCardCaption, "card_captions",
                   caption[i]);
        s << Anchor("machiuke_" + p + "_sysfont" + std::to_string(i + 2),
                    "parent info_root pos 110 " + F(ry) + " size 240 44 color ffffffff", 0);
    }
    s << Pos("pos_kettei_" + p, "info_root", -330, 150);
    s << Pos("pos_latency_icon", "info_root", 200, 200);
    InOut(s, "info_root", x + 120, y, dx, 0);
}

// The waiting rooms' backdrop: the menus' sky darkened behind the panels, down to the menu frame's
// footer (y 1000), whose key hints stand in front of it at full brightness.
std::string Backdrop() {
    return "  layer backdrop\n    cast backdrop_image image pos 960 500 size 1920 1000 cell white 0 color 0a1430b0\n";
}

std::string LeagueText() {
    std::ostringstream s;
    s << "project default_scene standby_puzzleleague\n";
    // Textures 6..10 are replaced by the screen (balloons of members 0 and 1, three thumbnails).
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n"
      << CellsDecl("captions", 12, 2, kCapW, kCellH) << CellsDecl("rules", 2, 2, kRuleW, kRuleH)
      << CellsDecl("button_labels", 3, 3, kCellW, kCellH) << CellsDecl("digits", 10, 10, 64, 90)
      << CellsDecl("notice_ranks", 15, 3, kCellW, kCellH);
    s << "texture greeting_01_bc3 size 8 8\ncrop 0 0 1 1\ntexture greeting_02_bc3 size 8 8\ncrop 0 0 1 1\n";
    for (int k = 1; k <= 3; ++k) s << "texture tmb_" << k << " size 8 8\ncrop 0 0 1 1\n";
    s << SharedTextures() << CellsDecl("chara", 24, 6, 128, 128) << CellsDecl("signal", 4, 4, 72, 56)
      << CellsDecl("badges", 6, 6, 96, 96) << "texture stamps size 200 84\ncrop 0 0 1 1\n"
      << CellsDecl("notices", 2, 1, 640, 80) << CellsDecl("card_captions", 12, 2, kCardCapW, kCellH);
    s << "scene standby_puzzleleague size 1920 1080\n";
    s << Backdrop();
    IndexLayer(s, "index_machiuke", 1);
    LeagueMember(s, 0);
    LeagueMember(s, 1);
    s << "  layer vs_panel\n    cast vs_root pos 960 440\n";
    s << "    cast vs_disc image parent vs_root size 150 150 cell badges 5 color ffd84aff\n";
    s << "    cast vs_text image parent vs_root size 150 64 cell captions 8 display 0\n";
    InOut(s, "vs_root", 960, 440, 0, -40);
    s << "  layer sankauketuke\n    cast wait_root pos 1420 470\n";
    s << Slice("wait_body", "shade", "parent wait_root size 720 500");
    s << Label("wait_text", "parent wait_root size 600 80", "captions", 8);
    InOut(s, "wait_root", 1420, 470, 120, 0);
    BalloonLayer(s, "greeting_1p", "greeting_frame_1p", "greeting_01_bc3", 500, 330, 400, 240);
    BalloonLayer(s, "greeting_2p", "greeting_frame_2p", "greeting_02_bc3", 1420, 330, 400, 240);
    TopMarkLayer(s, "league_comp_1p", 820, 260);
    TopMarkLayer(s, "league_comp_2p", 1740, 260);
    for (int side = 0; side < 2; ++side) {
        const std::string p = side == 0 ? "1p" : "2p";
        const float x = side == 0 ? 500.0f : 1420.0f;
        s << "  layer syoukaku_koukaku_" << p << " hidden\n    cast notice_root pos " << F(x) << " 470\n";
        s << Slice("notice_body", "accent", "parent notice_root size 700 260");
        s << "    cast notice_title image parent notice_root pos 0 -80 size 640 80 cell notices 0 cell notices 1\n";
        s << "    cast league_rank1_" << p << " image parent notice_root pos -170 40 size 300 60";
        for (int i = 0; i < 15; ++i) s << " cell notice_ranks " << i;
        s << "\n    cast notice_arrow image parent notice_root pos 0 40 size 48 48 cell arrows 1\n";
        s << "    cast league_rank0_" << p << " image parent notice_root pos 170 40 size 300 60";
        for (int i = 0; i < 15; ++i) s << " cell notice_ranks " << i;
        s << "\n";
        for (const char* m : {"in_syoukaku", "in_koukaku"})
            Anim(s, m, 12).Cast("notice_root").Track("scale_y", {{0, 0}, {12, 1}}).Set("color_a", 1).Cast("notice_title").Set(
                "cell", m[3] == 's' ? 0.0f : 1.0f);
        for (const char* m : {"out_syoukaku", "out_koukaku"})
            Anim(s, m, 8).Cast("notice_root").Track("color_a", {{0, 1}, {8, 0}});
    }
    TimeLayer(s, 960, 660);
    // The buttons stand over the areas a pointer presses them by (Greeting x 568-945, Ready
    // 972-1346), right of the greeting thumbnails.
    ButtonAnchors(s, "pos_button_2", {"pos_button2_0", "pos_button2_1"}, 854, {756, 1159});
    ThumbnailLayers(s, kThumbX0, 800);
    ButtonLayer(s, 3);
    MarkLayer(s);
    LatencyLayer(s, 2);
    return s.str();
}

NamedImages LeagueImages(const StandbyWords& words) {
    return {{"captions", WordsImage(words.List("standby.league_captions", kStandbyCaptionCells), 2, kCapW, kCellH, 40)},
            {"card_captions", WordsImage(words.List("standby.league_captions", kStandbyCaptionCells), 2, kCardCapW, kCellH, 40)},
            {"rules", WordsImage(words.List("station.rules", 2), 2, kRuleW, kRuleH, 64, 0xffe070)},
            {"button_labels", WordsImage(words.List("standby.league_buttons", 3), 3, kCellW, kCellH, 44)},
            {"digits", WordsImage({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 10, 64, 90, 80)},
            {"notice_ranks", WordsImage(NoticeRankNames(words), 3, kCellW, kCellH, 38)},
            {"chara", CharaImage()},
            {"signal", SignalImage()},
            {"badges", BadgeImage()},
            {"stamps", StampImage(words)},
            {"notices", WordsImage(words.List("standby.notices", 2), 1, 640, 80, 56, 0xffe070)}};
}

// ---- the room waiting room ----

// The room's captions: word c of "standby.club_captions" is cell c.

// One member panel of the room: the two-member scene's three layers, or one "machiuke_Np".
void ClubMember2(std::ostringstream& s, int m) {
    const std::string p = std::to_string(m + 1) + "p";
    const float x = m == 0 ? 500.0f : 1420.0f, y = 470, dx = m == 0 ? -120.0f : 120.0f;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06xff", kMemberColours[m]);
    s << "  layer machiuke_panel_" << p << "\n    cast panel_root pos " << F(x) << " " << F(y) << "\n";
    s << Slice("panel_body", "window", "parent panel_root size 720 500");
    s << Slice("panel_band", "band", std::string("parent panel_root pos 0 -222 size 700 40 color ") + colour);
    InOut(s, "panel_root", x, y, dx, 0);
    s << "  layer machiuke_chara_" << p << "\n    cast chara_root pos " << F(x - 210) << " " << F(y - 40) << "\n";
    s << "    cast " << p << "_chara image parent chara_root size 240 240";
    for (int i = 0; i < 24; ++i) s << " cell chara " << i;
    s << "\n    cast " << p << "_logo image parent chara_root pos 0 150 size 200 40 cell card_captions 10 cell card_captions 11\n";
    s << Pos("pos_kettei_" + p, "chara_root", 0, 110);
    InOut(s, "chara_root", x - 210, y - 40, dx, 0);
    s << "  layer machiuke_info_" << p << "\n    cast info_root pos " << F(x + 120) << " " << F(y) << "\n";
    s << Anchor("machiuke_" + p + "_sysfont1", "parent info_root pos -100 -222 size 640 40 color ffffffff", 1);
    const int captions[3] = {2, 5, 3};
    const int fonts[3] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        const float ry = -110.0f + static_cast<float>(i) * 70.0f;
        s << Label("caption_" + std::to_string(i), "parent info_root pos -100 " + F(ry) + kCardCaption, "card_captions",
                   captions[i]);
        s << Anchor("machiuke_" + p + "_sysfont" + std::to_string(fonts[i]),
                    "parent info_root pos 110 " + F(ry) + " size 240 44 color ffffffff", 0);
    }
    s << Pos("pos_latency_icon", "info_root", 200, 170);
    InOut(s, "info_root", x + 120, y, dx, 0);
}

// The four-member room's panels sit inside the menu frame's white box (x 80..1840): 400 wide,
// 40 apart, 20 in from its edges.
constexpr float kClub4FirstX = 300, kClub4Step = 440, kClub4W = 400;
float Club4X(int m) { return kClub4FirstX + static_cast<float>(m) * kClub4Step; }

void ClubMember4(std::ostringstream& s, int m) {
    const std::string p = std::to_string(m + 1) + "p";
    const float x = Club4X(m), y = 450;
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06xff", kMemberColours[m]);
    s << "  layer machiuke_" << p << "\n    cast member_root pos " << F(x) << " " << F(y) << "\n";
    s << Slice("member_body", "window", "parent member_root size " + F(kClub4W) + " 540");
    s << Slice("member_band", "band", "parent member_root pos 0 -245 size " + F(kClub4W - 20) + " 34 color " + colour);
    s << "    cast " << p << "_chara image parent member_root pos 0 -110 size 200 200";
    for (int i = 0; i < 24; ++i) s << " cell chara " << i;
    s << "\n    cast " << p << "_logo image parent member_root pos 0 10 size 200 40 cell card_captions 10 cell card_captions 11\n";
    s << Anchor("machiuke_" + p + "_sysfont1", "parent member_root pos 0 -245 size 370 34 color ffffffff", 1);
    const int captions[3] = {2, 5, 3};
    const int fonts[3] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        const float ry = 70.0f + static_cast<float>(i) * 52.0f;
        s << Label("caption_" + std::to_string(i), "parent member_root pos -100 " + F(ry) + kCardCaption, "card_captions",
                   captions[i]);
        s << Anchor("machiuke_" + p + "_sysfont" + std::to_string(fonts[i]),
                    "parent member_root pos 85 " + F(ry) + " size 190 40 color ffffffff", 0);
    }
    s << Pos("pos_kettei_" + p, "member_root", 0, -20);
    s << Pos("pos_latency_icon", "member_root", 150, 235);
    InOut(s, "member_root", x, y, 0, 60);
}

std::string ClubText(bool four) {
    std::ostringstream s;
    const std::string scene = four ? "standby_club_4p" : "standby_club_2p";
    s << "project default_scene " << scene << "\n";
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n"
      << CellsDecl("captions", 12, 2, kCapW, kCellH) << CellsDecl("rules", 2, 2, kRuleW, kRuleH)
      << CellsDecl("button_labels", 4, 4, kCellW, kCellH) << CellsDecl("digits", 10, 10, 64, 90);
    for (int m = 1; m <= 4; ++m) s << "texture greeting_0" << m << "_bc3 size 8 8\ncrop 0 0 1 1\n";
    for (int k = 1; k <= 3; ++k) s << "texture tmb_" << k << " size 8 8\ncrop 0 0 1 1\n";
    s << SharedTextures() << CellsDecl("chara", 24, 6, 128, 128) << CellsDecl("signal", 4, 4, 72, 56)
      << CellsDecl("badges", 6, 6, 96, 96) << "texture stamps size 200 84\ncrop 0 0 1 1\n"
      << "texture club size 64 64\npaint disc 32 32 28 ffffffff\ncrop 0 0 1 1\n"
      << CellsDecl("card_captions", 12, 2, kCardCapW, kCellH);
    s << "scene " << scene << " size 1920 1080\n";
    s << Backdrop();
    IndexLayer(s, "index_room", 1);
    const int members = four ? 4 : 2;
    for (int m = 0; m < members; ++m) four ? ClubMember4(s, m) : ClubMember2(s, m);
    for (int m = 0; m < 4; ++m) {
        const std::string p = std::to_string(m + 1) + "p";
        const float x = four ? Club4X(m) : (m == 0 ? 500.0f : 1420.0f);
        const float by = four ? 250.0f : 330.0f;
        BalloonLayer(s, "greeting_" + p, "greeting_frame_" + p, "greeting_0" + std::to_string(m + 1) + "_bc3", x, by,
                     four ? 360.0f : 400.0f, four ? 216.0f : 240.0f);
        TopMarkLayer(s, "league_comp_" + p, x + (four ? 150.0f : 320.0f), four ? 200.0f : 260.0f);
    }
    s << "  layer vs_panel\n    cast vs_root pos 960 " << (four ? 800 : 440) << "\n";
    s << "    cast vs_disc image parent vs_root size 150 150 cell badges 5 color ffd84aff" << (four ? " hidden" : "") << "\n";
    InOut(s, "vs_root", 960, four ? 800.0f : 440.0f, 0, -40);
    if (four) {
        s << "  layer 3p_vs\n    cast vs3_root pos " << F(Club4X(3)) << " 450\n";
        s << Slice("vs3_body", "shade", "parent vs3_root size " + F(kClub4W) + " 540");
        InOut(s, "vs3_root", Club4X(3), 450, 0, 60);
        s << "  layer pos_sankauketuke\n    cast sign_anchor_root pos 0 0\n";
        for (int m = 1; m < 4; ++m)
            s << Pos("pos_sankauketuke_" + std::to_string(m + 1) + "p", "sign_anchor_root", Club4X(m), 450);
    }
    s << "  layer sankauketuke\n    cast wait_root pos " << F(four ? Club4X(1) : 1420) << " " << (four ? 450 : 470) << "\n";
    s << Slice("wait_body", "shade", "parent wait_root size " + (four ? F(kClub4W) + " 540" : std::string("720 500")));
    s << Label("wait_text", "parent wait_root pos 0 110 size 420 56", "captions", 8);
    s << "    cast mark_club image pos 2000 0 size 90 90 cell club 0 color 6a8ad0ff\n";
    // The club mark is placed in world positions (not under the root), so it fades by itself.
    Anim(s, "in", 10).Cast("wait_root").Track("color_a", {{0, 0}, {10, 1}}).Cast("mark_club").Track("color_a", {{0, 0}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("wait_root").Set("color_a", 1).Cast("mark_club").Set("color_a", 1).Track("rot", {{0, 0}, {60, 360}});
    Anim(s, "out", 10).Cast("wait_root").Track("color_a", {{0, 1}, {10, 0}}).Cast("mark_club").Track("color_a", {{0, 1}, {10, 0}});
    TimeLayer(s, 960, 660);
    if (four) {
        ButtonAnchors(s, "pos_button_2", {"pos_button_0", "pos_button_1"}, 851, {759, 1162});
        ButtonAnchors(s, "pos_button_3", {"pos_button_0", "pos_button_1", "pos_button_2"}, 855, {548, 949, 1356});
    } else {
        ButtonAnchors(s, "pos_button_2", {"pos_button2_0", "pos_button2_1"}, 851, {759, 1162});
        ButtonAnchors(s, "pos_button_3", {"pos_button3_0", "pos_button3_1", "pos_button3_2"}, 855, {548, 949, 1356});
    }
    ThumbnailLayers(s, kThumbX0, 800);
    ButtonLayer(s, 4);
    MarkLayer(s);
    LatencyLayer(s, 4);
    return s.str();
}

NamedImages ClubImages(const StandbyWords& words) {
    return {{"captions", WordsImage(words.List("standby.club_captions", kStandbyCaptionCells), 2, kCapW, kCellH, 40)},
            {"card_captions", WordsImage(words.List("standby.club_captions", kStandbyCaptionCells), 2, kCardCapW, kCellH, 40)},
            {"rules", WordsImage(words.List("station.rules", 2), 2, kRuleW, kRuleH, 64, 0xffe070)},
            {"button_labels", WordsImage(words.List("standby.club_buttons", 4), 4, kCellW, kCellH, 44)},
            {"digits", WordsImage({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 10, 64, 90, 80)},
            {"chara", CharaImage()},
            {"signal", SignalImage()},
            {"badges", BadgeImage()},
            {"stamps", StampImage(words)}};
}

// ---- the greeting picker ----

std::string PickerText() {
    std::ostringstream s;
    s << "project default_scene standby_greeting\n";
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n" << SharedTextures()
      << CellsDecl("greetings", 15, 5, 240, 180) << CellsDecl("captions", 1, 1, 640, 64);
    s << "scene standby_greeting size 1920 1080\n";
    s << "  layer window_popup_bg initial out\n    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102878\n";
    s << "    cast frame pos 960 460\n" << Slice("window", "window", "parent frame size 1440 760");
    s << "    cast title image parent frame pos 0 -330 size 640 64 cell captions 0\n";
    Anim(s, "in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Cast("shade").Track("color_a", {{0, 0}, {10, 0.47f}});
    Anim(s, "loop", 60, true).Cast("frame").Set("color_a", 1).Cast("shade").Set("color_a", 0.47f);
    Anim(s, "out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Cast("shade").Track("color_a", {{0, 0.47f}, {8, 0}});
    s << "  layer time\n    cast time_root pos 2000 0\n";
    s << "  layer greeting_list_pos\n    cast list_root pos 0 0\n";
    for (int i = 0; i < 15; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "pos_greeting%02d", i);
        s << Pos(name, "list_root", 446.0f + static_cast<float>(i % 5) * 257.0f, 330.0f + static_cast<float>(i / 5) * 214.0f);
    }
    for (const char* m : {"in", "out"})
        Anim(s, m, 10).Cast("list_root").Track("pos_y", {{0, m[0] == 'i' ? 40.0f : 0.0f}, {10, m[0] == 'i' ? 0.0f : 40.0f}});
    Anim(s, "loop", 60, true).Cast("list_root").Set("pos_y", 0);
    s << "  layer greeting_icon\n    cast null_greeting_icon image pos 2000 0 size 240 180\n";
    s << "    cast icon_glow slice 3 3 parent null_greeting_icon size 252 192 color ffd84aff display 0" << SliceCells("glow", 24);
    s << "    cast icon image parent null_greeting_icon size 224 168";
    for (int i = 0; i < 15; ++i) s << " cell greetings " << i;
    s << "\n    cast icon1 image parent null_greeting_icon size 224 168 color ffffff00";
    for (int i = 0; i < 15; ++i) s << " cell greetings " << i;
    s << "\n";
    Anim(s, "on", 6).Cast("null_greeting_icon").Track("scale_x", {{0, 1}, {6, 1.08f}}).Track("scale_y", {{0, 1}, {6, 1.08f}})
        .Cast("icon_glow").Set("display", 1);
    Anim(s, "off", 6).Cast("null_greeting_icon").Track("scale_x", {{0, 1.08f}, {6, 1}}).Track("scale_y", {{0, 1.08f}, {6, 1}})
        .Cast("icon_glow").Set("display", 0);
    Anim(s, "press", 12).Cast("null_greeting_icon").Track("scale_x", {{0, 1.08f}, {4, 0.9f}, {12, 1.08f}}).Track(
        "scale_y", {{0, 1.08f}, {4, 0.9f}, {12, 1.08f}});
    return s.str();
}

NamedImages PickerImages(const StandbyWords& words) {
    art::Canvas sheet(5 * 240, 3 * 180);
    for (int i = 0; i < 15; ++i) {
        art::Canvas one = GreetingCanvas(words, i, 240, 180);
        sheet.Blit(one, 0, 0, 240, 180, (i % 5) * 240, (i / 5) * 180);
    }
    return {{"greetings", art::ToDds(sheet, art::Encoding::kRgba)},
            {"captions", WordsImage({words.Word("standby.picker_title")}, 1, 640, 64, 46)}};
}

// A loose picture: in Japanese under its own name, in English under the "_en" name.
bool WriteStandbyPicture(GenContext& ctx, const std::string& path, const StandbyWords& words, art::Canvas& c) {
    return ctx.WriteFile(words.english ? gumo::assetgen::EnglishArchivePath(path) : path,
                         art::ToDds(c, art::Encoding::kBc3));
}

bool WriteGreetingFiles(GenContext& ctx, const StandbyWords& words) {
    for (int number = 0; number < 15; ++number) {
        art::Canvas c = GreetingCanvas(words, number, 400, 240);
        char path[64];
        std::snprintf(path, sizeof path, "internet/greeting/pack_def/greeting_%02d_bc3.dat", FileNumber(kPictureOrder[number]));
        if (!WriteStandbyPicture(ctx, path, words, c)) return false;
    }
    for (int position = 0; position < 9; ++position) {
        art::Canvas c = ThumbnailCanvas(words, position, kThumbW, kThumbH);
        char path[72];
        std::snprintf(path, sizeof path, "internet/greeting_tmb/pack_def/greeting_tmb_%02d_bc3.dat", FileNumber(position));
        if (!WriteStandbyPicture(ctx, path, words, c)) return false;
    }
    return true;
}

bool WriteStandbyArchives(GenContext& ctx) {
    const gumo::assetgen::PaintedWords* painted = gumo::assetgen::PaintedWords::Load(ctx);
    if (painted == nullptr) return false;
    StandbyWords ja, en;
    ja.words = en.words = painted;
    en.english = true;
    if (!ReadStandbyLeagueRanks(ctx, "text/league_names_ja.txt", &ja.leagueRanks) ||
        !ReadStandbyLeagueRanks(ctx, "text/league_names.txt", &en.leagueRanks))
        return false;
    using gumo::assetgen::WriteUiArchiveInLanguages;
    const bool ok =
        WriteGreetingFiles(ctx, ja) && WriteGreetingFiles(ctx, en) &&
        WriteUiArchiveInLanguages(ctx, "internet/standby_puzzleleague.narc", LeagueText(), LeagueImages(ja), LeagueText(),
                                  LeagueImages(en)) &&
        WriteUiArchiveInLanguages(ctx, "internet/standby_club_2p.narc", ClubText(false), ClubImages(ja), ClubText(false),
                                  ClubImages(en)) &&
        WriteUiArchiveInLanguages(ctx, "internet/standby_club_4p.narc", ClubText(true), ClubImages(ja), ClubText(true),
                                  ClubImages(en)) &&
        WriteUiArchiveInLanguages(ctx, "internet/standby_greeting.narc", PickerText(), PickerImages(ja), PickerText(),
                                  PickerImages(en)) &&
        WriteUiArchiveInLanguages(ctx, "menu/multi_standby_greeting.narc", PickerText(), PickerImages(ja), PickerText(),
                                  PickerImages(en));
    return ok && painted->Check(ctx);
}

gumo::assetgen::GenStepRegistrar step("standby_ui", 336, &WriteStandbyArchives);

}  // namespace gen_standby_ui

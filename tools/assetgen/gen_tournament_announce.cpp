// Generation step "tournament_announce": the announcement of a tournament match,
// "tournament/entry_controller.narc" in Japanese and "tournament/entry_controller_en.narc" in
// English (the localised lookup picks one), scene "entry_controller", drawn by
// menus/tournament/bracket_view.cpp. Every word on it is painted from the tournament table of the
// archive's language (assets/text/tournament_ja.txt, tournament.txt):
// - layer "entry_controller": the dimmed backdrop and the window; "text_title" (cells: first-round
//   match, semi-final, final, third place = messages 10, 9, 8, 11), "text_title_num" (cell n the
//   match number n + 1, standing where the title's circle is), the versus mark, the prompt text
//   cast "sysfont1" with its box "null_text"; motions "in", "loop", "out", the kinds "typ_normal",
//   "typ_semi", "typ_final", "typ_third" and the language's pose ("pos_ja" / "pos_en") that puts
//   the number into the gap of that language's titles;
// - layers "chara_1", "chara_2": the announced picture (textures "dummy_chara_tex_L_01" / "_02",
//   replaced by the view), the label "pattern_icon1" / "pattern_icon2" (cells of
//   AnnounceLabelCell: "○P" and "CPU ○" of messages 15 and 14 on the entrant's colour), the name and
//   device text casts, the claimed controller "img_controller_icon" (cell 0 a pad, 1 the keyboard)
//   with its check mark; motions "loop_entry" (at rest), "loop" (waiting for a claim), "in_mark",
//   "out_mark".
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "menus/tournament/bracket_pictures.h"
#include "src/system/core/text.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
namespace art = gumo::assetgen::art;

// The messages of the tournament table the announcement paints.
constexpr size_t kAnnMsgFinal = 8, kAnnMsgSemi = 9, kAnnMsgFirst = 10, kAnnMsgThird = 11, kAnnMsgCpu = 14,
                 kAnnMsgPerson = 15;
const std::string kAnnCircle = "\xE2\x97\x8B";  // U+25CB, the place of a number

// Title cells: 1024 x 96 each, the text 60 pixels tall.
constexpr int kAnnTitleW = 1024, kAnnTitleH = 96;
constexpr float kAnnTitleText = 60;
constexpr float kAnnTitleY = -292;  // the title's place in the window
// Label cells: 256 x 64, four to a row.
constexpr int kAnnLabelW = 256, kAnnLabelH = 64;
// Digit cells of the match number: 64 x 96.
constexpr int kAnnDigitW = 64;

struct AnnounceWords {
    std::string titles[gumo::tournament::kAnnounceTitleCells];  // by AnnounceTitleCell, UTF-8
    std::string cpu, person;                                    // with their circles
    std::string chars;                                          // the characters of the table
};

bool ReadAnnounceWords(GenContext& ctx, const std::string& source, AnnounceWords* out) {
    std::string text, error;
    std::vector<std::vector<std::u16string>> groups;
    if (!ctx.ReadSource(source, &text) || !gumo::message::ParseMessageSource(text, &groups, &error)) {
        ctx.Error(source + ": " + error);
        return false;
    }
    if (groups.empty() || groups[0].size() <= kAnnMsgPerson) {
        ctx.Error(source + ": the announcement needs messages 8-15 of group 0");
        return false;
    }
    const auto& g = groups[0];
    out->titles[gumo::tournament::kTitleFirstRound] = gumo::EncodeUtf8(g[kAnnMsgFirst]);
    out->titles[gumo::tournament::kTitleSemiFinal] = gumo::EncodeUtf8(g[kAnnMsgSemi]);
    out->titles[gumo::tournament::kTitleFinal] = gumo::EncodeUtf8(g[kAnnMsgFinal]);
    out->titles[gumo::tournament::kTitleThirdPlace] = gumo::EncodeUtf8(g[kAnnMsgThird]);
    out->cpu = gumo::EncodeUtf8(g[kAnnMsgCpu]);
    out->person = gumo::EncodeUtf8(g[kAnnMsgPerson]);
    // The text casts (names, device, prompt) draw ASCII, every character of the table and those
    // of the entrants' name formats (the system's CPU and numbered-person names).
    const std::string names = gumo::assetgen::SystemNameFormats(ctx);
    std::u16string nameChars;
    if (names.empty() || !gumo::DecodeUtf8(names, &nameChars)) return false;
    for (char c = 33; c < 127; ++c) out->chars += c;
    std::set<char16_t> seen;
    auto add = [&](const std::u16string& m) {
        for (char16_t c : m)
            if (c >= 0x80 && (c < 0xE000 || c > 0xF8FF) && seen.insert(c).second) out->chars += gumo::EncodeUtf8(std::u16string(1, c));
    };
    for (const auto& group : groups)
        for (const std::u16string& m : group) add(m);
    add(nameChars);
    return true;
}

std::string Numbered(const std::string& message, int number) {
    std::string s = message;
    const size_t at = s.find(kAnnCircle);
    if (at != std::string::npos) s.replace(at, kAnnCircle.size(), std::to_string(number));
    return s;
}

// Paints the four titles; the gap of the numbered ones (their circle) stands at one x for all of
// them, returned relative to the cell's centre.
float PaintTitles(art::Canvas& canvas, const AnnounceWords& w) {
    const float gap = art::FontTextWidth("8", kAnnTitleText) + 12;
    float left = 0, right = 0;
    for (const std::string& t : w.titles) {
        const size_t at = t.find(kAnnCircle);
        if (at == std::string::npos) continue;
        left = std::max(left, art::FontTextWidth(t.substr(0, at), kAnnTitleText) + gap / 2);
        right = std::max(right, art::FontTextWidth(t.substr(at + kAnnCircle.size()), kAnnTitleText) + gap / 2);
    }
    const float centre = kAnnTitleW / 2.0f;
    const float gapX = centre + (left - right) / 2;
    const art::Rgba ink = art::Hex(0xffffff), rim = art::Hex(0x101828);
    for (int c = 0; c < gumo::tournament::kAnnounceTitleCells; ++c) {
        const std::string& t = w.titles[c];
        const float y = c * kAnnTitleH + kAnnTitleH / 2.0f;
        const size_t at = t.find(kAnnCircle);
        if (at == std::string::npos) {
            art::FontText(canvas, t, centre, y, kAnnTitleText, ink, 1, 3, rim);
            continue;
        }
        art::FontText(canvas, t.substr(0, at), gapX - gap / 2, y, kAnnTitleText, ink, 2, 3, rim);
        art::FontText(canvas, t.substr(at + kAnnCircle.size()), gapX + gap / 2, y, kAnnTitleText, ink, 0, 3, rim);
    }
    return gapX - centre;
}

void PaintDigits(art::Canvas& canvas) {
    for (int n = 0; n < gumo::tournament::kAnnounceNumberCells; ++n)
        art::FontText(canvas, std::to_string(n + 1), n * kAnnDigitW + kAnnDigitW / 2.0f, kAnnTitleH / 2.0f,
                      kAnnTitleText, art::Hex(0xffffff), 1, 3, art::Hex(0x101828));
}

// The label of each cell: "○P" with the entrant's number for cells 0-7, "CPU ○" with the CPU
// number for the others, on a plate of the entrant's colour.
void PaintLabels(art::Canvas& canvas, const AnnounceWords& w) {
    std::vector<std::pair<int, std::string>> cells(gumo::tournament::kAnnounceLabelCells, {0, ""});
    for (int e = 0; e < 8; ++e) {
        cells[static_cast<size_t>(gumo::tournament::AnnounceLabelCell(static_cast<uint8_t>(e), 0))] = {e, Numbered(w.person, e + 1)};
        for (int c = 1; c <= e + 1; ++c)
            cells[static_cast<size_t>(gumo::tournament::AnnounceLabelCell(static_cast<uint8_t>(e), static_cast<uint8_t>(c)))] = {
                e, Numbered(w.cpu, c)};
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const float x0 = static_cast<float>((i % 4) * kAnnLabelW), y0 = static_cast<float>((i / 4) * kAnnLabelH);
        const uint8_t* rgb = gumo::tournament::kEntrantColours[cells[i].first];
        const art::Rgba plate = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1};
        canvas.Fill(art::RoundRect(x0 + 4, y0 + 4, x0 + kAnnLabelW - 4, y0 + kAnnLabelH - 4, 14), plate, x0, y0,
                    x0 + kAnnLabelW, y0 + kAnnLabelH);
        art::FontText(canvas, cells[i].second, x0 + kAnnLabelW / 2.0f, y0 + kAnnLabelH / 2.0f, 40, art::Hex(0xffffff), 1,
                      3, art::Shade(plate, 0.4f));
    }
}

std::string AnnCells(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

std::string AnnCrops(int columns, int count, int w, int h) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int x = (i % columns) * w, y = (i / columns) * h;
        s += "crop_px " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + w) + " " +
             std::to_string(y + h) + "\n";
    }
    return s;
}

std::string AnnounceTextures(const AnnounceWords& w) {
    using namespace gumo::tournament;
    std::ostringstream s;
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";
    s << "texture window size 64 64\npaint rrect 0 0 64 64 22 141e38f0\npaint frame 1 1 62 62 21 3 6a8ad0c0\n"
      << NineCrops(24);
    s << "texture glow size 64 64\npaint rrect 0 0 64 64 22 ffffff30\npaint frame 1 1 62 62 21 3 ffffffff\n"
      << NineCrops(24);
    s << "texture disc size 64 64\npaint disc 32 32 31 ffffffff\ncrop_px 0 0 64 64\n";
    // The claimed controller: a pad (cell 0) and a keyboard (cell 1), white on clear.
    s << "texture controller size 256 128\n"
         "paint rrect 14 34 100 60 28 ffffffff\n"
         "paint disc 44 64 10 1c2a44ff\npaint disc 84 56 7 1c2a44ff\npaint disc 96 70 7 1c2a44ff\n"
         "paint rrect 134 28 116 72 10 ffffffff\n";
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 6; ++k)
            s << "paint rect " << 142 + k * 18 << " " << 36 + row * 16 << " 14 12 1c2a44ff\n";
    s << "paint rect 160 84 64 10 1c2a44ff\ncrop_px 0 0 128 128\ncrop_px 128 0 256 128\n";
    s << "texture versus size 128 64\ncrop 0 0 1 1\n";
    for (const char* name : {"dummy_chara_tex_L_01", "dummy_chara_tex_L_02"})
        s << "texture " << name << " size 64 64\npaint disc 32 24 14 3a4662ff\npaint disc 32 70 28 3a4662ff\ncrop 0 0 1 1\n";
    s << "texture titles size " << kAnnTitleW << " " << kAnnounceTitleCells * kAnnTitleH << "\n"
      << AnnCrops(1, kAnnounceTitleCells, kAnnTitleW, kAnnTitleH);
    s << "texture digits size " << kAnnounceNumberCells * kAnnDigitW << " " << kAnnTitleH << "\n"
      << AnnCrops(kAnnounceNumberCells, kAnnounceNumberCells, kAnnDigitW, kAnnTitleH);
    s << "texture labels size " << 4 * kAnnLabelW << " " << (kAnnounceLabelCells + 3) / 4 * kAnnLabelH << "\n"
      << AnnCrops(4, kAnnounceLabelCells, kAnnLabelW, kAnnLabelH);
    s << "texture glyphs_mid size 1024 1024\nfont mid texture glyphs_mid size 38\nchars " << w.chars << "\n";
    s << "texture glyphs_small size 1024 512\nfont small texture glyphs_small size 28\nchars " << w.chars << "\n";
    return s.str();
}

std::string AnnText(const std::string& name, const std::string& attrs, const std::string& font) {
    return "    cast " + name + " image " + attrs + "\n      text " + font +
           " align_h center align_v center\n      string -\n";
}

std::string AnnSlice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}

void EntryControllerLayer(std::ostringstream& s, float gapX, const char* pose) {
    using namespace gumo::tournament;
    const std::string numAt = "pos " + F(gapX) + " " + F(kAnnTitleY);
    s << "  layer entry_controller\n"
         "    cast shade image pos 960 540 size 1920 1080 color 000000a0 cell white 0\n"
         "    cast root pos 960 520\n"
      << AnnSlice("panel", "window", "parent root size 1300 680")
      << "    cast text_title image parent root pos 0 " << F(kAnnTitleY) << " size " << kAnnTitleW << " " << kAnnTitleH
      << " color ffe070ff linear" << AnnCells("titles", kAnnounceTitleCells) << "\n"
      << "    cast text_title_num image parent root " << numAt << " size " << kAnnDigitW << " " << kAnnTitleH
      << " color ffe070ff linear" << AnnCells("digits", kAnnounceNumberCells) << "\n"
      << "    cast vs image parent root pos 0 -40 size 140 70 linear cell versus 0\n"
      << "    cast null_text image parent root pos 0 300 size 1240 52 cell clear 0\n"
      << AnnText("sysfont1", "parent root pos 0 300 size 1240 44", "mid");
    Anim(s, "in", 12).Cast("root").Track("color_a", {{0, 0}, {12, 1}}).Track("scale_x", {{0, 0.9f}, {12, 1}})
        .Track("scale_y", {{0, 0.9f}, {12, 1}}).Cast("shade").Track("color_a", {{0, 0}, {12, 0.63f}});
    Anim(s, "loop", 60, true).Cast("root").Set("color_a", 1).Cast("shade").Set("color_a", 0.63f);
    Anim(s, "out", 10).Cast("root").Track("color_a", {{0, 1}, {10, 0}}).Cast("shade").Track("color_a", {{0, 0.63f}, {10, 0}});
    const struct {
        const char* name;
        int cell;
    } kinds[] = {{"typ_normal", kTitleFirstRound}, {"typ_semi", kTitleSemiFinal}, {"typ_final", kTitleFinal},
                 {"typ_third", kTitleThirdPlace}};
    for (const auto& k : kinds) {
        const bool numbered = k.cell == kTitleFirstRound || k.cell == kTitleSemiFinal;
        Anim(s, k.name, 1).Cast("text_title").Set("cell", static_cast<float>(k.cell)).Cast("text_title_num").Set(
            "display", numbered ? 1 : 0);
    }
    Anim(s, pose, 1).Cast("text_title_num").Set("pos_x", gapX).Set("pos_y", kAnnTitleY);
}

void CharaLayer(std::ostringstream& s, int side) {
    using namespace gumo::tournament;
    const std::string n = std::to_string(side + 1);
    const float x = side == 0 ? 630.0f : 1290.0f;
    s << "  layer chara_" << n << " initial loop_entry\n    cast root pos " << F(x) << " 480\n"
      << AnnSlice("wait", "glow", "parent root size 340 340 color ffd84aff display 0")
      << "    cast picture image parent root size 300 300 linear cell dummy_chara_tex_L_0" << n << " 0\n"
      << "    cast pattern_icon" << n << " image parent root pos 0 206 size 256 64 linear"
      << AnnCells("labels", kAnnounceLabelCells) << "\n"
      << AnnText("name", "parent root pos 0 254 size 360 34", "small")
      << AnnText("device", "parent root pos 0 292 size 360 34 color a0d0ffff", "small")
      << "    cast mark parent root pos 120 -120\n"
         "    cast mark_disc image parent mark size 96 96 color 3cc060ff cell disc 0\n"
         "    cast img_controller_icon image parent mark size 80 80 linear cell controller 0 cell controller 1\n";
    Anim(s, "loop_entry", 1).Cast("wait").Set("display", 0).Cast("mark").Set("display", 0);
    Anim(s, "loop", 40, true).Cast("wait").Set("display", 1).Track("color_a", {{0, 1}, {20, 0.4f}, {40, 1}})
        .Cast("mark").Set("display", 0);
    Anim(s, "in_mark", 8).Cast("wait").Set("display", 0).Cast("mark").Set("display", 1)
        .Track("scale_x", {{0, 1.8f}, {8, 1}}).Track("scale_y", {{0, 1.8f}, {8, 1}}).Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out_mark", 8).Cast("wait").Set("display", 0).Cast("mark").Set("display", 1)
        .Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.6f}}).Track("scale_y", {{0, 1}, {8, 0.6f}});
}

bool WriteAnnounce(GenContext& ctx, const std::string& source, const std::string& path, const char* pose) {
    AnnounceWords w;
    if (!ReadAnnounceWords(ctx, source, &w)) return false;
    using namespace gumo::tournament;
    art::Canvas titles(kAnnTitleW, kAnnounceTitleCells * kAnnTitleH);
    const float gapX = PaintTitles(titles, w);
    art::Canvas digits(kAnnounceNumberCells * kAnnDigitW, kAnnTitleH);
    PaintDigits(digits);
    art::Canvas labels(4 * kAnnLabelW, (kAnnounceLabelCells + 3) / 4 * kAnnLabelH);
    PaintLabels(labels, w);
    // The versus mark is a picture (its letters are art, not a text of a table).
    art::Canvas versus(128, 64);
    versus.Text("VS", 64, 32, 36, 9, art::Hex(0x1a1020));
    versus.Text("VS", 64, 32, 36, 5, art::Hex(0xffffff));
    const gumo::assetgen::NamedImages images = {{"titles", art::ToDds(titles, art::Encoding::kBc3)},
                                                {"digits", art::ToDds(digits, art::Encoding::kBc3)},
                                                {"labels", art::ToDds(labels, art::Encoding::kBc3)},
                                                {"versus", art::ToDds(versus, art::Encoding::kBc3)}};
    std::ostringstream s;
    s << "project default_scene " << kAnnounceScene << "\n" << AnnounceTextures(w);
    s << "scene " << kAnnounceScene << " size 1920 1080\n";
    EntryControllerLayer(s, gapX, pose);
    CharaLayer(s, 0);
    CharaLayer(s, 1);
    return gumo::assetgen::WriteUiArchive(ctx, path, s.str(), images);
}

gumo::assetgen::GenStepRegistrar announce("tournament_announce", 341, [](GenContext& ctx) {
    return WriteAnnounce(ctx, "text/tournament_ja.txt", gumo::tournament::kAnnounceArchive, "pos_ja") &&
           WriteAnnounce(ctx, "text/tournament.txt", gumo::assetgen::EnglishArchivePath(gumo::tournament::kAnnounceArchive),
                         "pos_en");
});

}  // namespace

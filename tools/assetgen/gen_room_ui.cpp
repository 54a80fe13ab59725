// Generation step "room_ui": the UI projects of the room screens, each archive with the project in
// member 0 and its texture pack in member 1.
// - "internet/club.narc" (scene "club"): the room list: title, tab row and its arrows, five room
//   rows (each with the latency filter mark, a picture of signal bars), the empty notice, the list
//   arrows, the information panel and its rule summary (the layouts of one rule item: one, two or
//   three digits or a text cell, with the item's label; image cells of the room screens' table
//   words, Japanese in "club.narc", English in "club_en.narc"), the room's latency filter (signal
//   bars and the filter's words, a layer over the panel), the key hints;
// - "internet/clubentry.narc": the room number window ("clubentry") and its notice
//   ("clubentry_popup");
// - "internet/clubmake.narc" (scene "clubmake"): room making: title, page header and its arrows,
//   the rows of the rule, people and tag pages, the OK panel, the information panel (with the
//   list's latency filter layer) and its rule items (label and value as image cells, as the
//   list's; "clubmake.narc" Japanese, "clubmake_en.narc" English); scene "roomoption_popup": the
//   room option popup.
// Every word is a text place (a hidden cast with its alignment) where the screens draw a message of
// their table or a run-time name; the scene's own font draws only arrows. Panels are nine-slice boxes in
// the online menus' blues, rooms' highlights in gold. Every layer, cast and motion the screens
// play, show or wait for is written here; motions that screens wait for are short and end.
#include <sstream>
#include <string>
#include <vector>

#include "src/system/core/text.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/gen_common.h"

namespace room_ui_gen {

using gumo::assetgen::Anim;
using gumo::assetgen::GenContext;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;

std::string AsciiChars() {
    std::string s;
    for (char c = '!'; c <= '~'; ++c)
        if (c != '#') s += c;
    return s;
}

class Ui {
public:
    explicit Ui(const std::string& defaultScene) {
        s << "project default_scene " << defaultScene << "\n";
        s << "texture box size 64 64\npaint rrect 0 0 64 64 20 ffffffff\n" << NineCrops(22);
        s << "texture edge size 64 64\npaint frame 2 2 60 60 20 4 ffffffff\n" << NineCrops(22);
        s << "texture glyphs size 1024 512\nfont txt texture glyphs size 48\nchars " << AsciiChars() << "\n";
    }
    std::ostringstream s;

    Ui& Scene(const std::string& name) {
        s << "\nscene " << name << " size 1920 1080\n";
        return *this;
    }
    Ui& Layer(const std::string& name, const std::string& initial = "") {
        s << "  layer " << name << (initial.empty() ? "" : " initial " + initial) << "\n";
        return *this;
    }
    Ui& Plain(const std::string& name, float x, float y, const std::string& parent = "") {
        s << "    cast " << name << (parent.empty() ? "" : " parent " + parent) << " pos " << x << " " << y << "\n";
        return *this;
    }
    Ui& Panel(const std::string& name, const std::string& parent, float x, float y, float w, float h,
              const std::string& color, bool edge = false, bool hidden = false) {
        s << "    cast " << name << " slice 3 3 parent " << parent << " pos " << x << " " << y << " size " << w << " "
          << h << " color " << color << (hidden ? " display 0" : "") << SliceCells(edge ? "edge" : "box", 22);
        return *this;
    }
    // A symbol drawn with the scene's own font (arrows).
    Ui& Text(const std::string& name, const std::string& parent, float x, float y, float w, float h,
             const std::string& str, float scale = 1.0f, const std::string& color = "ffffffff",
             const std::string& align = "center") {
        s << "    cast " << name << " image parent " << parent << " pos " << x << " " << y << " size " << w << " " << h
          << " scale " << scale << " " << scale << " color " << color << "\n";
        s << "      text txt align_h " << align << " align_v center\n";
        if (!str.empty()) s << "      string " << str << "\n";
        return *this;
    }
    // The place of a text the screen shows (a message of its table or a run-time name), in the box
    // of `w` x `h` centred on (x, y): a hidden cast at the text's start (left), centre or end
    // (right), its scale the glyph size over 32 pixels (48-pixel glyphs at scale 1).
    Ui& Sys(const std::string& name, const std::string& parent, float x, float y, float w, float h, float scale = 1.0f,
            const std::string& color = "ffffffff", const std::string& align = "center") {
        const int alignH = align == "left" ? 0 : align == "right" ? 2 : 1;
        const float ax = alignH == 0 ? x - w * scale / 2 : alignH == 2 ? x + w * scale / 2 : x;
        const float glyph = scale * 1.5f;
        s << "    cast " << name << " image parent " << parent << " pos " << ax << " " << y << " size " << w * scale << " "
          << h * scale << " scale " << glyph << " " << glyph << " color " << color << " hidden\n";
        s << "      user font_align_h " << alignH << "\n      user font_align_v 1\n";
        return *this;
    }
    // A small badge (a coloured box 44 high with a word) the screens show or hide; the word's
    // glyphs are 32 x 1.5 x wordScale pixels high.
    Ui& Badge(const std::string& name, const std::string& parent, float x, float y, float w, const std::string& color,
              float wordScale = 0.45f) {
        Plain(name, x, y, parent);
        Panel(name + "_bg", name, 0, 0, w, 44, color);
        return Sys(name + "_word", name, 0, 0, (w - 6) / wordScale, 36 / wordScale, wordScale);
    }
    Anim A(const std::string& name, int end, bool loop = false) { return Anim(s, name, end, loop); }

    // "in" (fade and slide up), "loop", "out" (fade and slide down) of a layer whose root is `root`.
    Ui& Motions(const std::string& root, float y, int in = 10, int out = 8) {
        A("in", in).Cast(root).Track("color_a", {{0, 0}, {in, 1}}).Track("pos_y", {{0, y + 30}, {in, y}});
        A("loop", 60, true).Cast(root).Set("color_a", 1).Set("pos_y", y);
        A("out", out).Cast(root).Track("color_a", {{0, 1}, {out, 0}}).Track("pos_y", {{0, y}, {out, y + 30}});
        return *this;
    }
    std::string Str() const { return s.str(); }
};

constexpr const char* kWindow = "16223cff";
constexpr const char* kRim = "6a8ad0ff";
constexpr const char* kGold = "ffd84aff";

std::string RoomCellList(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

// A list row of the room list: the highlight rim follows the list's motions.
void RoomRow(Ui& u, const std::string& layer, float y) {
    u.Layer(layer, "in_off").Plain("all", 480, y);
    u.Panel("panel", "all", 0, 0, 860, 72, "22345cff").Panel("glow", "all", 0, 0, 872, 84, kGold, true, true);
    u.Sys("list_sysfont0", "all", -170, -10, 460, 50, 0.75f, "ffffffff", "left");
    u.Sys("tag_txt", "all", -170, 20, 460, 32, 0.45f, "ffe6a0ff", "left");
    u.Sys("list_sysfont1", "all", 110, 0, 100, 56, 0.8f, "c8f0ffff");
    u.Badge("near_icon", "all", 218, 0, 90, "2f9a5aff");
    u.Badge("key_icon", "all", 308, 0, 80, "a83a3aff");
    // The latency filter mark: cell 0 empty, cell 1 the mark.
    u.s << "    cast latencyfilter_icon image parent all pos 390 0 size 74 44" << RoomCellList("filter_mark", 2) << "\n";
    auto pose = [&u](const std::string& name, int end, float a0, float a1, float glow, bool loop = false) {
        u.A(name, end, loop).Cast("all").Track("color_a", {{0, a0}, {end, a1}}).Cast("glow").Set("display", glow);
    };
    pose("in_on", 8, 0, 1, 1);
    pose("in_off", 8, 0, 1, 0);
    pose("in_no_date", 8, 0, 0.35f, 0);
    pose("out_on", 6, 1, 0, 1);
    pose("out_off", 6, 1, 0, 0);
    pose("out_no_date", 6, 0.35f, 0, 0);
    pose("loop_on", 60, 1, 1, 1, true);
    pose("loop_off", 60, 1, 1, 0, true);
    pose("loop_no_date", 60, 0.35f, 0.35f, 0, true);
    pose("on", 6, 1, 1, 1);
    pose("off", 6, 1, 1, 0);
    u.A("press", 10).Cast("all").Set("color_a", 1).Track("scale_x", {{0, 1}, {4, 0.95f}, {10, 1}}).Track(
        "scale_y", {{0, 1}, {4, 0.95f}, {10, 1}}).Cast("glow").Set("display", 1);
}

// Words of the room screens' table drawn into image cells (8 to a row of w x h each).
struct RoomCellWords {
    std::string name;
    std::vector<std::string> words;
    int w, h;
    int align;  // 0 from the left, 1 centred, 2 to the right
    uint32_t colour;
};

std::string RoomCellDecl(const RoomCellWords& t) {
    return gumo::assetgen::CellSheetDecl(t.name, static_cast<int>(t.words.size()), t.w, t.h);
}

std::vector<uint8_t> RoomCellImage(const RoomCellWords& t) {
    namespace art = gumo::assetgen::art;
    const int n = static_cast<int>(t.words.size()), rows = (n + 7) / 8;
    art::Canvas c(t.w * 8, t.h * rows);
    for (int i = 0; i < n; ++i) {
        const float x0 = static_cast<float>((i % 8) * t.w);
        const float x = t.align == 0 ? x0 + 6 : t.align == 2 ? x0 + t.w - 6 : x0 + t.w / 2.0f;
        art::FontText(c, t.words[static_cast<size_t>(i)], x, static_cast<float>((i / 8) * t.h + t.h / 2),
                      static_cast<float>(t.h) * 0.8f, art::Hex(t.colour), t.align, 2, art::Hex(0x0e1830));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

// The rule summary's cells in one language, from the room screens' table: the item labels (cell =
// item id 0..10), the value words (cell = the value of a text item; 0 on, 1 off, 3 the standard
// choice; 11 a value not shown) and the digits.
constexpr int kRuleLabelCells = 11, kRuleWordCells = 12;
// The information panel's words of a room: the rule types (cell = rule type), the member limits
// (cell = limit - 2; 3 no room) and the room tags (cell = tag 0..4; 5 no room).
constexpr int kModeCells = 2, kPeopleCells = 4, kTagCells = 6;
// The latency filter's pictures: signal bars and the filter's words, cells 0..2 for the filter
// levels 1..3 (signal 2+, 3+, 4+) and cell 3 for a room without a filter.
constexpr int kFilterCells = 4, kFilterCellW = 320, kFilterCellH = 56;
struct RuleSummaryCells {
    RoomCellWords labels{"rule_labels", std::vector<std::string>(kRuleLabelCells), 440, 48, 0, 0xdce6ff};
    RoomCellWords words{"rule_words", std::vector<std::string>(kRuleWordCells), 220, 48, 2, 0xffffff};
    RoomCellWords digits{"rule_digits", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 32, 48, 1, 0xffffff};
    RoomCellWords modes{"info_modes", std::vector<std::string>(kModeCells), 400, 48, 1, 0xffe6a0};
    RoomCellWords people{"info_people", std::vector<std::string>(kPeopleCells), 300, 48, 1, 0xc8f0ff};
    RoomCellWords tags{"info_tags", std::vector<std::string>(kTagCells), 400, 48, 1, 0xffe6a0};
    std::vector<std::string> filters = std::vector<std::string>(kFilterCells);
    std::string Decls() const {
        return RoomCellDecl(labels) + RoomCellDecl(words) + RoomCellDecl(digits) + RoomCellDecl(modes) +
               RoomCellDecl(people) + RoomCellDecl(tags) +
               gumo::assetgen::CellSheetDecl("filter_cells", kFilterCells, kFilterCellW, kFilterCellH) +
               gumo::assetgen::CellSheetDecl("filter_mark", 2, 74, 44);
    }
};

bool ReadRuleSummaryCells(GenContext& ctx, const std::string& source, RuleSummaryCells* out) {
    std::string text, err;
    if (!ctx.ReadSource(source, &text)) return false;
    std::vector<std::vector<std::u16string>> groups;
    if (!gumo::message::ParseMessageSource(text, &groups, &err) || groups.size() < 7 || groups[0].size() < 11 ||
        groups[1].size() < 6 || groups[2].size() < 3 || groups[4].size() < 6 ||
        groups[5].size() < static_cast<size_t>(kRuleLabelCells) || groups[6].size() < 4) {
        ctx.Error(source + ": the rule items (group 5), value words (group 6), labels (group 0), tags (group 1), "
                  "member limits (group 2) or latency filters (group 4) are missing " + err);
        return false;
    }
    for (int i = 0; i < kRuleLabelCells; ++i)
        out->labels.words[static_cast<size_t>(i)] = gumo::EncodeUtf8(groups[5][static_cast<size_t>(i)]);
    const std::string none = gumo::EncodeUtf8(groups[0][10]);
    out->words.words.assign(kRuleWordCells, none);
    out->words.words[0] = gumo::EncodeUtf8(groups[6][0]);
    out->words.words[1] = gumo::EncodeUtf8(groups[6][1]);
    out->words.words[3] = gumo::EncodeUtf8(groups[6][3]);
    out->modes.words = {gumo::EncodeUtf8(groups[0][8]), gumo::EncodeUtf8(groups[0][9])};
    out->people.words.assign(kPeopleCells, none);
    for (size_t i = 0; i < 3; ++i) out->people.words[i] = gumo::EncodeUtf8(groups[2][i]);
    out->tags.words.assign(kTagCells, none);
    for (size_t i = 0; i < 5; ++i) out->tags.words[i] = gumo::EncodeUtf8(groups[1][i + 1]);
    // Group 4: 2 no filter, 3..5 the filter levels.
    for (size_t i = 0; i < 3; ++i) out->filters[i] = gumo::EncodeUtf8(groups[4][i + 3]);
    out->filters[3] = gumo::EncodeUtf8(groups[4][2]);
    return true;
}

// Four signal bars rising to the right in the box from (x, bottom) with `lit` of them bright.
void PaintRoomSignalBars(gumo::assetgen::art::Canvas& c, float x, float bottom, float height, int lit,
                         gumo::assetgen::art::Rgba on, gumo::assetgen::art::Rgba off) {
    namespace art = gumo::assetgen::art;
    const float step = height * 0.3f, w = height * 0.2f;
    for (int bar = 0; bar < 4; ++bar) {
        const float x0 = x + static_cast<float>(bar) * step, top = bottom - height * (0.35f + 0.65f * static_cast<float>(bar) / 3);
        c.Fill(art::RoundRect(x0, top, x0 + w, bottom, w * 0.25f), bar < lit ? on : off, x0 - 1, top - 1, x0 + w + 1,
               bottom + 1);
    }
}

// The information panel's filter pictures: the bars (2, 3 or 4 lit for the filter levels, none
// lit without a filter) and the words beside them.
std::vector<uint8_t> RoomFilterCellsImage(const RuleSummaryCells& cells) {
    namespace art = gumo::assetgen::art;
    art::Canvas c(kFilterCellW * 8, kFilterCellH);
    const art::Rgba on = art::Hex(0x7cf0a0), off = art::Hex(0xffffff, 0.28f);
    for (int i = 0; i < kFilterCells; ++i) {
        const float x0 = static_cast<float>(i * kFilterCellW);
        const int lit = i < 3 ? i + 2 : 0;
        const std::string& word = cells.filters[static_cast<size_t>(i)];
        // The words fill what the bars leave (250 pixels), no taller than 40; bars and words centred.
        float h = 40;
        const float room = static_cast<float>(kFilterCellW) - 70;
        float w = art::FontTextWidth(word, h);
        if (w > room) {
            h *= room / w;
            w = room;
        }
        const float start = x0 + (static_cast<float>(kFilterCellW) - 52 - w) / 2;
        PaintRoomSignalBars(c, start, kFilterCellH - 8.0f, 40, lit, on, off);
        art::FontText(c, word, start + 52, kFilterCellH / 2.0f, h, i < 3 ? art::Hex(0xc8f0ff) : art::Hex(0xa8b8d8), 0, 2,
                      art::Hex(0x0e1830));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

// The room rows' filter mark: cell 0 empty, cell 1 a violet box with bright signal bars.
std::vector<uint8_t> RoomFilterMarkImage() {
    namespace art = gumo::assetgen::art;
    art::Canvas c(74 * 8, 44);
    c.Fill(art::RoundRect(76, 1, 74 * 2 - 2, 43, 20), art::Hex(0x8a5ad0), 74, 0, 74 * 2, 44);
    PaintRoomSignalBars(c, 74 + 22, 36, 28, 4, art::Hex(0xffffff), art::Hex(0xffffff, 0.3f));
    return art::ToDds(c, art::Encoding::kRgba);
}

gumo::assetgen::NamedImages RuleSummaryImages(const RuleSummaryCells& cells) {
    return {{cells.labels.name, RoomCellImage(cells.labels)},
            {cells.words.name, RoomCellImage(cells.words)},
            {cells.digits.name, RoomCellImage(cells.digits)},
            {cells.modes.name, RoomCellImage(cells.modes)},
            {cells.people.name, RoomCellImage(cells.people)},
            {cells.tags.name, RoomCellImage(cells.tags)},
            {"filter_cells", RoomFilterCellsImage(cells)},
            {"filter_mark", RoomFilterMarkImage()}};
}

// The anchors of the rule summary's positions in the information panel (rows 62 apart).
constexpr float kRuleRowTop = -120, kRuleRowStep = 62;

// The four layouts of a rule summary position: a root placed on the position's anchor, the item's
// label, and one, two or three digits or a text cell for the value.
void RuleSummaryLayers(Ui& u) {
    const RuleSummaryCells cells;
    const char* layers[4] = {"info_panel_num0", "info_panel_num00", "info_panel_num000", "info_panel_txt"};
    const char* roots[4] = {"null_rule_panel0", "null_rule_panel00", "null_rule_panel000", "null_rule_panel"};
    const char* labels[4] = {"rule_txt0a", "rule_txt00a", "rule_txt000a", "rule_txt0"};
    const char* digits[3][3] = {{"rule_num0a", "", ""}, {"rule_num00a", "rule_num00b", ""},
                                {"rule_num000a", "rule_num000b", "rule_num000c"}};
    for (int l = 0; l < 4; ++l) {
        u.Layer(layers[l]);
        // The root is the position's hit box (hidden; its label and value follow it).
        u.s << "    cast " << roots[l] << " image pos 1410 560 size 820 56 hidden\n";
        u.s << "    cast " << labels[l] << " image parent " << roots[l] << " pos -95 0 size 440 48"
            << RoomCellList(cells.labels.name, kRuleLabelCells) << "\n";
        if (l == 3) {
            u.s << "    cast rule_txt1 image parent " << roots[l] << " pos 240 0 size 220 48"
                << RoomCellList(cells.words.name, kRuleWordCells) << "\n";
            continue;
        }
        // Units at the right edge, tens and hundreds to their left.
        for (int d = 0; d <= l; ++d)
            u.s << "    cast " << digits[l][d] << " image parent " << roots[l] << " pos " << 334 - 24 * d << " 0 size 32 48"
                << RoomCellList(cells.digits.name, 10) << "\n";
    }
}

// A rule item's casts under `parent`: the item's label at labelX and four value groups of which
// the screen shows one: one, two or three digits (the units at unitsX, tens and hundreds to their
// left; unitsX grows by `spread` per extra digit) or a text cell at textX.
void RuleItemCasts(Ui& u, const std::string& parent, float labelX, float unitsX, float spread, float textX) {
    const RuleSummaryCells cells;
    u.s << "    cast rule_txt0a image parent " << parent << " pos " << labelX << " 0 size 440 48"
        << RoomCellList(cells.labels.name, kRuleLabelCells) << "\n";
    const char* groups[3] = {"rule0", "rule00", "rule000"};
    const char* digits[3][3] = {{"rule_num0a", "", ""}, {"rule_num00a", "rule_num00b", ""},
                                {"rule_num000a", "rule_num000b", "rule_num000c"}};
    for (int g = 0; g < 3; ++g) {
        u.Plain(groups[g], 0, 0, parent);
        for (int d = 0; d <= g; ++d)
            u.s << "    cast " << digits[g][d] << " image parent " << groups[g] << " pos " << unitsX + spread * g - 24 * d
                << " 0 size 32 48" << RoomCellList(cells.digits.name, 10) << "\n";
    }
    u.Plain("ruletxt", 0, 0, parent);
    u.s << "    cast rule_txt1 image parent ruletxt pos " << textX << " 0 size 220 48"
        << RoomCellList(cells.words.name, kRuleWordCells) << "\n";
}

// Room making's rule item of the information panel (one layer, copied per item by the screen): a
// root placed on the item's anchor with the item's casts, the value at the panel's right edge.
void InfoRuleLayer(Ui& u) {
    u.Layer("info_rule_panel");
    u.s << "    cast null_rule_panel image pos 1410 540 size 820 56 hidden\n";
    RuleItemCasts(u, "null_rule_panel", -95, 334, 0, 240);
}

// The information panel of a room (list and room making): the owner, the room's words and the
// rule summary's anchors (the list's positions and room making's items sit on them).
void InfoPanel(Ui& u, float x, float y) {
    u.Layer("info_panel", "in").Plain("all", x, y);
    u.Panel("panel", "all", 0, 0, 860, 800, kWindow).Panel("rim", "all", 0, 0, 860, 800, kRim, true);
    u.Panel("head", "all", 0, -340, 820, 90, "3a6fd6ff");
    u.Plain("dummy_playericon0", -370, -340, "all");  // the owner's icon (sprites follow it)
    u.Sys("owner_txt", "all", 10, -340, 560, 64, 1.0f, "ffffffff", "left");
    // The key and style badges: words of 34-pixel glyphs (one kanji stays legible).
    u.Badge("key_icon", "all", 330, -362, 130, "a83a3aff", 0.7f);
    u.Badge("style_icon", "all", 330, -318, 130, "2f9a5aff", 0.7f);
    const RuleSummaryCells cells;
    u.s << "    cast info_panel_ingame_mode_txt image parent all pos -200 -250 size 400 48"
        << RoomCellList(cells.modes.name, kModeCells) << "\n";
    u.s << "    cast info_panel_people_txt image parent all pos 180 -250 size 300 48"
        << RoomCellList(cells.people.name, kPeopleCells) << "\n";
    u.s << "    cast info_panel_roomtag_txt image parent all pos -200 -195 size 400 48"
        << RoomCellList(cells.tags.name, kTagCells) << "\n";
    u.Panel("rules_bg", "all", 0, 110, 820, 520, "0e1830ff");
    for (int i = 0; i < 7; ++i) u.Plain("pos_info_gumo2_" + std::to_string(i), 0, kRuleRowTop + i * kRuleRowStep, "all");
    for (int i = 0; i < 8; ++i) u.Plain("pos_info_fever_" + std::to_string(i), 0, kRuleRowTop + i * kRuleRowStep, "all");
    u.Motions("all", y);
    u.A("on", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("scale_x", {{0, 0.98f}, {8, 1}});
    // The room's latency filter, a layer of its own over the panel beside the member limit: the
    // pose "typ_filter_on" shows the filter level's picture (cast "latencyfilter", cells 0..2),
    // "typ_filter_off" the picture of a room without one.
    const float fx = x + 180, fy = y - 195;
    u.Layer("latencyfilter_icon").Plain("all", fx, fy);
    u.s << "    cast latencyfilter image parent all size " << kFilterCellW << " " << kFilterCellH
        << RoomCellList("filter_cells", 3) << "\n";
    u.s << "    cast latencyfilter_off image parent all size " << kFilterCellW << " " << kFilterCellH
        << " cell filter_cells 3\n";
    u.Motions("all", fy);
    u.A("typ_filter_on", 1).Cast("latencyfilter").Set("display", 1).Cast("latencyfilter_off").Set("display", 0);
    u.A("typ_filter_off", 1).Cast("latencyfilter").Set("display", 0).Cast("latencyfilter_off").Set("display", 1);
}

std::string ClubText() {
    Ui u("club");
    u.s << RuleSummaryCells().Decls();
    u.Scene("club");
    u.Layer("index_club", "in").Plain("all", 330, 110);
    u.Panel("panel", "all", 0, 0, 480, 84, "3a6fd6ff").Sys("title", "all", 0, 0, 440, 70, 1.1f);
    u.Motions("all", 110);
    u.Layer("setting_panel", "in").Plain("all", 489, 280);
    u.Panel("panel", "all", 0, 0, 720, 100, "2a4a8cff").Panel("focus", "all", 0, 0, 732, 112, kGold, true, true);
    u.Sys("tab_txt", "all", 0, -14, 680, 56, 1.0f);
    u.Sys("rule_txt", "all", 0, 30, 680, 34, 0.55f, "c8dcffff");
    u.Motions("all", 280);
    u.A("on", 6).Cast("all").Set("color_a", 1).Set("pos_y", 280).Cast("focus").Set("display", 1);
    // The tab row's anchor for the tab arrows' pointer areas.
    u.A("off", 6).Cast("all").Set("color_a", 1).Set("pos_y", 280).Cast("focus").Set("display", 0);
    u.A("next_on", 8).Cast("all").Set("color_a", 1).Set("pos_y", 280).Track("scale_x", {{0, 0.96f}, {8, 1}});
    u.Layer("arrow_lr", "in").Plain("all", 489, 304);
    u.Text("left", "all", -400, 0, 60, 80, "<", 1.4f, kGold).Text("right", "all", 397, 0, 60, 80, ">", 1.4f, kGold);
    u.Motions("all", 304);
    u.A("press_l", 8).Cast("all").Set("color_a", 1).Set("pos_y", 304).Track("pos_x", {{0, 479}, {8, 489}});
    u.A("press_r", 8).Cast("all").Set("color_a", 1).Set("pos_y", 304).Track("pos_x", {{0, 499}, {8, 489}});
    // Row r spans 427 + 86 r .. 497 + 86 r, the rows' pointer areas.
    for (int r = 0; r < 5; ++r) RoomRow(u, "list" + std::to_string(r), 462 + r * 86.0f);
    u.Layer("list_notice", "in").Plain("all", 480, 462);
    u.Sys("list_sysfont2", "all", 0, 0, 1090, 60, 0.75f, "ffe6a0ff");
    u.Motions("all", 462);
    u.Layer("arrow_ud02", "in").Plain("all", 480, 0);
    u.Text("arrow_up_panel", "all", 0, 404, 80, 40, "^", 1.0f, kGold);
    u.Text("arrow_down_panel", "all", 0, 862, 80, 40, "v", 1.0f, kGold);
    u.A("in", 8).Cast("all").Track("color_a", {{0, 0}, {8, 1}});
    u.A("loop", 60, true).Cast("all").Set("color_a", 1);
    u.A("out", 6).Cast("all").Track("color_a", {{0, 1}, {6, 0}});
    u.A("press_up", 8).Cast("all").Track("pos_y", {{0, -8}, {8, 0}});
    u.A("press_down", 8).Cast("all").Track("pos_y", {{0, 8}, {8, 0}});
    InfoPanel(u, 1410, 560);
    RuleSummaryLayers(u);
    u.Layer("touroku_panel", "in").Plain("all", 960, 985);
    u.Panel("panel", "all", 0, 0, 1800, 56, "10203ae8").Sys("hints", "all", 0, 0, 1760, 48, 0.6f, "dce6ffff");
    u.Motions("all", 985);
    return u.Str();
}

std::string ClubEntryText() {
    Ui u("clubentry");
    u.Scene("clubentry");
    u.Layer("entry_window", "in").Plain("all", 960, 470);
    u.Panel("panel", "all", 0, 0, 1200, 440, kWindow).Panel("rim", "all", 0, 0, 1200, 440, kRim, true);
    u.Panel("head", "all", 0, -170, 1160, 80, "3a6fd6ff");
    u.Sys("caption_txt", "all", 0, -170, 1100, 64, 1.1f);
    u.Panel("field", "all", 0, -20, 900, 120, "0e1830ff").Panel("field_rim", "all", 0, -20, 900, 120, kGold, true);
    u.Text("entry_txt", "all", 0, -20, 860, 100, "", 1.8f, "ffffffff");
    u.Sys("help_txt", "all", 0, 130, 2000, 120, 0.55f, "c8dcffff");
    u.Motions("all", 470);
    u.Scene("clubentry_popup");
    u.Layer("window_popup_bg", "out").Plain("frame", 960, 540);
    u.Panel("shade", "frame", 0, 0, 1920, 1080, "06102878");
    u.Panel("window", "frame", 0, 0, 980, 340, kWindow).Panel("rim", "frame", 0, 0, 980, 340, kRim, true);
    u.Sys("sysfont1", "frame", 0, -40, 920, 120, 0.7f);
    u.Panel("ok", "frame", 0, 100, 260, 80, "2f9a5aff").Sys("ok_txt", "frame", 0, 100, 240, 64, 1.0f);
    u.A("in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    u.A("loop", 60, true).Cast("frame").Set("color_a", 1).Set("scale_y", 1);
    u.A("out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Set("scale_y", 1);
    return u.Str();
}

std::string ClubMakeText() {
    Ui u("clubmake");
    u.s << RuleSummaryCells().Decls();
    u.Scene("clubmake");
    u.Layer("index_clubmake", "in").Plain("all", 330, 110);
    u.Panel("panel", "all", 0, 0, 480, 84, "3a6fd6ff").Sys("title", "all", 0, 0, 440, 70, 1.1f);
    u.Motions("all", 110);
    // The page header: its box spans the header's pointer area, the arrows theirs.
    u.Layer("setting_panel", "in").Plain("all", 515, 294);
    u.Panel("panel", "all", 0, 0, 690, 64, "2a4a8cff").Panel("header_on", "all", 0, 0, 702, 76, kGold, true, true);
    u.Sys("page_txt", "all", -40, 0, 480, 56, 1.0f);
    u.Sys("page_num", "all", 260, 0, 120, 50, 0.7f, "c8dcffff");
    u.Motions("all", 294);
    u.A("next_on", 8).Cast("all").Set("color_a", 1).Set("pos_y", 294).Track("scale_x", {{0, 0.95f}, {8, 1}});
    u.Layer("setting_arrow", "in").Plain("all", 519, 299);
    u.Text("left", "all", -404, 0, 50, 70, "<", 1.3f, kGold).Text("right", "all", 404, 0, 50, 70, ">", 1.3f, kGold);
    u.Motions("all", 299);
    u.A("press_l", 8).Cast("all").Set("color_a", 1).Set("pos_y", 299).Track("pos_x", {{0, 509}, {8, 519}});
    u.A("press_r", 8).Cast("all").Set("color_a", 1).Set("pos_y", 299).Track("pos_x", {{0, 529}, {8, 519}});
    // Rows of the pages: rule rows (value box over its pointer area, arrows beside it), people
    // rows and tag rows, each at its pointer area.
    auto rowMotions = [&u](float x, float y) {
        u.Motions("all", y);
        u.A("press", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("scale_x", {{0, 0.95f}, {8, 1}});
        u.A("press_l", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("pos_x", {{0, x - 10}, {8, x}});
        u.A("press_r", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("pos_x", {{0, x + 10}, {8, x}});
    };
    const float ruleY[5] = {391, 451, 516, 581, 645};
    for (int r = 0; r < 5; ++r) {
        u.Layer("rule_row" + std::to_string(r), "in").Plain("all", 480, ruleY[r]);
        u.Panel("panel", "all", 0, 0, 800, 56, "22345cff").Panel("row_on", "all", 0, 0, 812, 66, kGold, true, true);
        u.Panel("value_bg", "all", 248, 0, 209, 46, "0e1830ff");
        RuleItemCasts(u, "all", -165, 248, 12, 236);  // the value centred in its box
        u.Text("arrow_l", "all", 126, 0, 30, 50, "<", 1.0f, kGold).Text("arrow_r", "all", 375, 0, 30, 50, ">", 1.0f, kGold);
        rowMotions(480, ruleY[r]);
    }
    const float peopleY[3] = {471, 583, 691};
    for (int r = 0; r < 3; ++r) {
        u.Layer("people_row" + std::to_string(r), "in").Plain("all", 521, peopleY[r]);
        u.Panel("panel", "all", 0, 0, 643, 72, "22345cff").Panel("row_on", "all", 0, 0, 655, 84, kGold, true, true);
        u.Sys("label_txt", "all", -80, 0, 420, 56, 0.85f, "ffffffff", "left");
        u.Badge("check_icon", "all", 240, 0, 120, "2f9a5aff");
        rowMotions(521, peopleY[r]);
    }
    const float tagY[5] = {405, 497, 584, 676, 765};
    for (int r = 0; r < 5; ++r) {
        u.Layer("tag_row" + std::to_string(r), "in").Plain("all", 521, tagY[r]);
        u.Panel("panel", "all", 0, 0, 643, 72, "22345cff").Panel("row_on", "all", 0, 0, 655, 84, kGold, true, true);
        u.Sys("label_txt", "all", -80, 0, 420, 56, 0.85f, "ffffffff", "left");
        u.Badge("check_icon", "all", 240, 0, 120, "2f9a5aff");
        rowMotions(521, tagY[r]);
    }
    u.Layer("ok_panel", "in").Plain("all", 521, 887);
    u.Panel("panel", "all", 0, 0, 854, 86, "2f9a5aff").Panel("ok_on", "all", 0, 0, 866, 98, kGold, true, true);
    u.Sys("ok_txt", "all", 0, 0, 760, 70, 1.0f);
    u.Motions("all", 887);
    u.A("press", 10).Cast("all").Set("color_a", 1).Set("pos_y", 887).Track("scale_x", {{0, 1}, {4, 0.94f}, {10, 1}});
    InfoPanel(u, 1410, 540);
    InfoRuleLayer(u);
    // The room option popup (its own scene, drawn over the screen): rows over x 960..1411 at
    // y 367..464 and 497..583, their arrows beside them, OK over 716..1215 x 661..806.
    u.Scene("roomoption_popup");
    u.Layer("window_popup_bg", "out").Plain("frame", 960, 540);
    u.Panel("shade", "frame", 0, 0, 1920, 1080, "06102878");
    u.Panel("window", "frame", 0, 20, 1240, 640, kWindow).Panel("rim", "frame", 0, 20, 1240, 640, kRim, true);
    u.Panel("head", "frame", 0, -240, 1200, 80, "3a6fd6ff").Sys("title", "frame", 0, -240, 900, 64, 1.0f);
    const float optY[2] = {-124, 0};
    const float optH[2] = {92, 84};
    for (int i = 0; i < 2; ++i) {
        const float y = optY[i];
        const std::string n = "opt" + std::to_string(i);
        u.Sys(n + "_label", "frame", -390, y, 320, 60, 0.8f, "c8dcffff", "left");
        u.Panel(n + "_bg", "frame", 226, y, 451, optH[i], "22345cff").Panel(n + "_on", "frame", 226, y, 463, optH[i] + 12, kGold, true, true);
        u.Sys(n + "_txt", "frame", 226, y, 420, 64, 0.9f);
        u.Text(n + "_l", "frame", -58, y, 40, 60, "<", 1.2f, kGold).Text(n + "_r", "frame", 509, y, 40, 60, ">", 1.2f, kGold);
    }
    u.Panel("ok_bg", "frame", 5, 193, 480, 120, "2f9a5aff").Panel("ok_on", "frame", 5, 193, 492, 132, kGold, true, true);
    u.Sys("ok_txt", "frame", 5, 193, 280, 70, 1.1f);
    u.A("in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    u.A("loop", 60, true).Cast("frame").Set("color_a", 1).Set("scale_y", 1);
    u.A("out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Set("scale_y", 1);
    u.A("press_l", 6).Cast("frame").Set("color_a", 1).Set("scale_y", 1);
    u.A("press_r", 6).Cast("frame").Set("color_a", 1).Set("scale_y", 1);
    u.A("press", 8).Cast("frame").Set("color_a", 1).Track("scale_x", {{0, 0.98f}, {8, 1}});
    return u.Str();
}

bool WriteArchive(GenContext& ctx, const std::string& path, const std::string& text,
                  const gumo::assetgen::NamedImages& images = {}) {
    std::vector<std::vector<uint8_t>> members(2);
    if (!gumo::assetgen::BuildUiMemberFromText(ctx, text, path, false, &members[0], images) ||
        !gumo::assetgen::BuildUiMemberFromText(ctx, text, path, true, &members[1], images))
        return false;
    return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

gumo::assetgen::GenStepRegistrar reg("room_ui", 330, [](GenContext& ctx) {
    // The room list in Japanese (the name every language falls back to) and in English.
    RuleSummaryCells japanese, english;
    if (!ReadRuleSummaryCells(ctx, "online/club_ja.txt", &japanese) || !ReadRuleSummaryCells(ctx, "online/club.txt", &english))
        return false;
    const std::string club = ClubText(), clubMake = ClubMakeText();
    return WriteArchive(ctx, "internet/club.narc", club, RuleSummaryImages(japanese)) &&
           WriteArchive(ctx, "internet/club_en.narc", club, RuleSummaryImages(english)) &&
           WriteArchive(ctx, "internet/clubentry.narc", ClubEntryText()) &&
           WriteArchive(ctx, "internet/clubmake.narc", clubMake, RuleSummaryImages(japanese)) &&
           WriteArchive(ctx, "internet/clubmake_en.narc", clubMake, RuleSummaryImages(english));
});

}  // namespace room_ui_gen

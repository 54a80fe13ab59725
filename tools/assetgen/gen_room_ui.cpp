// Generation step "room_ui": the UI projects of the room screens, each archive with the project in
// member 0 and its texture pack in member 1.
// - "internet/club.narc" (scene "club"): the room list: title; the tab row "setting_panel" (the
//   tab's name as a picture and six marks, one per tab; its poses and motions carry the tab number);
//   its arrows; the row layer "list" (the screen makes five of it) and the rows' anchors
//   "list_offset"; the empty notice; the list arrows; the information panel with its rule summary
//   (the layouts of one rule item: one, two or three digits or a text cell, with the item's label)
//   and, as layers over it, the room's key, style mark and latency filter; the key hints. Words are
//   pictures painted from the room screens' table: Japanese in "club.narc", English in
//   "club_en.narc".
// - "internet/clubentry.narc": the room number window ("clubentry") and its notice
//   ("clubentry_popup");
// - "internet/clubmake.narc" (scene "clubmake"): room making: title; the page header
//   "setting_panel" with the pages' anchors and their rows' anchors (its poses fade the page shown
//   in and the others out, the rows follow their anchors); its arrows; the rule row "rule_panel"
//   and the people and tag row "people_roomtag_panel" (the screen copies both); the check mark
//   "ok_icon"; the OK panel; the information panel (as the list's) and its rule item
//   "info_rule_panel"; scene "roomoption_popup": the room option popup (its window with the rows'
//   and arrows' anchors, the option row "roomoption_button" the popup copies, the arrows and the
//   OK button). "clubmake.narc" Japanese, "clubmake_en.narc" English.
// Texts the screens draw (titles, names, people counts, key hints) are text places (hidden casts
// with their alignment) where the screens draw a message of their table or a run-time name.
// Panels are nine-slice boxes in the online menus' blues, highlights in gold, arrows triangles.
// Every layer, cast and motion the screens play, show or wait for is written here; motions that
// screens wait for are short and end; poses (one frame) set what a motion leaves alone.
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
namespace art = gumo::assetgen::art;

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
        // Arrows (triangles pointing left, right, up and down) and a mark.
        s << "texture tri_l size 64 64\npaint tri 52 6 52 58 10 32 ffffffff\ncrop 0 0 1 1\n";
        s << "texture tri_r size 64 64\npaint tri 12 6 12 58 54 32 ffffffff\ncrop 0 0 1 1\n";
        s << "texture tri_u size 64 64\npaint tri 6 52 58 52 32 10 ffffffff\ncrop 0 0 1 1\n";
        s << "texture tri_d size 64 64\npaint tri 6 12 58 12 32 54 ffffffff\ncrop 0 0 1 1\n";
        s << "texture pip size 32 32\npaint disc 16 16 13 ffffffff\ncrop 0 0 1 1\n";
        // The stand-ins of the room owner's icon (the loaded parts take their place).
        for (const char* part : {"dummy_playericon_bg_ll", "dummy_playericon_chara_ll", "dummy_playericon_frame_ll"})
            s << "texture " << part << " size 8 8\ncrop 0 0 1 1\n";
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
    // A hit box (a cast that draws nothing itself and carries the rest of its row).
    Ui& Hit(const std::string& name, float x, float y, float w, float h) {
        s << "    cast " << name << " image pos " << x << " " << y << " size " << w << " " << h << " hidden\n";
        return *this;
    }
    Ui& Panel(const std::string& name, const std::string& parent, float x, float y, float w, float h,
              const std::string& color, bool edge = false, bool hidden = false) {
        s << "    cast " << name << " slice 3 3 parent " << parent << " pos " << x << " " << y << " size " << w << " "
          << h << " color " << color << (hidden ? " display 0" : "") << SliceCells(edge ? "edge" : "box", 22);
        return *this;
    }
    // A picture: an image cast showing cells of a texture (all of `count` cells when given, else
    // the one cell `cell`).
    Ui& Image(const std::string& name, const std::string& parent, float x, float y, float w, float h,
              const std::string& texture, int count, int cell = 0, const std::string& color = "ffffffff",
              bool shown = true) {
        s << "    cast " << name << " image parent " << parent << " pos " << x << " " << y << " size " << w << " " << h;
        if (count > 0) {
            for (int i = 0; i < count; ++i) s << " cell " << texture << " " << i;
        } else {
            s << " cell " << texture << " " << cell;
        }
        s << " color " << color << (shown ? "" : " display 0") << "\n";
        return *this;
    }
    // A symbol drawn with the scene's own font (the number entry's typed digits).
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
constexpr const char* kArrowShadow = "0a1428c0";

// ---- the pictures of the room screens' words, per language ----

// Words of the room screens' table drawn into image cells (8 to a row of w x h each).
struct RoomCellWords {
    std::string name;
    std::vector<std::string> words;
    int w, h;
    int align;  // 0 from the left, 1 centred, 2 to the right
    uint32_t colour;
    float heightShare = 0.8f;  // the glyph cell's share of the cell height
};

std::string RoomCellDecl(const RoomCellWords& t) {
    return gumo::assetgen::CellSheetDecl(t.name, static_cast<int>(t.words.size()), t.w, t.h);
}

// Paints a word into the box (x0, y0, w, h): aligned, shrunk to fit its width.
void PaintCellWord(art::Canvas& c, const std::string& word, float x0, float y0, float w, float h, int align,
                   art::Rgba colour, float share) {
    float height = h * share;
    const float room = w - 12;
    const float width = art::FontTextWidth(word, height);
    if (width > room && width > 0) height *= room / width;
    const float x = align == 0 ? x0 + 6 : align == 2 ? x0 + w - 6 : x0 + w / 2.0f;
    art::FontText(c, word, x, y0 + h / 2, height, colour, align, 2, art::Hex(0x0e1830));
}

std::vector<uint8_t> RoomCellImage(const RoomCellWords& t) {
    const int n = static_cast<int>(t.words.size()), rows = (n + 7) / 8;
    art::Canvas c(t.w * 8, t.h * rows);
    for (int i = 0; i < n; ++i)
        PaintCellWord(c, t.words[static_cast<size_t>(i)], static_cast<float>((i % 8) * t.w),
                      static_cast<float>((i / 8) * t.h), static_cast<float>(t.w), static_cast<float>(t.h), t.align,
                      art::Hex(t.colour), t.heightShare);
    return art::ToDds(c, art::Encoding::kRgba);
}

// The rule summary's cells (label cell = item id 0..10; value words: 0 on, 1 off, 3 the standard
// choice, 11 a value not shown; digits), the information panel's words (rule types, member limits
// - 2 with cell 3 for no room, tags 0..4 with cell 5 for no room), the latency filter's pictures
// (signal bars and the filter's words: cells 0..2 the levels 1..3, cell 3 none), and the screens'
// other words: the tabs (cell = tab 0..5), the rows' tags (cell = tag 0..4), the pages (cell =
// page), the people and tag rows (cell 2 x (row + base) + 1 when chosen: base 0 people, 3 tags),
// the option popup's values (cell = value 0..5, as its rows show them under the cursor and away
// from it), and the badges' words.
constexpr int kRuleLabelCells = 11, kRuleWordCells = 12;
constexpr int kModeCells = 2, kPeopleCells = 4, kTagCells = 6;
constexpr int kFilterCells = 4, kFilterCellW = 320, kFilterCellH = 56;
constexpr int kTabs = 6, kPages = 4, kRowTags = 5, kChoiceCells = 16, kOptionValues = 6;
// Pictures of a badge word or mark.
constexpr int kNearW = 96, kNearH = 44, kMarkSize = 64, kStyleW = 150, kStyleH = 48;
struct RoomWords {
    RoomCellWords labels{"rule_labels", std::vector<std::string>(kRuleLabelCells), 440, 48, 0, 0xdce6ff};
    RoomCellWords words{"rule_words", std::vector<std::string>(kRuleWordCells), 220, 48, 2, 0xffffff};
    RoomCellWords digits{"rule_digits", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 32, 48, 1, 0xffffff};
    RoomCellWords modes{"info_modes", std::vector<std::string>(kModeCells), 400, 48, 1, 0xffe6a0};
    RoomCellWords people{"info_people", std::vector<std::string>(kPeopleCells), 300, 48, 1, 0xc8f0ff};
    RoomCellWords tags{"info_tags", std::vector<std::string>(kTagCells), 400, 48, 1, 0xffe6a0};
    RoomCellWords tabs{"tab_words", std::vector<std::string>(kTabs), 480, 60, 1, 0xffffff};
    RoomCellWords rowTags{"row_tags", std::vector<std::string>(kRowTags), 320, 36, 0, 0xffe6a0, 0.9f};
    RoomCellWords pages{"page_words", std::vector<std::string>(kPages), 440, 56, 1, 0xffffff};
    RoomCellWords optionOn{"option_on", std::vector<std::string>(kOptionValues), 420, 60, 1, 0xffffff};
    RoomCellWords optionOff{"option_off", std::vector<std::string>(kOptionValues), 420, 60, 1, 0x8fa4cc};
    std::vector<std::string> choices = std::vector<std::string>(kChoiceCells / 2);  // people 0..2, tags 3..7
    std::vector<std::string> filters = std::vector<std::string>(kFilterCells);
    std::string nearWord, styleWord;
    std::string Decls() const {
        using gumo::assetgen::CellSheetDecl;
        return RoomCellDecl(labels) + RoomCellDecl(words) + RoomCellDecl(digits) + RoomCellDecl(modes) +
               RoomCellDecl(people) + RoomCellDecl(tags) + RoomCellDecl(tabs) + RoomCellDecl(rowTags) +
               RoomCellDecl(pages) + RoomCellDecl(optionOn) + RoomCellDecl(optionOff) +
               CellSheetDecl("choice_cells", kChoiceCells, 420, 56) +
               CellSheetDecl("filter_cells", kFilterCells, kFilterCellW, kFilterCellH) +
               CellSheetDecl("filter_mark", 2, 74, 44) + CellSheetDecl("near_mark", 2, kNearW, kNearH) +
               CellSheetDecl("key_mark", 2, kMarkSize, kMarkSize) + CellSheetDecl("check_mark", 1, kMarkSize, kMarkSize) +
               CellSheetDecl("style_mark", 1, kStyleW, kStyleH);
    }
};

bool ReadRoomWords(GenContext& ctx, const std::string& source, RoomWords* out) {
    std::string text, err;
    if (!ctx.ReadSource(source, &text)) return false;
    std::vector<std::vector<std::u16string>> groups;
    if (!gumo::message::ParseMessageSource(text, &groups, &err) || groups.size() < 8 || groups[0].size() < 11 ||
        groups[1].size() < 6 || groups[2].size() < 3 || groups[3].size() < 4 || groups[4].size() < 6 ||
        groups[5].size() < static_cast<size_t>(kRuleLabelCells) || groups[6].size() < 4 || groups[7].size() < 4) {
        ctx.Error(source + ": the labels (group 0), tags (1), member limits (2), pages (3), options (4), rule "
                  "items (5), value words (6) or badges (7) are missing " + err);
        return false;
    }
    auto w = [&groups](size_t g, size_t i) { return gumo::EncodeUtf8(groups[g][i]); };
    for (int i = 0; i < kRuleLabelCells; ++i) out->labels.words[static_cast<size_t>(i)] = w(5, static_cast<size_t>(i));
    const std::string none = w(0, 10);
    out->words.words.assign(kRuleWordCells, none);
    out->words.words[0] = w(6, 0);
    out->words.words[1] = w(6, 1);
    out->words.words[3] = w(6, 3);
    out->modes.words = {w(0, 8), w(0, 9)};
    out->people.words.assign(kPeopleCells, none);
    for (size_t i = 0; i < 3; ++i) out->people.words[i] = w(2, i);
    out->tags.words.assign(kTagCells, none);
    for (size_t i = 0; i < 5; ++i) out->tags.words[i] = w(1, i + 1);
    for (size_t i = 0; i < kTabs; ++i) out->tabs.words[i] = w(1, i);
    for (size_t i = 0; i < kRowTags; ++i) out->rowTags.words[i] = w(1, i + 1);
    for (size_t i = 0; i < kPages; ++i) out->pages.words[i] = w(3, i);
    for (size_t i = 0; i < kOptionValues; ++i) out->optionOn.words[i] = out->optionOff.words[i] = w(4, i);
    for (size_t i = 0; i < 3; ++i) out->choices[i] = w(2, i);
    for (size_t i = 0; i < 5; ++i) out->choices[3 + i] = w(1, i + 1);
    // Group 4: 2 no filter, 3..5 the filter levels.
    for (size_t i = 0; i < 3; ++i) out->filters[i] = w(4, i + 3);
    out->filters[3] = w(4, 2);
    out->nearWord = w(7, 0);
    out->styleWord = w(7, 3);
    return true;
}

// Four signal bars rising to the right in the box from (x, bottom) with `lit` of them bright.
void PaintRoomSignalBars(art::Canvas& c, float x, float bottom, float height, int lit, art::Rgba on, art::Rgba off) {
    const float step = height * 0.3f, w = height * 0.2f;
    for (int bar = 0; bar < 4; ++bar) {
        const float x0 = x + static_cast<float>(bar) * step, top = bottom - height * (0.35f + 0.65f * static_cast<float>(bar) / 3);
        c.Fill(art::RoundRect(x0, top, x0 + w, bottom, w * 0.25f), bar < lit ? on : off, x0 - 1, top - 1, x0 + w + 1,
               bottom + 1);
    }
}

// The information panel's filter pictures: the bars (2, 3 or 4 lit for the filter levels, none
// lit without a filter) and the words beside them.
std::vector<uint8_t> RoomFilterCellsImage(const RoomWords& cells) {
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
    art::Canvas c(74 * 8, 44);
    c.Fill(art::RoundRect(76, 1, 74 * 2 - 2, 43, 20), art::Hex(0x8a5ad0), 74, 0, 74 * 2, 44);
    PaintRoomSignalBars(c, 74 + 22, 36, 28, 4, art::Hex(0xffffff), art::Hex(0xffffff, 0.3f));
    return art::ToDds(c, art::Encoding::kRgba);
}

// The near mark of a room row: cell 0 empty, cell 1 a green badge with the word.
std::vector<uint8_t> RoomNearMarkImage(const RoomWords& words) {
    art::Canvas c(kNearW * 8, kNearH);
    const float x0 = kNearW;
    c.Fill(art::RoundRect(x0 + 2, 2, x0 + kNearW - 2, kNearH - 2, 18), art::Hex(0x2f9a5a), x0, 0, x0 + kNearW, kNearH);
    PaintCellWord(c, words.nearWord, x0 + 4, 0, kNearW - 8, kNearH, 1, art::Hex(0xffffff), 0.7f);
    return art::ToDds(c, art::Encoding::kRgba);
}

// A key on a red tile: a ring for the bow, the shaft and two teeth in gold with a dark edge.
void PaintKey(art::Canvas& c, float x0, float y0, float size) {
    const float s = size / 64.0f;
    auto X = [&](float v) { return x0 + v * s; };
    auto Y = [&](float v) { return y0 + v * s; };
    c.Fill(art::RoundRect(X(3), Y(3), X(61), Y(61), 14 * s), art::Hex(0xa83a3a), x0, y0, x0 + size, y0 + size);
    const art::Sdf bow = art::Ring(art::Circle(X(22), Y(24), 10 * s), 5 * s);
    const art::Sdf shaft = art::Segment(X(29), Y(31), X(50), Y(52), 3.2f * s);
    const art::Sdf teeth = art::Union(art::Segment(X(42), Y(44), X(36), Y(50), 2.8f * s),
                                      art::Segment(X(47), Y(49), X(41), Y(55), 2.8f * s));
    const art::Sdf key = art::Union(art::Union(bow, shaft), teeth);
    c.Fill(art::Grow(key, 2.0f * s), art::Hex(0x3a1010), x0, y0, x0 + size, y0 + size);
    c.Fill(key, art::Hex(0xffd84a), x0, y0, x0 + size, y0 + size);
}

// The key mark: cell 0 empty (an open room), cell 1 the key.
std::vector<uint8_t> RoomKeyMarkImage() {
    art::Canvas c(kMarkSize * 8, kMarkSize);
    PaintKey(c, kMarkSize, 0, kMarkSize);
    return art::ToDds(c, art::Encoding::kRgba);
}

// The chosen row's check mark: a green disc with a white tick.
std::vector<uint8_t> RoomCheckMarkImage() {
    art::Canvas c(kMarkSize * 8, kMarkSize);
    c.Fill(art::Circle(32, 32, 29), art::Hex(0x10301c), 0, 0, 64, 64);
    c.Fill(art::Circle(32, 32, 26), art::Hex(0x2fb86a), 0, 0, 64, 64);
    const art::Sdf tick = art::Union(art::Segment(18, 33, 28, 43, 4), art::Segment(28, 43, 47, 22, 4));
    c.Fill(tick, art::Hex(0xffffff), 0, 0, 64, 64);
    return art::ToDds(c, art::Encoding::kRgba);
}

// The style mark (the quick drop): a green badge with two falling chevrons and the word.
std::vector<uint8_t> RoomStyleMarkImage(const RoomWords& words) {
    art::Canvas c(kStyleW * 8, kStyleH);
    c.Fill(art::RoundRect(1, 1, kStyleW - 1, kStyleH - 1, 14), art::Hex(0x1c6a3c), 0, 0, kStyleW, kStyleH);
    c.Fill(art::RoundRect(3, 3, kStyleW - 3, kStyleH - 3, 12), art::Hex(0x2f9a5a), 0, 0, kStyleW, kStyleH);
    for (int k = 0; k < 2; ++k) {
        const float y = 14.0f + 11.0f * static_cast<float>(k);
        c.Fill(art::Union(art::Segment(12, y, 22, y + 9, 3), art::Segment(22, y + 9, 32, y, 3)), art::Hex(0xffffff),
               0, 0, 44, kStyleH);
    }
    PaintCellWord(c, words.styleWord, 38, 0, kStyleW - 42, kStyleH, 1, art::Hex(0xffffff), 0.72f);
    return art::ToDds(c, art::Encoding::kRgba);
}

// The people and tag rows' words: cell 2 x n white (away from the choice), 2 x n + 1 gold (the
// row chosen), n = 0..2 the member limits and 3..7 the tags.
std::vector<uint8_t> RoomChoiceCellsImage(const RoomWords& words) {
    constexpr int w = 420, h = 56;
    art::Canvas c(w * 8, h * 2);
    for (int i = 0; i < kChoiceCells; ++i) {
        const std::string& word = words.choices[static_cast<size_t>(i / 2)];
        PaintCellWord(c, word, static_cast<float>((i % 8) * w), static_cast<float>((i / 8) * h), w, h, 0,
                      (i & 1) != 0 ? art::Hex(0xffd84a) : art::Hex(0xffffff), 0.8f);
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

gumo::assetgen::NamedImages RoomWordImages(const RoomWords& w) {
    return {{w.labels.name, RoomCellImage(w.labels)},
            {w.words.name, RoomCellImage(w.words)},
            {w.digits.name, RoomCellImage(w.digits)},
            {w.modes.name, RoomCellImage(w.modes)},
            {w.people.name, RoomCellImage(w.people)},
            {w.tags.name, RoomCellImage(w.tags)},
            {w.tabs.name, RoomCellImage(w.tabs)},
            {w.rowTags.name, RoomCellImage(w.rowTags)},
            {w.pages.name, RoomCellImage(w.pages)},
            {w.optionOn.name, RoomCellImage(w.optionOn)},
            {w.optionOff.name, RoomCellImage(w.optionOff)},
            {"choice_cells", RoomChoiceCellsImage(w)},
            {"filter_cells", RoomFilterCellsImage(w)},
            {"filter_mark", RoomFilterMarkImage()},
            {"near_mark", RoomNearMarkImage(w)},
            {"key_mark", RoomKeyMarkImage()},
            {"check_mark", RoomCheckMarkImage()},
            {"style_mark", RoomStyleMarkImage(w)}};
}

std::string RoomCellList(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

// ---- the information panel and its rule items (room list and room making) ----

// The anchors of the rule summary's positions in the information panel (rows 62 apart).
constexpr float kRuleRowTop = -120, kRuleRowStep = 62;

// A rule item's casts under `parent`: the item's label at labelX and four value groups of which
// the screen shows one: one, two or three digits (the units at unitsX, tens and hundreds to their
// left; unitsX grows by `spread` per extra digit) or a text cell at textX.
void RuleItemCasts(Ui& u, const std::string& parent, float labelX, float unitsX, float spread, float textX) {
    const RoomWords cells;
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

// The four layouts of a rule summary position: a root placed on the position's anchor, the item's
// label, and one, two or three digits or a text cell for the value.
void RuleSummaryLayers(Ui& u) {
    const RoomWords cells;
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

// Room making's rule item of the information panel (one layer, copied per item by the screen): a
// root placed on the item's anchor with the item's casts, the value at the panel's right edge.
void InfoRuleLayer(Ui& u) {
    u.Layer("info_rule_panel");
    u.s << "    cast null_rule_panel image pos 1410 540 size 820 56 hidden\n";
    RuleItemCasts(u, "null_rule_panel", -95, 334, 0, 240);
}

// The information panel of a room (list and room making) and the layers over it: the owner (icon,
// name; the ring of "change_room_icon" marks the player's own room), the room's words, the rule
// summary's anchors; the head's colour follows the rule type ("in_gumo2" / "on_gumo2" blue,
// "in_fever" / "on_fever" orange). Over its head: "roomkey_icon" (the key of a private room:
// "in_key", "out_key"; "in_no_key" and "out_no_key" leave nothing) and "style_icon" (the quick drop
// mark: "in_gumo", "out_gumo"); beside the member limit "latencyfilter_icon" (its poses
// "typ_filter_on" with the level's picture, cast "latencyfilter" cells 0..2, and "typ_filter_off").
void InfoPanel(Ui& u, float x, float y) {
    u.Layer("info_panel", "in_gumo2").Plain("all", x, y);
    u.Panel("panel", "all", 0, 0, 860, 800, kWindow).Panel("rim", "all", 0, 0, 860, 800, kRim, true);
    u.Panel("head_gumo2", "all", 0, -340, 820, 90, "3a6fd6ff");
    u.Panel("head_fever", "all", 0, -340, 820, 90, "c8602eff", false, true);
    u.Panel("owner_ring", "all", -370, -340, 114, 114, kGold, true, true);
    u.Plain("dummy_playericon0", -370, -340, "all");  // the owner's icon (sprites follow it)
    // The owner's icon drawn in the scene (background, picture, frame), hidden until loaded.
    for (const char* part : {"bg", "chara", "frame"})
        u.s << "    cast dummy_playericon_" << part << "0 image parent all pos -370 -340 size 100 100 cell dummy_playericon_" << part
            << "_ll 0 hidden\n";
    u.Sys("owner_txt", "all", -35, -340, 470, 64, 1.0f, "ffffffff", "left");
    const RoomWords cells;
    u.s << "    cast info_panel_ingame_mode_txt image parent all pos -200 -250 size 400 48"
        << RoomCellList(cells.modes.name, kModeCells) << "\n";
    u.s << "    cast info_panel_people_txt image parent all pos 180 -250 size 300 48"
        << RoomCellList(cells.people.name, kPeopleCells) << "\n";
    u.s << "    cast info_panel_roomtag_txt image parent all pos -200 -195 size 400 48"
        << RoomCellList(cells.tags.name, kTagCells) << "\n";
    u.Panel("rules_bg", "all", 0, 110, 820, 520, "0e1830ff");
    for (int i = 0; i < 7; ++i) u.Plain("pos_info_gumo2_" + std::to_string(i), 0, kRuleRowTop + i * kRuleRowStep, "all");
    for (int i = 0; i < 8; ++i) u.Plain("pos_info_fever_" + std::to_string(i), 0, kRuleRowTop + i * kRuleRowStep, "all");
    for (const char* type : {"gumo2", "fever"}) {
        const bool fever = std::string(type) == "fever";
        u.A(std::string("in_") + type, 10).Cast("all").Track("color_a", {{0, 0}, {10, 1}}).Track(
            "pos_y", {{0, y + 30}, {10, y}}).Cast("head_gumo2").Set("display", fever ? 0 : 1).Cast("head_fever").Set(
            "display", fever ? 1 : 0);
        u.A(std::string("on_") + type, 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track(
            "scale_x", {{0, 0.98f}, {8, 1}}).Cast("head_gumo2").Set("display", fever ? 0 : 1).Cast("head_fever").Set(
            "display", fever ? 1 : 0);
    }
    u.A("loop", 60, true).Cast("all").Set("color_a", 1).Set("pos_y", y);
    u.A("out", 8).Cast("all").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, y}, {8, y + 30}});
    u.A("change_room_icon", 1).Cast("owner_ring").Set("display", 1);

    u.Layer("roomkey_icon", "in_no_key").Plain("all", x + 240, y - 340);
    u.Image("key", "all", 0, 0, 60, 60, "key_mark", 0, 1);
    u.A("in_key", 8).Cast("all").Track("color_a", {{0, 0}, {8, 1}}).Cast("key").Track("scale_x", {{0, 1.4f}, {8, 1}}).Track(
        "scale_y", {{0, 1.4f}, {8, 1}});
    u.A("in_no_key", 1).Cast("all").Set("color_a", 0);
    u.A("out_key", 6).Cast("all").Track("color_a", {{0, 1}, {6, 0}});
    u.A("out_no_key", 1).Cast("all").Set("color_a", 0);

    u.Layer("style_icon", "in_gumo").Plain("all", x + 345, y - 340);
    u.Image("style", "all", 0, 0, 125, 40, "style_mark", 0, 0);
    u.A("in_gumo", 8).Cast("all").Track("color_a", {{0, 0}, {8, 1}}).Track("pos_x", {{0, x + 365}, {8, x + 345}});
    u.A("out_gumo", 6).Cast("all").Track("color_a", {{0, 1}, {6, 0}}).Set("pos_x", x + 345);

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

// An arrow pair's layer: triangles at ±dx of its root (x, y), "in", "loop", "out", "press_l",
// "press_r" (the root nudged towards the pressed side).
void ArrowPair(Ui& u, const std::string& layer, float x, float y, float dx, float w, float h) {
    u.Layer(layer, "in").Plain("all", x, y);
    u.Image("left", "all", -dx, 0, w, h, "tri_l", 0, 0, kGold).Image("right", "all", dx, 0, w, h, "tri_r", 0, 0, kGold);
    u.Motions("all", y);
    u.A("press_l", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("pos_x", {{0, x - 10}, {8, x}});
    u.A("press_r", 8).Cast("all").Set("color_a", 1).Set("pos_y", y).Track("pos_x", {{0, x + 10}, {8, x}});
}

// ---- the room list ----

// The row layer of the room list (the screen makes five of it): its root "null_list_offset" stands
// on the row's anchor; the title and people texts, the tag, near, key and latency filter marks.
// Motions of the list (list_object.h) on the root: fades and the gold rim, never the position.
void ListRow(Ui& u) {
    u.Layer("list", "in_off").Hit("null_list_offset", 480, 462, 860, 72);
    u.Panel("panel", "null_list_offset", 0, 0, 860, 72, "22345cff");
    u.Panel("glow", "null_list_offset", 0, 0, 872, 84, kGold, true, true);
    u.Sys("list_sysfont0", "null_list_offset", -170, -10, 460, 50, 0.75f, "ffffffff", "left");
    const RoomWords w;
    u.Image("roomtag_txt", "null_list_offset", -182, 20, 320, 36, w.rowTags.name, kRowTags);
    u.Sys("list_sysfont1", "null_list_offset", 110, 0, 100, 56, 0.8f, "c8f0ffff");
    u.Image("near_icon", "null_list_offset", 218, 0, 88, 40, "near_mark", 2);
    u.Image("key_icon", "null_list_offset", 292, 0, 44, 44, "key_mark", 2);
    u.Image("latencyfilter_icon", "null_list_offset", 390, 0, 74, 44, "filter_mark", 2);
    auto pose = [&u](const std::string& name, int end, float a0, float a1, float glow, bool loop = false) {
        u.A(name, end, loop).Cast("null_list_offset").Track("color_a", {{0, a0}, {end, a1}}).Cast("glow").Set("display", glow);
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
    u.A("press", 10).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1}, {4, 0.95f}, {10, 1}}).Track(
        "scale_y", {{0, 1}, {4, 0.95f}, {10, 1}}).Cast("glow").Set("display", 1);
}

// The tab row: the tab's name (cast "tab_panel", cell = tab), six marks and the lit mark of the
// tab, the gold rim while the row has the focus. Poses and motions by tab t: "loop_off" + t,
// "on" + t (focused), "off" + t, "next_on" + t (a new tab: its name comes in); "in_set" (the
// rim off, hidden until "in"), "in", "out" (fade and slide).
void TabRow(Ui& u) {
    constexpr float x = 489, y = 280;
    u.Layer("setting_panel", "in").Plain("all", x, y);
    u.Panel("panel", "all", 0, 0, 720, 100, "2a4a8cff").Panel("focus", "all", 0, 0, 732, 112, kGold, true, true);
    const RoomWords w;
    u.Image("tab_panel", "all", 0, -12, 480, 60, w.tabs.name, kTabs);
    auto pipX = [](int t) { return -100.0f + 40.0f * static_cast<float>(t); };
    for (int t = 0; t < kTabs; ++t) u.Image("tab_pip" + std::to_string(t), "all", pipX(t), 32, 14, 14, "pip", 0, 0, "6a8ad0ff");
    u.Image("tab_mark", "all", pipX(0), 32, 20, 20, "pip", 0, 0, kGold);
    auto tab = [&](Anim a, int t, int focus) {
        a.Cast("tab_panel").Set("cell", static_cast<float>(t)).Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
        a.Cast("tab_mark").Set("pos_x", pipX(t)).Cast("focus").Set("display", static_cast<float>(focus));
    };
    for (int t = 0; t < kTabs; ++t) {
        const std::string n = std::to_string(t);
        tab(u.A("loop_off" + n, 60, true), t, 0);
        Anim on = u.A("on" + n, 6);
        on.Cast("all").Set("color_a", 1).Set("pos_y", y);
        tab(on, t, 1);
        Anim off = u.A("off" + n, 6);
        off.Cast("all").Set("color_a", 1).Set("pos_y", y);
        tab(off, t, 0);
        Anim next = u.A("next_on" + n, 8);
        next.Cast("all").Set("color_a", 1).Set("pos_y", y);
        next.Cast("tab_panel").Set("cell", static_cast<float>(t)).Track("color_a", {{0, 0}, {8, 1}}).Track(
            "scale_x", {{0, 0.85f}, {8, 1}}).Track("scale_y", {{0, 0.85f}, {8, 1}});
        next.Cast("tab_mark").Set("pos_x", pipX(t)).Cast("focus").Set("display", 1);
    }
    u.A("in_set", 1).Cast("all").Set("color_a", 0).Cast("focus").Set("display", 0);
    u.Motions("all", y);
}

std::string ClubText(const RoomWords& decls) {
    Ui u("club");
    u.s << decls.Decls();
    u.Scene("club");
    u.Layer("index_club", "in").Plain("all", 330, 110);
    u.Panel("panel", "all", 0, 0, 480, 84, "3a6fd6ff").Sys("title", "all", 0, 0, 440, 70, 1.1f);
    u.Motions("all", 110);
    TabRow(u);
    ArrowPair(u, "arrow_lr", 489, 304, 399, 44, 64);
    // The rows' anchors: row r spans 427 + 86 r .. 497 + 86 r, the rows' pointer areas.
    u.Layer("list_offset").Plain("all", 0, 0);
    for (int r = 0; r < 5; ++r) u.Plain("pos_list" + std::to_string(r), 480, 462 + 86.0f * static_cast<float>(r), "all");
    ListRow(u);
    u.Layer("list_notice", "in").Plain("all", 480, 462);
    u.Sys("list_sysfont2", "all", 0, 0, 1090, 60, 0.75f, "ffe6a0ff");
    u.Motions("all", 462);
    u.Layer("arrow_ud02", "in").Plain("all", 480, 0);
    u.Image("arrow_up_shadow", "all", 3, 407, 60, 40, "tri_u", 0, 0, kArrowShadow);
    u.Image("arrow_up_panel", "all", 0, 404, 60, 40, "tri_u", 0, 0, kGold);
    u.Image("arrow_down_shadow", "all", 3, 865, 60, 40, "tri_d", 0, 0, kArrowShadow);
    u.Image("arrow_down_panel", "all", 0, 862, 60, 40, "tri_d", 0, 0, kGold);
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


// ---- room making ----

// Rows of the pages, in screen pixels: rule rows (x 480), people and tag rows (x 521); each stands
// over its pointer area.
constexpr float kRuleRowY[5] = {391, 451, 516, 581, 645};
constexpr float kPeopleRowY[3] = {471, 583, 691};
constexpr float kTagRowY[5] = {405, 497, 584, 676, 765};
constexpr float kHeaderX = 515, kHeaderY = 294;

// The page header with the pages' anchors: "pos_play_setting" (page 0) with the play rows'
// anchors "pos_play_setting01".."04"; "pos_setting_people" (page 1) with "pos_4people",
// "pos_3people", "pos_2people" from the top; "pos_setting_rule_gumo2" and "pos_setting_rule_fever"
// (page 2) with the game rows' anchors of each rule type; "pos_setting_roomtag" (page 3) with
// "pos_roomtag0".."4". Poses and motions by page p: "loop_off" + p, "on" + p (the header focused),
// "off" + p, "next_on" + p (the page comes in): each shows page p's anchors and fades the others
// out (the rows take their page anchor's alpha), the page's name (cast "page_txt", cell = page)
// and its mark. "in_set" hides every page until "in"; "in", "out" fade and slide the header and
// its pages.
void PageHeader(Ui& u) {
    u.Layer("setting_panel", "in").Plain("all", kHeaderX, kHeaderY);
    u.Panel("panel", "all", 0, 0, 690, 64, "2a4a8cff").Panel("header_on", "all", 0, 0, 702, 76, kGold, true, true);
    const RoomWords w;
    u.Image("page_txt", "all", -40, 0, 440, 56, w.pages.name, kPages);
    auto pipX = [](int p) { return 228.0f + 26.0f * static_cast<float>(p); };
    for (int p = 0; p < kPages; ++p) u.Image("page_pip" + std::to_string(p), "all", pipX(p), 0, 14, 14, "pip", 0, 0, "6a8ad0ff");
    u.Image("page_mark", "all", pipX(0), 0, 20, 20, "pip", 0, 0, kGold);
    const float ruleX = 480 - kHeaderX, choiceX = 521 - kHeaderX;
    struct PageAnchor {
        const char* name;
        float x;
        int page;
    };
    const PageAnchor anchors[5] = {{"pos_play_setting", ruleX, 0},
                                   {"pos_setting_people", choiceX, 1},
                                   {"pos_setting_rule_gumo2", ruleX, 2},
                                   {"pos_setting_rule_fever", ruleX, 2},
                                   {"pos_setting_roomtag", choiceX, 3}};
    for (const PageAnchor& a : anchors) u.Plain(a.name, a.x, 0, "all");
    for (int r = 0; r < 4; ++r) u.Plain("pos_play_setting0" + std::to_string(r + 1), 0, kRuleRowY[r] - kHeaderY, "pos_play_setting");
    const char* classic[4] = {"pos_ule_gumo2_0", "pos_rule_gumo2_1", "pos_rule_gumo2_2", "pos_rule_gumo2_3"};
    for (int r = 0; r < 4; ++r) u.Plain(classic[r], 0, kRuleRowY[r] - kHeaderY, "pos_setting_rule_gumo2");
    for (int r = 0; r < 5; ++r) u.Plain("pos_rule_fever_" + std::to_string(r), 0, kRuleRowY[r] - kHeaderY, "pos_setting_rule_fever");
    const char* people[3] = {"pos_4people", "pos_3people", "pos_2people"};
    for (int r = 0; r < 3; ++r) u.Plain(people[r], 0, kPeopleRowY[r] - kHeaderY, "pos_setting_people");
    for (int r = 0; r < 5; ++r) u.Plain("pos_roomtag" + std::to_string(r), 0, kTagRowY[r] - kHeaderY, "pos_setting_roomtag");
    // Page p's anchors shown (at rest), the others faded out; its name and mark; the rim.
    auto page = [&](Anim& a, int p, int focus, bool comingIn) {
        for (const PageAnchor& pa : anchors) {
            a.Cast(pa.name);
            if (pa.page == p && comingIn) {
                a.Track("color_a", {{0, 0}, {8, 1}}).Track("pos_y", {{0, 16}, {8, 0}});
            } else {
                a.Set("color_a", pa.page == p ? 1.0f : 0.0f).Set("pos_y", 0);
            }
        }
        a.Cast("page_txt").Set("cell", static_cast<float>(p));
        if (comingIn) {
            a.Track("color_a", {{0, 0}, {8, 1}});
        } else {
            a.Set("color_a", 1);
        }
        a.Cast("page_mark").Set("pos_x", pipX(p)).Cast("header_on").Set("display", static_cast<float>(focus));
    };
    for (int p = 0; p < kPages; ++p) {
        const std::string n = std::to_string(p);
        Anim rest = u.A("loop_off" + n, 60, true);
        page(rest, p, 0, false);
        for (int focus = 0; focus < 2; ++focus) {
            Anim a = u.A((focus != 0 ? "on" : "off") + n, 6);
            a.Cast("all").Set("color_a", 1).Set("pos_y", kHeaderY);
            page(a, p, focus, false);
        }
        Anim next = u.A("next_on" + n, 8);
        next.Cast("all").Set("color_a", 1).Set("pos_y", kHeaderY);
        page(next, p, 1, true);
    }
    Anim set = u.A("in_set", 1);
    set.Cast("all").Set("color_a", 0).Cast("header_on").Set("display", 0);
    for (const PageAnchor& a : anchors) set.Cast(a.name).Set("color_a", 0);
    u.Motions("all", kHeaderY);
}

// The rule row (the screen makes five for each rule page): its root "null_rule_panel" stands on
// its anchor; the item's label and value (as the information panel's) in a value box with its
// arrows. "loop_on" (the cursor's row: the rim and the arrows), "loop_off", "press_l", "press_r"
// (a value stepped: the arrow of that side jumps). No motion touches the colour: the row takes
// its page's alpha.
void RuleRow(Ui& u) {
    u.Layer("rule_panel", "loop_off").Hit("null_rule_panel", 480, kRuleRowY[0], 800, 56);
    u.Panel("panel", "null_rule_panel", 0, 0, 800, 56, "22345cff");
    u.Panel("row_on", "null_rule_panel", 0, 0, 812, 66, kGold, true, true);
    u.Panel("value_bg", "null_rule_panel", 248, 0, 209, 46, "0e1830ff");
    RuleItemCasts(u, "null_rule_panel", -165, 248, 12, 236);  // the value centred in its box
    u.Image("arrow_l", "null_rule_panel", 126, 0, 26, 40, "tri_l", 0, 0, kGold, false);
    u.Image("arrow_r", "null_rule_panel", 375, 0, 26, 40, "tri_r", 0, 0, kGold, false);
    auto look = [&u](const std::string& name, int end, bool on, bool loop, float dl, float dr) {
        Anim a = u.A(name, end, loop);
        a.Cast("row_on").Set("display", on ? 1 : 0);
        a.Cast("arrow_l").Set("display", on ? 1 : 0).Track("pos_x", {{0, 126 + dl}, {end, 126}});
        a.Cast("arrow_r").Set("display", on ? 1 : 0).Track("pos_x", {{0, 375 + dr}, {end, 375}});
    };
    look("loop_on", 60, true, true, 0, 0);
    look("loop_off", 60, false, true, 0, 0);
    look("press_l", 8, true, false, -12, 0);
    look("press_r", 8, true, false, 0, 12);
}

// The people and tag row (the screen makes five for each page): its root
// "null_people_roomtag_panel" stands on its anchor; its words (cast "people_roomtag_panel_txt",
// cell 2 x (row + base) + 1 when chosen) and the place of the check mark
// ("pos_people_roomtag_ok_icon"). "on" (the cursor's row: the rim), "off", "press".
void ChoiceRow(Ui& u) {
    u.Layer("people_roomtag_panel", "off").Hit("null_people_roomtag_panel", 521, kPeopleRowY[0], 643, 72);
    u.Panel("panel", "null_people_roomtag_panel", 0, 0, 643, 72, "22345cff");
    u.Panel("row_on", "null_people_roomtag_panel", 0, 0, 655, 84, kGold, true, true);
    u.Image("people_roomtag_panel_txt", "null_people_roomtag_panel", -90, 0, 420, 56, "choice_cells", kChoiceCells);
    u.Plain("pos_people_roomtag_ok_icon", 250, 0, "null_people_roomtag_panel");
    u.A("on", 6).Cast("null_people_roomtag_panel").Track("scale_x", {{0, 0.97f}, {6, 1}}).Track(
        "scale_y", {{0, 0.97f}, {6, 1}}).Cast("row_on").Set("display", 1);
    u.A("off", 6).Cast("null_people_roomtag_panel").Set("scale_x", 1).Set("scale_y", 1).Cast("row_on").Set("display", 0);
    u.A("press", 10).Cast("null_people_roomtag_panel").Track("scale_x", {{0, 1}, {4, 0.95f}, {10, 1}}).Track(
        "scale_y", {{0, 1}, {4, 0.95f}, {10, 1}}).Cast("row_on").Set("display", 1);
}

// The room option popup (its own scene, drawn over the screen): the window with the rows' anchors
// "pos_roomoption_button1" / "2" and the arrows' anchors; the option row "roomoption_button" (the
// popup makes two of it: its logos "roomoption_button_logo_on" under the cursor and "_off" away
// from it show cell = the option's value); the arrows "left_arrow_button", "right_arrow_button"
// (root "null_arrow_button"); the OK button "hometown_ok_button". Rows over x 960..1411 at
// y 367..464 and 497..583, their arrows beside them, OK over 716..1215 x 661..806.
void RoomOptionPopup(Ui& u) {
    u.Scene("roomoption_popup");
    u.Layer("window_popup_bg", "out").Plain("frame", 960, 540);
    u.Panel("shade", "frame", 0, 0, 1920, 1080, "06102878");
    u.Panel("window", "frame", 0, 20, 1240, 640, kWindow).Panel("rim", "frame", 0, 20, 1240, 640, kRim, true);
    u.Panel("head", "frame", 0, -240, 1200, 80, "3a6fd6ff").Sys("title", "frame", 0, -240, 900, 64, 1.0f);
    const float optY[2] = {-124, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i + 1);
        u.Sys("opt" + std::to_string(i) + "_label", "frame", -390, optY[i], 320, 60, 0.8f, "c8dcffff", "left");
        u.Plain("pos_roomoption_button" + n, 226, optY[i], "frame");
        u.Plain("pos_left_arrow" + n, -58, optY[i], "frame");
        u.Plain("pos_right_arrow" + n, 509, optY[i], "frame");
    }
    u.A("in", 10).Cast("frame").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    u.A("loop", 60, true).Cast("frame").Set("color_a", 1).Set("scale_y", 1);
    u.A("out", 8).Cast("frame").Track("color_a", {{0, 1}, {8, 0}}).Set("scale_y", 1);

    const RoomWords w;
    u.Layer("roomoption_button", "in_off").Plain("roomoption_button", 1186, 416);
    u.Panel("panel", "roomoption_button", 0, 0, 451, 88, "22345cff");
    u.Panel("rim", "roomoption_button", 0, 0, 463, 100, kGold, true, true);
    u.Image("roomoption_button_logo_on", "roomoption_button", 0, 0, 420, 60, w.optionOn.name, kOptionValues, 0, "ffffffff",
            false);
    u.Image("roomoption_button_logo_off", "roomoption_button", 0, 0, 420, 60, w.optionOff.name, kOptionValues);
    // A look: the rim and the logo of the cursor (on) or the other (off), fading between a0 and a1.
    auto look = [&u](const std::string& name, int end, bool on, float a0, float a1, bool loop = false) {
        Anim a = u.A(name, end, loop);
        a.Cast("roomoption_button").Track("color_a", {{0, a0}, {end, a1}});
        a.Cast("rim").Set("display", on ? 1 : 0);
        a.Cast("roomoption_button_logo_on").Set("display", on ? 1 : 0);
        a.Cast("roomoption_button_logo_off").Set("display", on ? 0 : 1);
    };
    look("in_on", 10, true, 0, 1);
    look("in_off", 10, false, 0, 1);
    look("on", 6, true, 1, 1);
    look("off", 6, false, 1, 1);
    look("on_loop", 60, true, 1, 1, true);
    look("off_loop", 60, false, 1, 1, true);
    look("out_on", 8, true, 1, 0);
    look("out_off", 8, false, 1, 0);

    for (const char* side : {"left", "right"}) {
        const bool left = side[0] == 'l';
        u.Layer(std::string(side) + "_arrow_button", "out").Hit("null_arrow_button", left ? 902 : 1469, 416, 60, 70);
        u.Image("arrow", "null_arrow_button", 0, 0, 40, 56, left ? "tri_l" : "tri_r", 0, 0, kGold);
        u.A("in", 8).Cast("arrow").Track("color_a", {{0, 0}, {8, 1}}).Set("pos_x", 0);
        u.A("loop", 60, true).Cast("arrow").Track("color_a", {{0, 1}, {30, 0.55f}, {60, 1}}).Set("pos_x", 0);
        u.A(left ? "press_l" : "press_r", 8).Cast("arrow").Set("color_a", 1).Track("pos_x", {{0, left ? -12.0f : 12.0f}, {8, 0}});
        u.A("out", 6).Cast("arrow").Track("color_a", {{0, 1}, {6, 0}});
    }

    u.Layer("hometown_ok_button", "in_off").Plain("ok_button", 965, 733);
    u.Panel("panel", "ok_button", 0, 0, 480, 120, "2f9a5aff");
    u.Panel("glow", "ok_button", 0, 0, 492, 132, kGold, true, true);
    u.Sys("ok_txt", "ok_button", 0, 0, 280, 70, 1.1f);
    auto okLook = [&u](const std::string& name, int end, bool on, float a0, float a1, bool loop = false) {
        u.A(name, end, loop).Cast("ok_button").Track("color_a", {{0, a0}, {end, a1}}).Set("scale_x", 1).Set(
            "scale_y", 1).Cast("glow").Set("display", on ? 1 : 0);
    };
    okLook("in_on", 10, true, 0, 1);
    okLook("in_off", 10, false, 0, 1);
    okLook("on", 6, true, 1, 1);
    okLook("off", 6, false, 1, 1);
    okLook("on_loop", 60, true, 1, 1, true);
    okLook("off_loop", 60, false, 1, 1, true);
    okLook("out_on", 8, true, 1, 0);
    okLook("out_off", 8, false, 1, 0);
    u.A("press", 10).Cast("ok_button").Set("color_a", 1).Track("scale_x", {{0, 1}, {4, 0.94f}, {10, 1}}).Track(
        "scale_y", {{0, 1}, {4, 0.94f}, {10, 1}}).Cast("glow").Set("display", 1);
}

std::string ClubMakeText(const RoomWords& decls) {
    Ui u("clubmake");
    u.s << decls.Decls();
    u.Scene("clubmake");
    u.Layer("index_clubmake", "in").Plain("all", 330, 110);
    u.Panel("panel", "all", 0, 0, 480, 84, "3a6fd6ff").Sys("title", "all", 0, 0, 440, 70, 1.1f);
    u.Motions("all", 110);
    PageHeader(u);
    ArrowPair(u, "setting_arrow", 519, 299, 404, 40, 60);
    RuleRow(u);
    ChoiceRow(u);
    // The check mark of the chosen people or tag row (root "null_ok_icon", placed by the screen).
    u.Layer("ok_icon", "off").Hit("null_ok_icon", 771, kPeopleRowY[2], 56, 56);
    u.Image("check", "null_ok_icon", 0, 0, 52, 52, "check_mark", 0, 0);
    u.A("off", 1).Cast("check").Set("scale_x", 1).Set("scale_y", 1);
    u.A("press", 10).Cast("check").Track("scale_x", {{0, 1.6f}, {10, 1}}).Track("scale_y", {{0, 1.6f}, {10, 1}});
    // OK: "in_on" / "in_off", "on" / "off" (the gold rim follows the cursor), "press", "out".
    u.Layer("ok_panel", "in_off").Plain("all", 521, 887);
    u.Panel("panel", "all", 0, 0, 854, 86, "2f9a5aff").Panel("ok_on", "all", 0, 0, 866, 98, kGold, true, true);
    u.Sys("ok_txt", "all", 0, 0, 760, 70, 1.0f);
    for (int on = 0; on < 2; ++on) {
        const std::string s = on != 0 ? "on" : "off";
        u.A("in_" + s, 10).Cast("all").Track("color_a", {{0, 0}, {10, 1}}).Track("pos_y", {{0, 917}, {10, 887}}).Set(
            "scale_x", 1).Cast("ok_on").Set("display", static_cast<float>(on));
        u.A(s, 6).Cast("all").Set("color_a", 1).Set("pos_y", 887).Track("scale_x", {{0, on != 0 ? 0.97f : 1.0f}, {6, 1}}).Cast(
            "ok_on").Set("display", static_cast<float>(on));
    }
    u.A("press", 10).Cast("all").Set("color_a", 1).Set("pos_y", 887).Track("scale_x", {{0, 1}, {4, 0.94f}, {10, 1}}).Cast(
        "ok_on").Set("display", 1);
    u.A("out", 8).Cast("all").Track("color_a", {{0, 1}, {8, 0}}).Track("pos_y", {{0, 887}, {8, 917}});
    InfoPanel(u, 1410, 540);
    InfoRuleLayer(u);
    RoomOptionPopup(u);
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
    // The room screens in Japanese (the names every language falls back to) and in English.
    RoomWords japanese, english;
    if (!ReadRoomWords(ctx, "online/club_ja.txt", &japanese) || !ReadRoomWords(ctx, "online/club.txt", &english))
        return false;
    const std::string club = ClubText(japanese), clubMake = ClubMakeText(japanese);
    return WriteArchive(ctx, "internet/club.narc", club, RoomWordImages(japanese)) &&
           WriteArchive(ctx, "internet/club_en.narc", club, RoomWordImages(english)) &&
           WriteArchive(ctx, "internet/clubentry.narc", ClubEntryText()) &&
           WriteArchive(ctx, "internet/clubmake.narc", clubMake, RoomWordImages(japanese)) &&
           WriteArchive(ctx, "internet/clubmake_en.narc", clubMake, RoomWordImages(english));
});

}  // namespace room_ui_gen

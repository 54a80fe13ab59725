// Generation step "charaselect_ui": the UI projects of character select, each archive with the
// project in member 0 and its texture pack in member 1.
// - "menu/charaselect_icon.narc" (scene "charaselect_icon"): the grid of the 24 portraits, the
//   cell anchors, the players' cursors (frame and stack labels: one motion for every set of up to
//   four players on a cell, "1p" .. "5_6_7_8p"), the team columns with their cursors and arrows,
//   and the countdown;
// - "menu/charaselect_1p.narc" .. "_8p.narc" (scenes "charaselect_1p" .. "_8p"): the title, the
//   player panels (portrait, name plate, player label, fever power, pad layout, user name, team),
//   the ready marks, the pad layout selectors and (one player) the message window.
// The names are the screen's (menus/charaselect/chara_layout.h and the top of chara_select.cpp);
// the texts painted into cells come from assets/text/charatext.txt (names) and the painted words
// "charsel.*" (assets/text/painted_words*.txt), in the installed font; every archive is written in
// Japanese under its own name and in English under "_en". Portraits: tools/assetgen/chara_art.h.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "menus/charaselect/chara_grid.h"
#include "menus/charaselect/chara_layout.h"
#include "src/graphic/dds.h"
#include "src/system/core/roster.h"
#include "src/system/core/text.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "menus/tournament/bracket_pictures.h"
#include "tools/assetgen/gen_common.h"
#include "tools/uibuild/uibuild.h"

namespace {

using gumo::assetgen::Anim;
using gumo::assetgen::F;
using gumo::assetgen::GenContext;
using gumo::assetgen::Keys;
using gumo::assetgen::NineCrops;
using gumo::assetgen::SliceCells;
namespace art = gumo::assetgen::art;
namespace chara = gumo::assetgen::chara;
namespace cs = gumo::menu::charasel;
using art::Canvas;
using art::Rgba;

// Draws the pictures of character select and writes its UI archives: one icon archive and four
// layout archives per language. The scene builders do two jobs in one pass: they append scene text
// to a stream and register painters with an Atlas, whose returned numbers go into that text as
// cells. Afterwards the atlas is packed, described and painted, and WriteArchive turns text and
// pictures into a project and a texture pack. The painted words sit in one shared object, which
// must hold the right language from before a scene is built until its atlas has been painted.
constexpr int kCharacters = static_cast<int>(gumo::kCharacterCount);
// The code below counts on eight: kPlayerColours lists eight values, the tag loop in IconScene
// runs over eight-bit masks, and the last case of Geometry reports eight panels while filling
// kPlayers positions.
constexpr int kPlayers = cs::kMaxPlayers;

// Player colours: 1P red, 2P blue, 3P green, 4P yellow, then four more (as the match's).
constexpr uint32_t kPlayerColours[kPlayers] = {0xE04848, 0x3C78E0, 0x40B060, 0xE0B030,
                                               0xB050D0, 0x40C0C0, 0xE07830, 0x808898};
// CursorLabelCasts picks this grey over the player's own colour for labels that begin with the
// computer word, so a computer's label differs from a person's in colour as well as in text.
constexpr uint32_t kComputerColour = 0x6A7088;
constexpr int kBracketEntrants = 8;  // the tournament's entrants
// Teams: spade, heart, dia, clover.
constexpr uint32_t kTeamColours[cs::kTeams] = {0x3C5CC8, 0xD84868, 0xE0A028, 0x38A058};

// The words painted into the cells, in the language being written (painted words "charsel.*" of
// assets/text/painted_words*.txt): each archive is painted and written once per language.
struct CharaSelectWords {
    // The lists are indexed by number: an entry's position is the cell number of its picture, and
    // teams is also read by team index while painting. Reordering a list therefore changes which
    // picture a cell number shows.
    std::vector<std::string> titles, subtitles, teams;
    std::string time, profile, feverPower, yourCharacter, padPrompt, padLayout, you, cpu;
};
// Some painters copy their text when they are registered, others (the time caption, the team
// names, the panel headings) read this object when Atlas::Paint runs. Loading the next language
// between building a scene and painting its atlas would mix the two languages in one archive.
CharaSelectWords g_charaSelectWords;

// Overwrites the whole of the shared words for one language. The lists are requested with the
// lengths the screen's cell tables have, and the result is that of the Check made after the last
// lookup, so a new word belongs above that return.
bool LoadCharaSelectWords(GenContext& ctx, bool english) {
    const gumo::assetgen::PaintedWords* p = gumo::assetgen::PaintedWords::Load(ctx);
    if (p == nullptr) return false;
    CharaSelectWords& w = g_charaSelectWords;
    w.titles = p->List(english, "charsel.titles", cs::kMainLogoCells);
    w.subtitles = p->List(english, "charsel.subtitles", cs::kSubTitleCells);
    w.teams = p->List(english, "charsel.teams", cs::kTeams);
    w.time = p->Word(english, "charsel.time");
    w.profile = p->Word(english, "charsel.profile");
    w.feverPower = p->Word(english, "charsel.fever_power");
    w.yourCharacter = p->Word(english, "charsel.your_character");
    w.padPrompt = p->Word(english, "charsel.pad_prompt");
    w.padLayout = p->Word(english, "charsel.pad_layout");
    w.you = p->Word(english, "charsel.you");
    w.cpu = p->Word(english, "charsel.cpu");
    return p->Check(ctx);
}

// Formats a colour as eight hex digits, rrggbbaa, the form the scene text uses for colour keys:
// Hex8(0xE04848) gives "e04848ff". The mask drops bits above the 24 of the colour, which would
// otherwise make %06x print more than six digits and push the alpha out of the nine-byte buffer.
std::string Hex8(uint32_t rgb, uint8_t alpha = 255) {
    char b[9];
    std::snprintf(b, sizeof b, "%06x%02x", rgb & 0xFFFFFF, alpha);
    return b;
}

// ---- the grid ----

constexpr float kCell = 120, kPitch = 130;
constexpr float kGrid12[2] = {960, 540};  // grid centre in the one- and two-player layouts
// The grid's backing is 664 high, so centred here it ends at 426 + 332 = 758. The four-player
// cards are 220 high around 880 and start at 770; moving the grid down by more than 12 pixels
// would make them overlap.
constexpr float kGrid4[2] = {960, 426};   // ... in the four- and eight-player layouts (the grid's
                                          // panel ends above the player cards, which start at 770)

// Offset of a cell from the grid's centre: rows of five, a last row of four between them.
void CellOffset(int cell, float* x, float* y) {
    // Cells 0 to 19 fill four rows of five and cells 20 to 23 the last row, which is shifted right
    // by half a pitch to stay centred. Cell 12 is the middle, (0, 0). Cell 20 gets x = (0 - 2) *
    // 130 + 65 = -195 and cell 23 gets x = 195, both at y = 260. A cell number above 23 would run
    // on past the fourth place of that row.
    const int row = cell < 20 ? cell / 5 : 4;
    const int col = cell < 20 ? cell % 5 : cell - 20;
    *x = (static_cast<float>(col) - 2) * kPitch + (row == 4 ? kPitch / 2 : 0);
    *y = (static_cast<float>(row) - 2) * kPitch;
}

// ---- painted pictures ----

// Pictures painted by code and packed into one texture; crop i is picture i.
class Atlas {
public:
    using Painter = std::function<void(Canvas&, float x, float y, float w, float h)>;

    // Stores the painter without running it and returns the picture's number, which the scene text
    // uses as its crop in the atlas. The painter runs later, in Paint, after the function that
    // registered it has returned, so its lambda must capture locals by value; a captured reference
    // would dangle by then.
    int Add(int w, int h, Painter paint) {
        items_.push_back({w, h, std::move(paint), 0, 0});
        return static_cast<int>(items_.size()) - 1;
    }
    // Rows left to right, 4 pixels apart, no wider than `width`; the height a multiple of 4.
    void Pack(int width) {
        // A simple shelf packer: pictures keep the order in which they were added, because that
        // order is their crop number, and a row is as high as its highest picture. A picture must
        // not be wider than the atlas, since one that is still gets placed at x = 0 and sticks out
        // on the right. The widest here are 600 pixels against 2048.
        int x = 0, y = 0, row = 0;
        width_ = width;
        for (Item& it : items_) {
            // The gap after a picture does not count in this test, so one that ends exactly at the
            // right edge still fits. At x = 1970 a picture 120 wide would end at 2090, beyond
            // 2048, and opens a new row below the highest picture so far plus the gap.
            if (x + it.w > width) {
                x = 0;
                y += row + 4;
                row = 0;
            }
            it.x = x;
            it.y = y;
            x += it.w + 4;
            row = std::max(row, it.h);
        }
        // The atlas is stored block-compressed in blocks of 4 x 4 pixels, hence the rounding up:
        // with y = 604 and a last row of 46 the sum 650 becomes 652.
        height_ = (y + row + 3) / 4 * 4;
    }
    // Writes the texture's size and one crop line per picture as left, top, right, bottom, in the
    // order of Add, so that "cell atlas i" finds picture i. Needs Pack first: before it the size
    // is 0 and the pictures all lie at (0, 0).
    std::string Describe(const std::string& name) const {
        std::ostringstream s;
        s << "texture " << name << " size " << width_ << " " << height_ << "\n";
        for (const Item& it : items_) s << "crop_px " << it.x << " " << it.y << " " << it.x + it.w << " " << it.y + it.h << "\n";
        return s.str();
    }
    // Runs the painters on a canvas of the packed size, handing each the rectangle Pack gave it.
    // The size is the same one Describe writes, which WriteArchive insists on, so nothing may be
    // added or packed again between the two calls.
    Canvas Paint() const {
        Canvas c(width_, height_);
        for (const Item& it : items_)
            it.paint(c, static_cast<float>(it.x), static_cast<float>(it.y), static_cast<float>(it.w), static_cast<float>(it.h));
        return c;
    }

private:
    // Width, height and painter are set by Add; x and y stay 0 until Pack assigns the place.
    struct Item {
        int w, h;
        Painter paint;
        int x, y;
    };
    std::vector<Item> items_;
    int width_ = 0, height_ = 0;
};

// A label: the text in the installed font, as large as fits the box.
void Label(Canvas& c, const std::string& text, float x, float y, float w, float h, Rgba colour, float size,
           int align = 1, float outline = 0, Rgba outlineColour = {}) {
    // The wanted size is an upper limit. Text wider than the room inside outline and 6-pixel
    // margins is scaled by room / width: at size 26, text 108 wide in a room of 97.2 is drawn at
    // 23.4. Fitting looks at the width alone; h serves to centre the line, so the caller must pass
    // a size that suits the box's height.
    float height = size;
    const float room = w - 2 * (outline + 6);
    const float width = art::FontTextWidth(text, height);
    // The test for a positive width protects the division: in a box narrower than its margins the
    // room is negative, and text that measures 0 would otherwise pass the first test.
    if (width > room && width > 0) height *= room / width;
    // The anchor follows the alignment that is handed on to FontText: 0 is the left end inside the
    // margin, 2 the right end, and other values take the middle of the box.
    const float at = align == 0 ? x + outline + 6 : (align == 2 ? x + w - outline - 6 : x + w / 2);
    art::FontText(c, text, at, y + h / 2, height, colour, align, outline, outlineColour);
}

// A rounded pill of a colour with a label in it. The label keeps clear of the pill's round ends
// (0.3 of its height in from each end, where a line of text would meet the curve): a longer word
// gets a smaller text.
void Pill(Canvas& c, const std::string& text, float x, float y, float w, float h, uint32_t colour, float size) {
    // The shape is inset by 2 pixels so that the dark rim, grown by 1.5, still fits in the
    // picture's rectangle instead of being cut off at its edge. A radius of half the remaining
    // height gives fully round ends.
    const art::Sdf pill = art::RoundRect(x + 2, y + 2, x + w - 2, y + h - 2, (h - 4) / 2);
    c.Fill(art::Grow(pill, 1.5f), Rgba{0, 0, 0, 0.45f}, x, y, x + w, y + h);
    c.Fill(pill, [&](float, float py) { return art::Mix(art::Shade(art::Hex(colour), 1.25f), art::Hex(colour), (py - y) / h); },
           x, y, x + w, y + h);
    // For a height of 46 the text should start 0.3 * 46 = 13.8 from the end; 5.8 is added here and
    // Label brings the other 8, its margin of 6 plus the outline of 2 passed below. Changing that
    // outline means changing the 8 too. At heights up to 26 the result would be negative and is
    // clamped to 0.
    const float end = std::max(0.0f, 0.3f * h - 8);  // Label keeps 8 px (outline and margin) itself
    Label(c, text, x + end, y, w - 2 * end, h, art::Hex(0xFFFFFF), size, 1, 2, Rgba{0, 0, 0, 0.55f});
}

// A panel: a rounded card, dark blue with a light rim, and a band of the accent colour at the top.
void Card(Canvas& c, float x, float y, float w, float h, uint32_t accent, float band) {
    // Low cards get a smaller radius, a quarter of their height, so the corners stay in
    // proportion: 26 for the 104-high card of eight players, 28 for the others.
    const float r = std::min(28.0f, h / 4);
    const art::Sdf card = art::RoundRect(x + 2, y + 2, x + w - 2, y + h - 2, r);
    c.Fill(card, [&](float, float py) { return art::Mix(art::Hex(0x243A66, 0.94f), art::Hex(0x101A34, 0.94f), (py - y) / h); },
           x, y, x + w, y + h);
    // The band is intersected with the card so that it follows the rounded top corners. Its
    // gradient divides by the band's height, so a card without a band has to skip this step.
    if (band > 0)
        c.Fill(art::Intersect(card, art::RoundRect(x, y, x + w, y + band, 0)),
               [&](float, float py) { return art::Mix(art::Shade(art::Hex(accent), 1.2f), art::Hex(accent), (py - y) / band); },
               x, y, x + w, y + band);
    // The rim comes last because the band would otherwise paint over its upper part.
    c.Fill(art::Ring(card, 3), Rgba{1, 1, 1, 0.55f}, x, y, x + w, y + h);
}

// ---- writing the archives ----

// The portraits of the roster: 6 x 4 cells of 256 pixels.
constexpr int kPortrait = 256;
// Describes the texture that PaintPortraits draws: six characters to a row, crop c being character
// c. Character 23 is column 5, row 3, with the crop 1280 768 1536 1024. The two functions must
// keep the same arithmetic, and the sheet has room for 24 characters.
std::string PortraitTexture() {
    std::ostringstream s;
    s << "texture portraits size " << 6 * kPortrait << " " << 4 * kPortrait << "\n";
    for (int c = 0; c < kCharacters; ++c)
        s << "crop_px " << (c % 6) * kPortrait << " " << (c / 6) * kPortrait << " " << (c % 6 + 1) * kPortrait << " "
          << (c / 6 + 1) * kPortrait << "\n";
    return s.str();
}

// Draws the portraits in the places PortraitTexture describes. They contain no words of the loaded
// language, so the generation step paints them once and passes the same canvas to the archives of
// both languages.
Canvas PaintPortraits() {
    Canvas c(6 * kPortrait, 4 * kPortrait);
    for (int ch = 0; ch < kCharacters; ++ch)
        chara::PaintPortrait(c, ch, static_cast<float>((ch % 6) * kPortrait), static_cast<float>((ch / 6) * kPortrait),
                             kPortrait);
    return c;
}

// Lists the portrait crops in character order, which makes a cast's cell index the character's
// number. The leading space lets the result be appended straight to a cast line.
std::string PortraitCells() {
    std::string s;
    for (int c = 0; c < kCharacters; ++c) s += " cell portraits " + std::to_string(c);
    return s;
}

// Turns atlas numbers into the cell list of a cast. A negative number becomes "cell none", which
// keeps its place in the list: {-1, 5, 6} has nothing in cell 0, and pictures 5 and 6 in cells 1
// and 2.
std::string AtlasCells(const std::vector<int>& crops) {
    std::string s;
    for (int crop : crops) s += crop < 0 ? std::string(" cell none") : " cell atlas " + std::to_string(crop);
    return s;
}

// A panel texture for slices (painted by the description's statements).
std::string PanelTexture() {
    // White, so that a cast's colour decides how the panel looks. The 24 given to NineCrops is
    // repeated in the SliceCells calls of the scenes, and it must be larger than the corner radius
    // of 22, or the stretched middle pieces would contain part of the curve.
    return "texture panel size 64 64\npaint rrect 0 0 64 64 22 ffffffff\npaint frame 1 1 62 62 21 3 ffffff90\n" +
           NineCrops(24);
}

// The project of a description and its texture pack, where the textures named in `painted` are
// the given pictures (block-compressed) and the others are painted by the description.
bool WriteArchive(GenContext& ctx, const std::string& path, const std::string& text,
                  std::map<std::string, Canvas*> painted) {
    // The text is parsed once and both archive members come from the parsed description, so the
    // project and its textures cannot disagree about crops. An empty project counts as failure.
    // Errors carry the archive's path, and nothing is written unless the steps before the write
    // succeeded.
    std::string error;
    gumo::uibuild::ProjectDesc desc;
    if (!gumo::uibuild::ParseProjectText(text, &desc, &error)) {
        ctx.Error(path + ": " + error);
        return false;
    }
    std::vector<uint8_t> project = gumo::uibuild::WriteProject(desc, &error);
    std::vector<std::pair<std::string, gumo::uibuild::Canvas>> images;
    if (project.empty() || !gumo::uibuild::PaintTextures(desc, 0, &images, &error)) {
        ctx.Error(path + ": " + error);
        return false;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (auto& [name, image] : images) {
        // A texture is matched by the name it has in the description. An entry of `painted` whose
        // name the description lacks is passed over without an error, so a renamed texture must be
        // renamed in the callers' maps as well.
        auto it = painted.find(name);
        if (it != painted.end()) {
            // Crops are given in pixels of the described texture, so a picture of another size
            // would put them in the wrong places. For the atlas this catches a Describe and a
            // Paint that come from different packings.
            if (it->second->Width() != image.width || it->second->Height() != image.height) {
                ctx.Error(path + ": the picture of texture " + name + " does not have its size");
                return false;
            }
            files.emplace_back(name, art::ToDds(*it->second, art::Encoding::kBc3));
        } else {
            // Textures painted by the description's statements, such as the panel, stay
            // uncompressed; the block compression above is for the supplied pictures.
            files.emplace_back(name, gumo::WriteDds(uint32_t(image.width), uint32_t(image.height), gumo::gpu::Format::RGBA8,
                                                    {image.rgba}));
        }
    }
    return ctx.WriteFile(path, gumo::file::narc::Write({project, gumo::uibuild::WriteTexturePack(files)}, false));
}

// ---- the icon scene ----

// The cursor frames' label cells of a player: none, the player, then computers. Player 2 (index
// 1) counts its computer labels from cell 2 ("CPU", "CPU 1", ...), players 3 and 4 from cell 2 as
// computer 1.
std::vector<std::string> CursorLabels(int player) {
    // The index in this list is the cell index. Index 1 yields "", "2P", "CPU", "CPU 1" to "CPU 3"
    // (with the English word), while indexes 2 and 3 yield "", "3P" or "4P", then "CPU 1" to "CPU
    // 4". Cell 3 is thus computer 1 for the second player but computer 2 for the third and fourth.
    // The remaining players have two cells.
    std::vector<std::string> labels = {"", std::to_string(player + 1) + "P"};
    if (player == 1) {
        labels.push_back(g_charaSelectWords.cpu);
        for (int n = 1; n <= 3; ++n) labels.push_back(g_charaSelectWords.cpu + " " + std::to_string(n));
    } else if (player == 2 || player == 3) {
        for (int n = 1; n <= 4; ++n) labels.push_back(g_charaSelectWords.cpu + " " + std::to_string(n));
    }
    return labels;
}

// The label casts of a cursor (frame or team), one per player, of which a "%dp" motion shows one.
void CursorLabelCasts(std::ostringstream& s, Atlas& atlas, const std::string& suffix, float y) {
    // Registers the pictures of a player's labels and writes the cast that holds them. The casts
    // start undisplayed, and with cell 1, the player's own label, selected. The suffix becomes
    // part of the cast name, and the motions that switch these casts must be written with the same
    // one.
    for (int p = 0; p < kPlayers; ++p) {
        std::vector<int> crops;
        for (const std::string& text : CursorLabels(p)) {
            // The empty text stands for a cell without a picture. It still takes a place in the
            // list, so that the player's label is cell 1.
            if (text.empty()) {
                crops.push_back(-1);
                continue;
            }
            const uint32_t colour = text.rfind(g_charaSelectWords.cpu, 0) == 0 ? kComputerColour : kPlayerColours[p];
            crops.push_back(atlas.Add(120, 38, [text, colour](Canvas& c, float x, float yy, float w, float h) {
                Pill(c, text, x, yy, w, h, colour, 26);
            }));
        }
        s << "    cast cursor" << p + 1 << "p" << suffix << " image parent cursor_nul pos 0 " << F(y)
          << " size 96 30 display 0 linear cell_index 1" << AtlasCells(crops) << "\n";
    }
}

// Writes the motions "1p" to "8p" for a cursor whose labels CursorLabelCasts made with the same
// suffix. Each motion sets the display of every label and not just its own, so changing from one
// player to another also hides the label shown before.
void PlayerMotions(std::ostringstream& s, const std::string& ring, const std::string& suffix) {
    for (int p = 0; p < kPlayers; ++p) {
        s << "    animation " << p + 1 << "p end 1\n      motion " << ring << "\n        track color\n          key 0 "
          << Hex8(kPlayerColours[p]) << "\n";
        for (int q = 0; q < kPlayers; ++q)
            s << "      motion cursor" << q + 1 << "p" << suffix << "\n        track display\n          key 0 "
              << (q == p ? 1 : 0) << "\n";
    }
}

// The tournament's entrant labels of a team cursor ("cursor1p_bracket".."cursor8p_bracket", under
// "bracket_nul", which only "typ_bracket" shows): cell 0 the person ("1P".."8P" in the entrant's
// colour), cell 1 a computer without a number, cell n + 1 computer n (an entrant e is at most
// computer e + 1).
void BracketLabelCasts(std::ostringstream& s, Atlas& atlas, float y) {
    // The bracket's marks play "typ_bracket", which halves cursor_nul. The scale of 1.5 here makes
    // up for part of that: the labels end at 0.75 of their size, 72 x 22.5 instead of 96 x 30, and
    // stay readable beside the smaller ring.
    s << "    cast bracket_nul parent cursor_nul scale 1.5 1.5 display 0\n";
    // The computer labels look the same for every entrant, so they are added once, nine pictures
    // from no number to number 8, and shared by the casts below.
    std::vector<int> computers;
    for (int n = 0; n <= kBracketEntrants; ++n) {
        const std::string text = n == 0 ? g_charaSelectWords.cpu : g_charaSelectWords.cpu + " " + std::to_string(n);
        computers.push_back(atlas.Add(120, 38, [text](Canvas& c, float x, float yy, float w, float h) {
            Pill(c, text, x, yy, w, h, kComputerColour, 26);
        }));
    }
    for (int e = 0; e < kBracketEntrants; ++e) {
        const uint8_t* rgb = gumo::tournament::kEntrantColours[e];
        const uint32_t colour = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        std::vector<int> crops = {atlas.Add(120, 38, [e, colour](Canvas& c, float x, float yy, float w, float h) {
            Pill(c, std::to_string(e + 1) + "P", x, yy, w, h, colour, 26);
        })};
        // computers[0] is the label without a number, which puts computer n in cell n + 1. The
        // first entrant gets three cells ("1P", "CPU", "CPU 1"), the eighth ten. The highest index
        // read is 8, the last entry of the list; a larger bound here needs more pictures above.
        for (int n = 0; n <= e + 1; ++n) crops.push_back(computers[static_cast<size_t>(n)]);
        s << "    cast cursor" << e + 1 << "p_bracket image parent bracket_nul pos 0 " << F(y)
          << " size 96 30 display 0 linear" << AtlasCells(crops) << "\n";
    }
}

// The team cursor's motions "1p".."8p": the ring in the player's (the entrant's) colour and that
// player's label shown, the team label for players 1-4 and the tournament's label for entrants 1-8.
void TeamCursorMotions(std::ostringstream& s) {
    // Like PlayerMotions, but for two sets of labels. A motion switches both, and whether the
    // team's or the tournament's label is seen is left to "typ_bracket".
    for (int p = 0; p < kBracketEntrants; ++p) {
        const uint8_t* rgb = gumo::tournament::kEntrantColours[p];
        const uint32_t colour = p < kPlayers ? kPlayerColours[p] : (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        s << "    animation " << p + 1 << "p end 1\n      motion ring\n        track color\n          key 0 " << Hex8(colour)
          << "\n";
        for (int q = 0; q < kPlayers; ++q)
            s << "      motion cursor" << q + 1 << "p_team\n        track display\n          key 0 " << (q == p ? 1 : 0) << "\n";
        for (int q = 0; q < kBracketEntrants; ++q)
            s << "      motion cursor" << q + 1 << "p_bracket\n        track display\n          key 0 " << (q == p ? 1 : 0)
              << "\n";
    }
}

// Registers the pictures first, since the cell lists need their numbers, then writes the layers
// one after the other, each followed by its animations. Returns the scene text alone; the pictures
// stay in the atlas, which the caller must pack before describing or painting it. Cast, layer and
// motion names are what the screen looks things up by, so they cannot be changed here alone.
std::string IconScene(Atlas& atlas) {
    std::ostringstream s;
    // Drawn in white over a wider dark ring: the colour track of the player motions tints it, and
    // white takes on the player's colour unchanged. Both the cursor frame and the team cursor use
    // it.
    const int ring = atlas.Add(160, 160, [](Canvas& c, float x, float y, float w, float h) {
        const art::Sdf box = art::RoundRect(x + 10, y + 10, x + w - 10, y + h - 10, 26);
        c.Fill(art::Ring(box, 14), Rgba{0, 0, 0, 0.5f}, x, y, x + w, y + h);
        c.Fill(art::Ring(box, 9), art::Hex(0xFFFFFF), x, y, x + w, y + h);
    });
    // Points to the right; the left arrow is the same picture with "flip h" on its cast.
    const int arrow = atlas.Add(40, 48, [](Canvas& c, float x, float y, float w, float h) {
        const art::Sdf tri = art::Polygon({x + 6, y + 4, x + w - 4, y + h / 2, x + 6, y + h - 4});
        c.Fill(art::Grow(tri, 2.5f), Rgba{0, 0, 0, 0.5f}, x, y, x + w, y + h);
        c.Fill(tri, art::Hex(0xFFE060), x, y, x + w, y + h);
    });
    const int lock = atlas.Add(120, 120, [](Canvas& c, float x, float y, float w, float h) {
        c.Fill(art::RoundRect(x + 4, y + 4, x + w - 4, y + h - 4, 18), Rgba{0.05f, 0.05f, 0.1f, 0.7f}, x, y, x + w, y + h);
        c.Fill(art::Ring(art::Circle(x + w / 2, y + h * 0.42f, 18), 7), art::Hex(0xD0D4E0), x, y, x + w, y + h);
        c.Fill(art::RoundRect(x + w / 2 - 26, y + h * 0.45f, x + w / 2 + 26, y + h * 0.78f, 6), art::Hex(0xD0D4E0), x, y,
               x + w, y + h);
    });
    const int ok = atlas.Add(84, 46, [](Canvas& c, float x, float y, float w, float h) { Pill(c, "OK!", x, y, w, h, 0xF08020, 30); });
    // Added from 0 to 9 so that a digit is its own cell index in the two number casts of the
    // countdown.
    std::vector<int> digits;
    for (int d = 0; d < 10; ++d) {
        digits.push_back(atlas.Add(48, 64, [d](Canvas& c, float x, float y, float w, float h) {
            Label(c, std::to_string(d), x, y, w, h, art::Hex(0xFFFFFF), 58, 1, 3, art::Hex(0x102040));
        }));
    }
    const int timeCaption = atlas.Add(180, 34, [](Canvas& c, float x, float y, float w, float h) {
        Label(c, g_charaSelectWords.time, x, y, w, h, art::Hex(0xFFE080), 28, 1, 2, art::Hex(0x102040));
    });
    std::vector<int> tags;
    for (int p = 0; p < kPlayers; ++p) {
        tags.push_back(atlas.Add(64, 36, [p](Canvas& c, float x, float y, float w, float h) {
            Pill(c, std::to_string(p + 1) + "P", x, y, w, h, kPlayerColours[p], 26);
        }));
    }
    std::vector<int> columns;
    for (int t = 0; t < cs::kTeams; ++t) {
        // The card's upper 120 pixels are the coloured band with the suit and the team's name. The
        // suit is centred 58 below the top and reaches from 34 above that to 34 below at most, so
        // it ends at y + 92, where the box of the name begins.
        columns.push_back(atlas.Add(190, 600, [t](Canvas& c, float x, float y, float w, float h) {
            Card(c, x, y, w, h, kTeamColours[t], 120);
            const float cx = x + w / 2, cy = y + 58;
            const Rgba white = art::Hex(0xFFFFFF);
            // Suits are put together from overlapping circles and polygons with y growing
            // downwards: cy - 34 is the top of the spade, whose stem ends at cy + 32. The order of
            // the cases is that of kTeamColours and of the team names.
            art::Sdf suit;
            switch (t) {
                case 0:
                    suit = art::Union(art::Union(art::Circle(cx - 15, cy + 4, 17), art::Circle(cx + 15, cy + 4, 17)),
                                      art::Polygon({cx, cy - 34, cx - 31, cy + 2, cx + 31, cy + 2}));
                    suit = art::Union(suit, art::Polygon({cx, cy + 8, cx - 12, cy + 32, cx + 12, cy + 32}));
                    break;
                case 1:
                    suit = art::Union(art::Union(art::Circle(cx - 15, cy - 8, 17), art::Circle(cx + 15, cy - 8, 17)),
                                      art::Polygon({cx - 31, cy - 2, cx + 31, cy - 2, cx, cy + 32}));
                    break;
                case 2: suit = art::Polygon({cx, cy - 34, cx + 26, cy, cx, cy + 34, cx - 26, cy}); break;
                default:
                    suit = art::Union(art::Union(art::Circle(cx, cy - 16, 15), art::Circle(cx - 17, cy + 6, 15)),
                                      art::Circle(cx + 17, cy + 6, 15));
                    suit = art::Union(suit, art::Polygon({cx, cy, cx - 10, cy + 32, cx + 10, cy + 32}));
                    break;
            }
            c.Fill(art::Grow(suit, 3), Rgba{0, 0, 0, 0.4f}, x, y, x + w, y + 120);
            c.Fill(suit, white, x, y, x + w, y + 120);
            Label(c, g_charaSelectWords.teams[static_cast<size_t>(t)], x, y + 92, w, 30, white, 24, 1, 2, Rgba{0, 0, 0, 0.5f});
        }));
    }

    s << "scene " << cs::kIconScene << " size 1920 1080\n";
    // The team columns (teams 0-3 left to right) and the cursor places in them.
    s << "  layer " << cs::kTeamBgLayer << "\n    cast team_nul pos " << F(kGrid4[0]) << " " << F(kGrid4[1]) << "\n";
    // With a spacing of 210 the columns lie at -315, -105, 105 and 315 from the centre, 20 pixels
    // apart. The 1.5 centres a row of four teams, and the anchors below use the same expression,
    // so the two must change together.
    for (int t = 0; t < cs::kTeams; ++t)
        s << "    cast " << cs::kSuits[t] << " image parent team_nul pos " << F((static_cast<float>(t) - 1.5f) * 210) << " 0 size 190 600"
          << AtlasCells({columns[t]}) << " linear\n";
    {
        Anim(s, "in", 10).Cast("team_nul").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
        Anim(s, "out", 8).Cast("team_nul").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_y", {{0, 1}, {8, 0.85f}});
    }
    s << "  layer " << cs::kTeamPositionsLayer << "\n";
    // Anchors are numbered by player, then team: the second player in the third team is 1 * 4 + 2
    // + 1 = 7, at x = 960 + 0.5 * 210 = 1065 and y = 426 - 110 + 112 = 428. Players 5 to 8 share
    // the rows of players 1 to 4 because of the remainder. The rows run from 316 to 652, and a
    // 116-pixel ring there still ends inside the column, at 710 against 726.
    for (int p = 0; p < kPlayers; ++p)
        for (int t = 0; t < cs::kTeams; ++t)
            s << "    cast pos_cursor" << p * cs::kTeams + t + 1 << " pos " << F(kGrid4[0] + (static_cast<float>(t) - 1.5f) * 210)
              << " " << F(kGrid4[1] - 110 + static_cast<float>(p % 4) * 112) << "\n";

    // The grid and its cell anchors.
    s << "  layer " << cs::kIconLayer << "\n    cast grid pos " << F(kGrid12[0]) << " " << F(kGrid12[1]) << "\n"
      << "    cast grid_bg slice 3 3 parent grid pos 0 0 size 690 664 color 0c1a3cc0" << SliceCells("panel", 24);
    // Names count from 1, cells and portraits from 0: "icon1" is character 0. The grid therefore
    // shows the characters in roster order, and kGridCells must not exceed the number of
    // portraits.
    for (int k = 0; k < cs::kGridCells; ++k) {
        float x = 0, y = 0;
        CellOffset(k, &x, &y);
        s << "    cast icon" << k + 1 << " image parent grid pos " << F(x) << " " << F(y) << " size " << F(kCell) << " "
          << F(kCell) << " linear cell portraits " << k << "\n";
    }
    // A lock takes the place and size of the icon with the same number.
    for (int k = 0; k < cs::kGridCells; ++k) {
        float x = 0, y = 0;
        CellOffset(k, &x, &y);
        s << "    cast lock" << k + 1 << " image parent grid pos " << F(x) << " " << F(y) << " size " << F(kCell) << " "
          << F(kCell) << " hidden" << AtlasCells({lock}) << "\n";
    }
    // These two motions have counterparts of the same names in the layer of cell anchors below.
    // Both layers have to be moved to the same place, otherwise the cursors would stand beside the
    // cells.
    Anim(s, cs::kGridPlace12, 1).Cast("grid").Set("pos_x", kGrid12[0]).Set("pos_y", kGrid12[1]);
    Anim(s, cs::kGridPlace4, 1).Cast("grid").Set("pos_x", kGrid4[0]).Set("pos_y", kGrid4[1]);
    Anim(s, "in", 10).Cast("grid").Track("color_a", {{0, 0}, {10, 1}}).Track("scale_x", {{0, 0.94f}, {10, 1}}).Track("scale_y", {{0, 0.94f}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("grid").Set("color_a", 1);
    Anim(s, "out", 8).Cast("grid").Track("color_a", {{0, 1}, {8, 0}}).Track("scale_x", {{0, 1}, {8, 0.94f}}).Track("scale_y", {{0, 1}, {8, 0.94f}});

    // Repeats the offsets of the icons as anchors without pictures, under a parent of their own.
    // Since it does not hang on the "grid" cast, the scaling of that cast's "in" and "out" leaves
    // the anchors where they are.
    s << "  layer " << cs::kCellPositionsLayer << "\n    cast pos_cursor_nul pos " << F(kGrid12[0]) << " " << F(kGrid12[1]) << "\n";
    for (int k = 0; k < cs::kGridCells; ++k) {
        float x = 0, y = 0;
        CellOffset(k, &x, &y);
        s << "    cast pos_cursor" << k + 1 << " pos " << F(x) << " " << F(y) << "\n";
    }
    Anim(s, cs::kGridPlace12, 1).Cast("pos_cursor_nul").Set("pos_x", kGrid12[0]).Set("pos_y", kGrid12[1]);
    Anim(s, cs::kGridPlace4, 1).Cast("pos_cursor_nul").Set("pos_x", kGrid4[0]).Set("pos_y", kGrid4[1]);

    // A player's cursor frame with its label, pulsing while it moves.
    s << "  layer " << cs::kCursorFrameLayer << "\n    cast cursor_nul pos 2000 0\n"
      << "    cast frame image parent cursor_nul size 150 150 linear" << AtlasCells({ring}) << "\n";
    CursorLabelCasts(s, atlas, "", 60);
    // The empty suffix matches the labels made in the line above.
    PlayerMotions(s, "frame", "");
    // The first and last keys are equal, so the pulse repeats without a jump.
    Anim(s, "loop_on", 40, true)
        .Cast("frame")
        .Set("color_a", 1)
        .Track("scale_x", {{0, 1}, {20, 1.05f}, {40, 1}})
        .Track("scale_y", {{0, 1}, {20, 1.05f}, {40, 1}});
    // The scale is set back to 1 because the pulse may be stopped halfway, which would leave the
    // frame slightly enlarged.
    Anim(s, "loop_off", 6).Cast("frame").Track("color_a", {{0, 1}, {6, 0.55f}}).Set("scale_x", 1).Set("scale_y", 1);

    // The players standing on a cell, above it: one motion per set of up to four players. A player
    // alone on his cell shows no tag (his cursor's label names him).
    s << "  layer " << cs::kCursorTagLayer << "\n    cast cursor_nul pos 2000 0\n"
      << "    cast bg hitbox parent cursor_nul size " << F(kCell) << " " << F(kCell) << " hidden\n";
    // The offset of -58 puts the tag's middle near the cell's upper edge, which is 60 above its
    // centre.
    for (int p = 0; p < kPlayers; ++p)
        s << "    cast tag" << p + 1 << " image parent cursor_nul pos 0 -58 size 64 36 display 0 linear"
          << AtlasCells({tags[p]}) << "\n";
    // A mask has bit p set for player p + 1, and the loop covers the non-empty sets of eight
    // players. Those of one to four players make 8 + 28 + 56 + 70 = 162 motions.
    for (uint32_t mask = 1; mask < 256; ++mask) {
        if (__builtin_popcount(mask) > 4) continue;
        char name[16];
        cs::StackLabelMotion(mask, name);
        const int shown = __builtin_popcount(mask);
        Anim a(s, name, 1);
        int i = 0;
        for (int p = 0; p < kPlayers; ++p) {
            // Tags outside the set are switched off explicitly, so a motion for a smaller set also
            // clears the tags left by a larger one.
            const bool on = shown > 1 && (mask & (1u << p)) != 0;
            a.Cast("tag" + std::to_string(p + 1)).Set("display", on ? 1 : 0);
            // The tags are centred as a group, 66 apart for a width of 64. Mask 0x16 holds players
            // 2, 3 and 5, which get -66, 0 and 66; two players get -33 and 33. The counter i
            // advances only for shown tags, so a gap in the player numbers leaves no gap on the
            // screen.
            if (on) a.Set("pos_x", (static_cast<float>(i++) - static_cast<float>(shown - 1) / 2) * 66);
        }
    }

    // A player's cursor of the team selection: the character's picture in a frame of his colour,
    // "OK!" once decided, and the arrows beside it.
    s << "  layer " << cs::kTeamCursorLayer << "\n    cast team_icon image pos 2000 0 size 92 92 linear" << PortraitCells()
      << "\n    cast cursor_nul pos 2000 0\n    cast ring image parent cursor_nul size 116 116 linear" << AtlasCells({ring})
      << "\n";
    CursorLabelCasts(s, atlas, "_team", 50);
    BracketLabelCasts(s, atlas, 46);
    s << "    cast icon_ok pos 2000 0\n    cast icon_ok_mark image parent icon_ok pos 30 -34 size 70 38 display 0 linear"
      << AtlasCells({ok}) << "\n";
    TeamCursorMotions(s);
    // Hides the "OK!" mark as well, so returning from "press" to choosing takes the mark away
    // again.
    Anim(s, "loop_on", 40, true)
        .Cast("ring")
        .Set("color_a", 1)
        .Track("scale_x", {{0, 1}, {20, 1.06f}, {40, 1}})
        .Track("scale_y", {{0, 1}, {20, 1.06f}, {40, 1}})
        .Cast("icon_ok_mark")
        .Set("display", 0);
    Anim(s, "loop_off", 4).Cast("ring").Set("color_a", 0.5f).Cast("icon_ok_mark").Set("display", 0);
    // The ring is put back to full size and opacity first, as the pulse may have been anywhere;
    // the mark then shrinks from 1.6 to its normal size.
    Anim(s, "press", 8)
        .Cast("ring")
        .Set("color_a", 1)
        .Set("scale_x", 1)
        .Set("scale_y", 1)
        .Cast("icon_ok_mark")
        .Set("display", 1)
        .Track("scale_x", {{0, 1.6f}, {8, 1}})
        .Track("scale_y", {{0, 1.6f}, {8, 1}});
    // The tournament's player marks are copies of this layer riding on the bracket's lines: smaller,
    // and a mark whose entrant has lost greyed out.
    {
        Anim a(s, "typ_bracket", 1);
        a.Cast("team_icon").Set("scale_x", 0.5f).Set("scale_y", 0.5f)
            .Cast("cursor_nul").Set("scale_x", 0.5f).Set("scale_y", 0.5f)
            .Cast("bracket_nul").Set("display", 1);
        // Team labels are faded out by opacity and not by display, because the motions "1p" to
        // "8p" write the display of these same casts and would turn one of them on again.
        for (int p = 0; p < kPlayers; ++p) a.Cast("cursor" + std::to_string(p + 1) + "p_team").Set("color_a", 0);
    }
    // Restores the two opacities that "lose_bracket" lowers, so a mark can go from one state to
    // the other in either order.
    Anim(s, "win_bracket", 1).Cast("team_icon").Set("color_a", 1).Cast("ring").Set("color_a", 1);
    Anim(s, "lose_bracket", 1).Cast("team_icon").Set("color_a", 0.4f).Cast("ring").Set("color_a", 0.25f);
    s << "  layer " << cs::kArrowLayer << "\n    cast arrow_l pos 2000 0\n    cast arrow_l01 image parent arrow_l pos -74 0 size 30 36 flip h linear"
      << AtlasCells({arrow}) << "\n    cast arrow_r pos 2000 0\n    cast arrow_r01 image parent arrow_r pos 74 0 size 30 36 linear"
      << AtlasCells({arrow}) << "\n";
    Anim(s, "loop", 30, true)
        .Cast("arrow_l01")
        .Track("pos_x", {{0, -74}, {15, -80}, {30, -74}})
        .Cast("arrow_r01")
        .Track("pos_x", {{0, 74}, {15, 80}, {30, 74}});

    // The countdown of online matches, top right.
    s << "  layer " << cs::kTimerLayer << "\n    cast time_nul pos 1770 140\n"
      << "    cast clock_bg slice 3 3 parent time_nul size 190 120 color 102048e0" << SliceCells("panel", 24)
      << "    cast time_caption image parent time_nul pos 0 -38 size 150 28 linear" << AtlasCells({timeCaption}) << "\n";
    // Digit 0 is the left one. With a width of 48 at -25 and 25 the two stand 2 pixels apart, and
    // both carry the ten digit cells.
    for (int d = 0; d < 2; ++d)
        s << "    cast time_number" << d << " image parent time_nul pos " << (d == 0 ? -25 : 25) << " 14 size 48 64 linear"
          << AtlasCells(digits) << "\n";
    // Both places equal the position of the cast itself, so the countdown stays put between the
    // two selections. Moving it means changing the cast and both motions.
    Anim(s, "pos_chara", 1).Cast("time_nul").Set("pos_x", 1770).Set("pos_y", 140);
    Anim(s, "pos_team", 1).Cast("time_nul").Set("pos_x", 1770).Set("pos_y", 140);
    Anim(s, "in", 8).Cast("time_nul").Track("color_a", {{0, 0}, {8, 1}}).Track("scale_x", {{0, 1.3f}, {8, 1}}).Track("scale_y", {{0, 1.3f}, {8, 1}});
    Anim(s, "out", 8).Cast("time_nul").Track("color_a", {{0, 1}, {8, 0}});
    return s.str();
}

// An archive's name in the language being written: Japanese under its own name, English "_en".
std::string CharaSelectPath(const std::string& path, bool english) {
    return english ? gumo::assetgen::EnglishArchivePath(path) : path;
}

// The order is fixed: IconScene fills the atlas, Pack gives the pictures their places, and only
// then can Paint and Describe use them. The keys of the map are the texture names in the text, by
// which WriteArchive replaces the described textures with these canvases.
bool WriteIconArchive(GenContext& ctx, Canvas& portraits, bool english) {
    Atlas atlas;
    const std::string scene = IconScene(atlas);
    atlas.Pack(2048);
    Canvas painted = atlas.Paint();
    const std::string text = "project default_scene " + std::string(cs::kIconScene) + "\n" + PanelTexture() +
                             PortraitTexture() + atlas.Describe("atlas") + scene;
    return WriteArchive(ctx, CharaSelectPath(cs::kIconArchive, english), text, {{"portraits", &portraits}, {"atlas", &painted}});
}

// ---- the layout scenes ----

// Where a layout puts its panels and how big their parts are.
struct PanelGeometry {
    // Geometry fills this struct by position, with long lists of plain numbers. Adding, removing
    // or moving a field shifts the values after it, often without a compiler error, so the lists
    // must be changed together with the declaration.
    float w, h;                 // the panel
    float x[kPlayers], y[kPlayers];  // centres
    // The portrait is square, so one number is its size. This offset and those below are measured
    // from the panel's centre, with y growing downwards.
    float portrait, portraitX, portraitY;
    float nameW, nameH, nameX, nameY;
    float labelW, labelH, labelX, labelY;
    // A width of 0 means the layout has no user name, and LayoutScene then leaves out its plate
    // and text box.
    float userX, userY, userW;
    float specY;                // fever power bars; the spec name below them
    float padX, padY, padW;
    float teamX, teamY;         // four players: the team badge
    float okX, okY;             // the ready mark
    int panels;
};

// The layouts are 0 for one player, 1 for two, 2 for four, and the rest for eight. The first two
// share their numbers: layout 0 has one panel and no user name, and its second centre, (1590,
// 560), is where LayoutScene puts the message window.
PanelGeometry Geometry(int layout) {
    PanelGeometry g{};
    switch (layout) {
        case 0:
        case 1:
            g = {560, 720, {330, 1590}, {560, 560}, 400, 0, -70, 440, 70, 0, 170, 150, 48, -150, -318,
                 90, -318, layout == 0 ? 0.0f : 300.0f, 232, 0, 318, 320, 0, 0, 130, 40, layout == 0 ? 1 : 2};
            break;
        case 2:
            g = {440, 220, {255, 725, 1195, 1665}, {880, 880, 880, 880}, 188, -112, 4, 232, 44, 100, 8, 96, 34, 32, -82,
                 100, -40, 232, 46, 100, 84, 226, 150, -82, -112, 40, 4};
            break;
        default:
            g = {440, 104, {}, {}, 92, -164, 0, 200, 38, 95, -18, 70, 28, -80, -30, 0, 0, 0, 0, 95, 24, 200, 0, 0,
                 -134, 26, 8};
            // Two rows of four in the same columns as the four-player layout: index 5 lies at x =
            // 255 + 470 = 725, y = 940. The rows are 112 apart for panels 104 high, which leaves 8
            // pixels between them.
            for (int p = 0; p < kPlayers; ++p) {
                g.x[p] = 255 + static_cast<float>(p % 4) * 470;
                g.y[p] = p < 4 ? 828 : 940;
            }
            break;
    }
    return g;
}

// Texts of the cells.
std::string PadLayoutName(int n) { return g_charaSelectWords.padLayout + " " + static_cast<char>('A' + n); }

// Writes the scene for one of the four layouts and registers its pictures. The layout index
// selects the names of scene, title layer and panel motion, as well as the geometry. `names` is
// read by character number and must have an entry for each of the kCharacters. As in IconScene,
// the atlas still has to be packed afterwards.
std::string LayoutScene(int layout, Atlas& atlas, const std::vector<std::string>& names) {
    const PanelGeometry g = Geometry(layout);
    std::ostringstream s;
    s << "scene " << cs::kLayoutScenes[layout] << " size 1920 1080\n";

    // The title, top left.
    std::vector<int> logos, subs;
    for (const std::string& text : g_charaSelectWords.titles)
        logos.push_back(atlas.Add(600, 84, [text](Canvas& c, float x, float y, float w, float h) {
            Label(c, text, x, y, w, h, art::Hex(0xFFFFFF), 60, 1, 4, art::Hex(0x0C2050));
        }));
    for (const std::string& text : g_charaSelectWords.subtitles)
        subs.push_back(atlas.Add(380, 46, [text](Canvas& c, float x, float y, float w, float h) { Pill(c, text, x, y, w, h, 0xF08020, 30); }));
    s << "  layer " << cs::kTitleLayers[layout] << "\n    cast title_nul pos 0 0\n"
      << "    cast title_bg slice 3 3 parent title_nul pos 370 76 size 660 96 color 2f5fbfff" << SliceCells("panel", 24)
      << "    cast mainmenu_logo image parent title_nul pos 370 72 size 600 84 linear" << AtlasCells(logos) << "\n"
      << "    cast sab_index_logo image parent title_nul pos 300 146 size 380 46 linear" << AtlasCells(subs) << "\n";
    Anim(s, "in", 12).Cast("title_nul").Track("pos_x", {{0, -520}, {12, 0}}).Track("color_a", {{0, 0}, {12, 1}});
    Anim(s, "out", 10).Cast("title_nul").Track("pos_x", {{0, 0}, {10, -520}}).Track("color_a", {{0, 1}, {10, 0}});

    // The one-player layout's message window on the right.
    if (layout == 0) {
        // The window has the size of the player's panel and stands at the place the second
        // player's panel takes in the two-player layout. Its heading is painted into the picture,
        // while the hidden "sysfont" box marks the area for text below it.
        const int window = atlas.Add(560, 720, [](Canvas& c, float x, float y, float w, float h) {
            Card(c, x, y, w, h, 0x2F5FBF, 70);
            Label(c, g_charaSelectWords.profile, x, y + 8, w, 54, art::Hex(0xFFFFFF), 40, 1, 2, Rgba{0, 0, 0, 0.4f});
        });
        s << "  layer " << cs::kMessageWindowLayer << "\n    cast window image pos 1590 560 size 560 720 linear"
          << AtlasCells({window}) << "\n    cast sysfont hitbox parent window pos 0 40 size 500 500 hidden\n"
          << "      user font_align_h 1\n      user font_align_v 1\n";
        Anim(s, "in", 10).Cast("window").Track("pos_x", {{0, 1990}, {10, 1590}}).Track("color_a", {{0, 0}, {10, 1}});
        Anim(s, "out", 8).Cast("window").Track("pos_x", {{0, 1590}, {8, 1990}}).Track("color_a", {{0, 1}, {8, 0}});
    }

    // The panels.
    std::vector<int> nameCells, specCells, specNameCells(cs::kGridCells, -1), padCells;
    // Cell c is the name plate of character c. The name is copied into the painter because the
    // local string is gone when the atlas is painted.
    for (int c = 0; c < kCharacters; ++c) {
        const std::string name = names[static_cast<size_t>(c)];
        nameCells.push_back(atlas.Add(440, 70, [name, c](Canvas& cv, float x, float y, float w, float h) {
            const art::Sdf plate = art::RoundRect(x + 3, y + 3, x + w - 3, y + h - 3, (h - 6) / 2);
            cv.Fill(art::Grow(plate, 2), Rgba{0, 0, 0, 0.45f}, x, y, x + w, y + h);
            cv.Fill(plate, [&](float, float py) { return art::Mix(art::Hsv(chara::CharacterHue(c), 0.55f, 0.85f), art::Hsv(chara::CharacterHue(c), 0.7f, 0.5f), (py - y) / h); },
                    x, y, x + w, y + h);
            Label(cv, name, x, y, w, h, art::Hex(0xFFFFFF), 50, 1, 3, Rgba{0, 0, 0, 0.55f});
        }));
    }
    for (int c = 0; c < kCharacters; ++c)
        specCells.push_back(atlas.Add(300, 46, [c](Canvas& cv, float x, float y, float w, float h) {
            cv.Fill(art::RoundRect(x + 1, y + 1, x + w - 1, y + h - 1, 8), Rgba{0, 0, 0, 0.35f}, x, y, x + w, y + h);
            chara::PaintFeverPower(cv, c, x + 8, y + 5, w - 16, h - 10);
        }));
    // specNameCells already starts with kGridCells empty cells, so the stars of character c are
    // cell kGridCells + c: with a grid of 24, character 0 is cell 24 and the first 24 cells show
    // nothing. The bars in specCells have no such offset.
    for (int c = 0; c < kCharacters; ++c) {
        const int stars = chara::FeverPowerStars(c);
        specNameCells.push_back(atlas.Add(320, 34, [stars](Canvas& cv, float x, float y, float w, float h) {
            Label(cv, g_charaSelectWords.feverPower, x, y, w * 0.62f, h, art::Hex(0xFFE080), 26, 0, 2, Rgba{0, 0, 0, 0.5f});
            for (int i = 0; i < 5; ++i) {
                // The caption gets 62 percent of the width and the stars follow from 66 percent:
                // in a picture 320 wide the first is centred at 221.2 and the fifth at 309.2, so
                // with a radius of 10 it just fits.
                const float cx = x + w * 0.66f + static_cast<float>(i) * 22 + 10, cy = y + h / 2;
                cv.Fill(art::Star(cx, cy, 10, 4.5f, 5), i < stars ? art::Hex(0xFFD040) : Rgba{1, 1, 1, 0.25f}, x, y, x + w, y + h);
            }
        }));
    }
    for (int n = 0; n < cs::kControlLayouts; ++n)
        padCells.push_back(atlas.Add(300, 44, [n](Canvas& cv, float x, float y, float w, float h) {
            Pill(cv, PadLayoutName(n), x, y, w, h, 0x506890, 28);
        }));
    const int userPlate = atlas.Add(300, 46, [](Canvas& cv, float x, float y, float w, float h) {
        cv.Fill(art::RoundRect(x + 2, y + 2, x + w - 2, y + h - 2, (h - 4) / 2), Rgba{0.02f, 0.05f, 0.12f, 0.75f}, x, y, x + w, y + h);
    });
    const int line = atlas.Add(8, 8, [](Canvas& cv, float x, float y, float w, float h) { cv.FillRect(x, y, x + w, y + h, Rgba{1, 1, 1, 0.4f}); });
    std::vector<int> teamBadges;
    for (int t = 0; t < cs::kTeams; ++t)
        teamBadges.push_back(atlas.Add(164, 40, [t](Canvas& cv, float x, float y, float w, float h) {
            Pill(cv, g_charaSelectWords.teams[static_cast<size_t>(t)], x, y, w, h, kTeamColours[t], 26);
        }));

    s << "  layer " << cs::kInfoLayer << "\n";
    // Cast names carry the player's number, such as "chara_2p", except in the one-player layout,
    // where it is plain "chara". The panel's root does not go through this helper and is numbered
    // in every layout.
    auto part = [&](const char* base, int p) {
        return layout == 0 ? std::string(base) : std::string(base) + "_" + std::to_string(p + 1) + "p";
    };
    for (int p = 0; p < g.panels; ++p) {
        const std::string root = "null_chara" + std::to_string(p + 1) + "p";
        const uint32_t accent = kPlayerColours[p];
        const bool solo = layout == 0;
        // The panel is painted at its real size, so it needs a picture of its own for each
        // geometry and accent. The geometry is captured as a copy, since the painter outlives this
        // function. Panels higher than 300 get the 70-pixel band that holds a heading or labels,
        // lower ones a thin strip.
        const int bg = atlas.Add(static_cast<int>(g.w), static_cast<int>(g.h), [accent, g, solo](Canvas& cv, float x, float y, float w, float h) {
            Card(cv, x, y, w, h, accent, g.h > 300 ? 70 : 10);
            if (solo) Label(cv, g_charaSelectWords.yourCharacter, x, y + 8, w, 54, art::Hex(0xFFFFFF), 38, 1, 2, Rgba{0, 0, 0, 0.4f});
        });
        // Cell 0 is the player's number, cell 1 the word for the person at this machine's side of
        // the list, and cell n + 1 computer n, up to 7.
        std::vector<int> labels;
        labels.push_back(atlas.Add(150, 46, [p](Canvas& cv, float x, float y, float w, float h) {
            Pill(cv, std::to_string(p + 1) + "P", x, y, w, h, kPlayerColours[p], 32);
        }));
        labels.push_back(atlas.Add(150, 46, [p](Canvas& cv, float x, float y, float w, float h) {
            Pill(cv, g_charaSelectWords.you, x, y, w, h, kPlayerColours[p], 32);
        }));
        for (int n = 1; n <= 7; ++n)
            labels.push_back(atlas.Add(150, 46, [n](Canvas& cv, float x, float y, float w, float h) {
                Pill(cv, g_charaSelectWords.cpu + " " + std::to_string(n), x, y, w, h, kComputerColour, 30);
            }));
        const float pw = g.portrait;
        s << "    cast " << root << " hitbox pos " << F(g.x[p]) << " " << F(g.y[p]) << " size " << F(g.w) << " " << F(g.h) << " hidden\n"
          << "    cast " << part("bg", p) << " image parent " << root << " size " << F(g.w) << " " << F(g.h) << " linear"
          << AtlasCells({bg}) << "\n"
          << "    cast " << part("chara", p) << " image parent " << root << " pos " << F(g.portraitX) << " " << F(g.portraitY)
          << " size " << F(pw) << " " << F(pw) << " linear" << PortraitCells() << "\n"
          << "    cast " << part("chara_name", p) << " image parent " << root << " pos " << F(g.nameX) << " " << F(g.nameY)
          << " size " << F(g.nameW) << " " << F(g.nameH) << " linear" << AtlasCells(nameCells) << "\n"
          << "    cast " << part("control_txt", p) << " image parent " << root << " pos " << F(g.padX) << " " << F(g.padY)
          << " size " << F(g.padW) << " " << F(g.padW * 44 / 300) << " linear" << AtlasCells(padCells) << "\n";
        // The one-player panel has a painted heading in its band instead, so it gets no label
        // cast.
        if (layout != 0) {
            s << "    cast " << part("player", p) << " image parent " << root << " pos " << F(g.labelX) << " " << F(g.labelY)
              << " size " << F(g.labelW) << " " << F(g.labelH) << " linear" << AtlasCells(labels) << "\n";
        }
        // Layouts 1 and 2 have user names. The hidden box is 20 narrower and 8 lower than the
        // plate, which keeps text placed in it clear of the plate's round ends.
        if (g.userW > 0) {
            const float uh = 44;  // the name is drawn 38 pixels tall
            s << "    cast " << part("user_name", p) << " image parent " << root << " pos " << F(g.userX) << " " << F(g.userY)
              << " size " << F(g.userW) << " " << F(uh) << " linear" << AtlasCells({userPlate}) << "\n"
              << "    cast sysfont_" << p + 1 << "p hitbox parent " << root << " pos " << F(g.userX) << " " << F(g.userY)
              << " size " << F(g.userW - 20) << " " << F(uh - 8) << " hidden\n      user font_align_h 1\n      user font_align_v 1\n";
        }
        // Here 0 means that the layout has no fever power parts, which holds for eight players.
        // The heights are derived from the widths to keep the pictures' shape: bars 180 wide
        // become 27.6 high, from 300 x 46.
        if (g.specY != 0) {
            const float sw = layout <= 1 ? 300 : 180;
            s << "    cast " << part("chara_spec", p) << " image parent " << root << " pos " << F(layout <= 1 ? 0 : g.portraitX)
              << " " << F(g.specY) << " size " << F(sw) << " " << F(sw * 46 / 300) << " linear hidden" << AtlasCells(specCells)
              << "\n    cast " << part("chara_spec_name", p) << " image parent " << root << " pos " << F(layout <= 1 ? 0 : g.nameX)
              << " " << F(layout <= 1 ? g.specY + 42 : g.specY) << " size " << F(sw + 20) << " " << F((sw + 20) * 34 / 320)
              << " linear hidden" << AtlasCells(specNameCells) << "\n";
        }
        // Team badge and dividing line belong to the four-player layout, which is the one whose
        // geometry gives the badge a place.
        if (layout == 2) {
            s << "    cast " << part("team", p) << " image parent " << root << " pos " << F(g.teamX) << " " << F(g.teamY)
              << " size 123 30 linear hidden" << AtlasCells(teamBadges) << "\n"
              << "    cast " << part("line", p) << " image parent " << root << " pos " << F(g.userX) << " " << F(g.userY + 24)
              << " size 220 2" << AtlasCells({line}) << "\n";
        }
        if (layout != 0)
            s << "    cast pos_mark_ok_" << p + 1 << "p parent " << root << " pos " << F(g.okX) << " " << F(g.okY) << "\n";
        if (layout == 3)
            s << "    cast pos_control_select_" << p + 1 << "p parent " << root << " pos 0 0\n";
    }
    // Panels slide in from the nearer edge.
    auto slide = [&](const char* name, bool in, int end) {
        // One and two players move sideways by 600: the left panel starts at 330 - 600 = -270,
        // with its right edge at 10. The other layouts have their panels at the bottom and come up
        // by 300, from 880 to 1180 reversed. Both axes are keyed even where one stays constant, so
        // a panel ends exactly at its place from Geometry.
        Anim a(s, name, end);
        for (int p = 0; p < g.panels; ++p) {
            const std::string root = "null_chara" + std::to_string(p + 1) + "p";
            const float off = layout <= 1 ? (g.x[p] < 960 ? -600.0f : 600.0f) : 0.0f;
            const float drop = layout <= 1 ? 0.0f : 300.0f;
            const float x0 = in ? g.x[p] + off : g.x[p], x1 = in ? g.x[p] : g.x[p] + off;
            const float y0 = in ? g.y[p] + drop : g.y[p], y1 = in ? g.y[p] : g.y[p] + drop;
            a.Cast(root).Track("pos_x", {{0, x0}, {end, x1}}).Track("pos_y", {{0, y0}, {end, y1}}).Track("color_a", {{0, in ? 0.0f : 1.0f}, {end, in ? 1.0f : 0.0f}});
        }
    };
    slide("in", true, 12);
    slide("out", false, 10);
    // Has no tracks, as the panels already stand where Geometry puts them; it gives the scene a
    // motion of this name.
    Anim(s, cs::kPanelPlaces[layout], 1);
    // With eight players these motions set the opacity of a single player's label, full for "loop"
    // and faded for "style".
    if (layout == 3) {
        for (int p = 0; p < kPlayers; ++p) {
            Anim(s, "loop_" + std::to_string(p + 1) + "p", 1).Cast(part("player", p)).Set("color_a", 1);
            Anim(s, "style_" + std::to_string(p + 1) + "p", 1).Cast(part("player", p)).Set("color_a", 0.4f);
        }
    }

    // The ready mark and the pad layout selector of a player (copies for the others).
    const int ok = atlas.Add(170, 84, [](Canvas& cv, float x, float y, float w, float h) { Pill(cv, "OK!", x, y, w, h, 0xF08020, 56); });
    s << "  layer " << cs::kMarkOkLayer << "\n    cast mark_ok image pos 2000 0 size "
      << (layout == 3 ? "80 40" : layout == 2 ? "120 60" : "170 84")
      << " linear" << AtlasCells({ok}) << "\n";
    // The mark is fully opaque at 6 while it goes on shrinking until 10, so the end of the
    // movement is clearly seen.
    Anim(s, "in", 10).Cast("mark_ok").Track("scale_x", {{0, 1.8f}, {10, 1}}).Track("scale_y", {{0, 1.8f}, {10, 1}}).Track("color_a", {{0, 0}, {6, 1}});
    Anim(s, "out", 8).Cast("mark_ok").Track("color_a", {{0, 1}, {8, 0}});
    // The same arrow as in the icon scene. It is painted again because each archive has its own
    // atlas.
    const int arrow = atlas.Add(40, 48, [](Canvas& cv, float x, float y, float w, float h) {
        const art::Sdf tri = art::Polygon({x + 6, y + 4, x + w - 4, y + h / 2, x + 6, y + h - 4});
        cv.Fill(art::Grow(tri, 2.5f), Rgba{0, 0, 0, 0.5f}, x, y, x + w, y + h);
        cv.Fill(tri, art::Hex(0xFFE060), x, y, x + w, y + h);
    });
    const int prompt = atlas.Add(400, 34, [](Canvas& cv, float x, float y, float w, float h) {
        Label(cv, g_charaSelectWords.padPrompt, x, y, w, h, art::Hex(0xFFFFFF), 28, 1, 2, Rgba{0, 0, 0, 0.5f});
    });
    // The selector covers its panel (the icon scene draws in front of this one); with four panels
    // it covers only their lower part, below the user's name (names are drawn in front of every
    // scene). "col" is where the pointer decides, relative to the anchor.
    const float up = layout == 2 ? 50.0f : 0.0f;
    // For four players the selector's middle is 50 below the anchor. On a panel centred at 880 it
    // covers 870 to 990, the panel's lower edge, and the user name above it ends at 840 + 22 =
    // 862. "col" has no parent, so it is given the same offset itself and does not take part in
    // the scaling of null_control.
    s << "  layer " << cs::kControlSelectLayer << "\n    cast null_control hitbox pos 2000 0 size 430 130 hidden\n"
      << "    cast sel_nul parent null_control pos 0 " << F(up) << "\n"
      << "    cast sel_bg slice 3 3 parent sel_nul size 430 120 color 1a2c58f4" << SliceCells("panel", 24)
      << "    cast sel_title image parent sel_nul pos 0 -30 size 400 34 linear" << AtlasCells({prompt}) << "\n"
      << "    cast control_txt image parent sel_nul pos 0 18 size 300 44 linear" << AtlasCells(padCells) << "\n"
      << "    cast arrow_left image parent sel_nul pos -180 18 size 34 42 flip h linear" << AtlasCells({arrow}) << "\n"
      << "    cast arrow_right image parent sel_nul pos 180 18 size 34 42 linear" << AtlasCells({arrow}) << "\n"
      << "    cast col hitbox pos 0 " << F(up) << " size 430 120 color ffffff00\n";
    Anim(s, "in", 8).Cast("null_control").Track("scale_y", {{0, 0.2f}, {8, 1}}).Track("color_a", {{0, 0}, {8, 1}});
    Anim(s, "out", 6).Cast("null_control").Track("scale_y", {{0, 1}, {6, 0.2f}}).Track("color_a", {{0, 1}, {6, 0}});
    // The arrow moves 14 pixels outwards and back. Scale and opacity of null_control are set to
    // their open values, so a press that interrupts "in" does not leave the selector half open.
    Anim(s, "press_r", 8).Cast("arrow_right").Track("pos_x", {{0, 180}, {3, 194}, {8, 180}}).Cast("null_control").Set("scale_y", 1).Set("color_a", 1);
    Anim(s, "press_l", 8).Cast("arrow_left").Track("pos_x", {{0, -180}, {3, -194}, {8, -180}}).Cast("null_control").Set("scale_y", 1).Set("color_a", 1);
    return s.str();
}

// Same sequence as WriteIconArchive. The atlas is new for each layout and language, so picture
// numbers start from 0 again and belong to this scene text alone.
bool WriteLayoutArchive(GenContext& ctx, int layout, Canvas& portraits, const std::vector<std::string>& names, bool english) {
    Atlas atlas;
    const std::string scene = LayoutScene(layout, atlas, names);
    atlas.Pack(2048);
    Canvas painted = atlas.Paint();
    const std::string text = "project default_scene " + std::string(cs::kLayoutScenes[layout]) + "\n" + PanelTexture() +
                             PortraitTexture() + atlas.Describe("atlas") + scene;
    return WriteArchive(ctx, CharaSelectPath(cs::kLayoutArchives[layout], english), text, {{"portraits", &portraits}, {"atlas", &painted}});
}

// Names and portraits are prepared once, then five archives are written per language. The first
// failure ends the step with false; archives written before it remain.
gumo::assetgen::GenStepRegistrar reg("charaselect_ui", 320, [](GenContext& ctx) {
    std::vector<std::string> names;
    if (!gumo::assetgen::ReadCharacterNames(ctx, &names)) return false;
    Canvas portraits = PaintPortraits();
    for (const bool english : {false, true}) {
        // The words must be loaded before the first scene of a language is built, and || keeps
        // that order and skips the icon archive if loading fails.
        if (!LoadCharaSelectWords(ctx, english) || !WriteIconArchive(ctx, portraits, english)) return false;
        for (int layout = 0; layout < 4; ++layout)
            if (!WriteLayoutArchive(ctx, layout, portraits, names, english)) return false;
    }
    return true;
});

}  // namespace

// Generation step "station_ui": the broadcast station's UI projects, each archive with the project
// in member 0 and its painted textures in member 1.
// - "internet/gumogumoBS.narc": the browser (its first scene): the television wall on the page
//   panel behind everything, the list of eight rows with rank digits, title labels and "new"
//   marks, the counters and arrows, the thumbnail with the players' characters, the player
//   labels, names and flags, the poster's window and the rule and match logos;
// - "internet/gumogumoBS_panel.narc": the sort panel naming the list shown;
// - "internet/toukou.narc": the posting screen (scene "toukou") and its popup ("window03_popup").
// The words painted into the headings' textures come from assets/text/painted_words*.txt: each
// archive is written in Japanese under its own name and in English under "_en".
// Every layer, cast, motion and pose the two screens play, sample or wait for is written here
// (the names come from the screens' top comments); motions that screens wait for are short.
#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "tools/assetgen/gen_common.h"

namespace gumo::assetgen {
namespace gen_station_ui {

namespace art = gumo::assetgen::art;

// Paints a 64 x 64 rounded panel to be drawn by Slice. The corner radius of 22 lies within the
// border of 24 given to NineCrops, so the round corners stay out of the stretched middle. Slice
// gives SliceCells the same 24; change the two together.
std::string Panel(const std::string& name, const std::string& colour, const std::string& rim) {
    return "texture " + name + " size 64 64\npaint rrect 0 0 64 64 22 " + colour + "\npaint frame 1 1 62 62 21 3 " + rim +
           "\n" + NineCrops(24);
}
// The cast's name comes first and the texture second, the reverse of what a glance at "banner_bg",
// "accent" may suggest. The cells are appended straight to attrs, so attrs must stay on one line
// and hold no line break.
std::string Slice(const std::string& name, const std::string& texture, const std::string& attrs) {
    return "    cast " + name + " slice 3 3 " + attrs + SliceCells(texture, 24);
}
// Writes a hidden cast that keeps a place, a size and the two alignment values as user data. The
// text ends with a full line, so a caller may append further "user" lines for the same cast, as
// the popup does with font_type.
std::string Anchor(const std::string& name, const std::string& attrs, int alignH, int alignV) {
    return "    cast " + name + " image " + attrs + " hidden\n      user font_align_h " + std::to_string(alignH) +
           "\n      user font_align_v " + std::to_string(alignV) + "\n";
}
// Lists a cast's pictures in order, so that a picture is chosen by its number: Cells("digits", 3)
// gives " cell digits 0 cell digits 1 cell digits 2". Each part begins with a space and no line
// break follows, so attributes can still be added behind it. The count must not exceed the crops
// the texture declares.
std::string Cells(const std::string& texture, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += " cell " + texture + " " + std::to_string(i);
    return s;
}

// A texture of word cells (w x h each, 8 to a row) and its painted image.
struct Words {
    // Serves as the texture's name in the project text and as the key of its painted image in
    // Images; the two are matched by it.
    std::string name;
    std::vector<std::string> words;
    // Size of one cell in pixels, not of the whole texture.
    int w, h;
    // Given as rrggbb without alpha, unlike the rrggbbaa strings of the paint commands.
    uint32_t colour = 0xffffff;
};
// Declares the sheet from the same count and cell size that WordsImage paints with; the words
// themselves and their colour do not enter, which lets one declaration serve both languages.
std::string WordsDecl(const Words& t) {
    return gumo::assetgen::CellSheetDecl(t.name, static_cast<int>(t.words.size()), t.w, t.h);
}
std::vector<uint8_t> WordsImage(const Words& t) {
    // Rounds up to whole rows: the 11 tags need (11 + 7) / 8 = 2 rows, 8 words would need 1. The
    // canvas is eight cells wide even for a list of two words.
    const int n = static_cast<int>(t.words.size()), rows = (n + 7) / 8;
    art::Canvas c(t.w * 8, t.h * rows);
    for (int i = 0; i < n; ++i) {
        // As tall as the cell allows, narrower where a word would be wider than its cell.
        const std::string& word = t.words[static_cast<size_t>(i)];
        // A label cell 48 high starts with letters of 34.56; this is the upper limit, which the
        // width test below may lower.
        float height = static_cast<float>(t.h) * 0.72f;
        const float width = art::FontTextWidth(word, height), room = static_cast<float>(t.w) - 10;
        // Scales height by the same factor the width is over: in a 120 wide cell the room is 110,
        // so a word measuring 220 is drawn at half height. Words that fit keep the common height,
        // so short words in a sheet match each other.
        if (width > room) height *= room / width;
        // The point given is the middle of the cell. Word 9 of the 160 x 44 tags lies in column 1,
        // row 1, so its point is x 160 + 80 = 240, y 44 + 22 = 66.
        art::FontText(c, word, static_cast<float>((i % 8) * t.w + t.w / 2), static_cast<float>((i / 8) * t.h + t.h / 2), height,
                      art::Hex(t.colour), 1, 2, art::Hex(0x102040));
    }
    return art::ToDds(c, art::Encoding::kRgba);
}

// The order makes a cell's number equal to the digit it shows, so a digit can be used as the cell
// index directly.
Words DigitWords() { return {"digits", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 40, 56}; }
// The repeated COM1 and COM2 are needed: cells are picked by number, in groups of one (9), two
// (10-11) and three (12-14). Merging equal words would shift the later cells and leave fewer than
// the 15 that PlayerLabel lists.
Words LabelWords() {
    // Player labels: 0-7 the seats, 8 a computer, 9-14 the first, second or third computer of a
    // match by the seat it sits in.
    return {"labels", {"1P", "2P", "3P", "4P", "5P", "6P", "7P", "8P", "COM", "COM1", "COM1", "COM2", "COM1", "COM2", "COM3"}, 120, 48, 0xfff0a0};
}
// The position in this list is the cell number used by the flag casts, and PlayerInfo lists five
// cells; a new entry belongs at the end and needs that count raised.
Words FlagWords() { return {"flags", {"-", "JP", "US", "EU", "AS"}, 72, 40, 0xa8c0f0}; }

// Every word texture in a language: the headings (rules, matches, tags, titles, sorts, buttons) are
// painted words of assets/text/painted_words*.txt ("station.*"), the rest codes and figures.
std::vector<Words> AllWords(const PaintedWords& p, bool english) {
    // The number given to each List call has to agree with the Cells call that uses the sheet: 2
    // rules, 4 matches, 11 tags, 2 katagaki, 4 sorts, 2 buttons. Digits, labels and flags are the
    // same in both languages.
    return {DigitWords(),
            LabelWords(),
            {"rules", p.List(english, "station.rules", 2), 240, 64, 0xffe070},
            {"matches", p.List(english, "station.matches", 4), 240, 48},
            {"tags", p.List(english, "station.tags", 11), 160, 44, 0xd0f0ff},
            FlagWords(),
            {"katagaki", p.List(english, "station.katagaki", 2), 120, 44, 0xfff0a0},
            {"sorts", p.List(english, "station.sorts", 4), 360, 64},
            {"buttons", p.List(english, "station.buttons", 2), 240, 72}};
}

// Thumbnail cells: a character's cell is c + (0, 1 or 2); the mirrored sets use cells 3 and 8.
std::vector<uint8_t> ThumbImage() {
    // Eight by four cells give the 1024 x 512 declared in ThumbDecl; 26 of the 32 places are
    // filled.
    art::Canvas c(128 * 8, 128 * 4);
    for (int k = 0; k < 26; ++k) {
        int character = k;
        // Cells 3 and 8 repeat the character of the cell before them, and each repeat moves the
        // later characters one cell on. So cells 0-2 hold characters 0-2, cell 3 holds 2 again,
        // 4-7 hold 3-6, 8 holds 6 again, and 9-25 hold 7-23. Character 7 is therefore found at 7 +
        // 2 = 9.
        if (k == 3) character = 2;
        else if (k > 3 && k < 8) character = k - 1;
        else if (k == 8) character = 6;
        else if (k > 8) character = k - 2;
        // A portrait of 112 placed 8 px in leaves 8 px free on each side of the 128 cell, so
        // neighbours do not bleed into each other when the picture is scaled.
        chara::PaintPortrait(c, character, static_cast<float>((k % 8) * 128 + 8), static_cast<float>((k / 8) * 128 + 8), 112);
    }
    return art::ToDds(c, art::Encoding::kRgba);
}
// Must follow the layout of ThumbImage cell by cell, since nothing else ties a crop to its
// portrait. Each crop is left, top, right, bottom in pixels: cell 9 is 128 128 256 256. There is
// no paint command, as the pixels come from Images.
std::string ThumbDecl() {
    std::ostringstream s;
    s << "texture thumbs size 1024 512\n";
    for (int k = 0; k < 26; ++k) s << "crop_px " << (k % 8) * 128 << " " << (k / 8) * 128 << " " << (k % 8 + 1) * 128 << " " << (k / 8 + 1) * 128 << "\n";
    return s.str();
}

// Fifteen television pictures: a coloured test card each.
std::vector<uint8_t> TvImage() {
    // Two rows of eight places hold the fifteen pictures; the sixteenth place stays empty and
    // TvDecl makes no crop for it.
    art::Canvas c(128 * 8, 96 * 2);
    for (int i = 0; i < 15; ++i) {
        const float x0 = static_cast<float>((i % 8) * 128), y0 = static_cast<float>((i / 8) * 96);
        // Spreads the hues evenly over fifteen steps, so that no two pictures share a background
        // colour.
        const art::Rgba base = art::Hsv(static_cast<float>(i) / 15.0f, 0.5f, 0.55f);
        c.VerticalGradient(x0, y0, x0 + 128, y0 + 96, art::Shade(base, 1.3f), art::Shade(base, 0.6f));
        // Five bars, 16 wide and 4 apart, run from x 14 to 110 of the 128 px picture. The hue
        // depends on b + i, so the colour order shifts by one bar from picture to picture.
        for (int b = 0; b < 5; ++b)
            c.FillRect(x0 + 14 + b * 20, y0 + 56, x0 + 30 + b * 20, y0 + 80, art::Hsv(static_cast<float>(b + i) / 5.0f, 0.6f, 0.8f));
        // The disc spans y 14 to 50 and so ends above the bars, which start at y 56. The last four
        // values are the bounds of this picture's own cell.
        c.Fill(art::Circle(x0 + 64, y0 + 32, 18), art::Hex(0xffffff, 0.5f), x0, y0, x0 + 128, y0 + 96);
    }
    return art::ToDds(c, art::Encoding::kRgba);
}
// Repeats the grid of TvImage, 128 x 96 per picture; its size line and its count of 15 must change
// along with the canvas there and with Cells("tv", 15).
std::string TvDecl() {
    std::ostringstream s;
    s << "texture tv size 1024 192\n";
    for (int i = 0; i < 15; ++i) s << "crop_px " << (i % 8) * 128 << " " << (i / 8) * 96 << " " << (i % 8 + 1) * 128 << " " << (i / 8 + 1) * 96 << "\n";
    return s.str();
}

// The list rows of both screens (centre x, width) and, from a row's centre, the mark at its left
// end and the place of its "new" mark: the rows stand inside the menu frame's page panel (its
// white box, from x 80) and inside the rows' pointer areas (to x 641).
constexpr int kRowX = 365, kRowW = 550, kMarkX = -kRowW / 2 + 16, kNewX = kRowW / 2 - 55;

// Builds the texture and font declarations that all three projects share, so a texture added here
// reaches each of them. Textures with paint commands are drawn from this text; the word sheets,
// "thumbs" and "tv" carry crops alone and take their pixels from Images under the same names.
std::string Textures(const std::vector<Words>& words) {
    std::ostringstream s;
    // "white" is a plain area to be tinted by a cast's colour. "clear" has no paint command and
    // stays empty: it gives a cast a picture that shows nothing.
    s << "texture white size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\ntexture clear size 8 8\ncrop 0 0 1 1\n";
    // Painted in white so that the cast's colour decides the tint; the inside has alpha 40 hex,
    // about a quarter, and the rim is opaque.
    s << "texture glow size 64 64\npaint rrect 0 0 64 64 26 ffffff40\npaint frame 2 2 60 60 24 5 ffffffff\n" << NineCrops(24);
    // Cell 0 points up (base at y 56, tip at y 8) and cell 1 points down; Arrows relies on this
    // order.
    s << "texture updown size 128 64\npaint tri 4 56 60 56 32 8 ffffffff\npaint tri 68 8 124 8 96 56 ffffffff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\n";
    s << Panel("window", "16223cff", "6a8ad0a0") << Panel("accent", "3a6fd6ff", "ffffff60") << Panel("row", "22345cff", "6a8ad080")
      << Panel("rowlit", "3a6fd6ff", "ffe070ff") << Panel("rowown", "2f7a5aff", "b8ffd0c0") << Panel("badge", "e04848ff", "ffd0d0ff")
      << Panel("screen", "0c1424ff", "6a8ad0c0");
    // The list rows at their own proportions (a rounded panel per look: plain, under the cursor,
    // own), so their ends stay round, and the mark at a row's left end in the same three looks.
    s << "texture list_rows size " << kRowW + 8 << " 224\n";
    // The order plain, under the cursor, own is a cell number shared with the three marks in
    // list_marks, so one index selects a row's look and its mark together.
    const char* rowLooks[3][2] = {{"22345cff", "6a8ad0a0"}, {"3a6fd6ff", "ffe070ff"}, {"2f7a5aff", "b8ffd0c0"}};
    for (int k = 0; k < 3; ++k)
        s << "paint rrect 2 " << 2 + 74 * k << " " << kRowW << " 70 18 " << rowLooks[k][0] << "\npaint frame 2 " << 2 + 74 * k
          << " " << kRowW << " 70 18 2 " << rowLooks[k][1] << "\n";
    // Cuts each strip with its 2 px margin: for k = 2 the crop is 0 148 554 222, around a panel
    // reaching from x 2 to 552. The margin keeps the smoothed edge from being cut off.
    for (int k = 0; k < 3; ++k) s << "crop_px 0 " << 74 * k << " " << kRowW + 4 << " " << 74 * k + 74 << "\n";
    s << "texture list_marks size 48 52\npaint rrect 2 2 12 48 6 8a9ab0ff\npaint rrect 18 2 12 48 6 ffe070ff\n"
         "paint rrect 34 2 12 48 6 b8ffd0ff\ncrop_px 0 0 16 52\ncrop_px 16 0 32 52\ncrop_px 32 0 48 52\n";
    s << "texture list_cells size 192 64\npaint rrect 2 2 60 60 14 22345cff\npaint rrect 66 2 60 60 14 3a6fd6ff\n"
         "paint rrect 130 2 60 60 14 2f7a5aff\ncrop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\n";
    s << "texture mode_cells size 256 64\npaint disc 32 32 22 8a9ab0ff\npaint disc 96 32 22 e0b030ff\n"
         "paint disc 160 32 22 3cae58ff\npaint disc 224 32 22 d8583cff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n";
    s << "texture bg_cells size 256 64\npaint fill 00000000\npaint rrect 0 0 64 64 8 1c2c50ff\npaint rrect 64 0 64 64 8 4a3a18ff\n"
         "paint rrect 128 0 64 64 8 183a28ff\npaint rrect 192 0 64 64 8 3a1830ff\n"
         "crop_px 0 0 64 64\ncrop_px 64 0 128 64\ncrop_px 128 0 192 64\ncrop_px 192 0 256 64\n";
    s << ThumbDecl() << TvDecl();
    // The two fonts hold these characters and no others, so each "string" written with "text big"
    // or "text small" has to be spelled with them; an underscore or a percent sign, for instance,
    // is missing.
    constexpr const char* kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?'()/-+&#<>";
    s << "texture glyphs_big size 1024 256\nfont big texture glyphs_big size 56\nchars " << kChars
      << "\ntexture glyphs_small size 1024 128\nfont small texture glyphs_small size 34\nchars " << kChars << "\n";
    for (const Words& w : words) s << WordsDecl(w);
    return s.str();
}

// Paints the pictures for one language. The names must be those declared in Textures. Word sheets
// differ by language, while the thumbnails and televisions come out the same on both calls.
NamedImages Images(const std::vector<Words>& words) {
    NamedImages images;
    for (const Words& w : words) images.emplace_back(w.name, WordsImage(w));
    images.emplace_back("thumbs", ThumbImage());
    images.emplace_back("tv", TvImage());
    return images;
}

// Fade and slide motions of a panel root.
void FadeMotions(std::ostringstream& s, const std::string& root, const std::vector<std::string>& ins,
                 const std::vector<std::string>& outs, const std::vector<std::string>& loops, float dimmed = 1.0f) {
    // The last key stands at the motion's length, so the fade ends exactly when the motion does; a
    // screen waiting for the motion then finds the root fully at its target. Motions are appended
    // to the stream, so this has to be called after the casts of the layer they belong to and
    // before the next layer is opened.
    for (const std::string& m : ins) Anim(s, m, 10).Cast(root).Track("color_a", {{0, 0}, {10, dimmed}});
    // Starts from dimmed, the value at which the "in" motions end and the loops hold, so that
    // going from one to the next makes no jump.
    for (const std::string& m : outs) Anim(s, m, 8).Cast(root).Track("color_a", {{0, dimmed}, {8, 0}});
    // Holds the value over the whole loop. With dimmed at 0 the motion exists and can be played,
    // yet shows nothing.
    for (const std::string& m : loops) Anim(s, m, 60, true).Cast(root).Set("color_a", dimmed);
}

// Uses the fixed cast names "banner", "banner_bg" and "banner_text" in a layer named by the
// caller. The title is drawn in the big font and runs to the end of its line, so it must be a
// single line.
void TitleLayer(std::ostringstream& s, const std::string& layer, const std::string& title) {
    s << "  layer " << layer << "\n    cast banner pos 330 110\n" << Slice("banner_bg", "accent", "parent banner size 520 84")
      << "    cast banner_text image parent banner size 480 80\n      text big align_h center align_v center\n      string " << title
      << "\n";
    FadeMotions(s, "banner", {"in"}, {"out"}, {"loop"});
}

void DigitCasts(std::ostringstream& s, const std::string& prefix, const std::string& parent, float x, float y) {
    // Names the casts prefix0 to prefix2 from left to right, 30 px apart. For x = -20 the centres
    // are -20, 10 and 40, which leaves the counter's slash at 82 clear, and the second number
    // starts at 110.
    for (int i = 0; i < 3; ++i)
        s << "    cast " << prefix << i << " image parent " << parent << " pos " << F(x + 30.0f * static_cast<float>(i)) << " " << F(y)
          << " size 30 42" << Cells("digits", 10) << "\n";
}

// Arrow layers above and below a list.
void Arrows(std::ostringstream& s, float x, float yUp, float yDown, const std::string& suffix) {
    for (int k = 0; k < 2; ++k) {
        const std::string layer = k == 0 ? "arrow_up" : "arrow_down";
        // The suffix goes on the cast and not on the layer: with "_panel" the layer arrow_up holds
        // the cast arrow_up_panel.
        const std::string cast = layer + suffix;
        s << "  layer " << layer << "\n    cast " << cast << " image pos " << F(x) << " " << F(k == 0 ? yUp : yDown)
          << " size 48 40 cell updown " << k << " color ffe070ff\n";
        // No loop is asked for here because the arrows get their own pulsing one below; a second
        // "loop" would clash with it.
        FadeMotions(s, cast, {"in"}, {"out"}, {});
        // Ends on the value it starts with, so the pulse repeats without a jump.
        Anim(s, "loop", 60, true).Cast(cast).Track("color_a", {{0, 1}, {30, 0.5f}, {60, 1}});
        // Sets alpha to 1 first, as a press can come while the pulse is at half strength.
        Anim(s, "press", 8).Cast(cast).Set("color_a", 1).Track("scale_x", {{0, 1}, {3, 1.4f}, {8, 1}}).Track("scale_y", {{0, 1}, {3, 1.4f}, {8, 1}});
    }
}

// The player-info layer: names, flags, the label anchors (both styles) and the version.
void PlayerInfo(std::ostringstream& s, float x, float y, const std::vector<std::string>& motions) {
    // All casts of the layer hang from "info", so one alpha track on it fades names, flags and
    // version together.
    s << "  layer playerinfo\n    cast info pos " << F(x) << " " << F(y) << "\n";
    for (int p = 0; p < 4; ++p) {
        // The four columns lie at -330, -110, 110 and 330, evenly about the centre; a bar of 210
        // in a step of 220 leaves 10 px between names. Thumbnail uses the same columns, so each
        // name stands under its character.
        const float px = -330.0f + 220.0f * static_cast<float>(p);
        s << Slice("name" + std::to_string(p) + "_bar", "window", "parent info pos " + F(px) + " 150 size 210 52 color ffffffd0");
        s << Anchor("name" + std::to_string(p) + "_sysfont", "parent info pos " + F(px) + " 150 size 200 44 color ffffffff", 1, 1);
        // The shadow is written before the flag so that it is drawn behind it. It lists the same
        // five cells, tinted half-transparent black, so both casts need the same cell number.
        for (const char* f : {"_flag_shadow", "_flag"})
            s << "    cast name" << p << f << " image parent info pos " << F(px + 70) << " 112 size 60 34" << Cells("flags", 5)
              << (std::string(f).find("shadow") != std::string::npos ? " color 00000080" : "") << "\n";
        // Two places are kept for each player's label, the second 40 px further left and 12 px
        // lower.
        s << "    cast pos_player" << p << " parent info pos " << F(px) << " 100\n";
        s << "    cast pos_player_nostyle" << p << " parent info pos " << F(px - 40) << " 112\n";
    }
    s << Anchor("num_replay_ver", "parent info pos 360 -170 size 90 40 color ffffffff", 1, 1);
    // The fade is chosen from the motion's name. "out" runs from 1 to 0, a name containing
    // "no_replay" stays at 0 throughout, and the rest run from 0 to 1, so in_1p and in_4p are the
    // same fade under two names.
    for (const std::string& m : motions) {
        const bool out = m == "out";
        const bool none = m.find("no_replay") != std::string::npos;
        Anim(s, m, 10).Cast("info").Track("color_a", {{0, out ? 1.0f : 0.0f}, {10, out || none ? 0.0f : 1.0f}});
    }
}

// The thumbnail: its backdrop by match kind and four character casts (names given).
void Thumbnail(std::ostringstream& s, float x, float y, const std::vector<std::string>& charas,
               const std::vector<std::string>& motions) {
    s << "  layer thumbnail\n    cast thumb pos " << F(x) << " " << F(y) << "\n";
    s << "    cast thumbnail_bg image parent thumb size 860 300 cell bg_cells 0 cell bg_cells 1 cell bg_cells 2 cell bg_cells 3\n";
    // Reads charas[0] to charas[3] without a check, so the caller must pass at least four names.
    // The two on the right get a width of -170, which mirrors them to face the two on the left.
    for (int p = 0; p < 4; ++p)
        s << "    cast " << charas[static_cast<size_t>(p)] << " image parent thumb pos " << F(-330.0f + 220.0f * static_cast<float>(p))
          << " -10 size " << (p >= 2 ? "-170" : "170") << " 170" << Cells("thumbs", 26) << "\n";
    for (const std::string& m : motions) {
        const bool out = m == "out";
        const bool none = m.find("no_replay") != std::string::npos;
        // Unlike PlayerInfo, a "no_replay" motion fades the backdrop up to 0.35 instead of 0, so a
        // faint picture area remains while the names are gone.
        Anim(s, m, 10).Cast("thumb").Track("color_a", {{0, out ? 1.0f : 0.0f}, {10, out ? 0.0f : none ? 0.35f : 1.0f}});
    }
}

void PlayerLabel(std::ostringstream& s, bool styles) {
    s << "  layer player\n    cast null_player image pos 0 0 size 110 44\n    cast player_logo image parent null_player size 110 44" << Cells("labels", 15)
      << "\n";
    // The two style casts are optional because the browser has them and the posting screen does
    // not; both start hidden.
    if (styles)
        for (const char* c : {"player_style_shadow", "player_style"})
            s << "    cast " << c << " image parent null_player pos 0 -40 size 40 40 cell white 0 hidden\n";
    FadeMotions(s, "null_player", {"in"}, {"out"}, {});
}

// Layers are drawn in the order they are written, so this order is the stacking: the television
// wall first, then title, counters and rows, then the description, and the "new" marks on top.
// Move a layer and what it covers changes.
std::string BrowserText(const std::string& textures) {
    std::ostringstream s;
    // The default scene has to be the name of a scene written below, and the textures come before
    // the scenes whose casts name them.
    s << "project default_scene gumogumoBS\n" << textures;
    s << "texture dummy_gumogumoBS_katagaki size 8 8\npaint fill ffffffff\ncrop 0 0 1 1\n";
    s << "scene gumogumoBS size 1920 1080\n";
    // The television wall: four rows of seven on the menu frame's page panel (its white box, x 80
    // to 1840, y 150 to 970), each television in a cell of the page's seventh and quarter, 15 px
    // apart, so that none is drawn past the page's edges.
    constexpr float kPageL = 80, kPageT = 150, kCellW = 1760.0f / 7, kCellH = 820.0f / 4;
    // A cell is about 251.4 x 205, so a television is about 236.4 x 190. The last one has its
    // centre near x 1714.3, y 867.5 and ends near x 1832.5, y 962.5, inside the page's 1840 and
    // 970.
    constexpr float kTvW = kCellW - 15, kTvH = kCellH - 15;
    s << "  layer bg_offset\n";
    // These casts mark places and draw nothing. Number 14 really has two underscores in its name;
    // the screen finds casts by name, so do not even it out with the others.
    for (int t = 0; t < 28; ++t)
        s << "    cast " << (t == 14 ? "pos__bg_tv14" : "pos_bg_tv" + std::to_string(t)) << " pos "
          << F(kPageL + kCellW * (static_cast<float>(t % 7) + 0.5f)) << " " << F(kPageT + kCellH * (static_cast<float>(t / 7) + 0.5f))
          << "\n";
    // One television is enough for the layer, standing at the first of the 28 places. The picture
    // is 26 narrower and 32 lower than its frame, leaving a border of 13 and 16 px.
    s << "  layer bg\n    cast null_bg_offset image pos " << F(kPageL + kCellW / 2) << " " << F(kPageT + kCellH / 2) << " size "
      << F(kTvW) << " " << F(kTvH) << "\n"
      << Slice("tv_frame", "screen", "parent null_bg_offset size " + F(kTvW) + " " + F(kTvH) + " color ffffff90")
      << "    cast bg_tv image parent null_bg_offset size " << F(kTvW - 26) << " " << F(kTvH - 32) << Cells("tv", 15)
      << " color ffffff70\n";
    FadeMotions(s, "null_bg_offset", {"in"}, {"out"}, {});
    // Squeezes the width to a twentieth at the midpoint and opens it again, which looks like a
    // turn about the upright axis. Alpha is set to 1 so the turn is visible whatever motion ran
    // before.
    Anim(s, "rot", 18).Cast("null_bg_offset").Set("color_a", 1).Track("scale_x", {{0, 1}, {9, 0.05f}, {18, 1}});
    TitleLayer(s, "index_gumogumoBS", "Broadcast Station");
    // Counters: total on the left, position on the right.
    s << "  layer total_panel\n    cast counts pos 330 220\n" << Slice("counts_bg", "window", "parent counts size 420 60");
    s << "    cast counts_text image parent counts pos -120 0 size 160 50\n      text small align_h center align_v center\n      string Posts\n";
    DigitCasts(s, "total_num", "counts", -20, 0);
    s << "    cast counts_slash image parent counts pos 82 0 size 30 42\n      text small align_h center align_v center\n      string /\n";
    DigitCasts(s, "list_num", "counts", 110, 0);
    FadeMotions(s, "counts", {"in"}, {"out"}, {});
    Arrows(s, 330, 272, 878, "_panel");
    // The rows.
    s << "  layer list_offset\n";
    // Eight places from y 330 to 834. The step of 72 leaves 10 px between rows of 62.
    for (int i = 0; i < 8; ++i) s << "    cast pos_list" << i << " pos " << kRowX << " " << 330 + 72 * i << "\n";
    // The row's anchor and hit area: an empty picture (without a cell it would be a white box
    // behind the row).
    s << "  layer list\n    cast null_list_offset image pos " << kRowX << " 330 size " << kRowW << " 62 cell clear 0\n";
    s << "    cast list_panel0 image parent null_list_offset size " << kRowW << " 62 linear cell list_rows 0 cell list_rows 1 cell list_rows 2\n";
    // kMarkX is -275 + 16 = -259, which puts the mark at x 106, 16 px inside the row's left end at
    // x 90.
    s << "    cast list_panel1 image parent null_list_offset pos " << kMarkX << " 0 size 12 44 linear cell list_marks 0 cell list_marks 1 cell list_marks 2\n";
    s << "    cast list_katagaki image parent null_list_offset pos " << kMarkX + 59 << " 0 size 90 38" << Cells("katagaki", 2) << "\n";
    const char* digits[4] = {"rank_num1000", "rank_num100", "rank_num10", "rank_num1"};
    // Highest place first, 22 px apart, with centres from -133 to -67. The last digit ends at -56,
    // just before the title's area, which begins at 80 - 130 = -50.
    for (int d = 0; d < 4; ++d)
        s << "    cast " << digits[d] << " image parent null_list_offset pos " << kMarkX + 126 + 22 * d << " 0 size 22 36" << Cells("digits", 10) << "\n";
    s << Anchor("list_sysfont0", "parent null_list_offset pos 80 0 size 260 50 color ffffffff", 0, 1);
    s << "    cast pos_new_list parent null_list_offset pos " << kNewX << " 0\n";
    // The list widget's motions: rows enter and leave one after another (the cursor row enlarged);
    // rows without an entry show nothing (an empty list no empty bars).
    FadeMotions(s, "null_list_offset", {"in", "in_off"}, {"out", "out_off"}, {"loop_off"});
    FadeMotions(s, "null_list_offset", {"in_no_replay"}, {"out_no_replay"}, {"loop_no_replay"}, 0.0f);
    // 1.03 is close to the limit: the 550 row grows to 566.5 and its left edge moves from x 90 to
    // about 81.8, just inside the page panel's edge at 80.
    Anim(s, "in_on", 10).Cast("null_list_offset").Track("color_a", {{0, 0}, {10, 1}}).Set("scale_x", 1.03f);
    Anim(s, "out_on", 8).Cast("null_list_offset").Track("color_a", {{0, 1}, {8, 0}}).Set("scale_x", 1.03f);
    // Begins and ends at 1.03, where "in_on", "on" and "press" leave the row, so the cursor row
    // starts breathing without a jump.
    Anim(s, "loop_on", 60, true).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {30, 1.01f}, {60, 1.03f}});
    Anim(s, "on", 6).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1}, {6, 1.03f}});
    // The reverse of "on": it starts from the enlarged width and returns to the 1 used by the
    // "_off" motions.
    Anim(s, "off", 6).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {6, 1}});
    Anim(s, "press", 12).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {4, 0.95f}, {12, 1.03f}});
    // The description: logos, thumbnail, players, the poster.
    s << "  layer replay\n    cast logos pos 1300 170\n" << Slice("logos_bg", "window", "parent logos size 880 90");
    // Each shadow comes first to lie behind its logo, and the word "shadow" in the name selects
    // the dark tint. The pair lists the same cells, so both must be given the same number.
    for (const char* c : {"logo_big_shadow", "logo_big"})
        s << "    cast " << c << " image parent logos pos -250 0 size 240 64" << Cells("rules", 2) << (std::string(c).find("shadow") != std::string::npos ? " color 00000080" : "") << "\n";
    for (const char* c : {"logo_small_shadow", "logo_small"})
        s << "    cast " << c << " image parent logos pos 150 0 size 240 48" << Cells("matches", 4) << (std::string(c).find("shadow") != std::string::npos ? " color 00000080" : "") << "\n";
    FadeMotions(s, "logos", {"in_no_replay", "next_no_replay"}, {"out"}, {"loop_no_replay"}, 1.0f);
    // Starts at half strength instead of 0, so moving to the next entry dims the logos briefly
    // without blinking them out.
    Anim(s, "next", 8).Cast("logos").Track("color_a", {{0, 0.5f}, {8, 1}});
    // Written before the thumbnail so that it lies behind it; 900 against the backdrop's 860
    // leaves a rim of 20 px on either side.
    s << "  layer thumbnail_mask\n    cast mask_frame pos 1300 400\n" << Slice("mask_body", "window", "parent mask_frame size 900 330");
    FadeMotions(s, "mask_frame", {"in"}, {"out"}, {});
    // Shared by the thumbnail and the player information, so that both layers answer to the same
    // motion name. Both "is_no_replay" and "in_no_replay" contain "no_replay" and get the dimmed
    // or empty form.
    const std::vector<std::string> thumbMotions = {"in_1p", "in_2p", "in_2p_com", "in_3p", "in_4p", "is_no_replay", "in_no_replay", "out"};
    Thumbnail(s, 1300, 390, {"thumbnail_chara01", "thumbnail_chara02", "thumbnail_chara03", "thumbnail_chara04"}, thumbMotions);
    PlayerInfo(s, 1300, 400, thumbMotions);
    PlayerLabel(s, true);
    s << "  layer userinfo\n    cast user pos 1300 800\n" << Slice("user_bg", "window", "parent user size 880 190");
    s << "    cast user_caption image parent user pos -300 -60 size 200 40\n      text small align_h left align_v center\n      string Posted by\n";
    s << Anchor("userinf_sysfont2", "parent user pos -40 -60 size 420 48 color ffffffff", 0, 1)
      << Anchor("userinf_sysfont1", "parent user pos -200 10 size 300 44 color c8d8ffff", 0, 1)
      << Anchor("userinf_sysfont0", "parent user pos 80 10 size 160 44 color c8d8ffff", 0, 1)
      << Anchor("no_replay_sysfont", "parent user size 800 60 color ffffffff", 1, 1);
    for (int i = 0; i < 2; ++i)
        s << "    cast userinfo_window_tag" << i << " image parent user pos " << 200 + 170 * i << " 60 size 150 40" << Cells("tags", 11) << "\n";
    s << "    cast pos_new_userinfo parent user pos 380 -60\n";
    // "in_no_replay" fades this window in fully, in contrast to the player information: the anchor
    // no_replay_sysfont hangs from the same root and would be invisible otherwise.
    FadeMotions(s, "user", {"in", "in_no_replay"}, {"out"}, {});
    // The "new" marks last, over the rows and the poster's window.
    s << "  layer new\n    cast new_offset pos " << kRowX + kNewX << " 330\n" << Slice("new_bg", "badge", "parent new_offset size 104 38")
      << "    cast new_text image parent new_offset size 96 34\n      text small align_h center align_v center\n      string NEW\n";
    FadeMotions(s, "new_offset", {"in"}, {"out"}, {});
    return s.str();
}

std::string SortPanelText(const std::string& textures) {
    std::ostringstream s;
    s << "project default_scene gumogumoBS_panel\n" << textures;
    // Under the rows, as wide as they are and inside the page panel (which ends at y 970).
    s << "scene gumogumoBS_panel size 1920 1080\n  layer sort_panel\n    cast sort_root pos " << kRowX << " 932\n"
      << Slice("sort_bg", "accent", "parent sort_root size " + std::to_string(kRowW - 30) + " 64")
      << "    cast sort image parent sort_root size 320 54" << Cells("sorts", 4) << "\n";
    // Gives 225: a hint of width 60 reaches from 195 to 255, clear of the sort name's half width
    // of 160 and inside the panel's half width of 260.
    const int hintX = kRowW / 2 - 50;
    // Keyboard and gamepad hints share the same two places, and all four start with display 0, so
    // none is seen until one of the "typ_" motions has been played.
    for (const auto& [cast, x, label] : {std::tuple{"hint_keys", -hintX, "<"}, std::tuple{"hint_keys_r", hintX, ">"},
                                         std::tuple{"hint_pad", -hintX, "LB"}, std::tuple{"hint_pad_r", hintX, "RB"}})
        s << "    cast " << cast << " image parent sort_root pos " << x
          << " 0 size 60 40 display 0\n      text small align_h center align_v center\n      string " << label << "\n";
    FadeMotions(s, "sort_root", {"in"}, {"out"}, {});
    // Sets all four casts, not just the pair to be shown, so that switching from the other device
    // also hides its hints.
    Anim(s, "typ_keyboard", 1).Cast("hint_keys").Set("display", 1).Cast("hint_keys_r").Set("display", 1).Cast("hint_pad").Set("display", 0).Cast("hint_pad_r").Set("display", 0);
    Anim(s, "typ_gamepad", 1).Cast("hint_keys").Set("display", 0).Cast("hint_keys_r").Set("display", 0).Cast("hint_pad").Set("display", 1).Cast("hint_pad_r").Set("display", 1);
    return s.str();
}

// Writes two scenes into one project: the posting screen, which opens by default, and the popup.
// Many cast names repeat those of the browser, but row heights, steps and some motions differ, so
// a change in one screen is not carried to the other.
std::string PostingText(const std::string& textures) {
    std::ostringstream s;
    s << "project default_scene toukou\n" << textures;
    s << "scene toukou size 1920 1080\n";
    TitleLayer(s, "index_toukou", "Post a Replay");
    s << "  layer message_window\n    cast msg pos 1300 960\n" << Slice("msg_bg", "window", "parent msg size 880 90")
      << Anchor("sysfont0", "parent msg size 840 76 color ffffffff", 1, 1);
    FadeMotions(s, "msg", {"in"}, {"out"}, {});
    s << "  layer total_panel\n    cast counts pos 330 230\n" << Slice("counts_bg", "window", "parent counts size 420 60");
    s << "    cast counts_text image parent counts pos -120 0 size 160 50\n      text small align_h center align_v center\n      string Saved\n";
    DigitCasts(s, "total_num", "counts", -20, 0);
    s << "    cast counts_slash image parent counts pos 82 0 size 30 42\n      text small align_h center align_v center\n      string /\n";
    DigitCasts(s, "list_num", "counts", 110, 0);
    FadeMotions(s, "counts", {"in"}, {"out"}, {});
    Arrows(s, 330, 290, 880, "_panel");
    s << "  layer list_offset\n";
    // Six places from y 360 to 800; a step of 88 leaves 18 px between rows of 70.
    for (int i = 0; i < 6; ++i) s << "    cast pos_list" << i << " pos " << kRowX << " " << 360 + 88 * i << "\n";
    s << "  layer list\n    cast null_list_offset image pos " << kRowX << " 360 size " << kRowW << " 70 cell clear 0\n";
    s << "    cast list_panel0 image parent null_list_offset size " << kRowW << " 70 linear cell list_rows 0 cell list_rows 1 cell list_rows 2\n";
    s << "    cast list_panel1 image parent null_list_offset pos " << kMarkX << " 0 size 12 48 linear cell list_marks 0 cell list_marks 1 cell list_marks 2\n";
    s << "    cast list_mode image parent null_list_offset pos " << kMarkX + 54 << " 0 size 48 48" << Cells("mode_cells", 4) << "\n";
    s << "    cast list_black image parent null_list_offset size " << kRowW << " 70 color 00000000\n";
    s << Anchor("list_sysfont0", "parent null_list_offset pos 10 0 size 360 54 color ffffffff", 0, 1);
    s << "    cast pos_new_list parent null_list_offset pos " << kNewX << " 0\n";
    FadeMotions(s, "null_list_offset", {"in_off", "in_on"}, {"out_off", "out_on", "out_no_replay"}, {"loop_off"});
    // Here a row without an entry is dimmed to 0.3 and stays visible, where the browser hides it
    // by using 0.
    FadeMotions(s, "null_list_offset", {"in_no_replay"}, {}, {"loop_no_replay"}, 0.3f);
    Anim(s, "on", 6).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1}, {6, 1.03f}});
    Anim(s, "off", 6).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {6, 1}});
    Anim(s, "press", 12).Cast("null_list_offset").Set("color_a", 1).Track("scale_x", {{0, 1.03f}, {4, 0.95f}, {12, 1.03f}});
    s << "  layer new\n    cast new_offset pos " << kRowX + kNewX << " 360\n" << Slice("new_bg", "badge", "parent new_offset size 104 38")
      << "    cast new_text image parent new_offset size 96 34\n      text small align_h center align_v center\n      string NEW\n";
    FadeMotions(s, "new_offset", {"in"}, {"out"}, {});
    s << "  layer replay\n    cast logos pos 1300 170\n" << Slice("logos_bg", "window", "parent logos size 880 90");
    for (const char* c : {"logo_big_shadow", "logo_big"})
        s << "    cast " << c << " image parent logos pos -250 0 size 240 64" << Cells("rules", 2) << (std::string(c).find("shadow") != std::string::npos ? " color 00000080" : "") << "\n";
    // Spelled "smale" in this screen and "small" in the browser; the name is the link to the
    // screen, so the spelling has to stay.
    for (const char* c : {"logo_smale_shadow", "logo_smale"})
        s << "    cast " << c << " image parent logos pos 60 0 size 240 48" << Cells("matches", 4) << (std::string(c).find("shadow") != std::string::npos ? " color 00000080" : "") << "\n";
    for (int i = 0; i < 2; ++i)
        s << "    cast replay_tag" << i << " image parent logos pos " << 250 + 160 * i - 80 << " 0 size 150 40" << Cells("tags", 11) << "\n";
    FadeMotions(s, "logos", {"in", "in_no_replay"}, {"out"}, {"loop_no_replay"});
    s << "  layer thumbnail_mask\n    cast mask_frame pos 1300 430\n" << Slice("mask_body", "window", "parent mask_frame size 900 420");
    FadeMotions(s, "mask_frame", {"in"}, {"out"}, {});
    // Holds the browser's player counts plus "in_set" and the "on_" family. Those names contain no
    // "no_replay" and are not "out", so they too fade from 0 to 1.
    const std::vector<std::string> motions = {"in_no_replay", "in_set", "out", "in_1p", "in_2p", "in_2p_com", "in_3p", "in_4p",
                                              "on_1p", "on_2p", "on_2p_com", "on_3p", "on_4p"};
    Thumbnail(s, 1300, 390, {"thumbnail_chara00", "thumbnail_chara01", "thumbnail_chara02", "thumbnail_chara03"}, motions);
    PlayerInfo(s, 1300, 430, motions);
    PlayerLabel(s, false);
    // The posting popup.
    s << "scene window03_popup size 1920 1080\n";
    // The shade covers the full 1920 x 1080 from its centre. Its alpha 78 hex is 120 of 255, or
    // 0.47, the value the motions below use. The font_type line must follow directly on the
    // sysfont1 anchor to belong to it. Button 2's place is 960 - 200, 500 - 20 = 760, 480, where
    // the button layer starts.
    s << "  layer window_popup_bg initial out\n    cast shade image pos 960 540 size 1920 1080 cell white 0 color 06102878\n"
      << "    cast frame pos 960 500\n" << Slice("window", "window", "parent frame size 900 520")
      << Slice("title_bar", "accent", "parent frame pos 0 -216 size 860 64")
      << "    cast title image parent frame pos 0 -216 size 820 60\n      text small align_h center align_v center\n      string Broadcast Station\n"
      << Anchor("sysfont1", "parent frame pos 0 170 size 820 80 color ffffffff", 1, 1)
      << "      user font_type 0\n"
      << "    cast pos_window03_button_2 parent frame pos -200 -20\n    cast pos_window03_button_1 parent frame pos 200 -20\n";
    // Shade and frame are separate casts with their own tracks because they end at different
    // strengths, 0.47 and 1. The frame is opaque at 8 and finishes growing at 10.
    Anim(s, "in", 10).Cast("shade").Track("color_a", {{0, 0}, {10, 0.47f}}).Cast("frame").Track("color_a", {{0, 0}, {8, 1}}).Track(
        "scale_x", {{0, 0.85f}, {10, 1}}).Track("scale_y", {{0, 0.85f}, {10, 1}});
    Anim(s, "loop", 60, true).Cast("shade").Set("color_a", 0.47f).Cast("frame").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
    // Holds the same resting state as "loop" without repeating, so changing between the two shows
    // no difference.
    Anim(s, "blank", 4).Cast("shade").Set("color_a", 0.47f).Cast("frame").Set("color_a", 1).Set("scale_x", 1).Set("scale_y", 1);
    Anim(s, "out", 8).Cast("shade").Track("color_a", {{0, 0.47f}, {8, 0}}).Cast("frame").Track("color_a", {{0, 1}, {8, 0}});
    // The glow is 30 px larger than the panel both ways, so 15 px show around it. The lit logo is
    // written after the unlit one and covers it when displayed, which is why the motions switch
    // the lit one alone.
    s << "  layer window03_button\n    cast window03_button_shadow pos 760 480\n"
      << "    cast glow slice 3 3 parent window03_button_shadow size 330 230 color ffd84aff display 0" << SliceCells("glow", 24)
      << "    cast window03_button_panel image parent window03_button_shadow size 300 200 cell list_cells 1 cell list_cells 0\n"
      << "    cast window03_button_logo_off image parent window03_button_shadow size 240 72" << Cells("buttons", 2) << " color c0c8e0ff\n"
      << "    cast window03_button_logo_on image parent window03_button_shadow size 240 72" << Cells("buttons", 2) << " display 0\n";
    // Writes one button motion: alpha runs from a0 to a1, and "on" decides the growth to 1.06, the
    // glow and the lit logo. Both displays are set in the off case too, so that leaving the lit
    // state clears them.
    auto button = [&](const std::string& name, int end, float a0, float a1, bool on, bool loop) {
        Anim(s, name, end, loop).Cast("window03_button_shadow").Track("color_a", {{0, a0}, {end, a1}}).Track(
            "scale_x", {{0, 1}, {end, on ? 1.06f : 1.0f}}).Track("scale_y", {{0, 1}, {end, on ? 1.06f : 1.0f}})
            .Cast("glow").Set("display", on ? 1.0f : 0.0f).Cast("window03_button_logo_on").Set("display", on ? 1.0f : 0.0f);
    };
    button("in_on", 10, 0, 1, true, false);
    button("in_off", 10, 0, 1, false, false);
    button("loop_on", 60, 1, 1, true, true);
    button("loop_off", 60, 1, 1, false, true);
    button("on", 6, 1, 1, true, false);
    button("off", 6, 1, 1, false, false);
    button("out_on", 8, 1, 0, true, false);
    button("out_off", 8, 1, 0, false, false);
    // Starts and ends at 1.06, the size at which the lit button's motions end, and dips to 0.94
    // between them.
    Anim(s, "press", 12).Cast("window03_button_shadow").Set("color_a", 1).Track("scale_x", {{0, 1.06f}, {4, 0.94f}, {12, 1.06f}}).Track(
        "scale_y", {{0, 1.06f}, {4, 0.94f}, {12, 1.06f}}).Cast("glow").Set("display", 1);
    return s.str();
}

GenStepRegistrar reg("station_ui", 336, [](GenContext& ctx) {
    const PaintedWords* painted = PaintedWords::Load(ctx);
    if (painted == nullptr) return false;
    const std::vector<Words> japanese = AllWords(*painted, false), english = AllWords(*painted, true);
    // Asked after the lists of both languages have been taken and before anything is painted, so a
    // failure ends the step with no archive written.
    if (!painted->Check(ctx)) return false;
    const NamedImages japaneseImages = Images(japanese), englishImages = Images(english);
    // One declaration serves both languages, since it depends on names, counts and cell sizes and
    // not on the words. It holds as long as both languages have equally long lists.
    const std::string textures = Textures(english);
    // The calls are joined by &&, so the first failure skips the remaining archives and fails the
    // step, while archives already written stay. Each archive receives the full set of images, as
    // each project declares all the textures.
    return WriteUiArchiveInLanguages(ctx, "internet/gumogumoBS.narc", BrowserText(textures), japaneseImages,
                                     BrowserText(textures), englishImages) &&
           WriteUiArchiveInLanguages(ctx, "internet/gumogumoBS_panel.narc", SortPanelText(textures), japaneseImages,
                                     SortPanelText(textures), englishImages) &&
           WriteUiArchiveInLanguages(ctx, "internet/toukou.narc", PostingText(textures), japaneseImages,
                                     PostingText(textures), englishImages);
});

}  // namespace gen_station_ui
}  // namespace gumo::assetgen

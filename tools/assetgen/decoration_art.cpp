// The decoration previews' pictures (decoration_art.h).
#include "tools/assetgen/decoration_art.h"

#include <cmath>
#include <cstdio>

#include "menus/frame/background.h"
#include "src/game/match/decoration_list.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::decoration {

int StagePictureCount() { return Gumo::kDecorationBackgroundCount + 1; }

void PaintQuestion(art::Canvas& c, float cx, float cy, float size) {
    art::FontText(c, "?", cx, cy, size, art::Hex(0xffffff), 1, size / 12, art::Hex(0x202838));
}

art::Canvas PaintStagePictures(int w, int h, int columns, float questionAt) {
    const int count = StagePictureCount();
    // The row count rounds up, so 10 pictures in 4 columns take 3 rows; columns must be above
    // zero.
    art::Canvas c(columns * w, (count + columns - 1) / columns * h);
    // Shapes and marks keep their size to the picture: drawn for a picture 160 wide.
    const float k = static_cast<float>(w) / 160.0f;
    for (int p = 0; p < count; ++p) {
        const float x = static_cast<float>((p % columns) * w), y = static_cast<float>((p / columns) * h);
        // The index one past the built-in stages is the random choice and must not reach the
        // kDecorationBackgrounds lookup below.
        if (p == Gumo::kDecorationBackgroundCount) {
            for (int band = 0; band < 4; ++band)
                c.FillRect(x + band * w / 4.0f, y, x + (band + 1) * w / 4.0f, y + h, art::Hsv(band / 4.0f, 0.45f, 0.75f));
            PaintQuestion(c, x + w / 2.0f, y + h * questionAt, 64 * k);
            continue;
        }
        const gumo::menu::BackgroundRow* row =
            gumo::menu::GetBackgroundRow(static_cast<uint32_t>(Gumo::kDecorationBackgrounds[p]));
        // The number stays 0 when the stage has no row or its archive name does not fit the
        // pattern, so such a stage is still painted. "ingame_bg/bg_12.narc" gives 12.
        int number = 0;
        if (row != nullptr) std::sscanf(row->archive, "ingame_bg/bg_%d.narc", &number);
        // Steps of 137.5 degrees put consecutive numbers far apart in hue: number 3 gives 412.5,
        // wrapped to 52.5 degrees.
        const float hue = std::fmod(static_cast<float>(number) * 137.5f, 360.0f) / 360.0f;
        c.VerticalGradient(x, y, x + w, y + h, art::Hsv(hue, 0.6f, 0.3f), art::Hsv(hue + 35 / 360.0f, 0.45f, 0.9f));
        // For a number of zero or more this gives 4 to 8 shapes, so the division by shapes - 1
        // below cannot be by zero.
        const int shapes = 4 + number % 5;
        for (int i = 0; i < shapes; ++i) {
            // Size and height come from remainders rather than a random source, so each run paints
            // the same bytes and WriteFile can leave the file alone. The radius is 8 to 24, times
            // k.
            const float r = (8 + static_cast<float>((number * 53 + i * 97) % 5) * 4) * k;
            const float sx = x + 10 * k + static_cast<float>(i) * (w - 20 * k) / static_cast<float>(shapes - 1);
            const float sy = y + 8 * k + static_cast<float>((number * 31 + i * 211) % 800) * (h - 16 * k) / 800.0f;
            // Clipping to the cell keeps circles near an edge out of the neighbouring picture.
            c.Fill(art::Circle(sx, sy, r), art::Hsv(std::fmod(hue + (180 + i * 25) / 360.0f, 1.0f), 0.35f, 1.0f, 0.35f), x, y,
                   x + w, y + h);
        }
    }
    return c;
}

int SkinLineupCount() { return Gumo::kDecorationSkinCount + 1; }

namespace {

// The heap: colours 1-4 (red, green, blue, yellow) by column and row, 0 empty, bottom row last.
constexpr int kColumns = 6, kRows = 3;
constexpr int kHeap[kRows][kColumns] = {
    {0, 0, 3, 0, 0, 0},
    {1, 2, 3, 3, 0, 4},
    {1, 1, 2, 2, 4, 4},
};

// Positions outside the heap read as empty, so pieces at its border need no special case when
// links are worked out.
int At(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns ? kHeap[row][column] : 0;
}

}  // namespace

art::Canvas PaintSkinLineups() {
    const int count = SkinLineupCount();
    art::Canvas c(kLineupW, count * kLineupPitch);
    // Six columns of 64 and three rows of 60 fill kLineupW x kLineupH exactly; a change to one
    // needs the other changed too.
    constexpr float kCellW = 64, kCellH = 60;
    for (int n = 0; n < count; ++n) {
        const float x0 = 0, y0 = static_cast<float>(kLineupGap + n * kLineupPitch);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const int colour = At(row, column);
                if (colour == 0) continue;
                const float x = x0 + kCellW * static_cast<float>(column), y = y0 + kCellH * static_cast<float>(row);
                if (n == Gumo::kDecorationSkinCount) {
                    const float cx = x + kCellW / 2, cy = y + kCellH / 2;
                    c.Fill(art::Circle(cx, cy, 25), art::Hex(0x9aa2b4), x, y, x + kCellW, y + kCellH);
                    c.Fill(art::Ring(art::Circle(cx, cy, 25), 3), art::Hex(0x3a4050), x, y, x + kCellW, y + kCellH);
                    PaintQuestion(c, cx, cy, 40);
                    continue;
                }
                // One bit for each neighbour of the same colour: 1 below, 2 above, 4 right, 8
                // left. The piece at row 1, column 2 (colour 3) matches above and to the right,
                // giving 6. Empty places were skipped earlier, so 0 never matches 0.
                const int links = (At(row + 1, column) == colour ? 1 : 0) | (At(row - 1, column) == colour ? 2 : 0) |
                                  (At(row, column + 1) == colour ? 4 : 0) | (At(row, column - 1) == colour ? 8 : 0);
                match::PaintSkinPiece(c, n, colour, links, x, y);
            }
    }
    return c;
}

}  // namespace gumo::assetgen::decoration

/*
 * Paints menu portraits and fever charts from a character's index and its chain-power table,
 * keeping no state between calls. A portrait is stacked back to front on the caller's canvas:
 * card, rear headgear, body, face, front headgear. Each layer covers earlier ones, so the order of
 * the fills is part of the picture. Its features come from remainders of the index, so the same
 * index gives the same creature. The chart and the star rating both measure one character against
 * the whole roster, the chart by the highest single value and the stars by sums.
 */
#include "tools/assetgen/chara_art.h"

#include <algorithm>
#include <cmath>

#include "src/game/rules/player/rule_block.h"
#include "src/system/core/roster.h"

namespace gumo::assetgen::chara {
namespace {

using namespace art;

// Each character's power table is read at indices 0 to 11, so it must hold at least this many
// entries; index k is chain k + 1.
constexpr int kChains = 12;

// A smooth arc of segments through the angles a0..a1 (radians) of an ellipse.
Sdf Arc(float cx, float cy, float rx, float ry, float a0, float a1, float width) {
    // A distance of 1e30 covers nothing, which makes this an empty shape for the first Union to
    // start from.
    Sdf arc = [](float, float) { return 1e30f; };
    constexpr int kSteps = 10;
    for (int i = 0; i < kSteps; ++i) {
        const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / kSteps;
        const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / kSteps;
        // Segment takes a radius, hence half the width. Rows run downwards, so angles between 0
        // and pi trace the lower half of the ellipse and those between pi and 2 pi the upper half.
        arc = Union(arc, Segment(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1),
                                 cy + ry * std::sin(t1), width / 2));
    }
    return arc;
}

// Starting at 1 rather than 0 keeps the result usable as a divisor even if the tables hold nothing
// but zeros.
float MaxFeverPower() {
    float best = 1;
    for (int c = 0; c < static_cast<int>(kCharacterCount); ++c)
        for (int k = 0; k < kChains; ++k) best = std::max(best, static_cast<float>(Gumo::GetCharacterFeverChainPowerTable(c)[k]));
    return best;
}

float FeverPowerSum(int character) {
    float sum = 0;
    for (int k = 0; k < kChains; ++k) sum += static_cast<float>(Gumo::GetCharacterFeverChainPowerTable(character)[k]);
    return sum;
}

}  // namespace

float CharacterHue(int character) { return static_cast<float>(character) / static_cast<float>(kCharacterCount); }

// Every measure is a fraction of `size`, turned into pixels by X and Y, so the drawing scales as a
// whole. Each Fill is clipped to the square, so nothing spills into a neighbouring portrait.
void PaintPortrait(Canvas& c, int character, float x, float y, float size) {
    const float s = size;
    auto X = [&](float f) { return x + f * s; };
    auto Y = [&](float f) { return y + f * s; };
    const float hue = CharacterHue(character);
    const float x1 = x + s, y1 = y + s;

    // The card: a gradient in the character's hue with a light rim, and a soft light behind.
    const Sdf card = RoundRect(X(0.03f), Y(0.03f), X(0.97f), Y(0.97f), s * 0.12f);
    c.Fill(card, [&](float, float py) { return Mix(Hsv(hue + 0.02f, 0.30f, 0.98f), Hsv(hue + 0.06f, 0.62f, 0.55f), (py - y) / s); },
           x, y, x1, y1);
    c.Fill(Intersect(Circle(X(0.5f), Y(0.52f), s * 0.40f), card), Rgba{1, 1, 1, 0.22f}, x, y, x1, y1);
    c.Fill(Ring(card, s * 0.025f), Rgba{1, 1, 1, 0.75f}, x, y, x1, y1);

    // Every other character is a paler tone, so neighbours on the grid differ in more than hue.
    const bool pale = character % 2 == 1;
    const Rgba body = pale ? Hsv(hue, 0.42f, 1.0f) : Hsv(hue, 0.70f, 0.90f);
    const Rgba dark = Shade(Hsv(hue, 0.8f, 0.5f), 0.6f);
    const Rgba accent = Hsv(hue + 0.5f, 0.55f, 0.95f);

    // The body: a drop, a ball, a tall bean or a wide cake; top is where its head ends, and the
    // face and the headgear move with it.
    const int build = (character + character / 6) % 4;
    Sdf shape;
    float top = 0.26f, face = 0.0f;
    switch (build) {
        case 0:
            shape = Union(Circle(X(0.5f), Y(0.55f), s * 0.29f), Ellipse(X(0.5f), Y(0.74f), s * 0.34f, s * 0.17f));
            break;
        case 1:
            shape = Circle(X(0.5f), Y(0.58f), s * 0.32f);
            break;
        case 2:
            shape = Union(Ellipse(X(0.5f), Y(0.54f), s * 0.25f, s * 0.31f), RoundRect(X(0.25f), Y(0.62f), X(0.75f), Y(0.90f), s * 0.12f));
            top = 0.23f;
            break;
        default:
            shape = Union(Ellipse(X(0.5f), Y(0.66f), s * 0.40f, s * 0.25f), Ellipse(X(0.5f), Y(0.58f), s * 0.27f, s * 0.22f));
            top = 0.36f;
            face = 0.05f;
            break;
    }
    // Offsets are measured from the drop's head at 0.26. The wide cake (top 0.36) lowers headgear
    // by 0.10; the tall bean (top 0.23) would raise it by 0.03, but the limit allows only 0.015.
    auto G = [&](float f) { return Y(f + std::max(top - 0.26f, -0.015f)); };  // headgear, from the drop's place
    auto Fy = [&](float f) { return Y(f + face); };          // eyes, cheeks and mouth

    // Headgear behind the body (ears, horns, antenna) is drawn first.
    const int gear = character % 6;
    if (gear == 0) {  // ears
        for (float side : {-1.0f, 1.0f}) {
            // Multiplying by side mirrors the ear and so reverses its winding, which Polygon
            // accepts.
            const Sdf ear = Polygon({X(0.5f + side * 0.12f), G(0.30f), X(0.5f + side * 0.30f), G(0.10f),
                                     X(0.5f + side * 0.30f), G(0.38f)});
            // The grown shape goes down first in the dark colour; the plain shape painted over it
            // leaves only a rim showing as the outline.
            c.Fill(Grow(ear, s * 0.014f), dark, x, y, x1, y1);
            c.Fill(ear, body, x, y, x1, y1);
            c.Fill(Polygon({X(0.5f + side * 0.18f), G(0.30f), X(0.5f + side * 0.27f), G(0.17f), X(0.5f + side * 0.27f),
                            G(0.33f)}),
                   Hex(0xF4A0B8), x, y, x1, y1);
        }
    } else if (gear == 1) {  // antenna
        c.Fill(Segment(X(0.5f), G(0.30f), X(0.58f), G(0.10f), s * 0.014f), dark, x, y, x1, y1);
        c.Fill(Grow(Circle(X(0.59f), G(0.10f), s * 0.045f), s * 0.012f), dark, x, y, x1, y1);
        c.Fill(Circle(X(0.59f), G(0.10f), s * 0.045f), accent, x, y, x1, y1);
    } else if (gear == 4) {  // horns
        for (float side : {-1.0f, 1.0f}) {
            const Sdf horn = Polygon({X(0.5f + side * 0.10f), G(0.30f), X(0.5f + side * 0.26f), G(0.06f),
                                      X(0.5f + side * 0.22f), G(0.32f)});
            c.Fill(Grow(horn, s * 0.012f), dark, x, y, x1, y1);
            c.Fill(horn, Hex(0xF6EBD2), x, y, x1, y1);
        }
    }

    // The body: a drop with a broad base, shaded from the top, with a dark outline and a shine.

    c.Fill(Grow(shape, s * 0.018f), dark, x, y, x1, y1);
    // The blend starts at 0.26 of the square and spans 0.66 for every build, so the drop's bottom
    // edge at 0.91 comes out near 0.98, and the cake's head at 0.36 starts at about 0.15.
    c.Fill(shape, [&](float, float py) { return Mix(Shade(body, 1.25f), Shade(body, 0.78f), (py - Y(0.26f)) / (s * 0.66f)); },
           x, y, x1, y1);
    // The shine follows the head through G, not the face through Fy.
    c.Fill(Ellipse(X(0.38f), G(0.40f), s * 0.085f, s * 0.05f), Rgba{1, 1, 1, 0.55f}, x, y, x1, y1);

    // Cheeks.
    if (character % 3 != 1) {
        for (float side : {-1.0f, 1.0f})
            c.Fill(Ellipse(X(0.5f + side * 0.19f), Fy(0.68f), s * 0.055f, s * 0.032f), Rgba{1, 0.50f, 0.62f, 0.70f}, x,
                   y, x1, y1);
    }

    // Eyes: round, tall, happy arcs or sleepy lids.
    const int eyes = character % 4;
    for (float side : {-1.0f, 1.0f}) {
        const float ex = X(0.5f + side * 0.105f), ey = Fy(0.58f);
        switch (eyes) {
            case 0:
                c.Fill(Circle(ex, ey, s * 0.058f), Hex(0xFFFFFF), x, y, x1, y1);
                // The pupil shifts outwards by side, while the glint below sits up and to the left
                // in both eyes, as if lit from one direction.
                c.Fill(Circle(ex + side * s * 0.008f, ey + s * 0.01f, s * 0.034f), Hex(0x1A1A2A), x, y, x1, y1);
                c.Fill(Circle(ex - s * 0.012f, ey - s * 0.012f, s * 0.011f), Hex(0xFFFFFF), x, y, x1, y1);
                break;
            case 1:
                c.Fill(Ellipse(ex, ey, s * 0.042f, s * 0.068f), Hex(0xFFFFFF), x, y, x1, y1);
                c.Fill(Ellipse(ex, ey + s * 0.015f, s * 0.026f, s * 0.045f), Hex(0x1A1A2A), x, y, x1, y1);
                c.Fill(Circle(ex - s * 0.008f, ey - s * 0.012f, s * 0.010f), Hex(0xFFFFFF), x, y, x1, y1);
                break;
            case 2:
                // 3.4 to 6.0 radians lies within the upper half of the ellipse, so the eye arches
                // upwards.
                c.Fill(Arc(ex, ey + s * 0.02f, s * 0.045f, s * 0.04f, 3.4f, 6.0f, s * 0.022f), Hex(0x1A1A2A), x, y, x1, y1);
                break;
            default: {
                const Sdf eye = Ellipse(ex, ey, s * 0.05f, s * 0.05f);
                // The rectangle is far wider and deeper than the eye, so only its top edge, just
                // above the eye's centre, cuts anything: what remains is the part below the lid.
                const Sdf lower = Intersect(eye, RoundRect(ex - s, ey - s * 0.005f, ex + s, ey + s, 0));
                c.Fill(lower, Hex(0xFFFFFF), x, y, x1, y1);
                // The pupil reaches 0.010 above the centre but the lid sits at 0.005, so it is cut
                // with the same shape as the white.
                c.Fill(Intersect(Circle(ex, ey + s * 0.018f, s * 0.028f), lower), Hex(0x1A1A2A), x, y, x1, y1);
                c.Fill(Segment(ex - s * 0.055f, ey - s * 0.005f, ex + s * 0.055f, ey - s * 0.005f, s * 0.012f), dark, x, y,
                       x1, y1);
                break;
            }
        }
    }

    // Mouth: a smile, an open mouth or a cat's "w".
    const int mouth = (character + character / 12) % 3;
    const float mx = X(0.5f), my = Fy(0.71f);
    if (mouth == 0) {
        // 2.64 is about pi - 0.5, so the smile ends equally high on both sides.
        c.Fill(Arc(mx, my - s * 0.03f, s * 0.07f, s * 0.05f, 0.5f, 2.64f, s * 0.02f), Hex(0x3A1420), x, y, x1, y1);
    } else if (mouth == 1) {
        const Sdf open = Ellipse(mx, my, s * 0.05f, s * 0.04f);
        c.Fill(open, Hex(0x5A1628), x, y, x1, y1);
        // The tongue's ellipse extends below the mouth, so it is cut to the opening.
        c.Fill(Intersect(Ellipse(mx, my + s * 0.03f, s * 0.035f, s * 0.025f), open), Hex(0xF07890), x, y, x1, y1);
    } else {
        // Each arc is centred 0.028 to one side with the same horizontal radius, so their inner
        // ends meet at the middle of the mouth.
        c.Fill(Union(Arc(mx - s * 0.028f, my - s * 0.015f, s * 0.028f, s * 0.03f, 0.2f, 2.9f, s * 0.018f),
                     Arc(mx + s * 0.028f, my - s * 0.015f, s * 0.028f, s * 0.03f, 0.2f, 2.9f, s * 0.018f)),
               Hex(0x3A1420), x, y, x1, y1);
    }

    // Headgear in front: crown, bow or sprout.
    if (gear == 2) {
        const Sdf crown = Polygon({X(0.36f), G(0.30f), X(0.36f), G(0.17f), X(0.43f), G(0.24f), X(0.5f), G(0.12f),
                                   X(0.57f), G(0.24f), X(0.64f), G(0.17f), X(0.64f), G(0.30f)});
        c.Fill(Grow(crown, s * 0.012f), Hex(0x6A4A08), x, y, x1, y1);
        c.Fill(crown, [&](float, float py) { return Mix(Hex(0xFFE680), Hex(0xE0A020), (py - G(0.12f)) / (s * 0.18f)); }, x,
               y, x1, y1);
        c.Fill(Circle(X(0.5f), G(0.25f), s * 0.022f), Hex(0xE04868), x, y, x1, y1);
    } else if (gear == 3) {
        const float bx = X(0.66f), by = G(0.30f);
        const Sdf bow = Union(Polygon({bx, by, bx - s * 0.11f, by - s * 0.07f, bx - s * 0.11f, by + s * 0.07f}),
                              Polygon({bx, by, bx + s * 0.11f, by - s * 0.07f, bx + s * 0.11f, by + s * 0.07f}));
        c.Fill(Grow(bow, s * 0.012f), dark, x, y, x1, y1);
        c.Fill(bow, accent, x, y, x1, y1);
        // The knot covers the point where the two triangles touch.
        c.Fill(Circle(bx, by, s * 0.03f), Shade(accent, 0.8f), x, y, x1, y1);
    } else if (gear == 5) {
        c.Fill(Segment(X(0.5f), G(0.27f), X(0.5f), G(0.17f), s * 0.012f), Hex(0x2E7A30), x, y, x1, y1);
        c.Fill(Ellipse(X(0.44f), G(0.15f), s * 0.065f, s * 0.035f), Hex(0x58C050), x, y, x1, y1);
        c.Fill(Ellipse(X(0.56f), G(0.13f), s * 0.065f, s * 0.035f), Hex(0x70D060), x, y, x1, y1);
    }
}

void PaintFeverPower(Canvas& c, int character, float x, float y, float w, float h) {
    const float best = MaxFeverPower();
    const auto* power = Gumo::GetCharacterFeverChainPowerTable(character);
    // Each chain gets a twelfth of the width, a quarter of it gap. At w = 240 that is a gap of 5
    // and a bar of 15, with half a gap before the first bar and after the last.
    const float gap = w / kChains * 0.25f, bar = w / kChains - gap;
    const Rgba colour = Hsv(CharacterHue(character), 0.6f, 1.0f);
    for (int k = 0; k < kChains; ++k) {
        const float bx = x + static_cast<float>(k) * (bar + gap) + gap / 2;
        // Dividing by the roster's best keeps charts of different characters comparable: with a
        // best of 400, a power of 100 fills a quarter of h. The 2 pixel minimum keeps a zero power
        // visible.
        const float bh = std::max(2.0f, h * static_cast<float>(power[k]) / best);
        c.Fill(RoundRect(bx, y + h - bh, bx + bar, y + h, bar * 0.3f), Mix(colour, Hex(0xFFF0A0), static_cast<float>(k) / kChains),
               x, y, x + w, y + h);
    }
}

int FeverPowerStars(int character) {
    float lo = 1e30f, hi = 0;
    for (int c = 0; c < static_cast<int>(kCharacterCount); ++c) {
        lo = std::min(lo, FeverPowerSum(c));
        hi = std::max(hi, FeverPowerSum(c));
    }
    // With equal sums there is no range to divide by, so everyone gets the middle rating.
    if (hi <= lo) return 3;
    // The lowest sum gives 1 and the highest 5, rounded between. With sums from 100 to 300, a sum
    // of 160 gives 4 * 60 / 200 = 1.2, which rounds to 1, so 2 stars.
    return 1 + static_cast<int>(std::lround(4.0f * (FeverPowerSum(character) - lo) / (hi - lo)));
}

}  // namespace gumo::assetgen::chara

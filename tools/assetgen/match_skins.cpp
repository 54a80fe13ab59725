// The piece-skin sheets: every cell of src/game/skin/skin_sheet.h painted from what
// DescribeMainCell says it shows, in the style of the skin. Each colour keeps its own shape in
// every skin (round, square, diamond, triangle, hexagon or star), so pieces read apart by shape
// as well as by colour; the skins differ in palette, outline, gloss and eyes.
#include <cmath>

#include "src/game/skin/gumo_skin.h"
#include "src/game/skin/skin_sheet.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;
using Gumo::Skin::CellArt;
using Gumo::Skin::CellInfo;
using Gumo::Skin::SkinCellRect;

// ShapeSdf has a case for each of these; a new shape needs one there too, or it is drawn as a
// circle.
enum Shape { kRound, kSquare, kDiamond, kTriangle, kHexagon, kStar };

// The two arrays run in parallel: entry colour - 1 gives both the tint and the shape of a piece,
// as read by Base and ShapeOf.
struct Style {
  uint32_t colours[5];
  Shape shapes[5];
  // Pixels by which SheetPainter grows a shape to draw the dark rim behind it.
  float outline;
  uint32_t outlineColour;
  float gloss;   // strength of the highlight
  int eyes;      // 0 round eyes, 1 dots, 2 sleepy
};

// The four palettes share one order (red, green, blue, yellow, purple), so a colour number keeps
// its rough hue whichever palette a skin uses.
constexpr uint32_t kBright[5] = {0xE8343A, 0x2FB84A, 0x2F6FE8, 0xF4C52C, 0x9B4DDB};
constexpr uint32_t kPastel[5] = {0xF07C84, 0x7FD98C, 0x7FA8F2, 0xF7DC7A, 0xC49AEA};
constexpr uint32_t kDeep[5] = {0xB8141C, 0x128A2C, 0x1544B8, 0xD89A08, 0x6E22AE};
constexpr uint32_t kNeon[5] = {0xFF2E63, 0x39FF88, 0x2EC9FF, 0xFFF236, 0xD64BFF};

#define SHAPES(a, b, c, d, e) {a, b, c, d, e}
// Indexed by skin id modulo the count, so the row order is part of the data. Within each row the
// five shapes are all different, which is what lets pieces be told apart by shape; the pairing of
// colour and shape changes between rows.
const Style kStyles[Gumo::Skin::kBuiltInSkinCount] = {
    {{kBright[0], kBright[1], kBright[2], kBright[3], kBright[4]}, SHAPES(kRound, kSquare, kDiamond, kTriangle, kHexagon), 3, 0x1A1A2E, 0.55f, 0},
    {{kPastel[0], kPastel[1], kPastel[2], kPastel[3], kPastel[4]}, SHAPES(kRound, kSquare, kDiamond, kTriangle, kHexagon), 2, 0x3A2E4A, 0.7f, 0},
    {{kDeep[0], kDeep[1], kDeep[2], kDeep[3], kDeep[4]}, SHAPES(kDiamond, kHexagon, kSquare, kStar, kRound), 3, 0x101018, 0.8f, 1},
    {{kBright[0], kBright[1], kBright[2], kBright[3], kBright[4]}, SHAPES(kRound, kHexagon, kSquare, kDiamond, kStar), 4, 0x000000, 0.4f, 2},
    {{kBright[0], kBright[1], kBright[2], kBright[3], kBright[4]}, SHAPES(kSquare, kRound, kTriangle, kHexagon, kDiamond), 3, 0x202020, 0.3f, 1},
    {{kPastel[0], kPastel[1], kPastel[2], kPastel[3], kPastel[4]}, SHAPES(kStar, kRound, kSquare, kDiamond, kHexagon), 3, 0x5A2A4A, 0.6f, 0},
    {{kPastel[0], kPastel[1], kPastel[2], kPastel[3], kPastel[4]}, SHAPES(kRound, kDiamond, kHexagon, kSquare, kTriangle), 2, 0x4A4A6A, 0.5f, 2},
    {{kDeep[0], kDeep[1], kDeep[2], kDeep[3], kDeep[4]}, SHAPES(kHexagon, kSquare, kRound, kTriangle, kDiamond), 4, 0x2A2A2A, 0.2f, 1},
    {{kBright[0], kBright[1], kBright[2], kBright[3], kBright[4]}, SHAPES(kRound, kSquare, kDiamond, kTriangle, kHexagon), 3, 0x1A1A2E, 0.6f, 0},
    {{kNeon[0], kNeon[1], kNeon[2], kNeon[3], kNeon[4]}, SHAPES(kRound, kSquare, kDiamond, kTriangle, kStar), 3, 0x05050F, 0.5f, 1},
    {{kBright[0], kBright[1], kBright[2], kBright[3], kBright[4]}, SHAPES(kSquare, kDiamond, kRound, kHexagon, kTriangle), 3, 0x141414, 0.45f, 0},
    {{kNeon[0], kNeon[1], kNeon[2], kNeon[3], kNeon[4]}, SHAPES(kRound, kHexagon, kTriangle, kSquare, kDiamond), 2, 0x101030, 0.7f, 0},
    {{kDeep[0], kDeep[1], kDeep[2], kDeep[3], kDeep[4]}, SHAPES(kSquare, kRound, kDiamond, kStar, kHexagon), 4, 0x000000, 0.0f, 1},
    {{kPastel[0], kPastel[1], kPastel[2], kPastel[3], kPastel[4]}, SHAPES(kDiamond, kRound, kSquare, kHexagon, kTriangle), 3, 0x30303A, 0.35f, 2},
    {{kNeon[0], kNeon[1], kNeon[2], kNeon[3], kNeon[4]}, SHAPES(kHexagon, kTriangle, kRound, kDiamond, kSquare), 3, 0x000010, 0.6f, 0},
};
#undef SHAPES

constexpr uint32_t kGarbage = 0xC5CEDC;
constexpr uint32_t kHardGrey = 0x5C6270;

// The radius is nominal: the factors adjust each shape's reach. At r = 26 the square's half side
// is 23.4, while the diamond's points are 27.3 from the centre before it is grown by 2. Larger
// shapes can thus touch the cell's edge once outlined, and Body clips them.
Sdf ShapeSdf(Shape s, float cx, float cy, float r) {
  switch (s) {
    case kRound: return Circle(cx, cy, r);
    case kSquare: return RoundRect(cx - r * 0.9f, cy - r * 0.9f, cx + r * 0.9f, cy + r * 0.9f, r * 0.35f);
    case kDiamond: return Grow(Polygon({cx, cy - r * 1.05f, cx + r * 1.05f, cy, cx, cy + r * 1.05f, cx - r * 1.05f, cy}), 2);
    case kTriangle:
      return Grow(Polygon({cx, cy - r * 1.0f, cx + r * 1.02f, cy + r * 0.78f, cx - r * 1.02f, cy + r * 0.78f}), 3);
    case kHexagon: {
      std::vector<float> v;
      for (int i = 0; i < 6; ++i) {
        // The first corner is at angle 0, so the hexagon has points at left and right and flat
        // edges at top and bottom. Coordinates go into the vector as alternating x and y.
        const float a = static_cast<float>(i) * 3.14159265f / 3;
        v.push_back(cx + r * 0.95f * std::cos(a));
        v.push_back(cy + r * 0.95f * std::sin(a));
      }
      return Grow(Polygon(v), 2);
    }
    case kStar: return Grow(Star(cx, cy, r * 1.08f, r * 0.62f, 5), 2);
  }
  // Reached only for a value outside the enumeration.
  return Circle(cx, cy, r);
}

struct Cell {
  float x, y, w, h;  // the destination box on the sheet
};

// The frame offset of skin 8's strips: a small bounce.
float Bounce(int frame) { return frame == 1 ? -1.5f : frame == 2 ? -3 : frame == 3 ? -1.5f : 0; }

// Draws sheet cells in one style onto a canvas it does not own. Offsets inside the methods are
// pixels from the cell's corner, written for fixed sizes such as 64 x 60 for a single piece; they
// do not scale with the cell's width and height.
class SheetPainter {
 public:
  SheetPainter(Canvas& canvas, const Style& style) : c_(canvas), s_(style) {}

  // Colours count from 1 and wrap after five, so colour 6 equals colour 1. Zero is not a valid
  // colour: it would give index -1.
  Rgba Base(int colour) const { return Hex(s_.colours[(colour - 1) % 5]); }
  Shape ShapeOf(int colour) const { return s_.shapes[(colour - 1) % 5]; }

  // A body with outline, gradient and gloss, clipped to the cell.
  void Body(const Cell& b, const Sdf& shape, Rgba base, float gloss) {
    const float x0 = b.x, y0 = b.y, x1 = b.x + b.w, y1 = b.y + b.h;
    // Shapes may reach past the cell on purpose, as the link arms do. Cutting the outline at the
    // edge leaves such an arm open there, so it runs into the neighbouring cell without a dark
    // line between.
    c_.Fill(Intersect(Grow(shape, s_.outline), RoundRect(x0, y0, x1, y1, 0)), Hex(s_.outlineColour), x0, y0, x1, y1);
    const Rgba top = Shade(base, 1.35f), bottom = Shade(base, 0.72f);
    // Shading follows the cell's height rather than the shape's, so different shapes in cells of
    // one size are lit alike.
    c_.Fill(shape, [=](float, float y) { return Mix(top, bottom, (y - y0) / b.h); }, x0, y0, x1, y1);
    if (gloss > 0) {
      const Rgba shine{1, 1, 1, gloss};
      // The highlight sits at a fixed place in the upper left of the cell, (23, 17) in a 64 x 60
      // cell, and is cut to the shape so that it cannot spill over a diamond's or triangle's
      // slope.
      c_.Fill(Intersect(shape, Ellipse(x0 + b.w * 0.36f, y0 + b.h * 0.28f, b.w * 0.22f, b.h * 0.13f)), shine, x0, y0,
              x1, y1);
    }
  }

  void Eyes(float cx, float cy, float scale, int mood) {
    const float dx = 10 * scale, ry = 7 * scale, rx = 5.5f * scale;
    for (int side = -1; side <= 1; side += 2) {
      const float ex = cx + dx * static_cast<float>(side);
      // Mood 2 shuts the eyes in any style. The sleepy style draws its lid line at mood 0, one
      // pixel lower, and at mood 1 goes on to the half-open eyes below.
      if (mood == 2 || (s_.eyes == 2 && mood == 0)) {  // shut or sleepy: a lid line
        c_.Fill(Segment(ex - rx, cy, ex + rx, cy + (mood == 2 ? 0 : 1), 1.8f * scale), Hex(0x101018), ex - 10, cy - 10,
                ex + 10, cy + 10);
        continue;
      }
      // Dot eyes look the same at moods 0 and 1; only mood 2, handled above, changes them.
      if (s_.eyes == 1) {
        c_.Fill(Circle(ex, cy, 3.6f * scale), Hex(0x101018), ex - 6, cy - 6, ex + 6, cy + 6);
        c_.Fill(Circle(ex - 1.2f * scale, cy - 1.2f * scale, 1.2f * scale), Hex(0xFFFFFF), ex - 6, cy - 6, ex + 6,
                cy + 6);
        continue;
      }
      // Half shut halves the height of the white and of the pupil, and the pupil's downward offset
      // with them.
      const float open = mood == 1 ? 0.5f : 1.0f;
      c_.Fill(Ellipse(ex, cy, rx, ry * open), Hex(0xFFFFFF), ex - 8, cy - 10, ex + 8, cy + 10);
      c_.Fill(Ellipse(ex + 1.2f * scale, cy + 1.0f * scale * open, rx * 0.55f, ry * 0.6f * open), Hex(0x101018),
              ex - 8, cy - 10, ex + 8, cy + 10);
    }
  }

  // A colour piece in a 64 x 60 cell with its connection bits; squash < 1 flattens it onto
  // the cell's floor; mood: 0 awake, 1 half shut, 2 shut, -1 no face.
  void Piece(const Cell& b, int colour, int links, float squash, int mood, float gloss, Rgba base, float lift = 0) {
    const float r = 26;
    const float cx = b.x + 32, floor = b.y + 58 + lift;
    // The centre is derived from the floor so that squashing lowers it: at squash 1 it is 30 below
    // the cell's top, at 0.8 it is 35.6. The foot stays almost in place while the top sinks.
    const float cy = floor - 28 * squash;
    Sdf shape = ShapeSdf(ShapeOf(colour), cx, cy, r);
    if (squash != 1) {
      const float k = squash;
      // The lambda needs its own copy, because shape is then replaced by the lambda that calls it.
      const Sdf inner = shape;
      // Sampling at a stretched y flattens the shape about cy: with k = 0.8 a circle of radius 26
      // reaches only 20.8 up and down. Multiplying the distance by k scales it along with the
      // shape.
      shape = [inner, cy, k](float x, float y) { return inner(x, cy + (y - cy) / k) * k; };
    }
    const float half = 15;
    // Link bits are 1 down, 2 up, 4 right and 8 left, so 5 joins down and right. Each arm is 30
    // wide and runs from the centre to 6 pixels past the edge, far enough for Body to cut its
    // outline off there. The outer end ignores lift, so a bouncing piece still reaches its
    // neighbour.
    if (links & 1) shape = Union(shape, RoundRect(cx - half, cy, cx + half, b.y + b.h + 6, 0));
    if (links & 2) shape = Union(shape, RoundRect(cx - half, b.y - 6, cx + half, cy, 0));
    if (links & 4) shape = Union(shape, RoundRect(cx, cy - half, b.x + b.w + 6, cy + half, 0));
    if (links & 8) shape = Union(shape, RoundRect(b.x - 6, cy - half, cx, cy + half, 0));
    Body(b, shape, base, gloss);
    if (mood >= 0) Eyes(cx, cy - 2 * squash, 1.0f, mood);
  }

  // Paints one frame of a main cell. DescribeMainCell says what the cell shows, and the meaning of
  // info.arg depends on the kind: link bits for a piece, a stage for a landing or a pop, a blink
  // mood for garbage. Shadows, guides and hard garbage ignore the lift and stay still.
  void PaintMain(int index, const Cell& b, int frame) {
    const CellInfo info = Gumo::Skin::DescribeMainCell(index);
    const float lift = Bounce(frame);
    const int blinkMood = frame == 3 ? 1 : 0;
    switch (info.art) {
      case CellArt::kPiece:
        Piece(b, info.colour, info.arg, 1, blinkMood, s_.gloss, Base(info.colour), lift);
        break;
      case CellArt::kPieceErase:
        // Uses its own strong gloss instead of the style's, with a brightened colour and shut
        // eyes.
        Piece(b, info.colour, 0, 1, 2, 0.9f, Shade(Base(info.colour), 1.6f), lift);
        break;
      case CellArt::kFace: {
        // Matches where Piece puts its eyes (centre 30, less 2), so this face lines up with a
        // single body.
        Eyes(b.x + 32, b.y + 28 + lift, 1.0f, blinkMood);
        break;
      }
      case CellArt::kPairBody: {
        const float cx = b.x + 32;
        // Two bodies 60 pixels apart, one cell height, joined by a bar 30 wide. Uniting them
        // before calling Body gives one outline and one gradient for the whole.
        Sdf shape = Union(ShapeSdf(ShapeOf(info.colour), cx, b.y + 30 + lift, 26),
                          ShapeSdf(ShapeOf(info.colour), cx, b.y + 90 + lift, 26));
        shape = Union(shape, RoundRect(cx - 15, b.y + 30 + lift, cx + 15, b.y + 90 + lift, 0));
        Body(b, shape, Base(info.colour), s_.gloss);
        break;
      }
      case CellArt::kTripleBody: {
        const Shape sh = ShapeOf(info.colour);
        // An L of three bodies: top left, bottom left and bottom right. The two bars below join
        // them down the left column and along the bottom row.
        Sdf shape = Union(Union(ShapeSdf(sh, b.x + 32, b.y + 30 + lift, 26), ShapeSdf(sh, b.x + 32, b.y + 90 + lift, 26)),
                          ShapeSdf(sh, b.x + 96, b.y + 90 + lift, 26));
        shape = Union(shape, RoundRect(b.x + 17, b.y + 30 + lift, b.x + 47, b.y + 90 + lift, 0));
        shape = Union(shape, RoundRect(b.x + 32, b.y + 75 + lift, b.x + 96, b.y + 105 + lift, 0));
        Body(b, shape, Base(info.colour), s_.gloss);
        break;
      }
      case CellArt::kBarBody:
        Body(b, RoundRect(b.x + 8, b.y + 4 + lift, b.x + 72, b.y + 116 + lift, 26), Base(info.colour), s_.gloss);
        break;
      case CellArt::kBigBlock:
        Body(b, RoundRect(b.x + 5, b.y + 5 + lift, b.x + 123, b.y + 115 + lift, 22), Base(info.colour), s_.gloss);
        Eyes(b.x + 64, b.y + 52 + lift, 1.6f, blinkMood);
        break;
      case CellArt::kGuide: {
        const Sdf shape = ShapeSdf(ShapeOf(info.colour), b.x + 32, b.y + 30, 14);
        c_.Fill(Ring(shape, 4), Rgba{1, 1, 1, 0.9f}, b.x, b.y, b.x + b.w, b.y + b.h);
        c_.Fill(Grow(shape, -3), Base(info.colour), b.x, b.y, b.x + b.w, b.y + b.h);
        break;
      }
      case CellArt::kLand:
        // Stage 1 is the squashed landing at 0.8; any other stage is the rebound, stretched to
        // 1.08. Piece keeps the foot near the floor in both.
        Piece(b, info.colour, 0, info.arg == 1 ? 0.8f : 1.08f, 0, s_.gloss, Base(info.colour), lift);
        break;
      case CellArt::kHighlight: {
        // The ring goes down before the piece, which then hides its inner part. The extra 0.2 of
        // gloss below brings the glossiest style, at 0.8, to exactly full strength.
        c_.Fill(Ring(ShapeSdf(ShapeOf(info.colour), b.x + 32, b.y + 30 + lift, 27), 5), Rgba{1, 1, 1, 0.95f}, b.x, b.y,
                b.x + b.w, b.y + b.h);
        Piece(b, info.colour, 0, 1, 0, s_.gloss + 0.2f, Shade(Base(info.colour), 1.25f), lift);
        break;
      }
      case CellArt::kShadow:
        c_.Fill(ShapeSdf(ShapeOf(info.colour), b.x + 32, b.y + 30, 26), Rgba{0, 0, 0, 0.45f}, b.x, b.y, b.x + b.w,
                b.y + b.h);
        break;
      case CellArt::kPop: {
        // Stage 1 uses k = 0.6: a ring of radius 20.4 and width 4.2 at alpha 0.9. Otherwise k = 1
        // gives radius 26, width 3 and alpha 0.7, so the burst widens, thins and fades.
        const float k = info.arg == 1 ? 0.6f : 1.0f;
        const Rgba col = Shade(Base(info.colour), 1.3f);
        c_.Fill(Ring(Circle(b.x + 32, b.y + 30, 12 + 14 * k), 6 - 3 * k), Rgba{col.r, col.g, col.b, 1.2f - 0.5f * k},
                b.x, b.y, b.x + b.w, b.y + b.h);
        for (int i = 0; i < 6; ++i) {
          // 1.047 is about a sixth of a full turn, which spaces the six sparks evenly; the 0.3
          // tilts them off the axes.
          const float a = static_cast<float>(i) * 1.047f + 0.3f;
          const float d = 14 + 14 * k;
          c_.Fill(Circle(b.x + 32 + d * std::cos(a), b.y + 30 + d * std::sin(a), 4 - 2 * k), col, b.x, b.y, b.x + b.w,
                  b.y + b.h);
        }
        break;
      }
      case CellArt::kHardPiece:
        Piece(b, info.colour, 0, 1, 0, 0.2f, Base(info.colour), lift);
        c_.Fill(Ring(RoundRect(b.x + 6, b.y + 5 + lift, b.x + 58, b.y + 57 + lift, 10), 5), Hex(kHardGrey), b.x, b.y,
                b.x + b.w, b.y + b.h);
        break;
      case CellArt::kGarbage:
        // Here the argument is the blink mood, while for big garbage below it is the link bits.
        Garbage(b, info.arg, 0, lift);
        break;
      case CellArt::kGarbageShadow:
        c_.Fill(Circle(b.x + 32, b.y + 30, 26), Rgba{0, 0, 0, 0.45f}, b.x, b.y, b.x + b.w, b.y + b.h);
        break;
      case CellArt::kBigGarbage:
        Garbage(b, 0, info.arg, lift);
        break;
      case CellArt::kHardGarbage: {
        // Argument 1 selects the lighter grey; argument 2 keeps the dark grey and adds a crack on
        // top.
        const Rgba grey = info.arg == 1 ? Hex(0xB0B6C4) : Hex(kHardGrey);
        Body(b, RoundRect(b.x + 5, b.y + 4, b.x + 59, b.y + 56, 9), grey, 0.25f);
        for (int i = 0; i < 4; ++i) {
          // The remainder picks the column and the quotient the row, so rivet 3 lands at (48, 45),
          // the lower right.
          const float rx = b.x + (i % 2 ? 48.0f : 16.0f), ry = b.y + (i / 2 ? 45.0f : 15.0f);
          c_.Fill(Circle(rx, ry, 3.2f), Hex(0x2A2E38), rx - 5, ry - 5, rx + 5, ry + 5);
        }
        if (info.arg == 2) {
          c_.Fill(Union(Segment(b.x + 20, b.y + 10, b.x + 34, b.y + 32, 1.6f), Segment(b.x + 34, b.y + 32, b.x + 46, b.y + 50, 1.6f)),
                  Hex(0x101010), b.x, b.y, b.x + b.w, b.y + b.h);
        }
        break;
      }
      case CellArt::kHardGarbageShadow:
        // Must keep the same box and radius as the hard garbage body, or the shadow no longer fits
        // it.
        c_.Fill(RoundRect(b.x + 5, b.y + 4, b.x + 59, b.y + 56, 9), Rgba{0, 0, 0, 0.45f}, b.x, b.y, b.x + b.w, b.y + b.h);
        break;
      case CellArt::kWall:
        c_.FillRect(b.x, b.y, b.x + b.w, b.y + b.h, Hex(0x262A36));
        break;
      case CellArt::kSpecial: {
        // Arguments 1 to 4 give a glint of 0.25 to 1.0, which shifts the rainbow and feeds the
        // star's last parameter. Argument 5 leaves the glint at zero and lays a white wash over
        // the star instead.
        const float glint = info.arg >= 1 && info.arg <= 4 ? 0.25f * static_cast<float>(info.arg) : 0.0f;
        const Sdf star = Star(b.x + 32, b.y + 31, 28, 14, 5, glint * 0.2f);
        c_.Fill(Grow(star, s_.outline), Hex(s_.outlineColour), b.x, b.y, b.x + b.w, b.y + b.h);
        c_.Fill(star, [=](float x, float y) { return Hsv((x - b.x) / 64 + (y - b.y) / 120 + glint, 0.7f, 1.0f); }, b.x,
                b.y, b.x + b.w, b.y + b.h);
        if (info.arg == 5) c_.Fill(star, Rgba{1, 1, 1, 0.6f}, b.x, b.y, b.x + b.w, b.y + b.h);
        break;
      }
      case CellArt::kSmallMark: {
        const Rgba col = Hsv(static_cast<float>(info.arg) / 11.0f, 0.7f, 0.95f);
        c_.Fill(Circle(b.x + 24, b.y + 22, 17), Hex(0x101018), b.x, b.y, b.x + b.w, b.y + b.h);
        c_.Fill(Circle(b.x + 24, b.y + 22, 14), col, b.x, b.y, b.x + b.w, b.y + b.h);
        break;
      }
      // Kinds without a case leave their cell unpainted.
      default:
        break;
    }
  }

  void Garbage(const Cell& b, int blink, int links, float lift) {
    Sdf shape = Circle(b.x + 32, b.y + 31 + lift, 26);
    // Unlinked garbage is a ball with eyes; linked garbage becomes a faceless block. The bits mean
    // the same as in Piece, but the joins span nearly the whole side, so linked cells read as one
    // slab. They again overrun the edge by 6 to lose the outline there.
    if (links != 0) {
      shape = RoundRect(b.x + 4, b.y + 4 + lift, b.x + 60, b.y + 58 + lift, 12);
      if (links & 1) shape = Union(shape, RoundRect(b.x + 4, b.y + 30, b.x + 60, b.y + 66, 0));
      if (links & 2) shape = Union(shape, RoundRect(b.x + 4, b.y - 6, b.x + 60, b.y + 30, 0));
      if (links & 4) shape = Union(shape, RoundRect(b.x + 32, b.y + 4, b.x + 70, b.y + 58, 0));
      if (links & 8) shape = Union(shape, RoundRect(b.x - 6, b.y + 4, b.x + 32, b.y + 58, 0));
    }
    Body(b, shape, Hex(kGarbage), 0.5f);
    if (links == 0) Eyes(b.x + 32, b.y + 29 + lift, 0.9f, blink);
  }

  void Mark(int row, const Cell& b) {
    // The first five rows are one red cross at shrinking scale, its arms reaching 20 pixels at row
    // 0 and 13.6 at row 4. Later rows are triangles told apart by hue, row / 11.
    if (row < 5) {
      static const float kScale[5] = {1.0f, 0.92f, 0.84f, 0.76f, 0.68f};
      const float k = kScale[row], cx = b.x + 32, cy = b.y + 30, d = 20 * k;
      const Sdf cross = Union(Segment(cx - d, cy - d, cx + d, cy + d, 6 * k), Segment(cx + d, cy - d, cx - d, cy + d, 6 * k));
      c_.Fill(Grow(cross, 3), Hex(0x400000), b.x, b.y, b.x + b.w, b.y + b.h);
      c_.Fill(cross, Hex(0xFF3030), b.x, b.y, b.x + b.w, b.y + b.h);
      return;
    }
    const Rgba col = Hsv(static_cast<float>(row) / 11.0f, 0.6f, 1.0f);
    c_.Fill(Polygon({b.x + 32, b.y + 8, b.x + 56, b.y + 50, b.x + 8, b.y + 50}), col, b.x, b.y, b.x + b.w, b.y + b.h);
  }

  void WarningIcon(int kind, const Cell& b) {
    const float cx = b.x + b.w / 2, bottom = b.y + b.h - 2;
    switch (kind) {
      case 1: {  // a comet: a huge garbage ball with its tail
        // The tail is painted first so that the ball covers its wide base; its tip reaches almost
        // to the top of the cell.
        c_.Fill(Polygon({cx - 30, bottom - 34, cx + 30, bottom - 34, cx, b.y + 2}), Rgba{1, 0.6f, 0.2f, 0.8f}, b.x, b.y,
                b.x + b.w, b.y + b.h);
        Body({b.x, b.y, b.w, b.h}, Circle(cx, bottom - 36, 34), Hex(0x8C96AA), 0.5f);
        Eyes(cx, bottom - 40, 1.5f, 0);
        break;
      }
      case 2: {  // a crown
        const Sdf crown = Polygon({cx - 26, bottom - 8, cx + 26, bottom - 8, cx + 28, bottom - 44, cx + 14, bottom - 26,
                                   cx, bottom - 50, cx - 14, bottom - 26, cx - 28, bottom - 44});
        Body(b, crown, Hex(0xF2B81C), 0.5f);
        break;
      }
      case 3: {  // a moon
        Body(b, Subtract(Circle(cx, bottom - 28, 26), Circle(cx + 12, bottom - 34, 22)), Hex(0xF5E07A), 0.4f);
        break;
      }
      case 4: {  // a star
        Body(b, Star(cx, bottom - 28, 28, 13, 5), Hex(0xFFD23A), 0.5f);
        break;
      }
      case 5: {  // a big rock
        Body(b, RoundRect(cx - 26, bottom - 54, cx + 26, bottom - 2, 10), Hex(0x7A8090), 0.3f);
        break;
      }
      case 6: {  // a large garbage piece
        Body(b, Circle(cx, bottom - 26, 25), Hex(kGarbage), 0.5f);
        Eyes(cx, bottom - 28, 0.9f, 0);
        break;
      }
      default: {  // a small garbage piece
        Body(b, Circle(cx, bottom - 14, 13), Hex(kGarbage), 0.5f);
        Eyes(cx, bottom - 15, 0.5f, 0);
        break;
      }
    }
  }

 private:
  // Both members are references, so the canvas and the style must outlive the painter. The styles
  // come from the static table.
  Canvas& c_;
  const Style& s_;
};

}  // namespace

// Draws a single awake, unsquashed piece at any place on a canvas, with (x, y) as the top left of
// a 64 x 60 cell. The colour counts from 1, the links use the bits of Piece, and the skin id must
// not be negative.
void PaintSkinPiece(Canvas& canvas, int skinId, int colour, int links, float x, float y) {
  SheetPainter p(canvas, kStyles[skinId % Gumo::Skin::kBuiltInSkinCount]);
  p.Piece({x, y, 64, 60}, colour, links, 1, 0, kStyles[skinId % Gumo::Skin::kBuiltInSkinCount].gloss, p.Base(colour));
}

std::vector<uint8_t> PaintSkinSheet(int skinId) {
  // The layout and cell tables are asked for with the skin id as given; only the style lookup
  // wraps it.
  const Gumo::Skin::SheetLayout& layout = Gumo::Skin::GetSheetLayout(skinId);
  Canvas canvas(layout.width, layout.height);
  SheetPainter p(canvas, kStyles[skinId % Gumo::Skin::kBuiltInSkinCount]);
  const SkinCellRect* cells = Gumo::Skin::MainCells(skinId);
  // Each rect is painted once, by the first cell that names it (the others show the same).
  for (int i = 0; i < Gumo::Skin::kMainCellCount; ++i) {
    // Painting a shared rect again would not be harmless: translucent parts would build up, and a
    // shadow of alpha 0.45 laid down twice comes to about 0.70. Cells count as the same when
    // position and width agree; height is not compared.
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j)
      seen = cells[j].u == cells[i].u && cells[j].v == cells[i].v && cells[j].w == cells[i].w;
    if (seen) continue;
    const float step = Gumo::Skin::MainCellFrameStep(skinId, i);
    // A step of zero marks a still cell: only frame 0 is painted, with no bounce and open eyes.
    // Otherwise the frames lie side by side, each one step further right.
    const int frames = step > 0 ? Gumo::Skin::kAnimationFrames : 1;
    for (int f = 0; f < frames; ++f) {
      p.PaintMain(i, {cells[i].u + step * static_cast<float>(f), cells[i].v, cells[i].w, cells[i].h}, f);
    }
  }
  const SkinCellRect* marks = Gumo::Skin::MarkCells(skinId);
  for (int i = 0; i < Gumo::Skin::kMarkCellCount; ++i) p.Mark(i, {marks[i].u, marks[i].v, marks[i].w, marks[i].h});
  const SkinCellRect* icons = Gumo::Skin::WarningIconCells(skinId);
  for (int k = 0; k < Gumo::Skin::kWarningIconKinds; ++k) {
    // Kinds count from 1 while the cell table starts at 0.
    p.WarningIcon(k + 1, {icons[k].u, icons[k].v, icons[k].w, icons[k].h});
  }
  return ToDds(canvas, Encoding::kBc3);
}

}  // namespace gumo::assetgen::match

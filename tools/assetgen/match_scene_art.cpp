// The textures of the match scene archive, the per-character pictures and the player icons.
// Where a texture is cut into cells, the cells are the ones src/game/view/scene_cells.h names.
#include <cmath>
#include <cstdio>
#include <map>

#include "src/game/view/scene_cells.h"
#include "src/game/view/view8p_cells.h"
#include "src/system/core/roster.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/chara_art.h"
#include "tools/assetgen/match_art.h"

namespace gumo::assetgen::match {
namespace {

using namespace art;
using Gumo::P2P::SkinCellRect;

// Player colours: 1P red, 2P blue, 3P green, 4P yellow, then four more.
const uint32_t kPlayerColours[8] = {0xE04848, 0x3C78E0, 0x40B060, 0xE0B030, 0xB050D0, 0x40C0C0, 0xE07830, 0x808898};

}  // namespace

// The mask keeps the index inside the eight-entry table whatever slot is passed: slot 9 reads
// entry 1, the blue of 2P.
uint32_t PlayerColour(int slot) { return kPlayerColours[slot & 7]; }

namespace {

// Neighbouring characters sit 1/24 of the hue range apart, so character 6 gets hue 0.25.
// PaintEmblem and PaintFieldBackground repeat the same division where they add a shift; change the
// 24 in step.
Rgba CharacterHue(int character, float s, float v) { return Hsv(static_cast<float>(character) / 24.0f, s, v); }

std::string Code(int character) {
  std::string c = gumo::CharacterCode(static_cast<uint32_t>(character));
  // Upper-cases by a fixed offset with no range test, so the code must consist of lower-case
  // letters; a digit '1' (49) would come out as control character 17.
  for (char& ch : c) ch = static_cast<char>(ch - 'a' + 'A');
  return c;
}

// The border is not stroked: the whole shape is filled in the border colour, then a copy shrunk by
// borderWidth is painted over it, so only the rim stays visible. The order of the two fills
// matters.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba top, Rgba bottom, Rgba border,
           float borderWidth) {
  const Sdf shape = RoundRect(x0, y0, x1, y1, radius);
  c.Fill(shape, border, x0, y0, x1, y1);
  const Sdf inner = Grow(shape, -borderWidth);
  // The gradient is measured over the outer box, not the shrunk one, so it is already slightly
  // under way where the inner shape begins. y1 must differ from y0, as their difference is the
  // divisor.
  c.Fill(inner, [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); }, x0, y0, x1, y1);
}

// The canvas size comes from the cell constants but the geometry is written for 80 x 76. Three
// translucent layers build the glow: a halo, a bright ring and a faint filling. The halo, grown by
// 6, spans 2 to 78 across and 2 to 74 down, so it just clears the edges.
std::vector<uint8_t> ChainHintCell() {
  Canvas c(Gumo::P2P::kChainHintCellTexW, Gumo::P2P::kChainHintCellTexH);
  const Sdf box = RoundRect(8, 8, 72, 68, 14);
  c.Fill(Grow(box, 6), Rgba{1, 0.9f, 0.3f, 0.25f}, 0, 0, 80, 76);
  c.Fill(Ring(box, 5), Rgba{1, 0.95f, 0.4f, 0.95f}, 0, 0, 80, 76);
  c.Fill(box, Rgba{1, 1, 0.6f, 0.18f}, 0, 0, 80, 76);
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> ChainHintBadge(const Words& words) {
  Canvas c(512, 512);
  for (int level = 0; level <= 6; ++level) {
    const SkinCellRect r = Gumo::P2P::ChainHintBadgeCell(level);
    // The hue falls by 0.02 a level, from yellow at 0.13 to nearly red at 0.01 for level 6. One
    // more level would take it below zero.
    const Rgba hot = Hsv(0.13f - 0.02f * static_cast<float>(level), 0.85f, 1.0f);
    // The 2-pixel inset on each side keeps neighbouring badges apart in the sheet.
    Panel(c, r.u + 2, r.v + 2, r.u + r.w - 2, r.v + r.h - 2, 26, Shade(hot, 1.2f), Shade(hot, 0.7f), Hex(0x201008), 4);
    PaintChainHintText(c, words, level, r.u + r.w / 2, r.v + r.h / 2, 34, 6, r.w - 24);
  }
  return ToDds(c, Encoding::kBc3);
}

// Zero gives an orange button with two chevrons pointing up; any other value gives a blue one with
// two triangles meeting at the centre (32, 32).
std::vector<uint8_t> BoostIcon(int which) {
  Canvas c(64, 64);
  if (which == 0) {
    Panel(c, 4, 4, 60, 60, 28, Hex(0xFFB040), Hex(0xE05010), Hex(0x301000), 3);
    for (int i = 0; i < 2; ++i) {
      // y grows downwards, so the second chevron (y = 22) sits 14 pixels above the first (y = 36).
      const float y = 36 - 14 * static_cast<float>(i);
      c.Fill(Union(Segment(18, y + 8, 32, y - 4, 3.5f), Segment(32, y - 4, 46, y + 8, 3.5f)), Hex(0xFFFFFF), 0, 0, 64, 64);
    }
  } else {
    Panel(c, 4, 4, 60, 60, 28, Hex(0x80C0FF), Hex(0x2060C0), Hex(0x001030), 3);
    c.Fill(Polygon({20, 16, 44, 16, 32, 32}), Hex(0xFFFFFF), 0, 0, 64, 64);
    c.Fill(Polygon({32, 32, 44, 48, 20, 48}), Hex(0xFFFFFF), 0, 0, 64, 64);
  }
  return ToDds(c, Encoding::kRgba);
}

std::vector<uint8_t> LinkLevel() {
  Canvas c(160, 20);
  for (int level = 0; level < Gumo::P2P::kLinkLevels; ++level) {
    // Each level has its own 26-pixel column, so the 160-pixel canvas holds six of them; raising
    // kLinkLevels beyond that needs a wider canvas.
    const float x = 26.0f * static_cast<float>(level);
    for (int bar = 0; bar < 5; ++bar) {
      const float h = 4 + 3.5f * static_cast<float>(bar);
      // Level 0 shows five grey bars and level 5 lights them all. Bar heights run 4, 7.5, 11, 14.5
      // and 18, standing on the common line y = 19.
      const bool lit = bar < level;
      c.FillRect(x + 1 + 4.6f * static_cast<float>(bar), 19 - h, x + 4 + 4.6f * static_cast<float>(bar), 19,
                 lit ? Hex(0x60E080) : Rgba{0.3f, 0.3f, 0.3f, 0.8f});
    }
  }
  return ToDds(c, Encoding::kRgba);
}

// Draws the text twice about the cell's centre, first with a thick dark stroke and then with a
// thinner white one, which leaves a dark outline. At height 50 the strokes are 13 and 8. Swapping
// the calls would bury the white.
void Glyph(Canvas& c, const SkinCellRect& r, const std::string& text, float height) {
  const float cx = r.u + r.w / 2, cy = r.v + r.h / 2;
  c.Text(text, cx, cy, height, height * 0.26f, Hex(0x101020));
  c.Text(text, cx, cy, height, height * 0.16f, Hex(0xFFFFFF));
}

// Three cell tables share this one texture: the main digits and signs, the four-column view's
// score digits and the small digits. A cell moved in one table must stay clear of the other two.
std::vector<uint8_t> Numbers() {
  Canvas c(Gumo::P2P::kNumberTextureSize, Gumo::P2P::kNumberTextureSize);
  const SkinCellRect* cells = Gumo::P2P::GetNumberCells();
  for (int d = 0; d < 10; ++d) Glyph(c, cells[d], std::string(1, static_cast<char>('0' + d)), 44);
  Glyph(c, cells[10], "x", 40);
  static const char* kSigns[9] = {"+", "-", ":", "%", "/", ".", "!", "?", "x"};
  // Cells from 11 on take kSigns[i - 11], and kSigns has nine entries, so kNumberCellCount may not
  // exceed 20 without a longer list.
  for (int i = 11; i < Gumo::P2P::kNumberCellCount; ++i) Glyph(c, cells[i], kSigns[i - 11], 50);
  // The four-column view's score digits.
  const SkinCellRect* digits8p = Gumo::P8P::GetScoreGlyphs8P();
  for (int d = 0; d < 10; ++d) Glyph(c, digits8p[d], std::string(1, static_cast<char>('0' + d)), 28);
  Glyph(c, digits8p[10], "x", 24);
  const SkinCellRect* small = Gumo::P2P::GetSmallNumberCells();
  // Cells 0 to 9 are the digits, cell 10 is the "x", and whatever follows is drawn as "+".
  for (int i = 0; i < Gumo::P2P::kSmallNumberCellCount; ++i) {
    Glyph(c, small[i], i < 10 ? std::string(1, static_cast<char>('0' + i)) : (i == 10 ? "x" : "+"), 26);
  }
  return ToDds(c, Encoding::kBc3);
}

// The back frames are tinted with the first four player colours; the front frames exist once per
// side. The alternate flag changes only the front border colour and the tab derived from it.
std::vector<uint8_t> NextWindow(bool alternate, const Words& words) {
  Canvas c(1024, 320);
  for (int k = 0; k < 4; ++k) {
    const SkinCellRect r = Gumo::P2P::NextWindowBackFrame(k);
    const Rgba tone = Hex(kPlayerColours[k]);
    // These insets and the radius 18 are repeated by the front frame's ring below, so that the
    // ring lies exactly along the panel's edge. Change both together.
    Panel(c, r.u + 8, r.v + 12, r.u + r.w - 8, r.v + r.h - 10, 18, Mix(Hex(0x101828), tone, 0.18f),
          Mix(Hex(0x060A12), tone, 0.1f), Rgba{tone.r, tone.g, tone.b, 0.9f}, 3);
  }
  for (int side = 0; side < 2; ++side) {
    const SkinCellRect r = Gumo::P2P::NextWindowFrontFrame(side);
    const Rgba border = alternate ? Hex(0xD8E0F0) : Hex(0xF0E0C0);
    // The label is a tab on the frame's top edge, above the first piece (whose top cell starts 26
    // pixels below the cell's top).
    c.Fill(Ring(RoundRect(r.u + 8, r.v + 12, r.u + r.w - 8, r.v + r.h - 10, 18), 6), border, r.u, r.v, r.u + r.w,
           r.v + r.h);
    // Painted after the ring so that it covers the ring's top edge: the tab runs from 1 to 23
    // below the cell's top, centred on the edge at 12, where the label is centred too.
    Panel(c, r.u + 34, r.v + 1, r.u + r.w - 34, r.v + 23, 9, Shade(border, 1.1f), Shade(border, 0.8f), Hex(0x202830), 2);
    PaintMatchLabel(c, words, "match.next", r.u + r.w / 2, r.v + 12, 15, 3, r.w - 76, 0x202830);
  }
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> NamePlates() {
  Canvas c(1024, 512);
  for (int row = 0; row < 8; ++row) {
    const SkinCellRect r = Gumo::P2P::NamePlateCell(row);
    const Rgba tone = Hex(kPlayerColours[row]);
    Panel(c, r.u, r.v, r.u + r.w, r.v + r.h, 18, Shade(tone, 1.2f), Shade(tone, 0.6f), Hex(0x101018), 3);
  }
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> FrameDecoration(bool alternate) {
  Canvas c(1024, 2048);
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 8; ++k) {
      // Variant k in the colour of player k (the variant is the side's player in a match of two),
      // a shade lighter on the alternate texture.
      const Rgba tone = Shade(Mix(Hex(kPlayerColours[k]), Hex(0xFFFFFF), 0.15f), alternate ? 1.08f : 1.0f);
      // Returns an array with one entry per frame piece. Pieces are painted in order, so if two
      // entries name the same cell the later one covers the earlier.
      const Gumo::P2P::FrameDecoration* d = Gumo::P2P::GetFrameDecoration(side, k);
      for (int i = 0; i < Gumo::P2P::kFramePieces; ++i) {
        const SkinCellRect& r = d[i].cell;
        // The first two pieces are treated as horizontal bars, with rounder ends and a line
        // running across; the others are uprights with a line running down. Reordering the pieces
        // would give them the wrong decoration.
        const bool bar = i < 2;
        const float radius = bar ? 14.0f : 6.0f;
        Panel(c, r.u, r.v, r.u + r.w, r.v + r.h, radius, Shade(tone, 1.3f), Shade(tone, 0.55f), Hex(0x0C0C14), 3);
        if (bar) {
          c.FillRect(r.u + 24, r.v + r.h / 2 - 3, r.u + r.w - 24, r.v + r.h / 2 + 3, Rgba{1, 1, 1, 0.55f});
        } else {
          c.FillRect(r.u + r.w / 2 - 2, r.v + 10, r.u + r.w / 2 + 2, r.v + r.h - 10, Rgba{1, 1, 1, 0.4f});
        }
      }
    }
  }
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> Plate() {
  Canvas c(512, 512);
  const Gumo::P2P::PlatePiece* p = Gumo::P2P::GetPlatePieces();
  const Rgba veil{0.03f, 0.05f, 0.10f, 0.62f};
  // The top piece ends in the veil colour and the bottom piece starts with it, matching the flat
  // middle, so no seam shows when the three are stacked.
  c.VerticalGradient(p[0].cell.u, p[0].cell.v, p[0].cell.u + p[0].cell.w, p[0].cell.v + p[0].cell.h,
                     Rgba{0.02f, 0.03f, 0.06f, 0.85f}, veil);
  c.FillRect(p[1].cell.u, p[1].cell.v, p[1].cell.u + p[1].cell.w, p[1].cell.v + p[1].cell.h, veil);
  c.VerticalGradient(p[2].cell.u, p[2].cell.v, p[2].cell.u + p[2].cell.w, p[2].cell.v + p[2].cell.h, veil,
                     Rgba{0.02f, 0.03f, 0.06f, 0.85f});
  // Faint column guides over the middle piece.
  for (int col = 1; col < 6; ++col) {
    // Five guides separate six columns of 64 pixels, starting 6.4 pixels into the piece: the first
    // is at 70.4 and the last at 326.4, each 1.5 pixels wide.
    const float x = p[1].cell.u + 6.4f + 64.0f * static_cast<float>(col);
    c.FillRect(x - 0.75f, p[1].cell.v, x + 0.75f, p[1].cell.v + p[1].cell.h, Rgba{1, 1, 1, 0.07f});
  }
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PlainPanel(uint32_t top, uint32_t bottom) {
  Canvas c(256, 256);
  Panel(c, 0, 0, 256, 256, 24, Hex(top), Hex(bottom), Hex(0x101018), 4);
  return ToDds(c, Encoding::kBc3);
}

}  // namespace

// A character's emblem: a disc in the character's hue with its code.
void PaintEmblem(Canvas& c, int character, bool alternate, float cx, float cy, float r) {
  // The alternate hue is shifted by 0.08, nearly two character steps, so character 0's alternate
  // comes very close to character 2's normal hue (0.083).
  const Rgba hue = alternate ? Hsv(static_cast<float>(character) / 24.0f + 0.08f, 0.7f, 0.95f)
                             : CharacterHue(character, 0.7f, 0.95f);
  // The dark disc goes down first; the coloured one is 6% smaller, so a radius of 100 leaves a
  // dark rim of 6.
  c.Fill(Circle(cx, cy, r), Hex(0x101018), cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2);
  c.Fill(Circle(cx, cy, r - r * 0.06f), [=](float, float y) { return Mix(Shade(hue, 1.3f), Shade(hue, 0.6f), (y - cy + r) / (2 * r)); },
         cx - r, cy - r, cx + r, cy + r);
  // The highlight reaches from 0.67 r to 0.23 r above the centre, so the painted area can stop at
  // cy.
  c.Fill(Ellipse(cx - r * 0.3f, cy - r * 0.45f, r * 0.45f, r * 0.22f), Rgba{1, 1, 1, 0.35f}, cx - r, cy - r, cx + r, cy);
  c.Text(Code(character), cx, cy + r * 0.05f, r * 0.55f, r * 0.12f, Hex(0xFFFFFF));
}

std::vector<uint8_t> PaintSceneTexture(const std::string& name, const Words& words) {
  // The table holds plain function pointers without parameters, so painters with arguments are
  // wrapped in lambdas that capture nothing. A painter that needs the words cannot be listed here
  // and is matched by name below.
  static const std::map<std::string, std::vector<uint8_t> (*)()> kPainters = {
      {"chain_hint_cell", &ChainHintCell},
      {"boost_icon_0", [] { return BoostIcon(0); }},
      {"boost_icon_1", [] { return BoostIcon(1); }},
      {"link_level", &LinkLevel},
      {"numbers", &Numbers},
      {"name_plates", &NamePlates},
      {"frame_decoration_a", [] { return FrameDecoration(true); }},
      {"frame_decoration_b", [] { return FrameDecoration(false); }},
      {"plate", &Plate},
      {"panel", [] { return PlainPanel(0x304060, 0x101828); }},
      {"stage", [] { return PlainPanel(0x283850, 0x080C18); }},
  };
  const auto it = kPainters.find(name);
  if (it != kPainters.end()) return it->second();
  if (name == "next_window_a" || name == "next_window_b") return NextWindow(name == "next_window_a", words);
  if (name == "chain_hint_badge") return ChainHintBadge(words);
  // An empty result means the view painter does not know the name, and the menu painter is tried
  // next. Names handled above therefore take precedence over both.
  std::vector<uint8_t> view = PaintViewTexture(name, words);
  return !view.empty() ? view : PaintMenuTexture(name, words);
}

std::vector<uint8_t> PaintFieldBackground(int character, bool rightSide) {
  Canvas c(400, 720);
  // The right side uses the same hue shift as the alternate emblem, so the two sides differ even
  // with the same character.
  const float shift = rightSide ? 0.08f : 0.0f;
  const Rgba top = Hsv(static_cast<float>(character) / 24.0f + shift, 0.55f, 0.75f);
  const Rgba bottom = Hsv(static_cast<float>(character) / 24.0f + shift + 0.05f, 0.75f, 0.25f);
  c.VerticalGradient(0, 0, 400, 720, top, bottom);
  const Rgba pattern{1, 1, 1, 0.08f};
  // The pattern repeats every four characters, so neighbours, whose hues are close, still differ
  // in pattern.
  switch (character % 4) {
    case 0:
      // Diagonal stripes, painted row band by row band so each shape is tested near itself.
      for (int y = 0; y < 720; y += 4) {
        const float fy = static_cast<float>(y);
        // Stripes move right by half a pixel per row, 358 pixels at y = 716, so the loop must
        // start well left of the canvas: down there stripe -6 is the one at the left edge (x =
        // -2).
        for (int i = -8; i < 16; ++i) {
          const float x = static_cast<float>(i) * 60 + fy * 0.5f;
          c.FillRect(x, fy, x + 24, fy + 4, pattern);
        }
      }
      break;
    case 1:
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 7; ++x)
        {
          // Odd rows shift by half the 60-pixel spacing, which staggers the dots.
          const float cx = 30 + 60.0f * static_cast<float>(x) + (y % 2) * 30.0f, cy = 30 + 60.0f * static_cast<float>(y);
          c.Fill(Circle(cx, cy, 11), pattern, cx - 12, cy - 12, cx + 12, cy + 12);
        }
      break;
    case 2:
      for (int y = 0; y < 720; y += 80) c.FillRect(0, static_cast<float>(y), 400, static_cast<float>(y + 30), pattern);
      break;
    default:
      for (int i = 0; i < 8; ++i)
        c.Fill(Ring(Circle(200, 360, 50.0f + 60.0f * static_cast<float>(i)), 14), pattern, 0, 0, 400, 720);
      break;
  }
  // A faint picture of the character, not its name: the panel on the right mirrors this texture,
  // and writing would read backwards there.
  constexpr int kFigure = 320, kFigureX = (400 - kFigure) / 2, kFigureY = (720 - kFigure) / 2;
  // The figure is painted on its own canvas so that its finished pixels can be laid over the
  // background at reduced alpha.
  Canvas figure(kFigure, kFigure);
  chara::PaintPortrait(figure, character, 0, 0, kFigure);
  const std::vector<uint8_t>& px = figure.Pixels();
  c.Fill(RoundRect(kFigureX, kFigureY, kFigureX + kFigure, kFigureY + kFigure, 0), [&](float x, float y) {
    // Maps a canvas position to a byte offset, four bytes a pixel: (40, 200) is offset 0. The
    // bounds passed to Fill keep the index in range, since a position left of or above the box
    // would turn negative before the unsigned cast.
    const size_t i = (static_cast<size_t>(y - kFigureY) * kFigure + static_cast<size_t>(x - kFigureX)) * 4;
    return Rgba{px[i] / 255.0f, px[i + 1] / 255.0f, px[i + 2] / 255.0f, px[i + 3] / 255.0f * 0.16f};
  }, kFigureX, kFigureY, kFigureX + kFigure, kFigureY + kFigure);
  return ToDds(c, Encoding::kBc1);
}

std::vector<uint8_t> PaintCutInPicture(int character, int member) {
  Canvas c(256, 256);
  // The centre sits at y = 120 with radius 100, which leaves the foot of the picture free for the
  // mark at y = 232.
  PaintEmblem(c, character, false, 128, 120, 100);
  // The character archives are one for every language: their marks carry no words (the cut-in's
  // own project, which is localised, shows the word beside them).
  static const char* kLabels[5] = {"", "!!", "1", "2", "3"};
  // The member wraps at five, so member 7 gets the mark "1". A label without characters leaves the
  // emblem alone.
  if (*kLabels[member % 5] != '\0') {
    c.Text(kLabels[member % 5], 128, 232, 30, 7, Hex(0x101018));
    c.Text(kLabels[member % 5], 128, 232, 30, 5, Hex(0xFFE060));
  }
  return ToDds(c, Encoding::kBc3);
}

// Not to be confused with chara::PaintPortrait, which draws the figure in the field background;
// this one draws the emblem, 10 pixels clear of each edge.
std::vector<uint8_t> PaintPortrait(int character) {
  Canvas c(256, 256);
  PaintEmblem(c, character, false, 128, 128, 118);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintOffsetPicture(int character, int slot) {
  Canvas c(128, 128);
  c.Fill(Ring(Circle(64, 64, 60), 6), Hex(kPlayerColours[slot & 7]), 0, 0, 128, 128);
  // Painted over the ring; the emblem stops at radius 54, so the player's colour shows around it.
  PaintEmblem(c, character, false, 64, 64, 54);
  return ToDds(c, Encoding::kBc3);
}

std::vector<uint8_t> PaintOffsetBackground(int slot) {
  Canvas c(256, 128);
  const Rgba tone = Hex(kPlayerColours[slot & 7]);
  c.VerticalGradient(0, 0, 256, 128, Shade(tone, 1.2f), Shade(tone, 0.4f));
  return ToDds(c, Encoding::kBc3);
}

// The member number picks one of three ranges: backgrounds first, then pictures, then frames.
// Lengths are fractions of the size, so an icon keeps its proportions at any resolution.
std::vector<uint8_t> PaintPlayerIcon(int member, int size) {
  Canvas c(size, size);
  const float s = static_cast<float>(size), m = s / 2;
  if (member < Gumo::P2P::kIconBackgrounds) {
    const float hue = static_cast<float>(member) / 30.0f;
    c.VerticalGradient(0, 0, s, s, Hsv(hue, 0.45f, 0.95f), Hsv(hue + 0.05f, 0.7f, 0.55f));
  } else if (member < Gumo::P2P::kIconFrameBase) {
    const int picture = member - Gumo::P2P::kIconPictureBase;
    // The integer division is intended: six consecutive pictures share a hue and differ in shape.
    // Picture 13 has hue 2/26 and shape 1, the rounded square.
    const Rgba col = Hsv(static_cast<float>(picture / 6) / 26.0f, 0.75f, 0.95f);
    Sdf shape;
    switch (picture % 6) {
      case 0: shape = Circle(m, m, s * 0.3f); break;
      case 1: shape = RoundRect(s * 0.22f, s * 0.22f, s * 0.78f, s * 0.78f, s * 0.1f); break;
      case 2: shape = Star(m, m, s * 0.34f, s * 0.16f, 5); break;
      case 3: shape = Polygon({m, s * 0.18f, s * 0.82f, m, m, s * 0.82f, s * 0.18f, m}); break;
      case 4: shape = Polygon({m, s * 0.2f, s * 0.8f, s * 0.76f, s * 0.2f, s * 0.76f}); break;
      // A crescent: a disc with a smaller disc, shifted up and to the right, cut out of it.
      default: shape = Subtract(Circle(m, m, s * 0.32f), Circle(m + s * 0.14f, m - s * 0.1f, s * 0.24f)); break;
    }
    c.Fill(Grow(shape, s * 0.03f), Hex(0x101018), 0, 0, s, s);
    c.Fill(shape, col, 0, 0, s, s);
  } else {
    const int frame = member - Gumo::P2P::kIconFrameBase;
    const Rgba col = Hsv(static_cast<float>(frame) / 30.0f, 0.5f, 0.95f);
    // Corner roundness cycles through three values with the frame number, while the hue advances
    // on each frame.
    const Sdf edge = RoundRect(s * 0.04f, s * 0.04f, s * 0.96f, s * 0.96f, s * (frame % 3 == 0 ? 0.12f : frame % 3 == 1 ? 0.3f : 0.02f));
    // The wider dark ring lies under the coloured one and shows as its outline; the area inside
    // stays unpainted.
    c.Fill(Ring(edge, s * 0.07f), Hex(0x101018), 0, 0, s, s);
    c.Fill(Ring(edge, s * 0.045f), col, 0, 0, s, s);
  }
  return ToDds(c, Encoding::kBc3);
}

}  // namespace gumo::assetgen::match

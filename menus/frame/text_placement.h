// Text placement over UI text casts: where and how a message manager draws a text that belongs
// to a cast of a menu scene.
//
// Rules:
// - Positions are target pixels (1920 x 1080, x right, y down), the space in which our UI scenes
//   are authored and read back.
// - In-box placement puts the text into the cast's world rectangle: the cast's user data
//   "font_align_h" (0 left, 1 centre, 2 right) and "font_align_v" (0 top, 1 middle, 2 bottom)
//   pick the reference point on the rectangle and are handed on as the text's alignment; the
//   rectangle's width is the wrap width (none for width 0); the colour is the cast's own with
//   alpha 255; the text shows at once (no typewriter reveal).
// - At-cast placement puts the text at the cast's world position plus an offset, moved by the
//   alignment over the cast's image size; no wrap width or draw layer is set. A message takes the
//   cast's accumulated alpha, where an alpha below 48 counts as 0; a literal string is opaque.
// - Messages also take "font_align_nl" (1 or 2, else 0) as the per-line alignment.
// - Rotation: the cast's radians become a 16-bit angle, trunc(radians / pi * 32768).
// - Values of user data outside the listed ones count as 0 (left / top).
#pragma once
#include <cstdint>

namespace gumo {
class MessageManager;
class TideWalkCastHandle;
}

namespace gumo::menu {

// What placement reads of a text cast.
struct CastTextValues {
    float left = 0, top = 0, width = 0, height = 0;  // world rectangle
    float x = 0, y = 0;                              // world position
    float imageWidth = 0, imageHeight = 0;
    float rotation = 0;                              // radians
    float scaleX = 1, scaleY = 1;
    uint8_t red = 255, green = 255, blue = 255;
    uint8_t globalAlpha = 255;
    uint32_t alignH = 0, alignV = 0, alignNl = 0;    // user data, 0 when absent
};

// The values of a cast (an empty handle gives the defaults): world rectangle, position and scale,
// image size, own colour with the accumulated alpha, the z rotation of a 3D cast (2D casts: 0) and
// the alignment user data.
CastTextValues ReadCastTextValues(const TideWalkCastHandle& cast);

// How the message manager is set up for the text.
struct TextPlacement {
    float x = 0, y = 0;
    uint32_t alignH = 0, alignV = 0;
    uint32_t lineAlign = 0;
    bool wrap = false;
    float wrapWidth = 0;
    uint16_t angle = 0;
    float scaleX = 1, scaleY = 1;
    uint32_t color = 0;  // r << 24 | g << 16 | b << 8 | a
};

struct Offset2 {
    float x = 0, y = 0;
};

enum class TextSource { kMessage, kString };

TextPlacement PlaceTextInCastBox(const CastTextValues& cast, TextSource source);
TextPlacement PlaceTextAtCast(const CastTextValues& cast, TextSource source, Offset2 offset);
uint16_t CastAngle(float radians);
// The offset that puts an at-cast text's reference point on a corner or edge centre of an image
// of size w x h (target pixels): anchor 1 (0, -h/2), 2 (0, -h), 3 (-w/2, 0), 4 (-w/2, -h/2),
// 5 (-w/2, -h), 6 (-w, 0), 7 (-w, -h/2), 8 (-w, -h); any other anchor (0, 0).
Offset2 GetCastAnchorOffset(float w, float h, int anchor);
// The four placements on a message box (nothing for a null box). In-box ones set the draw
// layer; all show the whole text at once and clear what the box showed before.
void PutMessageInCastBox(MessageManager* box, const CastTextValues& cast, uint32_t group, uint32_t index,
                         uint8_t screen, uint8_t drawLayer);
void PutStringInCastBox(MessageManager* box, const CastTextValues& cast, const char16_t* text, uint8_t screen,
                        uint8_t drawLayer);
void PutMessageAtCast(MessageManager* box, const CastTextValues& cast, uint8_t screen, uint32_t group, uint32_t index,
                      const Offset2* offset);
void PutStringAtCast(MessageManager* box, const CastTextValues& cast, uint8_t screen, const char16_t* text,
                     const Offset2* offset);
// PutMessageAtCast on a box that then shows the whole message in this frame already (no shadow,
// draw layer set, visible, revealed), so a text placed again every frame while its cast moves
// stays on screen.
void ShowMessageAtCast(MessageManager* box, const CastTextValues& cast, uint32_t group, uint32_t index,
                       uint8_t drawLayer);

// The font archive of a text kind (1-8, any other: the main-menu font) and a font number.
const char* TextFontArchive(int textKind, int fontNumber);

}  // namespace gumo::menu

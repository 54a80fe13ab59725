/*
 * Turns the values of a UI text cast into the calls that make a message box draw a text there. The
 * work runs in three steps: ReadCastTextValues takes a snapshot of the cast, a Place function
 * computes a TextPlacement from it without touching the box, and a Put function applies that to
 * the box. Each Put function configures and clears the box through SetUp, then sets the text, then
 * aligns it. No state is kept here between calls, so a caller whose cast moves has to read and
 * place again.
 */
#include "menus/frame/text_placement.h"

#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo::menu {
namespace {

constexpr uint8_t kMinimumVisibleAlpha = 48;

// Each channel is widened before its shift, because a uint8_t would be promoted to signed int and
// a red of 128 or more would not fit after moving up 24 bits. Red 255, green 128, blue 0 with
// alpha 255 gives 0xFF8000FF.
uint32_t Color(const CastTextValues& c, uint8_t alpha) {
    return uint32_t(c.red) << 24 | uint32_t(c.green) << 16 | uint32_t(c.blue) << 8 | alpha;
}

// The share of a size an alignment moves by: 0 for 0 (and unknown values), half, whole.
float AlignShare(uint32_t align) { return align == 1 ? 0.5f : align == 2 ? 1.0f : 0.0f; }
// Unknown values are normalised before they reach the box, so the box's alignment and the share
// used for the reference point always agree.
uint32_t KnownAlign(uint32_t align) { return align <= 2 ? align : 0; }

void CommonLook(const CastTextValues& c, TextSource source, TextPlacement* p) {
    p->alignH = KnownAlign(c.alignH);
    p->alignV = KnownAlign(c.alignV);
    p->lineAlign = source == TextSource::kMessage && (c.alignNl == 1 || c.alignNl == 2) ? c.alignNl : 0;
    p->angle = CastAngle(c.rotation);
    p->scaleX = c.scaleX;
    p->scaleY = c.scaleY;
}

// Everything but the text: no typewriter, scale, rotation, and for in-box texts the layer and wrap.
void SetUp(MessageManager* box, const TextPlacement& p, bool inBox, uint8_t drawLayer, TextSource source) {
    box->SetSpeed(0);
    // At-cast callers pass a draw layer of 0 that is ignored here; the layer the box already has
    // stays in force.
    if (inBox) box->SetDrawLayer(drawLayer);
    box->SetScale(p.scaleX, p.scaleY);
    if (inBox && p.wrap) box->SetWrapWidth(p.wrapWidth);
    box->SetRotation(p.angle);
    if (source == TextSource::kMessage) box->SetLineAlign(p.lineAlign);
    box->Clear();
}

// Takes the same reference point the text was set at: p.x and p.y already include the alignment's
// shift.
void Align(MessageManager* box, const TextPlacement& p) {
    box->AlignX(p.x, p.alignH);
    box->AlignY(p.y, p.alignV);
}

}  // namespace

void PutMessageInCastBox(MessageManager* box, const CastTextValues& cast, uint32_t group, uint32_t index,
                         uint8_t screen, uint8_t drawLayer) {
    if (box == nullptr) return;
    const TextPlacement p = PlaceTextInCastBox(cast, TextSource::kMessage);
    SetUp(box, p, true, drawLayer, TextSource::kMessage);
    box->SetMessageAt(group, index, screen, p.x, p.y, p.color);
    Align(box, p);
}

void PutStringInCastBox(MessageManager* box, const CastTextValues& cast, const char16_t* text, uint8_t screen,
                        uint8_t drawLayer) {
    if (box == nullptr) return;
    const TextPlacement p = PlaceTextInCastBox(cast, TextSource::kString);
    SetUp(box, p, true, drawLayer, TextSource::kString);
    box->SetTextAt(text, screen, p.x, p.y, p.color);
    Align(box, p);
}

void PutMessageAtCast(MessageManager* box, const CastTextValues& cast, uint8_t screen, uint32_t group, uint32_t index,
                      const Offset2* offset) {
    if (box == nullptr) return;
    const TextPlacement p = PlaceTextAtCast(cast, TextSource::kMessage, offset != nullptr ? *offset : Offset2{});
    SetUp(box, p, false, 0, TextSource::kMessage);
    box->SetMessageAt(group, index, screen, p.x, p.y, p.color);
    Align(box, p);
}

void PutStringAtCast(MessageManager* box, const CastTextValues& cast, uint8_t screen, const char16_t* text,
                     const Offset2* offset) {
    if (box == nullptr) return;
    const TextPlacement p = PlaceTextAtCast(cast, TextSource::kString, offset != nullptr ? *offset : Offset2{});
    SetUp(box, p, false, 0, TextSource::kString);
    box->SetTextAt(text, screen, p.x, p.y, p.color);
    Align(box, p);
}

void ShowMessageAtCast(MessageManager* box, const CastTextValues& cast, uint32_t group, uint32_t index,
                       uint8_t drawLayer) {
    // Checked here as well as in PutMessageAtCast, since the box is used before that call.
    if (box == nullptr) return;
    box->ClearShadow();
    // Set here because the at-cast path leaves the draw layer alone.
    box->SetDrawLayer(drawLayer);
    PutMessageAtCast(box, cast, 0, group, index, nullptr);
    box->SetVisible(true);
    box->UpdateReveal();
}

CastTextValues ReadCastTextValues(const TideWalkCastHandle& cast) {
    CastTextValues v;
    // Must come before cast.Get() is dereferenced below.
    if (!cast) return v;
    float topLeft[2] = {0, 0}, size[2] = {0, 0}, pos[2] = {0, 0}, scale[2] = {1, 1}, image[2] = {0, 0};
    cast.GetWorldRect(topLeft, size);
    cast.GetWorldPositionAndScale(pos, scale);
    cast.GetImageSize(image);
    v.left = topLeft[0], v.top = topLeft[1], v.width = size[0], v.height = size[1];
    v.x = pos[0], v.y = pos[1];
    v.scaleX = scale[0], v.scaleY = scale[1];
    v.imageWidth = image[0], v.imageHeight = image[1];
    if (cast.Get()->Is3D()) {
        float rotation[3] = {0, 0, 0};
        cast.GetRotation3D(rotation);
        v.rotation = rotation[2];
    }
    cast.GetColorRGB(&v.red, &v.green, &v.blue);
    v.globalAlpha = cast.GetGlobalAlpha();
    cast.GetUserDataInt("font_align_h", &v.alignH);
    cast.GetUserDataInt("font_align_v", &v.alignV);
    cast.GetUserDataInt("font_align_nl", &v.alignNl);
    return v;
}

// Going through int32_t lets negative angles wrap into the 16-bit circle: -pi/2 becomes -16384 and
// then 49152, while pi/2 gives 16384. Converting a negative float straight to uint16_t would be
// undefined.
uint16_t CastAngle(float radians) {
    return static_cast<uint16_t>(static_cast<int32_t>(radians / 3.1415927f * 32768.0f));
}

TextPlacement PlaceTextInCastBox(const CastTextValues& c, TextSource source) {
    TextPlacement p;
    CommonLook(c, source, &p);
    // With left 100 and width 400, alignment 0 gives x 100, 1 gives 300 and 2 gives 500.
    p.x = c.left + c.width * AlignShare(p.alignH);
    p.y = c.top + c.height * AlignShare(p.alignV);
    p.wrap = c.width > 0;
    p.wrapWidth = p.wrap ? c.width : 0;
    p.color = Color(c, 255);
    return p;
}

TextPlacement PlaceTextAtCast(const CastTextValues& c, TextSource source, Offset2 offset) {
    TextPlacement p;
    CommonLook(c, source, &p);
    // The alignment's shift adds to the caller's offset. For x 500, image width 200 and the anchor
    // 4 offset of -100, centred text lands at 500 and left-aligned text at 400.
    p.x = c.x + offset.x + c.imageWidth * AlignShare(p.alignH);
    p.y = c.y + offset.y + c.imageHeight * AlignShare(p.alignV);
    uint8_t alpha = 255;
    // The cut-off is a step, not a ramp: alpha 47 becomes 0 while 48 stays 48.
    if (source == TextSource::kMessage) alpha = c.globalAlpha < kMinimumVisibleAlpha ? 0 : c.globalAlpha;
    p.color = Color(c, alpha);
    return p;
}

// Anchors count down the columns: anchor / 3 is the number of half widths and anchor % 3 the
// number of half heights to subtract. Anchor 5 is thus one half width and two half heights, (-w/2,
// -h).
Offset2 GetCastAnchorOffset(float w, float h, int anchor) {
    switch (anchor) {
        case 1: return {0, -h / 2};
        case 2: return {0, -h};
        case 3: return {-w / 2, 0};
        case 4: return {-w / 2, -h / 2};
        case 5: return {-w / 2, -h};
        case 6: return {-w, 0};
        case 7: return {-w, -h / 2};
        case 8: return {-w, -h};
        default: return {0, 0};
    }
}

// Returns string literals, so the caller must not free them.
const char* TextFontArchive(int textKind, int fontNumber) {
    switch (textKind) {
        case 1:
            return fontNumber == 1 || fontNumber == 2 ? "vosk/text/network/network_Matchingclub_F1Japanese.narc"
                                                      : "vosk/text/network/network_F0Japanese.narc";
        case 2:
        case 4:
            switch (fontNumber) {
                case 1: return "vosk/text/network/networkpop_F1Japanese.narc";
                case 2: return "vosk/text/network/networkpop_F2Japanese.narc";
                case 3: return "vosk/text/network/networkpop_F3Japanese.narc";
                // Font 0 and any number outside 1 to 3 land here, so a cast without a font type
                // still gets a font.
                default: return "vosk/text/network/networkpop_F0Japanese.narc";
            }
        case 3: return "vosk/text/network/network_F0Japanese.narc";
        case 5: return "vosk/text/network/networkpop_F0Japanese.narc";
        case 6: return "vosk/text/network/networkpop_F1Japanese.narc";
        case 7: return "";
        case 8:
            return fontNumber == 1 ? "vosk/text/mydata/mydata_F1Japanese.narc" : "vosk/text/mydata/mydata_F0Japanese.narc";
        default: return "vosk/text/menu/mainmenu_F0Japanese.narc";
    }
}

}  // namespace gumo::menu

// Text placement over casts: in-box and at-cast positions, alignment, wrap, colour and alpha,
// angles, anchor offsets and the font archive of each text kind, worked out by hand.
#include <gtest/gtest.h>

#include <cstring>

#include "menus/frame/text_placement.h"
#include "src/graphic/text/message_manager.h"
#include "src/system/core/task.h"

namespace gumo::menu {
namespace {

// A cast whose rectangle is 300 x 50 at (100, 200), centred on (250, 225).
CastTextValues Cast(uint32_t h, uint32_t v, uint32_t nl = 0) {
    CastTextValues c;
    c.left = 100, c.top = 200, c.width = 300, c.height = 50;
    c.x = 250, c.y = 225;
    c.imageWidth = 300, c.imageHeight = 50;
    c.rotation = 1.5707964f;  // a quarter turn
    c.scaleX = 1.5f, c.scaleY = 2.0f;
    c.red = 10, c.green = 20, c.blue = 30;
    c.globalAlpha = 40;
    c.alignH = h, c.alignV = v, c.alignNl = nl;
    return c;
}

struct InBoxCase {
    uint32_t h, v;
    float x, y;
    uint32_t alignH, alignV;
};

TEST(TextPlacementTest, InBoxPicksTheRectanglesPoint) {
    const InBoxCase cases[] = {
        {0, 0, 100, 200, 0, 0},  // no user data: the top-left corner
        {1, 1, 250, 225, 1, 1},
        {2, 2, 400, 250, 2, 2},
        {2, 0, 400, 200, 2, 0},
        {3, 7, 100, 200, 0, 0},  // unknown values keep the edge and align left / top
    };
    for (const InBoxCase& c : cases) {
        TextPlacement p = PlaceTextInCastBox(Cast(c.h, c.v), TextSource::kMessage);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.h << c.v;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.h << c.v;
        EXPECT_EQ(p.alignH, c.alignH);
        EXPECT_EQ(p.alignV, c.alignV);
        EXPECT_TRUE(p.wrap);
        EXPECT_FLOAT_EQ(p.wrapWidth, 300);
        EXPECT_EQ(p.color, 0x0A141EFFu);  // own colour, opaque whatever the cast's alpha
        EXPECT_EQ(p.angle, 16384);
        EXPECT_FLOAT_EQ(p.scaleX, 1.5f);
        EXPECT_FLOAT_EQ(p.scaleY, 2.0f);
    }
}

TEST(TextPlacementTest, ZeroWidthSetsNoWrap) {
    CastTextValues c = Cast(0, 0);
    c.width = 0;
    EXPECT_FALSE(PlaceTextInCastBox(c, TextSource::kString).wrap);
}

TEST(TextPlacementTest, LineAlignmentOnlyForMessages) {
    EXPECT_EQ(PlaceTextInCastBox(Cast(0, 0, 2), TextSource::kMessage).lineAlign, 2u);
    EXPECT_EQ(PlaceTextInCastBox(Cast(0, 0, 1), TextSource::kMessage).lineAlign, 1u);
    EXPECT_EQ(PlaceTextInCastBox(Cast(0, 0, 3), TextSource::kMessage).lineAlign, 0u);
    EXPECT_EQ(PlaceTextInCastBox(Cast(0, 0, 2), TextSource::kString).lineAlign, 0u);
}

struct AtCastCase {
    uint32_t h, v;
    Offset2 offset;
    float x, y;
};

TEST(TextPlacementTest, AtCastFromThePositionOffsetAndImageSize) {
    const AtCastCase cases[] = {
        {0, 0, {0, 0}, 250, 225},
        {1, 0, {0, 0}, 400, 225},
        {2, 2, {0, 0}, 550, 275},
        {1, 2, GetCastAnchorOffset(300, 50, 4), 250, 250},
        {0, 0, {10, -20}, 260, 205},
    };
    for (const AtCastCase& c : cases) {
        TextPlacement p = PlaceTextAtCast(Cast(c.h, c.v), TextSource::kString, c.offset);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.h << c.v;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.h << c.v;
        EXPECT_FALSE(p.wrap);
    }
}

TEST(TextPlacementTest, AtCastAlpha) {
    CastTextValues c = Cast(0, 0);
    EXPECT_EQ(PlaceTextAtCast(c, TextSource::kMessage, {}).color, 0x0A141E00u);  // 40 is below 48
    c.globalAlpha = 48;
    EXPECT_EQ(PlaceTextAtCast(c, TextSource::kMessage, {}).color, 0x0A141E30u);
    c.globalAlpha = 40;
    EXPECT_EQ(PlaceTextAtCast(c, TextSource::kString, {}).color, 0x0A141EFFu);
}

TEST(TextPlacementTest, Angles) {
    EXPECT_EQ(CastAngle(0.0f), 0);
    EXPECT_EQ(CastAngle(3.1415927f), 32768);
    EXPECT_EQ(CastAngle(-1.5707964f), 49152);  // -16384 as a 16-bit angle
    EXPECT_EQ(CastAngle(0.0001f), 1);          // truncated: 1.04
}

TEST(TextPlacementTest, AnchorOffsets) {
    const struct {
        int anchor;
        float x, y;
    } cases[] = {{0, 0, 0},   {1, 0, -20},  {2, 0, -40},   {3, -50, 0},  {4, -50, -20},
                 {5, -50, -40}, {6, -100, 0}, {7, -100, -20}, {8, -100, -40}, {9, 0, 0}};
    for (const auto& c : cases) {
        Offset2 o = GetCastAnchorOffset(100, 40, c.anchor);
        EXPECT_FLOAT_EQ(o.x, c.x) << c.anchor;
        EXPECT_FLOAT_EQ(o.y, c.y) << c.anchor;
    }
}

TEST(TextPlacementTest, FontArchiveOfEachTextKind) {
    const struct {
        int kind, font;
        const char* path;
    } cases[] = {
        {1, 0, "vosk/text/network/network_F0Japanese.narc"},
        {1, 2, "vosk/text/network/network_Matchingclub_F1Japanese.narc"},
        {2, 0, "vosk/text/network/networkpop_F0Japanese.narc"},
        {4, 3, "vosk/text/network/networkpop_F3Japanese.narc"},
        {2, 7, "vosk/text/network/networkpop_F0Japanese.narc"},
        {3, 1, "vosk/text/network/network_F0Japanese.narc"},
        {5, 1, "vosk/text/network/networkpop_F0Japanese.narc"},
        {6, 0, "vosk/text/network/networkpop_F1Japanese.narc"},
        {7, 0, ""},
        {8, 1, "vosk/text/mydata/mydata_F1Japanese.narc"},
        {8, 2, "vosk/text/mydata/mydata_F0Japanese.narc"},
        {9, 0, "vosk/text/menu/mainmenu_F0Japanese.narc"},
        {0, 1, "vosk/text/menu/mainmenu_F0Japanese.narc"},
    };
    for (const auto& c : cases) EXPECT_STREQ(TextFontArchive(c.kind, c.font), c.path) << c.kind << "/" << c.font;
}

// The placements reach a message box: position (no font, so alignment moves nothing), colour,
// layer only for in-box texts, and the text itself.
TEST(TextPlacementTest, PutOnAMessageBox) {
    TaskManager::Init();
    auto* box = new MessageManager(nullptr, 1, 0);
    box->SetDrawLayer(7);
    box->SetLineGap(0);  // no font and no gap: a text measures 0 x 0
    PutStringAtCast(box, Cast(2, 2), 0, u"at", nullptr);
    EXPECT_FLOAT_EQ(box->BaseX(), 550);
    EXPECT_FLOAT_EQ(box->BaseY(), 275);
    EXPECT_EQ(box->GetDrawLayer(), 7);
    EXPECT_EQ(box->GetColor(), 0x0A141EFFu);
    EXPECT_EQ(std::u16string(box->CurrentText()).substr(0, 2), u"at");
    PutStringInCastBox(box, Cast(1, 1), u"box", 0, 33);
    EXPECT_FLOAT_EQ(box->BaseX(), 250);
    EXPECT_FLOAT_EQ(box->BaseY(), 225);
    EXPECT_EQ(box->GetDrawLayer(), 33);
    EXPECT_EQ(std::u16string(box->CurrentText()).substr(0, 3), u"box");
    PutMessageAtCast(box, Cast(0, 0), 0, 0, 5, nullptr);  // no table: no text, alpha below 48
    EXPECT_FALSE(box->HasText());
    EXPECT_EQ(box->GetColor(), 0x0A141E00u);
    PutMessageInCastBox(nullptr, Cast(0, 0), 0, 0, 0, 0);  // a null box does nothing
    TaskManager::Term();
}

}  // namespace
}  // namespace gumo::menu

// Where the menu frame draws a footer hint, read from the frame's scene: the glyph shown for the
// device in use and the label, in target pixels.
#pragma once
#include <string>

#include "menus/frame/menu_frame.h"
#include "src/graphic/tidewalk/cast.h"
#include "src/graphic/tidewalk/handles.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu::testing {

struct FooterHintSpots {
    bool found = false;
    float glyphX = 0, labelX = 0, y = 0;  // centres
    float glyphLeft = 0;                  // the glyph's left edge
};

inline FooterHintSpots ReadFooterHint(const MenuFrame* frame, const char* word) {
    FooterHintSpots spots;
    TideWalkScenePlayer* player = frame != nullptr ? frame->GetScenePlayer() : nullptr;
    const TideWalkLayerHandle footer = player != nullptr ? player->GetLayer(kFrameFooterLayer) : TideWalkLayerHandle();
    if (!footer || !footer.IsVisible()) return spots;
    TideWalkCastHandle glyph = footer.GetCast(("key_text_" + std::string(word)).c_str());
    if (!glyph || !glyph.Get()->GetGlobalDisplayFlag()) glyph = footer.GetCast(("pad_" + std::string(word)).c_str());
    const TideWalkCastHandle label = footer.GetCast(("label_" + std::string(word)).c_str());
    if (!glyph || !label || !glyph.Get()->GetGlobalDisplayFlag() || !label.Get()->GetGlobalDisplayFlag()) return spots;
    float gl[2] = {0, 0}, gs[2] = {0, 0}, ll[2] = {0, 0}, ls[2] = {0, 0};
    glyph.GetWorldRect(gl, gs);
    label.GetWorldRect(ll, ls);
    spots.found = gs[0] > 1 && ls[0] > 1;
    spots.glyphX = gl[0] + gs[0] / 2;
    spots.labelX = ll[0] + ls[0] / 2;
    spots.y = gl[1] + gs[1] / 2;
    spots.glyphLeft = gl[0];
    return spots;
}

}  // namespace gumo::menu::testing

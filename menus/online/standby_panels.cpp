/*
 * Helpers that drive the waiting rooms' panels through layers, textures and text boxes passed in
 * by the caller, with no state of their own. Play starts a motion by name; Ended, IsMotion and
 * SetToEnd then ask about the layer's current motion or cut it short. MakePanelText prepares a
 * text box that PutRankStep can later fill at a cast.
 */
#include "menus/online/standby_panels.h"

#include <cstdio>
#include <cstring>

#include "menus/frame/outgame_task.h"
#include "menus/frame/text_placement.h"
#include "src/game/online/online_records.h"
#include "src/graphic/res_tex.h"
#include "src/graphic/text/message_manager.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/file/localize.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu::online::standby_panels {

void Play(const TideWalkLayerHandle& layer, const char* motion, bool restart) {
    if (layer) const_cast<TideWalkLayerHandle&>(layer).PlayAnimation(layer.GetAnimationId(motion), restart);
}

// A missing layer counts as ended, so a caller waiting on it is not held up; a loop has no end to
// wait for.
bool Ended(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    return l == nullptr || l->IsAnimationEnded() || l->IsLooping();
}

// Falls back to an empty string when there is no layer or no motion name, since IsMotion passes
// the result to strcmp.
const char* CurrentMotion(const TideWalkLayerHandle& layer) {
    const TideWalk::Layer* l = layer.Get();
    const char* name = l != nullptr ? l->GetCurrentAnimationName() : nullptr;
    return name != nullptr ? name : "";
}

bool IsMotion(const TideWalkLayerHandle& layer, const char* motion) { return std::strcmp(CurrentMotion(layer), motion) == 0; }

void SetToEnd(const TideWalkLayerHandle& layer) {
    if (TideWalk::Layer* l = layer.Get()) l->SetFrame(l->GetEndFrame());
}

MessageManager* MakePanelText(TaskBase* owner, const char* table) {
    auto* m = new MessageManager(owner, 1);
    m->SetFontByName(TextFontArchive(2, 3), 0);
    if (table != nullptr) m->LoadMessageTable(table, 0);
    m->SetDrawLayer(kTextDrawLayer);
    m->ClearShadow();
    m->SetSpeed(0);
    return m;
}

// Cast names count from 1: place 2 colours greeting_frame_3p with 4, 135, 51.
void ColourGreetingBalloon(const TideWalkLayerHandle& balloon, uint32_t place) {
    if (place >= 4) return;
    char cast[24];
    std::snprintf(cast, sizeof cast, "greeting_frame_%up", place + 1);
    balloon.GetCast(cast).SetColorRGB(kMemberColours[place][0], kMemberColours[place][1], kMemberColours[place][2]);
}

void ReplaceSceneTexture(ResTideWalkProject* project, TideWalkScenePlayer* player, const char* first, int offset,
                         const std::string& path) {
    if (project == nullptr || player == nullptr) return;
    const int32_t index = project->FindTextureIndex(first);
    // Without this check, -1 plus an offset of 2 would replace texture 1, an unrelated one.
    if (index < 0) return;
    if (path.empty()) {
        player->ReplaceTexture(index + offset, nullptr, false);
        return;
    }
    // The greeting pictures carry words: the player's language's picture, else the plain one.
    player->ReplaceTexture(index + offset, ResTex::FromFile(file::LocalizeAssetPath(path.c_str(), 0), 3).release(), true);
}

void PlayTopBadge(TideWalkScenePlayer* player, TideWalkLayerHandle& badge, bool shown, uint8_t kind) {
    if (!shown) {
        Play(badge, kMotionOut);
        return;
    }
    badge.SetVisible(true);
    Play(badge, kMotionIn);
    // The entering motion has already started here, so a badge of another kind still appears. Kind
    // 5 goes on to typ_icon6.
    if (kind >= 6) return;  // no pose of its own: the badge keeps the one it has
    char pose[12];
    std::snprintf(pose, sizeof pose, "typ_icon%u", static_cast<unsigned>(kind) + 1);
    if (player != nullptr) player->SampleAnimationStart(badge, pose);
}

void PutRankStep(MessageManager* box, const TideWalkCastHandle& cast, uint32_t rankStep) {
    // The range is checked before the narrowing to uint8_t, which would turn 261 into 5.
    if (rankStep >= 1 && rankStep <= 59) {
        PutMessageInCastBox(box, ReadCastTextValues(cast), 0, Gumo::Online::DanniTextId(static_cast<uint8_t>(rankStep)), 0,
                            kTextDrawLayer);
    } else {
        PutStringInCastBox(box, ReadCastTextValues(cast), u"-", 0, kTextDrawLayer);
    }
}

}  // namespace gumo::menu::online::standby_panels

#include "menus/online/room_ui.h"

#include "menus/frame/menu_scene.h"
#include "menus/online/online_link.h"
#include "menus/online/room_link.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/scene_player.h"
#include "src/system/sound/audio_manager.h"

namespace gumo::menu::online {

RoomScreenBase::RoomScreenBase(MainMenuSeq* sequencer)
    : CommonPopupOwnerMenuTask(sequencer), link_(GetOnlineMenuLink()), rooms_(GetRoomMenuLink()) {}

RoomScreenBase::~RoomScreenBase() {
    DestroyPopups();
    StopAllSeImmediately();
    StopVoicesAndUnloadVoiceBanks();
}

bool RoomScreenBase::LoadScene(const char* archive, const char* scene) {
    ResTideWalkProject* project = LoadMenuProjectFile(this, archive);
    if (project == nullptr) return false;
    SetProject(project);
    auto* player = new TideWalkScenePlayerWithObserver(this, project, scene, this);
    player->SetLayer(kRoomDrawLayer);
    SetScenePlayer(player);
    return true;
}

TideWalkLayerHandle RoomScreenBase::Layer(const char* name) const {
    return GetScenePlayer() != nullptr ? GetScenePlayer()->GetLayer(name) : TideWalkLayerHandle();
}

void RoomScreenBase::Play(const char* layer, const char* motion, bool restart) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    const uint32_t id = l.GetAnimationId(motion);
    if (id == 0xFFFFFFFFu) return;
    l.SetVisible(true);
    l.PlayAnimation(id, restart);
}

bool RoomScreenBase::IsPlaying(const char* layer, const char* motion) const {
    TideWalkLayerHandle l = Layer(layer);
    return l && l.GetCurrentAnimationId() == l.GetAnimationId(motion);
}

bool RoomScreenBase::HasEnded(const char* layer) const {
    TideWalkLayerHandle l = Layer(layer);
    return !l || l.IsAnimationEnded() || l.IsLooping() || !l.IsVisible();
}

void RoomScreenBase::SetText(const char* layer, const char* cast, const std::string& text) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    TideWalkCastHandle c = l.GetCast(cast);
    if (c) c.SetText(text.c_str());
}

void RoomScreenBase::ShowCast(const char* layer, const char* cast, bool shown) {
    TideWalkLayerHandle l = Layer(layer);
    if (!l) return;
    ShowCastTree(l, cast, shown);
}

void ShowCastTree(const TideWalkLayerHandle& layer, const char* cast, bool shown) {
    if (!layer) return;
    // A badge is a plain cast with its box and word: all three go together.
    const std::string name = cast;
    for (const std::string& n : {name, name + "_bg", name + "_txt"})
        if (TideWalkCastHandle c = layer.GetCast(n.c_str())) {
            c.SetVisible(shown);
            c.SetDisplayFlag(shown);
        }
}

void RoomScreenBase::ShowLayer(const char* layer, bool shown) {
    TideWalkLayerHandle l = Layer(layer);
    if (l) l.SetVisible(shown);
}

bool RoomScreenBase::CheckOnline() {
    if (link_ != nullptr && link_->IsStoreOnline()) return true;
    if (link_ != nullptr) link_->RaiseOfflineError();
    return false;
}

}  // namespace gumo::menu::online

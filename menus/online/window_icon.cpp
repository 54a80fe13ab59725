/*
 * Puts a loaded player icon into a scene by swapping three placeholder textures and showing their
 * casts. Bind must come before Slot, because Slot hands the loader the texture indices that Bind
 * looked up. The loader then reports each part through OnMyIconLoaded, until Release cuts the link
 * to the scene.
 */
#include "menus/online/window_icon.h"

#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/tidewalk/scene_player.h"

namespace gumo::menu::online {
const WindowIcon::Look WindowIcon::kPlayerWindow{
    1,  // "M"
    {"dummy_playericon_bg_m", "dummy_playericon_chara_m", "dummy_playericon_frame_m"},
    {"dummy_playericon_bg", "dummy_playericon_chara", "dummy_playericon_frame"},
    "dummy_playericon"};
const WindowIcon::Look WindowIcon::kRoomOwner{
    0,  // "LL"
    {"dummy_playericon_bg_ll", "dummy_playericon_chara_ll", "dummy_playericon_frame_ll"},
    {"dummy_playericon_bg0", "dummy_playericon_chara0", "dummy_playericon_frame0"},
    nullptr};

void WindowIcon::Bind(ResTideWalkProject* project, TideWalkScenePlayer* player, const TideWalkLayerHandle& window) {
    player_ = player;
    window_ = window;
    for (int part = 0; part < 3; ++part)
        dummies_[static_cast<size_t>(part)] = project != nullptr ? project->FindTextureIndex(look_.textures[part]) : -1;
}

// The description holds a pointer to this object, which must outlive the loader's use of it. A
// part not found is passed as 0, but its callback still ignores it.
MyIconSlotDesc WindowIcon::Slot() {
    MyIconSlotDesc d;
    d.size = look_.size;
    d.listener = this;
    for (int part = 0; part < 3; ++part) {
        const int32_t index = dummies_[static_cast<size_t>(part)];
        d.dummyTextures[static_cast<size_t>(part)] = index >= 0 ? static_cast<uint32_t>(index) : 0;
    }
    return d;
}

// The texture is swapped before the cast shows, so the placeholder is not revealed. After Release
// player_ is null and late parts are dropped.
void WindowIcon::OnMyIconLoaded(uint32_t slot, int part, ResTex* texture) {
    if (slot != 0 || part < 0 || part > 2 || texture == nullptr || player_ == nullptr) return;
    const int32_t index = dummies_[static_cast<size_t>(part)];
    if (index < 0) return;
    player_->ReplaceTexture(index, texture, false);
    ShowPart(part, true);
}

// Only visibility changes here; the textures swapped in earlier are still in place after Hide.
void WindowIcon::Show(const InternetMyIconTask& icons) {
    for (int part = 0; part < 3; ++part)
        if (icons.GetPartTexture(0, part) != nullptr && dummies_[static_cast<size_t>(part)] >= 0) ShowPart(part, true);
}

void WindowIcon::Hide() {
    for (const char* c : look_.casts) window_.GetCast(c).SetVisible(false);
    if (look_.iconCast != nullptr) window_.GetCast(look_.iconCast).SetVisible(false);
}

void WindowIcon::Release() {
    if (player_ != nullptr)
        for (int32_t index : dummies_)
            if (index >= 0) player_->ReplaceTexture(index, nullptr, false);
    player_ = nullptr;
}

// Hiding one part leaves the shared icon cast alone, since other parts may still show in it.
void WindowIcon::ShowPart(int part, bool shown) {
    window_.GetCast(look_.casts[part]).SetVisible(shown);
    if (shown && look_.iconCast != nullptr) window_.GetCast(look_.iconCast).SetVisible(true);
}

}  // namespace gumo::menu::online

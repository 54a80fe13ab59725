// A player icon drawn in a screen's own scene: slot 0 of the screen's icon loader, with the window
// icon as its listener. Each loaded part takes the place of the project's stand-in texture of the
// look in the screen's scene, and the part's cast of the layer (and the look's icon cast, when it
// has one) show. The stand-ins come back when the window icon is released. Looks:
// - the player window of the league entry and the rate ranking: medium size, stand-ins
//   "dummy_playericon_bg_m", "dummy_playericon_chara_m", "dummy_playericon_frame_m", casts
//   "dummy_playericon_bg", "dummy_playericon_chara", "dummy_playericon_frame" and "dummy_playericon";
// - the room owner's icon of the room list's information panel: the largest size, stand-ins
//   "dummy_playericon_bg_ll", "dummy_playericon_chara_ll", "dummy_playericon_frame_ll", casts
//   "dummy_playericon_bg0", "dummy_playericon_chara0", "dummy_playericon_frame0".
#pragma once
#include <array>
#include <cstdint>

#include "menus/internet/my_icon.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class ResTideWalkProject;
class TideWalkScenePlayer;
}  // namespace gumo

namespace gumo::menu::online {

class WindowIcon final : public InternetMyIconListener {
public:
    struct Look {
        uint32_t size;
        const char* textures[3];  // background, character, frame
        const char* casts[3];
        const char* iconCast;  // null: none
    };
    static const Look kPlayerWindow;
    static const Look kRoomOwner;

    explicit WindowIcon(const Look& look) : look_(look) {}

    // The stand-ins of the project, the scene they are drawn in and the window holding the casts.
    void Bind(ResTideWalkProject* project, TideWalkScenePlayer* player, const TideWalkLayerHandle& window);
    // Slot 0's description for InternetMyIconTask::SetIconSlots.
    MyIconSlotDesc Slot();
    // The loaded parts drawn again (the parts a loader already holds load no more).
    void Show(const InternetMyIconTask& icons);
    // The four casts hidden.
    void Hide();
    // The stand-ins put back (before the loader and its textures go).
    void Release();

    void OnMyIconLoaded(uint32_t slot, int part, ResTex* texture) override;

private:
    void ShowPart(int part, bool shown);

    const Look& look_;
    TideWalkScenePlayer* player_ = nullptr;
    TideWalkLayerHandle window_;
    std::array<int32_t, 3> dummies_ = {-1, -1, -1};  // background, character, frame
};

}  // namespace gumo::menu::online

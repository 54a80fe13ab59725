// What the room screens share: their scene (one project per screen, loaded from an archive of the
// generated set), layer and cast lookups, motions, text casts, the offline check and the screen
// ids they lead to.
//
// Rules:
// - Every room screen is a popup owner of the main-menu sequencer; it loads its project in its
//   constructor and keeps it for its lifetime (the base deletes player and project).
// - A missing layer or cast is no error: the call does nothing (the asset test finds every name).
// - Offline (the store does not answer) the screen raises the offline error every frame and does
//   nothing else; the network error scene takes over.
// - Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "menus/frame/menu_tw_task.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo::menu {
class OnlineMenuLink;
class RoomMenuLink;
}

namespace gumo::menu::online {

constexpr int32_t kRoomSeDecide = 2001, kRoomSeBack = 2002, kRoomSeMove = 2004, kRoomSeRefuse = 2005;
constexpr uint8_t kRoomDrawLayer = 80;

// Shows or hides a cast, and with it the box and word of a badge (casts NAME_bg and NAME_txt).
void ShowCastTree(const TideWalkLayerHandle& layer, const char* cast, bool shown);

class RoomScreenBase : public CommonPopupOwnerMenuTask {
public:
    explicit RoomScreenBase(MainMenuSeq* sequencer);
    ~RoomScreenBase() override;

protected:
    // Loads the archive's project and plays its scene; false when the archive is missing.
    bool LoadScene(const char* archive, const char* scene);
    TideWalkLayerHandle Layer(const char* name) const;
    void Play(const char* layer, const char* motion, bool restart = true);
    bool IsPlaying(const char* layer, const char* motion) const;
    bool HasEnded(const char* layer) const;
    void SetText(const char* layer, const char* cast, const std::string& text);
    void ShowCast(const char* layer, const char* cast, bool shown);
    void ShowLayer(const char* layer, bool shown);
    // The store answers; otherwise the offline error is raised (once per frame).
    bool CheckOnline();

    OnlineMenuLink* link_;
    RoomMenuLink* rooms_;
};

}  // namespace gumo::menu::online

// The room screens' link to the online services (the matching module of the running session and
// the store wrapper).
#pragma once

namespace gumo::menu {
class RoomMenuLink;
}

namespace gumo::host {

menu::RoomMenuLink* GetRoomServicesLink();

}  // namespace gumo::host

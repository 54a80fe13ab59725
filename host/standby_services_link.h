// The waiting rooms' link to the matching module of the running network session.
#pragma once

namespace gumo::menu {
class StandbyLink;
}

namespace gumo::host {

// The process-wide link; BindOnlineMenus binds it.
menu::StandbyLink* GetStandbyServicesLink();

}  // namespace gumo::host

// The online menus' link to the online services (the network manager and its modules, the store
// wrapper, the invitation follower).
#pragma once

namespace gumo::menu {
class OnlineMenuLink;
}

namespace gumo::host {

// The process-wide link over the network manager and store wrapper of the running program.
menu::OnlineMenuLink* GetOnlineServicesLink();
// Binds that link for the online menus and registers their screens and scenes.
void BindOnlineMenus();

}  // namespace gumo::host

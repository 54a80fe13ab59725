// The broadcast-station screens' link to the station's data manager of the running program.
#pragma once

namespace gumo::menu::station {
class StationLink;
}

namespace gumo::host {

menu::station::StationLink* GetStationServicesLink();
// Binds that link for the station screens and registers their screens.
void BindStationMenus();

}  // namespace gumo::host

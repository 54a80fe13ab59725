/*
 * Ties three screen ids to the functions that create the station's screens, two ids sharing the
 * posting screen, and holds one StationLink pointer, null until the setter is called and not owned
 * here.
 */
#include "menus/station/station_screens.h"

#include "menus/frame/sequencer.h"
#include "menus/station/station_link.h"

namespace gumo::menu::station {
namespace station_screens {

StationLink* g_link = nullptr;

}  // namespace station_screens

void SetStationLink(StationLink* link) { station_screens::g_link = link; }
StationLink* GetStationLink() { return station_screens::g_link; }

void RegisterStationScreens() {
    RegisterMenuScreen(kScreenBroadcast, CreateStationBrowserScreen);
    RegisterMenuScreen(kScreenReplayPost, CreateReplayPostScreen);
    RegisterMenuScreen(kScreenReplayPost2, CreateReplayPostScreen);
}

}  // namespace gumo::menu::station

/*
 * Binds the online menu's screen and scene ids to their create functions, handing over the
 * functions themselves, so no screen is built here.
 */
#include "menus/online/online_screens.h"
#include "menus/online/standby_screens.h"

#include "menus/frame/sequencer.h"
#include "menus/online/room_screens.h"
#include "src/system/core/scene.h"

namespace gumo::menu::online {

void RegisterOnlineScreens() {
    RegisterMenuScreen(kScreenInternetMenu, CreateInternetMenuScreen);
    RegisterMenuScreen(kScreenLeague, CreateLeagueEntryScreen);
    RegisterMenuScreen(kScreenInternetMatching, CreateMatchingScreen);
    RegisterMenuScreen(kScreenLeagueStandby, CreateLeagueStandbyScreen);
    RegisterMenuScreen(kScreenRateRanking, CreateRateRankingScreen);
    RegisterMenuScreen(kScreenClubStandby, CreateClubStandbyScreen);
    // These two are keyed by scene id and go through the scene factory call, not the menu screen
    // one.
    RegisterSceneFactory(kSceneNetworkError, CreateErrorInet);
    RegisterSceneFactory(kSceneInternetMenu, CreateInternetMenuTask);
    RegisterRoomScreens();
}

}  // namespace gumo::menu::online

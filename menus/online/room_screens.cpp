/*
 * Ties each of the five room screen ids to the function that creates its screen, so registration
 * must come before the sequencer opens one.
 */
#include "menus/online/room_screens.h"

#include "menus/frame/sequencer.h"

namespace gumo::menu::online {

void RegisterRoomScreens() {
    RegisterMenuScreen(kScreenClubPrev, CreateRoomRuleTypeScreen);
    RegisterMenuScreen(kScreenClubSelect, CreateRoomListScreen);
    RegisterMenuScreen(kScreenClubEntry, CreateRoomNumberScreen);
    RegisterMenuScreen(kScreenRoomMaking, CreateRoomMakingScreen);
    RegisterMenuScreen(kScreenClubMatching, CreateRoomMatchingScreen);
}

}  // namespace gumo::menu::online

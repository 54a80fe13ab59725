// The room screens of the online menus: the room rule-type screen (menu screen 21), the room list
// (19), the room number entry (20), room making (22) and the room matching wait (24).
//
// Rules:
// - RegisterRoomScreens registers them with the sequencer; they reach the online services through
//   the bound OnlineMenuLink and RoomMenuLink.
// - Main thread only.
#pragma once

namespace gumo {
class MessageManager;
}

namespace gumo::menu {
class MainMenuBaseTask;
class MainMenuSeq;
}

namespace gumo::menu::online {

void RegisterRoomScreens();

MainMenuBaseTask* CreateRoomRuleTypeScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateRoomListScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateRoomNumberScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateRoomMakingScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateRoomMatchingScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);

}  // namespace gumo::menu::online

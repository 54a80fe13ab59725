// The two waiting rooms: the league waiting room (menu screen 25) and the room waiting room (26).
#pragma once

namespace gumo {
class MessageManager;
}

namespace gumo::menu {
class MainMenuBaseTask;
class MainMenuSeq;
}  // namespace gumo::menu

namespace gumo::menu::online {

MainMenuBaseTask* CreateLeagueStandbyScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateClubStandbyScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);

}  // namespace gumo::menu::online

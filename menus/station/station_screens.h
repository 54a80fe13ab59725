// The broadcast station's menu screens: the browser (menu screen 30, and the start of scene 21)
// and the replay posting screen (menu screens 31 and 35, 31 the start of scene 20).
//
// Rules:
// - RegisterStationScreens registers the three screen ids with the sequencer; the screens reach
//   the data manager through the bound StationLink and the store through the OnlineMenuLink.
// - Main thread only.
#pragma once

namespace gumo {
class MessageManager;
}

namespace gumo::menu {
class MainMenuBaseTask;
class MainMenuSeq;
}  // namespace gumo::menu

namespace gumo::menu::station {

void RegisterStationScreens();

MainMenuBaseTask* CreateStationBrowserScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateReplayPostScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);

}  // namespace gumo::menu::station

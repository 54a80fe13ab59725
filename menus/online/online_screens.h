// The online menus: the network top menu (menu screen 12, and scene 25), the league entry (18),
// the league matching wait (23), the rate ranking (32) and the network error scene (scene 23); the
// waiting rooms (25, 26) are in standby_screens.h.
//
// Rules:
// - RegisterOnlineScreens registers the menu screens with the sequencer and the two scenes with the
//   scene table; the screens reach the online services through the bound OnlineMenuLink.
// - Main thread only.
#pragma once

namespace gumo {
class MessageManager;
class TaskBase;
}

namespace gumo::menu {
class MainMenuBaseTask;
class MainMenuSeq;
}

namespace gumo::menu::online {

void RegisterOnlineScreens();

// Scene 23: the network error screen.
TaskBase* CreateErrorInet(TaskBase* parent);
// Scene 25: the menus opened at the network top menu.
TaskBase* CreateInternetMenuTask(TaskBase* parent);

MainMenuBaseTask* CreateInternetMenuScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateLeagueEntryScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateMatchingScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
MainMenuBaseTask* CreateRateRankingScreen(MainMenuSeq* sequencer, gumo::MessageManager* a, gumo::MessageManager* b);
// Test seam: the date the rate ranking's guide line shows (month 1-12, day 1-31); 0, 0 for today's.
void SetRateRankingDateForTests(int month, int day);

}  // namespace gumo::menu::online

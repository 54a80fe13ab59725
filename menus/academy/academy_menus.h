// The academy's menus: the academy menu (menu screen 9) and the drill menu (menu screen 10, also
// scene 12 on its own).
#pragma once
#include <cstdint>

namespace gumo {
class MessageManager;
}

namespace gumo::menu {

class MainMenuBaseTask;
class MainMenuSeq;

MainMenuBaseTask* CreateAcademyMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
// Registers screens 9 and 10 with the sequencer and scene 12.
void RegisterAcademyScreens();

}  // namespace gumo::menu

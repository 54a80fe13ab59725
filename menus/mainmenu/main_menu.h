// The main menu (menu screen 1): the six panels that lead to the solo and local multiplayer
// selections, the academy, the challenges, the online menu and my data.
#pragma once

namespace gumo {
class MessageManager;
}

namespace gumo::menu {

class MainMenuBaseTask;
class MainMenuSeq;

MainMenuBaseTask* CreateMainMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
// Registers screen 1 with the menu sequencer.
void RegisterMainMenuScreens();

}  // namespace gumo::menu

// The screens of the local match set-up that the menu sequencer opens: the solo selection
// (screen 2) and the local multiplayer selection (screen 3).
#pragma once
#include <cstdint>

namespace gumo {
class MessageManager;
}

namespace gumo::menu {

class MainMenuBaseTask;
class MainMenuSeq;

MainMenuBaseTask* CreateSoloSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
MainMenuBaseTask* CreateLocalSelectScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
// Registers screens 2 and 3 with the menu sequencer.
void RegisterSetupScreens();

// Set by the screens that start a local match set-up: the next pre-game settings screen resets
// every rule option.
uint8_t& ResetRulesOnEntry();

}  // namespace gumo::menu

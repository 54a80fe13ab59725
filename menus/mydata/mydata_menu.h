// The my-data menus: the top menu (menu screen 4) and what the screens under it share.
//
// Screens of this library, made by the sequencer's factory table (RegisterMydataScreens):
//   4 the my-data top menu (mydata_menu.cpp)
//   5 the player profile (profile_menu.cpp)
//   6 the records (records_menu.cpp)
//   8 the viewing menu (viewing_menu.cpp) with its replay, staff-roll and music pages
// The options menu (7) is the options library's (RegisterOptionsScreen).
//
// Rules of what the top menu shares:
// - While the my-data screens run, a saved-replay store exists (replay_store.h): the top menu
//   finds it or makes it, and when it made it, it deletes it once the player leaves my data
//   backwards (or ReleaseMydataState is forced).
// - The top menu remembers the button chosen last for the run of the program (not saved), and
//   whether the player is coming back from a sub-menu (its buttons then enter with "back_in_*").
// - Sub-menus (5-8) call ReleaseMydataState(false) when they end: it drops the state only when a
//   network error is on the stack. The sequencer forces it when it leaves the menus (the hooks
//   RegisterMydataScreens installs), and the title resets the remembered button.
// - Main thread only.
#pragma once
#include <cstdint>

namespace gumo {
class CastTextBox;
class MessageManager;
}

namespace gumo::menu {
class MainMenuBaseTask;
class MainMenuSeq;
}

namespace gumo::menu::mydata {

// Registers screen 4 (and the other my-data screens built) with the menu sequencer.
void RegisterMydataScreens();
MainMenuBaseTask* CreateMydataMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);
MainMenuBaseTask* CreateViewingMenuScreen(MainMenuSeq* sequencer, MessageManager* messagesA, MessageManager* messagesB);

// When the top menu owns the saved-replay store: destroys it and answers true; else false. The
// viewing menu's replay page calls it as it leaves for a replay.
bool ReleaseOwnedReplayStore();
// With force, or when the network manager exists and its error stack holds an entry: the owned
// store is destroyed (answer true when there was one), the remembered button goes back to the
// first, the next visit is a fresh entry and the viewing menu forgets its saved state. Otherwise
// nothing happens and the answer is false.
bool ReleaseMydataState(bool force);
// The remembered button becomes the first (the boot and title flow).
void ResetMydataCursorMemory();

// What the top menu remembers (tests and the sub-menus read it).
struct MydataMenuMemory {
    int32_t cursor = 0;     // the button chosen last; -1 while leaving backwards
    bool storeOwned = false;
    bool freshEntry = true;
};
MydataMenuMemory& GetMydataMenuMemory();
// The top menu's description box (null when the screen is not the top menu).
const CastTextBox* GetMydataMenuDescription(const MainMenuBaseTask* screen);

}  // namespace gumo::menu::mydata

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
// Registers screen 10 with the sequencer and scene 12 with the scene table.
void RegisterLessonTryScreen();
// Registers screens 9 and 10 with the sequencer and scene 12.
void RegisterAcademyScreens();

// What the drill menu shows (tests and tools read it); false for another task.
struct DrillMenuView {
    uint32_t drill = 0;      // the drill index the info panel shows
    uint32_t page = 0;
    int32_t cursor = 0;
    bool tabMode = true;
    bool hardAvailable = false;
    uint32_t resultStage = 3;  // 3 idle, 0 reveal, 1 hard-drill check, 2 announcement
    uint32_t saveFailure = 0;  // the failed save told in the info panel (academy table id; 0 none)
};
// The failed save the academy menu's message window tells (academy table id; 0 none or another
// task).
uint32_t ReadAcademySaveFailure(const void* task);
bool ReadDrillMenu(const void* task, DrillMenuView* out);

}  // namespace gumo::menu

/*
 * Registers the academy menu directly and leaves the drill menu to its own registration function.
 */
#include "menus/academy/academy_menus.h"
#include "menus/frame/sequencer.h"

namespace gumo::menu {

void RegisterAcademyScreens() {
    RegisterMenuScreen(kScreenAcademyMenu, CreateAcademyMenuScreen);
    RegisterLessonTryScreen();
}

}  // namespace gumo::menu

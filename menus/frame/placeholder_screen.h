// The placeholder screen: what the sequencer opens for a screen id whose screen is not built yet,
// and what a scene whose screen is not built yet shows.
#pragma once
#include <cstdint>

namespace gumo {
class TaskBase;
}

namespace gumo::menu {

class MainMenuBaseTask;
class MainMenuSeq;

// A plain window that names the screen id and offers "back" (decide or cancel).
MainMenuBaseTask* CreatePlaceholderScreen(MainMenuSeq* sequencer, uint32_t screenId);
// The same window as the root of a scene ("<name> (scene N)"), on its own frame and background;
// decide or cancel fade out and ask for backScene.
MainMenuBaseTask* CreatePlaceholderScene(TaskBase* parent, uint32_t sceneId, const char* name, uint32_t backScene);

}  // namespace gumo::menu

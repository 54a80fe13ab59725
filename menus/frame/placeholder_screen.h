// The placeholder screen: what the sequencer opens for a screen id whose screen is not built yet.
#pragma once
#include <cstdint>

namespace gumo::menu {

class MainMenuBaseTask;
class MainMenuSeq;

// A plain window that names the screen id and offers "back" (decide or cancel).
MainMenuBaseTask* CreatePlaceholderScreen(MainMenuSeq* sequencer, uint32_t screenId);

}  // namespace gumo::menu

// The challenge menus: menu screen 15 (the challenge menu) and scene 14 (the challenge ranking
// menu).
#pragma once
#include <cstdint>

#include "menus/frame/sequencer.h"

namespace gumo {
class TideWalkScenePlayer;
}

namespace gumo::menu {

// Menu screen 15: the official, score and time challenges and the ranking.
MainMenuBaseTask* CreateChallengeMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b);
// The tab (challenge kind 0-2) the next ranking menu opens on.
void SetRankingMenuTab(uint32_t tab);
uint32_t GetRankingMenuTab();
// Tests: the scene player of a ranking menu task (null for any other task).
TideWalkScenePlayer* GetRankingMenuScene(TaskBase* task);
// Registers screen 15 with the menu sequencer, the factory of scene 14 and the ranking rows'
// player icons.
void RegisterChallengeScreens();
// The ranking rows draw their player icons with the menus' icon slots.
void RegisterRankingIcons();

}  // namespace gumo::menu

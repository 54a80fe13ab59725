// The challenge menus: menu screen 15 (the challenge menu) and scene 14 (the challenge ranking
// menu).
#pragma once
#include <array>
#include <cstdint>

#include "menus/frame/sequencer.h"
#include "src/graphic/tidewalk/handles.h"

namespace gumo {
class MessageManager;
class TideWalkScenePlayer;
}  // namespace gumo

namespace Gumo::Toko {
class ChallengeRankingList;
}

namespace gumo::menu {

// Menu screen 15: the official, score and time challenges and the ranking.
MainMenuBaseTask* CreateChallengeMenuScreen(MainMenuSeq* sequencer, MessageManager* a, MessageManager* b);
// The tab (challenge kind 0-2) the next ranking menu opens on.
void SetRankingMenuTab(uint32_t tab);
uint32_t GetRankingMenuTab();
// Tests: the scene player of a ranking menu task (null for any other task).
TideWalkScenePlayer* GetRankingMenuScene(TaskBase* task);
// Tests: what a ranking menu task shows (all empty for any other task): its two scenes, its list,
// the focus (0 the tab strip, 1 the level row, 2 the setting row), the screen state, the eleven
// pointer casts and the rows' texts.
struct RankingMenuView {
    TideWalkScenePlayer* scene = nullptr;
    TideWalkScenePlayer* panel = nullptr;
    Gumo::Toko::ChallengeRankingList* list = nullptr;
    int focus = 0;
    int state = 0;
    std::array<TideWalkCastHandle, 11> casts;
    const MessageManager* levelText = nullptr;
    const MessageManager* settingText = nullptr;
};
RankingMenuView GetRankingMenuView(TaskBase* task);
// Registers screen 15 with the menu sequencer, the factory of scene 14 and the ranking rows'
// player icons.
void RegisterChallengeScreens();
// The ranking rows draw their player icons with the menus' icon slots.
void RegisterRankingIcons();

}  // namespace gumo::menu

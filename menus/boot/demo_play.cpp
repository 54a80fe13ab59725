// Attract demo bridge (scene 4, DemoPlay; made by the scene factory of scene 4 when the title has
// been idle): fills the game-setting store for a computer-against-computer match and switches to
// the match scene. The match plays the demo and leads back by itself (to the logo when it ran
// out, to the title when a button ended it).
//
// Rules of this screen:
// - The demo table has two rows {rule, players}: {1, 2} classic and {0, 2} fever. The attract
//   state's demo toggle picks the row and alternates after each demo, so the first demo of a run
//   is classic, the next fever, and so on.
// - The factory sets the match up, the first update sets it up again (new random characters and
//   computer strengths) and requests scene 15 (26 for a row of more than two players), which
//   kills this task at once.
// - Every update steps the fade to normal brightness (16 frames) first.
//
// States: started (bool): false until the first update.
// Motions: none.
// Leaves to: scene 15; writes the game-setting store and the attract state's toggle first.
#include "menus/boot/boot_screens.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/match_setup.h"
#include "src/graphic/graphic_funcs.h"
#include "src/system/core/scene.h"

namespace gumo::boot {
namespace {

constexpr Gumo::DemoEntry kDemoTable[2] = {{1, 2}, {0, 2}};
constexpr uint16_t kFadeFrames = 16;

const Gumo::DemoEntry& CurrentRow() { return kDemoTable[Gumo::GetAttractState()->demoToggle & 1]; }

}  // namespace

DemoPlay::DemoPlay(TaskBase* parent) : TaskBase(1, parent) { Gumo::SetupDemoMatch(CurrentRow()); }

void DemoPlay::Update() {
    BrightnessFadeToNormal(0, kFadeFrames);
    if (!started_) {
        started_ = true;
        Gumo::AttractState attract = *Gumo::GetAttractState();
        const Gumo::DemoEntry& row = kDemoTable[attract.demoToggle & 1];
        Gumo::SetupDemoMatch(row);
        attract.demoToggle = static_cast<uint8_t>((attract.demoToggle - 1) & 1);
        Gumo::SetAttractState(attract);
        // The request kills this task at once.
        SceneSwitcher::Request(row.playerCount > 2 ? kSceneBattle8P : kSceneBattle2P);
    }
}

}  // namespace gumo::boot

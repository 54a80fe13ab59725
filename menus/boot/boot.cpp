#include "menus/boot/boot.h"

#include "src/game/match/game_setting.h"
#include "src/game/skin/gumo_skin.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/sound/audio_manager.h"
#include "src/system/user/trophy.h"

namespace gumo::boot {
namespace {
TaskHandle g_startup;
}  // namespace

SystemStartupTask::SystemStartupTask() : TaskBase(0, nullptr) {}

void SystemStartupTask::Update() {
    if (frames_++ == 0) {
        Gumo::InitGameSettingStore();
        PlayBgm(1, 0);  // the title music, until the title screen takes it over
        if (TrophySystem* trophies = GetTrophySystem()) trophies->Enable();
        SceneSwitcher::Start(kSceneLogo);
        log::Info("boot: started");
    }
}

void CreateSystemStartupTask() {
    if (g_startup) return;
    g_startup.Assign(new SystemStartupTask());
}

SystemStartupTask* GetSystemStartupTask() { return g_startup.As<SystemStartupTask>(); }

void ShutdownBootFlow() {
    // The startup task itself goes with the task manager's teardown; no resident data yet.
    g_startup.Reset();
    SceneSwitcher::Reset();
}

void ReleaseGumoSkinData() { Gumo::Skin::ReleaseGumoSkinData(); }

}  // namespace gumo::boot

// Boot flow: the first task of the program, the services the boot road takes from the host, and
// the teardown of what the boot leaves resident.
//
// Rules:
// - CreateSystemStartupTask runs once, after the system services and the sub-thread loop are up:
//   it creates SystemStartupTask in task layer 0 with no parent. Over its first frames the task
//   resets the game-setting store, creates the resident overlays (save icon, notice, connecting
//   icon) and the resident piece texture, lets PlatformStartupTask bring the save data up
//   (startup_save.h) and enable the achievements, then starts the scene switch at the attention
//   screen (scene 1) and kills itself with its children.
// - States of SystemStartupTask: 0 build -> 1 wait for the platform child -> 2 (one frame) ->
//   3 start the first scene. PlatformStartupTask: 0 make the save child -> 1 wait for it ->
//   2 enable the achievements -> 3 done.
// - SystemStartupTeardown runs once after the frame loop: it releases the resident piece texture,
//   the save icon, the notice and its message box, and clears the save-data ready flag.
// - The boot road's screens (scenes 0-4) are registered with RegisterBootScenes.
// - BootServices is what the boot road needs of the host; every member has a working default,
//   so tests set only what they replace. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "src/system/core/task.h"

namespace gumo {
class ResTex;
}

namespace gumo::boot {

// An invitation handed over from the command line: the lobby and the inviting member (0 here).
struct LobbyInvitation {
    uint64_t lobbyId = 0;
    uint64_t memberId = 0;
};

struct BootServices {
    // The logo's wall clock in milliseconds; default: the monotonic clock.
    std::function<uint64_t()> nowMs;
    // The quit prompt's "Yes": ends the frame loop after this frame. Default: nothing.
    std::function<void()> requestQuit;
    // The process command line, arguments joined by single blanks.
    std::string commandLine;
    // Hands a command-line invitation to the online layer; unset: it is dropped (and logged).
    std::function<void(const LobbyInvitation&)> lobbyJoinRequested;
};
void SetBootServices(BootServices services);
const BootServices& GetBootServices();
uint64_t BootNowMs();

class PlatformStartupTask;

class SystemStartupTask final : public TaskBase {
public:
    enum State : uint32_t {
        kStateBuild = 0,
        kStateWaitPlatform = 1,
        kStatePause = 2,
        kStateStartScene = 3,
    };

    SystemStartupTask();
    void Update() override;
    uint32_t GetState() const { return state_; }
    uint32_t GetStartScene() const { return startScene_; }

private:
    uint32_t state_ = kStateBuild;
    uint32_t startScene_;
    TaskHandle platform_;
};

class PlatformStartupTask final : public TaskBase {
public:
    enum State : uint32_t {
        kStateMakeSave = 0,
        kStateWaitSave = 1,
        kStateEnableAchievements = 2,
        kStateDone = 3,
    };

    PlatformStartupTask(TaskBase* parent, uint32_t startScene);
    void Update() override;
    bool IsDone() const { return done_; }
    uint32_t GetStartScene() const { return startScene_; }
    uint32_t GetState() const { return state_; }
    // The save child (null before state 1 and once it is gone).
    TaskBase* GetSaveTask() const { return save_.Get(); }

private:
    bool done_ = false;
    uint32_t startScene_;
    uint32_t state_ = kStateMakeSave;
    TaskHandle save_;
};

// Creates the startup task; a second call while it lives does nothing.
void CreateSystemStartupTask();
// The live startup task, or nullptr.
SystemStartupTask* GetSystemStartupTask();
void SystemStartupTeardown();

// The scene factories of the logo (0), attention (1), auto-save notice (2), title (3) and attract
// demo (4).
void RegisterBootScenes();

// The piece texture that stays resident across scenes (built-in skin 0's sheet).
void LoadResidentGumoTexture();
ResTex* GetResidentGumoTexture();
void ReleaseResidentGumoTexture();

// Drops the loaded piece-skin data (the frame loop's end calls it).
void ReleaseGumoSkinData();

}  // namespace gumo::boot

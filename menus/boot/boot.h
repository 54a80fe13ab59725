// Boot flow: the first task of the program.
//
// Rules:
// - CreateSystemStartupTask runs once, after the system services are up: it creates
//   SystemStartupTask in task layer 0 with no parent.
// - On its first update the startup task initialises the game-setting store, starts the title
//   music, enables the achievements and starts the scene switch with the first scene (the logo);
//   it then stays alive for the program's life.
// - ShutdownBootFlow releases the boot flow's resident data after the frame loop;
//   ReleaseGumoSkinData drops the loaded piece-skin data when the loop ends.
#pragma once
#include <cstdint>

#include "src/system/core/task.h"

namespace gumo::boot {

class SystemStartupTask final : public TaskBase {
public:
    SystemStartupTask();
    void Update() override;
    uint64_t Frames() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

// Creates the startup task; a second call while it lives does nothing.
void CreateSystemStartupTask();
// The live startup task, or nullptr.
SystemStartupTask* GetSystemStartupTask();
void ShutdownBootFlow();
void ReleaseGumoSkinData();

}  // namespace gumo::boot

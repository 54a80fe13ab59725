// Tests that follow a road through scenes they do not build: every scene without a factory gets
// one that makes an empty root task, for as long as the guard lives. The switch refuses requests
// for scenes without a factory, so a test of where a screen leads needs its destination to exist.
#pragma once
#include <cstdint>

#include "src/system/core/scene.h"
#include "src/system/core/task.h"

namespace gumo::testing {

class StubScenes {
public:
    StubScenes() {
        for (uint32_t id = 0; id < kSceneCount; ++id)
            if (!HasSceneFactory(id)) {
                RegisterSceneFactory(id, &MakeStub);
                stubbed_[id] = true;
            }
    }
    ~StubScenes() {
        for (uint32_t id = 0; id < kSceneCount; ++id)
            if (stubbed_[id] && GetSceneFactory(id) == &MakeStub) RegisterSceneFactory(id, nullptr);
    }
    StubScenes(const StubScenes&) = delete;
    StubScenes& operator=(const StubScenes&) = delete;

    // Whether the scene's factory is this guard's stub.
    static bool IsStub(uint32_t id) { return GetSceneFactory(id) == &MakeStub; }

private:
    static TaskBase* MakeStub(TaskBase* parent) { return new TaskBase(0, parent); }
    bool stubbed_[kSceneCount] = {};
};

}  // namespace gumo::testing

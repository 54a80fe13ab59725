// Shared set-up of the boot road's tests: the file system over the build's generated asset folder,
// a fresh task system, scene switch and game-setting store, the boot road's scenes, a boot clock
// that advances one frame (1000 / 60 ms) per frame, and a scripted input source.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/boot/boot.h"
#include "menus/boot/boot_screens.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "src/game/match/game_setting.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic_funcs.h"
#include "src/system/core/log.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/localize.h"
#include "src/system/file/resdat.h"
#include "tests/menus/frame/menu_fixture.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::boot::testing {

// The scripted input of the menu tests, with keyboard keys.
class KeyedInput : public menu::testing::ScriptedInput {
public:
    std::vector<uint8_t> keys;  // keys that went down this frame
    bool IsKeyTriggered(uint8_t code) override {
        for (uint8_t k : keys)
            if (k == code) return true;
        return false;
    }
    void EndFrame() {
        ScriptedInput::EndFrame();
        keys.clear();
    }
};

class BootFixture : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;  // where the screens lead
    static constexpr uint8_t kEscape = 1;
    static constexpr uint8_t kReturn = 28;

    void SetUp() override {
        log::SetSink([this](log::Level level, const std::string& line) {
            if (level != log::Level::Info) problems.push_back(line);
        });
        file::FileSystemInit();
        file::ResDatInit();
        file::SetLanguage(1);  // English
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        menu::ResetMenuPointerState();
        menu::ClearMenuReturnMemory();
        menu::SetMenuNetworkQueries({});
        SetScreenBrightness(0, 0.0f);
        Gumo::InitGameSettingStore();
        ResetTitleCursorLinks();
        RegisterBootScenes();
        BootServices services;
        services.nowMs = [this] { return NowMs(); };
        services.requestQuit = [this] { ++quitRequests; };
        services.lobbyJoinRequested = [this](const LobbyInvitation& i) { invitations.push_back(i.lobbyId); };
        SetBootServices(std::move(services));
    }
    void TearDown() override {
        TaskManager::Term();
        SceneSwitcher::Reset();
        for (uint32_t id = kSceneLogo; id <= kSceneDemoPlay; ++id) RegisterSceneFactory(id, nullptr);
        SetBootServices({});
        ClearDrawLayerLists();
        file::ResDatTerm();
        file::FileSystemTerm();
        SetScreenBrightness(0, 0.0f);
        log::SetSink(nullptr);
    }

    uint64_t NowMs() const { return frame * 1000 / 60; }

    // One frame in the frame loop's order.
    void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
        ++frame;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs until the scene is current with its root task made; false after maxFrames.
    bool RunUntilScene(uint32_t scene, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (SceneSwitcher::GetCurrentScene() == scene && SceneSwitcher::GetRootTask() != nullptr) return true;
            Frame();
        }
        return SceneSwitcher::GetCurrentScene() == scene && SceneSwitcher::GetRootTask() != nullptr;
    }
    // Starts the scene switch at a scene and makes its root task, which has not updated yet (the
    // next Frame runs its first update).
    template <class T>
    T* StartScene(uint32_t scene) {
        if (TaskBase* running = SceneSwitcher::GetRootTask()) running->Kill();
        SceneSwitcher::Start(scene);
        SceneSwitcher::Step();
        SceneSwitcher::Step();
        EXPECT_NE(SceneSwitcher::GetRootTask(), nullptr);
        return static_cast<T*>(SceneSwitcher::GetRootTask());
    }
    // The press of a button in the next frame.
    void Press(uint32_t mask) { input.Press(mask); }
    void Key(uint8_t code) { input.keys.push_back(code); }

    KeyedInput input;
    uint64_t frame = 0;
    int quitRequests = 0;
    std::vector<uint64_t> invitations;
    std::vector<std::string> problems;  // warnings and errors logged
};

}  // namespace gumo::boot::testing

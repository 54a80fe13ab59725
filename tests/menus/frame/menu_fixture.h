// Shared set-up of the menu framework tests: a fresh task system and scene switch, a scripted
// input source, a renderer on the recording device (scene players draw as in the game), and UI
// projects built from text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/frame/common_input.h"
#include "menus/frame/outgame_task.h"
#include "menus/frame/menu_scene.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/layer.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/graphic/window_mapping.h"
#include "src/platform/gpu/recording_device.h"
#include "src/system/file/resdat.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "tools/uibuild/uibuild.h"
#include "tests/system/core/scene_stubs.h"

namespace gumo::menu::testing {

// Buttons by frame: what the test sets before a frame holds for that frame only, except the held
// mask, which stays until released.
class ScriptedInput : public CommonInput {
public:
    uint32_t held = 0, triggered = 0, repeated = 0;
    float pointerX = -100, pointerY = -100;
    bool mouseClick = false;  // this frame's left click (taken by TakeMouseClick)
    bool keyboard = true;
    bool mouse = true;  // the mouse is the device in use (its last act was the newest input)
    std::vector<uint32_t> kept;  // KeepPointerDevice calls

    // A fresh press: held, triggered and (as the facade does) repeated.
    void Press(uint32_t mask) {
        held |= mask;
        triggered |= mask;
        repeated |= mask;
    }
    // An auto-repeat pulse of a held button.
    void Repeat(uint32_t mask) {
        held |= mask;
        repeated |= mask;
    }
    void Release(uint32_t mask) { held &= ~mask; }
    // As the input layer does with a kept pointer button: the buttons kept in a frame are pressed in
    // the next one. Called once after each frame; it releases what its last call pressed.
    void PressKeptButtons() {
        Release(keptPressed);
        keptPressed = 0;
        for (uint32_t bits : kept) keptPressed |= bits;
        kept.clear();
        if (keptPressed != 0) Press(keptPressed);
    }
    uint32_t keptPressed = 0;
    void EndFrame() {
        triggered = repeated = 0;
        mouseClick = false;
    }

    void ClearAll() override { held = triggered = repeated = 0; }
    void Clear(int) override { ClearAll(); }
    bool IsHeld(int p, uint32_t m) override { return p == 0 && (held & m) != 0; }
    bool IsTriggered(int p, uint32_t m) override { return p == 0 && (triggered & m) != 0; }
    bool IsRepeated(int p, uint32_t m) override { return p == 0 && (repeated & m) != 0; }
    uint32_t GetHeld(int p) override { return p == 0 ? held : 0; }
    uint32_t GetTriggered(int p) override { return p == 0 ? triggered : 0; }
    uint32_t GetRepeated(int p) override { return p == 0 ? repeated : 0; }
    int GetDirectionHeld(int p) override { return p == 0 && (held & kButtonDirections) != 0 ? 1 : 0; }
    void GetPointerPosition(float* x, float* y) override {
        *x = pointerX;
        *y = pointerY;
    }
    // As the input layer does, a click taken also leaves this frame's decide (a test that presses
    // decide with its click sees the decide only when nothing took the click); the click itself
    // stays this frame's for every later reader.
    bool TakeMouseClick(bool consume) override {
        const bool c = mouseClick;
        if (consume && c) {
            held &= ~kButtonA;
            triggered &= ~kButtonA;
            repeated &= ~kButtonA;
        }
        return c;
    }
    void KeepPointerDevice(uint32_t bits) override { kept.push_back(bits); }
    bool IsKeyboardInUse() override { return keyboard; }
    bool IsMouseInUse() override { return mouse; }
};

// A project resource of a description (textures painted as the asset generator paints them).
inline std::unique_ptr<ResTideWalkProject> BuildProject(const std::string& text) {
    std::string error;
    uibuild::ProjectDesc desc;
    EXPECT_TRUE(uibuild::ParseProjectText(text, &desc, &error)) << error;
    std::vector<uint8_t> project = uibuild::WriteProject(desc, &error);
    EXPECT_FALSE(project.empty()) << error;
    file::ResDat* data = file::WrapResDat(project.data(), static_cast<uint32_t>(project.size()));
    data->AddRef();
    std::unique_ptr<ResTideWalkProject> r = ResTideWalkProject::FromData(nullptr, data, nullptr, 3);
    data->Release();
    EXPECT_TRUE(r->HasProject());
    return r;
}

class MenuFixture : public ::testing::Test {
protected:
    gumo::testing::StubScenes stubScenes_;  // where the screens lead
    void SetUp() override {
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetMenuPointerState();
        SetScreenBrightness(0, 0.0f);
        ClearMenuReturnMemory();
        SetMenuNetworkQueries({});
        ResetDrawLayers();
        auto device = std::make_unique<gpu::RecordingDevice>(1920, 1080);
        // These tests read neither texels nor the device's log of calls and draws.
        device->keepTexels = false;
        device->keepLog = false;
        device_ = device.get();
        ASSERT_TRUE(CreateGraphicDeviceWith(std::move(device)));
        SetFramePacer([] { return 1; });
        SetMainWindowHandle(nullptr);
        CreateGraphic();
    }
    void TearDown() override {
        TaskManager::Term();
        SceneSwitcher::Reset();
        ClearDrawLayerLists();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
    }
    // One frame in the frame loop's order.
    void Frame() {
        SceneSwitcher::Step();
        TaskManager::Execute();
        GetGraphic()->BeginFrame();
        GetGraphic()->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        GetGraphic()->FlushBatches();
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
        input.EndFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    ScriptedInput input;
    gpu::RecordingDevice* device_ = nullptr;
};

}  // namespace gumo::menu::testing

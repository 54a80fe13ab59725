// The menus drawn headless on the software rasteriser for golden-image tests: the graphics device
// on EGL, the file system and resource cache on the generated asset folder, the task system and
// the scene switch with the menu sequence's scenes, and a capture of the frame at a quarter of
// its size.
#pragma once
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "menus/frame/outgame_task.h"
#include "menus/frame/sequencer.h"
#include "src/graphic/draw_list.h"
#include "src/graphic/graphic.h"
#include "src/graphic/graphic_funcs.h"
#include "src/graphic/tidewalk/draw_interface.h"
#include "src/system/core/scene.h"
#include "src/system/core/task.h"
#include "src/system/file/archive.h"
#include "src/system/file/resdat.h"
#include "tests/graphic/frame_capture.h"
#include "tests/graphic/png_image.h"
#include "tests/system/core/step_until.h"
#include "tests/system/file/background_reads.h"

namespace gumo::menu {

class MenuGoldenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetMainWindowHandle(nullptr);
        ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
        SetFramePacer([] { return 1; });
        CreateGraphic();
        TideWalk::InitTideWalk();
        file::FileSystemInit();
        file::ResDatInit();
        TaskManager::Init();
        SceneSwitcher::Reset();
        ResetDrawLayers();
        ResetMenuPointerState();
        SetScreenBrightness(0, 0.0f);
        RegisterMenuSequenceScenes();
    }
    void TearDown() override {
        TaskManager::Term();
        SceneSwitcher::Reset();
        for (uint32_t scene = 0; scene < kSceneCount; ++scene) RegisterSceneFactory(scene, nullptr);
        file::ResDatTerm();
        file::FileSystemTerm();
        DestroyGraphic();
        ReleaseGraphicDevice();
        SetFramePacer(nullptr);
    }
    // One frame of the frame loop; the last one is kept for Capture.
    void Frame() {
        Graphic* g = GetGraphic();
        SceneSwitcher::Step();
        TaskManager::Execute();
        g->BeginFrame();
        g->SelectScreen(0, true);
        DrawRegisteredLayers(0);
        ClearDrawLayerLists();
        TaskManager::DeleteKilled();
    }
    // A frame after the background reads requested so far have landed (the frame loop completes
    // the finished ones before its tasks): the same frames, and pictures, however long a read takes.
    void FrameWithReads() {
        test::LandBackgroundReads();
        Frame();
    }
    // Frames with reads until the condition holds; the failure names what was awaited.
    template <class Done>
    ::testing::AssertionResult StepUntil(Done&& done, std::string_view what, int maxFrames = 600) {
        return test::StepUntil([this] { FrameWithReads(); }, done, maxFrames, what);
    }
    // The frame as drawn, at a quarter of its size.
    test::Image Capture() { return test::CaptureFrame(4); }
};

}  // namespace gumo::menu

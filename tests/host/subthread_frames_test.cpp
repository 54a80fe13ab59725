// The sub-thread loop's frames on the real renderer (headless GL): the main thread hands the
// context over while it waits in a file call, the sub thread draws and presents the loading
// display, and the main thread draws again once it took the context back.
#include <gtest/gtest.h>

#include <atomic>

#include "src/graphic/graphic.h"
#include "src/host/renderer_adapter.h"
#include "src/platform/os/time.h"
#include "src/system/core/subthread.h"

namespace gumo::host {
namespace {

std::atomic<int> g_drawn{0};

void FillScreen(float r, float g, float b) {
    Graphic* gr = GetGraphic();
    gr->SetColor(r, g, b);
    gr->DrawRect(0, 0, 0, 1920, 1080);
}

// The colour of the back buffer's middle pixel.
uint32_t MiddlePixel() {
    std::vector<uint8_t> px;
    GetGraphicDevice()->SetRenderTarget(0);
    EXPECT_TRUE(GetGraphicDevice()->ReadPixels({960, 540, 1, 1}, &px));
    return px.size() >= 3 ? (uint32_t(px[0]) << 16) | (uint32_t(px[1]) << 8) | px[2] : 0;
}

TEST(SubThreadFrames, SubThreadDrawsWithTheHandedOverContext) {
    SetMainWindowHandle(nullptr);
    ASSERT_TRUE(CreateGraphicDevice(1920, 1080));
    SetFramePacer([] { return 1; });
    CreateGraphic();
    ASSERT_NE(GetGraphic(), nullptr);
    BindSubThreadFrames();
    SubThreadDisplay loading;
    loading.isShowing = [] { return true; };
    loading.draw = [] {
        FillScreen(1, 0, 0);
        ++g_drawn;
    };
    SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, loading);
    ASSERT_TRUE(SubThreadStart());
    SetMainThreadInFrameUpdate(true);

    const uint32_t h = SubThreadMainLoop::BeginRequest(0);
    for (int i = 0; i < 5000 && g_drawn.load() < 2; ++i) os::SleepMs(1);
    SubThreadMainLoop::EndRequest(h);
    EXPECT_GE(g_drawn.load(), 2);
    EXPECT_EQ(MiddlePixel(), 0xFF0000u) << "the sub thread's frame was presented";

    Graphic* g = GetGraphic();
    g->BeginFrame();
    g->SelectScreen(0, true);
    FillScreen(1, 1, 1);
    g->EndFrame(0);
    EXPECT_EQ(MiddlePixel(), 0xFFFFFFu) << "the main thread draws again";

    SetMainThreadInFrameUpdate(false);
    SubThreadStop();
    SetSubThreadDisplay(SubThreadDisplaySlot::kLoadingScreen, {});
    UnbindSubThreadFrames();
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
}

}  // namespace
}  // namespace gumo::host

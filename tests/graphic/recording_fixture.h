// A Graphic on the recording device, for tests that check draw calls rather than pixels.
#pragma once
#include <gtest/gtest.h>

#include "src/graphic/graphic.h"
#include "src/graphic/window_mapping.h"
#include "src/platform/gpu/recording_device.h"

namespace gumo {

class RecordingGraphicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<gpu::RecordingDevice>(1920, 1080);
    rec_ = dev.get();
    ASSERT_TRUE(CreateGraphicDeviceWith(std::move(dev)));
    SetFramePacer([] { return 1; });
    SetMainWindowHandle(nullptr);
    CreateGraphic();
    g_ = GetGraphic();
    g_->BeginFrame();
    g_->SelectScreen(0, true);
    rec_->ClearLog();
  }
  void TearDown() override {
    DestroyGraphic();
    ReleaseGraphicDevice();
    SetFramePacer(nullptr);
  }
  // Hands the gathered batches to the device.
  void Submit() { g_->FlushBatches(); }

  Graphic* g_ = nullptr;
  gpu::RecordingDevice* rec_ = nullptr;
};

}  // namespace gumo

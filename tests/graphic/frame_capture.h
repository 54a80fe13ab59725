// The frame the renderer drew, read back for golden-image tests: the offscreen target as the
// screen shows it (opaque: the letterbox blit ignores its alpha), box-filtered down by a whole
// factor with rounding.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "src/graphic/graphic.h"
#include "tests/graphic/png_image.h"

namespace gumo::test {

inline Image CaptureFrame(int factor) {
    Graphic* g = GetGraphic();
    g->FlushBatches();
    gpu::Device* d = GetGraphicDevice();
    d->SetRenderTarget(g->OffscreenTarget());
    std::vector<uint8_t> full;
    EXPECT_TRUE(d->ReadPixels({0, 0, 1920, 1080}, &full));
    Image img;
    img.width = 1920 / factor;
    img.height = 1080 / factor;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    const int area = factor * factor;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            for (int k = 0; k < 4; ++k) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += full[((size_t(y) * factor + dy) * 1920 + size_t(x) * factor + dx) * 4 + k];
                img.rgba[(size_t(y) * img.width + x) * 4 + k] = k == 3 ? 255 : uint8_t((sum + area / 2) / area);
            }
    return img;
}

}  // namespace gumo::test

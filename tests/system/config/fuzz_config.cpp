// Fuzz target: the settings file parser. Whatever the text, the records come out inside their
// valid ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "src/system/config/config.h"

using namespace gumo::config;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ApplySettingsText(reinterpret_cast<const char*>(data), size);
    GraphicsConfig g;
    AudioConfig a;
    InputConfig in;
    PeekSettings(&g, &a, &in);
    if (g.Width < 320 || g.Height < 180 || g.FullScreenWidth < 320 || g.FullScreenHeight < 180) std::abort();
    if (!(a.BGMVolume >= 0.0f && a.BGMVolume <= 1.0f) || !(in.Wheel >= 0.0f && in.Wheel <= 1.0f)) std::abort();
    if (in.Mode >= kKeyLayoutCount || in.D[0] > 3 || in.Keys[kPause][0] != 1) std::abort();
    return 0;
}

// Fuzz target: the input script reader takes any bytes without crashing and answers either a
// message or events in frame order with known key codes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<gumo::input::ScriptedKeyEvent> events;
    std::string error;
    const bool ok = gumo::input::ParseInputScript(
        std::string_view(reinterpret_cast<const char*>(data), size), &events, &error);
    if (!ok && (error.empty() || !events.empty())) std::abort();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].code == 0 || (i > 0 && events[i].frame < events[i - 1].frame)) std::abort();
    }
    return 0;
}

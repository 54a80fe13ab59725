// Fuzz target: the input script reader takes any bytes without crashing and answers either a
// message or events in (part, frame) order with known key codes and parts that have a wait.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<gumo::input::ScriptedKeyEvent> events;
    std::vector<std::string> waits;
    std::string error;
    const bool ok = gumo::input::ParseInputScript(
        std::string_view(reinterpret_cast<const char*>(data), size), &events, &waits, &error);
    if (!ok && (error.empty() || !events.empty() || !waits.empty())) std::abort();
    for (const std::string& w : waits)
        if (w.empty() || w.size() > gumo::input::kInputScriptMaxWaitText) std::abort();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].code == 0 || events[i].part > waits.size()) std::abort();
        if (i > 0 && (events[i].part < events[i - 1].part ||
                      (events[i].part == events[i - 1].part && events[i].frame < events[i - 1].frame)))
            std::abort();
    }
    return 0;
}

// Fuzz target: the ".mtx" message table reader and the plain copy of every message.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/system/text/mtx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gumo::message::ResText table;
    if (!table.Relocate(std::vector<uint8_t>(data, data + size))) return 0;
    char16_t buf[64];
    for (uint32_t g = 0; g <= table.GroupCount(); ++g)
        for (uint32_t i = 0; i <= table.MessageCount(g); ++i) {
            const char16_t* m = table.GetMessage(g, i);
            gumo::message::CopyMessagePlain(buf, sizeof buf / sizeof buf[0], m);
            gumo::message::CopyMessagePlain(buf, 3, m);
        }
    return 0;
}

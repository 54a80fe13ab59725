// Fuzz target: the NARC header and member table reader, and the resource table lookup over
// each member.
#include <cstddef>
#include <cstdint>

#include "src/system/file/narc.h"
#include "src/system/file/resdat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gumo::file::narc::View view;
    std::string err;
    if (!view.Open(data, size, &err)) return 0;
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < view.Count(); ++i) {
        size_t n = 0;
        const uint8_t* p = view.Member(i, &n);
        for (size_t k = 0; k < n; ++k) sum = sum + p[k];
        gumo::file::ResDatTable table(gumo::file::WrapResDat(p, static_cast<uint32_t>(n)));
        uint32_t found = 0;
        if (const uint8_t* e = table.Find("alpha", &found))
            for (uint32_t k = 0; k < found; ++k) sum = sum + e[k];
    }
    gumo::file::narc::CompHeader comp;
    gumo::file::narc::ReadCompHeader(data, size, &comp);
    return 0;
}

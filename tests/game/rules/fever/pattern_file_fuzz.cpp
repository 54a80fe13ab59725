// Any byte string handed to the chain pattern loader is refused or read within bounds.
#include <cstddef>
#include <cstdint>

#include "src/game/rules/fever/pattern_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gumo::ChainSeed::PatternFile file;
    std::string error;
    if (!file.Load(std::vector<uint8_t>(data, data + size), 5, &error)) return 0;
    for (int chain = 0; chain < 256; chain += 7) {
        const uint8_t variants = file.VariantCount(uint8_t(chain));
        for (int v = 0; v <= variants; ++v) {
            uint8_t c = 0, r = 0;
            file.KeyCell(uint8_t(chain), uint8_t(v), &c, &r);
            for (int y = -1; y <= file.Height(); ++y)
                for (int x = -1; x <= file.Width(); ++x) (void)file.Cell(uint8_t(chain), uint8_t(v), x, y);
        }
    }
    return 0;
}

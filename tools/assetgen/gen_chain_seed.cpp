// Stored chain patterns: assets/chain_seed/dropN.txt becomes "chain_seed/dropN.dat" for 3, 4 and
// 5 colours. Every file is read back through the game's own loader before it is written.
#include "src/game/rules/fever/pattern_file.h"
#include "tools/assetgen/gen_common.h"

namespace {

gumo::assetgen::GenStepRegistrar reg("chain_seed", 110, [](gumo::assetgen::GenContext& ctx) {
    for (int colours = 3; colours <= 5; ++colours) {
        const std::string name = "drop" + std::to_string(colours);
        std::string text, error;
        if (!ctx.ReadSource("chain_seed/" + name + ".txt", &text)) return false;
        Gumo::ChainSeed::PatternSet set;
        if (!Gumo::ChainSeed::ParseText(text, &set, &error) || set.colours != colours) {
            ctx.Error("chain_seed/" + name + ".txt: " + (error.empty() ? "wrong colour count" : error));
            return false;
        }
        std::vector<uint8_t> bytes = Gumo::ChainSeed::Write(set);
        Gumo::ChainSeed::PatternFile check;
        if (!check.Load(bytes, uint8_t(colours), &error)) {
            ctx.Error("chain_seed/" + name + ".dat: " + error);
            return false;
        }
        if (!ctx.WriteFile("chain_seed/" + name + ".dat", bytes)) return false;
    }
    return true;
});

}  // namespace

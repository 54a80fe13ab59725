// The system message table: 118 texts in group 0. The unsuffixed (Japanese-named) file is the
// fallback every language reaches; the English name is written too so that the default
// language finds its table on the first try.
#include "tools/assetgen/gen_common.h"

namespace {
gumo::assetgen::GenStepRegistrar reg("system_text", 100, [](gumo::assetgen::GenContext& ctx) {
    return gumo::assetgen::GenMessageTable(ctx, "system/system_text.txt",
                                           {"vosk/text/system/system_textJapanese.mtx",
                                            "vosk/text/system/system_textEnglish.mtx"},
                                           {118});
});
}  // namespace

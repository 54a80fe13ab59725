// The system message tables: 118 texts in group 0, in Japanese (system_text_ja.txt, the
// Japanese-named file every language falls back to) and English (system_text.txt).
#include "tools/assetgen/gen_common.h"

namespace {
gumo::assetgen::GenStepRegistrar reg("system_text", 100, [](gumo::assetgen::GenContext& ctx) {
    return gumo::assetgen::GenMessageTable(ctx, "system/system_text_ja.txt",
                                           {"vosk/text/system/system_textJapanese.mtx"}, {118}) &&
           gumo::assetgen::GenMessageTable(ctx, "system/system_text.txt",
                                           {"vosk/text/system/system_textEnglish.mtx"}, {118});
});
}  // namespace

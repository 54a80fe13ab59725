/*
 * Reads group 0 of the message table once, strips the control codes and keeps each text in two
 * encodings, so the getters only index arrays. The getters return pointers into the shared holder,
 * which stay valid until FreeSystemText drops it.
 */
#include "src/system/text/system_text.h"

#include <memory>
#include <string>

#include "src/system/text/mtx.h"
#include "src/system/core/log.h"
#include "src/system/core/text.h"

namespace gumo::systext {
namespace {

struct Holder {
    std::u16string wide[kSystemTextCount];
    std::string narrow[kSystemTextCount];
};
std::unique_ptr<Holder> g_holder;

}  // namespace

bool LoadSystemText() {
    if (g_holder) {
        log::Warn("system texts are already loaded");
        return false;
    }
    // Created before the table is read, so after a failed load the holder stays with empty texts
    // and another load is refused until FreeSystemText.
    g_holder = std::make_unique<Holder>();
    message::ResText table;
    table.LoadFile(kSystemTextPath, 0);
    if (table.Empty()) {
        log::Error("system text table %s could not be loaded", kSystemTextPath);
        return false;
    }
    if (table.MessageCount(0) < kSystemTextCount)
        log::Warn("system text table holds %u of %u texts", table.MessageCount(0), kSystemTextCount);
    for (uint32_t id = 0; id < kSystemTextCount; ++id) {
        char16_t wide[1024];
        // A null message copies nothing, so this zero makes a missing text an empty string.
        wide[0] = 0;
        message::CopyMessagePlain(wide, 1024, table.GetMessage(0, id));
        g_holder->wide[id] = wide;
        char narrow[1024];
        WideToNarrow(narrow, sizeof narrow, wide, SIZE_MAX);
        g_holder->narrow[id] = narrow;
    }
    return true;
}

const char16_t* GetSystemTextW(uint32_t id) {
    if (!g_holder || id >= kSystemTextCount) return u"";
    return g_holder->wide[id].c_str();
}

const char* GetSystemTextNarrow(uint32_t id) {
    if (!g_holder || id >= kSystemTextCount) return "";
    return g_holder->narrow[id].c_str();
}

bool IsSystemTextLoaded() { return g_holder != nullptr; }

void FreeSystemText() { g_holder.reset(); }

}  // namespace gumo::systext

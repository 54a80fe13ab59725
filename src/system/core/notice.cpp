/*
 * Keeps one function pointer and forwards message ids to it, dropping them while it is null.
 */
#include "src/system/core/notice.h"

namespace gumo {
namespace {
NoticeShower g_noticeShower = nullptr;
}  // namespace

void SetNoticeShower(NoticeShower shower) { g_noticeShower = shower; }

bool ShowNotice(uint32_t messageId) {
    if (g_noticeShower == nullptr) return false;
    g_noticeShower(messageId);
    return true;
}

}  // namespace gumo

/*
 * Forwards a message id to one registered callback, and answers false when none is set.
 */
#include "menus/frame/notice.h"

namespace gumo::menu {
namespace {
NoticeShower g_shower = nullptr;
}  // namespace

void SetNoticeShower(NoticeShower shower) { g_shower = shower; }

bool ShowNotice(uint32_t messageId) {
    if (g_shower == nullptr) return false;
    g_shower(messageId);
    return true;
}

}  // namespace gumo::menu

/*
 * Keeps the bound link as a raw pointer; rebinding never deletes the old one.
 */
#include "menus/online/online_link.h"

namespace gumo::menu {
namespace {
OnlineMenuLink* g_link = nullptr;
}  // namespace

void SetOnlineMenuLink(OnlineMenuLink* link) { g_link = link; }
OnlineMenuLink* GetOnlineMenuLink() { return g_link; }

}  // namespace gumo::menu

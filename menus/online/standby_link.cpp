/*
 * Keeps the one bound link as a plain pointer, null until set, not deleted here.
 */
#include "menus/online/standby_link.h"

namespace gumo::menu {
namespace standby_link {
StandbyLink* g_link = nullptr;
}  // namespace standby_link

void SetStandbyLink(StandbyLink* link) { standby_link::g_link = link; }
StandbyLink* GetStandbyLink() { return standby_link::g_link; }

}  // namespace gumo::menu

/*
 * Keeps a pointer to the installed link and falls back to a static offline one.
 */
#include "src/game/view/menu_link.h"

namespace Gumo {
namespace {
MatchMenuLink g_offline;
MatchMenuLink* g_link = nullptr;
}  // namespace

MatchMenuLink& GetMatchMenuLink() { return g_link != nullptr ? *g_link : g_offline; }
void SetMatchMenuLink(MatchMenuLink* link) { g_link = link; }

}  // namespace Gumo

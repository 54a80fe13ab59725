// The short notice that slides in over every screen: a screen asks for a message of the notice
// table by its id, and the boot's notice overlay (overlays.h) shows it. Without an installed
// overlay nothing is shown. Main thread only.
#pragma once
#include <cstdint>

namespace gumo::menu {

using NoticeShower = void (*)(uint32_t messageId);
// Installs the overlay's entry (null removes it).
void SetNoticeShower(NoticeShower shower);
// Shows the message; false when no overlay is installed.
bool ShowNotice(uint32_t messageId);

}  // namespace gumo::menu

// The short notice that slides in over every screen: a screen or the match asks for a message of
// the notice table ("vosk/text/system/system_trick") by its id, and the installed notice display
// (the boot's overlay) shows it. Without an installed display nothing is shown. Main thread only.
#pragma once
#include <cstdint>

namespace gumo {

using NoticeShower = void (*)(uint32_t messageId);
// Installs the display's entry (null removes it).
void SetNoticeShower(NoticeShower shower);
// Shows the message; false when no display is installed.
bool ShowNotice(uint32_t messageId);

}  // namespace gumo

// The menus' name for the shared notice (src/system/core/notice.h): a screen asks for a message of
// the notice table by its id, and the boot's notice overlay (overlays.h) shows it.
#pragma once
#include "src/system/core/notice.h"

namespace gumo::menu {

using gumo::NoticeShower;
using gumo::SetNoticeShower;
using gumo::ShowNotice;

}  // namespace gumo::menu

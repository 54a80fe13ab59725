// The keywords of the script language: entries 0-22 of ScriptCommandTable.
#pragma once
#include "lesson/script/script.h"

namespace Gumo::Script {

extern const CommandEntry kKeywords[kKeywordCount];

}  // namespace Gumo::Script

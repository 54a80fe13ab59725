// The diagnostic log lives with the platform layer, which logs too; this header keeps the
// system-level include path for the code above it.
#pragma once
#include "src/platform/common/log.h"

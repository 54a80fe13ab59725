// The byte-order helpers live with the platform layer, which reads formats too; this header keeps
// the system-level include path for the code above it.
#pragma once
#include "src/platform/common/bytes.h"

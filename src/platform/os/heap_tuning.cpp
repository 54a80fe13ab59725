#include "src/platform/os/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace gumo::os {

void KeepFreedHeap() {
#if defined(__GLIBC__)
    // Up to 256 MiB freed at the heap's top stay with the process. Setting it also fixes the
    // size from which blocks are mapped on their own at the library's default (128 KiB): those
    // are still unmapped when freed.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace gumo::os

#include "zentorix/platform/memory_reuse.h"

#include <malloc.h>

namespace zentorix::platform {

void keepFreedMemoryForReuse() {
    // Allocations below 32 MB come from the heap, and up to 64 MB of freed
    // heap stays with the program. (Either setting also turns off the
    // allocator's own adjusting of these limits.)
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace zentorix::platform

#pragma once

#include <malloc.h>

namespace vprinter {

// Gives the system back what the heap holds free. Only glibc's own allocator keeps a heap
// to trim: under a sanitizer, which allocates on its own, glibc's arenas are never set up
// for the thread, and trimming them leaves the thread's exit an arena it never joined.
inline void GiveBackFreeHeap() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

}  // namespace vprinter

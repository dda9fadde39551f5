#pragma once

#include <malloc.h>

// Whether a sanitizer's own allocator stands in for glibc's (GCC says so in one way,
// clang in another).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVEX_SANITIZER_ALLOCATES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVEX_SANITIZER_ALLOCATES 1
#endif
#endif

namespace vprinter {

// Gives the system back what the heap holds free. Only glibc's own allocator keeps a heap
// to trim: under a sanitizer, which allocates on its own, glibc's arenas are never set up
// for the thread, and trimming them leaves the thread's exit an arena it never joined.
inline void GiveBackFreeHeap() {
#ifndef KORVEX_SANITIZER_ALLOCATES
    malloc_trim(0);
#endif
}

}  // namespace vprinter

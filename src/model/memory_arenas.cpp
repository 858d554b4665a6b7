/*
 * Tunes glibc's allocator through mallopt and malloc_trim; built with another C library, both
 * calls do nothing.
 */
#include "model/memory_arenas.h"

#include <malloc.h>

namespace quirewell {

void MemoryArenas::useOne() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void MemoryArenas::giveBackFreed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace quirewell

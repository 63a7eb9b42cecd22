/*
 * Bounds the arenas glibc's allocator may open and gives its free pages back on request; with
 * another C library both calls compile to nothing.
 */
#include "platform/HeapRelease.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tesk::platform {

void limitHeapArenas()
{
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, kHeapArenas);
#endif
}

bool heapReleasable()
{
#if defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tesk::platform

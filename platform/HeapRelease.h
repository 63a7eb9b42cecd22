#pragma once

namespace tesk::platform {

// The C library's allocator on Linux (glibc) gives each thread that allocates under contention
// a heap of its own, up to eight per core, and keeps the freed memory of every heap mapped: the
// editor's start-up work (QML loading, decoders, thumbnails, waveforms) spread over some forty
// threads leaves a hundred and more MiB resident that nothing uses. The Windows heap returns
// freed blocks on its own, so both calls do nothing there.

// Caps the allocator's heaps at kHeapArenas unless MALLOC_ARENA_MAX is set already; called at
// start, before any thread.
constexpr int kHeapArenas = 4;
void limitHeapArenas();

// Whether releaseFreeHeap gives anything back on this platform.
bool heapReleasable();

// Hands the allocator's free pages back to the system. It takes each heap's lock in turn, so
// any thread may call it; it costs a walk over the free blocks.
void releaseFreeHeap();

// How often the program hands its free pages back while it runs.
constexpr int kHeapReleaseIntervalMs = 30000;

} // namespace tesk::platform

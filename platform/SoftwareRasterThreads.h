#pragma once

namespace tesk::platform {

// Mesa's software rasteriser (llvmpipe: what draws the windows where no GPU driver does, under a
// virtual X server, and what Qt's software OpenGL fallback loads on Windows) starts, with the
// first window, a rasteriser thread and a compute thread per core, up to 32 each, and keeps them
// and their buffers for as long as the program runs. The editor's windows draw flat panels and
// one preview picture, which a few threads rasterise in time. Caps those threads at
// kSoftwareRasterThreads unless LP_NUM_THREADS is set already; set at start, before any window.
constexpr int kSoftwareRasterThreads = 4;
void limitSoftwareRasterThreads();

} // namespace tesk::platform

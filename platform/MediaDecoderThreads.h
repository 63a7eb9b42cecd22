#pragma once

namespace tesk::platform {

// Qt Multimedia's ffmpeg back end opens each decoder with libav's automatic thread count: one
// frame thread per core, up to 16, each holding frames of its own. With the editor's players,
// scrub decoders and probes open on one clip that is a hundred threads and hundreds of MiB at
// rest, though every one of them shows one picture at a time or plays at normal speed, which one
// thread decodes in time for the sizes the preview plays (large sources play from proxies), and
// a seek lands sooner with no frames in flight. Limits the cores libav counts for such decoders
// to kMediaDecoderCores for the whole process; set at start, before any media object exists.
constexpr int kMediaDecoderCores = 1;
void limitMediaDecoderThreads();

// The cores libav counts when it sizes a decoder's threads.
int mediaDecoderCores();

} // namespace tesk::platform

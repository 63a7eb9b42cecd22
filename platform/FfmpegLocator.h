#pragma once

#include <QString>

namespace tesk::platform {

// The ffmpeg program every part of the editor runs: the environment variable TESK_FFMPEG when
// set, else tools/ffmpeg (tools/ffmpeg.exe on Windows) beside the program, else "ffmpeg" from
// the search path (empty when there is none: starting it then fails like any missing program).
// Computed anew at each call, so tests can point it elsewhere; callable on any thread.
QString ffmpegExecutable();

} // namespace tesk::platform

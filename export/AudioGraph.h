#pragma once

#include <QStringList>

namespace tesk {

struct Project;

// The sound half of an ffmpeg command: input arguments and filter-graph lines whose last
// line ends in the pad "[aout]" (48 kHz stereo planar float, the whole timeline).
struct AudioGraph {
    // False when nothing on the timeline can sound; both lists are then empty.
    bool audible = false;
    // Ten arguments per input: "-threads" "2" "-ss" start "-t" duration
    // "-protocol_whitelist" "file" "-i" absolute path.
    QStringList inputs;
    QStringList filters;
};

// The timeline's mix. `reuseMainInputs`: the caller gave the main clips as its inputs 0..n-1
// (sequential layout only). `firstInput`: the index of the graph's first own input in
// positioned layout. Reads only `project` and asks the file system which sources exist, so
// it may run on any thread.
AudioGraph buildAudioGraph(const Project& project, bool reuseMainInputs, int firstInput);

} // namespace tesk

#pragma once

#include "media/audio/AudioGraphSource.h"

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
    // Only the span asked for is sounded (positioned layout); see AudioMixGraph.
    bool windowed = false;
};

// The timeline's mix. `reuseMainInputs`: the caller gave the main clips as its inputs 0..n-1
// (sequential layout only). `firstInput`: the index of the graph's first own input (the
// caller's inputs come before it). Reads only `project` and asks the file system which sources exist, so
// it may run on any thread.
AudioGraph buildAudioGraph(const Project& project, bool reuseMainInputs, int firstInput);

// How loud one clip's chain can be over its stretch of the mix: its gain on a full-scale source,
// or no bound (a negative gain) where effects or a speed change may raise its level.
struct ChainLevel {
    qint64 startMs = 0;
    qint64 endMs = 0;
    double gain = 1;
};

// Where the mix's limiter may change a sample: the stretches of [0, lengthMs) where the chains
// sounding together can pass its limit, widened by its look-ahead and release, merged. Elsewhere
// the mix is the plain sum, sample for sample what the limiter would give there.
QList<AudioSpan> limiterSpans(const QList<ChainLevel>& chains, qint64 lengthMs);

// How the positioned mix lays out its streams. PerLane (what the exports and the preview use):
// the clips of each lane that follow each other make one stream with silence between them, so
// the mix sums one stream per lane; a clip overlapping the one before it on its lane, or ringing
// on past its end, keeps a stream of its own. PerClip: every clip its own stream delayed into
// place from time 0, the plain layout the lane layout matches sample for sample.
enum class MixStreams { PerLane, PerClip };

// The mix of one span of the timeline for the timeline's sound: in positioned layout only the
// clips that sound in it are decoded, each from its own start so that its filters see what they
// see in the whole mix; other layouts give the whole timeline.
AudioGraph buildAudioGraph(const Project& project, AudioSpan span, MixStreams streams = MixStreams::PerLane);

} // namespace tesk

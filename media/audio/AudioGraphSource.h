#pragma once

#include <QStringList>

namespace tesk {

struct Project;

// A stretch of the timeline, [fromMs, toMs); a negative end runs to the timeline's end.
struct AudioSpan {
    qint64 fromMs = 0;
    qint64 toMs = -1;

    bool operator==(const AudioSpan&) const = default;
};

// The ffmpeg half that sounds a project: input arguments and filter lines ending in "[aout]".
struct AudioMixGraph {
    bool audible = false;
    QStringList inputs;
    QStringList filters;
    // The graph sounds just the span asked for, from its start, with the very samples the whole
    // timeline's graph has there; false: it sounds the whole timeline, as its layout cannot be cut.
    bool windowed = false;
};

// Where the timeline mix gets its graph. The export side builds it; the editor hands it in,
// since the mix lies below export. Called on the mix's render thread: must be reentrant.
class AudioGraphSource {
public:
    virtual ~AudioGraphSource() = default;
    virtual AudioMixGraph audioGraph(const Project& project, AudioSpan span) const = 0;
};

} // namespace tesk

#pragma once

#include <QStringList>

namespace tesk {

struct Project;

// The ffmpeg half that sounds a project: input arguments and filter lines ending in "[aout]".
struct AudioMixGraph {
    bool audible = false;
    QStringList inputs;
    QStringList filters;
};

// Where the timeline mix gets its graph. The export side builds it; the editor hands it in,
// since the mix lies below export. Called on the mix's render thread: must be reentrant.
class AudioGraphSource {
public:
    virtual ~AudioGraphSource() = default;
    virtual AudioMixGraph audioGraph(const Project& project) const = 0;
};

} // namespace tesk

#pragma once

#include "media/audio/AudioGraphSource.h"

namespace tesk {

// The timeline mix's graph is the export's audio graph, so playback sounds like the export.
class TimelineAudioGraph : public AudioGraphSource {
public:
    AudioMixGraph audioGraph(const Project& project, AudioSpan span) const override;
};

} // namespace tesk

#pragma once

#include "media/audio/WavRecorder.h"

namespace tesk {

// The sound recording started from the editor.
struct RecordingState {
    WavRecorder recorder;
    bool active = false;
    // The editor closes once the running recording has stopped and been placed.
    bool closeAfter = false;
};

} // namespace tesk

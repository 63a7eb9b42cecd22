#pragma once

namespace tesk {

// What the timeline tools keep between calls.
struct TimelineToolsState {
    // A monitor refresh is scheduled for the next event-loop turn; further
    // visual changes during playback add nothing until it runs.
    bool refreshPending = false;
};

} // namespace tesk

#pragma once

#include "editor/Timeline/ToolModes.h"

#include <QList>

namespace tesk {

// What the timeline tools keep between calls.
struct TimelineToolsState {
    // A monitor refresh is scheduled for the next event-loop turn; further
    // visual changes during playback add nothing until it runs.
    bool refreshPending = false;
    // Pointer snap times, sorted without repeats; built on the first pointer snap, emptied by
    // every change.
    mutable QList<qint64> snapCandidates;
    ToolMode toolMode = ToolMode::Select;
};

} // namespace tesk

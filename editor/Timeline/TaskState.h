#pragma once

namespace tesk {

// What the one progress bar of the editor window follows.
struct TaskState {
    bool busy = false;
    bool recording = false;
    bool copyingMedia = false;
    double copyProgress = 0.0;
    bool exportRunning = false;
    // The running output's own fraction.
    double exportProgress = 0.0;
    bool exportBatch = false;
    int exportFinishedOutputs = 0;
    int exportTotalOutputs = 0;
    // An export started from selected clips shows its progress on the clips.
    bool clipExportActive = false;
    bool mediaProcessAttached = false;
    int importBatchSize = 0;
    int importBatchProbed = 0;
};

// A long task holds the editor, or a timeline export runs.
bool taskActive(const TaskState& state);

// The bar's fraction in [0, 1], or -1 when none can be given.
double taskProgress(const TaskState& state);

} // namespace tesk

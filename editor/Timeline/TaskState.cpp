/*
 * Decides from one TaskState whether the editor is occupied and which fraction its bar shows,
 * keeping nothing between calls.
 */
#include "editor/Timeline/TaskState.h"

#include "export/ExportProgress.h"

namespace tesk {

bool taskActive(const TaskState& state)
{
    return state.busy || state.recording || (state.exportRunning && !state.clipExportActive);
}

double taskProgress(const TaskState& state)
{
    if (state.copyingMedia)
        return state.copyProgress;
    if (state.exportRunning)
        return batchProgress(
            state.exportProgress, state.exportBatch, state.exportFinishedOutputs, state.exportTotalOutputs);
    // The size test also guards the division; 3 probed of 12 gives 0.25.
    if (state.busy && !state.mediaProcessAttached && state.importBatchSize > 0)
        return double(state.importBatchProbed) / state.importBatchSize;
    return -1.0;
}

} // namespace tesk

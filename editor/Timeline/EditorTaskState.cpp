#include "editor/EditorController.h"

#include "editor/Timeline/TaskState.h"

namespace tesk {

TaskState EditorController::currentTaskState() const
{
    TaskState state;
    state.busy = busy;
    state.recording = recording;
    state.copyingMedia = copyingMedia;
    state.copyProgress = copyProgress;
    state.exportRunning = exportJob.running();
    state.exportProgress = exportJob.outputProgress();
    state.exportBatch = exportJob.batchActive();
    state.exportFinishedOutputs = exportJob.finishedOutputs();
    state.exportTotalOutputs = exportJob.totalOutputs();
    state.clipExportActive = exportState.clipExportActive;
    state.mediaProcessAttached = mediaProcess != nullptr;
    state.importBatchSize = int(importBatch.batchAssets.size());
    state.importBatchProbed = importBatch.batchIndex;
    return state;
}

bool EditorController::taskActive() const
{
    return tesk::taskActive(currentTaskState());
}

double EditorController::taskProgress() const
{
    return tesk::taskProgress(currentTaskState());
}

} // namespace tesk

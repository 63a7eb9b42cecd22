/*
 * Gathers the state of recording, media copying, export and import into one TaskState value, from
 * which the free functions work out whether a task is active and how far it is. Both questions go
 * through the same snapshot, so they are answered from the same fields.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/TaskState.h"

namespace tesk {

TaskState EditorController::currentTaskState() const
{
    TaskState state;
    state.busy = m_doc.busy;
    state.recording = m_recording.active;
    state.copyingMedia = m_doc.copyingMedia;
    state.copyProgress = m_doc.copyProgress;
    state.exportRunning = m_exportJob.running();
    state.exportProgress = m_exportJob.outputProgress();
    state.exportBatch = m_exportJob.batchActive();
    state.exportFinishedOutputs = m_exportJob.finishedOutputs();
    state.exportTotalOutputs = m_exportJob.totalOutputs();
    state.clipExportActive = m_exportState.clipExportActive;
    state.mediaProcessAttached = m_importState.mediaProcess != nullptr;
    state.importBatchSize = int(m_importState.batch.batchAssets.size());
    state.importBatchProbed = m_importState.batch.batchIndex;
    return state;
}

bool EditorController::taskActive() const
{
    // The tesk:: prefix is needed: inside the class the plain name finds this method, not the free
    // function.
    return tesk::taskActive(currentTaskState());
}

double EditorController::taskProgress() const
{
    return tesk::taskProgress(currentTaskState());
}

} // namespace tesk

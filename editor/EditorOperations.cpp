/*
 * Runs the life of background work on clips: an operation is prepared and registered, reports
 * progress, and leaves through finishClipOperation, whether it succeeded, failed or was cancelled.
 * While it is registered its clips count as busy, which blocks a second operation on them and
 * edits that would disturb them. Text tracking is kept apart from the registry, so the busy checks
 * and the view for the interface consult both. Each finish queues a pump of the scheduler so that
 * waiting work can start.
 */
#include "editor/EditorController.h"

#include "app/UiLanguage.h"
#include "editor/Operations/OperationTexts.h"
#include "editor/Operations/OperationWorkers.h"

#include <QSet>

namespace tesk {

std::shared_ptr<EditorController::ClipOperation> EditorController::beginClipOperation(
    const QString& clipId, bool music, const QString& kind, const SourceText& name)
{
    // Null tells the caller not to start work: either the clip is already busy or prepare could
    // not build an operation. In both cases nothing is registered and no signal is sent.
    if (clipBusy(clipId))
        return nullptr;
    std::shared_ptr<ClipOperation> op
        = ClipOperationRegistry::prepare(m_doc.project, m_doc.path, clipId, music, kind, name);
    if (!op)
        return nullptr;
    m_operations.registry.add(op);
    emit clipOperationsChanged();
    emit selectionChanged();
    emit historyChanged();
    return op;
}

void EditorController::updateClipOperation(
    const std::shared_ptr<ClipOperation>& op, const QString& stage, double progress)
{
    if (m_operations.registry.update(op, stage, progress))
        emit clipOperationsChanged();
}

void EditorController::finishClipOperation(
    const std::shared_ptr<ClipOperation>& op, const SourceText& message, bool keepOutputs)
{
    // A late or repeated finish for an operation that has already left the registry ends here.
    if (!m_operations.registry.registered(op))
        return;

    releaseOperationThread(*op);
    m_peopleWorkers.release(op);

    // Ending a subtitle task may itself finish this operation.
    cancelSubtitleForOperation(op);
    // Tested again because the subtitle cancel above can re-enter this method for the same
    // operation. Whichever call removes it carries out the cleanup and sends the signals, so they
    // happen once.
    if (!m_operations.registry.remove(op))
        return;

    stopOperationWorkers(*op, this);
    // A job that tells where it left its file passes `keepOutputs`; the message is only shown.
    if (!keepOutputs)
        removeOperationOutputs(*op);
    // An empty message, as passed on completion and on cancel, records no failure for the clip.
    if (!message.isEmpty())
        m_operations.registry.noteFailure(*op, message);

    emit clipOperationsChanged();
    emit selectionChanged();
    emit historyChanged();
    if (op->kind == QLatin1String("vocals") || op->kind == QLatin1String("instrumental"))
        emit taskChanged();
    // The next waiting job starts after this call stack has unwound, never inside a job's finish.
    QTimer::singleShot(0, this, [this] { pumpSeparationQueue(); });
}

void EditorController::completeClipOperation(const std::shared_ptr<ClipOperation>& op, bool keepOutputs)
{
    if (!m_operations.registry.registered(op))
        return;
    // The name is copied before the operation is torn down, as the completion message still needs
    // it.
    const SourceText name = op->name;
    finishClipOperation(op, {}, keepOutputs);
    emit taskCompleted(SourceText(QStringLiteral("%1完成"), {name}).shown());
}

bool EditorController::clipBusy(const QString& id) const
{
    return m_text.tracking.busy(id) || m_operations.registry.busy(m_doc.project.timelineId, id);
}

bool EditorController::selectionBusy() const
{
    for (const QString& id : m_selection.lists.texts) {
        if (clipBusy(id))
            return true;
    }
    const QSet<QString> ids = selectedClipIds(m_doc.project, m_selection.lists.clips, m_selection.lists.audio);
    return std::any_of(ids.cbegin(), ids.cend(), [this](const QString& id) { return clipBusy(id); });
}

bool EditorController::preservesBusyClips(const Project& candidate, const QString& exemptKey) const
{
    // The exemption reaches the registry alone; clips held by text tracking stay protected
    // whatever key is passed.
    return m_text.tracking.preserves(m_doc.project, candidate) && m_operations.registry.preserves(candidate, exemptKey);
}

QVariantMap EditorController::clipOperations() const
{
    QVariantMap view = m_text.tracking.view();
    m_operations.registry.addView(&view, m_doc.project.timelineId);
    return shownOperations(std::move(view));
}

// ---- Scheduler ----

void EditorController::pumpSeparationQueue()
{
    OperationScheduler::Context context;
    context.timelineId = m_doc.project.timelineId;
    context.peopleJob = m_peopleWorkers.job(false);
    context.portraitJob = m_peopleWorkers.job(true);
    context.startSeparation
        = [this](const std::shared_ptr<ClipOperation>& op) { m_speechServices.startSeparation(op); };
    // A false result ends the polling. True schedules one more pump after kBeatApplyPollMs, and
    // the scheduler is told that the wait has elapsed before it is pumped again.
    if (!m_operations.scheduler.pump(m_operations.registry, context))
        return;
    QTimer::singleShot(OperationScheduler::kBeatApplyPollMs, this, [this] {
        m_operations.scheduler.beatApplyPollElapsed();
        pumpSeparationQueue();
    });
}

void EditorController::cancelClipOperations()
{
    cancelTextTracking();
    cancelAllSubtitles();
    if (m_exportState.clipExportActive && m_exportJob.running())
        m_exportJob.cancel();
    // Works on a list of its own because finishClipOperation removes entries from the registry
    // during the loop. The shared pointers also keep each operation alive until its turn.
    const QList<std::shared_ptr<ClipOperation>> all = m_operations.registry.values();
    // keepOutputs is false here, so files a cancelled operation has produced are removed.
    for (const std::shared_ptr<ClipOperation>& op : all)
        finishClipOperation(op, {}, false);
    m_operations.registry.clearFailures();
    emit clipOperationsChanged();
}

void EditorController::cancelSelectedOperations()
{
    // cancelTextTracking takes no ids, so it is called only if the selected texts include one
    // being tracked.
    if (m_text.tracking.selectedIn(m_selection.lists.texts))
        cancelTextTracking();

    // Limits the cancel to selected clips on the current timeline; operations on another timeline
    // keep running, and their failure notes stay.
    const QSet<QString> ids = selectedClipIds(m_doc.project, m_selection.lists.clips, m_selection.lists.audio);
    for (const std::shared_ptr<ClipOperation>& op : m_operations.registry.ofClips(m_doc.project.timelineId, ids)) {
        // A running export ends its own operations through its cancel handling.
        if (op->kind == QLatin1String("export") && m_exportJob.running())
            m_exportJob.cancel();
        else
            finishClipOperation(op, {}, false);
    }
    m_operations.registry.clearFailures(m_doc.project.timelineId, ids);
    emit clipOperationsChanged();
}

} // namespace tesk

/*
 * Takes edits into the open project and moves it back and forth through snapshots. commit tests a
 * candidate project, records the current state where asked, and then swaps the candidate in. undo,
 * redo and agentRestore all end in restoreHistory, which replaces the project, selection and
 * playhead together. A snapshot reads m_doc.project, m_selection and the transport as they stand,
 * so it has to be captured before the project is replaced.
 */
#include "editor/EditorController.h"
#include "editor/History/HistorySelection.h"
#include "model/ProjectFile.h"
#include "model/ProjectValidAfter.h"

#include <QDir>
#include <QFileInfo>

namespace tesk {

EditorController::HistoryEntry EditorController::captureHistory() const
{
    return historyEntry(m_doc.project, {m_selection.lists, m_selection.focus, m_transport.playhead()});
}

void EditorController::pushHistory(const HistoryEntry& entry)
{
    m_doc.history.push(entry);
}

void EditorController::remember()
{
    // Stopping comes first so that the entry stores the playhead as it stands once playback has
    // ended.
    stopPlayback();
    pushHistory(captureHistory());
}

// Returns false with the project, selection and history untouched when the candidate is refused. A
// candidate that is invalid or disturbs a busy clip is refused without a message; one that is too
// large also emits error.
bool EditorController::commit(Project candidate, const QString& status, const EditCommit& how)
{
    if (!validAfter(candidate, m_doc.project, m_doc.speedMaps) || !preservesBusyClips(candidate, {}))
        return false;
    if (const QString refusal = unsavableEdit(candidate); !refusal.isEmpty()) {
        emit error(refusal);
        return false;
    }
    // When recorded is false nothing is pushed here, so the edit gets no undo point of its own
    // from this call. KeepPlaying pushes directly because remember would stop playback.
    if (!how.recorded) {
        if (how.playback == EditCommit::Playback::Stop)
            stopPlayback();
    } else if (how.gesture) {
        rememberTransformChange();
    } else if (how.playback == EditCommit::Playback::KeepPlaying) {
        pushHistory(captureHistory());
    } else {
        remember();
    }
    // The undo point above must be taken before this move; captured afterwards, it would hold the
    // edited project and undo would change nothing.
    m_doc.project = std::move(candidate);
    // The callback runs between the swap and the refresh: it can select items that exist only in
    // the new project, and restoreSelection then works from the focus it leaves.
    if (how.select)
        how.select();
    switch (how.refresh) {
    case EditCommit::Refresh::Playhead:
        refreshPlayhead();
        break;
    case EditCommit::Refresh::Selection:
        restoreSelection();
        break;
    case EditCommit::Refresh::Nothing:
        break;
    }
    if (how.announce == EditCommit::Announce::Caller)
        return true;
    if (how.announce == EditCommit::Announce::Settings) {
        emit timelineSettingsChanged();
        emit historyChanged();
    } else if (status.isEmpty()) {
        emit changed();
    } else {
        setStatus(status);
    }
    return true;
}

// An empty result means the edit may go ahead. Over the limit, what counts is growth: if the limit
// is 8 MB, a 9 MB project may become 8.5 MB or stay at 9 MB, but may not become 9.1 MB.
QString EditorController::unsavableEdit(const Project& candidate)
{
    const QDir folder(QFileInfo(m_doc.path).absolutePath());
    if (m_doc.fileSize.fitsWithin(candidate, folder, kMaxProjectFileBytes))
        return {};
    // A project already past the limit (made so before this check) may still shrink.
    if (m_doc.fileSize.bytes(candidate, folder) <= m_doc.fileSize.bytes(m_doc.project, folder))
        return {};
    return QStringLiteral("这项修改会使工程数据超过 8 MB 而无法保存，已取消。");
}

bool EditorController::canUndo() const
{
    if (m_recording.active || m_doc.busy || m_doc.history.undoStack().isEmpty())
        return false;
    // A step is also unavailable while landing on its snapshot would disturb a clip that an
    // operation is working on.
    return preservesBusyClips(m_doc.history.undoStack().last().project, {});
}

bool EditorController::canRedo() const
{
    if (m_recording.active || m_doc.busy || m_doc.history.redoStack().isEmpty())
        return false;
    return preservesBusyClips(m_doc.history.redoStack().last().project, {});
}

void EditorController::undo()
{
    if (!canUndo())
        return;
    stopPlayback();
    m_audioPreview.invalidate();
    if (const std::optional<HistoryEntry> entry = m_doc.history.undo(captureHistory())) {
        // The step says what it did; the message of the edit it took back no longer holds.
        m_statusSource = QStringLiteral("已撤销");
        // restoreHistory emits changed, so the status text is assigned directly beforehand;
        // setStatus would emit the signal a second time.
        restoreHistory(*entry);
        m_visualLooks.steppedTo = m_doc.project;
    }
}

void EditorController::redo()
{
    if (!canRedo())
        return;
    stopPlayback();
    m_audioPreview.invalidate();
    if (const std::optional<HistoryEntry> entry = m_doc.history.redo(captureHistory())) {
        // The step says what it did; the message of the edit it took back no longer holds.
        m_statusSource = QStringLiteral("已重做");
        restoreHistory(*entry);
        m_visualLooks.steppedTo = m_doc.project;
    }
}

namespace {

// The editor's undo point as the agent holds it.
struct AgentHistoryPoint : AgentUndoPoint {
    explicit AgentHistoryPoint(HistoryEntry captured)
        : entry(std::move(captured))
    {
    }
    const Project& project() const override { return entry.project; }
    HistoryEntry entry;
};

} // namespace

std::shared_ptr<const AgentUndoPoint> EditorController::agentUndoPoint() const
{
    return std::make_shared<AgentHistoryPoint>(captureHistory());
}

void EditorController::agentRestore(const AgentUndoPoint& point)
{
    // Only points this editor made reach here; the restore is one step the user can undo.
    const auto* held = dynamic_cast<const AgentHistoryPoint*>(&point);
    // A point of another type makes the cast yield null, and the call then does nothing.
    if (held == nullptr)
        return;
    m_audioPreview.invalidate();
    remember();
    restoreHistory(held->entry);
}

void EditorController::restoreHistory(const HistoryEntry& entry)
{
    // Compared before the project is replaced; afterwards the two ids would be equal and
    // projectEntered would never be emitted.
    const bool sameTimeline = entry.project.timelineId == m_doc.project.timelineId;

    endAssetPreview();
    endClipTransform();

    // The selection and playhead are worked out against the entry's own project and time limit,
    // since the outgoing project may have other clips and another length.
    const HistorySelection restored = selectionOfEntry(entry, limitOf(entry.project));
    m_doc.project = entry.project;
    m_text.liveTextEdit = false;
    m_transport.setPlayhead(restored.playhead);
    m_selection = {restored.lists, restored.focus};

    refreshPlayhead();

    emit changed();
    emit selectionChanged();
    emit playheadChanged();
    if (!sameTimeline)
        emit projectEntered();
}

} // namespace tesk

#include "editor/EditorController.h"

#include <algorithm>

namespace tesk {

namespace {

// Ascending indices of the records whose id is listed.
template <typename Record> QList<int> indicesOf(const QList<Record>& records, const QStringList& ids)
{
    QList<int> indices;
    for (int i = 0; i < records.size(); ++i) {
        if (ids.contains(records.at(i).id))
            indices.append(i);
    }
    return indices;
}

} // namespace

EditorController::HistoryEntry EditorController::captureHistory() const
{
    HistoryEntry entry;
    entry.project = m_project;
    entry.playhead = m_timelinePosition;
    entry.textIds = m_selectedTextIds;
    if (m_selectedClip >= 0 && m_selectedClip < m_project.clips.size())
        entry.clipId = m_project.clips.at(m_selectedClip).id;
    for (int index : m_selectedClipIndices) {
        if (index >= 0 && index < m_project.clips.size())
            entry.clipIds.append(m_project.clips.at(index).id);
    }
    for (int index : m_selectedAudioIndices) {
        if (index >= 0 && index < m_project.music.size())
            entry.musicIds.append(m_project.music.at(index).id);
    }
    if (m_selectedAsset >= 0 && m_selectedAsset < m_project.assets.size())
        entry.assetId = m_project.assets.at(m_selectedAsset).id;
    return entry;
}

void EditorController::pushHistory(const HistoryEntry& entry)
{
    m_undoStack.append(entry);
    if (m_undoStack.size() > kHistoryLimit)
        m_undoStack.removeFirst();
    m_redoStack.clear();
}

void EditorController::remember()
{
    stopPlayback();
    pushHistory(captureHistory());
}

bool EditorController::canUndo() const
{
    if (m_recording || m_busy || m_undoStack.isEmpty())
        return false;
    return preservesBusyClips(m_undoStack.last().project, {});
}

bool EditorController::canRedo() const
{
    if (m_recording || m_busy || m_redoStack.isEmpty())
        return false;
    return preservesBusyClips(m_redoStack.last().project, {});
}

void EditorController::undo()
{
    if (!canUndo())
        return;
    stopPlayback();
    m_audioPreview.invalidate();
    m_redoStack.append(captureHistory());
    const HistoryEntry entry = m_undoStack.takeLast();
    restoreHistory(entry);
}

void EditorController::redo()
{
    if (!canRedo())
        return;
    stopPlayback();
    m_audioPreview.invalidate();
    m_undoStack.append(captureHistory());
    const HistoryEntry entry = m_redoStack.takeLast();
    restoreHistory(entry);
}

void EditorController::restoreHistory(const HistoryEntry& entry)
{
    const bool sameTimeline = entry.project.timelineId == m_project.timelineId;

    endAssetPreview();
    endClipTransform();

    m_project = entry.project;
    m_selectedTextIds = entry.textIds;
    m_textDragActive = false;

    m_timelinePosition = std::min(std::max<qint64>(entry.playhead, 0), limitOf(m_project));

    m_selectedClipIndices = indicesOf(m_project.clips, entry.clipIds);
    m_selectedAudioIndices = indicesOf(m_project.music, entry.musicIds);

    if (!m_selectedClipIndices.isEmpty()) {
        m_inspectedClip = m_selectedClipIndices.first();
        m_selectedClip = m_inspectedClip;
    } else {
        m_inspectedClip = -1;
        m_selectedClip = -1;
        if (m_selectedTextIds.isEmpty() && !entry.clipId.isEmpty()) {
            for (int i = 0; i < m_project.clips.size(); ++i) {
                if (m_project.clips.at(i).id == entry.clipId) {
                    m_selectedClip = i;
                    break;
                }
            }
        }
    }

    m_selectedMusic
        = m_selectedClipIndices.isEmpty() && !m_selectedAudioIndices.isEmpty() ? m_selectedAudioIndices.first() : -1;
    m_selectedAsset = entry.assetId.isEmpty() ? -1 : assetIndex(entry.assetId);

    refreshPlayhead();

    emit changed();
    emit selectionChanged();
    emit playheadChanged();
    if (!sameTimeline)
        emit projectEntered();
}

} // namespace tesk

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
    entry.project = project;
    entry.playhead = timelinePosition;
    entry.textIds = selectedTextIds;
    if (selectedClip >= 0 && selectedClip < project.clips.size())
        entry.clipId = project.clips.at(selectedClip).id;
    for (int index : selectedClipIndices) {
        if (index >= 0 && index < project.clips.size())
            entry.clipIds.append(project.clips.at(index).id);
    }
    for (int index : selectedAudioIndices) {
        if (index >= 0 && index < project.music.size())
            entry.musicIds.append(project.music.at(index).id);
    }
    if (selectedAsset >= 0 && selectedAsset < project.assets.size())
        entry.assetId = project.assets.at(selectedAsset).id;
    return entry;
}

void EditorController::pushHistory(const HistoryEntry& entry)
{
    undoStack.append(entry);
    if (undoStack.size() > kHistoryLimit)
        undoStack.removeFirst();
    redoStack.clear();
}

void EditorController::remember()
{
    stopPlayback();
    pushHistory(captureHistory());
}

bool EditorController::canUndo() const
{
    if (recording || busy || undoStack.isEmpty())
        return false;
    return preservesBusyClips(undoStack.last().project, {});
}

bool EditorController::canRedo() const
{
    if (recording || busy || redoStack.isEmpty())
        return false;
    return preservesBusyClips(redoStack.last().project, {});
}

void EditorController::undo()
{
    if (!canUndo())
        return;
    stopPlayback();
    audioPreview.invalidate();
    redoStack.append(captureHistory());
    const HistoryEntry entry = undoStack.takeLast();
    restoreHistory(entry);
}

void EditorController::redo()
{
    if (!canRedo())
        return;
    stopPlayback();
    audioPreview.invalidate();
    undoStack.append(captureHistory());
    const HistoryEntry entry = redoStack.takeLast();
    restoreHistory(entry);
}

void EditorController::restoreHistory(const HistoryEntry& entry)
{
    const bool sameTimeline = entry.project.timelineId == project.timelineId;

    endAssetPreview();
    endClipTransform();

    project = entry.project;
    selectedTextIds = entry.textIds;
    textDragActive = false;

    timelinePosition = std::min(std::max<qint64>(entry.playhead, 0), limitOf(project));

    selectedClipIndices = indicesOf(project.clips, entry.clipIds);
    selectedAudioIndices = indicesOf(project.music, entry.musicIds);

    if (!selectedClipIndices.isEmpty()) {
        inspectedClip = selectedClipIndices.first();
        selectedClip = inspectedClip;
    } else {
        inspectedClip = -1;
        selectedClip = -1;
        if (selectedTextIds.isEmpty() && !entry.clipId.isEmpty()) {
            for (int i = 0; i < project.clips.size(); ++i) {
                if (project.clips.at(i).id == entry.clipId) {
                    selectedClip = i;
                    break;
                }
            }
        }
    }

    selectedMusic
        = selectedClipIndices.isEmpty() && !selectedAudioIndices.isEmpty() ? selectedAudioIndices.first() : -1;
    selectedAsset = entry.assetId.isEmpty() ? -1 : assetIndex(entry.assetId);

    refreshPlayhead();

    emit changed();
    emit selectionChanged();
    emit playheadChanged();
    if (!sameTimeline)
        emit projectEntered();
}

} // namespace tesk

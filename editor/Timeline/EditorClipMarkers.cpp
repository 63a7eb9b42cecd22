#include "editor/EditorController.h"

#include "editor/Timeline/ClipMarkers.h"

namespace tesk {

bool EditorController::editClipMarker(const QString& id, const QString& action, qlonglong offset, qlonglong target)
{
    if (busy || !editing || clipBusy(id))
        return false;
    Project candidate = project;
    if (!editClipMarkerIn(candidate, id, action, offset, target))
        return false;
    // Marker edits let playback go on.
    pushHistory(captureHistory());
    project = candidate;
    emit changed();
    return true;
}

bool EditorController::editClipMarker(const QString& id, const QString& action, qlonglong offset)
{
    return editClipMarker(id, action, offset, 0);
}

bool EditorController::editClipMarker(const QString& id, const QString& action)
{
    return editClipMarker(id, action, 0, 0);
}

bool EditorController::markSelectedClips(qint64 time)
{
    Project candidate = project;
    if (!markSelectedIn(candidate, {selectedClipIndices, selectedAudioIndices, selectedTextIds}, time,
            [this](const QString& id) { return clipBusy(id); }))
        return false;
    pushHistory(captureHistory());
    project = candidate;
    emit changed();
    return true;
}

} // namespace tesk

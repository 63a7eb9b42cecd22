#include "editor/EditorController.h"

#include "editor/Timeline/ClipMarkers.h"

namespace tesk {

bool EditorController::editClipMarker(const QString& id, const QString& action, qlonglong offset, qlonglong target)
{
    if (m_doc.busy || !m_doc.editing || clipBusy(id))
        return false;
    Project candidate = m_doc.project;
    if (!editClipMarkerIn(candidate, id, action, offset, target))
        return false;
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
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
    Project candidate = m_doc.project;
    if (!markSelectedIn(candidate, m_selection.lists, time, [this](const QString& id) { return clipBusy(id); }))
        return false;
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

} // namespace tesk

/*
 * Reads and edits the timeline's marker times. Each edit takes the same path: it is refused while
 * the document is busy or not being edited, it changes a copy of the project, and it hands that
 * copy to commit with the besidePlayback options. The stored project is not written here, so an
 * edit refused halfway leaves nothing to undo.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/TimelineMarkers.h"

namespace tesk {

QVariantList EditorController::markers() const
{
    QVariantList times;
    times.reserve(m_doc.project.markers.size());
    for (qint64 time : m_doc.project.markers)
        times.append(qlonglong(time));
    return times;
}

QAbstractListModel* EditorController::markerRows()
{
    return &m_lists.markers;
}

bool EditorController::removeMarker(qlonglong time)
{
    // Without the contains test, a time that holds no marker would commit an unchanged copy.
    if (m_doc.busy || !m_doc.editing || !m_doc.project.markers.contains(time))
        return false;
    Project candidate = m_doc.project;
    removeMarkerTimes(candidate.markers, time);
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::removeAllMarkers()
{
    if (m_doc.busy || !m_doc.editing || m_doc.project.markers.isEmpty())
        return false;
    Project candidate = m_doc.project;
    // Null, not emptied: see releaseIfEmpty.
    candidate.markers = QList<qint64>();
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::moveMarker(qlonglong from, qlonglong to)
{
    if (m_doc.busy || !m_doc.editing)
        return false;
    Project candidate = m_doc.project;
    // moveMarkerTime gets the timeline limit and judges the move; when it answers false the copy
    // is dropped uncommitted.
    if (!moveMarkerTime(candidate.markers, from, to, timelineLimit()))
        return false;
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

QString EditorController::markerDescription(qlonglong time) const
{
    return markerDescriptionAt(m_doc.project, time);
}

} // namespace tesk

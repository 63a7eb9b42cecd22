#include "editor/EditorController.h"

#include "editor/Timeline/TimelineMarkers.h"

namespace tesk {

QVariantList EditorController::markers() const
{
    QVariantList times;
    times.reserve(m_project.markers.size());
    for (qint64 time : m_project.markers)
        times.append(qlonglong(time));
    return times;
}

bool EditorController::removeMarker(qlonglong time)
{
    if (m_busy || !m_editing || !m_project.markers.contains(time))
        return false;
    // Marker edits let playback go on.
    pushHistory(captureHistory());
    removeMarkerTimes(m_project.markers, time);
    emit changed();
    return true;
}

bool EditorController::removeAllMarkers()
{
    if (m_busy || !m_editing || m_project.markers.isEmpty())
        return false;
    pushHistory(captureHistory());
    // Null, not emptied: see releaseIfEmpty.
    m_project.markers = QList<qint64>();
    emit changed();
    return true;
}

bool EditorController::moveMarker(qlonglong from, qlonglong to)
{
    if (m_busy || !m_editing)
        return false;
    QList<qint64> moved = m_project.markers;
    if (!moveMarkerTime(moved, from, to, timelineLimit()))
        return false;
    pushHistory(captureHistory());
    m_project.markers = moved;
    emit changed();
    return true;
}

QString EditorController::markerDescription(qlonglong time) const
{
    return markerDescriptionAt(m_project, time);
}

} // namespace tesk

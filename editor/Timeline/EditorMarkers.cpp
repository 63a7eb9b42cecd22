#include "editor/EditorController.h"

#include "editor/Timeline/TimelineMarkers.h"

namespace tesk {

QVariantList EditorController::markers() const
{
    QVariantList times;
    times.reserve(project.markers.size());
    for (qint64 time : project.markers)
        times.append(qlonglong(time));
    return times;
}

bool EditorController::removeMarker(qlonglong time)
{
    if (busy || !editing || !project.markers.contains(time))
        return false;
    // Marker edits let playback go on.
    pushHistory(captureHistory());
    removeMarkerTimes(project.markers, time);
    emit changed();
    return true;
}

bool EditorController::removeAllMarkers()
{
    if (busy || !editing || project.markers.isEmpty())
        return false;
    pushHistory(captureHistory());
    // Null, not emptied: see releaseIfEmpty.
    project.markers = QList<qint64>();
    emit changed();
    return true;
}

bool EditorController::moveMarker(qlonglong from, qlonglong to)
{
    if (busy || !editing)
        return false;
    QList<qint64> moved = project.markers;
    if (!moveMarkerTime(moved, from, to, timelineLimit()))
        return false;
    pushHistory(captureHistory());
    project.markers = moved;
    emit changed();
    return true;
}

QString EditorController::markerDescription(qlonglong time) const
{
    return markerDescriptionAt(project, time);
}

} // namespace tesk

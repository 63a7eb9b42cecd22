#pragma once

#include "model/Project.h"

#include <QList>
#include <QString>

namespace tesk {

// An emptied list becomes a null one again: Qt 6.4 compares an emptied list
// with a null one by handing memcmp a null pointer, which the sanitizer rejects.
inline void releaseIfEmpty(QList<qint64>& markers)
{
    if (markers.isEmpty())
        markers = QList<qint64>();
}

// Removes every marker at `time`; false when there is none.
bool removeMarkerTimes(QList<qint64>& markers, qint64 time);

// Moves the markers at `from` to `to`, keeping the list ascending. Refused
// (false, unchanged) when nothing is at `from`, the time stays, `to` lies
// outside [0, limit] or another marker already sits at `to`.
bool moveMarkerTime(QList<qint64>& markers, qint64 from, qint64 to, qint64 limit);

// The names of the media under `time`, main clips first, then audio clips,
// joined by "、"; empty when no clip covers it. A clip's end is not in it.
QString markerDescriptionAt(const Project& project, qint64 time);

} // namespace tesk

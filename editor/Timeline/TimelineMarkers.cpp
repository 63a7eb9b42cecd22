/*
 * Edits marker time lists in place and names the media lying under a given time.
 */
#include "editor/Timeline/TimelineMarkers.h"

#include "model/ProjectTime.h"

#include <QFileInfo>
#include <algorithm>

namespace tesk {

namespace {

// The library's name for the media, else its file name.
QString displayName(const Project& project, const Asset& asset)
{
    const QJsonValue name = project.library.value(asset.id).toObject().value(QStringLiteral("name"));
    return name.isString() ? name.toString() : QFileInfo(asset.path).fileName();
}

bool covers(qint64 start, qint64 length, qint64 time)
{
    // The range is half-open: a clip at 1000 with length 500 covers 1000 to 1499, so at a cut only
    // the later clip counts.
    return start <= time && time < addTime(start, length);
}

} // namespace

bool removeMarkerTimes(QList<qint64>& markers, qint64 time)
{
    const bool removed = markers.removeAll(time) > 0;
    releaseIfEmpty(markers);
    return removed;
}

bool moveMarkerTime(QList<qint64>& markers, qint64 from, qint64 to, qint64 limit)
{
    if (markers.isEmpty() || !markers.contains(from) || from == to || to < 0 || to > limit || markers.contains(to))
        return false;
    // Several markers at `from` become a single one at `to`. The list cannot end up empty here, so
    // releaseIfEmpty is not needed.
    markers.removeAll(from);
    markers.append(to);
    std::sort(markers.begin(), markers.end());
    return true;
}

QString markerDescriptionAt(const Project& project, qint64 time)
{
    QStringList names;
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const Asset* asset = project.asset(clip.assetId);
        // A clip whose asset is unknown is left out. Media used by two clips under `time` is named
        // twice.
        if (asset && covers(project.startOf(i), clip.length(), time))
            names.append(displayName(project, *asset));
    }
    for (const MusicClip& clip : project.music) {
        const Asset* asset = project.asset(clip.assetId);
        if (asset && covers(clip.startMs, clip.length(), time))
            names.append(displayName(project, *asset));
    }
    return names.join(QChar(0x3001));
}

} // namespace tesk

/*
 * Carries out small timeline edits. Transforms and marker lists are changed in place, while a
 * switch is flipped on a copy that goes back with flags telling what else changed.
 */
#include "editor/Timeline/TimelineActions.h"

#include "editor/Timeline/MainMagnet.h"
#include "editor/Timeline/TimelineMarkers.h"

#include <algorithm>
#include <cmath>

namespace tesk {

double quarterTurn(double rotation)
{
    // 270 gives 0 and 45 gives 135; a negative sum stays negative, so -180 gives -90.
    return std::fmod(rotation + 90.0, 360.0);
}

void mirrorOrRotate(Project* project, const QList<int>& clips, bool rotate)
{
    for (int index : clips) {
        // Indices outside the clip list are skipped. An index listed twice is applied twice, so
        // its mirror flag ends where it began.
        if (index < 0 || index >= project->clips.size())
            continue;
        ClipTransform& transform = project->clips[index].transform;
        if (rotate)
            transform.rotation = quarterTurn(transform.rotation);
        else
            transform.mirror = !transform.mirror;
    }
}

bool toggleTimelineMarker(QList<qint64>& markers, qint64 time)
{
    // Removal is tried before the limit is checked, so a full list can still lose a marker.
    if (removeMarkerTimes(markers, time))
        return true;
    if (markers.size() >= kMaxTimelineMarkers)
        return false;
    markers.append(time);
    std::sort(markers.begin(), markers.end());
    return true;
}

bool timelineSwitch(const QString& verb)
{
    return verb == QLatin1String("mainMagnet") || verb == QLatin1String("autoSnap") || verb == QLatin1String("linkage")
        || verb == QLatin1String("previewAxis");
}

SwitchToggle toggledSwitch(const Project& current, const QString& verb)
{
    SwitchToggle toggle{current, false, false};
    Project& candidate = toggle.candidate;
    if (verb == QLatin1String("mainMagnet")) {
        candidate.mainMagnet = !candidate.mainMagnet;
        toggle.packingRefused = !packMainTrack(&candidate);
    } else if (verb == QLatin1String("autoSnap")) {
        candidate.autoSnap = !candidate.autoSnap;
    } else if (verb == QLatin1String("linkage")) {
        candidate.linkage = !candidate.linkage;
    } else if (verb == QLatin1String("previewAxis")) {
        candidate.previewAxis = !candidate.previewAxis;
    }
    // The copy is compared with the untouched input, so an unknown verb, which changes nothing,
    // reports no move.
    toggle.moved = candidate.clips != current.clips || candidate.music != current.music
        || candidate.positioned != current.positioned;
    return toggle;
}

QVariantMap timelineSettingsOf(const Project& project)
{
    return {
        {QStringLiteral("mainMagnet"), project.mainMagnet},
        {QStringLiteral("autoSnap"), project.autoSnap},
        {QStringLiteral("linkage"), project.linkage},
        {QStringLiteral("previewAxis"), project.previewAxis},
        {QStringLiteral("previewAxisAudio"), project.previewAxisAudio},
    };
}

} // namespace tesk

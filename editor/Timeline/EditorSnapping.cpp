#include "editor/EditorController.h"

#include "editor/Timeline/Snapping.h"

namespace tesk {

qlonglong EditorController::snapTimelinePosition(qlonglong time, double pixelsPerSecond, bool moving) const
{
    return snapTimelineTime(project, timelinePosition, {selectedClipIndices, selectedAudioIndices, selectedTextIds},
        time, pixelsPerSecond, moving);
}

qlonglong EditorController::snapPointerPosition(qlonglong time, double scale) const
{
    const qint64 clamped = qBound<qint64>(0, time, timelineLimit());
    if (!project.autoSnap || !(scale > 0))
        return clamped;
    if (snapCandidates.isEmpty())
        snapCandidates = pointerSnapCandidates(project);
    return nearestCandidate(snapCandidates, clamped, snapRadius(scale));
}

QVariantMap EditorController::snapPlacement(const QVariantList& assets, bool moving, qlonglong time, double scale) const
{
    const BlockSnap snap = snapBlock(project, timelinePosition,
        {selectedClipIndices, selectedAudioIndices, selectedTextIds}, assets, moving, time, scale);
    return {{QStringLiteral("start"), qlonglong(snap.start)}, {QStringLiteral("snapped"), snap.snapped},
        {QStringLiteral("guide"), qlonglong(snap.guide)}};
}

} // namespace tesk

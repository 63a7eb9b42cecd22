/*
 * Connects the snapping functions to the controller's project, playhead and selection. Pointer
 * snapping keeps its candidate list between calls, while the other two look at the project anew
 * each time.
 */
#include "editor/EditorController.h"

#include "editor/Timeline/Snapping.h"

namespace tesk {

qlonglong EditorController::snapTimelinePosition(qlonglong time, double pixelsPerSecond, bool moving) const
{
    return snapTimelineTime(m_doc.project, m_transport.playhead(), m_selection.lists, time, pixelsPerSecond, moving);
}

qlonglong EditorController::snapPointerPosition(qlonglong time, double scale) const
{
    const qint64 clamped = qBound<qint64>(0, time, timelineLimit());
    if (!m_doc.project.autoSnap || !(scale > 0))
        return clamped;
    // A built list holds at least time 0, so an empty one can only mean that it has yet to be
    // built.
    if (m_timelineTools.snapCandidates.isEmpty())
        m_timelineTools.snapCandidates = pointerSnapCandidates(m_doc.project);
    return nearestCandidate(m_timelineTools.snapCandidates, clamped, snapRadius(scale));
}

QVariantMap EditorController::snapPlacement(const QVariantList& assets, bool moving, qlonglong time, double scale) const
{
    const BlockSnap snap
        = snapBlock(m_doc.project, m_transport.playhead(), m_selection.lists, assets, moving, time, scale);
    // guide is -1 when nothing was near enough to snap to.
    return {{QStringLiteral("start"), qlonglong(snap.start)}, {QStringLiteral("snapped"), snap.snapped},
        {QStringLiteral("guide"), qlonglong(snap.guide)}};
}

} // namespace tesk

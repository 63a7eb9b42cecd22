#include "editor/EditorController.h"

#include "editor/Timeline/MainMagnet.h"
#include "editor/Timeline/TrackRows.h"

namespace tesk {

void EditorController::applyMainMagnet(Project* target) const
{
    packMainTrack(target);
}

bool EditorController::setMainTrack(const QString& kind, int lane)
{
    if (!m_doc.editing || m_doc.busy || lane < 0)
        return false;
    const QStringList ids = trackRecordIds(m_doc.project, kind, lane);
    // An empty track cannot hold the magnet.
    if (ids.isEmpty())
        return false;
    if (m_doc.project.mainTrack() == qMakePair(kind, lane) && m_doc.project.primaryTrackAnchors == ids)
        return true;
    Project candidate = m_doc.project;
    candidate.primaryTrackAnchors = ids;
    if (kind == QLatin1String("video"))
        candidate.primaryVideoLane = lane;
    // Choosing the main track lets playback go on.
    return commit(std::move(candidate), {}, EditCommit::besidePlayback());
}

bool EditorController::setPrimaryVideoTrack(int lane)
{
    return setMainTrack(QStringLiteral("video"), lane);
}

bool EditorController::timelineClipHit(qlonglong time, bool audio, int lane) const
{
    return rowHoldsClipAt(m_doc.project, time, audio, lane);
}

QVariantList EditorController::timelineTracks() const
{
    return rowsFor(m_doc.project);
}

QVariantList EditorController::liftedMainPreview() const
{
    return liftedMainPositions(m_doc.project, m_selection.lists.clips, m_selection.lists.audio);
}

} // namespace tesk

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
    if (!editing || busy || lane < 0)
        return false;
    const QStringList ids = trackRecordIds(project, kind, lane);
    // An empty track cannot hold the magnet.
    if (ids.isEmpty())
        return false;
    if (project.mainTrack() == qMakePair(kind, lane) && project.primaryTrackAnchors == ids)
        return true;
    // Choosing the main track lets playback go on.
    pushHistory(captureHistory());
    project.primaryTrackAnchors = ids;
    if (kind == QLatin1String("video"))
        project.primaryVideoLane = lane;
    emit changed();
    return true;
}

bool EditorController::setPrimaryVideoTrack(int lane)
{
    return setMainTrack(QStringLiteral("video"), lane);
}

QVariantList EditorController::timelineTracks() const
{
    return rowsFor(project);
}

QVariantList EditorController::liftedMainPreview() const
{
    return liftedMainPositions(project, selectedClipIndices, selectedAudioIndices);
}

} // namespace tesk

/*
 * Compares two projects field by field and returns at the first difference. Plain fields must
 * match exactly, while track order, primary lane and lane states are judged by what the project's
 * queries return, so two stored forms of the same layout are equal. The lane counts have to be
 * compared before the lane states.
 */
#include "model/Project.h"

namespace tesk {

bool Project::operator==(const Project& other) const
{
    if (primaryTrackAnchors != other.primaryTrackAnchors) {
        return false;
    }
    if (library != other.library || name != other.name) {
        return false;
    }
    if (assets != other.assets || clips != other.clips || music != other.music || texts != other.texts) {
        return false;
    }
    // Text track lists compare as stored, so a missing entry differs from a default one.
    if (textTracks != other.textTracks) {
        return false;
    }
    if (originalVolume != other.originalVolume || canvasWidth != other.canvasWidth || canvasHeight != other.canvasHeight
        || canvasFrameRate != other.canvasFrameRate) {
        return false;
    }
    if (timelineId != other.timelineId || timelineName != other.timelineName
        || timelineNameDefault != other.timelineNameDefault || timelinePinned != other.timelinePinned
        || timelineOrdinal != other.timelineOrdinal) {
        return false;
    }
    if (otherTimelines != other.otherTimelines || markers != other.markers) {
        return false;
    }
    if (mainMagnet != other.mainMagnet || autoSnap != other.autoSnap || linkage != other.linkage
        || previewAxis != other.previewAxis || previewAxisAudio != other.previewAxisAudio) {
        return false;
    }
    if (positioned != other.positioned || videoLaneCount != other.videoLaneCount
        || audioLaneCount != other.audioLaneCount) {
        return false;
    }
    // Stored orders and primary lanes count only through what they show.
    if (trackOrder != other.trackOrder && orderedTracks() != other.orderedTracks()) {
        return false;
    }
    // The stored numbers are compared first, which spares both queries when they agree.
    if (primaryVideoLane != other.primaryVideoLane && primaryLane() != other.primaryLane()) {
        return false;
    }
    // A missing lane state and a visible-only one are the same; states beyond
    // the lane counts are ignored.
    for (int lane = 0; lane < videoLaneCount; ++lane) {
        // One loop bound serves both projects because the counts were found equal above.
        if (track(false, lane) != other.track(false, lane)) {
            return false;
        }
    }
    for (int lane = 0; lane < audioLaneCount; ++lane) {
        if (track(true, lane) != other.track(true, lane)) {
            return false;
        }
    }
    return true;
}

} // namespace tesk

/*
 * Finds a lane for a new text clip and builds the clip with its starting values. Choosing the lane
 * can append one to the project, so it has to run on the project that will receive the clip.
 */
#include "editor/Text/TextClipPlacement.h"

#include "editor/Text/TextLanes.h"
#include "model/settings/GraphicStyle.h"

#include <algorithm>

namespace tesk {

bool textLaneFreeAt(const Project& project, int lane, qint64 start)
{
    // A graphic blocks its lane at any time. For a start of 5000 the new clip covers 5000 to 7999,
    // so neighbours ending at 5000 or starting at 8000 do not overlap it.
    return std::none_of(project.texts.cbegin(), project.texts.cend(), [&](const TextClip& clip) {
        return clip.lane == lane
            && (isGraphic(clip)
                || (clip.startMs <= start + kNewTextClipMs - 1 && clip.startMs + clip.durationMs > start));
    });
}

int laneForNewTextClip(Project& target, qint64 start, int lane)
{
    const int lanes = int(target.textTracks.size());
    if (lane >= 0)
        return lane < lanes && !target.textLaneLocked(lane) && textLaneFreeAt(target, lane, start) ? lane : -1;
    for (int candidate = 0; candidate < lanes; ++candidate) {
        if (!target.textLaneLocked(candidate) && textLaneFreeAt(target, candidate, start))
            return candidate;
    }
    // The count was taken before appending, so it is the new lane's index.
    return appendTextLane(target) ? lanes : -1;
}

TextClip newTextClip(const QString& text, qint64 start, int lane)
{
    TextClip clip;
    clip.id = newId();
    clip.text = text;
    clip.startMs = start;
    clip.durationMs = kNewTextClipMs;
    clip.lane = lane;
    clip.enabled = true;
    clip.fontSize = 56;
    return clip;
}

} // namespace tesk

/*
 * Adds, removes and shifts text lanes, moves clips between them, and finds clips by place or id.
 * Clips refer to lanes by index, so a change in the lane list has to be matched in the clips.
 */
#include "editor/Text/TextLanes.h"

#include "editor/Text/TextLists.h"

#include <algorithm>

namespace tesk {

bool appendTextLane(Project& target)
{
    if (target.textTracks.size() >= kMaxTextLanes)
        return false;
    target.textTracks.append(TrackState{});
    return true;
}

bool removeTextLane(Project& target, int lane)
{
    if (lane < 0 || lane >= target.textTracks.size() || target.textLaneLocked(lane))
        return false;
    target.textTracks.removeAt(lane);
    // Runs backwards so that removing a clip does not make the loop skip the next one. After lane
    // 1 is removed, a clip on lane 3 moves to lane 2.
    for (qsizetype i = target.texts.size() - 1; i >= 0; --i) {
        TextClip& clip = target.texts[i];
        if (clip.lane == lane)
            target.texts.removeAt(i);
        else if (clip.lane > lane)
            --clip.lane;
    }
    return true;
}

// Clips are changed as the loop goes, so false can leave some already moved and the project must
// be a copy to discard. Ids that match no clip are ignored.
bool moveTextClips(Project& target, const QStringList& ids, qint64 delta, int lane)
{
    int top = kMaxTextLanes;
    for (const TextClip& clip : std::as_const(target.texts)) {
        if (ids.contains(clip.id))
            top = std::min(top, clip.lane);
    }
    // The moved clips keep their distance in lanes: from lanes 2 and 4 with target 1, the shift is
    // -1 and they land on 1 and 3.
    const int shift = lane - top;
    const auto usable = [&](int at) { return at >= 0 && at < target.textTracks.size() && !target.textLaneLocked(at); };
    for (TextClip& clip : target.texts) {
        if (!ids.contains(clip.id))
            continue;
        if (target.textLaneLocked(clip.lane))
            return false;
        clip.startMs += delta;
        clip.lane += shift;
        if (!usable(clip.lane))
            return false;
    }
    return true;
}

QString textClipIdAt(const Project& project, qint64 time, int lane, qint64 tolerance)
{
    QString nearest;
    qint64 best = tolerance;
    for (const TextClip& clip : project.texts) {
        if (clip.lane != lane)
            continue;
        const qint64 end = clip.startMs + clip.durationMs;
        if (clip.startMs <= time && time < end)
            return clip.id;
        if (tolerance <= 0)
            continue;
        // The last covered millisecond is end - 1, so a clip ending at 3000 is at distance 1 from
        // time 3000.
        const qint64 distance = clip.startMs > time ? clip.startMs - time : time - (end - 1);
        // Accepting equality admits a clip exactly at the tolerance and lets a later one win a
        // tie.
        if (distance <= best) {
            best = distance;
            nearest = clip.id;
        }
    }
    return nearest;
}

QVariantMap selectedTextMap(const Project& project, const QString& id)
{
    for (const TextClip& clip : project.texts) {
        if (clip.id != id)
            continue;
        QVariantMap map = textClipMap(clip);
        map.remove(QStringLiteral("lane"));
        map.remove(QStringLiteral("enabled"));
        map.insert(QStringLiteral("transform"), textTransformMap(clip.transform));
        return map;
    }
    return {};
}

} // namespace tesk

/*
 * Works out which source times a people analysis of a clip covers and which kinds it looks for,
 * without keeping any state.
 */
#include "editor/People/PeopleAnalysis.h"

#include "model/settings/Speed.h"

#include <algorithm>

namespace tesk::vision {

JobTimes jobTimes(const Clip& clip, const Asset& asset, qint64 clipStart, qint64 playhead)
{
    const bool live = liveSpeed(clip.timing);
    // A clip of 1000 to 3000 limits the offset to 0..1999, so the out point itself is never the
    // focus; an empty clip gives 0.
    const qint64 local = std::clamp<qint64>(playhead - clipStart, 0, std::max<qint64>(0, clip.outMs - clip.inMs - 1));
    qint64 source = clip.reversed ? clip.outMs - 1 - local : clip.inMs + local;
    if (live)
        source = speedMediaTime(clip.timing, source);

    JobTimes times;
    const qint64 last = asset.durationMs > 0 ? asset.durationMs - 1 : 0;
    times.focus = source < 0 ? 0 : std::min(source, last);

    qint64 a = clip.inMs;
    qint64 b = clip.outMs - 1;
    if (live) {
        a = speedMediaTime(clip.timing, a);
        b = speedMediaTime(clip.timing, b);
    }
    // The mapped ends are sorted so either order gives a rising range. The + 1 turns the last
    // millisecond into an exclusive end: 1000 and 2999 give 1000 to 3000.
    times.rangeStart = std::min(a, b);
    times.rangeEnd = std::max(a, b) + 1;
    if (asset.durationMs > 0)
        times.rangeEnd = std::min(times.rangeEnd, asset.durationMs);
    return times;
}

QString analysisObjects(const QJsonObject& visual)
{
    const bool faces = visual.value(QStringLiteral("beautyEnabled")).toBool();
    const bool bodies = visual.value(QStringLiteral("bodyEnabled")).toBool();
    if (faces && bodies)
        return QStringLiteral("both");
    return bodies ? QStringLiteral("body") : QStringLiteral("face");
}

} // namespace tesk::vision

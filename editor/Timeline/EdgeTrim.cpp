/*
 * Works out where a dragged clip edge may go, then applies the result. Planning only reads the
 * project: it clamps the edge and derives the new start, length and source range. Applying copies
 * those values onto the records without checking them again, so the plan must come from the same
 * state of the project.
 */
#include "editor/Timeline/EdgeTrim.h"

#include "editor/Timeline/ClipCuts.h"
#include "editor/Timeline/ClipFades.h"
#include "model/ProjectTime.h"
#include "model/settings/Speed.h"

#include <algorithm>

namespace tesk {

namespace {

// Searches from the end so that, among records sharing an id, the plan describes the same one
// whose index apply returns.
template <typename AnyClip> int lastIndexOf(const QList<AnyClip>& clips, const QString& id)
{
    for (int i = int(clips.size()) - 1; i >= 0; --i) {
        if (clips.at(i).id == id)
            return i;
    }
    return -1;
}

template <typename AnyClip>
TrimPlan plan(const Project& project, const QList<AnyClip>& clips, const QString& id, bool audio, bool left,
    qint64 edge, qint64 minLength)
{
    const int index = lastIndexOf(clips, id);
    if (index < 0)
        return {};
    const AnyClip& clip = clips.at(index);
    const Asset* asset = project.asset(clip.assetId);
    if (!asset || project.track(audio, clip.lane).locked)
        return {};

    const qint64 start = clip.startMs;
    const qint64 in = clip.inMs;
    const qint64 out = clip.outMs;
    const qint64 end = addTime(start, subTime(out, in));
    const qint64 limit = speedLimit(clip.timing, asset->durationMs);
    const bool still = !audio && asset->stillImage;

    qint64 lower = 0;
    qint64 upper = 0;
    if (!left) {
        // The right edge can move out until the source runs out. Forwards, start 5000, in 1000 and
        // a limit of 10000 allow 14000; reversed, the in point moves down to 0, so an out point of
        // 4000 allows 9000.
        lower = addTime(start, minLength);
        if (still)
            upper = kMaxProjectTimeMs;
        else
            upper
                = std::min(clip.reversed ? addTime(start, out) : addTime(start, subTime(limit, in)), kMaxProjectTimeMs);
    } else {
        if (still)
            lower = 0;
        else
            lower = std::max<qint64>(clip.reversed ? subTime(start, subTime(limit, out)) : subTime(start, in), 0);
        // The left edge mirrors this: a forward clip can grow by its in point, a reversed one by
        // what lies beyond its out point, but never to before time 0.
        upper = subTime(end, minLength);
    }

    // Neighbours on the lane bound the edge unless they overlap the clip.
    for (int i = 0; i < clips.size(); ++i) {
        const AnyClip& other = clips.at(i);
        if (i == index || other.lane != clip.lane)
            continue;
        const qint64 otherStart = other.startMs;
        const qint64 otherEnd = addTime(otherStart, subTime(other.outMs, other.inMs));
        if (!left && otherStart >= end && otherStart < upper)
            upper = otherStart;
        if (left && otherEnd <= start && otherEnd > lower)
            lower = otherEnd;
    }
    // The bounds cross when, for example, a clip shorter than the minimum length touches its right
    // neighbour. std::clamp also requires lower <= upper.
    if (lower > upper)
        return {};
    const qint64 e = std::clamp(edge, lower, upper);

    qint64 newStart = start;
    qint64 length = 0;
    qint64 newIn = in;
    qint64 newOut = out;
    if (!left) {
        length = e - start;
    } else {
        length = end - e;
        newStart = e;
    }
    if (still) {
        // A still image has no position in its source, so its range restarts at 0 and is as long
        // as the clip.
        newIn = 0;
        newOut = length;
    } else if (!left) {
        // A reversed clip shows its in point at the right edge, so that is the end to move: in
        // 1000 and out 4000 cut to a length of 2000 give in 2000.
        if (clip.reversed)
            newIn = out - length;
        else
            newOut = in + length;
    } else {
        if (clip.reversed)
            newOut = in + length;
        else
            newIn = in + (e - start);
    }
    return {true, id, audio, left, e, clip.lane, newStart, length, newIn, newOut};
}

template <typename AnyClip> int apply(QList<AnyClip>& clips, const TrimPlan& plan)
{
    const qint64 start = plan.start;
    int last = -1;
    for (int i = 0; i < clips.size(); ++i) {
        if (clips.at(i).id != plan.id)
            continue;
        AnyClip& clip = clips[i];
        // Envelope offsets count from the clip's start, so they shift against it: moving the start
        // from 5000 to 6000 turns offset 1500 into 500, still time 6500. This must be computed
        // before startMs is overwritten.
        const qint64 delta = subTime(clip.startMs, start);
        for (AudioFadeEnvelope& envelope : clip.audioFades)
            envelope.offset = addTime(envelope.offset, delta);
        clip.startMs = start;
        clip.inMs = plan.inMs;
        clip.outMs = plan.outMs;
        // Needs the new in and out points, so it comes last.
        clampClipFades(clip);
        last = i;
    }
    return last;
}

} // namespace

QVariantMap TrimPlan::toMap() const
{
    if (!valid)
        return {{QStringLiteral("valid"), false}};
    return {{QStringLiteral("valid"), true}, {QStringLiteral("id"), id}, {QStringLiteral("audio"), audio},
        {QStringLiteral("left"), left}, {QStringLiteral("edge"), qlonglong(edge)}, {QStringLiteral("lane"), lane},
        {QStringLiteral("start"), qlonglong(start)}, {QStringLiteral("length"), qlonglong(length)},
        {QStringLiteral("inPoint"), qlonglong(inMs)}, {QStringLiteral("outPoint"), qlonglong(outMs)}};
}

// An audio clip may shrink to 1 ms, a video clip only to one frame of the canvas.
TrimPlan planClipTrim(const Project& project, const QString& id, bool audio, bool left, qint64 edge)
{
    if (audio)
        return plan(project, project.music, id, true, left, edge, 1);
    return plan(project, project.clips, id, false, left, edge, oneFrameMs(project.canvasFrameRate));
}

int applyClipTrim(Project& project, const TrimPlan& plan)
{
    if (!plan.valid)
        return -1;
    if (plan.audio)
        return apply(project.music, plan);
    return apply(project.clips, plan);
}

qint64 trimFrameTime(const TrimPlan& plan)
{
    if (plan.left)
        return plan.start;
    // The right edge is exclusive: a clip from 5000 to 8000 shows the frame at 7999.
    return std::max(plan.edge - 1, plan.start);
}

} // namespace tesk

/*
 * Pure functions that turn positions, clips and elapsed times into decisions on seeking, waiting,
 * redrawing and pre-loading video. They keep no state: the caller passes in what it measured and
 * acts on the result. planWarmUp rests on warmTarget, which extends the current clip's source time
 * to each cut to see whether playing on would reach the next clip.
 */
#include "editor/Transport/PlayerDecisions.h"

#include "model/ProjectTime.h"

#include <algorithm>
#include <cmath>

namespace tesk::transport {

qint64 seekToleranceMs(double frameRate)
{
    // The negated comparison also catches NaN, so the division below sees only finite rates above
    // 1.
    if (!(frameRate > 1.0) || !std::isfinite(frameRate))
        return 1000;
    // 30 frames per second give 33.3, rounded up to 34 ms.
    return std::max<qint64>(1, qint64(std::ceil(1000.0 / frameRate)));
}

bool shouldSeek(bool continuous, bool previewReady, qint64 position, qint64 target, qint64 toleranceMs)
{
    if (continuous && previewReady)
        return std::abs(subTime(position, target)) >= toleranceMs;
    return position != target;
}

int seekSpacingDelay(qint64 elapsedMs)
{
    // 5 ms after a seek the wait is 11 ms; from 16 ms on it is -1.
    if (elapsedMs < 0 || elapsedMs >= kSeekSpacingMs)
        return -1;
    return int(kSeekSpacingMs - elapsedMs);
}

int seekSettleDelay(bool continuous, bool seekPending, qint64 elapsedMs)
{
    if (continuous || !seekPending || elapsedMs < 0 || elapsedMs >= kSeekSettleMs)
        return -1;
    return int(kSeekSettleMs - elapsedMs);
}

bool runsOn(bool sameSource, bool playerPlaying, bool continuesPrevious, qint64 position, qint64 sourceMs)
{
    if (!sameSource || !playerPlaying)
        return false;
    return continuesPrevious || std::abs(subTime(position, sourceMs)) < kRunOnWindowMs;
}

bool continuesMedia(const Clip& previous, qint64 previousStart, const Clip& next, qint64 nextStart)
{
    const qint64 previousEnd = addTime(previousStart, previous.length());
    return previous.assetId == next.assetId && next.inMs == previous.outMs && previousEnd == nextStart;
}

qint64 clipStart(const Project& project, int index)
{
    return project.startOf(index);
}

qint64 clipEnd(const Project& project, int index)
{
    return addTime(project.startOf(index), project.clips.at(index).length());
}

QString frameKey(const Clip& clip)
{
    return clip.id + QLatin1Char(':') + clip.assetId;
}

QString frameKeyAt(const Project& shown, qint64 time)
{
    const int index = shown.clipAt(time);
    return index >= 0 && index < shown.clips.size() ? frameKey(shown.clips.at(index)) : QString();
}

FrameRefresh refreshFrame(const Project& edited, const Project& shown, qint64 playhead, const QString& lastKey)
{
    // In a gap the key is empty, so it equals a cleared last key and redraw is true.
    return {edited.clipAt(playhead), frameKeyAt(shown, playhead) == lastKey};
}

namespace {

// The source time of clip `index` continued to timeline time `at`.
qint64 mediaTimeAt(const Project& project, int index, qint64 at)
{
    // A clip at 5000 with in point 2000 gives 3000 for timeline time 6000.
    return subTime(addTime(at, project.clips.at(index).inMs), clipStart(project, index));
}

} // namespace

WarmTarget warmTarget(const Project& shown, qint64 playhead)
{
    const int current = shown.clipAt(playhead);
    QList<qint64> boundaries;
    for (int i = 0; i < shown.clips.size(); ++i) {
        const qint64 start = clipStart(shown, i);
        const qint64 end = clipEnd(shown, i);
        if (playhead < start)
            boundaries << start << end;
        else if (playhead < end)
            boundaries << end;
    }
    // Touching clips add their common cut twice, and std::unique drops only neighbouring
    // duplicates, so the sort comes first.
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    bool contiguous = current >= 0;
    for (const qint64 boundary : boundaries) {
        const int following = shown.clipAt(boundary);
        if (following < 0) {
            contiguous = false;
            continue;
        }
        if (following == current)
            continue;
        const Clip& clip = shown.clips.at(following);
        const Asset* asset = shown.asset(clip.assetId);
        if (!asset || asset->stillImage || clip.reversed) {
            // The clip is skipped but breaks the run: the next loadable clip becomes the target
            // even if it would continue the current one.
            contiguous = false;
            continue;
        }
        const WarmTarget target{following, boundary, mediaTimeAt(shown, following, boundary)};
        // `current` is checked first because the later operands index with it. With the current
        // clip at 0 and in point 1000, a cut at 4000 is reached at source time 5000; a clip of the
        // same asset entered at 5000 needs no warm player.
        if (current < 0 || !contiguous || clip.assetId != shown.clips.at(current).assetId
            || mediaTimeAt(shown, current, boundary) != target.sourceMs)
            return target;
    }
    return {};
}

WarmPlan planWarmUp(const Project& current, int currentClip, const Project& shown, qint64 playhead)
{
    if (current.hasVirtualAssets()
        || (currentClip >= 0 && currentClip < current.clips.size() && current.clips.at(currentClip).reversed))
        return {};
    const WarmTarget target = warmTarget(shown, playhead);
    if (target.clipIndex < 0)
        return {};
    // A cut at 5000 seen from 1000 is postponed to 4250; exactly 750 ms away it loads.
    if (subTime(target.boundaryMs, playhead) > kWarmLeadMs)
        return {WarmStep::Postpone, target, subTime(target.boundaryMs, kWarmLeadMs)};
    return {WarmStep::Load, target, kNoWarmUp};
}

} // namespace tesk::transport

/*
 * Finds the time that a dragged or pointed position should snap to. Candidates are time 0, markers
 * and the edges of clips, with the playhead, keyframes and clip markers added in some of the
 * functions. The nearest candidate strictly inside the radius wins, and without one the given time
 * stands. The pointer path splits this into building a sorted list and searching it, so that the
 * list can be reused, while snapBlock tries every edge of a whole block against every candidate.
 */
#include "editor/Timeline/Snapping.h"

#include "editor/Canvas/KeyframeSections.h"
#include "editor/Timeline/ClipMarkers.h"
#include "model/ProjectTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tesk {

namespace {

double distance(qint64 a, qint64 b)
{
    return std::abs(double(subTime(a, b)));
}

// Keeps the best candidate; on equal distances the one met first stays, and
// one exactly at the radius is never taken.
struct Nearest {
    // Starts out as the time itself, with bestDistance at the radius, so the time comes back
    // unchanged if no candidate is near enough.
    qint64 best;
    qint64 time;
    double bestDistance;

    void offer(qint64 candidate)
    {
        const double d = distance(candidate, time);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
};

// A clip marker has to be turned into an offset within the clip first. One for which visibleOffset
// gives nothing is left out.
template <typename AnyClip> void addVisibleMarkers(const AnyClip& clip, qint64 start, QList<qint64>& candidates)
{
    for (qint64 marker : clip.markers) {
        if (const std::optional<qint64> offset = visibleOffset(clip, marker))
            candidates.append(addTime(start, *offset));
    }
}

} // namespace

double snapRadius(double pixelsPerSecond)
{
    // The width of 8 pixels in milliseconds: at 100 pixels per second it is 80 ms, at 400 it is 20
    // ms. The scale must be above 0, which callers check first.
    return 8000.0 / pixelsPerSecond;
}

qint64 snapTimelineTime(const Project& project, qint64 playhead, const SelectionLists& selection, qint64 time,
    double pixelsPerSecond, bool moving)
{
    // Written as a negated comparison so that a NaN scale is refused as well as zero and negative
    // ones.
    if (!project.autoSnap || !(pixelsPerSecond > 0))
        return time;
    Nearest nearest{time, time, snapRadius(pixelsPerSecond)};
    // The order of the offers settles ties. For time 1000 with the playhead at 990 and a marker at
    // 1010, the playhead wins because it was offered first.
    nearest.offer(0);
    nearest.offer(playhead);
    for (qint64 marker : project.markers)
        nearest.offer(marker);
    for (int i = 0; i < project.clips.size(); ++i) {
        // A selected clip that is being moved must not attract itself back to its old edges.
        if (moving && selection.clips.contains(i))
            continue;
        const Clip& clip = project.clips.at(i);
        const qint64 start = project.startOf(i);
        nearest.offer(start);
        nearest.offer(addTime(start, clip.length()));
        for (const ClipKeyframe& keyframe : clipKeyframeTimes(clip))
            nearest.offer(addTime(start, keyframe.offset));
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (moving && selection.audio.contains(i))
            continue;
        const MusicClip& clip = project.music.at(i);
        nearest.offer(clip.startMs);
        nearest.offer(addTime(clip.startMs, clip.length()));
    }
    // A negative time with no candidate near it still becomes 0. With snapping off, the time is
    // returned above without this limit.
    return std::max<qint64>(nearest.best, 0);
}

QList<qint64> pointerSnapCandidates(const Project& project)
{
    // Time 0 is in from the start, so the result is never empty; snapPointerPosition relies on
    // that. The playhead is left out, so the list depends on the project alone.
    QList<qint64> candidates{0};
    candidates.append(project.markers);
    for (int i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        const qint64 start = project.startOf(i);
        candidates.append(start);
        candidates.append(addTime(start, clip.length()));
        for (const ClipKeyframe& keyframe : clipKeyframeTimes(clip))
            candidates.append(addTime(start, keyframe.offset));
        addVisibleMarkers(clip, start, candidates);
    }
    for (const MusicClip& clip : project.music) {
        candidates.append(clip.startMs);
        candidates.append(addTime(clip.startMs, clip.length()));
        addVisibleMarkers(clip, clip.startMs, candidates);
    }
    for (const TextClip& clip : project.texts) {
        candidates.append(clip.startMs);
        candidates.append(addTime(clip.startMs, clip.durationMs));
        // Text markers are offsets from the start of the text, so those at or past its duration
        // would lie outside it.
        for (qint64 marker : clip.markers) {
            if (marker < clip.durationMs)
                candidates.append(addTime(clip.startMs, marker));
        }
    }
    // nearestCandidate searches by halves and needs ascending order. Sorting also brings equal
    // times together, which unique requires.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

qint64 nearestCandidate(const QList<qint64>& sorted, qint64 time, double radius)
{
    // In a sorted list only the neighbours on either side of the time can be nearest, so two
    // comparisons are enough. A candidate equal to the time is the successor, at distance 0.
    const auto successor = std::lower_bound(sorted.begin(), sorted.end(), time);
    qint64 result = time;
    double bestDistance = radius;
    if (successor != sorted.begin()) {
        const qint64 predecessor = *std::prev(successor);
        if (distance(predecessor, time) < bestDistance) {
            result = predecessor;
            bestDistance = distance(predecessor, time);
        }
    }
    // Compared with the predecessor's distance if that one was taken, else with the radius. For
    // time 1000 and radius 80, candidates 950 and 1040 give 1040; at equal distances the earlier
    // one stays.
    if (successor != sorted.end() && distance(*successor, time) < bestDistance)
        result = *successor;
    return result;
}

BlockSnap snapBlock(const Project& project, qint64 playhead, const SelectionLists& selection,
    const QVariantList& assets, bool moving, qint64 time, double pixelsPerSecond)
{
    if (!project.autoSnap || !(pixelsPerSecond > 0))
        return {time, false, -1};

    const auto selectedClip = [&](int i) { return moving && selection.clips.contains(i); };
    const auto selectedAudio = [&](int i) { return moving && selection.audio.contains(i); };
    const auto selectedText = [&](const TextClip& clip) { return moving && selection.texts.contains(clip.id); };

    // The block's edges, as offsets from its start.
    QList<qint64> offsets{0};
    if (!moving) {
        QList<int> seen;
        qint64 running = 0;
        for (const QVariant& entry : assets) {
            const std::optional<int> index = selectionIndex(entry);
            // Entries that are no index, out of range or already seen are skipped and take up no
            // room in the block.
            if (!index || *index < 0 || *index >= project.assets.size() || seen.contains(*index))
                continue;
            seen.append(*index);
            // New assets are laid end to end: durations of 2000 and 3000 give the edges 0, 2000,
            // 2000 and 5000. The repeated 2000 costs one more comparison and changes nothing.
            offsets.append(running);
            running = addTime(running, project.assets.at(*index).durationMs);
            offsets.append(running);
        }
    } else {
        const auto validClip = [&](int i) { return i >= 0 && i < project.clips.size(); };
        const auto validAudio = [&](int i) { return i >= 0 && i < project.music.size(); };
        // The earliest selected start has to be known before any offset can be taken, hence two
        // passes over the selection. If nothing valid is selected it keeps this huge value, but
        // then addEdges is not called either.
        qint64 origin = std::numeric_limits<qint64>::max();
        for (const TextClip& clip : project.texts) {
            if (selectedText(clip))
                origin = std::min(origin, clip.startMs);
        }
        for (int i : selection.clips) {
            if (validClip(i))
                origin = std::min(origin, project.startOf(i));
        }
        for (int i : selection.audio) {
            if (validAudio(i))
                origin = std::min(origin, project.music.at(i).startMs);
        }
        // Items at 1000 (length 500) and 4000 (length 1000) have origin 1000 and give the offsets
        // 0, 500, 3000 and 4000.
        const auto addEdges = [&](qint64 start, qint64 length) {
            offsets.append(subTime(start, origin));
            offsets.append(subTime(addTime(start, length), origin));
        };
        for (const TextClip& clip : project.texts) {
            if (selectedText(clip))
                addEdges(clip.startMs, clip.durationMs);
        }
        for (int i : selection.clips) {
            if (validClip(i))
                addEdges(project.startOf(i), project.clips.at(i).length());
        }
        for (int i : selection.audio) {
            if (validAudio(i))
                addEdges(project.music.at(i).startMs, project.music.at(i).length());
        }
    }

    // Clip keyframes and clip markers are not offered to a block, only outer edges, timeline
    // markers, the playhead and time 0. Items that move with the block are left out below.
    QList<qint64> candidates{0, playhead};
    candidates.append(project.markers);
    for (int i = 0; i < project.clips.size(); ++i) {
        if (selectedClip(i))
            continue;
        const qint64 start = project.startOf(i);
        candidates.append(start);
        candidates.append(addTime(start, project.clips.at(i).length()));
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (selectedAudio(i))
            continue;
        const MusicClip& clip = project.music.at(i);
        candidates.append(clip.startMs);
        candidates.append(addTime(clip.startMs, clip.length()));
    }
    for (const TextClip& clip : project.texts) {
        if (selectedText(clip))
            continue;
        candidates.append(clip.startMs);
        candidates.append(addTime(clip.startMs, clip.durationMs));
    }

    BlockSnap snap{time, false, -1};
    double bestDistance = snapRadius(pixelsPerSecond);
    // Each pair asks where the block would start if that edge lay on that candidate. With time
    // 960, an edge at 500, a candidate at 1500 and 100 pixels per second, the start would be 1000,
    // which is 40 away and inside the radius of 80. The result is start 1000 with guide 1500.
    for (qint64 candidate : candidates) {
        for (qint64 offset : offsets) {
            const qint64 start = subTime(candidate, offset);
            // A start before time 0 is refused even when its edge fits. On equal distances the
            // pair met first stays.
            if (start >= 0 && distance(start, time) < bestDistance) {
                snap.guide = candidate;
                snap.start = start;
                bestDistance = distance(start, time);
            }
        }
    }
    // guide is still -1 if no pair was taken, and start is then the time as given.
    snap.snapped = snap.guide >= 0;
    return snap;
}

} // namespace tesk

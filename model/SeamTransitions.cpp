/*
 * Finds the transitions stored on clips at a cut and turns them, in a copy of the project, into
 * clip effects or short overlapping clips on extra lanes. listSeams decides which stored
 * transitions count, both for the list handed out and for rendering. renderedSeams first selects
 * the seams that can overlap, then renumbers the lanes, then adds effects and clips. It only
 * appends to the clip list, so the positions held in each Seam keep pointing at the same clips.
 */
#include "model/SeamTransitions.h"

#include "model/ProjectTime.h"
#include "model/settings/ClipEffects.h"
#include "model/settings/JsonChecks.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tesk {

namespace {

const QString kSeamTransition = QStringLiteral("seamTransition");
const QString kClipEffects = QStringLiteral("clipEffects");

constexpr qint64 kLongestSeamMs = 60000;
// Clip count the stage may start from when it adds an overlap: two clips per
// seam, and the project stays within 128 clips.
constexpr qsizetype kMaxClipsBeforeOverlap = 126;
// The project check refuses more video lanes than this, so the added lanes must stay within it.
constexpr int kMaxVideoLanes = 32;

// A listed seam with the positions of its two clips in the clip list.
struct Seam {
    // The stored settings plus the target, time, lane, capped duration and maximum worked out by
    // listSeams.
    QJsonObject entry;
    qsizetype left = -1;
    qsizetype target = -1;
};

// A stored duration: a whole, non-negative number of milliseconds, else 0.
qint64 wholeDuration(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return 0;
    }
    const double number = value.toDouble();
    // A value beyond the project limit becomes 0 instead of being cut to the limit.
    if (!settings::wholeNumber(number) || number < 0 || number > double(kMaxProjectTimeMs)) {
        return 0;
    }
    return qint64(number);
}

// Lists the seams in the order of their target clips. An entry whose left clip is gone, or no
// longer ends where the target starts, is skipped without an error, so moving a clip away simply
// silences its transition.
QList<Seam> listSeams(const Project& project)
{
    QList<Seam> seams;
    if (!project.hasSeamTransitions()) {
        return seams;
    }
    QHash<QString, qsizetype> byId;
    byId.reserve(project.clips.size());
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        byId.insert(project.clips.at(i).id, i);
    }
    const QList<qint64> starts = clipStarts(project);

    for (qsizetype t = 0; t < project.clips.size(); ++t) {
        const Clip& target = project.clips.at(t);
        const QJsonObject stored = target.transform.visual.value(kSeamTransition).toObject();
        if (stored.isEmpty()) {
            continue;
        }
        const auto found = byId.constFind(stored.value(QStringLiteral("left")).toString());
        if (found == byId.cend()) {
            continue;
        }
        const qsizetype l = found.value();
        const Clip& left = project.clips.at(l);
        const qint64 time = starts.at(t);
        // The cut must be exact: a left clip that starts at 1000 and lasts 4000 needs its target
        // at 5000 on the same lane.
        if (left.lane != target.lane || addTime(starts.at(l), left.length()) != time) {
            continue;
        }
        const qint64 maximum = seamMaximum(left.length(), target.length());
        if (maximum <= 0) {
            continue;
        }
        // Starts from the stored object, so its id and style come along, while the computed values
        // below replace stored ones of the same name.
        QJsonObject entry = stored;
        entry.insert(QStringLiteral("target"), target.id);
        entry.insert(QStringLiteral("time"), time);
        entry.insert(QStringLiteral("lane"), target.lane);
        entry.insert(
            QStringLiteral("duration"), std::min(maximum, wholeDuration(stored.value(QStringLiteral("duration")))));
        entry.insert(QStringLiteral("maximum"), maximum);
        seams.append(Seam{entry, l, t});
    }
    return seams;
}

// Effect types for the two sides of a cut: `outgoing` goes on the left clip, `incoming` on the
// target or the clip laid over it.
struct SeamTypes {
    int outgoing = 1;
    int incoming = 0;
};

SeamTypes seamTypes(const QString& style)
{
    if (style == QStringLiteral("slide")) {
        return {3, 2};
    }
    if (style == QStringLiteral("zoom")) {
        return {27, 4};
    }
    if (style == QStringLiteral("wipe")) {
        return {1, 10};
    }
    // Covers every other style, including those that start with "fx-", whose number travels
    // separately as the transition index.
    return {1, 0};
}

bool pushTransition(int index)
{
    return (index >= 5 && index <= 9) || (index >= 125 && index <= 129);
}

// Ranges that only touch don't overlap, so one seam may begin where another ends.
bool overlaps(const QList<QPair<qint64, qint64>>& ranges, qint64 from, qint64 to)
{
    return std::any_of(ranges.cbegin(), ranges.cend(),
        [&](const QPair<qint64, qint64>& range) { return from < range.second && range.first < to; });
}

// Lane 0 has its own field. Putting it into the map would make the project invalid, since the keys
// there must start at 1.
void setVideoState(Project& project, int lane, const TrackState& state)
{
    if (lane == 0) {
        project.videoTrack = state;
    } else {
        project.videoLaneStates.insert(lane, state);
    }
}

// Works on its own copy. The pieces made from it repeat media around the cut, and their sound
// would otherwise play on top of the original clips.
Clip silenced(Clip clip)
{
    clip.volume = 0.0;
    clip.fadeInMs = 0;
    clip.fadeOutMs = 0;
    clip.audioFades.clear();
    return clip;
}

} // namespace

bool Project::hasSeamTransitions() const
{
    return std::any_of(
        clips.cbegin(), clips.cend(), [](const Clip& clip) { return clip.transform.visual.contains(kSeamTransition); });
}

QJsonArray Project::seamTransitions() const
{
    QJsonArray entries;
    for (const Seam& seam : listSeams(*this)) {
        entries.append(seam.entry);
    }
    return entries;
}

// In a sequential project each clip starts where the one before it in the list ends: lengths 1000
// and 2000 give starts 0 and 1000. Positioned clips use their stored start.
QList<qint64> clipStarts(const Project& project)
{
    QList<qint64> starts;
    starts.reserve(project.clips.size());
    qint64 running = 0;
    for (const Clip& clip : project.clips) {
        starts.append(project.positioned ? clip.startMs : running);
        running = addTime(running, clip.length());
    }
    return starts;
}

qint64 seamMaximum(qint64 leftLength, qint64 targetLength)
{
    const qint64 shorter = std::min(leftLength, targetLength);
    // Half of a transition lies on each side of the cut, so it may last twice the shorter clip:
    // 4000 and 1500 give 3000. Testing against half the cap first means the doubling can't
    // overflow.
    return shorter > kLongestSeamMs / 2 ? kLongestSeamMs : 2 * shorter;
}

// Tells whether `amount` of unused media lies before the in point or after the out point. With an
// asset of 10000 and an out point of 9600, only 400 are left at the tail, so 500 is refused. Where
// this says no, renderedSeams falls back to effects on the two clips.
bool hasSourceHandle(const Project& project, const Clip& clip, qint64 amount, bool atHead)
{
    const Asset* asset = project.asset(clip.assetId);
    if (asset == nullptr || project.virtualAsset(clip.assetId) || !clip.codeAnimation.isEmpty() || clip.reversed
        || !clip.timing.isEmpty()) {
        return false;
    }
    if (asset->stillImage) {
        return true;
    }
    return atHead ? clip.inMs >= amount : subTime(asset->durationMs, clip.outMs) >= amount;
}

// Adds one effect to the clip's list, or nothing if the length is not positive or the list is
// full. `start` counts on the same scale as the clip's in and out points, not on the timeline.
void appendSeamEffect(Clip& clip, int type, qint64 start, qint64 length, const QString& id, int transitionIndex,
    bool outgoing, int pushPart)
{
    QJsonArray effects = clip.transform.visual.value(kClipEffects).toArray();
    if (length <= 0 || effects.size() >= kMaxClipEffects) {
        return;
    }
    QJsonObject effect;
    effect.insert(QStringLiteral("id"), id);
    effect.insert(QStringLiteral("type"), type);
    effect.insert(QStringLiteral("start"), start);
    effect.insert(QStringLiteral("end"), addTime(start, length));
    if (transitionIndex >= 4 && transitionIndex <= 249) {
        effect.insert(QStringLiteral("transitionIndex"), transitionIndex);
        effect.insert(QStringLiteral("outgoing"), outgoing);
        if (pushPart != 0) {
            effect.insert(QStringLiteral("pushPart"), pushPart);
        }
    }
    effects.append(effect);
    clip.transform.visual.insert(kClipEffects, effects);
}

// "fx-12" gives 12, "fx-abc" gives 0 and any other style gives -1. Both 0 and -1 lie outside the
// range appendSeamEffect writes, so such an effect carries no index.
int seamTransitionIndex(const QString& style)
{
    if (!style.startsWith(QStringLiteral("fx-"))) {
        return -1;
    }
    bool ok = false;
    const int index = style.mid(3).toInt(&ok, 10);
    return ok ? index : 0;
}

Project renderedSeams(const Project& project)
{
    Project result = project;
    const QList<Seam> seams = listSeams(project);
    // The seams were listed from the original beforehand. The copy loses its entries, including
    // those that were skipped, so rendering it again adds nothing.
    for (Clip& clip : result.clips) {
        clip.transform.visual.remove(kSeamTransition);
    }
    if (seams.isEmpty()) {
        return result;
    }

    // Selection: which seams become overlaps on two extra lanes.
    const int laneCount = std::max(project.videoLaneCount, 0);
    std::vector<bool> overlap(size_t(seams.size()), false);
    std::vector<bool> marked(size_t(laneCount), false);
    QHash<int, QList<QPair<qint64, qint64>>> acceptedRanges;
    int acceptedSeams = 0;
    int markedLanes = 0;
    for (qsizetype i = 0; i < seams.size(); ++i) {
        const Seam& seam = seams.at(i);
        const Clip& left = project.clips.at(seam.left);
        const Clip& target = project.clips.at(seam.target);
        // Whole division: a duration of 1001 gives 500 on each side, and a duration of 1 gives 0.
        const qint64 half = seam.entry.value(QStringLiteral("duration")).toInteger() / 2;
        const qint64 time = seam.entry.value(QStringLiteral("time")).toInteger();
        const int lane = seam.entry.value(QStringLiteral("lane")).toInt();
        // A seam too short to cover a millisecond would only add empty clips.
        if (half <= 0 || lane < 0 || lane >= laneCount) {
            continue;
        }
        if (!left.enabled || !target.enabled || !project.track(false, lane).visible) {
            continue;
        }
        if (!hasSourceHandle(project, left, half, false) || !hasSourceHandle(project, target, half, true)) {
            continue;
        }
        // Starting from 124 clips, two overlaps fit and bring the count to 128; a third seam would
        // see 128 > 126 and is left to the effects.
        if (project.clips.size() + 2 * qsizetype(acceptedSeams) > kMaxClipsBeforeOverlap) {
            continue;
        }
        QList<QPair<qint64, qint64>>& ranges = acceptedRanges[lane];
        const qint64 from = subTime(time, half);
        const qint64 to = addTime(time, half);
        // All overlaps of one lane share its two transition lanes, so two seams whose ranges cross
        // can't both be placed there.
        if (overlaps(ranges, from, to)) {
            continue;
        }
        // Only the first overlap on a lane costs two new lanes. With 28 lanes and one marked, a
        // second still fits at 32, but a third would need 34.
        if (!marked[size_t(lane)] && project.videoLaneCount + 2 * markedLanes + 2 > kMaxVideoLanes) {
            continue;
        }
        ranges.append({from, to});
        if (!marked[size_t(lane)]) {
            marked[size_t(lane)] = true;
            ++markedLanes;
        }
        overlap[size_t(i)] = true;
        ++acceptedSeams;
    }

    // Two transition lanes above every lane with an overlap.
    std::vector<int> renumbered(size_t(laneCount), 0);
    if (acceptedSeams > 0) {
        int next = 0;
        for (int lane = 0; lane < laneCount; ++lane) {
            // With three lanes and only lane 1 marked, the new numbers are 0, 1 and 4, and lanes 2
            // and 3 are free for the transition clips. The count becomes 5.
            renumbered[size_t(lane)] = next;
            next += marked[size_t(lane)] ? 3 : 1;
        }
        const int added = next - laneCount;
        const auto newLane = [&](int lane) {
            if (lane < 0) {
                return lane;
            }
            return lane < laneCount ? renumbered[size_t(lane)] : lane + added;
        };

        for (Clip& clip : result.clips) {
            clip.lane = newLane(clip.lane);
        }
        result.primaryVideoLane = newLane(project.primaryVideoLane);
        result.videoLaneCount = next;

        result.videoLaneStates.clear();
        for (int lane = 0; lane < laneCount; ++lane) {
            // Read from the original project, since the states in the result are being rebuilt
            // under new numbers.
            const TrackState state = project.track(false, lane);
            const int number = renumbered[size_t(lane)];
            setVideoState(result, number, state);
            if (marked[size_t(lane)]) {
                TrackState transitionState = state;
                transitionState.muted = true;
                setVideoState(result, number + 1, transitionState);
                setVideoState(result, number + 2, transitionState);
            }
        }

        result.trackOrder.clear();
        for (const TrackRef& ref : project.orderedTracks()) {
            if (ref.audio) {
                result.trackOrder.append(ref);
            } else if (ref.lane >= 0 && ref.lane < laneCount && marked[size_t(ref.lane)]) {
                const int number = renumbered[size_t(ref.lane)];
                // Video lanes are listed from high to low, so the two added lanes go before the
                // lane they belong to, the higher one first.
                result.trackOrder.append(TrackRef{false, number + 2});
                result.trackOrder.append(TrackRef{false, number + 1});
                result.trackOrder.append(TrackRef{false, number});
            } else {
                result.trackOrder.append(TrackRef{false, newLane(ref.lane)});
            }
        }

        // The overlap clips carry their own starts; in sequential layout the
        // list order would place them instead.
        result.makeExplicit();
    }

    // Realisation.
    for (qsizetype i = 0; i < seams.size(); ++i) {
        const Seam& seam = seams.at(i);
        // Copies, not references: the appends at the end of this loop may move the list's storage.
        const Clip left = result.clips.at(seam.left);
        const Clip target = result.clips.at(seam.target);
        // The clip's lane is already renumbered, so its visibility must be asked of the result and
        // not of the original project.
        if (!left.enabled || !target.enabled || !std::as_const(result).track(false, left.lane).visible) {
            continue;
        }
        const qint64 half = seam.entry.value(QStringLiteral("duration")).toInteger() / 2;
        const qint64 time = seam.entry.value(QStringLiteral("time")).toInteger();
        const QString id = seam.entry.value(QStringLiteral("id")).toString();
        const int index = seamTransitionIndex(seam.entry.value(QStringLiteral("style")).toString());
        const SeamTypes types = seamTypes(seam.entry.value(QStringLiteral("style")).toString());

        // Without an overlap each clip gets an effect on its own side of the cut. With a half of
        // 500, a left clip ending at 5000 is covered from 4500 to 5000, and a target starting at
        // 2000 from 2000 to 2500.
        if (!overlap[size_t(i)]) {
            appendSeamEffect(result.clips[seam.left], types.outgoing, subTime(left.outMs, half), half,
                id + QStringLiteral("-out"), index, true, 0);
            appendSeamEffect(result.clips[seam.target], types.incoming, target.inMs, half, id + QStringLiteral("-in"),
                index, false, 0);
            continue;
        }

        // The entry still holds the old lane number, which is the index into `renumbered`.
        const int lane = seam.entry.value(QStringLiteral("lane")).toInt();
        const int transitionLane = renumbered[size_t(lane)] + 1;

        // Continues the left clip past its out point for the second half of the transition. For a
        // cut at 5000 and a half of 500 it lies from 5000 to 5500.
        Clip tail = silenced(left);
        tail.id = id + QStringLiteral("-tail");
        tail.lane = transitionLane;
        tail.startMs = time;
        tail.inMs = left.outMs;
        tail.outMs = addTime(left.outMs, half);

        // Shows the target early, one lane above the tail, across the whole transition: from 4500
        // to 5500 in the same example.
        Clip over = silenced(target);
        over.id = id + QStringLiteral("-over");
        over.lane = transitionLane + 1;
        over.startMs = subTime(time, half);
        // Only a still image can have less than `half` before its in point, as hasSourceHandle
        // accepts it regardless. An in point of 200 with a half of 500 then gives the range 0 to
        // 1000, so the length stays whole.
        over.inMs = std::max<qint64>(0, subTime(target.inMs, half));
        over.outMs = addTime(over.inMs, 2 * half);

        // The outgoing picture is split at the cut between the left clip and its tail, so a push
        // needs an effect on each: part 1 for the first half, part 2 for the second.
        if (pushTransition(index)) {
            appendSeamEffect(result.clips[seam.left], 0, subTime(left.outMs, half), half, id + QStringLiteral("-push"),
                index, false, 1);
            appendSeamEffect(tail, 0, tail.inMs, half, id + QStringLiteral("-tail-push"), index, false, 2);
        }
        appendSeamEffect(over, types.incoming, over.inMs, 2 * half, id + QStringLiteral("-blend"), index, false, 0);
        result.clips.append(tail);
        result.clips.append(over);
    }
    return result;
}

} // namespace tesk

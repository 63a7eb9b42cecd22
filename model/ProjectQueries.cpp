/*
 * Answers questions about a project's timeline: track states, what is heard, the length, the clip
 * at a time, the order of tracks and the main one. Timelines come in two layouts. A positioned one
 * uses each clip's own start, otherwise clips follow one another in list order and starts are sums
 * of lengths; makeExplicit turns the second kind into the first. Lane 0 keeps its state in fields
 * of its own and higher lanes in maps, which the two track() overloads hide from the other
 * queries.
 */
#include "model/Project.h"

#include "model/ProjectTime.h"
#include "model/settings/Speed.h"

#include <QJsonValue>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace tesk {

namespace {

// A video lane holds an ordinary (non-adjustment) clip; filter layers count.
bool holdsOrdinaryClip(const QList<Clip>& clips, int lane)
{
    return std::any_of(
        clips.begin(), clips.end(), [lane](const Clip& clip) { return clip.lane == lane && !clip.adjustmentLayer(); });
}

bool freeLayersOff(const QJsonObject& library)
{
    // Only a stored boolean false switches free layers off; a missing setting or another type
    // leaves them on.
    const QJsonValue freeLayers
        = library.value(QStringLiteral("projectSettings")).toObject().value(QStringLiteral("freeLayers"));
    return freeLayers.isBool() && !freeLayers.toBool();
}

} // namespace

const Asset* Project::asset(const QString& id) const
{
    for (const Asset& candidate : assets) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

TrackState Project::track(bool audio, int lane) const
{
    if (lane == 0) {
        return audio ? audioTrack : videoTrack;
    }
    const QMap<int, TrackState>& states = audio ? audioLaneStates : videoLaneStates;
    return states.value(lane, TrackState{});
}

// The caller may write through the result, so a lane without a state first gets a default one
// stored in the map. The const overload returns a copy and adds nothing.
TrackState& Project::track(bool audio, int lane)
{
    if (lane == 0) {
        return audio ? audioTrack : videoTrack;
    }
    QMap<int, TrackState>& states = audio ? audioLaneStates : videoLaneStates;
    auto it = states.find(lane);
    if (it == states.end()) {
        it = states.insert(lane, TrackState{});
    }
    return it.value();
}

bool Project::textLaneVisible(int lane) const
{
    // A lane outside the list has no state of its own and counts as visible and, below, as
    // unlocked.
    return lane < 0 || lane >= textTracks.size() || textTracks.at(lane).visible;
}

bool Project::textLaneLocked(int lane) const
{
    return lane >= 0 && lane < textTracks.size() && textTracks.at(lane).locked;
}

// Solo works across both kinds: with audio lane 1 soloed, a video lane without solo is silent.
// Mute wins over solo, and a hidden video lane is neither heard nor able to silence others by its
// solo.
bool Project::audible(bool audio, int lane) const
{
    bool anySolo = false;
    if (videoLaneCount > 0 && videoTrack.solo && videoTrack.visible) {
        anySolo = true;
    }
    for (auto it = videoLaneStates.cbegin(); !anySolo && it != videoLaneStates.cend(); ++it) {
        // Lane 0 was handled above. A state at or past the lane count belongs to no current lane,
        // and its solo would otherwise silence the whole project.
        if (it.key() >= 1 && it.key() < videoLaneCount && it->solo && it->visible) {
            anySolo = true;
        }
    }
    if (audioLaneCount > 0 && audioTrack.solo) {
        anySolo = true;
    }
    for (auto it = audioLaneStates.cbegin(); !anySolo && it != audioLaneStates.cend(); ++it) {
        if (it.key() >= 1 && it.key() < audioLaneCount && it->solo) {
            anySolo = true;
        }
    }
    const TrackState state = track(audio, lane);
    if (!audio && !state.visible) {
        return false;
    }
    if (state.muted) {
        return false;
    }
    return anySolo ? state.solo : true;
}

// Texts and the minimum length count in both layouts, music only in a positioned one. Example:
// clips of 3000 and 2000 in sequence with a text ending at 6000 give 6000. Disabled items count
// too.
qint64 Project::length() const
{
    qint64 result = 0;
    for (const TextClip& text : texts) {
        result = std::max(result, addTime(text.startMs, text.durationMs));
    }
    result = std::max(result, minimumLength);
    if (positioned) {
        for (const Clip& clip : clips) {
            result = std::max(result, addTime(clip.startMs, clip.length()));
        }
        for (const MusicClip& clip : music) {
            result = std::max(result, addTime(clip.startMs, clip.length()));
        }
        return result;
    }
    qint64 sum = 0;
    for (const Clip& clip : clips) {
        sum = addTime(sum, clip.length());
    }
    return std::max(result, sum);
}

qint64 Project::startOf(int index) const
{
    if (positioned) {
        return index >= 0 && index < clips.size() ? clips.at(index).startMs : 0;
    }
    // An index past the end gives the start a further clip would have, which is the sum of all
    // lengths; a negative one gives 0.
    const qsizetype count = std::min<qsizetype>(index, clips.size());
    qint64 start = 0;
    for (qsizetype i = 0; i < count; ++i) {
        start = addTime(start, clips.at(i).length());
    }
    return start;
}

// Returns an index into the clip list, or -1 when no picture clip applies.
int Project::clipAt(qint64 time) const
{
    if (positioned) {
        int result = -1;
        // The span first: the settings and lane states of the few clips covering the time are
        // all that is read.
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& clip = clips.at(i);
            // The end is exclusive: a clip at 1000 with length 500 covers 1000 to 1499, so two
            // adjoining clips never both match.
            if (clip.startMs > time || time >= addTime(clip.startMs, clip.length()) || !clip.enabled
                || !clip.codeAnimation.isEmpty()) {
                continue;
            }
            // The highest lane wins. As an equal lane does not replace the result, the earlier
            // clip in the list wins within a lane.
            if ((result >= 0 && clip.lane <= clips.at(result).lane) || clip.filterLayer()
                || !track(false, clip.lane).visible) {
                continue;
            }
            result = int(i);
        }
        return result;
    }
    if (clips.isEmpty() || !videoTrack.visible) {
        return -1;
    }
    // Example: with lengths 1000 and 500, time 1200 leaves 200 after the first clip and finds
    // index 1. A negative time counts as 0, and clips of length 0 are passed over.
    qint64 rest = std::max<qint64>(time, 0);
    for (qsizetype i = 0; i < clips.size(); ++i) {
        const Clip& clip = clips.at(i);
        const qint64 length = clip.length();
        if (rest < length) {
            return clip.enabled ? int(i) : -1;
        }
        rest = subTime(rest, length);
    }
    // A time at or past the end stays on the last clip instead of finding nothing.
    return clips.constLast().enabled ? int(clips.size() - 1) : -1;
}

qint64 Project::sourceTime(qint64 time) const
{
    const int index = clipAt(time);
    if (index < 0) {
        return 0;
    }
    const Clip& clip = clips.at(index);
    const qint64 length = clip.length();
    const qint64 start = positioned ? clip.startMs : startOf(index);
    // Clamped because in a sequential timeline clipAt also returns the last clip for times past
    // its end.
    const qint64 local = std::clamp<qint64>(subTime(time, start), 0, std::max<qint64>(length, 0));
    // The out point is exclusive, hence the 1 taken off in reverse. Example: with in 1000 and out
    // 3000, a reversed clip reads 2999 at its start and 1000 at local time 1999; the lower bound
    // keeps local time 2000 from reading 999.
    const qint64 media
        = clip.reversed ? std::max(clip.inMs, subTime(subTime(clip.outMs, local), 1)) : addTime(clip.inMs, local);
    return liveSpeed(clip.timing) ? speedMediaTime(clip.timing, media) : media;
}

void Project::makeExplicit()
{
    // Starts that are already explicit must be kept, gaps included, so a second call does nothing.
    if (positioned) {
        return;
    }
    qint64 start = 0;
    for (Clip& clip : clips) {
        clip.startMs = start;
        start = addTime(start, clip.length());
    }
    positioned = true;
}

QList<TrackRef> Project::orderedTracks() const
{
    QList<int> videoInUse;
    QList<int> audioInUse;
    for (const Clip& clip : clips) {
        if (!videoInUse.contains(clip.lane)) {
            videoInUse.append(clip.lane);
        }
    }
    for (const MusicClip& clip : music) {
        if (!audioInUse.contains(clip.lane)) {
            audioInUse.append(clip.lane);
        }
    }
    const auto inUse = [&](const TrackRef& ref) {
        return ref.audio ? audioInUse.contains(ref.lane) : videoInUse.contains(ref.lane);
    };

    // The saved order comes first, without empty tracks and repeats. Lanes in use that it lacks
    // are then fitted in around it.
    QList<TrackRef> result;
    for (const TrackRef& ref : trackOrder) {
        if (inUse(ref) && !result.contains(ref)) {
            result.append(ref);
        }
    }

    // New video lanes go above the first lower video lane, new audio lanes
    // below the last lower audio lane.
    for (int lane = videoLaneCount - 1; lane >= 0; --lane) {
        const TrackRef ref{false, lane};
        if (!inUse(ref) || result.contains(ref)) {
            continue;
        }
        qsizetype position = -1;
        qsizetype lastVideo = -1;
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (result.at(i).audio) {
                continue;
            }
            if (result.at(i).lane < lane) {
                position = i;
                break;
            }
            lastVideo = i;
        }
        // Without a lower video lane the new one goes right after the last video track, or to the
        // top if there is none.
        if (position < 0) {
            position = lastVideo >= 0 ? lastVideo + 1 : 0;
        }
        result.insert(position, ref);
    }
    for (int lane = 0; lane < audioLaneCount; ++lane) {
        const TrackRef ref{true, lane};
        if (!inUse(ref) || result.contains(ref)) {
            continue;
        }
        qsizetype position = -1;
        qsizetype lastAudio = -1;
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (!result.at(i).audio) {
                continue;
            }
            // The first higher audio lane marks the place. If there is none, the new lane follows
            // the last audio track or ends the list.
            if (result.at(i).lane > lane) {
                position = i;
                break;
            }
            lastAudio = i;
        }
        if (position < 0) {
            position = lastAudio >= 0 ? lastAudio + 1 : result.size();
        }
        result.insert(position, ref);
    }

    if (freeLayersOff(library)) {
        // The partition has to be stable, so that moving video ahead of audio keeps the order
        // within each kind.
        std::stable_partition(result.begin(), result.end(), [](const TrackRef& ref) { return !ref.audio; });
    }
    return result;
}

// The preferred lane counts only while it holds an ordinary clip. After that the first such video
// lane in track order is taken, and 0 if there is none.
int Project::primaryLane() const
{
    if (holdsOrdinaryClip(clips, primaryVideoLane)) {
        return primaryVideoLane;
    }
    for (const TrackRef& ref : orderedTracks()) {
        if (!ref.audio && holdsOrdinaryClip(clips, ref.lane)) {
            return ref.lane;
        }
    }
    return 0;
}

QPair<QString, int> Project::mainTrack() const
{
    if (!primaryTrackAnchors.isEmpty()) {
        // QMap keeps the tracks sorted by kind text, then lane: the tie-break order.
        QMap<QPair<QString, int>, int> counts;
        // Up to 4096 anchors against 4096 text clips: look them up in a set.
        const QSet<QString> anchors(primaryTrackAnchors.cbegin(), primaryTrackAnchors.cend());
        for (const Clip& clip : clips) {
            if (anchors.contains(clip.id)) {
                ++counts[qMakePair(clip.trackKind(), clip.lane)];
            }
        }
        for (const MusicClip& clip : music) {
            if (anchors.contains(clip.id)) {
                ++counts[qMakePair(QStringLiteral("audio"), clip.lane)];
            }
        }
        for (const TextClip& clip : texts) {
            if (anchors.contains(clip.id)) {
                ++counts[qMakePair(QStringLiteral("text"), clip.lane)];
            }
        }
        // Anchors whose clips are gone count for nothing; if none is left, the general rules below
        // decide.
        if (!counts.isEmpty()) {
            auto best = counts.cbegin();
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                // A strict comparison keeps the first of equal counts: two anchors each on audio 0
                // and video 0 give audio, which sorts first.
                if (it.value() > best.value()) {
                    best = it;
                }
            }
            return best.key();
        }
    }
    const bool hasVideoKind = std::any_of(
        clips.begin(), clips.end(), [](const Clip& clip) { return clip.trackKind() == QLatin1String("video"); });
    if (hasVideoKind) {
        return {QStringLiteral("video"), primaryLane()};
    }
    for (const TrackRef& ref : orderedTracks()) {
        if (ref.audio) {
            const bool used = std::any_of(
                music.begin(), music.end(), [&ref](const MusicClip& clip) { return clip.lane == ref.lane; });
            if (used) {
                return {QStringLiteral("audio"), ref.lane};
            }
            continue;
        }
        // No clip is of kind "video" at this point, so the lane takes the kind of its first clip
        // in the list.
        for (const Clip& clip : clips) {
            if (clip.lane == ref.lane) {
                return {clip.trackKind(), ref.lane};
            }
        }
    }
    if (!texts.isEmpty()) {
        return {QStringLiteral("text"), texts.constFirst().lane};
    }
    return {QStringLiteral("video"), 0};
}

} // namespace tesk

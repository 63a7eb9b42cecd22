/*
 * Builds the timeline's row maps and works out which clips an edit would move. Moves are found by
 * comparing two projects: starts are recorded from the one before, then looked up by key for the
 * items of the one after. The lifted-clip preview uses that comparison on a packed copy, so the
 * project passed in stays as it was. The hit test at the end stands alone and reads starts in the
 * same two ways a project keeps them, explicit or summed in sequence.
 */
#include "editor/Timeline/TrackRows.h"

#include "editor/Timeline/MainMagnet.h"
#include "model/ProjectTime.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>

#include <algorithm>

namespace tesk {

namespace {

// Clips and audio clips share one hash below, so the prefix keeps equal ids apart: id 7 becomes
// v:7 as a clip and a:7 as an audio clip.
const QString kVideoKey = QStringLiteral("v:");
const QString kAudioKey = QStringLiteral("a:");

QVariantMap laneState(const Project& project, bool audio, int lane)
{
    const TrackState state = project.track(audio, lane);
    return {
        {QStringLiteral("locked"), state.locked},
        {QStringLiteral("visible"), state.visible},
        {QStringLiteral("muted"), state.muted},
        {QStringLiteral("solo"), state.solo},
        {QStringLiteral("audible"), project.audible(audio, lane)},
    };
}

// The first clip found on a video lane decides its type, so list order matters if kinds are mixed.
// A lane without a clip counts as video.
QString laneType(const Project& project, const TrackRef& ref)
{
    if (ref.audio)
        return QStringLiteral("audio");
    for (const Clip& clip : project.clips) {
        if (clip.lane == ref.lane)
            return clip.trackKind();
    }
    return QStringLiteral("video");
}

QVariantMap position(const QString& id, bool audio, qint64 start)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("audio"), audio}, {QStringLiteral("start"), start}};
}

} // namespace

QVariantList rowsFor(const Project& project)
{
    QVariantList rows;
    for (const TrackRef& ref : project.orderedTracks()) {
        rows.append(QVariantMap{
            {QStringLiteral("audio"), ref.audio},
            {QStringLiteral("lane"), ref.lane},
            {QStringLiteral("occupied"), true},
            {QStringLiteral("type"), laneType(project, ref)},
            {QStringLiteral("state"), laneState(project, ref.audio, ref.lane)},
        });
    }
    return rows;
}

QVariantList shiftedPositions(const Project& before, const Project& after, const QList<int>& clipIndices,
    const QList<int>& audioIndices, bool skipSelected)
{
    // Both kinds of start go in before anything is compared; an id of `after` that is not found
    // here is a new item.
    QHash<QString, qint64> starts;
    starts.reserve(before.clips.size() + before.music.size());
    for (int i = 0; i < before.clips.size(); ++i)
        starts.insert(kVideoKey + before.clips.at(i).id, before.startOf(i));
    for (const MusicClip& clip : before.music)
        starts.insert(kAudioKey + clip.id, clip.startMs);

    // The indices belong to `before`, so they are turned into keys here; in `after` the same index
    // may be another item. Indices out of range are ignored.
    QSet<QString> skipped;
    if (skipSelected) {
        for (int index : clipIndices) {
            if (index >= 0 && index < before.clips.size())
                skipped.insert(kVideoKey + before.clips.at(index).id);
        }
        for (int index : audioIndices) {
            if (index >= 0 && index < before.music.size())
                skipped.insert(kAudioKey + before.music.at(index).id);
        }
    }

    QVariantList result;
    const auto report = [&](const QString& key, const QString& id, bool audio, qint64 start) {
        const auto found = starts.constFind(key);
        if (found == starts.cend() || skipped.contains(key) || found.value() == start)
            return;
        result.append(position(id, audio, start));
    };
    // startOf gives the start whether the project is positioned or sequential, so the two projects
    // may differ in that.
    for (int i = 0; i < after.clips.size(); ++i) {
        const Clip& clip = after.clips.at(i);
        report(kVideoKey + clip.id, clip.id, false, after.startOf(i));
    }
    for (const MusicClip& clip : after.music)
        report(kAudioKey + clip.id, clip.id, true, clip.startMs);
    return result;
}

QVariantList liftedMainPositions(const Project& project, const QList<int>& clipIndices, const QList<int>& audioIndices)
{
    if (project.mainTrack().first != QLatin1String("video") || !project.mainMagnet || clipIndices.isEmpty()
        || project.track(false, project.primaryLane()).locked)
        return {};
    Project lifted = project;
    lifted.makeExplicit();
    // Removal runs from the back so that the indices still to come stay valid, which needs
    // `clipIndices` in ascending order: for 1 and 3, clip 3 goes first and clip 1 is still clip 1.
    for (auto it = clipIndices.crbegin(); it != clipIndices.crend(); ++it) {
        if (*it >= 0 && *it < lifted.clips.size())
            lifted.clips.removeAt(*it);
    }
    packMainTrack(&lifted);
    // The lifted clips are absent from the copy and cannot be reported; skipping matters for the
    // selected audio clips, which are still in it.
    return shiftedPositions(project, lifted, clipIndices, audioIndices, true);
}

bool rowHoldsClipAt(const Project& project, qint64 time, bool audio, int lane)
{
    const auto covers = [time](qint64 start, qint64 length) { return start <= time && time < addTime(start, length); };
    // Text rows are tested first, so `audio` has no say for them. Row -102 gives text lane -100 -
    // (-102) = 2.
    if (lane <= kTextRowBase) {
        const int textLane = kTextRowBase - lane;
        return std::any_of(project.texts.cbegin(), project.texts.cend(),
            [&](const TextClip& clip) { return clip.lane == textLane && covers(clip.startMs, clip.durationMs); });
    }
    if (audio) {
        return std::any_of(project.music.cbegin(), project.music.cend(),
            [&](const MusicClip& clip) { return clip.lane == lane && covers(clip.startMs, clip.length()); });
    }
    // Sequential starts are summed in one walk rather than asked of startOf clip by clip.
    qint64 running = 0;
    for (const Clip& clip : project.clips) {
        const qint64 start = project.positioned ? clip.startMs : running;
        if (clip.lane == lane && covers(start, clip.length()))
            return true;
        // Clips on other lanes add to the sum too. With lengths 1000 and 2000 the second clip
        // starts at 1000 and covers times up to 2999.
        running = addTime(running, clip.length());
    }
    return false;
}

} // namespace tesk

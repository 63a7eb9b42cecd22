/*
 * Works out where a dragged library item would land and returns it as a map, leaving the project
 * as it was. Display rows count the text lanes first and then the tracks of orderedTracks(), so
 * the code subtracts the number of text lanes before it indexes a track. planLibraryDrop screens
 * the request, settles whether an existing clip is the target, and hands over to the rules for a
 * seam, a target, a text lane or a layer lane. Those for targets and lanes fill one shared
 * Landing, from which the preview segment is built. The two public landing functions run the same
 * lane rules, so a plan and its commit agree.
 */
#include "editor/Resources/LibraryDropPlan.h"

#include "model/ProjectTime.h"
#include "model/SeamTransitions.h"
#include "model/settings/GraphicStyle.h"

#include <QVariantList>

#include <algorithm>

namespace tesk {

namespace {

// Both the length a new clip is shown with and the gap it needs: a text dropped at 2000 must find
// 2000 to 5000 free on its lane, or it gets a new lane.
constexpr qint64 kTextLengthMs = 3000;
constexpr qint64 kLayerLengthMs = 5000;
// Text rows show as lanes below -100 in the drop preview, which tells them from video lanes.
constexpr int kTextPreviewLane = -100;

const QString kTransition = QStringLiteral("transition");

QVariantMap invalidPlan()
{
    return {{QStringLiteral("valid"), false}};
}

// "new-text" is missing here although textKind accepts it: it is never laid over an existing text
// clip, and a request that names one as target is refused in onTarget.
bool textTargetKind(const QString& kind)
{
    return kind == QLatin1String("local-text") || kind == QLatin1String("textpreset");
}

// asText compares this answer with isGraphic, which keeps graphics and plain text on separate
// lanes.
bool graphicKind(const QString& kind)
{
    return kind == QLatin1String("sticker") || kind == QLatin1String("local-sticker")
        || kind == QLatin1String("graphic");
}

// Touching ranges do not overlap: a clip from 0 to 3000 leaves a drop at exactly 3000 free to use
// the same lane.
bool overlaps(qint64 start, qint64 length, qint64 from, qint64 span)
{
    return start < addTime(from, span) && addTime(start, length) > from;
}

// The start belongs to the clip and the end does not, so at the edge shared by two adjoining clips
// only the later one is hit.
bool contains(qint64 start, qint64 length, qint64 time)
{
    return start <= time && time < addTime(start, length);
}

// Where a new text or layer item lands, or the clip it applies to.
struct Landing {
    // A display row, not a lane: with two text lanes, row 3 is tracks.at(1).
    int row = 0;
    bool inserting = false;
    // Empty means a new clip is made; otherwise start and length are taken over from this clip.
    QString target;
    qint64 start = 0;
    qint64 length = 0;
};

// Accepts only the row of an existing track that is not audio, never a place between rows. The
// bounds are tested before tracks.at() is reached, so the order of the conditions matters.
QVariantMap transitionPlan(const Project& project, const QVariantMap& request, int row, bool insertion,
    const QList<TrackRef>& tracks, const LibraryDropContext& context, qint64 hitTime)
{
    const int textRows = int(project.textTracks.size());
    if (row < textRows || insertion || row - textRows >= tracks.size() || tracks.at(row - textRows).audio)
        return invalidPlan();
    const int lane = tracks.at(row - textRows).lane;
    const std::optional<SeamSpot> seam = findSeam(
        project, lane, hitTime, request.value(QStringLiteral("seamTolerance")).toLongLong(), context.clipBusy);
    if (!seam)
        return invalidPlan();
    // Centres the transition on the seam: a seam at 5000 with a duration of 600 starts at 4700.
    const qint64 start = seam->time - seam->duration / 2;
    const QVariantMap segment{{QStringLiteral("start"), start}, {QStringLiteral("length"), seam->duration},
        {QStringLiteral("lane"), lane}, {QStringLiteral("previewRow"), row},
        {QStringLiteral("name"), request.value(QStringLiteral("name"), QString())}};
    return {{QStringLiteral("valid"), true}, {QStringLiteral("target"), seam->target},
        {QStringLiteral("seamLeft"), seam->left}, {QStringLiteral("row"), row}, {QStringLiteral("start"), start},
        {QStringLiteral("segments"), QVariantList{segment}}};
}

// The clip under `hitTime` on the row the item is over, for the kinds that apply to one.
QString hitTarget(const Project& project, const QString& kind, int row, const QList<TrackRef>& tracks,
    const QList<qint64>& starts, qint64 hitTime)
{
    const int textRows = int(project.textTracks.size());
    QString target;
    if (row < textRows && textTargetKind(kind)) {
        // The search does not stop at a match, so where several clips hold the time the last one
        // in the list wins. Graphics are passed over, since text looks do not apply to them.
        for (const TextClip& clip : project.texts) {
            if (clip.lane == row && !isGraphic(clip) && contains(clip.startMs, clip.durationMs, hitTime))
                target = clip.id;
        }
    } else if (row >= textRows && row - textRows < tracks.size() && !tracks.at(row - textRows).audio
        && (kind == QLatin1String("local-adjustment") || kind == QLatin1String("local-lut")
            || kind == QLatin1String("adjustment"))) {
        const int lane = tracks.at(row - textRows).lane;
        // `starts` runs parallel to project.clips, so both must come from the same state of the
        // project.
        for (qsizetype i = 0; i < project.clips.size(); ++i) {
            const Clip& clip = project.clips.at(i);
            if (clip.lane == lane && contains(starts.at(i), clip.length(), hitTime))
                target = clip.id;
        }
    }
    return target;
}

// The landing on an existing clip; false when the item may not go there.
bool onTarget(const Project& project, const QString& kind, const QList<qint64>& starts,
    const LibraryDropContext& context, Landing& landing)
{
    // The busy test is optional; without one no clip counts as busy.
    const bool busy = context.clipBusy && context.clipBusy(landing.target);
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (clip.id != landing.target)
            continue;
        // The preview then covers the whole target clip rather than a stretch beginning at the
        // drop time.
        landing.start = starts.at(i);
        landing.length = clip.length();
        // Text kinds cannot go on a video-side clip, and a filter layer takes nothing. Start and
        // length are already filled in when this refuses, so the result has to be checked before
        // they are used.
        return !textKind(kind) && clip.trackKind() != QLatin1String("filter") && !busy
            && !project.track(false, clip.lane).locked;
    }
    for (const TextClip& clip : project.texts) {
        if (clip.id != landing.target)
            continue;
        landing.start = clip.startMs;
        landing.length = clip.durationMs;
        return textTargetKind(kind) && !isGraphic(clip) && !busy && !project.textLaneLocked(clip.lane);
    }
    // A target id that matches no clip is refused, not turned into a new clip.
    return false;
}

// A new text clip at `time`: onto the text lane of the row, or a new lane; false for a locked lane.
bool asText(const Project& project, const QString& kind, qint64 time, bool insertion, Landing& landing)
{
    const int textRows = int(project.textTracks.size());
    // Rows down among the tracks are pulled up to the place just below the last text lane: with
    // two text lanes, row 5 becomes row 2 with a new lane there.
    if (landing.row > textRows) {
        landing.row = textRows;
        landing.inserting = true;
        return true;
    }
    if (landing.row == textRows || insertion) {
        landing.inserting = true;
        return true;
    }
    // Asked only once the existing lane is to be used, so inserting a new lane beside a locked one
    // is still allowed.
    if (project.textLaneLocked(landing.row))
        return false;
    const bool graphic = graphicKind(kind);
    for (const TextClip& clip : project.texts) {
        if (clip.lane != landing.row)
            continue;
        // A single clip of the other sort, or one in the way, is enough for a new lane. The row
        // stays the same, so the new lane goes in at the row pointed at.
        if (isGraphic(clip) != graphic || overlaps(clip.startMs, clip.durationMs, time, kTextLengthMs)) {
            landing.inserting = true;
            break;
        }
    }
    return true;
}

// A new layer clip at `time`: onto the video lane of the row, or a new track; false for a
// locked lane, where only a filter gets a track of its own.
bool asLayer(const Project& project, const QString& kind, qint64 time, bool insertion, const QList<TrackRef>& tracks,
    const QList<qint64>& starts, Landing& landing)
{
    const int textRows = int(project.textTracks.size());
    const int trackCount = int(tracks.size());
    // A row over the text lanes moves to the first track, and one too far down to the place below
    // the last track. With one text lane and three tracks the range is 1 to 4, and 4 means a new
    // track.
    landing.row = std::clamp(landing.row, textRows, textRows + trackCount);
    if (landing.row == textRows + trackCount || insertion) {
        landing.inserting = true;
        return true;
    }
    const TrackRef track = tracks.at(landing.row - textRows);
    // Comes before the audio case, so a locked sound track also refuses every layer kind but
    // "filter" instead of getting a new track at its row.
    if (project.track(track.audio, track.lane).locked) {
        if (kind != QLatin1String("filter"))
            return false;
        landing.inserting = true;
        return true;
    }
    if (track.audio) {
        landing.inserting = true;
        return true;
    }
    const QString trackKind = libraryTrackKind(kind);
    // An empty lane takes any layer kind, since only clips already on it can conflict.
    for (qsizetype i = 0; i < project.clips.size(); ++i) {
        const Clip& clip = project.clips.at(i);
        if (clip.lane != track.lane)
            continue;
        // Lanes hold one track kind each: an adjustment dropped on a lane with ordinary video
        // clips gets a new track even where there is a gap.
        if (clip.trackKind() != trackKind || overlaps(starts.at(i), clip.length(), time, kLayerLengthMs)) {
            landing.inserting = true;
            break;
        }
    }
    return true;
}

} // namespace

// Only the row goes in, and only the row and the inserting flag come out. Both are written on a
// refusal too, so the return value must be checked first.
bool libraryTextLanding(
    const Project& project, const QString& kind, qint64 time, bool insertion, LibraryLanding& landing)
{
    Landing rule;
    rule.row = landing.row;
    const bool allowed = asText(project, kind, time, insertion, rule);
    landing.row = rule.row;
    landing.inserting = rule.inserting;
    return allowed;
}

bool libraryLayerLanding(const Project& project, const QString& kind, qint64 time, bool insertion,
    const QList<TrackRef>& tracks, LibraryLanding& landing)
{
    Landing rule;
    rule.row = landing.row;
    const bool allowed = asLayer(project, kind, time, insertion, tracks, clipStarts(project), rule);
    landing.row = rule.row;
    landing.inserting = rule.inserting;
    return allowed;
}

// planLibraryDrop refuses a kind that is not in this list, so a new kind has to be added here as
// well as to the tests that sort kinds.
const QStringList& libraryKinds()
{
    static const QStringList kinds{QStringLiteral("code-animation"), QStringLiteral("adjustment"),
        QStringLiteral("filter"), kTransition, QStringLiteral("sticker"), QStringLiteral("local-adjustment"),
        QStringLiteral("local-text"), QStringLiteral("local-sticker"), QStringLiteral("graphic"),
        QStringLiteral("new-adjustment"), QStringLiteral("new-text"), QStringLiteral("textpreset"),
        QStringLiteral("local-lut")};
    return kinds;
}

bool textKind(const QString& kind)
{
    return graphicKind(kind) || kind == QLatin1String("local-text") || kind == QLatin1String("new-text")
        || kind == QLatin1String("textpreset");
}

// Whatever is not named here falls through to "adjustment", even a text kind, so the answer means
// something only for layer kinds.
QString libraryTrackKind(const QString& kind)
{
    if (kind == QLatin1String("code-animation"))
        return QStringLiteral("video");
    if (kind == QLatin1String("filter"))
        return QStringLiteral("filter");
    return QStringLiteral("adjustment");
}

QVariantMap planLibraryDrop(const Project& project, const QVariantMap& request, const LibraryDropContext& context)
{
    const QString kind = request.value(QStringLiteral("kind")).toString();
    const auto timeValue = request.constFind(QStringLiteral("time"));
    // A missing time means the playhead, while a time of 0 that is present stays 0. A negative
    // time is refused below.
    const qint64 time = timeValue == request.cend() ? context.playhead : timeValue->toLongLong();
    const auto hitValue = request.constFind(QStringLiteral("hitTime"));
    // Targets and seams are looked up at hitTime, while new clips start at `time`; the two may
    // differ.
    const qint64 hitTime = hitValue == request.cend() ? time : hitValue->toLongLong();
    if (!context.editing || context.busy || context.recording || !libraryKinds().contains(kind) || time < 0)
        return invalidPlan();

    Landing landing;
    landing.row = std::max(request.value(QStringLiteral("row")).toInt(), 0);
    // Defaults to true, so a request without this key gets no hit test and asks for a new lane or
    // track, unless it names a target.
    const bool insertion = request.value(QStringLiteral("insertion"), true).toBool();
    const QList<TrackRef> tracks = project.orderedTracks();
    if (kind == kTransition)
        return transitionPlan(project, request, landing.row, insertion, tracks, context, hitTime);

    const int textRows = int(project.textTracks.size());
    const bool text = textKind(kind);
    landing.length = text ? kTextLengthMs : kLayerLengthMs;
    // With free layers switched off (they are on when the setting is missing), a layer can land no
    // further down than the count of video tracks: with one text lane and two video tracks, row 6
    // becomes row 3.
    if (!text
        && !project.library.value(QStringLiteral("projectSettings"))
                .toObject()
                .value(QStringLiteral("freeLayers"))
                .toBool(true)) {
        const int videoTracks
            = int(std::count_if(tracks.cbegin(), tracks.cend(), [](const TrackRef& track) { return !track.audio; }));
        landing.row = std::min(landing.row, textRows + videoTracks);
    }
    const QList<qint64> starts = clipStarts(project);
    // A target named in the request goes before the hit test.
    landing.target = request.value(QStringLiteral("target")).toString();
    if (!insertion && landing.target.isEmpty())
        landing.target = hitTarget(project, kind, landing.row, tracks, starts, hitTime);
    // These two always make a clip of their own, so even a target named in the request is dropped.
    if (kind == QLatin1String("code-animation") || kind == QLatin1String("filter"))
        landing.target.clear();

    landing.start = time;
    bool allowed = false;
    if (!landing.target.isEmpty())
        allowed = onTarget(project, kind, starts, context, landing);
    else if (text)
        allowed = asText(project, kind, time, insertion, landing);
    else
        allowed = asLayer(project, kind, time, insertion, tracks, starts, landing);
    if (!allowed)
        return invalidPlan();

    // Text row 2 gives lane -102; layers all give 0, and their row travels in previewRow.
    const int previewLane = text ? kTextPreviewLane - landing.row : 0;
    const QVariantMap segment{{QStringLiteral("valid"), true},
        {QStringLiteral("name"), request.value(QStringLiteral("name"), kind)}, {QStringLiteral("start"), landing.start},
        {QStringLiteral("length"), landing.length}, {QStringLiteral("previewRow"), landing.row},
        {QStringLiteral("lane"), previewLane}, {QStringLiteral("previewLane"), previewLane},
        {QStringLiteral("audio"), false}, {QStringLiteral("text"), text}};
    // The outer start is the requested time, even when an existing clip is the target; that clip's
    // own start is in the segment.
    return {{QStringLiteral("valid"), true}, {QStringLiteral("start"), time},
        {QStringLiteral("target"), landing.target}, {QStringLiteral("segments"), QVariantList{segment}},
        {QStringLiteral("insertingTrack"), landing.inserting}, {QStringLiteral("row"), landing.row}};
}

} // namespace tesk

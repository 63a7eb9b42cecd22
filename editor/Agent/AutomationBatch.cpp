/*
 * Applies a JSON list of edit operations to a copy of a project and answers with that copy and an
 * error code, empty on success. runBatch makes the copy, applyOperations runs the list in order up
 * to the first error, and applyOperation finds the clip by its id and passes it to the helper for
 * the operation. Later operations see what earlier ones changed. Changes made before an error stay
 * in the copy, so the code has to be looked at before the copy is used. A bounded cache keeps
 * results by request id.
 */
#include "editor/Agent/AutomationBatch.h"

#include "editor/Text/TextClipPlacement.h"
#include "editor/Timeline/ClipFades.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <cmath>

namespace tesk::automation {
namespace {

// In milliseconds, 24 hours. integerMember holds every number it reads to this bound, lanes
// included.
constexpr double timeLimit = 86400000.0;
// The highest lane index, so lanes 0 to 63 can be named.
constexpr int laneLimit = 63;
// Compared with QString::size, which counts UTF-16 units: a character outside the basic plane
// counts as two.
constexpr qsizetype textLimit = 10000;

// A missing member and one that is not a string both read as empty text.
QString textMember(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString();
}

// Names the lane in the stored track order, at the place the order's rule
// gives it (video lanes from the top down, audio lanes from the top up), and
// counts it among the project's lanes.
void addTrackRef(Project& project, bool audio, int lane)
{
    const TrackRef ref{audio, lane};
    if (!project.trackOrder.contains(ref)) {
        // With video lanes stored as 3, 1, 0, lane 2 goes in before 1; with audio lanes 0, 2, lane
        // 1 goes in before 2. When no such neighbour is found, the lane goes to the end.
        qsizetype at = project.trackOrder.size();
        for (qsizetype i = 0; i < project.trackOrder.size(); ++i) {
            const TrackRef& other = project.trackOrder.at(i);
            if (other.audio == audio && (audio ? other.lane > lane : other.lane < lane)) {
                at = i;
                break;
            }
        }
        project.trackOrder.insert(at, ref);
    }
    int& count = audio ? project.audioLaneCount : project.videoLaneCount;
    // Lane 4 makes the count at least 5; a lower lane leaves it as it is.
    count = std::max(count, lane + 1);
}

// The text lane's state, created with defaults up to `lane`.
TrackState& textTrack(Project& project, int lane)
{
    // Lane 3 of an empty list appends four states. The reference returned holds only until the
    // list grows again.
    while (project.textTracks.size() <= lane)
        project.textTracks.append(TrackState{});
    return project.textTracks[lane];
}

bool badSourceRange(const Asset& asset, qint64 in, qint64 out, qint64 frameMs)
{
    // With a frame of 40 ms, 100 to 140 passes and 100 to 139 does not. A still image has no end
    // to run past, so its `out` is not held to the duration. The -1 that integerMember gives for a
    // malformed number fails here for either bound.
    return in < 0 || out - in < frameMs || (!asset.stillImage && out > asset.durationMs);
}

// Keeps each fade on the same moment of the media when the clip's start is cut: with a shift of
// 200, a fade at offset 500 moves to 300. One that lay before the new start gets a negative
// offset.
template <typename AnyClip> void shiftFades(AnyClip& clip, qint64 shift)
{
    for (AudioFadeEnvelope& fade : clip.audioFades)
        fade.offset -= shift;
}

QString addOperation(Project& project, const QJsonObject& op, qint64 frameMs)
{
    const QString kind = textMember(op, QStringLiteral("kind"));
    const qint64 start = integerMember(op, QStringLiteral("start"), 0);
    const qint64 lane = integerMember(op, QStringLiteral("lane"), 0);
    // A malformed start or lane arrives as -1 and is refused here, while a missing one counts as
    // 0.
    if (start < 0 || lane < 0 || lane > laneLimit)
        return QStringLiteral("invalid_start_or_lane");
    if (kind == QLatin1String("text")) {
        const QString value = textMember(op, QStringLiteral("value"));
        const qint64 duration = integerMember(op, QStringLiteral("duration"), 3000);
        if (value.isEmpty() || value.size() > textLimit || duration < frameMs)
            return QStringLiteral("invalid_text");
        TextClip text = newTextClip(value, start, static_cast<int>(lane));
        text.durationMs = duration;
        project.texts.append(text);
        if (textTrack(project, static_cast<int>(lane)).locked)
            return QStringLiteral("locked_track");
        return {};
    }
    const QString assetId = textMember(op, QStringLiteral("assetId"));
    const Asset* asset = project.asset(assetId);
    if (!asset || project.virtualAsset(assetId))
        return QStringLiteral("asset_unavailable");
    const bool audio = kind == QLatin1String("audio");
    // An asset with both picture and sound may be added as either kind. A kind that is neither
    // video nor audio also ends here, text having returned above.
    if ((kind == QLatin1String("video") && asset->audioOnly) || (audio && !asset->hasAudio)
        || (kind != QLatin1String("video") && !audio))
        return QStringLiteral("invalid_asset_kind");
    if (project.track(audio, static_cast<int>(lane)).locked)
        return QStringLiteral("locked_track");
    // The lookup above may have added a lane state, which can move the list.
    asset = project.asset(assetId);
    // Left out, the two bounds take the asset from 0 to its full duration.
    const qint64 in = integerMember(op, QStringLiteral("in"), 0);
    const qint64 out = integerMember(op, QStringLiteral("out"), asset->durationMs);
    if (badSourceRange(*asset, in, out, frameMs))
        return QStringLiteral("invalid_source_range");
    if (audio) {
        MusicClip music;
        music.id = newId();
        music.assetId = assetId;
        music.startMs = start;
        music.inMs = in;
        music.outMs = out;
        music.volume = 0.5;
        music.lane = static_cast<int>(lane);
        music.enabled = true;
        project.music.append(music);
    } else {
        Clip clip = makeClip(assetId, in, out);
        clip.startMs = start;
        clip.lane = static_cast<int>(lane);
        project.clips.append(clip);
    }
    // Reached by audio and video only; the text branch keeps its lanes in textTracks.
    addTrackRef(project, audio, static_cast<int>(lane));
    return {};
}

template <typename AnyClip>
QString clipRangeOperation(
    Project& project, QList<AnyClip>& list, qsizetype index, bool split, const QJsonObject& op, qint64 frameMs)
{
    // Refers into `list`, so the append that ends a split has to come after the last use of it:
    // growing the list can move its items.
    AnyClip& clip = list[index];
    const Asset* asset = project.asset(clip.assetId);
    // From here on one millisecond of the source is one of the timeline, which the sums below rest
    // on; a clip with `timing` set would not fit them.
    if (!asset || project.virtualAsset(clip.assetId) || !clip.timing.isEmpty())
        return QStringLiteral("trim_or_split_retimed_compound_unsupported");
    if (!split) {
        const qint64 in = integerMember(op, QStringLiteral("in"), clip.inMs);
        const qint64 out = integerMember(op, QStringLiteral("out"), clip.outMs);
        if (badSourceRange(*asset, in, out, frameMs))
            return QStringLiteral("invalid_source_range");
        // The shift is how far the end that plays first has moved: inMs for a forward clip, outMs
        // for a reversed one. Moving `in` from 100 to 300 gives 200; reversed, moving `out` from
        // 1000 to 900 gives 100. It needs the old bounds, so it comes before they are overwritten.
        shiftFades(clip, clip.reversed ? clip.outMs - out : in - clip.inMs);
        clip.inMs = in;
        clip.outMs = out;
        clampClipFades(clip);
        return {};
    }
    const qint64 t = integerMember(op, QStringLiteral("time"), -1);
    const qint64 start = clip.startMs;
    const qint64 length = clip.outMs - clip.inMs;
    // Both halves must last at least a frame: for a clip at 1000 of length 500 and a frame of 40,
    // times from 1040 to 1460 pass. A missing time reads as -1 and is refused.
    if (t < 0 || t - start < frameMs || start + length - t < frameMs)
        return QStringLiteral("split_outside_clip");
    AnyClip right = clip;
    right.id = newId();
    const qint64 offset = t - start;
    // For the source 200 to 700 split 100 ms after its start, a forward clip is cut at 300: the
    // left half keeps 200 to 300, the right 300 to 700. A reversed clip plays its end first and is
    // cut at 600: the left half keeps 600 to 700, the right 200 to 600.
    const qint64 cut = clip.reversed ? clip.outMs - offset : clip.inMs + offset;
    if (clip.reversed) {
        clip.inMs = cut;
        right.outMs = cut;
    } else {
        clip.outMs = cut;
        right.inMs = cut;
    }
    right.startMs = t;
    // Both halves carry copies of the fades, but only the right one starts later, so only its
    // offsets move.
    shiftFades(right, offset);
    // The two halves meet without a fade at the cut: the left keeps its fade-in, the right its
    // fade-out.
    clip.fadeOutMs = 0;
    right.fadeInMs = 0;
    clampClipFades(clip);
    clampClipFades(right);
    list.append(right);
    return {};
}

QString textRangeOperation(Project& project, qsizetype index, bool split, const QJsonObject& op, qint64 frameMs)
{
    TextClip& text = project.texts[index];
    if (!split) {
        const qint64 start = integerMember(op, QStringLiteral("start"), text.startMs);
        const qint64 duration = integerMember(op, QStringLiteral("duration"), text.durationMs);
        // Values left out of the operation keep their present setting; malformed ones are -1 and
        // fail here.
        if (start < 0 || duration < frameMs)
            return QStringLiteral("invalid_text_range");
        text.startMs = start;
        text.durationMs = duration;
        return {};
    }
    const qint64 t = integerMember(op, QStringLiteral("time"), -1);
    if (t < 0 || t - text.startMs < frameMs || text.startMs + text.durationMs - t < frameMs)
        return QStringLiteral("split_outside_clip");
    TextClip right = text;
    right.id = newId();
    right.startMs = t;
    // Worked out before the left half is shortened, as it needs the old duration. A text at 1000
    // lasting 500, split at 1200, leaves 200 on the left and 300 on the right.
    right.durationMs = text.startMs + text.durationMs - t;
    text.durationMs = t - text.startMs;
    project.texts.append(right);
    return {};
}

QString transformOperation(ClipTransform& transform, const QJsonObject& op)
{
    const QJsonObject properties = op.value(QStringLiteral("properties")).toObject();
    if (properties.isEmpty())
        return QStringLiteral("empty_transform");
    // One row for each property that can be set: its JSON name, the field it goes to, the range
    // with both ends allowed, and the error for a value outside it.
    struct Member {
        const char* key;
        double ClipTransform::*field;
        double low;
        double high;
        const char* code;
    };
    static const Member members[] = {
        {"scaleX", &ClipTransform::scaleX, 0.01, 10, "invalid_scale"},
        {"scaleY", &ClipTransform::scaleY, 0.01, 10, "invalid_scale"},
        {"x", &ClipTransform::x, -20000, 20000, "invalid_position"},
        {"y", &ClipTransform::y, -20000, 20000, "invalid_position"},
        {"rotation", &ClipTransform::rotation, -36000, 36000, "invalid_rotation"},
        {"radius", &ClipTransform::radius, 0, 2000, "invalid_radius"},
    };
    // Each property is stored as soon as it passes, so those ahead of a refused one have already
    // changed the transform.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.value().isDouble() || !std::isfinite(it.value().toDouble()))
            return QStringLiteral("number_required");
        const double v = it.value().toDouble();
        const Member* member = nullptr;
        for (const Member& candidate : members) {
            if (it.key() == QLatin1String(candidate.key))
                member = &candidate;
        }
        if (!member)
            return QStringLiteral("unsupported_transform_property");
        if (v < member->low || v > member->high)
            return QString::fromLatin1(member->code);
        transform.*(member->field) = v;
    }
    return {};
}

// Tells which of the project's lists an index belongs to: clips, music or texts. The index has no
// meaning without it.
enum class Kind { Main, Audio, Text };

// Searches from the end, so of several items with one id the last in the list is found; -1 when
// there is none.
template <typename List> qsizetype lastIndexOf(const List& list, const QString& id)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

QString moveOperation(Project& project, Kind kind, qsizetype index, const QJsonObject& op)
{
    const int present = kind == Kind::Main ? project.clips.at(index).lane
        : kind == Kind::Audio              ? project.music.at(index).lane
                                           : project.texts.at(index).lane;
    // A start must be given, since its fallback of -1 is refused below; without a lane the clip
    // stays on the one it has.
    const qint64 start = integerMember(op, QStringLiteral("start"), -1);
    const qint64 lane = integerMember(op, QStringLiteral("lane"), present);
    if (start < 0 || lane < 0 || lane > laneLimit)
        return QStringLiteral("invalid_destination");
    const int to = static_cast<int>(lane);
    if (kind == Kind::Text) {
        if (textTrack(project, to).locked)
            return QStringLiteral("locked_track");
        project.texts[index].startMs = start;
        project.texts[index].lane = to;
        return {};
    }
    const bool audio = kind == Kind::Audio;
    if (project.track(audio, to).locked)
        return QStringLiteral("locked_track");
    if (audio) {
        project.music[index].startMs = start;
        project.music[index].lane = to;
    } else {
        project.clips[index].startMs = start;
        project.clips[index].lane = to;
    }
    addTrackRef(project, audio, to);
    return {};
}

QString applyOperation(Project& project, const QJsonValue& value, qint64 frameMs)
{
    if (!value.isObject())
        return QStringLiteral("operation_must_be_object");
    const QJsonObject op = value.toObject();
    const QString name = textMember(op, QStringLiteral("op"));
    const QString id = textMember(op, QStringLiteral("id"));
    if (name == QLatin1String("add"))
        return addOperation(project, op, frameMs);

    Kind kind = Kind::Main;
    // The lists are searched in a fixed order, clips, music, texts, and the first with a match
    // settles the kind.
    qsizetype index = lastIndexOf(project.clips, id);
    if (index < 0) {
        kind = Kind::Audio;
        index = lastIndexOf(project.music, id);
    }
    if (index < 0) {
        kind = Kind::Text;
        index = lastIndexOf(project.texts, id);
    }
    if (index < 0)
        return QStringLiteral("clip_not_found");
    // Only the lane the clip is on now is tested here; moveOperation tests the destination as
    // well. Reading adds no lane state: a text lane beyond the list counts as unlocked, and
    // as_const selects the const form of track.
    const bool locked = kind == Kind::Text
        ? project.texts.at(index).lane >= 0 && project.texts.at(index).lane < project.textTracks.size()
            && project.textTracks.at(project.texts.at(index).lane).locked
        : std::as_const(project)
              .track(kind == Kind::Audio,
                  kind == Kind::Audio ? project.music.at(index).lane : project.clips.at(index).lane)
              .locked;
    if (locked)
        return QStringLiteral("locked_track");

    if (name == QLatin1String("delete")) {
        if (kind == Kind::Main)
            project.clips.removeAt(index);
        else if (kind == Kind::Audio)
            project.music.removeAt(index);
        else
            project.texts.removeAt(index);
        return {};
    }
    if (name == QLatin1String("move"))
        return moveOperation(project, kind, index, op);
    if (name == QLatin1String("enabled")) {
        const QJsonValue enabled = op.value(QStringLiteral("value"));
        if (!enabled.isBool())
            return QStringLiteral("boolean_required");
        if (kind == Kind::Main)
            project.clips[index].enabled = enabled.toBool();
        else if (kind == Kind::Audio)
            project.music[index].enabled = enabled.toBool();
        else
            project.texts[index].enabled = enabled.toBool();
        return {};
    }
    if (name == QLatin1String("text")) {
        const QJsonValue text = op.value(QStringLiteral("value"));
        if (kind != Kind::Text || !text.isString() || text.toString().isEmpty() || text.toString().size() > textLimit)
            return QStringLiteral("invalid_text");
        project.texts[index].text = text.toString();
        return {};
    }
    if (name == QLatin1String("volume")) {
        // A value that is missing or not a number becomes -1 and falls to the range test, which
        // lets 0 and 4 themselves through.
        const double v = op.value(QStringLiteral("value")).toDouble(-1);
        if (kind == Kind::Text || !std::isfinite(v) || v < 0 || v > 4)
            return QStringLiteral("invalid_volume");
        if (kind == Kind::Main)
            project.clips[index].volume = v;
        else
            project.music[index].volume = v;
        return {};
    }
    if (name == QLatin1String("transform")) {
        if (kind == Kind::Audio)
            return QStringLiteral("audio_has_no_visual_transform");
        return transformOperation(
            kind == Kind::Main ? project.clips[index].transform : project.texts[index].transform, op);
    }
    if (name == QLatin1String("trim") || name == QLatin1String("split")) {
        const bool split = name == QLatin1String("split");
        if (kind == Kind::Text)
            return textRangeOperation(project, index, split, op, frameMs);
        if (kind == Kind::Main)
            return clipRangeOperation(project, project.clips, index, split, op, frameMs);
        return clipRangeOperation(project, project.music, index, split, op, frameMs);
    }
    return QStringLiteral("unsupported_operation");
}

} // namespace

// Only a missing member gives the fallback. One that is present but unusable, such as 2.5, a
// string or a number over the limit, gives -1, so that a mistake is not taken for the default. A
// genuine -1 looks the same, so callers have to refuse negative results.
qint64 integerMember(const QJsonObject& object, const QString& key, qint64 fallback)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return fallback;
    if (!it->isDouble())
        return -1;
    const double v = it->toDouble();
    // Tested before the cast, because converting a double that qint64 cannot hold is undefined.
    if (!std::isfinite(v) || std::trunc(v) != v || std::abs(v) > timeLimit)
        return -1;
    return static_cast<qint64>(v);
}

qint64 frameLength(double frameRate)
{
    // A valid project always has a rate; anything else counts as one frame a second.
    if (!std::isfinite(frameRate) || frameRate <= 0)
        return 1000;
    // Rounded up, so that a clip of the least length is no shorter than a frame: 30 frames a
    // second give 34 ms, 25 give exactly 40.
    return static_cast<qint64>(std::ceil(1000.0 / frameRate));
}

QString requestFingerprint(const QJsonObject& request)
{
    // QJsonObject keeps its keys sorted, so two requests that differ only in the order of their
    // members get the same fingerprint.
    const QByteArray compact = QJsonDocument(request).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex());
}

// The pointer leads into the cache itself and should not be kept across a call of store, which may
// erase or replace the entry. What it points to holds the fingerprint under "hash" and the answer
// under "result".
const QJsonObject* RequestCache::find(const QString& requestId) const
{
    const auto it = m_entries.constFind(requestId);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void RequestCache::store(const QString& requestId, const QString& fingerprint, const QJsonObject& result)
{
    // Room is made before the insert, so the cache does not grow past `capacity`. The entry
    // dropped is the first in the container's own order.
    while (m_entries.size() >= capacity)
        m_entries.erase(m_entries.begin());
    m_entries.insert(requestId, QJsonObject{{QStringLiteral("hash"), fingerprint}, {QStringLiteral("result"), result}});
}

QString applyOperations(Project& working, const QJsonArray& operations, qint64 frameMs)
{
    for (const QJsonValue& operation : operations) {
        const QString code = applyOperation(working, operation, frameMs);
        if (!code.isEmpty())
            return code;
    }
    return {};
}

BatchResult runBatch(const Project& open, const QJsonArray& operations)
{
    BatchResult result{open, {}};
    result.working.makeExplicit();
    result.code = applyOperations(result.working, operations, frameLength(result.working.canvasFrameRate));
    if (!result.code.isEmpty())
        return result;
    result.working.clearEmptyTracks();
    // The result is tested as a whole only after the last operation, so a batch may pass through
    // states that would be refused on their own, such as two clips overlapping while they swap
    // places in two moves.
    if (!result.working.valid())
        result.code = QStringLiteral("invalid_result_overlapping_clips_or_limits");
    return result;
}

QJsonObject failure(const QString& code)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), code}};
}

} // namespace tesk::automation

#include "editor/Speed/SpeedRetime.h"

#include "model/settings/Speed.h"
#include "model/settings/SpeedMap.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace tesk::speed {

namespace {

const QString kSourceAsset = QStringLiteral("sourceAsset");
const QString kSourceIn = QStringLiteral("sourceIn");
const QString kSourceOut = QStringLiteral("sourceOut");
const QString kSourceReversed = QStringLiteral("sourceReversed");
const QString kKeys = QStringLiteral("keys");
const QString kTime = QStringLiteral("time");
const QString kValue = QStringLiteral("value");

// A clip's media time to a position in its original source range, prepared once per clip: the
// retimed source range's speed map and the offset of the in-point in it.
struct OffsetMap {
    bool retimed = false;
    qint64 inMs = 0;
    SpeedMap speed;
    double offsetMs = 0;

    double at(double mediaMs) const
    {
        if (!retimed)
            return mediaMs - static_cast<double>(inMs);
        return speed.sourceTime(mediaMs) - offsetMs;
    }
};

// The source of a retimed clip through the speed map of its retimed range, read once.
template <class C> Source sourceOf(const C& clip, const SpeedMap& speed)
{
    const QJsonObject& timing = clip.timing;
    const qint64 in = wholeMs(timing.value(kSourceIn));
    const qint64 out = wholeMs(timing.value(kSourceOut));
    const qint64 range = out - in;
    const double from = clip.inMs != 0 ? speed.sourceTime(static_cast<double>(clip.inMs)) : 0.0;
    const double to = clip.outMs < speed.outputLength() ? speed.sourceTime(static_cast<double>(clip.outMs))
                                                        : static_cast<double>(range);
    const bool sourceReversed = timing.value(kSourceReversed).toBool(false);
    Source source;
    source.assetId = timing.value(kSourceAsset).toString();
    if (sourceReversed) {
        source.inMs = roundSpeedTime(static_cast<double>(out) - to);
        source.outMs = roundSpeedTime(static_cast<double>(out) - from);
    } else {
        source.inMs = roundSpeedTime(static_cast<double>(in) + from);
        source.outMs = roundSpeedTime(static_cast<double>(in) + to);
    }
    source.reversed = sourceReversed != clip.reversed;
    source.offsetMs = from;
    return source;
}

template <class C> bool retimed(const C& clip)
{
    return !clip.timing.value(kSourceAsset).toString().isEmpty();
}

template <class C> SpeedMap retimedRange(const C& clip, SpeedMapCache& maps)
{
    return maps.of(wholeMs(clip.timing.value(kSourceOut)) - wholeMs(clip.timing.value(kSourceIn)), clip.timing);
}

// The offsets of a clip whose source is `source`, read through `speed` when it is retimed.
template <class C> OffsetMap offsetMapOf(const C& clip, const Source& source, SpeedMap speed)
{
    OffsetMap map;
    map.inMs = clip.inMs;
    map.retimed = retimed(clip);
    if (map.retimed) {
        map.speed = std::move(speed);
        map.offsetMs = source.offsetMs;
    }
    return map;
}

// A clip's original source and its offsets, from one read of its speed map.
struct Original {
    Source source;
    OffsetMap offsets;
};

template <class C> Original originalOf(const C& clip, SpeedMapCache& maps)
{
    if (!retimed(clip)) {
        const Source source{clip.assetId, clip.inMs, clip.outMs, clip.reversed, 0};
        return {source, offsetMapOf(clip, source, SpeedMap())};
    }
    SpeedMap speed = retimedRange(clip, maps);
    const Source source = sourceOf(clip, speed);
    return {source, offsetMapOf(clip, source, std::move(speed))};
}

// The same for a caller that keeps no maps.
template <class C> Original originalOf(const C& clip)
{
    SpeedMapCache maps;
    return originalOf(clip, maps);
}

template <class C> OriginalPlace placeOf(const C& clip, double mediaMs, SpeedMapCache& maps)
{
    const Original original = originalOf(clip, maps);
    return {original.source, original.offsets.at(mediaMs), original.offsets.speed};
}

// Media times of the old clip to whole output milliseconds of the new speed map.
struct TimeMap {
    OffsetMap offsets;
    qint64 sourceLength = 0;
    SpeedMap speed;
    QJsonObject timing;
    qint64 length = 1;
    qint64 oldIn = 0;
    qint64 oldOut = 0;

    double output(double mediaMs) const { return speed.outputTime(offsets.at(mediaMs)); }
    // An output time kept on a whole millisecond inside the clip.
    qint64 inside(double mediaMs) const { return std::clamp<qint64>(roundSpeedTime(output(mediaMs)), 0, length - 1); }
    bool covers(double mediaMs) const
    {
        return static_cast<double>(oldIn) <= mediaMs && mediaMs < static_cast<double>(oldOut);
    }
};

// The map from `old`, read as `original`, to `timing` read through `speed` (the map of the
// original source's length).
template <class C>
TimeMap timeMapOf(const C& old, const Original& original, const QJsonObject& timing, SpeedMap speed, qint64 length)
{
    TimeMap map;
    map.offsets = original.offsets;
    map.sourceLength = original.source.length();
    map.speed = std::move(speed);
    map.timing = timing;
    map.length = std::max<qint64>(length, 1);
    map.oldIn = old.inMs;
    map.oldOut = old.outMs;
    return map;
}

// The keys of a settings document at their new times: keys outside the old visible range
// dropped, a later key landing on the same millisecond replacing an earlier one.
QJsonObject remappedKeys(QJsonObject document, const TimeMap& map)
{
    QJsonObject keys = document.value(kKeys).toObject();
    for (auto entry = keys.begin(); entry != keys.end(); ++entry) {
        QMap<qint64, QJsonValue> moved;
        const QJsonArray list = entry.value().toArray();
        for (const QJsonValue& value : list) {
            const QJsonObject key = value.toObject();
            const double time = key.value(kTime).toDouble(0);
            if (!map.covers(time))
                continue;
            moved.insert(map.inside(time), key.value(kValue));
        }
        QJsonArray remapped;
        for (auto it = moved.constBegin(); it != moved.constEnd(); ++it)
            remapped.append(QJsonObject{{kTime, it.key()}, {kValue, it.value()}});
        entry.value() = remapped;
    }
    document.insert(kKeys, keys);
    return document;
}

// What a clip and a music clip share: audio keys, fades, envelopes and markers.
template <class C> void remapSound(C& clip, const C& old, const TimeMap& map)
{
    clip.audioSettings = remappedKeys(clip.audioSettings, map);
    clip.fadeInMs = std::min(clip.fadeInMs, map.length);
    clip.fadeOutMs = std::min(clip.fadeOutMs, map.length - clip.fadeInMs);
    clip.audioFades.clear();
    QList<qint64> markers;
    for (const qint64 marker : old.markers) {
        const qint64 moved = map.inside(static_cast<double>(marker));
        if (!markers.contains(moved))
            markers.append(moved);
    }
    std::sort(markers.begin(), markers.end());
    clip.markers = markers;
}

// A whole-number member of an effect; anything else reads as 0.
qint64 effectTime(const QJsonObject& effect, const QString& key)
{
    return wholeMs(effect.value(key));
}

QJsonArray remappedEffects(const QJsonArray& effects, const TimeMap& map)
{
    const QString start = QStringLiteral("start");
    const QString end = QStringLiteral("end");
    QJsonArray remapped;
    for (const QJsonValue& value : effects) {
        if (!value.isObject())
            continue;
        QJsonObject effect = value.toObject();
        const qint64 from = std::max(effectTime(effect, start), map.oldIn);
        const qint64 to = std::min(effectTime(effect, end), map.oldOut);
        if (from >= to)
            continue;
        const qint64 s = map.inside(static_cast<double>(from));
        const qint64 e
            = std::min(map.length, std::max<qint64>(s + 1, roundSpeedTime(map.output(static_cast<double>(to)))));
        effect.insert(start, s);
        effect.insert(end, e);
        remapped.append(effect);
    }
    return remapped;
}

// Position of a beat effect among the pulse styles the grade draws; an unknown name draws none.
int beatStyle(const QString& effect)
{
    static const QStringList styles{QStringLiteral("none"), QStringLiteral("flash"), QStringLiteral("swing"),
        QStringLiteral("blackZoom"), QStringLiteral("retro"), QStringLiteral("rainbow")};
    return std::max<int>(0, static_cast<int>(styles.indexOf(effect)));
}

void writeBeatKeys(QJsonObject& visual, const QJsonObject& timing, const SpeedMap& speed)
{
    const QString effect = timing.value(QStringLiteral("beatEffect")).toString(QStringLiteral("none"));
    visual.insert(QStringLiteral("gradeBeatEnabled"), effect != QLatin1String("none"));
    visual.insert(QStringLiteral("gradeBeatStyle"), beatStyle(effect));
    visual.insert(QStringLiteral("gradeBeatStrength"), timing.value(QStringLiteral("beatStrength")));
    QJsonArray hits;
    const QJsonArray beats = timing.value(QStringLiteral("beats")).toArray();
    for (const QJsonValue& beat : beats)
        hits.append(speed.outputTime(static_cast<double>(speed.durationMs()) * beat.toDouble(0)));
    visual.insert(QStringLiteral("gradeBeatHits"), hits);
}

void remapWith(Clip& clip, const Clip& old, const Source& source, const TimeMap& map)
{
    remapSound(clip, old, map);
    QJsonObject visual = remappedKeys(clip.transform.visual, map);
    const QString effects = QStringLiteral("clipEffects");
    if (old.transform.visual.contains(effects))
        visual.insert(effects, remappedEffects(old.transform.visual.value(effects).toArray(), map));
    // A retime's own timing holds the same source already: the copy then shares its data, which
    // the project's checks compare with the timing at no cost.
    QJsonObject timeMap = map.timing;
    for (const auto& [key, value] : {std::pair<QString, QJsonValue>{kSourceIn, source.inMs}, {kSourceOut, source.outMs},
             {kSourceReversed, source.reversed}}) {
        if (timeMap.value(key) != value)
            timeMap.insert(key, value);
    }
    visual.insert(QStringLiteral("sourceTimeMap"), timeMap);
    writeBeatKeys(visual, map.timing, map.speed);
    clip.transform.visual = visual;
}

void remapWith(MusicClip& clip, const MusicClip& old, const Source&, const TimeMap& map)
{
    remapSound(clip, old, map);
}

// The retime of one clip kind: `clips` holds the clip at `index`; `startOf` gives its start.
template <class C, class Start>
bool retimeIn(Project& project, QList<C>& clips, int index, bool audio, Start startOf, const QJsonObject& settings,
    SpeedMapCache& maps)
{
    C& clip = clips[index];
    const Original original = originalOf(clip, maps);
    const Source& source = original.source;
    if (project.asset(source.assetId) == nullptr || source.length() <= 0 || project.track(audio, clip.lane).locked)
        return false;
    QJsonObject timing = settings;
    timing.insert(kSourceAsset, source.assetId);
    timing.insert(kSourceIn, source.inMs);
    timing.insert(kSourceOut, source.outMs);
    timing.insert(kSourceReversed, source.reversed);
    timing.insert(QStringLiteral("live"), true);
    SpeedMap speed = maps.build(source.length(), timing);
    const qint64 length = speed.outputLength();
    const qint64 start = startOf(index);
    const qint64 oldEnd = start + clip.length();
    const qint64 delta = length - clip.length();
    const C old = clip;
    remapWith(clip, old, source, timeMapOf(old, original, timing, std::move(speed), length));
    clip.assetId = source.assetId;
    clip.inMs = 0;
    clip.outMs = length;
    clip.reversed = false;
    clip.timing = timing;
    for (int i = 0; i < clips.size(); ++i) {
        C& other = clips[i];
        if (i != index && other.id != old.id && other.lane == old.lane && other.startMs >= oldEnd)
            other.startMs += delta;
    }
    return true;
}

} // namespace

Source originalSource(const Clip& clip)
{
    return originalOf(clip).source;
}

Source originalSource(const MusicClip& clip)
{
    return originalOf(clip).source;
}

double originalOffset(const Clip& clip, double mediaMs)
{
    return originalOf(clip).offsets.at(mediaMs);
}

double originalOffset(const MusicClip& clip, double mediaMs)
{
    return originalOf(clip).offsets.at(mediaMs);
}

OriginalPlace originalPlace(const Clip& clip, double mediaMs, SpeedMapCache& maps)
{
    return placeOf(clip, mediaMs, maps);
}

OriginalPlace originalPlace(const MusicClip& clip, double mediaMs, SpeedMapCache& maps)
{
    return placeOf(clip, mediaMs, maps);
}

bool retimeClip(Project& project, const QString& clipId, const QJsonObject& settings, SpeedMapCache& maps)
{
    project.makeExplicit();
    for (int i = 0; i < project.clips.size(); ++i) {
        if (project.clips.at(i).id == clipId)
            return retimeIn(
                project, project.clips, i, false, [&project](int index) { return project.startOf(index); }, settings,
                maps);
    }
    for (int i = 0; i < project.music.size(); ++i) {
        if (project.music.at(i).id == clipId)
            return retimeIn(
                project, project.music, i, true, [&project](int index) { return project.music.at(index).startMs; },
                settings, maps);
    }
    return false;
}

} // namespace tesk::speed

#include "model/settings/KeyframeTracks.h"

#include "model/settings/Keyframes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tesk {

namespace {

// Where a time falls among a track's keys: the key at or before it, and while the value blends,
// the next key and the way there (0 at the key, towards 1 at the next).
struct KeySpan {
    qsizetype from = 0;
    qsizetype to = 0;
    bool blends = false;
    double progress = 0;
};

KeySpan spanAt(const KeyframeTrack& track, qint64 timeMs)
{
    const QList<qint64>& times = track.times;
    const qsizetype n = times.size();
    const qsizetype lo = std::upper_bound(times.cbegin(), times.cend(), timeMs) - times.cbegin();
    KeySpan span;
    span.from = std::max<qsizetype>(0, lo - 1);
    if (lo == 0 || lo == n || !track.numeric.at(span.from) || track.blend == KeyframeTrack::Blend::Held)
        return span;
    span.to = lo;
    span.blends = true;
    const double a = double(times.at(span.from));
    span.progress = (double(timeMs) - a) / (double(times.at(lo)) - a);
    return span;
}

qint64 blendColour(qint64 from, qint64 to, double p)
{
    qint64 result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = double((from >> shift) & 0xFF);
        const double b = double((to >> shift) & 0xFF);
        result |= qint64(std::round(a * (1.0 - p) + b * p)) << shift;
    }
    return result;
}

// The value between the two keys of a blending span.
double blended(const KeyframeTrack& track, const KeySpan& span)
{
    if (track.blend == KeyframeTrack::Blend::Colour)
        return double(blendColour(track.colours.at(span.from), track.colours.at(span.to), span.progress));
    const double a = track.numbers.at(span.from);
    return a + (track.numbers.at(span.to) - a) * span.progress;
}

std::optional<PlacementKeyframes::Field> placementField(const QString& property)
{
    using Field = PlacementKeyframes::Field;
    const std::pair<QLatin1String, Field> fields[]
        = {{QLatin1String("x"), Field::X}, {QLatin1String("y"), Field::Y}, {QLatin1String("scaleX"), Field::ScaleX},
            {QLatin1String("scaleY"), Field::ScaleY}, {QLatin1String("rotation"), Field::Rotation},
            {QLatin1String("radius"), Field::Radius}, {QLatin1String("opacity"), Field::Opacity}};
    for (const auto& [name, field] : fields) {
        if (property == name)
            return field;
    }
    return std::nullopt;
}

} // namespace

QJsonValue KeyframeTrack::valueAt(qint64 timeMs) const
{
    if (times.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const KeySpan span = spanAt(*this, timeMs);
    if (!span.blends)
        return values.at(span.from);
    // A blended colour is a whole number, stored as one.
    if (blend == Blend::Colour)
        return QJsonValue(qint64(blended(*this, span)));
    return QJsonValue(blended(*this, span));
}

double KeyframeTrack::numberAt(qint64 timeMs) const
{
    if (times.isEmpty())
        return 0.0;
    const KeySpan span = spanAt(*this, timeMs);
    return span.blends ? blended(*this, span) : numbers.at(span.from);
}

KeyframeTrack keyframeTrack(const QString& property, const QJsonArray& keys)
{
    KeyframeTrack track;
    track.property = property;
    if (keyframeHeldProperty(property))
        track.blend = KeyframeTrack::Blend::Held;
    else if (property.endsWith(QLatin1String("Color")))
        track.blend = KeyframeTrack::Blend::Colour;
    const qsizetype n = keys.size();
    track.times.reserve(n);
    track.values.reserve(n);
    track.numbers.reserve(n);
    track.colours.reserve(n);
    track.numeric.reserve(n);
    for (const QJsonValue& key : keys) {
        const QJsonObject entry = key.toObject();
        const QJsonValue value = entry.value(QLatin1String("value"));
        track.times.append(entry.value(QLatin1String("time")).toInteger(0));
        track.values.append(value);
        track.numbers.append(value.toDouble(0.0));
        track.colours.append(value.toInteger(0));
        track.numeric.append(value.isDouble());
    }
    return track;
}

QList<KeyframeTrack> keyframeTracks(const QJsonObject& visual)
{
    const QJsonObject keyMap = visual.value(QLatin1String("keys")).toObject();
    QList<KeyframeTrack> tracks;
    for (auto it = keyMap.constBegin(); it != keyMap.constEnd(); ++it) {
        const QJsonArray keys = it.value().toArray();
        if (!keys.isEmpty())
            tracks.append(keyframeTrack(it.key(), keys));
    }
    return tracks;
}

void PlacementKeyframes::apply(VisualLook& look, ClipTransform& transform, qint64 timeMs) const
{
    for (const Track& track : tracks) {
        const double value = track.keys.numberAt(timeMs);
        switch (track.field) {
        case Field::X:
            transform.x = look.x = value;
            break;
        case Field::Y:
            transform.y = look.y = value;
            break;
        case Field::ScaleX:
            transform.scaleX = look.scaleX = value;
            break;
        case Field::ScaleY:
            transform.scaleY = look.scaleY = value;
            break;
        case Field::Rotation:
            transform.rotation = look.rotation = value;
            break;
        case Field::Radius:
            transform.radius = look.radius = value;
            for (size_t i = 0; i < 4; ++i) {
                if (!ownCorners[i])
                    look.corners[i] = value;
            }
            break;
        case Field::Opacity:
            look.opacity = value;
            break;
        }
    }
}

std::optional<PlacementKeyframes> placementKeyframes(const QJsonObject& visual)
{
    for (const char* key :
        {"gradeBeatEnabled", "maskTracking", "gradeMaskTracking", "clipEffects", "textAnimations", "textTrackData"}) {
        if (visual.contains(QLatin1String(key)))
            return std::nullopt;
    }
    PlacementKeyframes keyframes;
    for (KeyframeTrack& track : keyframeTracks(visual)) {
        const std::optional<PlacementKeyframes::Field> field = placementField(track.property);
        if (!field)
            return std::nullopt;
        keyframes.tracks.append({*field, std::move(track)});
    }
    const QLatin1String corners[]
        = {QLatin1String("radiusTL"), QLatin1String("radiusTR"), QLatin1String("radiusBR"), QLatin1String("radiusBL")};
    for (size_t c = 0; c < 4; ++c)
        keyframes.ownCorners[c] = visual.value(corners[c]).isDouble();
    return keyframes;
}

} // namespace tesk

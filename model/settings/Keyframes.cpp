/*
 * Moves a clip's stored transform to one moment of its keyframe clock. evaluatedTransform copies
 * the transform, then lets keyframes, beat, mask tracking, clip effects and text motion change the
 * copy in turn, each step building on what the earlier ones left there. The beat and tracking
 * steps take their switches and lists from the untouched stored settings. keyframeValue finds the
 * keys around a time and leaves the blending to a KeyframeTrack, while trackedMaskShift repeats
 * the tracking sum for a single mask key.
 */
#include "model/settings/Keyframes.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "model/settings/AudioSettings.h"
#include "model/settings/ClipEffects.h"
#include "model/settings/ColorGrade.h"
#include "model/settings/KeyframeTracks.h"
#include "model/settings/Matte.h"
#include "model/settings/TextMotion.h"
#include "model/settings/TextStyle.h"
#include "model/settings/VisualSettings.h"

namespace tesk {

namespace {

// A hit's pulse falls linearly from 1 at the hit to 0 this many milliseconds before or after it.
constexpr double kBeatReachMs = 85.0;
// Bounds the sum of a mask point's own value and its tracked offset, not the offset alone.
constexpr double kTrackedMaskLimit = 200.0;

qint64 entryTime(const QJsonArray& keys, qsizetype i)
{
    // A time that is missing or not a whole number reads as 0.
    return keys.at(i).toObject().value(QLatin1String("time")).toInteger(0);
}

// Number of entries whose time is <= t; entries are sorted by time.
qsizetype upperBound(const QJsonArray& keys, qint64 timeMs)
{
    // Entries before lo are at or before timeMs and entries from hi on are later, until the two
    // meet. With times 0, 100 and 200, a time of 100 gives 2, so an entry at the exact time counts
    // as reached.
    qsizetype lo = 0;
    qsizetype hi = keys.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (timeMs < entryTime(keys, mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// Needs two different times. trackedOffset calls it only between neighbours with from <= timeMs <
// to, so the divisor is positive and the result lies in [0, 1).
double progress(qint64 timeMs, qint64 from, qint64 to)
{
    return (double(timeMs) - double(from)) / (double(to) - double(from));
}

QJsonValue entryValue(const QJsonArray& keys, qsizetype i)
{
    return keys.at(i).toObject().value(QLatin1String("value"));
}

// Tracking samples: held outside their range, linear between, no name rules.
double trackedOffset(const QJsonArray& samples, qint64 timeMs)
{
    const qsizetype n = samples.size();
    const qsizetype lo = upperBound(samples, timeMs);
    // Before the first sample lo is 0 and prev stays at the first one; from the last sample on, lo
    // equals n and prev is the last one. Both cases return that sample unblended. Between 0 at 0
    // ms and 10 at 100 ms, 25 ms gives 2.5.
    const qsizetype prev = std::max<qsizetype>(0, lo - 1);
    const double from = entryValue(samples, prev).toDouble(0.0);
    if (lo == 0 || lo == n)
        return from;
    const double to = entryValue(samples, lo).toDouble(0.0);
    return from + (to - from) * progress(timeMs, entryTime(samples, prev), entryTime(samples, lo));
}

void applyKeyframes(ClipTransform& result, const QJsonObject& keyMap, qint64 timeMs)
{
    for (auto it = keyMap.constBegin(); it != keyMap.constEnd(); ++it) {
        const QJsonArray keys = it.value().toArray();
        // A property with an empty key list keeps its stored value instead of being overwritten
        // with an undefined one.
        if (keys.isEmpty())
            continue;
        const QString property = it.key();
        const QJsonValue value = keyframeValue(property, keys, timeMs);
        if (property == QLatin1String("scaleX")) {
            result.scaleX = value.toDouble(0.0);
        } else if (property == QLatin1String("scaleY")) {
            result.scaleY = value.toDouble(0.0);
        } else if (property == QLatin1String("x")) {
            result.x = value.toDouble(0.0);
        } else if (property == QLatin1String("y")) {
            result.y = value.toDouble(0.0);
        } else if (property == QLatin1String("rotation")) {
            result.rotation = value.toDouble(0.0);
        } else if (property == QLatin1String("radius")) {
            result.radius = value.toDouble(0.0);
        } else {
            // Properties without a field of their own keep the type their keys hold, so texts and
            // switches pass through, while the placement fields above read another type as 0.
            result.visual.insert(property, value);
        }
    }
}

// Runs after applyKeyframes, so the turn and zoom add to keyframed placement. Hits, strength and
// style come from the stored settings, not from keyed values in result.
void applyBeatPulse(ClipTransform& result, const QJsonObject& stored, qint64 timeMs)
{
    if (!stored.value(QLatin1String("gradeBeatEnabled")).toBool(false))
        return;
    const double t = double(timeMs);
    double pulse = 0.0;
    const QJsonArray hits = stored.value(QLatin1String("gradeBeatHits")).toArray();
    for (const QJsonValue& hit : hits) {
        // The nearest hit decides and overlapping hits do not add up: at 1000 ms, hits at 983 and
        // 1068 give 0.8 and 0.2, so the pulse is 0.8.
        const double a = 1.0 - std::abs(t - hit.toDouble(0.0)) / kBeatReachMs;
        if (a > 0.0)
            pulse = std::max(pulse, a);
    }
    const double strength = stored.value(QLatin1String("gradeBeatStrength")).toDouble(50.0) / 100.0;
    // Stored as a percentage, so a pulse of 0.8 becomes 80; it is written even when no hit is
    // near, as 0.
    result.visual.insert(QLatin1String("gradeBeatPulse"), 100.0 * pulse);
    result.visual.insert(QLatin1String("gradeBeatClock"), t);
    switch (stored.value(QLatin1String("gradeBeatStyle")).toInteger(0)) {
    case 2: // swing
        // The sine swings the turn to both sides, about once in 157 ms; at the default strength of
        // 0.5 a full pulse turns by at most 1.5.
        result.rotation += strength * pulse * std::sin(0.04 * t) * 3.0;
        break;
    case 3: { // blackZoom
        // At strength 0.5 a full pulse gives 1.06. Multiplying both scales by the same factor
        // keeps their ratio and signs.
        const double zoom = 1.0 + 0.12 * strength * pulse;
        result.scaleX *= zoom;
        result.scaleY *= zoom;
        break;
    }
    case 4: // retro
        result.rotation += strength * pulse * std::sin(0.04 * t) * 1.2;
        break;
    default:
        break; // the other styles act through the colour renderer only
    }
}

void applyMaskTracking(ClipTransform& result, const QJsonObject& stored, qint64 timeMs, QLatin1String flag,
    QLatin1String trackingKey, QLatin1String prefix)
{
    if (!stored.value(flag).toBool(false))
        return;
    const QJsonObject tracking = stored.value(trackingKey).toObject();
    for (auto it = tracking.constBegin(); it != tracking.constEnd(); ++it) {
        const QJsonObject shape = it.value().toObject();
        for (const QLatin1String axis : {QLatin1String("x"), QLatin1String("y")}) {
            const QJsonArray samples = shape.value(axis).toArray();
            if (samples.isEmpty())
                continue;
            const double offset = trackedOffset(samples, timeMs);
            const QString key = prefix + it.key() + QLatin1Char(':') + axis;
            // Read from result, not stored, so that a keyframed mask position is the base the
            // tracking moves.
            const double base = result.visual.value(key).toDouble(0.0);
            // A base of 150 with an offset of 80 ends at 200, not 230.
            result.visual.insert(key, std::clamp(base + offset, -kTrackedMaskLimit, kTrackedMaskLimit));
        }
    }
}

} // namespace

// The suffixes hold a key whatever its family, so "mask:a:align" and a "gradeMask:" key with the
// same ending switch alike; other keys depend on the choice tests below.
bool keyframeHeldProperty(const QString& property)
{
    for (const QLatin1String suffix : {QLatin1String("Type"), QLatin1String("Mode"), QLatin1String("Align"),
             QLatin1String(":style"), QLatin1String(":align")}) {
        if (property.endsWith(suffix))
            return true;
    }
    // Whole-number choices would blend to codes their validators refuse.
    return visualEffectChoiceKey(property) || textStyleChoiceKey(property) || colorChoiceKey(property)
        || matteChoiceKey(property) || audioChoiceKey(property);
}

QJsonValue keyframeValue(const QString& property, const QJsonArray& keys, qint64 timeMs)
{
    const qsizetype n = keys.size();
    if (n == 0)
        return QJsonValue(QJsonValue::Undefined);
    // Only the key at or before the time and the one after it decide the value.
    const qsizetype lo = upperBound(keys, timeMs);
    // Holds two keys between keys and one outside them: with keys at 0, 100 and 200, 150 takes the
    // last two and 250 the last alone. The track built from it stays small however many keys there
    // are.
    QJsonArray span;
    if (lo > 0)
        span.append(keys.at(lo - 1));
    if (lo < n)
        span.append(keys.at(lo));
    return keyframeTrack(property, span).valueAt(timeMs);
}

double trackedMaskShift(const QJsonObject& visual, const QString& key, qint64 timeMs)
{
    const QStringList parts = key.split(QLatin1Char(':'));
    // A key must split into exactly three parts, so a shape id containing a colon would find no
    // shift.
    if (parts.size() != 3 || (parts.at(2) != QLatin1String("x") && parts.at(2) != QLatin1String("y")))
        return 0.0;
    const bool grade = parts.at(0) == QLatin1String("gradeMask");
    if (!grade && parts.at(0) != QLatin1String("mask"))
        return 0.0;
    if (!visual.value(grade ? QLatin1String("gradeMaskEnabled") : QLatin1String("maskEnabled")).toBool(false))
        return 0.0;
    const QJsonArray samples = visual.value(grade ? QLatin1String("gradeMaskTracking") : QLatin1String("maskTracking"))
                                   .toObject()
                                   .value(parts.at(1))
                                   .toObject()
                                   .value(parts.at(2))
                                   .toArray();
    if (samples.isEmpty())
        return 0.0;
    const QJsonArray keys = visual.value(QLatin1String("keys")).toObject().value(key).toArray();
    // As in applyKeyframes, an empty key list falls back to the stored value.
    const double base = (keys.isEmpty() ? visual.value(key) : keyframeValue(key, keys, timeMs)).toDouble(0.0);
    // The base is taken off after clamping, so adding the shift to it gives the clamped position:
    // base 150 and offset 80 give 50.
    return std::clamp(base + trackedOffset(samples, timeMs), -kTrackedMaskLimit, kTrackedMaskLimit) - base;
}

// Must cover each step of evaluatedTransform, or a moving clip would be treated as still. It may
// say true when nothing moves, as for "keys" holding only empty lists. Text motion counts by
// presence, the same test evaluatedTransform makes.
bool evaluatedPerFrame(const QJsonObject& visual)
{
    const auto nonEmptyObject = [&](QLatin1String key) { return !visual.value(key).toObject().isEmpty(); };
    return nonEmptyObject(QLatin1String("keys")) || visual.value(QLatin1String("gradeBeatEnabled")).toBool()
        || !visual.value(QLatin1String("clipEffects")).toArray().isEmpty()
        || visual.contains(QLatin1String("textAnimations")) || visual.contains(QLatin1String("textTrackData"))
        || (visual.value(QLatin1String("maskEnabled")).toBool() && nonEmptyObject(QLatin1String("maskTracking")))
        || (visual.value(QLatin1String("gradeMaskEnabled")).toBool()
            && nonEmptyObject(QLatin1String("gradeMaskTracking")));
}

ClipTransform evaluatedTransform(const ClipTransform& transform, qint64 timeMs, double width, double height)
{
    ClipTransform result = transform;
    const QJsonObject& stored = transform.visual;
    // Keyframes come first because the beat adds to their rotation and scale, and tracking adds to
    // their mask positions.
    applyKeyframes(result, stored.value(QLatin1String("keys")).toObject(), timeMs);
    applyBeatPulse(result, stored, timeMs);
    applyMaskTracking(
        result, stored, timeMs, QLatin1String("maskEnabled"), QLatin1String("maskTracking"), QLatin1String("mask:"));
    applyMaskTracking(result, stored, timeMs, QLatin1String("gradeMaskEnabled"), QLatin1String("gradeMaskTracking"),
        QLatin1String("gradeMask:"));
    evaluateClipEffects(result, timeMs, width, height);
    if (stored.contains(QLatin1String("textAnimations")) || stored.contains(QLatin1String("textTrackData")))
        evaluateTextMotion(result, timeMs, width, height);
    return result;
}

} // namespace tesk

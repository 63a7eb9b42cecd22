/*
 * Moves, scales, turns and fades a text layer over time from the animations and the tracking data
 * in its visual settings. textMotion reads the document into a TextMotion; apply then follows the
 * track, adds the animations to the transform and returns the fade as a factor. adjustTextMotion
 * rewrites the stored data when a clip's head or length changes. validTextMotion checks a value
 * before it is relied on, and follow depends on the strictly rising sample times it demands.
 */
#include "model/settings/TextMotion.h"
#include "model/settings/JsonChecks.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tesk {

namespace {

// Whole numbers up to this one are held exactly by a JSON double, so a stored time does not shift
// by rounding.
constexpr double kMaxTime = 9007199254740991.0; // 2^53 - 1
constexpr int kMaxSamples = 512;

qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // An overflow needs two operands of the same sign, so the sign of b tells its direction.
    // Downwards it gives 0 and not the smallest integer, which suits a caller that clamps to 0
    // anyway.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : 0;
    return sum;
}

bool finiteIn(const QJsonValue& value, double low, double high)
{
    // An undefined value is not a double, so a missing key fails here. Both bounds are inclusive.
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    return std::isfinite(v) && v >= low && v <= high;
}

bool validAnimations(const QJsonObject& animations)
{
    for (auto it = animations.constBegin(); it != animations.constEnd(); ++it) {
        const QString key = it.key();
        if (key != QLatin1String("in") && key != QLatin1String("out") && key != QLatin1String("loop"))
            return false;
        if (!it.value().isObject())
            return false;
        const QJsonObject entry = it.value().toObject();
        // The fallback of -1 lies outside the range, so a missing or non-numeric type is rejected;
        // the duration below uses the same device. Type 0 is valid and stands for no animation, as
        // textMotion drops it.
        const double type = entry.value(QLatin1String("type")).toDouble(-1.0);
        if (!settings::wholeNumber(type) || type < 0.0 || type > 5.0)
            return false;
        const double duration = entry.value(QLatin1String("duration")).toDouble(-1.0);
        if (!std::isfinite(duration) || duration < 1.0 || duration > 3600000.0)
            return false;
        // Unlike the duration, a missing offset counts as 0 and passes.
        const double offset = entry.value(QLatin1String("offset")).toDouble(0.0);
        if (!std::isfinite(offset) || offset < 0.0 || offset > kMaxTime)
            return false;
        if (!finiteIn(entry.value(QLatin1String("end")), 0.0, kMaxTime))
            return false;
    }
    return true;
}

bool validTrack(const QJsonObject& track)
{
    const QJsonValue samplesValue = track.value(QLatin1String("samples"));
    // A track without samples is valid and moves nothing; a value of another type is not.
    if (!samplesValue.isUndefined() && !samplesValue.isArray())
        return false;
    const QJsonArray samples = samplesValue.toArray();
    if (samples.size() > kMaxSamples)
        return false;
    // Starting below zero lets the first sample stand at time 0.
    double previous = -1.0;
    for (const QJsonValue& item : samples) {
        if (!item.isArray())
            return false;
        const QJsonArray sample = item.toArray();
        if (sample.size() != 4)
            return false;
        for (const QJsonValue& number : sample) {
            if (!number.isDouble() || !std::isfinite(number.toDouble()))
                return false;
        }
        const double t = sample.at(0).toDouble();
        // Times must rise strictly, because follow divides by the gap between neighbours. Times of
        // 0, 100, 100 fail at the third sample.
        if (t < 0.0 || t <= previous || !settings::wholeNumber(t) || t > kMaxTime)
            return false;
        if (std::abs(sample.at(1).toDouble()) > 32768.0 || std::abs(sample.at(2).toDouble()) > 32768.0)
            return false;
        const double s = sample.at(3).toDouble();
        if (s < 0.01 || s > 10.0)
            return false;
        previous = t;
    }
    for (const QLatin1String name : {QLatin1String("offsetX"), QLatin1String("offsetY")}) {
        if (track.contains(name) && !finiteIn(track.value(name), -65536.0, 65536.0))
            return false;
    }
    // The two offsets may be left out, but both switches must be present as booleans, so an empty
    // track object is invalid.
    return track.value(QLatin1String("scale")).isBool() && track.value(QLatin1String("distance")).isBool();
}

} // namespace

TextMotion textMotion(const QJsonObject& visual)
{
    TextMotion motion;
    const QJsonObject animations = visual.value(QLatin1String("textAnimations")).toObject();
    for (auto it = animations.constBegin(); it != animations.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        TextMotion::Animation animation;
        animation.type = entry.value(QLatin1String("type")).toInteger(0);
        if (animation.type == 0)
            continue;
        const QString key = it.key();
        // A key other than "out" or "loop" counts as an entrance.
        animation.part = key == QLatin1String("out") ? TextMotion::Part::Out
            : key == QLatin1String("loop")           ? TextMotion::Part::Loop
                                                     : TextMotion::Part::In;
        // At least 1 ms, since apply divides by the duration.
        animation.duration = std::max(entry.value(QLatin1String("duration")).toDouble(0.0), 1.0);
        animation.offset = entry.value(QLatin1String("offset")).toDouble(0.0);
        animation.end = entry.value(QLatin1String("end")).toDouble(0.0);
        motion.animations.append(animation);
    }
    // With tracking off the samples stay empty, even if track data is stored, and follow then
    // returns at once.
    if (!visual.value(QLatin1String("textTrackingEnabled")).toBool(false))
        return motion;
    const QJsonObject track = visual.value(QLatin1String("textTrackData")).toObject();
    for (const QJsonValue& value : track.value(QLatin1String("samples")).toArray()) {
        const QJsonArray sample = value.toArray();
        motion.samples.append({sample.at(0).toInteger(0), sample.at(1).toDouble(0.0), sample.at(2).toDouble(0.0),
            sample.at(3).toDouble(0.0)});
    }
    motion.distance = track.value(QLatin1String("distance")).toBool(false);
    motion.offsetX = track.value(QLatin1String("offsetX")).toDouble(0.0);
    motion.offsetY = track.value(QLatin1String("offsetY")).toDouble(0.0);
    motion.scale = track.value(QLatin1String("scale")).toBool(false);
    return motion;
}

void TextMotion::follow(ClipTransform& transform, qint64 timeMs) const
{
    const qsizetype count = samples.size();
    if (count == 0)
        return;
    // Finds the first sample later than timeMs. With samples at 0, 100 and 200, a time of 100
    // gives 2, so the base is the sample at 100 itself.
    const qsizetype lo = std::upper_bound(samples.cbegin(), samples.cend(), timeMs, [](qint64 t, const Sample& sample) {
        return t < sample.time;
    }) - samples.cbegin();
    // Before the first sample lo is 0 and the first one is held; past the end the last one is
    // held.
    const Sample& base = samples.at(std::max<qsizetype>(lo - 1, 0));
    double dx = base.dx;
    double dy = base.dy;
    double s = base.scale;
    if (lo > 0 && lo < count) {
        const Sample& next = samples.at(lo);
        const double t0 = double(base.time);
        // The share of the gap already covered: at 150 between samples at 100 and 200 it is 0.5,
        // so a dx going from 10 to 30 gives 20.
        const double f = (double(timeMs) - t0) / (double(next.time) - t0);
        dx += (next.dx - dx) * f;
        dy += (next.dy - dy) * f;
        s += (next.scale - s) * f;
    }
    if (distance) {
        // The offset is stretched with the tracked scale: an offset of 40 at scale 1.5 moves the
        // layer 20 further, and at scale 1 nothing is added.
        dx += offsetX * (s - 1.0);
        dy += offsetY * (s - 1.0);
    }
    transform.x += dx;
    transform.y += dy;
    if (scale) {
        transform.scaleX *= s;
        transform.scaleY *= s;
    }
}

double TextMotion::apply(ClipTransform& transform, qint64 timeMs, double width, double height) const
{
    follow(transform, timeMs);
    double opacity = 1.0;
    for (const Animation& animation : animations) {
        const double duration = animation.duration;
        // The offset counts time that passed before the clip's head: 300 ms in, with an offset of
        // 200 and a duration of 1000, the phase is 0.5.
        const double phase = (double(timeMs) + animation.offset) / duration;
        double q = std::clamp(phase, 0.0, 1.0);
        // An exit runs backwards from the end and ignores the offset: with an end of 5000 and a
        // duration of 1000, q is 0.5 at 4500 and 0 at 5000.
        if (animation.part == Part::Out)
            q = std::clamp((animation.end - double(timeMs)) / duration, 0.0, 1.0);
        if (animation.part != Part::Loop) {
            // Eases the progress so that it starts and stops gently: 0.25 becomes about 0.16, and
            // 0.5 stays 0.5. Entrances and exits of every type fade by it, and type 1 does nothing
            // more.
            const double w = q * q * (3.0 - 2.0 * q);
            opacity *= w;
            switch (animation.type) {
            case 2:
                transform.y += 0.15 * (1.0 - w) * height;
                break;
            case 3:
                transform.x -= (1.0 - w) * width;
                break;
            case 4: {
                // The floor keeps the scale from reaching zero at the start of an entrance or the
                // end of an exit.
                const double g = w > 0.01 ? w : 0.01;
                transform.scaleX *= g;
                transform.scaleY *= g;
                break;
            }
            case 5:
                transform.rotation += -90.0 * (1.0 - w);
                break;
            default:
                break;
            }
            // Loops use the same type numbers for other motions, so entrances and exits must not
            // reach the second switch.
            continue;
        }
        // The phase is not clamped here, so the wave repeats once per duration.
        const double wave = std::sin(2.0 * std::numbers::pi * phase);
        switch (animation.type) {
        case 1:
            transform.scaleX *= 1.0 + 0.08 * wave;
            transform.scaleY *= 1.0 + 0.08 * wave;
            break;
        case 2:
            transform.y += 0.025 * height * wave;
            break;
        case 3:
            transform.rotation += 5.0 * wave;
            break;
        case 4:
            // Swings between 0.55 and 1, with 0.775 at the middle of the wave.
            opacity *= (0.5 * wave + 0.5) * 0.45 + 0.55;
            break;
        default:
            // fmod keeps the sign of the turn: three quarters of a period is 270, not -90.
            transform.rotation += std::fmod(360.0 * phase, 360.0);
            break;
        }
    }
    return opacity;
}

double evaluateTextMotion(ClipTransform& transform, qint64 timeMs, double width, double height)
{
    // Reads the document anew on each call; a caller with many moments of unchanged settings can
    // keep the result of textMotion and call apply on it.
    return textMotion(transform.visual).apply(transform, timeMs, width, height);
}

void adjustTextMotion(TextClip& clip, qint64 deltaMs)
{
    QJsonObject& visual = clip.transform.visual;
    QJsonObject animations = visual.value(QLatin1String("textAnimations")).toObject();
    if (!animations.isEmpty()) {
        for (auto it = animations.begin(); it != animations.end(); ++it) {
            QJsonObject entry = it.value().toObject();
            // Takes the clip's present length, so durationMs must be updated before this function
            // is called.
            entry.insert(QLatin1String("end"), clip.durationMs);
            if (it.key() != QLatin1String("out")) {
                const qint64 offset = entry.value(QLatin1String("offset")).toInteger(0);
                // Moving the head 300 ms later turns an offset of 200 into 500, so the animation
                // goes on from where it was. Moving it 500 ms earlier stops at 0.
                entry.insert(QLatin1String("offset"), std::max<qint64>(0, saturatedAdd(offset, deltaMs)));
            }
            it.value() = entry;
        }
        // The JSON objects read above are copies, so the change takes effect only once it is
        // inserted again.
        visual.insert(QLatin1String("textAnimations"), animations);
    }
    if (deltaMs <= 0)
        return;
    QJsonObject track = visual.value(QLatin1String("textTrackData")).toObject();
    const QJsonArray samples = track.value(QLatin1String("samples")).toArray();
    if (samples.isEmpty())
        return;
    QJsonArray kept;
    for (qsizetype i = 0; i < samples.size(); ++i) {
        QJsonArray sample = samples.at(i).toArray();
        const qint64 t = sample.at(0).toInteger(0);
        if (t < deltaMs)
            continue;
        if (kept.isEmpty() && i > 0 && t > deltaMs) {
            // Keep the position at the new head by interpolating the dropped span.
            const QJsonArray p = samples.at(i - 1).toArray();
            const double pt = double(p.at(0).toInteger(0));
            const double f = (double(deltaMs) - pt) / (double(t) - pt);
            QJsonArray head{0};
            for (int axis = 1; axis <= 3; ++axis) {
                const double from = p.at(axis).toDouble(0.0);
                head.append(from + (sample.at(axis).toDouble(0.0) - from) * f);
            }
            kept.append(head);
        }
        sample.replace(0, t - deltaMs);
        kept.append(sample);
    }
    // The whole track lay before the new head, so its last position is held from time 0.
    if (kept.isEmpty()) {
        QJsonArray last = samples.last().toArray();
        // An empty array has no element 0 to replace.
        if (last.isEmpty()) {
            last.append(0);
        } else {
            last.replace(0, 0);
        }
        kept.append(last);
    }
    track.insert(QLatin1String("samples"), kept);
    visual.insert(QLatin1String("textTrackData"), track);
}

bool validTextMotion(const QString& key, const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    if (key == QLatin1String("textAnimations"))
        return validAnimations(value.toObject());
    if (key == QLatin1String("textTrackData"))
        return validTrack(value.toObject());
    return false;
}

} // namespace tesk

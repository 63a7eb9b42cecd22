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

constexpr double kMaxTime = 9007199254740991.0; // 2^53 - 1
constexpr int kMaxSamples = 512;

qint64 sampleTime(const QJsonArray& samples, qsizetype i)
{
    return samples.at(i).toArray().at(0).toInteger(0);
}

void applyTracking(ClipTransform& transform, qint64 timeMs)
{
    const QJsonObject track = transform.visual.value(QLatin1String("textTrackData")).toObject();
    const QJsonArray samples = track.value(QLatin1String("samples")).toArray();
    const qsizetype count = samples.size();
    if (count == 0)
        return;
    qsizetype lo = 0;
    qsizetype hi = count;
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (timeMs < sampleTime(samples, mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    const QJsonArray base = samples.at(std::max<qsizetype>(lo - 1, 0)).toArray();
    double dx = base.at(1).toDouble(0.0);
    double dy = base.at(2).toDouble(0.0);
    double s = base.at(3).toDouble(0.0);
    if (lo > 0 && lo < count) {
        const QJsonArray next = samples.at(lo).toArray();
        const double t0 = double(base.at(0).toInteger(0));
        const double f = (double(timeMs) - t0) / (double(next.at(0).toInteger(0)) - t0);
        dx += (next.at(1).toDouble(0.0) - dx) * f;
        dy += (next.at(2).toDouble(0.0) - dy) * f;
        s += (next.at(3).toDouble(0.0) - s) * f;
    }
    if (track.value(QLatin1String("distance")).toBool(false)) {
        dx += track.value(QLatin1String("offsetX")).toDouble(0.0) * (s - 1.0);
        dy += track.value(QLatin1String("offsetY")).toDouble(0.0) * (s - 1.0);
    }
    transform.x += dx;
    transform.y += dy;
    if (track.value(QLatin1String("scale")).toBool(false)) {
        transform.scaleX *= s;
        transform.scaleY *= s;
    }
}

// Returns the opacity factor the animations contribute.
double applyAnimations(ClipTransform& transform, qint64 timeMs, double width, double height)
{
    double opacity = 1.0;
    const QJsonObject animations = transform.visual.value(QLatin1String("textAnimations")).toObject();
    for (auto it = animations.constBegin(); it != animations.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const qint64 type = entry.value(QLatin1String("type")).toInteger(0);
        if (type == 0)
            continue;
        const double duration = std::max(entry.value(QLatin1String("duration")).toDouble(0.0), 1.0);
        const double phase = (double(timeMs) + entry.value(QLatin1String("offset")).toDouble(0.0)) / duration;
        double q = std::clamp(phase, 0.0, 1.0);
        const QString key = it.key();
        if (key == QLatin1String("out")) {
            q = std::clamp((entry.value(QLatin1String("end")).toDouble(0.0) - double(timeMs)) / duration, 0.0, 1.0);
        }
        if (key != QLatin1String("loop")) {
            const double w = q * q * (3.0 - 2.0 * q);
            opacity *= w;
            switch (type) {
            case 2:
                transform.y += 0.15 * (1.0 - w) * height;
                break;
            case 3:
                transform.x -= (1.0 - w) * width;
                break;
            case 4: {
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
            continue;
        }
        const double wave = std::sin(2.0 * std::numbers::pi * phase);
        switch (type) {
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

qint64 saturatedAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : 0;
    return sum;
}

bool finiteIn(const QJsonValue& value, double low, double high)
{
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
        const double type = entry.value(QLatin1String("type")).toDouble(-1.0);
        if (!settings::wholeNumber(type) || type < 0.0 || type > 5.0)
            return false;
        const double duration = entry.value(QLatin1String("duration")).toDouble(-1.0);
        if (!std::isfinite(duration) || duration < 1.0 || duration > 3600000.0)
            return false;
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
    if (!samplesValue.isUndefined() && !samplesValue.isArray())
        return false;
    const QJsonArray samples = samplesValue.toArray();
    if (samples.size() > kMaxSamples)
        return false;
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
    return track.value(QLatin1String("scale")).isBool() && track.value(QLatin1String("distance")).isBool();
}

} // namespace

void evaluateTextMotion(ClipTransform& transform, qint64 timeMs, double width, double height)
{
    if (transform.visual.value(QLatin1String("textTrackingEnabled")).toBool(false)) {
        applyTracking(transform, timeMs);
    }
    const double opacity = applyAnimations(transform, timeMs, width, height);
    transform.visual.insert(QLatin1String("textAnimationOpacity"), opacity);
}

void adjustTextMotion(TextClip& clip, qint64 deltaMs)
{
    QJsonObject& visual = clip.transform.visual;
    QJsonObject animations = visual.value(QLatin1String("textAnimations")).toObject();
    if (!animations.isEmpty()) {
        for (auto it = animations.begin(); it != animations.end(); ++it) {
            QJsonObject entry = it.value().toObject();
            entry.insert(QLatin1String("end"), clip.durationMs);
            if (it.key() != QLatin1String("out")) {
                const qint64 offset = entry.value(QLatin1String("offset")).toInteger(0);
                entry.insert(QLatin1String("offset"), std::max<qint64>(0, saturatedAdd(offset, deltaMs)));
            }
            it.value() = entry;
        }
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
    if (kept.isEmpty()) {
        QJsonArray last = samples.last().toArray();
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

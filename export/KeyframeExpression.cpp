#include "export/KeyframeExpression.h"

#include "export/FilterNumbers.h"

#include <QJsonArray>
#include <QList>
#include <algorithm>

namespace tesk {

namespace {

// One rising or falling stretch between two keys: `change` spread over `duration` seconds
// from `start`.
struct Ramp {
    double start = 0;
    double change = 0;
    double duration = 0;
};

// The plain value without keys, else the first key's value, and the ramps that follow.
struct Track {
    double first = 0;
    QList<Ramp> ramps;
};

Track trackOf(const KeyframeTrack& keys, double plain)
{
    if (keys.isEmpty())
        return {plain, {}};
    Track track{keys.numbers.first(), {}};
    for (qsizetype i = 1; i < keys.times.size(); ++i) {
        const double aTime = double(keys.times.at(i - 1));
        const double dv = keys.numbers.at(i) - keys.numbers.at(i - 1);
        const double dt = (double(keys.times.at(i)) - aTime) / 1000.0;
        // A pair without a change or without a positive duration adds nothing.
        if (dv == 0 || !(dt > 0))
            continue;
        track.ramps.append({aTime / 1000.0, dv, dt});
    }
    return track;
}

// A document's keys, as stored; times of keys are whole milliseconds in every checked document.
Track trackOf(const QJsonObject& document, const QString& property)
{
    return trackOf(keyframeTrack(property, document.value(QLatin1String("keys")).toObject().value(property).toArray()),
        document.value(property).toDouble(0));
}

QString expressionOf(const Track& track, const QString& time)
{
    QString text = generalNumber(track.first);
    for (const Ramp& ramp : track.ramps) {
        text += QStringLiteral("+(") + generalNumber(ramp.change) + QStringLiteral(")*clip((") + time
            + QStringLiteral("-(") + generalNumber(ramp.start) + QStringLiteral("))/(") + generalNumber(ramp.duration)
            + QStringLiteral("),0,1)");
    }
    return text;
}

double valueOf(const Track& track, double seconds)
{
    double value = track.first;
    for (const Ramp& ramp : track.ramps)
        value += ramp.change * std::clamp((seconds - ramp.start) / ramp.duration, 0.0, 1.0);
    return value;
}

} // namespace

QString linearKeyframeExpression(const QJsonObject& document, const QString& property, const QString& time)
{
    return expressionOf(trackOf(document, property), time);
}

double linearKeyframeValue(const QJsonObject& document, const QString& property, double seconds)
{
    return valueOf(trackOf(document, property), seconds);
}

QString linearKeyframeExpression(const KeyframeTrack& keys, double plain, const QString& time)
{
    return expressionOf(trackOf(keys, plain), time);
}

double linearKeyframeValue(const KeyframeTrack& keys, double plain, double seconds)
{
    return valueOf(trackOf(keys, plain), seconds);
}

} // namespace tesk

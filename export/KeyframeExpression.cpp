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

Track trackOf(const QJsonObject& document, const QString& property)
{
    const QJsonArray keys = document.value(QLatin1String("keys")).toObject().value(property).toArray();
    if (keys.isEmpty())
        return {document.value(property).toDouble(0), {}};
    Track track{keys.first().toObject().value(QLatin1String("value")).toDouble(0), {}};
    for (qsizetype i = 1; i < keys.size(); ++i) {
        const QJsonObject a = keys.at(i - 1).toObject();
        const QJsonObject b = keys.at(i).toObject();
        const double aTime = a.value(QLatin1String("time")).toDouble(0);
        const double dv = b.value(QLatin1String("value")).toDouble(0) - a.value(QLatin1String("value")).toDouble(0);
        const double dt = (b.value(QLatin1String("time")).toDouble(0) - aTime) / 1000.0;
        // A pair without a change or without a positive duration adds nothing.
        if (dv == 0 || !(dt > 0))
            continue;
        track.ramps.append({aTime / 1000.0, dv, dt});
    }
    return track;
}

} // namespace

QString linearKeyframeExpression(const QJsonObject& document, const QString& property, const QString& time)
{
    const Track track = trackOf(document, property);
    QString text = generalNumber(track.first);
    for (const Ramp& ramp : track.ramps) {
        text += QStringLiteral("+(") + generalNumber(ramp.change) + QStringLiteral(")*clip((") + time
            + QStringLiteral("-(") + generalNumber(ramp.start) + QStringLiteral("))/(") + generalNumber(ramp.duration)
            + QStringLiteral("),0,1)");
    }
    return text;
}

double linearKeyframeValue(const QJsonObject& document, const QString& property, double seconds)
{
    const Track track = trackOf(document, property);
    double value = track.first;
    for (const Ramp& ramp : track.ramps)
        value += ramp.change * std::clamp((seconds - ramp.start) / ramp.duration, 0.0, 1.0);
    return value;
}

} // namespace tesk

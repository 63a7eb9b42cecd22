#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace tesk::keyrows {

// One stored key of a settings track.
inline QJsonObject keyAt(qint64 time, const QJsonValue& value)
{
    return QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

// A track of two keys.
inline QJsonArray twoKeys(qint64 t0, const QJsonValue& v0, qint64 t1, const QJsonValue& v1)
{
    return QJsonArray{keyAt(t0, v0), keyAt(t1, v1)};
}

} // namespace tesk::keyrows

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <utility>

#include "model/settings/Schema.h"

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

// Two values of a schema row for a track that moves it: well inside a number's bounds, a choice's
// ends, two distinct colours.
inline std::pair<QJsonValue, QJsonValue> movingValues(const settings::SettingRow& row)
{
    if (row.type == settings::SettingType::Choice)
        return {row.low, row.high};
    if (row.type == settings::SettingType::Color)
        return {0x123456, 0xFEDCBA};
    return {row.low + (row.high - row.low) * 0.2, row.low + (row.high - row.low) * 0.9};
}

// Tracking samples that move, scale and turn away over three seconds, followed in scale and
// distance with an offset.
inline QJsonObject movingTextTrackData()
{
    return QJsonObject{
        {"samples", QJsonArray{QJsonArray{0, 0, 0, 1}, QJsonArray{1500, 40, -20, 1.5}, QJsonArray{3000, 80, 10, 2}}},
        {"scale", true}, {"distance", true}, {"offsetX", 10}, {"offsetY", -5}};
}

} // namespace tesk::keyrows

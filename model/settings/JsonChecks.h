#pragma once

#include <QJsonValue>
#include <cmath>

// Value tests shared by the settings validators: only the JSON type number passes as a number,
// numbers must be finite, ranges are inclusive and "integer" means equal to its floor.
namespace tesk::settings {

inline bool finiteNumber(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

inline bool integerIn(double v, double low, double high)
{
    return v >= low && v <= high && v == std::floor(v);
}

} // namespace tesk::settings

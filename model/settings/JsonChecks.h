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

// The one test of "a whole number": finite, with no fractional part.
inline bool wholeNumber(double v)
{
    return std::isfinite(v) && v == std::floor(v);
}

inline bool integerIn(double v, double low, double high)
{
    return v >= low && v <= high && wholeNumber(v);
}

} // namespace tesk::settings

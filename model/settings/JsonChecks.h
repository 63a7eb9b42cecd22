#pragma once

#include <QJsonValue>
#include <QRgb>
#include <climits>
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

// Truncation toward zero into 32 bits; values beyond the range stop at its ends, NaN gives 0.
inline int truncatedInt(double t)
{
    if (!(t == t))
        return 0;
    if (t >= 2147483647.0)
        return INT_MAX;
    if (t <= -2147483648.0)
        return INT_MIN;
    return int(t);
}

// A stored 0xRRGGBB colour number as an opaque-less RGB value (its low 24 bits).
inline QRgb colourValue(double v)
{
    return QRgb(quint32(truncatedInt(v)) & 0xFFFFFFu);
}

} // namespace tesk::settings

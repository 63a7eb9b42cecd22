#pragma once

#include "model/settings/JsonChecks.h"

#include <QtGlobal>
#include <climits>
#include <cmath>

// Small pieces of arithmetic shared by the pixel passes and the transitions.
namespace tesk::pixel {

inline double fract(double t)
{
    return t - std::floor(t);
}

// A triangle wave of period 1: 1 at whole numbers, 0 half-way.
inline double tri(double t)
{
    return std::abs(2 * fract(t) - 1);
}

inline double saw(double t)
{
    return 2 * fract(t) - 1;
}

// Truncation toward zero into 32 bits; values beyond the range stop at its ends, NaN gives 0.
inline int toInt(double t)
{
    return settings::truncatedInt(t);
}

// Rounds half away from zero.
inline int roundAway(double t)
{
    return toInt(std::round(t));
}

inline double smoothstep(double p)
{
    return p * p * (3 - 2 * p);
}

// Maps x to [0, 1) with shift k; all randomness of the effect passes comes from it.
inline double unitHash(quint32 x, int k)
{
    quint32 y = x ^ (x >> k);
    y *= 0x85EBCA77u;
    return double(y >> 8) / 16777216.0;
}

// (x * a + y * b) / 255 for the four 8-bit channels of two premultiplied pixels at once.
inline quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b)
{
    quint32 low = (x & 0x00FF00FFu) * a + (y & 0x00FF00FFu) * b;
    low = ((low + ((low >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    quint32 high = ((x >> 8) & 0x00FF00FFu) * a + ((y >> 8) & 0x00FF00FFu) * b;
    high = (high + ((high >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return high | low;
}

} // namespace tesk::pixel

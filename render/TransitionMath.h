#pragma once

#include <climits>
#include <cmath>

// Small pieces of arithmetic shared by the transition fields, kernels and layer.
namespace tesk::transition {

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
    if (!(t == t))
        return 0;
    if (t >= 2147483647.0)
        return INT_MAX;
    if (t <= -2147483648.0)
        return INT_MIN;
    return int(t);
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

} // namespace tesk::transition

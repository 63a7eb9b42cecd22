#pragma once

#include <QtGlobal>

#include <limits>

namespace tesk {

// Sums of stored times: a damaged project may hold values anywhere in the
// 64-bit range, so additions saturate instead of overflowing.
inline qint64 addTime(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

inline qint64 subTime(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return difference;
}

} // namespace tesk

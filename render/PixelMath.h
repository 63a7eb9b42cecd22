#pragma once

#include "model/settings/JsonChecks.h"

#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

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

// The pixels sourceOverRow looks at together to find stretches that need no product.
constexpr int kOverPiece = 64;

// Premultiplied `top` drawn over `under` in source-over, rounded as QPainter's raster engine
// rounds it (s + d * (255 - alpha of s) / 255), so that a picture or a reveal drawn straight
// into a canvas row by row leaves the pixels QPainter leaves. Plain word arithmetic without branches, for the
// compiler to run over several pixels at a time; pieces whose pixels are all opaque or clear,
// nearly all of a reveal or a plain picture, need no product: an opaque pixel replaces, a clear
// one adds nothing.
inline void sourceOverRow(quint32* under, const quint32* top, int width)
{
    for (int from = 0; from < width; from += kOverPiece) {
        const int to = std::min(from + kOverPiece, width);
        // A piece wholly opaque is a copy and a piece of zero words adds nothing: two reductions
        // the compiler runs many pixels at a time tell them apart from the rest.
        quint32 all = ~0u;
        quint32 any = 0;
        if (to - from == kOverPiece) {
            // A whole piece: a count the compiler knows, so the reductions run without a tail.
            const quint32* piece = top + from;
            for (int x = 0; x < kOverPiece; ++x) {
                all &= piece[x];
                any |= piece[x];
            }
        } else {
            for (int x = from; x < to; ++x) {
                all &= top[x];
                any |= top[x];
            }
        }
        if ((all >> 24) == 0xFFu) {
            std::memcpy(under + from, top + from, size_t(to - from) * sizeof(quint32));
            continue;
        }
        if (any == 0)
            continue;
        quint32 partial = 0;
        quint32 clear = 0;
        for (int x = from; x < to; ++x) {
            partial |= ((top[x] >> 24) + 1) & 0xFEu;
            clear |= quint32(top[x] < 0x01000000u);
        }
        if ((partial | clear) == 0) {
            for (int x = from; x < to; ++x)
                under[x] = top[x];
            continue;
        }
        if (partial == 0) {
            for (int x = from; x < to; ++x)
                under[x] = top[x] + (under[x] & (0u - quint32(top[x] < 0x01000000u)));
            continue;
        }
        for (int x = from; x < to; ++x) {
            const quint32 s = top[x];
            under[x] = s + interpolate255(under[x], 255 - (s >> 24), 0, 0);
        }
    }
}

} // namespace tesk::pixel

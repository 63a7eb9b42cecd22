#pragma once

#include <QString>
#include <QtGlobal>

namespace tesk {

// The one number form of filter texts: at most 12 significant digits, no trailing zeros or
// point, exponent form below 1e-4 and from 1e12 on (30, 0.5, -2.25, 1e-05).
QString generalNumber(double value);

// A volume factor with exactly six decimals (1.000000): the volumes of the audio mix graph.
QString graphVolume(double factor);

} // namespace tesk

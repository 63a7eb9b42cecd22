/*
 * Formats numbers with QString::number, whose decimal point ignores the user's locale.
 */
#include "export/FilterNumbers.h"

namespace tesk {

QString generalNumber(double value)
{
    return QString::number(value, 'g', 12);
}

QString graphVolume(double factor)
{
    return QString::number(factor, 'f', 6);
}

} // namespace tesk

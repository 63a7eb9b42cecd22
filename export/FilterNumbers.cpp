#include "export/FilterNumbers.h"

namespace tesk {

QString generalNumber(double value)
{
    return QString::number(value, 'g', 12);
}

QString graphSeconds(qint64 ms)
{
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3);
}

QString graphVolume(double factor)
{
    return QString::number(factor, 'f', 6);
}

} // namespace tesk

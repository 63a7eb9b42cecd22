/*
 * Stateless helpers for frame matching, cache keys, image cost and quality levels.
 */
#include "media/scrub/ScrubMailbox.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tesk::scrub {

qint64 playbackTolerance(const Target& target)
{
    const double base = target.fps > 1.0 ? 2000.0 / target.fps : 2000.0;
    const double magnitude = std::abs(target.rate);
    const double factor = magnitude > 1.0 ? magnitude : 1.0;
    // About two frame lengths, stretched by rates beyond 1: 30 fps at rate 1 gives 67 ms, while 60
    // fps gives 33 and is raised to 40.
    return std::max<qint64>(40, static_cast<qint64>(std::trunc(base * factor + 0.5)));
}

QString sourceKey(const QString& path, int quality)
{
    return path + QChar(0x1F) + QString::number(quality);
}

qint64 imageCostKiB(const QImage& image)
{
    return std::max<qint64>(1, image.sizeInBytes() / 1024);
}

int clampQuality(int quality)
{
    return std::clamp(quality, 0, 3);
}

int qualityMaxHeight(int quality)
{
    const int level = clampQuality(quality);
    return level == 0 ? 0 : 960 - 240 * level;
}

} // namespace tesk::scrub

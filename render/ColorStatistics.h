#pragma once

#include <QImage>

namespace tesk {

// The mean and deviation of each colour channel over about 4,096 evenly spaced pixels whose
// alpha is 16 or more, channels 0…1. A picture with no such pixel gives zeros.
struct ColorStatistics {
    double mean[3] = {};
    double deviation[3] = {};
};
ColorStatistics pictureStatistics(const QImage& picture);

} // namespace tesk

/*
 * Estimates each colour channel's average and spread in one pass over a sparse pixel grid, keeping
 * only running sums, from which both figures follow at the end.
 */
#include "render/ColorStatistics.h"

#include <algorithm>
#include <cmath>

namespace tesk {

ColorStatistics pictureStatistics(const QImage& image)
{
    // ARGB32 is not premultiplied, so a half-transparent pixel counts with its full colour.
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    const int width = picture.width();
    const int height = picture.height();
    // About 4,096 pixels whatever the picture's size.
    const int step = std::max(1, int(std::sqrt(double(width) * double(height) / 4096.0)));
    double sum[3] = {};
    double squares[3] = {};
    qint64 count = 0;
    // A 1920×1080 picture gives a step of 22, so 88 × 50 = 4,400 grid points.
    for (int y = 0; y < height; y += step) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; x += step) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < 16)
                continue;
            const double c[3] = {qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0};
            for (int k = 0; k < 3; ++k) {
                sum[k] += c[k];
                squares[k] += c[k] * c[k];
            }
            ++count;
        }
    }
    // With no pixel counted, dividing by 1 keeps the results at zero.
    const double n = double(std::max<qint64>(count, 1));
    ColorStatistics statistics;
    for (int k = 0; k < 3; ++k) {
        const double mean = sum[k] / n;
        const double variance = squares[k] / n - mean * mean;
        statistics.mean[k] = mean;
        // Rounding can take a flat channel's variance just below zero, where the root would be
        // NaN.
        statistics.deviation[k] = variance > 0 ? std::sqrt(variance) : 0.0;
    }
    return statistics;
}

} // namespace tesk

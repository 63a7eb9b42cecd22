#include "media/VideoFrameImage.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>

namespace tesk {

QVideoFrame videoFrameFromImage(const QImage& image, qint64 startUs)
{
    if (image.isNull())
        return {};
    // ARGB32 lies in memory as B, G, R, A on little-endian machines, as BGRA8888 does.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(pixels.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = static_cast<int>(std::min<qsizetype>(pixels.bytesPerLine(), frame.bytesPerLine(0)));
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(frame.bits(0) + static_cast<qsizetype>(row) * frame.bytesPerLine(0), pixels.constScanLine(row),
            static_cast<std::size_t>(rowBytes));
    frame.unmap();
    frame.setStartTime(startUs);
    return frame;
}

} // namespace tesk

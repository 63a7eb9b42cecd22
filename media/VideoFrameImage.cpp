/*
 * Builds video frames from a QImage or from another frame by mapping memory and copying it row by
 * row. A default-constructed, invalid frame stands for failure, whether the input is unusable or a
 * mapping fails. Times are set only after the pixels are written and unmapped.
 */
#include "media/VideoFrameImage.h"

#include <QVideoFrameFormat>

#include <algorithm>
#include <cstring>
#include <utility>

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
    // Either side may pad its rows: 3 pixels take 12 bytes, so with strides of 12 and 16 just 12
    // are copied per row.
    const int rowBytes = static_cast<int>(std::min<qsizetype>(pixels.bytesPerLine(), frame.bytesPerLine(0)));
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(frame.bits(0) + static_cast<qsizetype>(row) * frame.bytesPerLine(0), pixels.constScanLine(row),
            static_cast<std::size_t>(rowBytes));
    frame.unmap();
    frame.setStartTime(startUs);
    return frame;
}

QVideoFrame detachedVideoFrame(const QVideoFrame& frame)
{
    return detachedVideoFrame(frame, frame.surfaceFormat());
}

QVideoFrame detachedVideoFrame(const QVideoFrame& frame, const QVideoFrameFormat& format)
{
    if (!frame.isValid() || format.pixelFormat() != frame.pixelFormat() || format.frameSize() != frame.size())
        return {};
    // map() is not const, so a local handle is mapped instead of the parameter.
    QVideoFrame source = frame;
    if (!source.map(QVideoFrame::ReadOnly))
        return {};
    QVideoFrame copy(format);
    if (!copy.map(QVideoFrame::WriteOnly) || copy.planeCount() != source.planeCount()) {
        // The source is already mapped at this point, so this exit has to release it.
        source.unmap();
        return {};
    }
    // Rows are counted from the mapped bytes, as planes differ in height: NV12 at 1920x1080 with a
    // stride of 1920 has 1080 rows in plane 0 and 540 in plane 1.
    for (int plane = 0; plane < source.planeCount(); ++plane) {
        const qsizetype from = source.bytesPerLine(plane);
        const qsizetype to = copy.bytesPerLine(plane);
        // A stride of zero would divide by zero below.
        if (from <= 0 || to <= 0)
            continue;
        // Rows may be padded differently on each side: only the shorter row is pixels of both.
        const qsizetype rows = std::min(source.mappedBytes(plane) / from, copy.mappedBytes(plane) / to);
        const auto rowBytes = static_cast<std::size_t>(std::min(from, to));
        for (qsizetype row = 0; row < rows; ++row)
            std::memcpy(copy.bits(plane) + row * to, std::as_const(source).bits(plane) + row * from, rowBytes);
    }
    copy.unmap();
    source.unmap();
    // The new frame takes only its layout from the format, so these are carried over one by one.
    copy.setStartTime(frame.startTime());
    copy.setEndTime(frame.endTime());
    copy.setRotationAngle(frame.rotationAngle());
    copy.setMirrored(frame.mirrored());
    return copy;
}

} // namespace tesk

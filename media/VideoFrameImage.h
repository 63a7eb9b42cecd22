#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace tesk {

// A video frame holding a copy of the image's pixels, starting at `startUs`. Qt 6.4
// cannot build a QVideoFrame from a QImage, so the pixels go into a mapped frame.
// A null image gives an invalid frame.
QVideoFrame videoFrameFromImage(const QImage& image, qint64 startUs);

// A frame with the same format, pixels, times and orientation as `frame` whose pixels are its
// own: a decoder's frame keeps the decoder's whole frame pool alive for as long as it is shown,
// this copy keeps only itself. An invalid frame, or one whose pixels cannot be read, gives an
// invalid frame.
QVideoFrame detachedVideoFrame(const QVideoFrame& frame);
// The same copy in `format`, which differs from the frame's in its colour description alone.
QVideoFrame detachedVideoFrame(const QVideoFrame& frame, const QVideoFrameFormat& format);

} // namespace tesk

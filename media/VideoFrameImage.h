#pragma once

#include <QImage>
#include <QVideoFrame>

namespace tesk {

// A video frame holding a copy of the image's pixels, starting at `startUs`. Qt 6.4
// cannot build a QVideoFrame from a QImage, so the pixels go into a mapped frame.
// A null image gives an invalid frame.
QVideoFrame videoFrameFromImage(const QImage& image, qint64 startUs);

} // namespace tesk

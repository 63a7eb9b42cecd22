#pragma once

#include <QByteArray>
#include <QImage>

namespace tesk {

// Fills `out` with `premultiplied`'s pixels (an image of another format is converted as it is)
// in straight-alpha BGRA, row after row with no
// padding: the bytes a lossless layer writer takes. Exactly what converting the image to
// QImage::Format_ARGB32 gives, but into `out`'s own buffer, reused while it has the size (so a
// writer that keeps one allocates nothing per frame); wholly transparent and wholly opaque rows,
// most of a typical layer, are cleared or copied as they are.
void straightPixels(const QImage& premultiplied, QByteArray* out);

} // namespace tesk

/*
 * Writes an image as tightly packed straight-alpha rows, sorting each premultiplied row by its
 * alpha so that only mixed rows need a real conversion.
 */
#include "export/StraightPixels.h"

#include <cstring>

namespace tesk {

namespace {

enum class RowAlpha { Transparent, Opaque, Mixed };

RowAlpha rowAlpha(const QRgb* row, int width)
{
    bool transparent = true;
    bool opaque = true;
    // Stops once both flags have fallen: alphas 0 then 255 settle a row as Mixed after two pixels.
    // A row of no width counts as Transparent.
    for (int x = 0; x < width && (transparent || opaque); ++x) {
        const uint alpha = qAlpha(row[x]);
        transparent = transparent && alpha == 0;
        opaque = opaque && alpha == 255;
    }
    return transparent ? RowAlpha::Transparent : opaque ? RowAlpha::Opaque : RowAlpha::Mixed;
}

} // namespace

void straightPixels(const QImage& premultiplied, QByteArray* out)
{
    const int width = premultiplied.width();
    const int height = premultiplied.height();
    const qsizetype rowBytes = qsizetype(width) * 4;
    out->resize(rowBytes * height);
    // Fetched after the resize, which may move the buffer.
    char* target = out->data();
    if (premultiplied.format() != QImage::Format_ARGB32_Premultiplied) {
        const QImage straight = premultiplied.convertToFormat(QImage::Format_ARGB32);
        // Copied by scan line, so the result does not depend on the image's own row stride.
        for (int y = 0; y < height; ++y)
            std::memcpy(target + rowBytes * y, straight.constScanLine(y), size_t(rowBytes));
        return;
    }
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        char* into = target + rowBytes * y;
        switch (rowAlpha(row, width)) {
        case RowAlpha::Transparent:
            // Premultiplied colour at alpha 0 is 0 as well, so clearing gives the whole pixel.
            std::memset(into, 0, size_t(rowBytes));
            break;
        case RowAlpha::Opaque:
            // At alpha 255 premultiplied and straight values are equal.
            std::memcpy(into, row, size_t(rowBytes));
            break;
        case RowAlpha::Mixed: {
            // Qt's own conversion, one row at a time, for the rounding it has always had.
            const QImage line(
                reinterpret_cast<const uchar*>(row), width, 1, rowBytes, QImage::Format_ARGB32_Premultiplied);
            // `line` only wraps the source row, which must outlive it; the conversion allocates an
            // image for each mixed row.
            const QImage straight = line.convertToFormat(QImage::Format_ARGB32);
            std::memcpy(into, straight.constBits(), size_t(rowBytes));
            break;
        }
        }
    }
}

} // namespace tesk

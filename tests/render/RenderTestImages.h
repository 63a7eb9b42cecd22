#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

namespace tesk::testing {

// A premultiplied picture in one colour.
inline QImage solidImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// An opaque picture whose quarters are red (top left), green (top right), blue (bottom left)
// and white (bottom right), so placement, turns and mirroring can be read back.
inline QImage quarterImage(int width, int height)
{
    QImage image = solidImage(width, height, Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    return image;
}

inline QImage transparentCanvas(int width, int height)
{
    return solidImage(width, height, Qt::transparent);
}

// True when no colour channel of a premultiplied picture exceeds its alpha.
inline bool premultipliedValid(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (qRed(row[x]) > a || qGreen(row[x]) > a || qBlue(row[x]) > a)
                return false;
        }
    }
    return true;
}

} // namespace tesk::testing

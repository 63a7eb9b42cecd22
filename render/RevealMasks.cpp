/*
 * Cuts a picture down to a moving shape by clearing what lies outside it, in place on the caller's
 * image. The type number chooses the shape and the phase drives its size. revealMaskPass either
 * clears a plain rectangle (250 and up) or builds the region to remove as a path, with the help of
 * shapeReveal for 65 to 68 and maskShape for 150 to 177, and punches that region out. Other types
 * leave the picture as it is.
 */
#include "render/ClipEffectPixels.h"

#include "render/PixelMath.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tesk {

using namespace pixel;

namespace {

// Sizes are chosen so that p = 1 reaches the corners: the circle's radius becomes half the
// diagonal, and the diamond's edges, where |dx|/w + |dy|/h = p, pass exactly through them at 0.5 +
// 0.5.
QPainterPath shapeReveal(int type, double w, double h, double p)
{
    QPainterPath shape;
    switch (type) {
    case 65: {
        const double r = 0.5 * std::hypot(w, h) * p;
        shape.addEllipse(QPointF(w / 2, h / 2), r, r);
        break;
    }
    case 66:
        shape.moveTo(w / 2, h * (0.5 - p));
        shape.lineTo(w * (0.5 + p), h / 2);
        shape.lineTo(w / 2, h * (0.5 + p));
        shape.lineTo(w * (0.5 - p), h / 2);
        shape.closeSubpath();
        break;
    case 67:
        shape.moveTo(w / 2, h / 2);
        // The ellipse is centred on the picture with radii 1.5w and 1.5h, so its rim stays beyond
        // the corners; the negative sweep from 90 degrees turns clockwise from the top.
        shape.arcTo(QRectF(-w, -h, 3 * w, 3 * h), 90, -360 * p);
        shape.closeSubpath();
        break;
    default: // 68
        for (int i = 0; i < 10; ++i)
            shape.addRect(0, 0.1 * i * h, w, 0.1 * h * p);
        break;
    }
    return shape;
}

QRectF rowRect(double x, int r, double width, double h)
{
    // Half a pixel of overlap keeps the antialiased edges of neighbouring rows from showing as
    // seams.
    return QRectF(x, r * h / 18, width, h / 18 + 0.5);
}

QPainterPath maskShape(int k, double w, double h, double m, double s)
{
    QPainterPath shape;
    // Rows, cells and ellipses can overlap their neighbours; under the odd-even rule each overlap
    // would turn into a hole.
    shape.setFillRule(Qt::WindingFill);
    switch (k) {
    case 0:
        shape.addRect((1 - s) * w / 2, 0, s * w, h);
        break;
    case 1:
        shape.addPolygon(QPolygonF{QPointF(0, 0), QPointF(2 * s * w, 0), QPointF(0, 2 * s * h)});
        shape.closeSubpath();
        break;
    case 2:
        for (int j = 0; j < 10; ++j) {
            const double q = j % 2 == 0 ? 1.42 * s : 0.74 * s;
            const double theta = (0.2 * j - 0.5) * M_PI;
            const QPointF point((q * std::cos(theta) + 0.5) * w, (q * std::sin(theta) + 0.5) * h);
            if (j == 0)
                shape.moveTo(point);
            else
                shape.lineTo(point);
        }
        shape.closeSubpath();
        break;
    case 3:
        for (int j = 0; j < 6; ++j) {
            for (int i = 0; i < 10; ++i)
                shape.addEllipse(QPointF((i + 0.5) * w / 10, (j + 0.5) * h / 6), 0.073 * w * s, 0.122 * h * s);
        }
        break;
    case 4:
        for (int j = 0; j < 6; ++j) {
            for (int i = 0; i < 10; ++i) {
                // Odd cells lag behind: they start to open at s = 1/3, while even ones are already
                // full at 2/3.
                const double v = std::clamp(1.5 * s - 0.5 * ((i + j) % 2), 0.0, 1.0);
                shape.addRect(i * w / 10, j * h / 6, 0.1 * w * v, h / 6 + 0.5);
            }
        }
        break;
    case 5:
        for (int r = 0; r < 18; ++r)
            shape.addRect(rowRect(r % 2 == 0 ? 0 : (1 - s) * w, r, s * w, h));
        break;
    case 6: {
        const double radius = 0.52 * std::hypot(w, h) * s;
        QPainterPath square;
        square.addRect(-radius, -radius, 2 * radius, 2 * radius);
        QTransform turn;
        turn.translate(w / 2, h / 2);
        turn.rotate((1 - s) * 135, Qt::ZAxis);
        shape.addPath(turn.map(square));
        break;
    }
    case 7:
    case 13:
        shape.moveTo(0, h);
        for (int q = 0; q <= 64; ++q) {
            const double t = q / 64.0;
            // The factor sin(pi s) flattens the waves at both ends, so the surface lies level on
            // the bottom edge at s = 0 and on the top edge at s = 1.
            const double surface = k == 7
                ? 0.13 * std::sin(4 * M_PI * (s + t)) * std::sin(M_PI * s)
                : (0.75 * std::abs(std::sin(13 * t)) + 0.25 * std::sin(35 * t)) * 0.13 * std::sin(M_PI * s);
            shape.lineTo(t * w, (surface + 1 - s) * h);
        }
        shape.lineTo(w, h);
        shape.closeSubpath();
        break;
    case 8:
        for (int r = 0; r < 18; ++r) {
            const double v = std::clamp(1.5 * s - 0.5 * std::abs(std::sin(27.0 * r)), 0.0, 1.0);
            shape.addRect(rowRect(0, r, v * w, h));
        }
        break;
    case 9:
        shape.addRoundedRect(QRectF(0.5 * w * (1 - s), 0.5 * h * (1 - std::sqrt(s)), s * w, std::sqrt(s) * h),
            0.15 * m * (1 - s), 0.15 * m * (1 - s), Qt::AbsoluteSize);
        break;
    case 10:
        for (int j = 0; j < 96; ++j) {
            const double theta = 2 * M_PI * j / 96;
            const double sine = std::sin(theta);
            // At s = 1 the notch (theta = 0) sums to 13 - 5 - 2 - 1 + 2 = 7, which puts it at (0.5
            // - 0.7)h, just above the picture.
            const QPointF point((1.45 * s * sine * sine * sine + 0.5) * w,
                (0.5
                    - (13 * std::cos(theta) - 5 * std::cos(2 * theta) - 2 * std::cos(3 * theta) - std::cos(4 * theta)
                          + 2)
                        * s / 10)
                    * h);
            if (j == 0)
                shape.moveTo(point);
            else
                shape.lineTo(point);
        }
        shape.closeSubpath();
        break;
    case 11:
        for (const int start : {0, 60, 120, 180, 240, 300}) {
            shape.moveTo(w / 2, h / 2);
            shape.arcTo(QRectF(-w, -h, 3 * w, 3 * h), start, 60 * s);
            shape.closeSubpath();
        }
        break;
    default: // 12
        for (int r = 0; r < 18; ++r) {
            // Row r starts at s = r/36 and is full at 0.5 + r/36, so the last one, r = 17,
            // finishes at 35/36.
            const double v = std::clamp(2 * s - r / 18.0, 0.0, 1.0);
            shape.addRect(rowRect(0, r, v * w, h));
        }
        break;
    }
    return shape;
}

} // namespace

void revealMaskPass(QImage& image, int type, double phase)
{
    if (image.width() <= 0 || image.height() <= 0)
        return;
    const double w = image.width();
    const double h = image.height();
    if (type >= 250) {
        const int k = (type - 250) % 12;
        // Up to 261 the stretch from the phase to the far edge is cleared and the picture grows;
        // above that the stretch before the phase goes. With phase 0.3 and width 1000, type 250
        // clears x from 300 to 1000 and type 262 from 0 to 300.
        const double a = type <= 261 ? phase : 0;
        const double b = type <= 261 ? 1 - phase : phase;
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(k == 10 ? QRectF(0, a * h, w, b * h) : QRectF(a * w, 0, b * w, h), Qt::transparent);
        return;
    }
    QPainterPath outside;
    if (type >= 65 && type <= 68) {
        // The full rectangle and the shape inside it cancel under this rule, which leaves the
        // surroundings filled.
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(0, 0, w, h);
        outside.addPath(shapeReveal(type, w, h, phase));
    } else if (type >= 150 && type <= 177) {
        const double s = smoothstep(type <= 163 ? phase : 1 - phase);
        QPainterPath all;
        all.addRect(0, 0, w, h);
        outside = all.subtracted(maskShape((type - 150) % 14, w, h, std::min(w, h), s));
    } else {
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Existing alpha is scaled by one minus the path's coverage, so the brush colour does not
    // matter and antialiased edge pixels keep a share of the picture.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(outside, Qt::black);
}

} // namespace tesk

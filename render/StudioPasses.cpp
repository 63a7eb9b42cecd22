/*
 * Applies one numbered effect to a picture in place, at a phase that runs through the effect.
 * studioPass sends mask types to revealMaskPass and 194 to 249 to expandedPass, and paints 106 to
 * 149 itself: lightOverlay up to 113, particles up to 121, filmAndCopy for the rest. Those
 * painters share one Studio, which carries the painter, the canvas size and the values derived
 * from the phase. Types that rearrange the picture first have it set aside as a copy and draw onto
 * an emptied canvas; the others paint over the picture within its own alpha.
 */
#include "render/ClipEffectPixels.h"

#include "render/PassPainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tesk {

using namespace pixel;

namespace {

double noise(int n)
{
    return passNoise(n, 16);
}

// Lists the types whose code draws from the copy, and has to agree with the cases in filmAndCopy.
// A type that reads the copy but is absent here would find a null image; a type listed here that
// never draws the copy would lose the picture, because studioPass empties the canvas for it.
bool copyType(int type)
{
    return type == 124 || (type >= 130 && type <= 138) || type == 140 || type == 141 || (type >= 143 && type <= 148);
}

// Everything one studio pass paints with.
struct Studio {
    // Painter and copy are references to locals of studioPass, so a Studio must not outlive that
    // call. The copy is a null image for types outside copyType.
    QPainter& painter;
    const QImage& copy;
    double w;
    double h;
    // The shorter side of the canvas, used as the unit for radii and pen widths so that round
    // shapes stay round at any aspect ratio.
    double m;
    double p;
    // sin(pi p): 0 at both ends of the pass and 1 in the middle, so whatever is scaled by it
    // starts and ends at rest.
    double pulse;
    // One full turn over the pass; sines and cosines of whole multiples of it end where they
    // began.
    double angle;

    void glow(const QColor& colour, QPointF centre, double radius) const { paintGlow(painter, colour, centre, radius); }

    void fill(const QRectF& rect, const QColor& colour) const { painter.fillRect(rect, colour); }

    // Offsets are fractions of the canvas. A negative scale mirrors the copy, which then extends
    // left of or above the given point.
    void placeCopy(double fx, double fy, double sx, double sy) const
    {
        painter.save();
        painter.translate(w * fx, h * fy);
        painter.scale(sx, sy);
        painter.drawImage(0, 0, copy);
        painter.restore();
    }

    QPen pen(const QColor& colour, double width) const { return passPen(colour, width, Qt::SquareCap); }
};

void lightOverlay(const Studio& fx, int type)
{
    const double w = fx.w;
    const double h = fx.h;
    const double m = fx.m;
    const double p = fx.p;
    switch (type) {
    case 106:
        fx.glow(QColor(255, 156, 54, 220), QPointF(w * (0.45 * p + 0.18), h * (1.1 - 0.36 * p)), 1.1 * m);
        break;
    case 107:
        for (int i = 0; i < 6; ++i)
            fx.glow(QColor::fromHsv(20 * i + 155, 195, 250, 105),
                QPointF(0.2 * i * w, h * (0.14 * std::sin(fx.angle + i) + 0.25)), 0.42 * m);
        break;
    case 108:
        // The factor 1.8 - 0.52i falls from 0.24 at i = 3 to -0.28 at i = 4, so the last two spots
        // drift against the first four. All six cross the middle at p = 0.5.
        for (int i = 0; i < 6; ++i)
            fx.glow(QColor(255, 230, 175, 230 - 24 * i),
                QPointF(w * ((1.8 - 0.52 * i) * (p - 0.5) + 0.5), h * (0.15 * i + 0.12)), (0.23 - 0.03 * i) * m);
        break;
    case 109: {
        QRadialGradient vignette(QPointF(w * (0.3 * std::sin(fx.angle) + 0.5), 0.45 * h), 0.6 * m);
        vignette.setColorAt(0.35, Qt::transparent);
        vignette.setColorAt(1, QColor(0, 0, 12, 200));
        fx.painter.fillRect(QRectF(0, 0, w, h), vignette);
        break;
    }
    case 110:
    case 113: {
        // The centre runs from -0.4w to 1.4w and the gradient reaches 0.25w to either side, so the
        // upright band of type 110 is fully out of view at both ends: at p = 0 it spans -0.65w to
        // -0.15w.
        const double x = (1.8 * p - 0.4) * w;
        QLinearGradient sweep(QPointF(x - 0.25 * w, 0.5 * h), QPointF(x + 0.25 * w, type == 110 ? 0.5 * h : 0.91 * h));
        sweep.setColorAt(0, Qt::transparent);
        sweep.setColorAt(0.47, type == 110 ? QColor(220, 20, 255, 150) : QColor(255, 250, 210, 90));
        sweep.setColorAt(0.5, type == 110 ? QColor(35, 250, 255, 215) : QColor(255, 255, 255, 190));
        sweep.setColorAt(1, Qt::transparent);
        fx.painter.fillRect(QRectF(0, 0, w, h), sweep);
        break;
    }
    case 111:
        fx.glow(QColor(250, 35, 15, 185), QPointF(w, h * (0.6 * p + 0.2)), m);
        fx.glow(QColor(255, 160, 70, 154), QPointF(0.1 * w, h * (0.8 - p)), 0.65 * m);
        break;
    case 112:
        fx.glow(QColor(0, 185, 255, 180), QPointF(w * (0.3 * std::cos(fx.angle) + 0.5), h), 0.94 * m);
        fx.glow(QColor(40, 20, 160, 85), QPointF(0.4 * w, 0.1 * h), 0.8 * m);
        break;
    default:
        break;
    }
}

void particles(const Studio& fx, int type)
{
    QPainter& painter = fx.painter;
    const bool rising = type == 116 || type == 119 || type == 120;
    for (int i = 0; i < 65; ++i) {
        // The seeds hold the particle's index and not the phase; movement comes from fx.p and
        // fx.angle alone, so no state is kept between frames.
        const double r1 = noise(114 + i);
        const double r2 = noise(32 + i);
        const double r3 = noise(3 + i);
        const double size = (0.009 * r1 + 0.002) * fx.m;
        // Position along the path, wrapped to stay below 1. With r1 = 0.5, r2 = 0.3 and p = 0.8 it
        // is 1.0 * 0.8 + 0.3 = 1.1, so the particle is on its second trip at 0.1.
        const double f = std::fmod((r1 + 0.5) * fx.p + r2, 1.0);
        const double y = rising ? 1 - f : f;
        // Adding 1 before the subtraction keeps the argument positive; std::fmod would otherwise
        // return a negative remainder and put the streak off the left edge.
        const double x = type == 115 ? std::fmod(r3 + 1 - 0.55 * f, 1.0) : r3 + 0.035 * std::sin(31 * r2 + fx.angle);
        painter.save();
        painter.translate(x * fx.w, y * fx.h);
        // The sine is zero at f = 0 and f = 1, which hides the jump when a particle wraps from one
        // edge to the other.
        painter.setOpacity((0.6 * r1 + 0.4) * std::sin(M_PI * f));
        painter.setBrush(Qt::white);
        switch (type) {
        case 114:
            painter.drawEllipse(QRectF(-0.55 * size, -0.55 * size, 1.1 * size, 1.1 * size));
            break;
        case 115:
            painter.setPen(fx.pen(QColor(210, 230, 255), 0.18 * size));
            // The streak trails up and to the right at 0.045 to 0.08, close to the slope of its
            // travel, which is 0.55w to the left for each h it falls.
            painter.drawLine(QPointF(0, 0), QPointF(0.045 * fx.w, -0.08 * fx.h));
            break;
        case 116:
            painter.setBrush(QColor(255, 201, 70));
            painter.drawEllipse(QRectF(-size, -size, 2 * size, 2 * size));
            break;
        case 117:
            painter.rotate(360 * (r2 + fx.p));
            painter.setBrush(QColor(255, 175, 203));
            painter.drawEllipse(QRectF(-1.8 * size, -0.77 * size, 3.6 * size, 1.54 * size));
            break;
        case 118:
            painter.rotate(720 * (r1 + fx.p));
            // The remainder folds a hue of 360 back to 0, since QColor::fromHsv accepts only 0 to
            // 359.
            painter.setBrush(QColor::fromHsv(toInt(360 * r2) % 360, 190, 255, 255));
            painter.drawRect(QRectF(-size, -size, 2 * size, 3 * size));
            break;
        case 119:
            // The radius swings between 0.0042m and 0.0318m (0.018 plus or minus 0.0138), so it
            // stays positive.
            fx.glow(QColor(210, 255, 80), QPointF(0, 0), (0.023 * 0.6 * std::sin(i + fx.angle) + 0.018) * fx.m);
            break;
        case 120:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(fx.pen(QColor(180, 235, 255), 0.15 * size));
            painter.drawEllipse(QRectF(-3 * size, -3 * size, 6 * size, 6 * size));
            break;
        default: { // 121
            // Runs from 0 to twice the size and back, two times per pass, with the index as offset
            // so that the stars do not twinkle together. Two thin crossed ellipses form each star.
            const double k = (std::sin(2 * fx.angle + i) + 1) * size;
            painter.drawEllipse(QRectF(-0.22 * k, -2 * k, 0.44 * k, 4 * k));
            painter.drawEllipse(QRectF(-2 * k, -0.22 * k, 4 * k, 0.44 * k));
            break;
        }
        }
        painter.restore();
    }
}

// Copy bands shifted sideways, wrapping round at the other edge.
void shiftedBands(const Studio& fx, int bands, const std::function<double(int)>& shift)
{
    const int w = int(fx.w);
    const int h = int(fx.h);
    for (int i = 0; i < bands; ++i) {
        // Both edges come from the same formula, so band i ends on the row where band i + 1 starts
        // and no gap opens: for h = 1080 and 32 bands the first two cover rows 0 to 32 and 33 to
        // 66. The 64-bit product cannot overflow for large pictures.
        const int y0 = int(qint64(h) * i / bands);
        const int y1 = int(qint64(h) * (i + 1) / bands);
        const int dx = roundAway(shift(i) * 0.13 * w);
        const QRect band(0, y0, w, y1 - y0);
        fx.painter.drawImage(QPoint(dx, y0), fx.copy, band);
        // The second draw fills the strip the first one leaves bare. For w = 1000 and a shift of
        // -1, dx is -130 and the band is drawn again at 870. This covers the width as long as the
        // shift stays below one canvas width.
        fx.painter.drawImage(QPoint(dx <= 0 ? dx + w : dx - w, y0), fx.copy, band);
    }
}

void filmAndCopy(const Studio& fx, int type)
{
    QPainter& painter = fx.painter;
    const double w = fx.w;
    const double h = fx.h;
    const double m = fx.m;
    const double p = fx.p;
    const double pulse = fx.pulse;
    const double angle = fx.angle;
    switch (type) {
    case 122: {
        const double c = 0.13 * h * pulse;
        fx.fill(QRectF(0, 0, w, c), Qt::black);
        fx.fill(QRectF(0, h - c, w, c), Qt::black);
        break;
    }
    case 123: {
        // The phase is cut into steps so that the noise seed, and with it each scratch's
        // brightness, holds for a moment and then jumps. The position below uses a seed without k,
        // so a scratch only sways.
        const int k = toInt(60 * p);
        for (int l = 0; l < 14; ++l) {
            painter.setOpacity(0.5 * noise(k + l));
            const double x = (noise(2 + l) + 0.012 * std::sin(l + angle)) * w;
            fx.fill(QRectF(x, 0, 1 + (l % 2), h), Qt::white);
        }
        break;
    }
    case 124:
        painter.save();
        // The 4% enlargement hides the shake: x offsets lie between -0.035w and -0.005w and y
        // offsets between -0.04h and 0, so the right edge stays at 1.005w or beyond and the bottom
        // edge at h or beyond.
        painter.translate(w * (0.015 * std::sin(13 * angle) - 0.02), h * (0.02 * std::cos(19 * angle) - 0.02));
        painter.scale(1.04, 1.04);
        painter.drawImage(0, 0, fx.copy);
        painter.restore();
        break;
    case 125: {
        const QPointF centre(p * w, (1 - p) * h);
        fx.glow(QColor(255, 65, 0, 245), centre, (0.85 * pulse + 0.3) * m);
        fx.glow(Qt::white, centre, (0.5 * pulse + 0.02) * m);
        break;
    }
    case 126: {
        QRadialGradient vignette(QPointF(w / 2, h / 2), (0.24 * std::cos(angle) + 0.8) * m);
        vignette.setColorAt(0.3, Qt::transparent);
        vignette.setColorAt(1, QColor(0, 0, 0, 210));
        painter.fillRect(QRectF(0, 0, w, h), vignette);
        break;
    }
    case 127:
        fx.fill(QRectF(0, 0, w, h), QColor(0, 0, 0, std::clamp(toInt((1 - std::cos(3 * angle)) * 95), 0, 255)));
        break;
    case 128: {
        painter.setPen(fx.pen(Qt::white, 0.004 * m));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0.06 * w, 0.06 * h, 0.88 * w, 0.88 * h));
        painter.setBrush(QColor(255, 56, 40, std::clamp(toInt(100 * std::cos(angle) + 150), 0, 255)));
        painter.drawEllipse(QPointF(0.12 * w, 0.13 * h), 0.023 * m, 0.023 * m);
        break;
    }
    case 129: {
        // Four times per pass the holes move down by one pitch of h/11 and snap back unnoticed,
        // since each then sits where its neighbour was. Starting at c = -1 supplies the hole that
        // enters from above.
        const double f = std::fmod(4 * p, 1.0);
        for (int side = 0; side < 2; ++side) {
            fx.fill(QRectF(0.92 * side * w, 0, 0.08 * w, h), Qt::black);
            for (int c = -1; c <= 11; ++c)
                fx.fill(QRectF(w * (0.92 * side + 0.02), (c + f) * h / 11, 0.04 * w, 0.045 * h), Qt::white);
        }
        break;
    }
    case 130: {
        const double a = 0.09 * std::sin(angle) + 0.5;
        // The second copy starts at the right edge and is mirrored leftwards by a - 1, so both
        // meet at a * w: with a = 0.59 the scales are 0.59 and -0.41. The next two types use the
        // same rule for height and for both axes.
        fx.placeCopy(0, 0, a, 1);
        fx.placeCopy(1, 0, a - 1, 1);
        break;
    }
    case 131: {
        const double b = 0.09 * std::cos(angle) + 0.5;
        fx.placeCopy(0, 0, 1, b);
        fx.placeCopy(0, 1, 1, b - 1);
        break;
    }
    case 132: {
        const double a = 0.09 * std::sin(angle) + 0.5;
        const double b = 0.09 * std::cos(angle) + 0.5;
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                painter.save();
                painter.translate(i * w, j * h);
                painter.scale(a - i, b - j);
                painter.drawImage(0, 0, fx.copy);
                painter.restore();
            }
        }
        break;
    }
    case 133:
        painter.drawImage(0, 0, fx.copy);
        for (int k = 1; k <= 5; ++k) {
            // At p = 1 copy k has reached the size copy k - 1 had at p = 0, so the zoom can repeat
            // without a visible jump. Larger copies come first because each smaller one has to lie
            // on top.
            const double s = std::pow(0.65, k - p);
            painter.save();
            painter.translate(w * (1 - s) / 2, h * (1 - s) / 2);
            painter.scale(s, s);
            painter.drawImage(0, 0, fx.copy);
            painter.restore();
        }
        break;
    case 134:
    case 135:
        painter.drawImage(0, 0, fx.copy);
        painter.translate(w / 2, h / 2);
        // Set only after the full picture is drawn, so the base stays opaque while the enlarged
        // echoes fade in and out with the pulse.
        painter.setOpacity(0.27 * pulse);
        for (int k = 1; k <= 3; ++k) {
            const double s = 1 + 0.14 * k * pulse;
            // This turn lies outside the save and restore below, so it adds up: at full pulse the
            // three copies stand at 12, 24 and 36 degrees.
            if (type == 135)
                painter.rotate(12 * pulse);
            painter.save();
            painter.translate(-s * w / 2, -s * h / 2);
            painter.scale(s, s);
            painter.drawImage(0, 0, fx.copy);
            painter.restore();
        }
        break;
    case 136:
        painter.drawImage(0, 0, fx.copy);
        painter.resetTransform();
        // Confines the enlarged copy to the upper half; the still picture drawn before remains
        // below. At scale 1.2 the x offset, between -0.18w and -0.02w, leaves no side bare.
        painter.setClipRect(QRect(0, 0, int(w), toInt(h / 2)), Qt::ReplaceClip);
        fx.placeCopy(0.08 * std::sin(angle) - 0.1, -0.1, 1.2, 1.2);
        break;
    case 137:
        painter.drawImage(0, 0, fx.copy);
        painter.translate(w / 2, h / 2);
        painter.rotate(360 * p);
        for (int k = 0; k < 8; ++k) {
            // The turns accumulate to a full circle. Each half-size copy has its top-left corner
            // at the centre of the picture and fans out from there.
            painter.rotate(45);
            painter.save();
            painter.scale(0.5, 0.5);
            painter.drawImage(0, 0, fx.copy);
            painter.restore();
        }
        break;
    case 138: {
        const int k = toInt(40 * p);
        shiftedBands(fx, 32, [k](int i) { return noise(k + i) - 0.5; });
        break;
    }
    case 143:
        shiftedBands(fx, 2, [pulse](int i) { return i == 0 ? -pulse : pulse; });
        break;
    case 146:
        shiftedBands(fx, 32, [angle](int i) { return 0.4 * std::sin(0.42 * i + angle); });
        break;
    case 139:
    case 142: {
        fx.fill(QRectF(0, h * p - 0.07 * h, w, 0.14 * h), QColor(130, 240, 240, 70));
        const int k = toInt(80 * p);
        for (int i = 0; i < 80; ++i) {
            const QColor line = type == 139 ? QColor(0, 0, 0, 100) : QColor(0, 230, 130, toInt(90 * noise(k + i)));
            // At least one pixel thick, so the lines survive on small pictures; at h = 1080 they
            // are 4.3 pixels thick at a pitch of 13.5.
            fx.fill(QRectF(0, i * h / 80, w, std::max(1.0, 0.004 * h)), line);
        }
        break;
    }
    case 140:
        // The two copies sit exactly one height apart, so together they cover the canvas at each
        // phase while the picture rolls downwards.
        painter.drawImage(QPointF(0, p * h), fx.copy);
        painter.drawImage(QPointF(0, (p - 1) * h), fx.copy);
        break;
    case 141: {
        painter.drawImage(0, 0, fx.copy);
        const int k = toInt(40 * p);
        const QSize block(toInt(w / 6), toInt(h / 16));
        for (int j = 0; j < 26; ++j) {
            // The offset of 16 keeps the lowest seed used below, s - 16 = k + j, from going
            // negative.
            const int s = k + 16 + j;
            const QPoint from(toInt(noise(s - 7) * w), toInt(noise(s) * h));
            const QPoint to(toInt(noise(s - 16) * w), toInt(noise(s - 12) * h));
            painter.drawImage(to, fx.copy, QRect(from, block));
        }
        break;
    }
    case 144: {
        const int n = std::max(2, toInt(2 + 32 * pulse));
        // Shrinking without smoothing picks single pixels, and drawing the result back at full
        // size turns each into a block of about n pixels. The lower limit of one pixel keeps a
        // small picture from shrinking to an empty image.
        const QImage small = fx.copy.scaled(
            std::max(1, toInt(w / n)), std::max(1, toInt(h / n)), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawImage(QRectF(0, 0, w, h), small);
        break;
    }
    case 145:
        for (int i = 0; i < 18; ++i) {
            const int x0 = toInt(w * i / 18);
            const int x1 = toInt(w * (i + 1) / 18);
            // Moves between 0 and 0.12h, so the source window of 0.88h just stays inside the copy;
            // stretching it to full height hides the movement at the top and bottom.
            const int dy = toInt(0.06 * h * (std::sin(i + angle) + 1));
            painter.drawImage(
                QRect(x0, 0, x1 - x0, int(h)), fx.copy, QRect(toInt(0.92 * x0), dy, x1 - x0, toInt(0.88 * h)));
        }
        break;
    case 147:
        painter.drawImage(0, 0, fx.copy);
        painter.translate(w / 2, h / 2);
        painter.rotate(360 * p);
        painter.setPen(fx.pen(Qt::white, 0.008 * m));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(-0.32 * m, -0.32 * m, 0.64 * m, 0.64 * m));
        break;
    case 148: {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                painter.save();
                painter.translate(i * w / 3, j * h / 3);
                // Slightly more than a third, so that rounding leaves no gaps between the cells.
                painter.scale(0.334, 0.334);
                painter.drawImage(0, 0, fx.copy);
                painter.restore();
            }
        }
        // Counts through the cells row by row: 5 is column 2 of row 1. A value of 9 gives row 3,
        // which lies below the picture, so no cell is tinted then.
        const int c = toInt(9 * p);
        fx.fill(QRectF(w * (c % 3) / 3, h * (c / 3) / 3, w / 3, h / 3), QColor(255, 220, 120, 90));
        break;
    }
    case 149:
        painter.translate(w / 2, h / 2);
        painter.setBrush(QColor(255, 255, 255, 170));
        for (int i = 0; i < 90; ++i) {
            // 90 wedges of 4 degrees close the circle. Each has its tip at its own distance from
            // the centre and its base at w + h, beyond the corners.
            painter.rotate(4);
            const double length = (0.26 * noise(i) + 0.27 + 0.08 * std::sin(4 * angle + i)) * m;
            painter.drawPolygon(QPolygonF{QPointF(length, 0), QPointF(w + h, -0.025 * m), QPointF(w + h, 0.025 * m)});
        }
        break;
    default:
        break;
    }
}

} // namespace

void studioPass(QImage& image, int type, double phase)
{
    if (image.width() <= 0 || image.height() <= 0)
        return;
    if ((type >= 150 && type <= 177) || type >= 250 || type <= 68) {
        revealMaskPass(image, type, phase);
        return;
    }
    if (type >= 194 && type <= 249) {
        expandedPass(image, type, phase);
        return;
    }
    if (type < 106 || type >= 178)
        return; // 69..105 and 178..193 have no effect
    const bool copying = copyType(type);
    QImage copy;
    // The old pixels move into the copy by implicit sharing, and the caller's image gets a fresh
    // transparent buffer of the same size.
    if (copying) {
        copy = image;
        image = QImage(copy.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paints only where the picture already has alpha and leaves that alpha unchanged, so
    // transparent surroundings stay transparent.
    if (!copying)
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // Smooths the scaled and rotated copies. Type 144 must stay outside this range, or its
    // enlarged blocks would blur into each other.
    if (type >= 130 && type <= 137)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const double w = image.width();
    const double h = image.height();
    const Studio fx{painter, copy, w, h, std::min(w, h), phase, std::sin(M_PI * phase), 2 * M_PI * phase};
    if (type <= 113) {
        // The light swells from 35% at both ends to full strength in the middle of the pass.
        painter.setOpacity(0.65 * fx.pulse + 0.35);
        lightOverlay(fx, type);
    } else if (type <= 121) {
        particles(fx, type);
    } else {
        filmAndCopy(fx, type);
    }
    painter.end();
}

} // namespace tesk

/*
 * Draws one of the numbered effects 194 to 249 into an image, at a phase that drives its movement.
 * The entry point at the end prepares a painter and a set of shared measures, then hands both to
 * one of seven family functions chosen by number. Most families paint over the picture within its
 * existing alpha; the copying ones rebuild it on a cleared image from a saved copy. Nothing is
 * carried from frame to frame: positions are worked out from an index, the phase and the picture's
 * size.
 */
#include "render/ClipEffectPixels.h"

#include "render/PassPainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tesk {

using namespace pixel;

namespace {

double noise(int n)
{
    return passNoise(n, 13);
}

double frac(double x)
{
    // fmod keeps the sign, so −0.25 gives −0.25 and not 0.75; an argument that may fall below zero
    // needs a whole number added first.
    return std::fmod(x, 1.0);
}

// The painter and the measures a family works from, derived once in expandedPass. It holds
// references, so it must not outlive the painter or the copy. The copy is a null image for the
// families that paint over the picture.
struct Expanded {
    QPainter& painter;
    const QImage& copy;
    double w;
    double h;
    // The shorter side. Stroke widths and radii are taken from it, so they follow the picture's
    // scale and not its shape.
    double m;
    double p;
    // One full turn in radians per unit of phase, so a sine of a whole multiple of it closes its
    // loop between phase 0 and 1.
    double angle;
    double sine;
    double cosine;
    // Swells from 0 at phase 0 to 1 at phase 0.5 and back to 0 at phase 1; phase 0.25 gives 0.5.
    double s;

    QPen pen(const QColor& colour, double atLeast) const
    {
        // The width asked for, raised to 0.6 when smaller: 0.0015 of a 200 pixel side asks for 0.3
        // and gets 0.6, so thin strokes stay visible in small pictures.
        return passPen(colour, std::max(0.6, atLeast), Qt::RoundCap);
    }

    void glow(const QColor& colour, QPointF centre, double radius) const { paintGlow(painter, colour, centre, radius); }

    // Draws the whole copy with its centre on `at`. The shift by half the size is applied to the
    // copy first, so rotation and scale act about the picture's own centre, and a negative sx
    // mirrors it. Save and restore leave the caller's clip and opacity as they were.
    void place(QPointF at, double rotation = 0, double sx = 1, double sy = 1) const
    {
        painter.save();
        painter.translate(at);
        painter.rotate(rotation);
        painter.scale(sx, sy);
        painter.drawImage(QPointF(-w / 2, -h / 2), copy);
        painter.restore();
    }
};

// Scatters particles whose place, size and opacity follow from their index and the phase, so a
// particle is found again in the next frame without being stored.
void weather(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const int count = type == 195 ? 176 : 64;
    const double speed = type == 195 ? 4 : 1;
    const double streak = type == 195 ? 10 : 3;
    for (int i = 0; i < count; ++i) {
        const double a = noise(71 + i);
        // The fall wraps from the bottom to the top. The speed must stay a whole number for phase
        // 1 to match phase 0. At speed 1, a noise of 0.7 and phase 0.5 give 1.2, which wraps to
        // 0.2.
        const double y = frac(noise(208 + i) + speed * fx.p);
        // Streaks shift left as they fall, in keeping with the lean of their line; the others sway
        // about their column, each out of step by its own noise.
        const double d = type == 194 || type == 195 ? -0.25 * y : 0.07 * std::sin(17 * a + fx.angle);
        // The 1 outweighs the largest leftward shift of 0.25, so the sum stays positive and wraps
        // to the right edge.
        const double x = frac(noise(150 + i) + 1 + d);
        const double size = (0.01 * a + 0.004) * fx.m;
        painter.save();
        painter.translate(x * fx.w, y * fx.h);
        painter.setOpacity(0.6 * a + 0.3);
        switch (type) {
        case 194:
        case 195:
            painter.setPen(fx.pen(QColor(198, 222, 255, 172), 0.0015 * fx.m));
            painter.drawLine(QPointF(0, 0), QPointF(0.32 * size * streak, -size * streak));
            break;
        case 197:
            painter.setPen(fx.pen(Qt::white, 0.0015 * fx.m));
            painter.rotate(360 * (a + fx.p));
            // Three lines through the centre, 60 degrees apart, make six arms.
            for (int k = 0; k < 3; ++k) {
                painter.rotate(60);
                painter.drawLine(QPointF(-size, 0), QPointF(size, 0));
            }
            break;
        case 198:
            painter.rotate(360 * (fx.p + a));
            painter.setBrush(QColor::fromHsv(toInt(35 * a + 15), 211, 245, 255));
            painter.drawPolygon(
                QPolygonF{QPointF(-size, 0), QPointF(0, -2 * size), QPointF(size, 0), QPointF(0, size)});
            break;
        default: // 199
            fx.glow(Qt::white, QPointF(0, 0), 1.85 * size);
            break;
        }
        painter.restore();
    }
}

void atmosphere(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const double w = fx.w;
    const double h = fx.h;
    if (type == 196) {
        // The centres run from −0.1 to 1.1 of the width before the sideways sway, so the bank of
        // glows reaches past both edges.
        for (int i = 0; i < 7; ++i)
            fx.glow(QColor(237, 246, 255, 111),
                QPointF((0.2 * i - 0.1 + 0.15 * fx.sine) * w, (0.23 * std::cos(fx.angle + i) + 0.78) * h), 0.8 * fx.m);
    } else if (type == 200) {
        QLinearGradient ray(QPointF(0, 0), QPointF(0, h));
        ray.setColorAt(0, QColor(255, 230, 146, 120));
        ray.setColorAt(1, Qt::transparent);
        painter.setBrush(ray);
        // Each beam widens from 0.03 of the width at the top to 0.22 at the bottom and leans
        // right, which is why the first ones start left of the picture.
        for (int i = 0; i < 9; ++i) {
            const double x = (0.18 * i - 0.6 + 0.13 * fx.sine) * w;
            painter.drawPolygon(
                QPolygonF{QPointF(x, 0), QPointF(x + 0.03 * w, 0), QPointF(x + 0.65 * w, h), QPointF(x + 0.43 * w, h)});
        }
    } else { // 201
        // The even power makes both halves of the sine a flash: six per loop, the first at phase
        // 1/12, with opacity resting at 0.14 and peaking at 1.
        painter.setOpacity(0.86 * std::pow(std::sin(3 * fx.angle), 6) + 0.14);
        painter.fillRect(QRectF(0, 0, w, h), QColor(160, 170, 255, 75));
        QPainterPath bolt;
        bolt.moveTo(0.67 * w, 0);
        // The bolt holds its shape while k stays the same. When k rises by one, each point takes
        // over the sideways offset of the point below it.
        const int k = toInt(12 * fx.p);
        for (int i = 1; i <= 18; ++i)
            bolt.lineTo(((noise(k + i - 71) - 0.5) * 0.14 + 0.67 - 0.017 * i) * w, i * h / 18);
        // The wide tinted stroke goes first so that the thin white core lies on top.
        painter.strokePath(bolt, fx.pen(QColor(120, 140, 255, 130), 0.023 * fx.m));
        painter.strokePath(bolt, fx.pen(Qt::white, 0.004 * fx.m));
    }
}

void copies(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const double w = fx.w;
    const double h = fx.h;
    const double s = fx.s;
    const QPointF centre(w / 2, h / 2);
    // Up to 209 the case draws over a full picture. From 234 on the case has to lay down what it
    // needs itself, and what it leaves uncovered stays transparent.
    if (type <= 209)
        fx.place(centre);
    switch (type) {
    case 202:
        // The clip's left edge swings between 0.21 and 0.69 of the width; right of it the picture
        // shows enlarged 1.3 to 1.6 times.
        painter.setClipRect(QRectF((0.24 * fx.sine + 0.45) * w, 0, w, h), Qt::ReplaceClip);
        fx.place(centre, 0, 0.3 * s + 1.3, 0.3 * s + 1.3);
        break;
    case 203:
        painter.setOpacity(0.24);
        for (int i = 1; i <= 4; ++i)
            fx.place(QPointF((0.04 * i * fx.sine + 0.5) * w, h / 2));
        break;
    case 204:
        // Upright strips bulge towards the middle. At a = 1 and s = 1 a strip samples the source
        // from 0.13 of the height over 0.74 of it, centred, and stretches that to full height; b
        // shifts the sampled column. The extra half pixel of width covers seams between strips.
        for (int i = 0; i < 25; ++i) {
            const double a = std::sin(M_PI * i / 25);
            const double b = std::sin(2 * M_PI * i / 25);
            painter.drawImage(QRectF(i * w / 25, 0, w / 25 + 0.5, h), fx.copy,
                QRectF((b * s * 0.025 + i / 25.0) * w, 0.13 * h * s * a, w / 25, (1 - 0.26 * s * a) * h));
        }
        break;
    case 205:
        painter.setOpacity(0.22);
        // Four faint copies part diagonally by up to 0.09 of each side and coincide with the
        // picture when s is 0.
        for (const int a : {-1, 1}) {
            for (const int b : {-1, 1})
                fx.place(QPointF((0.09 * a * s + 0.5) * w, (0.09 * b * s + 0.5) * h));
        }
        break;
    case 206:
        painter.setOpacity(0.31);
        for (const int n : {-1, 1})
            fx.place(QPointF(w / 2, (0.07 * n * std::sin(5 * fx.angle) + 0.5) * h), 0, 1, 1.07);
        break;
    case 207:
        fx.place(centre, 0, 0.45 * s + 1, 1);
        fx.glow(QColor(80, 145, 255, 140), QPointF(fx.p * w, h / 2), 0.36 * fx.m);
        break;
    case 208: {
        // The circle magnifies what lies under it, because doubling about this centre leaves the
        // lens point in place. With w = 100 and the lens at x = 60, the copy is centred at 40, and
        // source column 60 lands at 40 + 2 × (60 − 50) = 60.
        const QPointF lens((0.23 * fx.sine + 0.5) * w, (0.2 * fx.cosine + 0.5) * h);
        const double r = 0.23 * fx.m;
        QPainterPath clip;
        clip.addEllipse(lens, r, r);
        painter.setClipPath(clip, Qt::ReplaceClip);
        fx.place(QPointF(w - lens.x(), h - lens.y()), 0, 2, 2);
        break;
    }
    case 209:
        // Discs go from the largest to the smallest, each over the one before, so rings remain
        // visible. The twist grows inwards: at a sine of 1 the outer disc turns 5 degrees and the
        // innermost 30.
        for (int n = 6; n >= 1; --n) {
            QPainterPath clip;
            clip.addEllipse(centre, 0.08 * n * fx.m, 0.08 * n * fx.m);
            painter.setClipPath(clip, Qt::ReplaceClip);
            fx.place(centre, 5 * (7 - n) * fx.sine);
        }
        break;
    case 234:
        for (int i = 0; i < 3; ++i)
            fx.place(QPointF((i + 0.5) / 3 * w, h / 2), 0, 1.0 / 3, 1 - 0.25 * std::abs(std::sin(fx.angle + i)));
        break;
    case 235:
        // A four by four wall: copies at 0.24 in cells of 0.25 leave thin gaps, and i + j staggers
        // their rocking.
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                fx.place(
                    QPointF((i + 0.5) * 0.25 * w, (j + 0.5) * 0.25 * h), 22 * std::sin(i + fx.angle + j), 0.24, 0.24);
        }
        break;
    case 236: {
        fx.place(centre);
        // The clip is the half below the diagonal from the top right to the bottom left corner; a
        // mirrored copy, enlarged by up to 1.3, covers the upright one there.
        QPainterPath clip;
        clip.addPolygon(QPolygonF{QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
        clip.closeSubpath();
        painter.setClipPath(clip, Qt::ReplaceClip);
        fx.place(centre, 0, -1 - 0.3 * s, 1 + 0.3 * s);
        break;
    }
    case 237:
        for (int i = 0; i < 8; ++i) {
            const bool odd = i % 2 != 0;
            painter.save();
            // Neighbouring strips shear in opposite directions, and their edges still meet. At s =
            // 1 an even strip starts 0.05 of the height up and drops 0.8 / 8 = 0.1 across its
            // width, ending 0.05 down, just where the odd strip begins.
            painter.translate(i * w / 8, (odd ? 0.05 : -0.05) * h * s);
            painter.shear(0, (odd ? -0.8 : 0.8) * h / w * s);
            painter.drawImage(QRectF(0, 0, w / 8 + 0.5, h), fx.copy, QRectF(i * w / 8, 0, w / 8, h));
            painter.restore();
        }
        break;
    case 238:
        for (int i = 0; i < 5; ++i) {
            // Five copies 72 degrees apart circle the centre, each turned by its own angle;
            // rotation takes degrees, hence the conversion.
            const double a = 0.4 * M_PI * i + fx.angle;
            fx.place(
                QPointF((0.3 * std::sin(a) + 0.5) * w, (0.28 * std::cos(a) + 0.5) * h), a * 180 / M_PI, 0.34, 0.34);
        }
        break;
    case 239:
        for (int i = -2; i <= 2; ++i)
            fx.place(QPointF((0.055 * i + 0.5) * w, h / 2), 13 * i * fx.sine, 0.58, 0.66);
        break;
    case 240:
        // The first copy fills the picture; each later one is 0.68 the size of the one before and
        // lies on top of it, turned up to 18 degrees further.
        for (int k = 0; k <= 5; ++k)
            fx.place(centre, 18 * k * fx.sine, std::pow(0.68, k), std::pow(0.68, k));
        break;
    case 241:
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 3; ++j) {
                painter.save();
                painter.translate((i + 0.5) * w / 4, (j + 0.5) * h / 3);
                // The cosine narrows a tile to nothing and then turns negative, which mirrors it,
                // so it appears to flip about its upright axis. The i + j term lets the flip run
                // across the tiles.
                painter.scale(std::cos(0.5 * (j + i) + fx.angle), 1);
                painter.drawImage(
                    QRectF(-w / 8, -h / 6, w / 4, h / 3), fx.copy, QRectF(i * w / 4, j * h / 3, w / 4, h / 3));
                painter.restore();
            }
        }
        break;
    default:
        break;
    }
}

void frames(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const double w = fx.w;
    const double h = fx.h;
    const double m = fx.m;
    // Between 0.035 and 0.08 of the shorter side, as s swells.
    const double inset = (0.045 * fx.s + 0.035) * m;
    const QRectF inner(inset, inset, w - 2 * inset, h - 2 * inset);
    QPainterPath frame;
    // With the odd-even rule, a shape added inside the outer rectangle becomes a hole, so filling
    // the path paints the border and leaves the picture showing.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(0, 0, w, h);
    switch (type) {
    case 210:
        frame.addRect(inset, inset, w - 2 * inset, h - 2 * inset - 0.13 * m);
        painter.fillPath(frame, QColor(QStringLiteral("#fff6e5")));
        break;
    case 211:
        frame.addRoundedRect(inner, 0.2 * m, 0.2 * m);
        painter.fillPath(frame, QColor(QStringLiteral("#201e21")));
        break;
    case 212:
        painter.setBrush(Qt::NoBrush);
        // Strokes go from wide and faint to narrow and strong: n = 6 is 0.036 m wide with alpha
        // 26, n = 1 is 0.006 m wide with alpha 160. Stacked, they fade outwards like a glow.
        for (int n = 6; n >= 1; --n) {
            painter.setPen(fx.pen(QColor::fromHsv(toInt(359 * fx.p) % 360, 190, 255, 160 / n), 0.006 * n * m));
            painter.drawRoundedRect(inner, inset, inset);
        }
        break;
    case 213: {
        frame.addRect(inner);
        painter.fillPath(frame, Qt::white);
        painter.setBrush(Qt::white);
        const double r = 0.014 * m;
        // Dots centred on the border's inner edge give it a scalloped outline; v picks the top or
        // bottom row and the left or right column.
        for (int k = 0; k < 28; ++k) {
            for (int v = 0; v < 2; ++v) {
                painter.drawEllipse(QPointF(k * w / 28, v == 0 ? inset : h - inset), r, r);
                painter.drawEllipse(QPointF(v == 0 ? inset : w - inset, k * h / 28), r, r);
            }
        }
        break;
    }
    case 214:
        painter.setBrush(Qt::NoBrush);
        painter.setPen(fx.pen(QColor(255, 220, 141), 0.006 * m));
        painter.drawRect(inner);
        painter.setPen(fx.pen(Qt::white, 0.002 * m));
        painter.drawRect(inner.adjusted(0.42 * inset, 0.42 * inset, -0.42 * inset, -0.42 * inset));
        break;
    case 215: {
        // The radius goes from 0.32 to 0.49 of the shorter side, so the circle stays inside the
        // picture.
        const double r = (0.17 * fx.s + 0.32) * m;
        frame.addEllipse(QPointF(w / 2, h / 2), r, r);
        painter.fillPath(frame, Qt::black);
        break;
    }
    case 216:
        painter.setBrush(QColor(QStringLiteral("#13202e")));
        // The factor 3 − 6 × sx is 3 at the left and −3 at the right, and sy works alike, so each
        // corner triangle points inwards.
        for (int sx = 0; sx < 2; ++sx) {
            for (int sy = 0; sy < 2; ++sy)
                painter.drawPolygon(QPolygonF{QPointF(sx * w, sy * h), QPointF((3 - 6 * sx) * inset + sx * w, sy * h),
                    QPointF(sx * w, (3 - 6 * sy) * inset + sy * h)});
        }
        break;
    default: // 217
        for (int e = 0; e < 2; ++e) {
            QPainterPath torn;
            torn.moveTo(0, e * h);
            // Positive for the top edge and negative for the bottom one, so both torn strips reach
            // into the picture.
            const double v = (1 - 2 * e) * inset;
            for (int k = 0; k <= 206; ++k)
                torn.lineTo(k * w / 64, e * h + v * (0.6 + noise(37 * e - 71 + k)));
            torn.lineTo(w, e * h);
            painter.fillPath(torn, QColor(QStringLiteral("#efe9dd")));
        }
        break;
    }
}

// Draws meters, rings and waves. No sound level is read: the movement comes from the phase alone.
void audio(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const double w = fx.w;
    const double h = fx.h;
    const double m = fx.m;
    painter.setPen(fx.pen(QColor(111, 255, 233, 190), 0.004 * m));
    if (type == 221) {
        painter.setBrush(QColor(75, 255, 153, 65));
        // Pie angles are in sixteenths of a degree: 5760 is a full turn and 820 a wedge of about
        // 51 degrees.
        painter.drawPie(QRectF(w / 2 - 0.42 * m, h / 2 - 0.42 * m, 0.84 * m, 0.84 * m), toInt(5760 * fx.p), 820);
        return;
    }
    QPainterPath wave;
    for (int i = 0; i <= 48; ++i) {
        const double big = i / 48.0;
        // Runs between 0 and 1, twice per loop; the step of 0.61 per index makes the swell travel
        // along the row.
        const double q = 0.5 * std::sin(0.61 * i + 2 * fx.angle) + 0.5;
        switch (type) {
        case 218:
            // Top and height both use q, so the bar's foot stays at 0.96 of the height while its
            // top moves.
            painter.fillRect(QRectF(big * w, (0.96 - 0.23 * q) * h, 0.015 * w, 0.23 * h * q),
                QColor::fromHsv((7 * i) % 360, 195, 255, 185));
            break;
        case 219: {
            painter.setPen(fx.pen(QColor(30, 28, 29, 100), 0.003 * m));
            painter.setBrush(Qt::NoBrush);
            // Over one loop each ring grows by exactly the spacing, so at phase 1 ring i lies
            // where ring i + 1 began.
            const double r = ((i + fx.p) * 0.008 + 0.1) * m;
            painter.drawEllipse(QPointF(w / 2, h / 2), r, r);
            break;
        }
        case 220:
            if (i % 8 == 0) {
                // Alpha falls from 200 to 0 as the rings spread, which hides their jump back at
                // the end of the loop.
                painter.setPen(fx.pen(QColor(255, 86, 178, std::clamp(toInt((1 - fx.p) * 200), 0, 255)), 0.009 * m));
                painter.setBrush(Qt::NoBrush);
                const double r = (big + fx.p) * m * 0.5;
                painter.drawEllipse(QPointF(w / 2, h / 2), r, r);
            }
            break;
        case 222: {
            // Points are only gathered here; the line is stroked once after the loop, with the pen
            // set before it.
            const double y = (0.13 * std::sin(fx.angle + 0.54 * i) * std::cos(0.34 * i - fx.angle) + 0.5) * h;
            if (i == 0)
                wave.moveTo(0, y);
            else
                wave.lineTo(big * w, y);
            break;
        }
        case 223:
            fx.glow(QColor(255, 229, 97), QPointF(big * w, (0.8 - 0.32 * q) * h), 0.035 * m);
            break;
        case 224:
            painter.save();
            painter.translate(w / 2, h / 2);
            painter.rotate(360 * big);
            painter.drawLine(QPointF(0.25 * m, 0), QPointF((0.16 * q + 0.26) * m, 0));
            painter.restore();
            break;
        default: // 225
            if (i % 4 == 0)
                painter.fillRect(
                    QRectF(big * w, (0.82 - 0.5 * frac(fx.p + big)) * h, w / 12, 0.05 * h), QColor(239, 113, 245, 180));
            break;
        }
    }
    if (type == 222)
        painter.strokePath(wave, painter.pen());
}

void patternTiles(const Expanded& fx, int type)
{
    // One tile is a 36th of the shorter side but at least 8 pixels: 1080 gives 30.
    const int side = std::max(8, roundAway(fx.m / 36));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(0);
    {
        // The inner scope ends this painter before the tile is used as a brush.
        QPainter cell(&tile);
        cell.setRenderHint(QPainter::Antialiasing);
        // The cases draw on a 16 by 16 grid, whatever the tile's real size.
        cell.scale(side / 16.0, side / 16.0);
        cell.setPen(passPen(QColor(10, 10, 25, 120), 1.2, Qt::SquareCap));
        switch (type) {
        case 226: {
            cell.setBrush(QColor(0, 0, 0, 100));
            const double r = 4 * fx.s + 2;
            cell.drawEllipse(QPointF(8, 8), r, r);
            break;
        }
        case 227:
            cell.drawLine(QLine(0, 0, 16, 0));
            cell.drawLine(QLine(0, 0, 0, 16));
            break;
        case 228:
            // The lines lie on x + y = 16, 8 and 24, so their spacing of 8 carries on across the
            // joins between tiles.
            cell.drawLine(QLineF(0, 16, 16, 0));
            cell.drawLine(QLineF(0, 8, 8, 0));
            cell.drawLine(QLineF(8, 16, 16, 8));
            break;
        case 229:
            cell.fillRect(QRect(0, 2, 16, 2), QColor(30, 20, 0, 83));
            cell.fillRect(QRect(0, 9, 10, 3), QColor(50, 20, 0, 95));
            break;
        case 230:
            for (const int o : {0, 4, 8, 12}) {
                cell.drawLine(QLineF(o, 0, o, 16));
                cell.drawLine(QLineF(0, o, 16, o));
            }
            break;
        case 231:
            cell.drawLine(QLineF(3, 3, 13, 13));
            cell.drawLine(QLineF(3, 13, 13, 3));
            break;
        case 232:
            cell.setBrush(Qt::NoBrush);
            cell.drawPolygon(QPolygonF{
                QPointF(0, 8), QPointF(4, 0), QPointF(12, 0), QPointF(16, 8), QPointF(12, 16), QPointF(4, 16)});
            break;
        default: // 233
            cell.setBrush(Qt::NoBrush);
            cell.drawEllipse(QRectF(1, 1, 14, 14));
            cell.drawEllipse(QRectF(4, 4, 8, 8));
            break;
        }
    }
    // Over one loop the pattern moves one whole tile right and two down, so phase 1 looks like
    // phase 0.
    fx.painter.setBrushOrigin(QPointF(side * fx.p, 2 * side * fx.p));
    fx.painter.setOpacity(0.58 * fx.s + 0.32);
    fx.painter.fillRect(QRectF(0, 0, fx.w, fx.h), QBrush(tile));
}

void rainbowRings(const Expanded& fx, int type)
{
    QPainter& painter = fx.painter;
    const double m = fx.m;
    // From here on coordinates are relative to the picture's centre.
    painter.translate(fx.w / 2, fx.h / 2);
    for (int i = 0; i < 36; ++i) {
        // Steps of 10 spread the 36 items once round the colour circle; the remainder keeps the
        // hue below 360 as the phase adds to it.
        const QColor colour = QColor::fromHsv((toInt(360 * fx.p) + 10 * i) % 360, 165, 255, 170);
        const double r = (0.46 * noise(71 + i) + 0.12) * m;
        const double turn = i * M_PI / 18 + fx.angle;
        const double x = r * std::cos(turn);
        const double y = r * std::sin(turn);
        const double u = 0.09 * r;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::NoPen);
        switch (type) {
        case 242:
            painter.setPen(fx.pen(colour, 0.004 * m));
            // About 916 sixteenths of a degree make one radian, which turns the angle into the
            // units drawArc takes; 350 spans some 22 degrees.
            painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), toInt(turn * 916), 350);
            break;
        case 243:
            painter.setPen(fx.pen(colour, 0.012 * m));
            // A span of 2880 is half a turn: upper half circles, each 0.01 m below the one before,
            // form a banded arch.
            painter.drawArc(QRectF(-0.7 * m, 0.01 * i * m - 0.7 * m, 1.4 * m, 1.4 * m), 0, 2880);
            break;
        case 244:
            // These sit on an even circle of 0.32 m and not at the noisy radius.
            fx.glow(colour, QPointF(0.32 * m * std::cos(turn), 0.32 * m * std::sin(turn)), (0.035 * fx.s + 0.04) * m);
            break;
        case 245:
            painter.setBrush(colour);
            painter.drawPolygon(
                QPolygonF{QPointF(x, y - u), QPointF(x + 0.04 * r, y), QPointF(x, y + u), QPointF(x - 0.04 * r, y)});
            break;
        case 246:
            // Red reaches 118 + 3 × 35 = 223, inside the colour range.
            fx.glow(QColor(118 + 3 * i, 65, 251, 74), QPointF(0.85 * x, 0.62 * y), 0.16 * m);
            break;
        case 247:
            painter.setPen(fx.pen(colour, 0.006 * m));
            painter.drawLine(QPointF(x, y), QPointF(3 * x, 3 * y));
            break;
        case 248:
            painter.setBrush(QColor(255, 211, 164, 63));
            painter.drawEllipse(QPointF(x, y), u, u);
            break;
        default: // 249
            if (i % 4 == 0) {
                QPainterPath swirl;
                swirl.moveTo(-fx.w / 2, y);
                swirl.cubicTo(QPointF(x, -y), QPointF(y, x), QPointF(fx.w / 2, -x));
                painter.strokePath(swirl, fx.pen(colour, 0.003 * m));
            }
            break;
        }
    }
}

} // namespace

// Changes `image` in place; an empty image or a number outside 194 to 249 leaves it untouched.
void expandedPass(QImage& image, int type, double phase)
{
    if (image.width() <= 0 || image.height() <= 0 || type < 194 || type > 249)
        return;
    const bool copying = (type >= 202 && type <= 209) || (type >= 234 && type <= 241);
    QImage copy;
    if (copying) {
        // The copy takes over the old pixels, and `image` gets fresh ones, so source and target
        // never share memory while painting.
        copy = image;
        image = QImage(copy.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    QPainter painter(&image);
    // SourceAtop keeps the picture's alpha, so nothing is painted where it is transparent. On the
    // cleared image of the copying families it would paint nothing at all, so they keep the
    // default mode.
    if (!copying)
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const double w = image.width();
    const double h = image.height();
    const double angle = 2 * M_PI * phase;
    const double cosine = std::cos(angle);
    const Expanded fx{painter, copy, w, h, std::min(w, h), phase, angle, std::sin(angle), cosine, (1 - cosine) / 2};
    // The order of the tests matters: 196 belongs to atmosphere despite lying in weather's range,
    // and 234 to 241 have to be caught by copies before the last branch takes what remains.
    if (type <= 199 && type != 196)
        weather(fx, type);
    else if (type <= 201)
        atmosphere(fx, type);
    else if (type <= 209 || (type >= 234 && type <= 241))
        copies(fx, type);
    else if (type <= 217)
        frames(fx, type);
    else if (type <= 225)
        audio(fx, type);
    else if (type <= 233)
        patternTiles(fx, type);
    else
        rainbowRings(fx, type);
    painter.end();
}

} // namespace tesk

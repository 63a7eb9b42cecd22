/*
 * Paints the shape behind a styled text: a plain rounded box, a box with a speech tail or thought
 * dots, or one of a hundred numbered studio bubbles. textBackgroundRect() sizes and places the box
 * around the glyphs, then paintTextBackground() sets the painter's brush and either draws the
 * simple shapes itself or hands the box to studioBubble(). That function takes its fill from the
 * painter's brush, so the brush has to be set before the call. It builds one outline, then draws
 * shadow, body and decorations in that order.
 */
#include "render/TextBackgrounds.h"

#include "render/PixelMath.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    return path;
}

} // namespace

QColor styleTint(QRgb rgb, double percent)
{
    QColor colour = QColor::fromRgb(rgb);
    colour.setAlphaF(float(std::clamp(percent / 100.0, 0.0, 1.0)));
    return colour;
}

QRectF textBackgroundRect(const TextStyleLook& style, const QRectF& glyphs, double p, double s)
{
    // The percentages apply to the padded glyph box, and the result keeps its centre. With glyphs
    // 200 wide at x = 100, p = 10 and 50 %, w0 is 220, the width 110 and the left edge 100 - 10 +
    // 110 - 55 = 145, still centred on 200 before the offset moves it.
    const double w0 = glyphs.width() + 2 * p;
    const double h0 = glyphs.height() + 2 * p;
    const double width = style.backgroundWidth * w0 / 100;
    const double height = style.backgroundHeight * h0 / 100;
    return {glyphs.x() - p + w0 / 2 - width / 2 + style.backgroundX * s,
        glyphs.y() - p + h0 / 2 - height / 2 + style.backgroundY * s, width, height};
}

void paintTextBackground(
    QPainter& painter, const TextStyleLook& style, const QRectF& glyphs, double p, double s, double d0)
{
    const double opacity = style.backgroundOpacity;
    painter.setPen(Qt::NoPen);
    painter.setBrush(styleTint(style.backgroundColor, opacity));
    const QRectF rect = textBackgroundRect(style, glyphs, p, s).translated(0, d0);
    const double radius = style.backgroundRadius * s;
    const int type = pixel::toInt(style.bubbleType);
    // Types from 10 up are studio bubbles: type 47 becomes index 37. Above 109 the index is out of
    // range and nothing is painted.
    if (type >= 10) {
        studioBubble(painter, rect, type - 10, styleTint(style.bubbleAccentColor, opacity), radius, style.bubbleTail,
            style.bubbleOutline);
        return;
    }
    QPainterPath path = roundedRect(rect, radius);
    const double cx = rect.x() + rect.width() / 2;
    const double bottom = rect.y() + rect.height();
    if (type == 1 || type == 3) {
        // The tail starts one unit above the bottom edge, so it overlaps the box and simplified()
        // can merge the two into one outline.
        path.addPolygon(QPolygonF{
            QPointF(cx - 12 * s, bottom - 1), QPointF(cx - 4 * s, bottom + 13 * s), QPointF(cx + 10 * s, bottom - 1)});
        path.closeSubpath();
    } else if (type == 2) {
        path.addEllipse(QPointF(cx, bottom + 5 * s), 5 * s, 4 * s);
        path.addEllipse(QPointF(cx - 9 * s, bottom + 13 * s), 3 * s, 2.5 * s);
    }
    painter.drawPath(path.simplified());
}

void studioBubble(
    QPainter& painter, const QRectF& rect, int index, const QColor& accent, double radius, double tail, double outline)
{
    if (index < 0 || index > 99)
        return;
    painter.save();
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    const double right = x + w;
    const double bottom = y + h;
    const double m = std::min(w, h);
    // Unit for tails, ornaments and line widths, tied to the shorter side so that they grow with
    // the bubble.
    const double u = 0.105 * m;
    // The tens digit picks the outline and ornaments, the last digit varies their counts, sizes
    // and lean: index 37 is family 3, variant 7.
    const int family = index / 10;
    const int v = index % 10;
    const double sigma = v % 2 != 0 ? 1 : -1;
    // The variant moves the tail from 22 % to 78 % of the width and `tail` adds percentage points;
    // the clamp holds the sum between 14 % and 86 %.
    const double tx = x + w * std::clamp(0.22 + 0.56 * v / 9.0 + tail / 100, 0.14, 0.86);
    // Kept here because the brush is switched to the accent for the shadow before the body is
    // drawn.
    const QBrush fill = painter.brush();
    const double rho = std::min(0.12 * u + radius, 0.38 * m);

    auto withTail = [&](QPainterPath shape) {
        QPainterPath triangle;
        // The triangle's base lies u inside the body, so the union has a single outline and no
        // stroke runs between body and tail.
        triangle.addPolygon(QPolygonF{QPointF(tx - u, bottom - u),
            QPointF(tx + sigma * (1 + 0.08 * v) * u, bottom + (1.2 + 0.08 * v) * u), QPointF(tx + u, bottom - u)});
        triangle.closeSubpath();
        return shape.united(triangle);
    };

    QPainterPath shape;
    switch (family) {
    case 0:
    case 8:
        shape = withTail(roundedRect(rect, rho));
        break;
    case 1: {
        const int count = 2 * v + 24;
        QPolygonF points;
        const QPointF centre = rect.center();
        for (int j = 0; j < count; ++j) {
            const double a = 2 * M_PI * j / count;
            const double k = j % 2 != 0 ? 0.96 : 1.12 + 0.055 * std::sin(3 * a + v);
            // Dividing by the larger of |cos| and |sin| moves a point from the ellipse onto the
            // rectangle's edge. Even points then lie 6.5 to 17.5 % outside it and odd ones 4 %
            // inside, which makes the spikes; the even count lets them alternate all the way
            // round.
            const double stretch = k / std::max(std::abs(std::cos(a)), std::abs(std::sin(a)));
            points << centre + QPointF(w / 2 * std::cos(a) * stretch, h / 2 * std::sin(a) * stretch);
        }
        shape.addPolygon(points);
        shape.closeSubpath();
        break;
    }
    case 2: {
        shape = roundedRect(rect, 0.43 * m);
        const int q = v % 4;
        for (int j = 0; j <= q + 3; ++j) {
            QPainterPath bump;
            bump.addEllipse(QPointF(x + w * (0.14 + 0.72 * j / (q + 3)), y + 0.52 * u), 1.52 * u,
                (1.04 + 0.32 * std::sin(j + v)) * u);
            shape = shape.united(bump);
        }
        shape.addEllipse(QPointF(tx, bottom + 0.6 * u), 0.72 * u, 0.62 * u);
        shape.addEllipse(QPointF(tx + sigma * u, bottom + 1.8 * u), 0.43 * u, 0.39 * u);
        break;
    }
    case 3:
        shape = withTail(roundedRect(rect, 0.44 * m));
        break;
    case 9: {
        const double c = (1 + 0.4 * (v % 4)) * u;
        shape.addPolygon(QPolygonF{QPointF(x + c, y), QPointF(right, y), QPointF(right, bottom - c),
            QPointF(right - c, bottom), QPointF(x, bottom), QPointF(x, y + c), QPointF(x + c, y)});
        shape.closeSubpath();
        break;
    }
    default:
        shape = roundedRect(rect, rho);
        break;
    }
    // Set after the switch because assigning a new path replaces the fill rule too. Overlapping
    // subpaths then add up instead of cutting holes.
    shape.setFillRule(Qt::WindingFill);

    // The shadow is the same outline, shifted and drawn first so that the body covers most of it.
    if (family >= 6 && family <= 8) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawPath(shape.translated(0.45 * u, 0.5 * u));
    }
    if (outline > 0)
        painter.setPen(QPen(accent, (0.12 + 0.055 * (v % 4)) * u * outline / 100,
            family == 7 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(shape);

    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    switch (family) {
    case 3:
        for (int i = 1; i <= v % 3 + 1; ++i)
            painter.drawEllipse(QPointF(right - i * u, y + 0.55 * u), 0.32 * u, 0.32 * u);
        break;
    case 4:
        painter.drawRoundedRect(QRectF(x, y, 0.55 * u, h), 0.2 * u, 0.2 * u);
        painter.drawRect(QRectF(x, bottom - 0.25 * u, (0.2 + 0.07 * v) * w, 0.25 * u));
        break;
    case 5: {
        const QPointF badge(x + u, y);
        painter.drawEllipse(badge, 1.24 * u, 1.24 * u);
        // The mark inside the accent badge takes the bubble's fill colour to stand out: a tick for
        // odd variants, an exclamation mark for even ones.
        painter.setPen(QPen(fill.color(), 0.32 * u, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        if (v % 2 != 0) {
            painter.drawPolyline(QPolygonF{
                badge + QPointF(-0.6 * u, 0), badge + QPointF(-0.2 * u, 0.4 * u), badge + QPointF(0.6 * u, -0.4 * u)});
        } else {
            painter.drawLine(badge + QPointF(0, -0.6 * u), badge + QPointF(0, 0.1 * u));
            painter.drawPoint(badge + QPointF(0, 0.65 * u));
        }
        break;
    }
    case 6: {
        const double k = (1.12 + 0.16 * (v % 3)) * u;
        painter.drawRect(QRectF(x, y - k, (0.25 + 0.035 * v) * w, k));
        painter.drawRect(QRectF(x, bottom - 0.42 * u, w, 0.42 * u));
        break;
    }
    case 7:
        // The strip is drawn around the origin after moving there, so it turns about its own
        // centre, from -14 to 13 degrees. restore() undoes the move, the turn and the opacity.
        painter.translate(tx, y);
        painter.rotate(3 * v - 14);
        painter.setOpacity(0.82);
        painter.drawRect(QRectF(-2 * u, -0.4 * u, 4 * u, 0.85 * u));
        break;
    case 8:
    case 9:
        for (int i = 1; i <= v % 4 + 2; ++i)
            painter.drawRect(QRectF(right - i * u, y - 0.2 * u, 0.65 * u, 0.48 * u));
        break;
    default:
        break;
    }
    painter.restore();
}

} // namespace tesk

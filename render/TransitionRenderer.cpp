/*
 * Renders one frame of a numbered picture transition, either as a premultiplied layer the size of
 * the picture or straight over a canvas. The index picks the route: whole-pixel pushes, per-pixel
 * kernels for reveals, distortions and warps, a blur summed from shifted copies, or a sequence of
 * QPainter calls. Most routes ease the raw phase p into s = smoothstep(p) and derive r = 1 - s,
 * what is left to go, and some use b = 4sr, a bump that is 0 at both ends and 1 half-way. The
 * layer lives in a caller's scratch image that is reused between frames, so a route must either
 * write each pixel or have the layer cleared first. A small painted landscape pair at the end
 * serves to sample a transition step by step.
 */
#include "render/TransitionRenderer.h"

#include "render/PixelMath.h"
#include "render/TransitionFields.h"
#include "render/TransitionKernels.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace tesk {

using namespace pixel;

namespace {

QImage emptyLayer(const QImage& picture)
{
    // A new QImage has uninitialised pixels, so the fill is needed before anything is blended on
    // it. An empty size or a failed allocation gives a null image, which fill leaves alone and
    // offsetPush tests for.
    QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

// Draws the picture shifted by whole pixels. For indices 125 to 129, pushOut selects the outgoing
// picture and its absence the incoming one; both round the same offsets, so their edges meet
// without a gap. Indices 5 to 9 come here with pushOut set, and their incoming half is drawn by
// PainterRoute.
QImage offsetPush(const QImage& picture, int index, double p, bool pushOut)
{
    QImage layer = picture.isNull() ? QImage() : emptyLayer(picture);
    if (layer.isNull())
        return layer;
    const int w = picture.width();
    const int h = picture.height();
    QPainter painter(&layer);
    if (index >= 125) {
        const double s = smoothstep(p);
        const double r = 1 - s;
        // Index 129 springs instead of easing: e reaches about 0.74 at s = 0.2, falls back to
        // about 0.64 at s = 0.5, then settles at 1. The factor before r * r stays between 0.4 and
        // 1.6, so e does not pass 1.
        const double e = index == 129 ? 1 - (1 - 0.6 * std::sin(8 * s)) * r * r : s;
        static constexpr int directions[5][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, 0}};
        const int dx = directions[index - 125][0];
        const int dy = directions[index - 125][1];
        const int x = dx * roundAway(w * e);
        const int y = dy * roundAway(h * e);
        if (!pushOut) {
            // The incoming picture trails the outgoing one by a full picture size. With w = 100,
            // dx = -1 and e = 0.3, x is -30 and the picture is drawn at 70, just where the
            // outgoing copy ends.
            painter.drawImage(QPoint(x - dx * w, y - dy * h), picture);
        } else {
            painter.drawImage(QPoint(x, y), picture);
            // A diagonal move uncovers an L-shaped area. Two more copies fill its two arms and
            // leave the remaining corner to the incoming picture. Index 129 moves sideways alone,
            // so one copy is enough.
            if (dy != 0) {
                painter.drawImage(QPoint(x - dx * w, y), picture);
                painter.drawImage(QPoint(x, y - dy * h), picture);
            }
        }
    } else {
        // These offsets follow the raw phase p, not the eased s, because PainterRoute places the
        // incoming picture for indices 5 to 9 by 1 - p.
        const int xp = roundAway(w * p);
        const int yp = roundAway(h * p);
        switch (index) {
        case 5:
            painter.drawImage(QPoint(-xp, 0), picture);
            break;
        case 6:
            painter.drawImage(QPoint(xp, 0), picture);
            break;
        case 7:
            painter.drawImage(QPoint(0, -yp), picture);
            break;
        case 8:
            painter.drawImage(QPoint(0, yp), picture);
            break;
        default:
            // Index 9 moves diagonally: the three copies leave free the corner that begins at (w -
            // xp, h - yp), where the incoming picture enters.
            painter.drawImage(QPoint(w - xp, -yp), picture);
            painter.drawImage(QPoint(-xp, h - yp), picture);
            painter.drawImage(QPoint(-xp, -yp), picture);
            break;
        }
    }
    painter.end();
    return layer;
}

// The placements of the echo transitions' copies of the picture, each drawn at `opacity`.
QList<QTransform> echoCopies(int index, int w, int h, double r)
{
    // The spread of the copies is proportional to r, so they close in on one another as the
    // transition ends and coincide at r = 0, where the blur has become the plain picture.
    QList<QTransform> copies;
    // Turned and zoomed about the centre after `t`, in the order a painter is told.
    const auto about = [w, h](double angle, double zoom, QTransform t = QTransform()) {
        // QTransform puts each new step in front of the earlier ones, so a point meets them in
        // reverse: centre to origin, zoom, turn, back to the centre, and last the shift `t`.
        t.translate(w / 2.0, h / 2.0);
        t.rotate(angle);
        t.scale(zoom, zoom);
        t.translate(-w / 2.0, -h / 2.0);
        return t;
    };
    if (index >= 155) {
        const int count = index == 159 ? 3 : 7;
        const double centre = index == 159 ? 1 : 3;
        for (int j = 0; j < count; ++j) {
            // k is symmetric about zero. At r = 1 the seven copies have k from -0.078 to 0.078 in
            // steps of 0.026, which for index 155 and a width of 1000 means shifts from -78 to 78
            // pixels.
            const double k = (j - centre) * r * 0.026;
            switch (index) {
            case 155:
                copies.append(QTransform::fromTranslate(w * k, h * k));
                break;
            case 156:
                copies.append(QTransform::fromTranslate(w * k, -h * k));
                break;
            case 157:
                copies.append(j % 2 != 0 ? QTransform::fromTranslate(w * k, 0) : QTransform::fromTranslate(0, h * k));
                break;
            case 158:
                copies.append(about(140 * k, 1 + 1.5 * k));
                break;
            default:
                // Index 159 zooms outward rather than to both sides: at r = 1 its three copies
                // have scales 1, 1.23 and 1.46.
                copies.append(about(0, 1 + 0.23 * j * r));
                break;
            }
        }
    } else {
        // Nine copies around the unmoved one at j = 0. At r = 1, k runs from -0.056 to 0.056: up
        // to 5.6% of the width or height for 36 and 37, scales 0.888 to 1.112 for 38, and about 10
        // degrees either way for 39.
        for (int j = -4; j <= 4; ++j) {
            const double k = j * r * 0.014;
            QTransform shift;
            if (index == 36)
                shift.translate(w * k, 0);
            else if (index == 37)
                shift.translate(0, h * k);
            copies.append(about(index == 39 ? 180 * k : 0, index == 38 ? 2 * k + 1 : 1, shift));
        }
    }
    return copies;
}

// The picture inside a clear border wide enough that no pixel of the layer maps past it under
// any of the turned copies, so a brush of it, which repeats, shows each copy once. Null when no
// copy turns.
QImage turnedCopySource(const QImage& picture, const QList<QTransform>& copies, QPoint& border)
{
    const QRectF frame(0, 0, picture.width(), picture.height());
    QRectF reach = frame;
    bool turns = false;
    for (const QTransform& copy : copies) {
        // The QTransform types are ordered, so this skips copies that are merely shifted or
        // scaled; echoBlur draws those with drawImage.
        if (copy.type() < QTransform::TxRotate)
            continue;
        turns = true;
        // The inverse maps the layer's frame back into picture coordinates, which shows how far
        // outside the picture a layer pixel can read under this copy.
        reach |= copy.inverted().mapRect(frame);
    }
    if (!turns)
        return {};
    // Two pixels more for the filter's neighbours.
    border = QPoint(int(std::ceil(std::max(-reach.left(), reach.right() - frame.right()))) + 2,
        int(std::ceil(std::max(-reach.top(), reach.bottom() - frame.bottom()))) + 2);
    QImage padded(
        picture.width() + 2 * border.x(), picture.height() + 2 * border.y(), QImage::Format_ARGB32_Premultiplied);
    if (padded.isNull())
        return {};
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    // Source mode copies the picture's pixels, alpha included, without blending them with the
    // clear ground.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(border, picture);
    return padded;
}

// Adds up the copies at opacity s / count, so where all of them cover a pixel the weights sum to
// about s: with nine copies and s = 0.9 each one adds about 0.1. Plus adds to what is already
// there, so the caller must clear the layer first.
void echoBlur(QImage& layer, const QImage& picture, double s, const QList<QTransform>& copies, QThreadPool& pool)
{
    const int w = picture.width();
    const int h = picture.height();
    // QPainter steps a turned picture's outline down from the top of its clip, so a copy drawn
    // in bands would lose or gain a pixel of its edge where a band begins. A turned copy is
    // instead filled as a brush over the band's rows: each pixel then reads the picture at its
    // own place alone, whatever band it falls in.
    QPoint border;
    const QImage turned = turnedCopySource(picture, copies, border);
    // Non-const bits() can detach the image, so it is called once before the bands start. Each
    // band then wraps this memory in a QImage of its own and paints through its own QPainter.
    uchar* bits = layer.bits();
    const qsizetype stride = layer.bytesPerLine();
    const double opacity = s / copies.size();
    parallelBands(pool, layer, [&](int first, int end) {
        QImage band(bits, w, h, stride, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&band);
        const QRect rows(0, first, w, end - first);
        // The clip is set while the painter still has no transform, which keeps it on the band's
        // rows in layer coordinates whatever transform a copy sets later.
        painter.setClipRect(rows, Qt::ReplaceClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setOpacity(opacity);
        for (const QTransform& copy : copies) {
            if (copy.type() >= QTransform::TxRotate && !turned.isNull()) {
                QBrush brush(turned);
                // The left factor acts first: it moves the padded image so that the picture's
                // corner, not the border's, lies at the origin, and then the copy's placement
                // applies.
                brush.setTransform(QTransform::fromTranslate(-border.x(), -border.y()) * copy);
                // An earlier copy may have left its transform on the painter. It must be reset
                // here, or it would move the filled rows and be combined with the brush's own
                // transform.
                painter.setTransform(QTransform());
                painter.fillRect(rows, brush);
            } else {
                painter.setTransform(copy);
                painter.drawImage(0, 0, picture);
            }
        }
        painter.end();
    });
}

// The painter operations of the moving, zooming, flashing and light-washing transitions.
class PainterRoute {
public:
    PainterRoute(QImage& layer, const QImage& picture, double p)
        : m_picture(picture)
        , m_painter(&layer)
        , m_w(picture.width())
        , m_h(picture.height())
        , m_p(p)
        , m_s(smoothstep(p))
        , m_r(1 - m_s)
        , m_b(4 * m_s * m_r)
    {
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }

    void paint(int index);

private:
    // Draws under whatever transform the painter holds, and leaves its opacity set for later
    // calls. The clamp keeps a computed opacity within the range QPainter accepts.
    void drawPicture(double opacity)
    {
        m_painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
        m_painter.drawImage(0, 0, m_picture);
    }

    // Zooms by k and turns by `angle` degrees about a fixed point given as fractions of the
    // picture's size. With k = 0.5, no turn, px = 0.5 and a width of 200, the left edge lands at
    // 100 - 0.5 * 100 = 50. It adds to the current transform, so a translate made before it shifts
    // the result afterwards.
    void pivot(double k, double angle, double px, double py)
    {
        const QPointF centre(px * m_w, py * m_h);
        m_painter.translate(centre);
        m_painter.rotate(angle);
        m_painter.scale(k, k);
        m_painter.translate(-centre);
    }

    void fill(const QColor& colour, double opacity)
    {
        m_painter.setOpacity(opacity);
        m_painter.fillRect(QRectF(0, 0, m_w, m_h), colour);
    }

    // Unlike fill, this keeps the opacity and composition mode the caller has set.
    void fillBrush(const QBrush& brush) { m_painter.fillRect(QRectF(0, 0, m_w, m_h), brush); }

    // Darkens one-pixel rows, most strongly half-way through. The lines go through the current
    // transform, so they travel and stretch with the picture when a case has moved it.
    void scanLines()
    {
        m_painter.setOpacity(0.7 * m_b);
        // The step scales with the height to give about 70 lines on tall pictures: 1080 rows give
        // a step of 15 and 72 lines. Above 209 rows the division yields at least 3, so the loop's
        // step cannot be zero.
        const int step = m_h > 209 ? m_h / 70 : 2;
        for (int y = 0; y < m_h; y += step)
            m_painter.fillRect(QRect(0, y, m_w, 1), Qt::black);
    }

    void cubeWarp(int index);
    bool perspectiveWarp(int index);
    void lightSweep(int index);
    void screenLeak(int index);

    // Held by reference, so the picture must outlive this object.
    const QImage& m_picture;
    QPainter m_painter;
    const int m_w;
    const int m_h;
    const double m_p;
    // m_r and m_b are computed from this field in the constructor, and members are initialised in
    // declaration order, so the order m_s, m_r, m_b must stay.
    const double m_s;
    const double m_r;
    const double m_b;
};

// Maps the picture onto a trapezoid that grows from one edge of the frame. Variants 0 and 1 grow
// along x, the others along y, and odd ones are mirrored. Traced for index 65 at s = 0.5: corner
// (0, 0) goes to (0.5, 0) and corner (1, 0) to (1, 0.165), so the right edge is the shortened one.
void PainterRoute::cubeWarp(int index)
{
    const int variant = index % 5;
    const bool cube = index / 5 == 13;
    const double kappa = cube ? 0.33 : 0.57;
    const bool odd = variant % 2 != 0;
    const QPolygonF unit{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    QPolygonF target;
    for (const QPointF& corner : unit) {
        double a = variant < 2 ? corner.x() : corner.y();
        const double q = variant < 2 ? corner.y() : corner.x();
        if (odd)
            a = 1 - a;
        // Chooses the edge that shrinks: the one resting on the frame's side for indices 65 to 68,
        // the moving one for 70 to 73. The shrinking follows m_b, so the picture ends up square to
        // the frame.
        const double d = cube ? a : 1 - a;
        double along = a * m_s + m_r;
        const double across = (1 - kappa * m_b * d) * (q - 0.5) + 0.5;
        if (odd)
            along = 1 - along;
        target << (variant < 2 ? QPointF(along, across) : QPointF(across, along));
    }
    QTransform warp;
    if (QTransform::quadToQuad(unit, target, warp)) {
        // The last step acts first on a point: pixels are scaled down to the unit square, warped
        // there, and scaled back up. If quadToQuad finds no mapping, the picture is drawn
        // unwarped.
        m_painter.scale(m_w, m_h);
        m_painter.setTransform(warp, true);
        m_painter.scale(1.0 / m_w, 1.0 / m_h);
    }
    drawPicture(1);
}

// Places the corners of the unit square for one of five tilts, all of which return to the full
// frame at r = 0. When no mapping exists it returns false and draws nothing, unlike cubeWarp.
bool PainterRoute::perspectiveWarp(int index)
{
    const double r = m_r;
    const double s = m_s;
    auto corner = [&](double x, double y) {
        switch (index) {
        case 185:
            // The bottom edge stays in place while the top edge rises and widens: at r = 0.5 the
            // top left corner is at (0.2125, 0.5) and the bottom left one at (0, 1).
            return QPointF(0.5 + (x - 0.5) * (1 - 0.85 * r * (1 - y)), r + y * s);
        case 186: {
            const double shifted = x * s;
            // Hinged on the left edge, where `shifted` is 0 and the height is full. The far edge
            // is shorter and sits lower the larger r * shifted is.
            return QPointF(shifted, 0.5 + (y - 0.5) * (1 - 0.8 * r * shifted) + 0.25 * r * shifted);
        }
        case 187:
            return QPointF(0.5 + (x - 0.5) * (1 - 0.76 * r * (1 - y)), r * r + y * (1 - r * r));
        case 188:
            return QPointF(0.5 + (x - 0.5) * (1 - 0.76 * r * y), y * s);
        default:
            return QPointF(0.5 + (x - 0.5) * (1 - 0.8 * r * y), 0.5 + (y - 0.5) * (1 - 0.45 * r));
        }
    };
    const QPolygonF unit{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    QPolygonF target;
    for (const QPointF& point : unit)
        target << corner(point.x(), point.y());
    QTransform warp;
    if (!QTransform::quadToQuad(unit, target, warp))
        return false;
    // Called before the warp is added, so it turns and zooms the picture after it has been warped,
    // in pixel units.
    if (index == 189)
        pivot(s, 100 * r, 0.5, 0.5);
    m_painter.scale(m_w, m_h);
    m_painter.setTransform(warp, true);
    m_painter.scale(1.0 / m_w, 1.0 / m_h);
    drawPicture(1);
    return true;
}

void PainterRoute::lightSweep(int index)
{
    drawPicture(m_s);
    m_painter.setOpacity(m_b);
    if (index == 48) {
        // The flare's centre rises from the bottom edge to the top as m_r falls from 1 to 0.
        QRadialGradient flare(QPointF(0.5 * m_w, m_h * m_r), 0.6 * m_w);
        flare.setColorAt(0, QColor(QStringLiteral("#ffffcf")));
        flare.setColorAt(1, Qt::transparent);
        fillBrush(flare);
        return;
    }
    // The beam's centre travels from -0.5 to 1.5 widths and the beam reaches 0.4 widths to each
    // side, so with an upright beam it is wholly outside the layer at both ends of the transition.
    const double x0 = m_w * (2 * m_s - 0.5);
    const double y1 = index == 49 ? 0.6 * m_h : 0;
    QLinearGradient beam(QPointF(x0 - 0.4 * m_w, 0), QPointF(x0 + 0.4 * m_w, y1));
    const QColor colour = index == 46 ? QColor(QStringLiteral("#52afff"))
        : index == 47                 ? QColor::fromHsvF(float(m_s), 1.0f, 1.0f)
                                      : QColor(QStringLiteral("#ffcb86"));
    beam.setColorAt(0, Qt::transparent);
    beam.setColorAt(0.5, colour);
    beam.setColorAt(1, Qt::transparent);
    fillBrush(beam);
}

void PainterRoute::screenLeak(int index)
{
    drawPicture(m_s);
    m_painter.setOpacity(m_b);
    // Screen can lighten what is below but not darken it, so the light adds to the fading picture
    // instead of covering it.
    m_painter.setCompositionMode(QPainter::CompositionMode_Screen);
    if (index == 168) {
        // The radius grows from 0.08 to 0.6 of the diagonal. The bright ring at 0.88 of it ends at
        // 0.528 diagonals, past the corners, which are half a diagonal from the centre.
        QRadialGradient halo(QPointF(m_w / 2.0, m_h / 2.0), std::hypot(m_w, m_h) * (0.52 * m_s + 0.08));
        halo.setColorAt(0, Qt::transparent);
        halo.setColorAt(0.75, Qt::transparent);
        halo.setColorAt(0.88, QColor(QStringLiteral("#ffdc95")));
        halo.setColorAt(1, Qt::transparent);
        fillBrush(halo);
        return;
    }
    const double x0 = m_w * (2 * m_s - 1);
    // The height of the end point tilts the bands: 0 keeps them upright for index 167, and the
    // negative value leans index 169 the other way.
    const double y1 = index == 165 ? 0.36 * m_h : index == 166 ? 0.9 * m_h : index == 167 ? 0 : -0.25 * m_h;
    QLinearGradient leak(QPointF(x0, 0), QPointF(x0 + m_w, y1));
    leak.setColorAt(0, Qt::transparent);
    leak.setColorAt(1, Qt::transparent);
    switch (index) {
    case 165:
        leak.setColorAt(0.29, QColor(QStringLiteral("#5dfaca")));
        leak.setColorAt(0.6, QColor(QStringLiteral("#7843c6")));
        break;
    case 166:
        leak.setColorAt(0.36, QColor(QStringLiteral("#ff5c54")));
        leak.setColorAt(0.54, QColor(QStringLiteral("#ffac33")));
        break;
    case 167:
        leak.setColorAt(0.44, QColor(QStringLiteral("#fe52ad")));
        // A clear stop between the two colours splits the light into two separate stripes.
        leak.setColorAt(0.48, Qt::transparent);
        leak.setColorAt(0.53, QColor(QStringLiteral("#12dfee")));
        leak.setColorAt(0.57, Qt::transparent);
        break;
    default:
        // Seven stops from 0.34 to 0.64, with hues from 0 to 270 in steps of 45.
        for (int j = 0; j <= 6; ++j)
            leak.setColorAt(0.34 + 0.05 * j, QColor::fromHsv(45 * j, 235, 245));
        break;
    }
    fillBrush(leak);
}

// Paints one transition on a layer that must already be clear. Transforms are not saved or
// restored, so an overlay drawn after a moved picture moves with it. The painter is ended on
// return, so an object can paint once.
void PainterRoute::paint(int index)
{
    const double w = m_w;
    const double h = m_h;
    const double p = m_p;
    const double s = m_s;
    const double r = m_r;
    const double b = m_b;
    switch (index) {
    case 0:
        drawPicture(s);
        break;
    case 2:
        m_painter.translate(-w * r, 0);
        drawPicture(1);
        break;
    case 3:
        pivot(s, 0, 0.5, 0.5);
        drawPicture(1);
        break;
    case 4:
        // This eases s a second time: s = 0.25 gives an opacity of about 0.156.
        drawPicture(s * s * (3 - 2 * s));
        fill(QColor(QStringLiteral("#fff2c8")), 0.24 * b);
        break;
    case 120:
        drawPicture(s);
        fill(Qt::white, 0.6 * b);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
        static constexpr int directions[5][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}};
        // Uses raw p to stay in step with offsetPush: at p = 0.3 and a width of 100, index 5 puts
        // this picture at 70 while the outgoing one sits at -30.
        m_painter.translate(directions[index - 5][0] * w * (1 - p), directions[index - 5][1] * h * (1 - p));
        drawPicture(1);
        break;
    }
    case 10:
    case 11:
    case 12:
    case 13: {
        const double d = r * r;
        static constexpr int directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        m_painter.translate(directions[index - 10][0] * w * d, directions[index - 10][1] * h * d);
        drawPicture(1);
        break;
    }
    case 14:
        // Comes in from the right and swings past its place: at s = 0.5 the offset is about -0.2
        // widths, and r * r damps it to 0 at the end.
        m_painter.translate(w * r * r * std::cos(5 * s), 0);
        drawPicture(1);
        break;
    case 15:
        pivot(p, 0, 0.5, 0.5);
        drawPicture(1);
        break;
    case 16:
        pivot(1 + 1.5 * r, 0, 0.5, 0.5);
        drawPicture(s);
        break;
    case 17:
        pivot(p, 0, 0, 0);
        drawPicture(1);
        break;
    case 18:
        pivot(p, 0, 1, 1);
        drawPicture(1);
        break;
    case 19:
        // The zoom starts at 0 and overshoots, reaching about 1.3 at s = 0.45, before it settles
        // at 1.
        pivot(1 - r * r * std::cos(7 * s), 0, 0.5, 0.5);
        drawPicture(1);
        break;
    case 20:
    case 21:
    case 22:
        pivot(s, (index == 20 ? -360 : index == 21 ? 360 : -180) * r, 0.5, 0.5);
        drawPicture(1);
        break;
    case 23:
        pivot(1, -90 * r, 0, 1);
        drawPicture(1);
        break;
    case 24:
        pivot(1, 90 * r, 1, 1);
        drawPicture(1);
        break;
    case 35: {
        m_painter.setOpacity(s);
        // Shrinks the picture and stretches it back, so detail returns as q falls from 33 to 1. At
        // r = 0.5 a width of 1920 goes through 112 pixels. The lower limit of 1 keeps small
        // pictures from shrinking to an empty image.
        const double q = 1 + 32 * r;
        const QImage small = m_picture.scaled(
            std::max(1, toInt(w / q)), std::max(1, toInt(h / q)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_painter.drawImage(QRectF(0, 0, w, h), small);
        break;
    }
    case 40:
    case 41:
    case 42:
    case 43:
    case 44: {
        static const char* const colours[5] = {"#ffffff", "#000000", "#ffcf68", "#b4e7ff", "#ffffff"};
        drawPicture(s);
        // Squared for index 44, this gives two flashes, at s = 0.25 and 0.75, with none at the
        // middle. The other indices flash once, at s = 0.5, by b * b.
        const double flash = std::sin(2 * M_PI * s);
        fill(QColor(QLatin1String(colours[index - 40])), index == 44 ? flash * flash : b * b);
        break;
    }
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
        lightSweep(index);
        break;
    case 60:
    case 61:
    case 62:
    case 63: {
        double gx = 0;
        double gy = 0;
        if (index == 60)
            gx = 0.23;
        else if (index == 61)
            gx = -0.23;
        else if (index == 62)
            gy = 0.24;
        else {
            gx = 0.06 * std::sin(48 * s);
            gy = 0.05 * std::cos(58 * s);
        }
        // Shift, zoom and turn all scale with b, so the picture is at rest in its own place at
        // both ends and is thrown furthest half-way.
        m_painter.translate(w * b * gx, h * b * gy);
        pivot(1 + 0.55 * b, 6 * b, 0.5, 0.5);
        drawPicture(s);
        break;
    }
    case 64:
        pivot(1 + 1.4 * b, -22 * b, 0.5, 0.5);
        drawPicture(s);
        break;
    case 65:
    case 66:
    case 67:
    case 68:
    case 70:
    case 71:
    case 72:
    case 73:
        cubeWarp(index);
        break;
    case 69:
        pivot(s, 45 * r, 0.5, 0.5);
        drawPicture(1);
        break;
    case 74:
        // The shift of half the missing width keeps the squeezed picture centred: it spans from w
        // * r / 2 to w - w * r / 2.
        m_painter.translate(w * r * 0.5, 0);
        m_painter.scale(s, 1);
        drawPicture(1);
        break;
    case 100: {
        drawPicture(s);
        m_painter.setOpacity(0.7 * b);
        QRadialGradient burn(QPointF(w * s, 0.7 * h), 0.8 * w);
        burn.setColorAt(0, QColor(QStringLiteral("#fff490")));
        burn.setColorAt(0.55, QColor(QStringLiteral("#f54a11")));
        burn.setColorAt(1, Qt::transparent);
        fillBrush(burn);
        break;
    }
    case 101:
        m_painter.translate(0, h * r);
        drawPicture(1);
        scanLines();
        break;
    case 102:
        m_painter.translate(0, h * r * 0.5);
        m_painter.scale(1, s);
        drawPicture(1);
        scanLines();
        break;
    case 103:
        drawPicture(s);
        fill(Qt::white, 0.6 * b * std::abs(std::sin(27 * s)));
        break;
    case 104:
        pivot(1 + 0.1 * b, 3 * b, 0.5, 0.5);
        drawPicture(s);
        scanLines();
        break;
    case 130:
    case 131:
    case 132:
    case 133: {
        static constexpr int directions[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        m_painter.translate(directions[index - 130][0] * w * r, directions[index - 130][1] * h * r);
        drawPicture(1);
        break;
    }
    case 134:
        m_painter.translate(0.42 * w * std::sin(M_PI * s), -h * r);
        drawPicture(1);
        break;
    case 135: {
        // A stretch about the vertical centre line that starts at 0 and goes past full width once
        // the cosine turns negative, then returns to 1.
        const double e = 1 - r * r * std::cos(4.2 * s);
        m_painter.translate(w * (1 - e) * 0.5, 0);
        m_painter.scale(e, 1);
        drawPicture(1);
        break;
    }
    case 136:
        m_painter.translate(0, h * r * 0.5);
        m_painter.scale(1, s);
        drawPicture(1);
        break;
    case 137:
        pivot(s, 0, 0, 1);
        drawPicture(1);
        break;
    case 138:
        pivot(s, 0, 1, 0);
        drawPicture(1);
        break;
    case 139:
        pivot(1 + 0.58 * r * std::cos(3 * M_PI * s), 0, 0.5, 0.5);
        drawPicture(s);
        break;
    case 140:
        pivot(1, -90 * r, 0, 0);
        drawPicture(1);
        break;
    case 141:
        pivot(1, 90 * r, 1, 0);
        drawPicture(1);
        break;
    case 142:
        pivot(1 + 1.2 * r, 240 * r, 0.5, 0.5);
        drawPicture(s);
        break;
    case 143:
        pivot(s, -720 * r, 0.5, 0.5);
        drawPicture(1);
        break;
    case 144:
        // Swings from the middle of the top edge like a pendulum, starting at 75 degrees with the
        // swing dying out as r falls.
        pivot(1, 75 * r * std::cos(9 * s), 0.5, 0);
        drawPicture(s);
        break;
    case 160:
    case 161:
    case 162:
    case 163: {
        drawPicture(s);
        // Squared, it flashes three times, at s = 1/6, 1/2 and 5/6. The power of 15 used for index
        // 163 makes a single short flash: at s = 0.4 it is about 0.54, at s = 0.25 about 0.01.
        const double triple = std::sin(3 * M_PI * s);
        if (index == 160)
            fill(QColor(QStringLiteral("#fc4d93")), b * b);
        else if (index == 161)
            fill(QColor(QStringLiteral("#59ffda")), b * b);
        else if (index == 162)
            fill(Qt::white, triple * triple);
        else
            fill(Qt::white, std::pow(b, 15));
        break;
    }
    case 165:
    case 166:
    case 167:
    case 168:
    case 169:
        screenLeak(index);
        break;
    case 180:
    case 181:
    case 182:
    case 183:
    case 184: {
        double gx = 0;
        double gy = 0;
        double zoom = 0.63;
        double angle = 0;
        switch (index) {
        case 180:
            gy = -0.31;
            break;
        case 181:
            gx = 0.21 * std::sin(2 * M_PI * s);
            gy = 0.18 * std::cos(2 * M_PI * s);
            break;
        case 182:
            gy = 0.21 * std::sin(10 * s);
            angle = -8;
            break;
        case 183:
            zoom = 1.65;
            break;
        default:
            gx = -0.15;
            zoom = 0.95;
            angle = 25;
            break;
        }
        m_painter.translate(w * b * gx, h * b * gy);
        pivot(1 + zoom * b, angle * b, 0.5, 0.5);
        drawPicture(s);
        break;
    }
    case 185:
    case 186:
    case 187:
    case 188:
    case 189:
        perspectiveWarp(index);
        break;
    case 220:
        drawPicture(s);
        fill(QColor(QStringLiteral("#ae7234")), 0.45 * b);
        break;
    case 221:
        m_painter.translate(0, -h * r);
        drawPicture(1);
        break;
    case 222: {
        drawPicture(s);
        m_painter.setOpacity(0.64 * b);
        const int lineWidth = m_w >= 1800 ? m_w / 900 : 1;
        const QColor scratch(QStringLiteral("#f2e4bc"));
        // The hash is seeded with the whole part of 8 * s, so the scratches hold still for an
        // eighth of the eased time and then jump to another set of positions.
        for (int j = 0; j < 14; ++j)
            m_painter.fillRect(QRect(toInt(cellHash(toInt(8 * s), j) * w), 0, lineWidth, m_h), scratch);
        break;
    }
    case 223:
        drawPicture(s);
        // The flicker factor stays between 0.01 and 0.79, so the opacity does not go negative.
        fill(QColor(QStringLiteral("#fff2d5")), (0.39 * std::sin(42 * s) + 0.4) * b);
        break;
    case 224: {
        drawPicture(s);
        m_painter.setOpacity(b);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(QColor(QStringLiteral("#161219")));
        m_painter.drawRect(QRectF(0, 0, 0.07 * w, h));
        m_painter.drawRect(QRectF(0.93 * w, 0, 0.07 * w, h));
        m_painter.setBrush(QColor(QStringLiteral("#fff3cf")));
        // The holes are an eighth of the height apart and slide down by fract(4 * s) of that
        // spacing. When it wraps, each hole takes the place of the next, so no jump shows; the one
        // at i = -1 is the hole entering at the top.
        for (int i = -1; i <= 8; ++i) {
            for (const double f : {0.017, 0.947})
                m_painter.drawRoundedRect(
                    QRectF(f * w, (i + fract(4 * s)) * h * 0.125, 0.036 * w, 0.07 * h), 3, 3, Qt::AbsoluteSize);
        }
        break;
    }
    default:
        break;
    }
    m_painter.end();
}

} // namespace

// Tells whether the index is drawn by the reveal kernels. Both transitionLayer and
// drawTransitionOver choose their route by it, so a change here affects both.
bool revealIndex(int index)
{
    const int category = index / 5;
    if (index < 0 || index > 249 || (index >= 125 && index <= 129) || index == 121 || index == 164 || category == 34
        || category == 35)
        return false;
    // These are groups of five indices: 5 stands for 25 to 29, and the test for categories above
    // 44 adds 225 to 249.
    static constexpr int revealCategories[] = {5, 6, 15, 16, 17, 18, 19, 21, 22, 23, 29, 30, 38, 39, 40, 41, 42, 43};
    const bool revealCategory = category < 44
        && std::find(std::begin(revealCategories), std::end(revealCategories), category) != std::end(revealCategories);
    return index == 1 || revealCategory || index == 122 || index == 123 || index == 124 || category > 44;
}

// Checks what revealOver requires: a phase strictly between 0 and 1 and a premultiplied canvas of
// the picture's size. Equal size with a non-null picture also rules out a null canvas.
bool revealsStraightOver(const QImage& canvas, const QImage& picture, int index, double phase)
{
    return revealIndex(index) && phase > 0 && phase < 1 && !picture.isNull()
        && canvas.format() == QImage::Format_ARGB32_Premultiplied && canvas.size() == picture.size();
}

void drawTransitionOver(QImage& canvas, const QImage& picture, int index, double phase, EffectScratch& scratch,
    TransitionFieldCache& fields, QThreadPool& pool)
{
    if (revealsStraightOver(canvas, picture, index, phase)) {
        transition::revealOver(canvas, picture, index, phase, fields, pool);
        return;
    }
    // The general way through a layer, also taken by reveals at the ends of the phase or on a
    // canvas of another format or size. It draws the incoming picture, so pushOut is false.
    const QImage layer = transitionLayer(picture, index, phase, false, scratch, fields, pool);
    if (layer.isNull() || canvas.isNull())
        return;
    QPainter painter(&canvas);
    painter.drawImage(0, 0, layer);
}

// For single frames: the scratch, field cache and pool last for this call alone. The returned
// QImage shares its pixel data by reference count, so it stays valid after the scratch is gone.
QImage transitionLayer(const QImage& picture, int index, double phase, bool pushOut)
{
    EffectScratch scratch;
    TransitionFieldCache fields;
    CallingThread single;
    return transitionLayer(picture, index, phase, pushOut, scratch, fields, single.pool());
}

QImage transitionLayer(const QImage& picture, int index, double phase, bool pushOut, EffectScratch& scratch,
    TransitionFieldCache& fields, QThreadPool& pool)
{
    // This must come before the test for a finished phase: at phase 1 an outgoing picture has been
    // pushed off the layer, and returning the picture there would show it in full again. pushOut
    // has no effect on other indices.
    if ((index >= 125 && index <= 129 && !picture.isNull()) || (pushOut && index >= 5 && index <= 9))
        return offsetPush(picture, index, phase, pushOut);
    // A finished transition and an index out of range both show the plain picture.
    if (picture.isNull() || phase >= 1 || index < 0 || index > 249)
        return picture;
    // Every route below writes each pixel of the layer, so leftovers of the scratch never show.
    QImage& layer = scratch.picture(picture.size());
    if (layer.isNull())
        return layer;
    // Written as a negation so that a NaN phase also ends here with a clear layer.
    if (!(phase > 0)) {
        layer.fill(Qt::transparent);
        return layer;
    }
    const double s = smoothstep(phase);
    const double r = 1 - s;
    const int category = index / 5;
    const int variant = index % 5;

    if (index == 121 || index == 164 || category == 34 || category == 35) {
        transition::distortLayer(layer, picture, index, phase, pool);
        return layer;
    }
    if (revealIndex(index)) {
        transition::revealLayer(layer, picture, index, phase, fields, pool);
        return layer;
    }
    if (category == 31 || (category == 7 && variant != 0)) {
        // echoBlur adds to the layer's pixels, so what the last frame left in the scratch has to
        // be cleared first.
        layer.fill(Qt::transparent);
        echoBlur(layer, picture, s, echoCopies(index, picture.width(), picture.height(), r), pool);
        return layer;
    }
    if (category == 10 || category == 11) {
        transition::warpLayer(layer, picture, index, phase, pool);
        return layer;
    }
    // The painter cases may cover just part of the layer, so it starts out clear.
    layer.fill(Qt::transparent);
    PainterRoute(layer, picture, phase).paint(index);
    return layer;
}

QImage landscape(bool night)
{
    QImage image(144, 144, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(QPointF(0, 0), QPointF(0, 144));
    sky.setColorAt(0, QColor(QLatin1String(night ? "#291854" : "#008fb1")));
    sky.setColorAt(0.72, QColor(QLatin1String(night ? "#ff777e" : "#ffedad")));
    sky.setColorAt(1, QColor(QLatin1String(night ? "#542373" : "#26799e")));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    const QColor light(QLatin1String(night ? "#ffe6ac" : "#fff8cf"));
    painter.setBrush(light);
    painter.drawEllipse(QRectF(night ? 74 : 21, 24, 44, 44));
    if (night) {
        for (int k = 0; k < 36; ++k)
            painter.drawEllipse(QRectF(cellHash(3, k) * 144 - 0.8, cellHash(7, k) * 60 - 0.8, 1.6, 1.6));
    }
    const char* const hills[3]
        = {night ? "#95457f" : "#5497a4", night ? "#542864" : "#16617a", night ? "#251b46" : "#103754"};
    // Shifts the sine of the ridges so that the night hills have a different outline from the day
    // ones.
    const double g = night ? 3 : 0;
    for (int layer = 0; layer < 3; ++layer) {
        // Each outline runs along the ridge from left to right and closes through the two bottom
        // corners. Base heights of 74, 91 and 108 make later layers sit lower, in front of the
        // earlier ones.
        QPolygonF outline;
        outline << QPointF(0, 144);
        for (int x = 0; x <= 144; x += 12)
            outline << QPointF(
                x, 17 * std::sin(0.042 * x + 1.8 * layer + g) + (74 + 17 * layer) - 12 * cellHash(layer, x));
        outline << QPointF(144, 144);
        painter.setBrush(QColor(QLatin1String(hills[layer])));
        painter.drawPolygon(outline, Qt::OddEvenFill);
    }
    // The triangles are filled with the brush left by the last hill layer, so they merge with the
    // nearest ridge.
    for (int k = 0; k < 24; ++k) {
        const double x = cellHash(23, k) * 144;
        const double base = cellHash(8, k) * 29 + 108;
        const double height = cellHash(18, k) * 26 + 9;
        painter.drawPolygon(QPolygonF{QPointF(x - 5, base), QPointF(x, base - height), QPointF(x + 5, base)});
    }
    painter.end();
    return image;
}

QImage transitionSample(int index, int step)
{
    static const QImage day = landscape(false);
    static const QImage night = landscape(true);
    // Holds the start for steps up to 4 and the end from step 34 on; step 19 gives a phase of 0.5.
    const double phase = std::clamp((step - 4) / 30.0, 0.0, 1.0);
    // For these indices the old picture moves too, so the base is its outgoing layer. For the rest
    // it stays still under the incoming one, as a copy that leaves the shared static image
    // untouched.
    const bool push = (index >= 5 && index <= 9) || (index >= 125 && index <= 129);
    QImage base = push ? transitionLayer(day, index, phase, true) : day.copy();
    const QImage overlay = transitionLayer(night, index, phase, false);
    QPainter painter(&base);
    painter.drawImage(0, 0, overlay);
    painter.end();
    return base;
}

} // namespace tesk

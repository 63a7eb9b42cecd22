/*
 * Turns the JSON records of mask shapes into painter paths and merges their fills into one Alpha8
 * mask. A record first becomes a MaskShape through readShape, which both public readers share.
 * maskShapesAlpha then takes the ready shapes in turn, fills the outline from maskShapePath or
 * asks for the coverage of the strokes, applies the shape's own grow, feather and invert, and
 * unites the result with the mask so far. Named outlines are kept in unit coordinates in a
 * catalogue built on first use and are scaled, turned and moved for the frame.
 */
#include "render/MaskShapes.h"

#include "model/settings/Matte.h"
#include "render/CutoutStrokes.h"
#include "render/MatteFilters.h"
#include "render/PixelMath.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tesk {

namespace {

// The star polygon of the catalogue: `count` vertices from the top going clockwise, the odd
// ones at radius `inner`, every radius shaken by `jitter` × sin(2.4 k).
QPainterPath radial(int count, double inner, double jitter)
{
    QPolygonF polygon;
    for (int k = 0; k < count; ++k) {
        // Subtracting a quarter turn puts vertex 0 at (0, −1), the top because y runs down. A
        // count of 3 gives (0, −1), (0.87, 0.5) and (−0.87, 0.5).
        const double angle = 2 * std::numbers::pi * k / count - std::numbers::pi / 2;
        // An `inner` other than 1 needs an even count, or two outer vertices would meet where the
        // ring closes. Ten vertices make a star of five points; with `inner` 1 and no jitter the
        // result is a regular polygon.
        const double r = (k % 2 == 1 ? inner : 1.0) + jitter * std::sin(2.4 * k);
        polygon << QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// A ragged band: its upper and lower edges wobble, and `slant` tilts it.
QPainterPath band(double slant)
{
    QPainterPath path;
    for (int i = 0; i <= 22; ++i) {
        const double x = i / 11.0 - 1;
        // The upper edge wobbles around y = −0.65 from x = −1 to 1. A slant of 0.27 puts its
        // middle line at −0.92 on the left and −0.38 on the right.
        const QPointF point(x, 0.16 * std::sin(2.17 * i) - 0.65 + slant * x);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    // The lower edge runs from right to left, so the outline continues around the band instead of
    // crossing itself.
    for (int i = 22; i >= 0; --i) {
        const double x = i / 11.0 - 1;
        path.lineTo(x, 0.17 * std::cos(2.39 * i) + 0.65 + slant * x);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heart()
{
    QPainterPath path;
    path.moveTo(0, 0.92);
    path.cubicTo(-0.16, 0.7, -1.7, -0.1, -0.77, -0.78);
    // The two curves of the left half end at the notch on the axis; the next two are their mirror
    // image with the control points in reverse order, so a change on one side has to be repeated
    // on the other.
    path.cubicTo(-0.43, -1.03, -0.12, -0.79, 0, -0.53);
    path.cubicTo(0.12, -0.79, 0.43, -1.03, 0.77, -0.78);
    path.cubicTo(1.7, -0.1, 0.16, 0.7, 0, 0.92);
    path.closeSubpath();
    return path;
}

QPainterPath petal()
{
    QPainterPath leaf;
    // The leaf reaches 0.2 past the origin, so all six copies overlap in the middle and leave no
    // gap there.
    leaf.addEllipse(QRectF(-0.4, -1, 0.8, 1.2));
    QPainterPath path;
    // Uniting the copies removes the edges inside the overlap; simply adding them to one path
    // would leave holes there under the default odd-even fill.
    for (int k = 0; k < 6; ++k)
        path = path.united(QTransform().rotate(60.0 * k).map(leaf));
    return path;
}

QPainterPath cap()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(-1, -0.74, 2, 1.48), 0.28, 0.28);
    QPainterPath notches;
    // Eleven ellipses, 0.13 wide with gaps of 0.04, span y from 0.64 to 0.80 and so straddle the
    // lower edge of the body at 0.74.
    for (int i = 0; i <= 10; ++i)
        notches.addEllipse(QRectF(-0.94 + 0.17 * i, 0.64, 0.13, 0.16));
    return body.subtracted(notches);
}

QPainterPath arch()
{
    QPainterPath path;
    path.moveTo(-1, 1);
    path.lineTo(-1, 0);
    // Positive sweeps go anticlockwise in Qt, so −180 from the left end passes over the top to the
    // right end. The arc starts at (−1, 0), where the path already stands.
    path.arcTo(QRectF(-1, -1, 2, 2), 180, -180);
    path.lineTo(1, 1);
    path.closeSubpath();
    return path;
}

QPainterPath vase()
{
    QPainterPath path;
    path.moveTo(-0.45, -1);
    path.lineTo(0.45, -1);
    path.cubicTo(0.05, -0.28, 1.24, -0.48, 0.71, 0.72);
    path.quadTo(0.55, 1, 0, 1);
    path.quadTo(-0.55, 1, -0.71, 0.72);
    path.cubicTo(-1.24, -0.48, -0.05, -0.28, -0.45, -1);
    path.closeSubpath();
    return path;
}

// The catalogue in unit coordinates (the square from (−1, −1) to (1, 1), y down), built once:
// the unions and differences of "petal" and "cap" are too dear to redo for every outline.
const QHash<QString, QPainterPath>& catalogue()
{
    // Initialising a function's static is thread-safe in C++, and the table is only read
    // afterwards, so outlines can be asked for from several threads.
    static const QHash<QString, QPainterPath> shapes = [] {
        QHash<QString, QPainterPath> table;
        QPainterPath circle;
        circle.addEllipse(QRectF(-1, -1, 2, 2));
        table.insert(QStringLiteral("circle"), circle);
        table.insert(QStringLiteral("heart"), heart());
        table.insert(QStringLiteral("star"), radial(10, 0.43, 0));
        table.insert(QStringLiteral("octagon"), radial(8, 1, 0));
        table.insert(QStringLiteral("hexagon"), radial(6, 1, 0));
        table.insert(QStringLiteral("triangle"), radial(3, 1, 0));
        table.insert(QStringLiteral("concave"), radial(8, 0.3, 0));
        table.insert(QStringLiteral("star12"), radial(24, 0.55, 0));
        table.insert(QStringLiteral("explosion"), radial(20, 0.62, 0.11));
        table.insert(QStringLiteral("cookie"), radial(64, 1, 0.055));
        table.insert(QStringLiteral("petal"), petal());
        table.insert(QStringLiteral("arch"), arch());
        table.insert(
            QStringLiteral("bookmark"), polygonPath({{-0.66, -1}, {0.66, -1}, {0.66, 1}, {0, 0.55}, {-0.66, 1}}));
        // The outline passes through (0, 0) twice, which makes two triangles that touch at their
        // tips.
        table.insert(QStringLiteral("doubleTriangle"),
            polygonPath({{-0.95, -0.8}, {0.95, -0.8}, {0, 0}, {0.95, 0.8}, {-0.95, 0.8}, {0, 0}}));
        table.insert(QStringLiteral("cap"), cap());
        table.insert(QStringLiteral("vase"), vase());
        table.insert(QStringLiteral("torn"), band(0));
        table.insert(QStringLiteral("brush"), band(0.27));
        return table;
    }();
    return shapes;
}

QPainterPath geometry(const QString& name)
{
    const auto found = catalogue().constFind(name);
    if (found != catalogue().constEnd())
        return found.value();
    QPainterPath square;
    square.addRect(QRectF(-1, -1, 2, 2));
    return square;
}

// Exactly one of `parameters` and `values` is needed: without `values` the map is dereferenced
// unchecked. A null `strokes` leaves the stroke list empty and `pending` false.
MaskShape readShape(const QJsonObject& record, const MaskShapeParameters* parameters, const MaskShapeValues* values,
    CutoutStrokeCaches* strokes)
{
    MaskShape shape;
    shape.id = record.value(QStringLiteral("id")).toString();
    shape.type = record.value(QStringLiteral("type")).toString();
    shape.inverted = record.value(QStringLiteral("inverted")).toBool(false);
    shape.ready = maskShapeReady(record);
    shape.points = readStrokePoints(record.value(QStringLiteral("points")).toArray());
    if (strokes) {
        shape.strokes = readCutoutStrokes(record.value(QStringLiteral("strokes")).toArray(), *strokes);
        shape.pending = std::any_of(
            shape.strokes.cbegin(), shape.strokes.cend(), [](const CutoutStroke& s) { return s.unidentified(); });
    }
    if (values) {
        shape.values = *values;
    } else {
        const auto found = parameters->constFind(shape.id);
        shape.values = found != parameters->constEnd() ? found.value()
                                                       : maskShapeValues(QJsonObject(), shape.id, MaskFamily::Matte);
    }
    return shape;
}

// Lines of text centred on the frame (or set against its left or right margin), stacked one
// line step apart around its vertical middle.
QPainterPath textOutline(const MaskShape& shape, QSize size)
{
    const double w = size.width();
    const double h = size.height();
    const double g = std::min(w, h);
    QFont font;
    if (!shape.values.font.isEmpty())
        font.setFamily(shape.values.font);
    const int style = shape.values.style;
    // Sizes are relative to the shorter side of the frame, so text keeps its proportion at each
    // resolution: a font size of 50 at 1920 × 1080 gives 180 pixels. Qt rejects a pixel size of 0,
    // hence the lower limit.
    font.setPixelSize(std::max(1, pixel::roundAway(shape.values.fontSize * g / 300)));
    font.setWeight((style & 1) != 0 ? QFont::Bold : QFont::Normal);
    font.setItalic((style & 2) != 0);
    font.setLetterSpacing(QFont::AbsoluteSpacing, shape.values.letterSpacing * g / 1000);
    const QFontMetricsF metrics(font);
    const QStringList lines = shape.values.text.split(QLatin1Char('\n'));
    const int align = shape.values.align;
    // The limit of one pixel keeps the lines in order when a negative spacing outweighs the font
    // height.
    const double step = std::max(1.0, g * shape.values.lineSpacing / 500 + metrics.height());
    // Distance from the middle of a line's ascent and descent down to its baseline.
    const double middle = (metrics.ascent() - metrics.descent()) / 2;
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        const double advance = metrics.horizontalAdvance(lines.at(i));
        const double x = align == 1 ? 0.08 * w : align == 2 ? 0.92 * w - advance : (w - advance) / 2;
        // Lines are spread evenly around h / 2: three of them with a step of 100 get offsets of
        // −100, 0 and 100.
        const double baseline = h / 2 + (i - (lines.size() - 1) / 2.0) * step + middle;
        path.addText(QPointF(x, baseline), font, lines.at(i));
    }
    return path;
}

} // namespace

QList<MaskShape> readMaskShapes(const QJsonArray& shapes, const MaskShapeParameters& values,
    CutoutStrokeCaches& strokes, const QList<MaskShape>* readBefore)
{
    // Earlier strokes are matched by position alone, so they are taken over only when the number
    // of shapes is unchanged. Everything else in a shape is read afresh.
    const bool reuse = readBefore && readBefore->size() == shapes.size();
    QList<MaskShape> result;
    result.reserve(shapes.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        MaskShape shape = readShape(shapes.at(i).toObject(), &values, nullptr, reuse ? nullptr : &strokes);
        if (reuse) {
            shape.strokes = readBefore->at(i).strokes;
            shape.pending = readBefore->at(i).pending;
        }
        result.append(shape);
    }
    return result;
}

MaskShape readMaskShapeOutline(const QJsonObject& record, const MaskShapeValues& values)
{
    return readShape(record, nullptr, &values, nullptr);
}

QImage maskShapesAlpha(
    const QImage& picture, const QList<MaskShape>& shapes, const MatteLengths& lengths, CutoutStrokeCaches& strokes)
{
    const QSize size = picture.size();
    QImage united = clearAlpha(size);
    for (const MaskShape& shape : shapes) {
        if (!shape.ready)
            continue;
        QImage alpha;
        if (shape.type != u"cutout") {
            alpha = clearAlpha(size);
            // The painter lives only in this branch, so it has let go of the image before the
            // filters below write to its pixels.
            QPainter painter(&alpha);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(maskShapePath(shape, size), Qt::white);
        } else {
            alpha = cutoutCoverage(picture, shape.strokes, CutoutTracking(), -1, strokes);
            // Offsets are percentages of the frame: 10 across 1920 pixels moves the strokes by
            // 192. Size and angle are not applied to strokes, and with no offset the resampling is
            // skipped.
            const double dx = size.width() * shape.values.x / 100;
            const double dy = size.height() * shape.values.y / 100;
            if (dx != 0 || dy != 0)
                alpha = redrawn(alpha, QTransform::fromTranslate(dx, dy));
        }
        // Each shape is finished before it is united, so its feather and inversion leave the
        // others alone. An inverted shape covers everything outside itself, and later shapes can
        // only add to that.
        lengths.shape(alpha, shape.values.expand, shape.values.feather, shape.inverted);
        unite(united, alpha);
    }
    return united;
}

QPainterPath maskShapePath(const MaskShape& shape, QSize size)
{
    const QString& type = shape.type;
    const double w = size.width();
    const double h = size.height();
    const QPointF shift(w * shape.values.x / 100, h * shape.values.y / 100);
    if (type == QLatin1String("pen")) {
        // Closing the path below adds the edge from the last point to the first, and fewer than
        // three points enclose no area.
        if (shape.points.size() <= 2)
            return QPainterPath();
        QPainterPath path = strokePath(shape.points, size);
        path.closeSubpath();
        return path.translated(shift);
    }
    if (type == QLatin1String("text"))
        return textOutline(shape, size).translated(shift);

    // Half the side of the shape's square: size 50 at 1920 × 1080 gives 270, a square of 540
    // pixels; size 100 fills the shorter side.
    const double m = std::min(w, h) * shape.values.size / 200;
    // Four frame diagonals, so the far edges of the half-plane and the stripe stay out of sight at
    // any angle when the shape is centred.
    const double reach = 4 * std::sqrt(w * w + h * h);
    QPainterPath local;
    if (type == QLatin1String("linear")) {
        // The half-plane below a line through the shape's centre; its angle turns the line.
        local.addRect(QRectF(-reach, 0, 2 * reach, reach));
    } else if (type == QLatin1String("mirror")) {
        local.addRect(QRectF(-reach, -m, 2 * reach, 2 * m));
    } else if (type == QLatin1String("rect")) {
        // The box is 0.72 times as high as wide. A radius of 100 gives rx = m, rounding the whole
        // width, while the vertical radius stops at half the height.
        const double rx = shape.values.radius * m / 100;
        local.addRoundedRect(QRectF(-m, -0.72 * m, 2 * m, 1.44 * m), rx, std::min(0.72 * m, rx));
    } else {
        local = QTransform::fromScale(m, m).map(geometry(type));
    }
    QTransform place;
    // QTransform applies the last call first: the outline turns about its own centre at the origin
    // and is then moved into the frame. In the other order the offset would be turned as well.
    place.translate(w / 2 + shift.x(), h / 2 + shift.y());
    place.rotate(shape.values.angle);
    return place.map(local);
}

} // namespace tesk

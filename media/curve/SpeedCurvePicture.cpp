/*
 * Paints the speed curve into an image and repaints only the parts that a change touches.
 * restyle() must come first: it sets the style, cuts the tile grid, prepares the plot, handle,
 * marker and glyph pictures and draws every tile. change() then compares the old and new places,
 * collects the rectangles both took up, merges them per tile and has draw() rebuild those areas
 * from the prepared pictures. Layout rectangles are in control pixels; blendStroke works in image
 * pixels, with pixels() converting between the two.
 */
#include "media/curve/SpeedCurvePicture.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

const QColor kPlotFill(0x15, 0x1c, 0x23);
const QColor kMarkLine(0x35, 0x41, 0x4c);
const QColor kMarkText(0x85, 0x96, 0xa5);
const QColor kCurve(0x8a, 0xe6, 0xc4);
const QColor kLeftSpeed(0x64, 0xc6, 0xff);
const QColor kRightSpeed(0xff, 0xbf, 0x72);
// What a time label can hold: a time in seconds with two decimals.
const QString kTimeCharacters = QStringLiteral("0123456789.-s");

// Sizes round up, so a 9 px side at a ratio of 1.25 gets 12 pixels rather than 11, and stay at
// least 1, as an image without pixels is null and cannot be painted on. With the ratio set,
// painters on the image work in control pixels.
QImage blank(QSize size, double ratio)
{
    QImage image(
        QSize(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio)))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Blends a straight stroke of `width` pixels with flat ends from `a` to `b`, lengthened by
// `extend` at both ends, into the opaque `image`, inside `clip` only (all in the image's pixels).
// Each pixel takes the part of the stroke that covers it, judged by its centre's distance from
// the stroke's middle line: a smooth edge at a fraction of the cost of a painter's path, so that
// a drag step can redraw a few small areas of a long stroke.
void blendStroke(QImage& image, const QRect& clip, QPointF a, QPointF b, double width, double extend, QRgb color)
{
    const QPointF along = b - a;
    const double length = std::hypot(along.x(), along.y());
    // A stroke of no length gets a vertical direction, so that `extend` still gives it a body: a
    // node with equal speeds shows a short upright piece instead of a division by zero.
    const QPointF unit = length > 0 ? along / length : QPointF(0, 1);
    a -= unit * extend;
    const double span = length + 2 * extend;
    // Half a pixel beyond the stroke's edge is where the cover fades to nothing. For a width of 2
    // the reach is 1.5: a pixel centre 0.5 off the middle line is covered fully, one 1 off by
    // half, one 1.5 off not at all.
    const double reach = width / 2 + 0.5;
    // The loops below write through raw line pointers with no bounds check, so the box has to stay
    // inside the image as well as the clip.
    const QRect box = QRectF(a, a + unit * span)
                          .normalized()
                          .adjusted(-reach, -reach, reach, reach)
                          .toAlignedRect()
                          .intersected(clip)
                          .intersected(image.rect());
    if (box.isEmpty())
        return;
    const int red = qRed(color);
    const int green = qGreen(color);
    const int blue = qBlue(color);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double py = y + 0.5 - a.y();
        // Along a row, only the pixels within reach of the middle line.
        int first = box.left();
        int last = box.right();
        // Solves the distance formula below for x at a distance of `reach` on either side. The
        // extra pixel at both ends makes up for pixel centres lying at x + 0.5. A vertical stroke
        // at 100 with a reach of 1.5 gives 98.5 to 101.5, so 97 to 103 are tried. For a nearly
        // level stroke the division would blow up, and the box alone limits the row.
        if (std::abs(unit.y()) > 1e-9) {
            const double from = (py * unit.x() - reach) / unit.y() + a.x();
            const double to = (py * unit.x() + reach) / unit.y() + a.x();
            first = std::max(first, int(std::floor(std::min(from, to))) - 1);
            last = std::min(last, int(std::ceil(std::max(from, to))) + 1);
        }
        for (int x = first; x <= last; ++x) {
            const double px = x + 0.5 - a.x();
            const double onto = px * unit.x() + py * unit.y();
            const double off = std::abs(px * unit.y() - py * unit.x());
            const double across = std::clamp(reach - off, 0.0, 1.0);
            // Both flat ends fade over one pixel: a centre exactly on an end counts half.
            const double lengthwise = std::clamp(onto + 0.5, 0.0, 1.0) * std::clamp(span - onto + 0.5, 0.0, 1.0);
            // The cover runs from 0 to 256, not 255, so the shift by 8 is an exact division and
            // full cover gives exactly the stroke's colour.
            const int cover = int(across * lengthwise * 256);
            if (cover <= 0)
                continue;
            const QRgb was = line[x];
            line[x] = qRgb(qRed(was) + (((red - qRed(was)) * cover) >> 8),
                qGreen(was) + (((green - qGreen(was)) * cover) >> 8),
                qBlue(was) + (((blue - qBlue(was)) * cover) >> 8));
        }
    }
}

// The 8 by 8 size has to match the handle rectangles of speedCurveMarks, as draw() copies the
// picture to their top left corner unscaled.
QImage dot(const QColor& color, double ratio)
{
    QImage image = blank(QSize(8, 8), ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 8, 8));
    return image;
}

} // namespace

// Rounds outward at fractional ratios, so no partly covered pixel is left out: at 1.5, an area
// from 1 to 2 becomes the pixels 1 and 2. The result is cut to the current image, which must
// therefore exist already.
QRect SpeedCurvePicture::pixels(const QRect& area) const
{
    const double ratio = m_style.pixelRatio;
    return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
        .toAlignedRect()
        .intersected(m_image.rect());
}

void SpeedCurvePicture::restyle(const SpeedCurveStyle& style, const std::vector<SpeedCurvePlace>& places)
{
    m_style = style;
    m_places = places;
    const QSize size = style.geometry.size.toSize();
    // Rounded up, with the last column and row cut to the control: a width of 100 gives a tile of
    // 64 and one of 36. An empty size gives no tiles.
    m_columns = (size.width() + kTileWidth - 1) / kTileWidth;
    const int rows = (size.height() + kTileHeight - 1) / kTileHeight;
    m_tiles.clear();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_columns; ++column)
            m_tiles.push_back(QRect(column * kTileWidth, row * kTileHeight, kTileWidth, kTileHeight)
                                  .intersected(QRect(QPoint(0, 0), size)));
    }
    // Before draw(), which needs the new image, plot and glyphs made here.
    drawStill();
    draw(m_tiles);
}

std::vector<size_t> SpeedCurvePicture::change(const std::vector<SpeedCurvePlace>& after)
{
    // A reference to the places still shown, not a copy: the covers must be collected before
    // m_places is overwritten below.
    const std::vector<SpeedCurvePlace>& before = m_places;
    const size_t count = std::max(before.size(), after.size());
    // A node that only one of the lists has counts as different, so added and removed nodes are
    // redrawn too.
    auto differs
        = [&](size_t i) { return i < count && (i >= before.size() || i >= after.size() || !(before[i] == after[i])); };
    // A node's stroke runs from the previous node, so it moves with either.
    std::vector<QRect> pieces;
    for (size_t i = 0; i < count; ++i) {
        if (differs(i) || (i > 0 && differs(i - 1))) {
            // The old cover says where to erase, the new one where to draw.
            cover(before, i, pieces);
            cover(after, i, pieces);
        }
    }
    m_places = after;
    std::vector<QRect> dirty(m_tiles.size());
    for (const QRect& piece : pieces) {
        // Unlabelled nodes bring an empty label rectangle. Without columns there is no grid, and
        // the row count below would divide by zero.
        if (piece.isEmpty() || m_columns == 0)
            continue;
        // QRect's right and bottom are inclusive, so a piece ending at 63 stays in column 0.
        // Pieces partly outside the control are held to the grid's edge tiles, and the
        // intersection below drops what sticks out.
        const int firstColumn = std::max(0, piece.left() / kTileWidth);
        const int lastColumn = std::min(m_columns - 1, piece.right() / kTileWidth);
        const int firstRow = std::max(0, piece.top() / kTileHeight);
        const int lastRow = std::min(int(m_tiles.size()) / m_columns - 1, piece.bottom() / kTileHeight);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const size_t tile = size_t(row * m_columns + column);
                // One bounding rectangle per tile: pieces far apart within a tile also redraw what
                // lies between them, but no pixel of a tile is drawn twice.
                dirty[tile] |= piece.intersected(m_tiles[tile]);
            }
        }
    }
    std::vector<size_t> changed;
    std::vector<QRect> areas;
    for (size_t i = 0; i < dirty.size(); ++i) {
        if (!dirty[i].isEmpty()) {
            changed.push_back(i);
            areas.push_back(dirty[i]);
        }
    }
    draw(areas);
    return changed;
}

void SpeedCurvePicture::cover(const std::vector<SpeedCurvePlace>& places, size_t index, std::vector<QRect>& cover) const
{
    if (index >= places.size())
        return;
    coverSpeedCurveStroke(places, index, cover);
    const SpeedCurvePlace& place = places[index];
    // Label widths come from the current glyphs, so the old and new places are both measured in
    // the style that is on show.
    const SpeedCurveMarks marks = speedCurveMarks(place, m_style.geometry, labelSize(place.time));
    cover.push_back(marks.leftHandle);
    cover.push_back(marks.rightHandle);
    cover.push_back(marks.marker);
    cover.push_back(marks.label);
}

QSize SpeedCurvePicture::labelSize(const QString& text) const
{
    double width = 0;
    // A character without a glyph counts as 0 wide, which agrees with drawLabel skipping it.
    for (const QChar c : text)
        width += m_glyphs.value(c).advance;
    return QSize(int(std::ceil(width)), m_labelHeight);
}

void SpeedCurvePicture::drawStill()
{
    const SpeedCurveGeometry& geometry = m_style.geometry;
    const double ratio = m_style.pixelRatio;
    const QSize size = geometry.size.toSize();
    // RGB32 has no transparency, as blendStroke needs: it writes opaque pixels and ignores alpha.
    m_image = blank(size, ratio).convertToFormat(QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);

    m_plot = blank(size, ratio).convertToFormat(QImage::Format_RGB32);
    m_plot.setDevicePixelRatio(ratio);
    m_plot.fill(kPlotFill);
    {
        QPainter painter(&m_plot);
        QFont font(QStringLiteral("sans-serif"));
        font.setPixelSize(std::max(1, int(std::lround(10 * m_style.fontScale))));
        painter.setFont(font);
        for (const double mark : {0.1, 1.0, 10.0}) {
            // The half pixel puts the 1 px line on the middle of a pixel row at a ratio of 1, so
            // it does not smear over two.
            const double y = std::round(geometry.ordinate(mark)) + 0.5;
            painter.setPen(QPen(kMarkLine, 1));
            painter.drawLine(QPointF(15, y), QPointF(geometry.size.width() - 15, y));
            painter.setPen(kMarkText);
            // The 10x line lies near the control's top, where text above it would be cut off, so
            // its text goes below the line.
            painter.drawText(QPointF(2, mark == 10.0 ? y + 10 : y - 3), QString::number(mark) + QChar(0x00d7));
        }
    }

    m_leftHandle = dot(kLeftSpeed, ratio);
    m_rightHandle = dot(kRightSpeed, ratio);
    m_marker = blank(QSize(12, 12), ratio);
    {
        QPainter painter(&m_marker);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(6, 6);
        painter.rotate(45);
        // Turned by 45 degrees, the 8 px square reaches about 5.7 px from the centre and fits the
        // 12 px picture. The 6 px square on top leaves a rim of 1 px.
        painter.fillRect(QRectF(-4, -4, 8, 8), m_style.markerEdge);
        painter.fillRect(QRectF(-3, -3, 6, 6), m_style.markerFill);
    }

    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(9 * m_style.fontScale)));
    const QFontMetricsF metrics(font);
    m_labelHeight = int(std::ceil(metrics.height()));
    m_glyphs.clear();
    for (const QChar c : kTimeCharacters) {
        Glyph glyph;
        glyph.advance = metrics.horizontalAdvance(c);
        // The 2 px beyond the advance leave room for strokes that overhang it.
        glyph.image = blank(QSize(int(std::ceil(glyph.advance)) + 2, m_labelHeight), ratio);
        QPainter painter(&glyph.image);
        painter.setFont(font);
        painter.setPen(m_style.timeColor);
        painter.drawText(QPointF(0, metrics.ascent()), QString(c));
        m_glyphs.insert(c, glyph);
    }
}

void SpeedCurvePicture::drawLabel(QPainter& painter, const QRect& box, const QString& text) const
{
    const QSize size = labelSize(text);
    double x = box.x() + (box.width() - size.width()) / 2.0;
    for (const QChar c : text) {
        const auto glyph = m_glyphs.constFind(c);
        if (glyph == m_glyphs.cend())
            continue;
        // Only the drawn position is rounded, while x keeps its fraction, so errors don't add up:
        // advances of 5.4 put glyphs at 0, 5, 11 and 16.
        painter.drawImage(QPointF(std::round(x), box.y()), glyph->image);
        x += glyph->advance;
    }
}

void SpeedCurvePicture::draw(const std::vector<QRect>& areas)
{
    if (m_image.isNull() || areas.empty())
        return;
    std::vector<SpeedCurveMarks> marks;
    marks.reserve(m_places.size());
    // Worked out once for all areas, as measuring the labels does not depend on the area.
    for (const SpeedCurvePlace& place : m_places)
        marks.push_back(speedCurveMarks(place, m_style.geometry, labelSize(place.time)));

    const double ratio = m_style.pixelRatio;
    const QRgb curve = kCurve.rgb();
    QPainter painter(&m_image);
    for (const QRect& area : areas) {
        const QRect pixels = this->pixels(area);
        painter.setClipRect(area);
        // The plot goes first and wipes the area; the curve and then the marks go over it. The
        // painter is held by its clip, blendStroke by the same area in image pixels.
        painter.drawImage(QRectF(area), m_plot, QRectF(pixels));
        // From the first node's right speed, to each next node's left speed and up or down to
        // its right speed.
        for (size_t i = 1; i < m_places.size(); ++i) {
            const SpeedCurvePlace& before = m_places[i - 1];
            const SpeedCurvePlace& node = m_places[i];
            blendStroke(m_image, pixels, QPointF(before.x, before.right) * ratio, QPointF(node.x, node.left) * ratio,
                2 * ratio, 0, curve);
            // Lengthened by one control pixel, half the stroke's width, to fill the corners where
            // the flat ends of the sloping strokes meet the step.
            blendStroke(m_image, pixels, QPointF(node.x, node.left) * ratio, QPointF(node.x, node.right) * ratio,
                2 * ratio, ratio, curve);
        }
        // Later nodes lie over earlier ones where their marks overlap. Keeping this order in each
        // redraw makes a partial redraw match a full one.
        for (size_t i = 0; i < m_places.size(); ++i) {
            if (marks[i].leftHandle.intersects(area))
                painter.drawImage(marks[i].leftHandle.topLeft(), m_leftHandle);
            if (marks[i].rightHandle.intersects(area))
                painter.drawImage(marks[i].rightHandle.topLeft(), m_rightHandle);
            if (marks[i].marker.intersects(area))
                painter.drawImage(marks[i].marker.topLeft(), m_marker);
            if (!marks[i].label.isEmpty() && marks[i].label.intersects(area))
                drawLabel(painter, marks[i].label, m_places[i].time);
        }
    }
}

} // namespace tesk

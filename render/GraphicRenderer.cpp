/*
 * Draws a shape or sticker clip into a transparent premultiplied raster. renderGraphic first looks
 * the result up in the caller's cache, then checks the raster size, paints fill and outline (or
 * the sticker image) in a box inset by a margin, puts the blurred shadow underneath, applies the
 * opacity and stores the result. The size functions and the drawing share graphicPadding, so a
 * caller can learn the dimensions without drawing. The order of steps matters: the shadow is made
 * from the painted alpha, and opacity comes last so that it fades both together.
 */
#include "render/GraphicRenderer.h"

#include "model/settings/TextLook.h"
#include "platform/LocalFiles.h"
#include "render/PixelMath.h"
#include "render/TextBackgrounds.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

// Rounds up to a whole number of pixels; values beyond any raster limit stay beyond it.
int ceilPixels(double value)
{
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined; the bound also leaves room for adding two margins.
    return int(std::clamp(std::ceil(value), -1.0e8, 1.0e8));
}

// Room around the shape box for the outline and the shadow, in pixels.
int graphicPadding(const GraphicStyleLook& style)
{
    // Half of a centred outline lies outside the box, and 2 more pixels are spare. With an outline
    // of 10 that is 7; a shadow at distance 20 raises it to 20 + 24 + 7 = 51, where 24 more than
    // covers the 8 pixels the blur spreads.
    const double stroke = style.strokeEnabled ? 0.5 * style.strokeSize + 2 : 2;
    if (style.shadowEnabled)
        return std::max(2, ceilPixels(style.shadowDistance + 24 + stroke));
    return std::max(2, ceilPixels(stroke));
}

// Points are fractions of the box: 0.65 in a box 200 wide starting at 10 lands at x = 140. No
// points give an empty path, so nothing is painted.
QPainterPath polygonPath(const QList<QPointF>& points, const QRectF& box)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    QPolygonF mapped;
    for (const QPointF& point : points)
        mapped << QPointF(box.x() + point.x() * box.width(), box.y() + point.y() * box.height());
    path.addPolygon(mapped);
    path.closeSubpath();
    return path;
}

// Flattens the path to a polygon, cuts each corner at a point on both its edges and bridges the
// cut with a quadratic curve whose control point is the old corner.
QPainterPath roundedCorners(const QPainterPath& path, double radius)
{
    QPolygonF points = path.toFillPolygon();
    if (points.size() < 2)
        return path;
    // A closed polygon repeats its first point at the end; left in, it would add a zero-length
    // edge.
    if (points.last() == points.first())
        points.removeLast();
    const qsizetype n = points.size();
    if (n < 3)
        return path;
    QList<QPointF> in(n);
    QList<QPointF> out(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF vertex = points.at(i);
        const QPointF a = points.at((i + n - 1) % n) - vertex;
        const QPointF b = points.at((i + 1) % n) - vertex;
        const double la = std::hypot(a.x(), a.y());
        const double lb = std::hypot(b.x(), b.y());
        // Half the edge length is the limit so that cuts from both ends of an edge can meet but
        // not cross: edges of 10 and 40 with radius 20 give 5.
        const double d = std::min({radius, la / 2, lb / 2});
        in[i] = vertex + a * d / std::max(la, 0.0001);
        out[i] = vertex + b * d / std::max(lb, 0.0001);
    }
    QPainterPath rounded;
    rounded.moveTo(in.at(0));
    for (qsizetype i = 0; i < n; ++i) {
        rounded.quadTo(points.at(i), out.at(i));
        rounded.lineTo(in.at((i + 1) % n));
    }
    rounded.closeSubpath();
    return rounded;
}

// The sticker frame for the clip time: animations walk their frame delays once and hold the
// last frame. Frames are stepped by reading them, since not every image plugin can jump.
QImage stickerFrame(const QString& path, qint64 clipTimeMs)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage frame = reader.read();
    if (clipTimeMs <= 0 || !reader.supportsAnimation() || reader.imageCount() <= 1)
        return frame;
    const int frames = std::max(1, reader.imageCount());
    qint64 remaining = clipTimeMs;
    for (int index = 0; index < frames - 1; ++index) {
        // A delay below 1 counts as 1 ms so that each step uses up time. With delays of 100 ms, a
        // time of 150 leaves 50 after the second frame is read, and the walk stops there.
        const int delay = std::max(1, reader.nextImageDelay());
        if (remaining < delay)
            break;
        remaining -= delay;
        const QImage next = reader.read();
        if (next.isNull())
            break;
        frame = next;
    }
    return frame;
}

void drawSticker(QPainter& painter, const QString& stickerPath, const QRectF& box, qint64 clipTimeMs)
{
    // The path comes from the project file: only a regular local file is opened.
    const QString file = platform::regularLocalFile(stickerPath);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgRenderer svg(file);
        if (svg.isValid())
            svg.render(&painter, box);
        return;
    }
    const QImage frame = stickerFrame(file, clipTimeMs);
    if (!frame.isNull())
        painter.drawImage(box, frame);
}

// Blurs the shape's alpha with a 17-pixel box, first along rows, then along columns, tints it and
// draws the shape on top. A pixel just outside a long straight edge sees 8 opaque samples of 17,
// giving 2040 / 17 = 120.
QImage withShadow(const QImage& shape, const GraphicStyleLook& style)
{
    const int w = shape.width();
    const int h = shape.height();
    std::vector<int> alpha(size_t(w) * size_t(h));
    std::vector<int> across(alpha.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = qAlpha(row[x]);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -8; k <= 8; ++k)
                sum += alpha[size_t(y) * size_t(w) + size_t(std::clamp(x + k, 0, w - 1))];
            across[size_t(y) * size_t(w) + size_t(x)] = sum / 17;
        }
    }
    QImage shadow(shape.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int k = -8; k <= 8; ++k)
                sum += across[size_t(std::clamp(y + k, 0, h - 1)) * size_t(w) + size_t(x)];
            const int value = sum / 17;
            row[x] = qRgba(value, value, value, value);
        }
    }
    {
        QPainter tint(&shadow);
        // SourceIn swaps in the tint's colour while scaling its alpha by the blurred coverage.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), styleTint(style.shadowColor, style.shadowOpacity));
    }
    QImage combined(shape.size(), QImage::Format_ARGB32_Premultiplied);
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    const double angle = style.shadowAngle * M_PI / 180;
    const double distance = style.shadowDistance;
    // y grows downwards, so 0 degrees moves the shadow right and 90 moves it down.
    painter.drawImage(QPointF(std::cos(angle) * distance, std::sin(angle) * distance), shadow);
    painter.drawImage(0, 0, shape);
    painter.end();
    return combined;
}

} // namespace

QSize graphicRasterSize(const GraphicStyleLook& style)
{
    const int margin = graphicPadding(style);
    return {2 * margin + ceilPixels(style.width), 2 * margin + ceilPixels(style.height)};
}

QSize graphicRasterSize(const TextClip& clip)
{
    return graphicRasterSize(graphicStyleLook(clip.transform.visual));
}

size_t qHash(const GraphicRasterCache::Key& key, size_t seed)
{
    return qHashMulti(seed, key.style, key.shape, key.modified, key.frame);
}

QImage renderGraphic(
    const GraphicStyleLook& style, const GraphicShape& graphic, qint64 clipTimeMs, GraphicRasterCache* cache)
{
    const QString& kind = graphic.kind;
    const QString& stickerPath = graphic.stickerPath;
    const QFileInfo stickerInfo(stickerPath);
    const qint64 modified
        = stickerPath.isEmpty() || !stickerInfo.exists() ? -1 : stickerInfo.lastModified().toMSecsSinceEpoch();
    // Times are grouped by 40 ms: 80 to 119 share step 2 and therefore one raster. The
    // modification time makes a sticker file replaced under the same path draw again.
    const GraphicRasterCache::Key key{style, graphic, modified, graphic.animated ? clipTimeMs / 40 : -1};
    if (cache) {
        if (const QImage* known = cache->rasters.object(key))
            return *known;
    }

    const QSize size = graphicRasterSize(style);
    // The area has its own limit, 64 Mi pixels or 256 MiB at 4 bytes each, because two sides
    // within 12288 can still exceed it.
    if (size.width() > 12288 || size.height() > 12288 || qint64(size.width()) * size.height() > 67108864
        || size.width() <= 0 || size.height() <= 0)
        return {};
    const int margin = graphicPadding(style);
    const QRectF box(margin, margin, style.width, style.height);

    QImage raster(size, QImage::Format_ARGB32_Premultiplied);
    raster.fill(Qt::transparent);
    {
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool round = style.roundEnabled;
        const double radius = style.roundRadius;
        QPainterPath shape;
        if (kind == QLatin1String("sticker")) {
            drawSticker(painter, stickerPath, box, clipTimeMs);
        } else {
            if (kind == QLatin1String("circle")) {
                shape.addEllipse(box);
            } else if (kind == QLatin1String("rectangle")) {
                shape.addRoundedRect(box, round ? radius : 0, round ? radius : 0, Qt::AbsoluteSize);
            } else if (kind == QLatin1String("line")) {
                shape.moveTo(box.x(), box.y() + box.height() / 2);
                shape.lineTo(box.x() + box.width(), box.y() + box.height() / 2);
            } else if (kind == QLatin1String("triangle")) {
                shape = polygonPath({{0.5, 0}, {1, 1}, {0, 1}}, box);
            } else if (kind == QLatin1String("diamond")) {
                shape = polygonPath({{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}}, box);
            } else if (kind == QLatin1String("trapezoid")) {
                shape = polygonPath({{0.2, 0}, {0.8, 0}, {1, 1}, {0, 1}}, box);
            } else if (kind == QLatin1String("arrow")) {
                shape = polygonPath(
                    {{0, 0.35}, {0.65, 0.35}, {0.65, 0}, {1, 0.5}, {0.65, 1}, {0.65, 0.65}, {0, 0.65}}, box);
            } else {
                shape = polygonPath(graphic.points, box);
            }
            // Circles and lines have no corners to cut, and the rectangle was already rounded when
            // it was added.
            const bool ownCorners = kind == QLatin1String("circle") || kind == QLatin1String("rectangle")
                || kind == QLatin1String("line");
            if (!ownCorners && round && radius > 0)
                shape = roundedCorners(shape, radius);
            // A line encloses no area, so it shows through its outline alone.
            if (style.fillEnabled && kind != QLatin1String("line"))
                painter.fillPath(shape, styleTint(style.fillColor, style.fillOpacity));
            const double strokeSize = style.strokeSize;
            if (style.strokeEnabled && strokeSize > 0) {
                const int strokeStyle = pixel::toInt(style.strokeStyle);
                painter.setPen(QPen(styleTint(style.strokeColor, style.strokeOpacity), std::max(0.1, strokeSize),
                    strokeStyle == 1       ? Qt::DashLine
                        : strokeStyle == 2 ? Qt::DotLine
                                           : Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(shape);
            }
        }
    }
    if (style.shadowEnabled)
        raster = withShadow(raster, style);
    const double opacity = style.opacity;
    if (opacity < 100) {
        QPainter painter(&raster);
        // DestinationIn multiplies what is already there by the fill's alpha: an opacity of 40
        // gives 102 of 255.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(raster.rect(), QColor(0, 0, 0, std::clamp(pixel::roundAway(opacity * 2.55), 0, 255)));
    }
    const int cost = std::max(1, int(raster.sizeInBytes() / 1024));
    // The cache takes ownership of the new QImage. A raster above the cache's whole budget is
    // returned without being stored, so it is drawn again on each call.
    if (cache && cost <= cache->rasters.maxCost())
        cache->rasters.insert(key, new QImage(raster), cost);
    return raster;
}

QImage renderGraphic(const TextClip& clip, qint64 clipTimeMs, GraphicRasterCache* cache)
{
    return renderGraphic(graphicStyleLook(clip.transform.visual),
        graphicShape(clip.subtitle.value(QLatin1String("graphic")).toObject()), clipTimeMs, cache);
}

} // namespace tesk

#include "render/CutoutStrokes.h"

#include "render/CutoutWarp.h"

#include <QBuffer>
#include <QByteArray>
#include <QCache>
#include <QImageReader>
#include <QJsonValue>
#include <QList>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tesk {

namespace {

constexpr int maxMaskSide = 16384;
constexpr int decodedMaskKiB = 32768;
constexpr int maxStaticStrokes = 16;
constexpr qint64 maxStaticBytes = 67108864;
constexpr int smartCopySide = 320;
constexpr int previewSide = 512;
constexpr int seedColourReach = 85;

// An untracked alpha of a tracked stroke, for one frame size.
struct StaticStroke {
    QSize size;
    QJsonObject record;
    QImage alpha;
};

// What one thread keeps between calls.
struct StrokeCaches {
    QCache<QString, QImage> masks{decodedMaskKiB};
    QList<StaticStroke> statics; // oldest first
    quint64 decodes = 0;
    quint64 hits = 0;
};

StrokeCaches& caches()
{
    thread_local StrokeCaches perThread;
    return perThread;
}

qint64 staticBytes(const QList<StaticStroke>& statics)
{
    qint64 bytes = 0;
    for (const StaticStroke& entry : statics)
        bytes += entry.alpha.sizeInBytes();
    return bytes;
}

// The selection held in a mask text, as an Alpha8 picture of its own size; null when the text
// is not Base64 of a PNG or the PNG announces a side above 16384 pixels (checked before any
// pixel is decoded). The image reader's own allocation limit stays in force as well, so a
// picture that would take more memory than it allows is refused too.
QImage decodedMask(const QString& text)
{
    StrokeCaches& cache = caches();
    if (const QImage* hit = cache.masks.object(text)) {
        ++cache.hits;
        return *hit;
    }
    const auto bytes = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return QImage();
    QBuffer buffer;
    buffer.setData(*bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    const QSize announced = reader.size();
    if (!announced.isValid() || announced.width() > maxMaskSide || announced.height() > maxMaskSide)
        return QImage();
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    ++cache.decodes;
    QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    if (!alpha.isNull())
        cache.masks.insert(text, new QImage(alpha), int(alpha.sizeInBytes() / 1024 + 1));
    return alpha;
}

QPen brushPen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the stroke's path with a round white brush; a stroke of one point is a single dot.
void drawPath(QPainter& painter, const QJsonArray& points, QSize size, double width)
{
    painter.setPen(brushPen(width));
    painter.setBrush(Qt::NoBrush);
    if (points.size() == 1) {
        const QJsonArray point = points.at(0).toArray();
        painter.drawPoint(QPointF(point.at(0).toDouble() * size.width(), point.at(1).toDouble() * size.height()));
        return;
    }
    painter.drawPath(strokePath(points, size));
}

bool coloursMatch(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
        <= seedColourReach;
}

// The part of the brush band (2.2 brush widths, on a copy of at most 320 pixels a side) reached
// from colours sampled along the stroke without crossing a stronger contrast: the stand-in for
// a smart stroke until its selection is identified.
QImage colourFill(const QImage& copy, const QJsonArray& points, double diameter, int frameWidth)
{
    const int w = copy.width();
    const int h = copy.height();
    QImage brush(w, h, QImage::Format_Alpha8);
    brush.fill(0);
    {
        QPainter painter(&brush);
        drawPath(painter, points, copy.size(), diameter * w / frameWidth * 2.2);
    }
    std::vector<std::uint8_t> fill(std::size_t(w) * h, 0);
    std::vector<QRgb> seeds;
    std::vector<int> queue;
    const int n = int(points.size());
    const int step = std::max(1, n / 10);
    for (int k = 0; k < n; k += step) {
        const QJsonArray point = points.at(k).toArray();
        const int px = std::clamp(int(w * point.at(0).toDouble()), 0, w - 1);
        const int py = std::clamp(int(h * point.at(1).toDouble()), 0, h - 1);
        seeds.push_back(copy.pixel(px, py));
        const int at = py * w + px;
        if (fill[std::size_t(at)] == 0) {
            fill[std::size_t(at)] = 255;
            queue.push_back(at);
        }
    }
    for (std::size_t read = 0; read < queue.size(); ++read) {
        const int x = queue[read] % w;
        const int y = queue[read] / w;
        const int neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& next : neighbours) {
            const int nx = next[0];
            const int ny = next[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const int at = ny * w + nx;
            if (fill[std::size_t(at)] != 0 || brush.constScanLine(ny)[nx] == 0)
                continue;
            const QRgb colour = reinterpret_cast<const QRgb*>(copy.constScanLine(ny))[nx];
            if (std::any_of(seeds.begin(), seeds.end(), [colour](QRgb seed) { return coloursMatch(colour, seed); })) {
                fill[std::size_t(at)] = 255;
                queue.push_back(at);
            }
        }
    }
    QImage result(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        std::copy_n(fill.data() + std::size_t(y) * w, w, result.scanLine(y));
    return result;
}

// One call's state: the frame, its coverage with the one painter that draws on it, and the
// reduced copy the colour fill works on, each made on first need.
struct Drawing {
    const QImage& image;
    QImage coverage;
    QImage smartCopy;
    std::unique_ptr<QPainter> painter;

    // The coverage's painter set to add (or, erasing, to remove) coverage.
    QPainter& paint(bool erase, QPainter::RenderHint hint)
    {
        if (!painter)
            painter = std::make_unique<QPainter>(&coverage);
        painter->setCompositionMode(
            erase ? QPainter::CompositionMode_DestinationOut : QPainter::CompositionMode_SourceOver);
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        painter->setRenderHint(hint);
        return *painter;
    }

    QImage finished()
    {
        painter.reset();
        return coverage;
    }

    const QImage& reducedCopy()
    {
        if (smartCopy.isNull()) {
            smartCopy = std::max(image.width(), image.height()) > smartCopySide
                ? image.scaled(smartCopySide, smartCopySide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                : image;
            smartCopy = smartCopy.convertToFormat(QImage::Format_RGB32);
        }
        return smartCopy;
    }
};

QImage strokeAlpha(const QImage& image, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs);

void drawStatic(Drawing& drawing, const QJsonObject& stroke, const QJsonArray& points, double diameter, bool erase)
{
    const QSize size = drawing.coverage.size();
    const QString name
        = std::max(size.width(), size.height()) <= previewSide && stroke.contains(QStringLiteral("previewMask"))
        ? QStringLiteral("previewMask")
        : QStringLiteral("mask");
    QImage identified;
    const QString text = stroke.value(name).toString();
    if (!text.isEmpty()) {
        identified = decodedMask(text);
        if (identified.isNull())
            return;
    }
    QImage fill;
    if (identified.isNull() && stroke.value(QStringLiteral("smart")).toBool(false))
        fill = colourFill(drawing.reducedCopy(), points, diameter, size.width());

    const QRectF frame(QPointF(0, 0), QSizeF(size));
    if (!identified.isNull() || !fill.isNull()) {
        const QImage& picture = identified.isNull() ? fill : identified;
        drawing.paint(erase, QPainter::SmoothPixmapTransform).drawImage(frame, picture, QRectF(picture.rect()));
        return;
    }
    drawPath(drawing.paint(erase, QPainter::Antialiasing), points, size, diameter);
}

// A tracked stroke: its untracked alpha (kept per thread by frame size and record) warped to the
// time. Returns the warped alpha when the caller may take it as the whole result.
QImage drawTracked(Drawing& drawing, QJsonObject stroke, const QJsonObject& motion, qint64 timeMs)
{
    StrokeCaches& cache = caches();
    const QSize size = drawing.coverage.size();
    stroke.remove(QStringLiteral("motionId"));
    stroke.insert(QStringLiteral("erase"), false);
    QImage untracked;
    for (const StaticStroke& entry : std::as_const(cache.statics)) {
        if (entry.size == size && entry.record == stroke) {
            untracked = entry.alpha;
            break;
        }
    }
    if (untracked.isNull()) {
        untracked = strokeAlpha(drawing.image, QJsonArray{stroke}, QJsonObject(), -1);
        const bool unidentified
            = stroke.value(QStringLiteral("smart")).toBool(false) && !stroke.contains(QStringLiteral("mask"));
        if (!unidentified) {
            cache.statics.append(StaticStroke{size, stroke, untracked});
            while (cache.statics.size() > 1
                && (cache.statics.size() > maxStaticStrokes || staticBytes(cache.statics) > maxStaticBytes))
                cache.statics.removeFirst();
        }
    }
    return warpCutoutMask(untracked, motion, timeMs);
}

QImage strokeAlpha(const QImage& image, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs)
{
    if (image.isNull())
        return QImage();
    Drawing drawing{image, QImage(image.size(), QImage::Format_Alpha8), QImage(), nullptr};
    drawing.coverage.fill(0);
    const int w = image.width();
    const int h = image.height();
    for (const QJsonValue& element : strokes) {
        const QJsonObject stroke = element.toObject();
        const QJsonArray points = stroke.value(QStringLiteral("points")).toArray();
        if (points.isEmpty())
            continue;
        const double diameter = std::max(1.0, std::min(w, h) * stroke.value(QStringLiteral("size")).toDouble() / 100);
        const bool erase = stroke.value(QStringLiteral("erase")).toBool(false);
        const QJsonObject motion = tracking.value(stroke.value(QStringLiteral("motionId")).toString()).toObject();
        if (timeMs < 0 || motion.isEmpty()) {
            drawStatic(drawing, stroke, points, diameter, erase);
            continue;
        }
        const QImage warped = drawTracked(drawing, stroke, motion, timeMs);
        if (strokes.size() == 1 && !erase)
            return warped;
        drawing.paint(erase, QPainter::SmoothPixmapTransform).drawImage(QPointF(0, 0), warped);
    }
    return drawing.finished();
}

} // namespace

QPainterPath strokePath(const QJsonArray& points, QSize size)
{
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QJsonArray point = points.at(i).toArray();
        const QPointF at(point.at(0).toDouble() * size.width(), point.at(1).toDouble() * size.height());
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    return path;
}

QImage cutoutCoverage(const QImage& image, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs)
{
    return strokeAlpha(image, strokes, tracking, timeMs);
}

CutoutStrokeCacheStats cutoutStrokeCacheStats()
{
    const StrokeCaches& cache = caches();
    CutoutStrokeCacheStats stats;
    stats.decodedMasks = int(cache.masks.size());
    stats.decodes = cache.decodes;
    stats.decodeHits = cache.hits;
    stats.staticStrokes = int(cache.statics.size());
    stats.staticBytes = staticBytes(cache.statics);
    return stats;
}

} // namespace tesk

/*
 * Turns stroke records into one Alpha8 coverage picture the size of a frame. readCutoutStrokes
 * parses the JSON and decodes mask texts through the cache; cutoutCoverage then has strokeAlpha
 * paint the strokes in list order onto a single picture. A stroke without a motion to apply goes
 * through drawStatic, one with a motion through drawTracked, which warps an untracked alpha that
 * it gets from the cache or from a nested strokeAlpha call. The caches are the state shared
 * between calls and threads, and their mutex is released before decoding or painting, so two
 * threads may compute the same entry twice.
 */
#include "render/CutoutStrokes.h"

#include "render/CutoutWarp.h"
#include <QMutexLocker>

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
constexpr int maxStaticStrokes = 16;
// 64 MiB over all kept alphas. At 1920 × 1080 an alpha takes 2073600 bytes and the limit of 16
// entries is met first; at 3840 × 2160 it takes 8294400 bytes, so eight fit and a ninth pushes the
// oldest out.
constexpr qint64 maxStaticBytes = 67108864;
constexpr int smartCopySide = 320;
constexpr int previewSide = 512;
constexpr int seedColourReach = 85;

using StaticStroke = CutoutStrokeCaches::StaticStroke;

// Walks the shared list, so both callers hold the cache's mutex around it.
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
QImage decodedMask(CutoutStrokeCaches& cache, const QString& text)
{
    {
        const QMutexLocker lock(&cache.mutex);
        // The picture is copied out while the lock is held: the cache owns the object behind
        // `hit`, and an insert from another thread may delete it as soon as the lock is gone.
        if (const QImage* hit = cache.masks.object(text)) {
            ++cache.hits;
            return *hit;
        }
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
    QImage alpha = picture.convertToFormat(QImage::Format_Alpha8);
    // The lock was free during the decoding, so another thread may have stored the same text
    // meanwhile; the insert then replaces that entry. Texts refused above return before this
    // point, so they are neither counted nor remembered and are tried again on the next read.
    const QMutexLocker lock(&cache.mutex);
    ++cache.decodes;
    // The cost is in KiB, plus one so that a tiny mask still counts. A 512 × 512 mask costs 257,
    // so 127 of them fit into 32768. The cache takes ownership and deletes at once an entry that
    // costs more than its whole limit, which is why `alpha` and not the stored object is returned.
    if (!alpha.isNull())
        cache.masks.insert(text, new QImage(alpha), int(alpha.sizeInBytes() / 1024 + 1));
    return alpha;
}

// On an Alpha8 target only the pen's alpha counts, and white is fully opaque. The round cap is
// what turns a single drawn point into a disc.
QPen brushPen(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws the stroke's path with a round white brush; a stroke of one point is a single dot.
void drawPath(QPainter& painter, const QList<QPointF>& points, QSize size, double width)
{
    painter.setPen(brushPen(width));
    painter.setBrush(Qt::NoBrush);
    // strokePath gives a lone moveTo for one point, which has no line to stroke, so the dot needs
    // its own call.
    if (points.size() == 1) {
        painter.drawPoint(QPointF(points.at(0).x() * size.width(), points.at(0).y() * size.height()));
        return;
    }
    painter.drawPath(strokePath(points, size));
}

// Compares the sum of the three channel differences, alpha left out. (200, 100, 50) and (170, 130,
// 70) differ by 30 + 30 + 20 = 80 and match; with 76 for the last blue the sum is 86 and they
// don't.
bool coloursMatch(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
        <= seedColourReach;
}

// The part of the brush band (2.2 brush widths, on a copy of at most 320 pixels a side) reached
// from colours sampled along the stroke without crossing a stronger contrast: the stand-in for
// a smart stroke until its selection is identified.
QImage colourFill(const QImage& copy, const QList<QPointF>& points, double diameter, int frameWidth)
{
    const int w = copy.width();
    const int h = copy.height();
    QImage brush(w, h, QImage::Format_Alpha8);
    brush.fill(0);
    {
        QPainter painter(&brush);
        // `diameter` is in frame pixels and has to shrink with the copy: 50 on a frame 1920 wide
        // becomes 50 * 320 / 1920 * 2.2, about 18.3 pixels on a copy 320 wide.
        drawPath(painter, points, copy.size(), diameter * w / frameWidth * 2.2);
    }
    std::vector<std::uint8_t> fill(std::size_t(w) * h, 0);
    std::vector<QRgb> seeds;
    std::vector<int> queue;
    const int n = int(points.size());
    // Samples 10 to 19 points of a longer stroke and every point of a shorter one: 100 points give
    // step 10 and 10 samples, 19 points give step 1 and 19 samples.
    const int step = std::max(1, n / 10);
    for (int k = 0; k < n; k += step) {
        const QPointF& point = points.at(k);
        // The clamp keeps points on or past the edge inside the copy: x = 1.0 at width 320 gives
        // 320, which becomes 319.
        const int px = std::clamp(int(w * point.x()), 0, w - 1);
        const int py = std::clamp(int(h * point.y()), 0, h - 1);
        seeds.push_back(copy.pixel(px, py));
        const int at = py * w + px;
        if (fill[std::size_t(at)] == 0) {
            fill[std::size_t(at)] = 255;
            queue.push_back(at);
        }
    }
    // Goes by index because the queue grows while it is read. A pixel is marked in `fill` before
    // it is queued, so it enters once and the loop ends after at most w * h entries.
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
            // Compares with the sampled colours, not with the pixel the fill came from, so a slow
            // gradient can't carry the fill far away from the stroke's own colours.
            if (std::any_of(seeds.begin(), seeds.end(), [colour](QRgb seed) { return coloursMatch(colour, seed); })) {
                fill[std::size_t(at)] = 255;
                queue.push_back(at);
            }
        }
    }
    QImage result(w, h, QImage::Format_Alpha8);
    // Copied row by row because QImage pads its lines to 4 bytes while `fill` is packed: at width
    // 318 a line takes 320 bytes.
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
    // Declared after `coverage` so that it is destroyed first; a painter has to end before the
    // picture it draws on goes away.
    std::unique_ptr<QPainter> painter;

    // The coverage's painter set to add (or, erasing, to remove) coverage.
    QPainter& paint(bool erase, QPainter::RenderHint hint)
    {
        if (!painter)
            painter = std::make_unique<QPainter>(&coverage);
        // Both modes weigh by alpha. Adding 128 over 128 gives about 192, and erasing with 128
        // from 200 leaves about 100, so soft edges blend and the order of strokes matters.
        painter->setCompositionMode(
            erase ? QPainter::CompositionMode_DestinationOut : QPainter::CompositionMode_SourceOver);
        // The painter is shared by all strokes and keeps its hints, so those of the previous
        // stroke are cleared first.
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        painter->setRenderHint(hint);
        return *painter;
    }

    // Ends the painter before the picture is handed out, so that nothing still draws on it.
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
            // colourFill reads the lines as QRgb, which needs a format of 32 bits a pixel whatever
            // the frame came in.
            smartCopy = smartCopy.convertToFormat(QImage::Format_RGB32);
        }
        return smartCopy;
    }
};

// Declared ahead because drawTracked and strokeAlpha call each other.
QImage strokeAlpha(CutoutStrokeCaches& cache, const QImage& image, const QList<CutoutStroke>& strokes,
    const CutoutTracking& tracking, qint64 timeMs);

// Uses the first source that applies: the identified selection, the colour fill of a smart stroke,
// or the plain brush band.
void drawStatic(Drawing& drawing, const CutoutStroke& stroke, double diameter)
{
    const QSize size = drawing.coverage.size();
    // A 512 × 288 frame takes the preview when the record has one; a 960 × 540 frame takes the
    // full mask.
    const CutoutStroke::Selection& selection
        = std::max(size.width(), size.height()) <= previewSide && stroke.hasPreview ? stroke.preview : stroke.mask;
    if (selection.given && selection.alpha.isNull())
        return;
    QImage fill;
    if (!selection.given && stroke.smart)
        fill = colourFill(drawing.reducedCopy(), stroke.points, diameter, size.width());

    const QRectF frame(QPointF(0, 0), QSizeF(size));
    if (selection.given || !fill.isNull()) {
        const QImage& picture = selection.given ? selection.alpha : fill;
        drawing.paint(stroke.erase, QPainter::SmoothPixmapTransform).drawImage(frame, picture, QRectF(picture.rect()));
        return;
    }
    drawPath(drawing.paint(stroke.erase, QPainter::Antialiasing), stroke.points, size, diameter);
}

// Two strokes that draw the same untracked alpha, whatever their erasing and motion.
bool sameDrawing(const CutoutStroke& a, const CutoutStroke& b)
{
    // cacheKey identifies the shared pixel data without comparing pixels. Masks answered by the
    // cache share one key; a mask that was dropped and decoded again gets a new key, which costs a
    // redraw but can't give a wrong match.
    const auto same = [](const CutoutStroke::Selection& x, const CutoutStroke::Selection& y) {
        return x.given == y.given && x.alpha.cacheKey() == y.alpha.cacheKey();
    };
    return a.points == b.points && a.size == b.size && a.smart == b.smart && a.identified == b.identified
        && a.hasPreview == b.hasPreview && same(a.mask, b.mask) && same(a.preview, b.preview);
}

// A tracked stroke: its untracked alpha (kept in the caches by frame size and drawing) warped to
// the time.
QImage drawTracked(
    CutoutStrokeCaches& cache, Drawing& drawing, CutoutStroke stroke, const CutoutMotion& motion, qint64 timeMs)
{
    const QSize size = drawing.coverage.size();
    // `stroke` is this call's own copy. Erasing is left to the caller, which applies it to the
    // warped result; kept here, it would take coverage from an empty picture and leave nothing to
    // warp.
    stroke.motionId.clear();
    stroke.erase = false;
    QImage untracked;
    {
        const QMutexLocker lock(&cache.mutex);
        for (const StaticStroke& entry : std::as_const(cache.statics)) {
            if (entry.size == size && sameDrawing(entry.stroke, stroke)) {
                untracked = entry.alpha;
                break;
            }
        }
    }
    if (untracked.isNull()) {
        // The empty tracking and the time of -1 send the nested call to drawStatic, so the
        // recursion is one level deep.
        untracked = strokeAlpha(cache, drawing.image, QList<CutoutStroke>{stroke}, CutoutTracking(), -1);
        // Until it is identified, a smart stroke's alpha depends on the colours of this frame,
        // which are not part of the lookup above, so keeping it would show it on other frames.
        if (!stroke.unidentified()) {
            const QMutexLocker lock(&cache.mutex);
            cache.statics.append(StaticStroke{size, stroke, untracked});
            // Drops the oldest entries but keeps the newest, even when it alone exceeds the byte
            // limit. A hit doesn't move an entry back in the list.
            while (cache.statics.size() > 1
                && (cache.statics.size() > maxStaticStrokes || staticBytes(cache.statics) > maxStaticBytes))
                cache.statics.removeFirst();
        }
    }
    return warpCutoutMask(untracked, motion, timeMs);
}

QImage strokeAlpha(CutoutStrokeCaches& cache, const QImage& image, const QList<CutoutStroke>& strokes,
    const CutoutTracking& tracking, qint64 timeMs)
{
    if (image.isNull())
        return QImage();
    Drawing drawing{image, QImage(image.size(), QImage::Format_Alpha8), QImage(), nullptr};
    drawing.coverage.fill(0);
    const int w = image.width();
    const int h = image.height();
    for (const CutoutStroke& stroke : strokes) {
        if (stroke.points.isEmpty())
            continue;
        // A size of 5 on 1920 × 1080 gives 1080 * 5 / 100 = 54 pixels. The floor of 1 keeps a
        // stroke with no size visible as a thin line.
        const double diameter = std::max(1.0, std::min(w, h) * stroke.size / 100);
        const auto motion = timeMs < 0 ? tracking.constEnd() : tracking.constFind(stroke.motionId);
        if (motion == tracking.constEnd()) {
            drawStatic(drawing, stroke, diameter);
            continue;
        }
        const QImage warped = drawTracked(cache, drawing, stroke, motion.value(), timeMs);
        // A single adding stroke over empty coverage would come out as the warped picture itself,
        // so the painting is skipped.
        if (strokes.size() == 1 && !stroke.erase)
            return warped;
        drawing.paint(stroke.erase, QPainter::SmoothPixmapTransform).drawImage(QPointF(0, 0), warped);
    }
    return drawing.finished();
}

// The selection stored under `name`, decoded.
CutoutStroke::Selection readSelection(CutoutStrokeCaches& cache, const QJsonObject& record, const QString& name)
{
    CutoutStroke::Selection selection;
    const QString text = record.value(name).toString();
    selection.given = !text.isEmpty();
    if (selection.given)
        selection.alpha = decodedMask(cache, text);
    return selection;
}

} // namespace

// Keeps one point per entry: a missing or non-numeric coordinate reads as 0, so [0.5] becomes
// (0.5, 0).
QList<QPointF> readStrokePoints(const QJsonArray& points)
{
    QList<QPointF> result;
    result.reserve(points.size());
    for (const QJsonValue& value : points) {
        const QJsonArray point = value.toArray();
        result.append(QPointF(point.at(0).toDouble(), point.at(1).toDouble()));
    }
    return result;
}

QList<CutoutStroke> readCutoutStrokes(const QJsonArray& strokes, CutoutStrokeCaches& cache)
{
    QList<CutoutStroke> result;
    result.reserve(strokes.size());
    for (const QJsonValue& value : strokes) {
        const QJsonObject record = value.toObject();
        CutoutStroke stroke;
        stroke.points = readStrokePoints(record.value(QStringLiteral("points")).toArray());
        stroke.size = record.value(QStringLiteral("size")).toDouble();
        stroke.erase = record.value(QStringLiteral("erase")).toBool(false);
        stroke.smart = record.value(QStringLiteral("smart")).toBool(false);
        // Tells whether the key is there, whatever its value; `mask.given` also asks for a
        // non-empty text.
        stroke.identified = record.contains(QStringLiteral("mask"));
        stroke.hasPreview = record.contains(QStringLiteral("previewMask"));
        stroke.mask = readSelection(cache, record, QStringLiteral("mask"));
        if (stroke.hasPreview)
            stroke.preview = readSelection(cache, record, QStringLiteral("previewMask"));
        stroke.motionId = record.value(QStringLiteral("motionId")).toString();
        result.append(stroke);
    }
    return result;
}

// Scales fractions to pixels: (0.25, 0.5) at 1920 × 1080 becomes (480, 540). An empty list gives
// an empty path.
QPainterPath strokePath(const QList<QPointF>& points, QSize size)
{
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF at(points.at(i).x() * size.width(), points.at(i).y() * size.height());
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    return path;
}

QImage cutoutCoverage(const QImage& image, const QList<CutoutStroke>& strokes, const CutoutTracking& tracking,
    qint64 timeMs, CutoutStrokeCaches& cache)
{
    {
        const QMutexLocker lock(&cache.mutex);
        // Counts calls from outside; the nested strokeAlpha calls of drawTracked don't pass here.
        ++cache.coverages;
    }
    return strokeAlpha(cache, image, strokes, tracking, timeMs);
}

// Reads all the figures under one lock, so they belong to the same moment.
CutoutStrokeCacheStats CutoutStrokeCaches::stats() const
{
    const CutoutStrokeCaches& cache = *this;
    const QMutexLocker lock(&cache.mutex);
    CutoutStrokeCacheStats stats;
    stats.decodedMasks = int(cache.masks.size());
    stats.decodes = cache.decodes;
    stats.decodeHits = cache.hits;
    stats.staticStrokes = int(cache.statics.size());
    stats.staticBytes = staticBytes(cache.statics);
    stats.coverages = cache.coverages;
    return stats;
}

} // namespace tesk

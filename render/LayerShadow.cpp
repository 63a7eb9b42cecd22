/*
 * Builds a layer's blurred drop shadow and the region in which a directional shadow may show.
 * layerShadow turns the picture's alpha, clipped to the corner path, into a padded greyscale mask,
 * blurs it and colours it; directionalShadowSupport sweeps the visible outline along an angle with
 * convexHull. Both use fullyOpaque, since an opaque picture needs nothing but its corner shape.
 * Results go into the caller's LayerShadowCache under image cache keys and shape numbers, with
 * masks stored apart from coloured shadows so that a new colour or opacity can skip the blur.
 */
#include "render/LayerShadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tesk {

namespace {

using ShapeKey = LayerShadowCache::ShapeKey;

int costOf(const QImage& image)
{
    return int(image.sizeInBytes() / 1024) + 1;
}

// The path's element coordinates after `leading` numbers.
ShapeKey shapeKeyOf(qint64 picture, const QPainterPath& path, std::initializer_list<double> leading)
{
    ShapeKey key;
    key.picture = picture;
    key.numbers.reserve(leading.size() + size_t(path.elementCount()) * 2);
    key.numbers.insert(key.numbers.end(), leading);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        key.numbers.push_back(element.x);
        key.numbers.push_back(element.y);
    }
    return key;
}

QImage argb32View(const QImage& picture)
{
    if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture;
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// Twice the signed area of the triangle o, a, b: 1 for (0,0), (1,0), (1,1), 0 when the points are
// in line and negative for the opposite turn.
double cross(const QPointF& o, const QPointF& a, const QPointF& b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Running-sum box blur over `count` samples spaced `step` apart, window 2r + 1, edges clamped.
void boxLine(const uchar* in, uchar* out, int count, qsizetype step, int r)
{
    const int window = 2 * r + 1;
    auto at = [&](int i) { return int(in[qsizetype(std::clamp(i, 0, count - 1)) * step]); };
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += at(i);
    for (int i = 0; i < count; ++i) {
        // Adding r, half the window, rounds to the nearest value. With r = 1, the samples 0, 0,
        // 30, 30 come out as 0, 10, 20, 30. The input has to be a separate buffer, because samples
        // behind i are read again when they leave the sum.
        out[qsizetype(i) * step] = uchar((sum + r) / window);
        sum += at(std::min(i + r + 1, count - 1));
        sum -= at(i - r);
    }
}

// Three passes of the box blur approximate a Gaussian. Each spreads coverage by r pixels, so the
// mask needs at least 3r of empty border. Rows go into the scratch image and columns come back,
// which leaves the result in mask after each pass.
void blurMask(QImage& mask, int r)
{
    QImage scratch(mask.size(), QImage::Format_Grayscale8);
    const int width = mask.width();
    const int height = mask.height();
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            boxLine(mask.constScanLine(y), scratch.scanLine(y), width, 1, r);
        const qsizetype stride = mask.bytesPerLine();
        uchar* target = mask.bits();
        const uchar* source = scratch.constBits();
        for (int x = 0; x < width; ++x)
            boxLine(source + x, target + x, height, stride, r);
    }
}

QImage makeMask(
    const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize, bool opaque, int margin, int r)
{
    QImage silhouette(picture.size(), QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        // The corner path is in layer units and the silhouette in picture pixels: a 960-pixel
        // picture on a layer 480 wide scales x by 2.
        const QTransform toPixels
            = QTransform::fromScale(picture.width() / layerSize.width(), picture.height() / layerSize.height());
        painter.setClipPath(toPixels.map(cornerPath), Qt::ReplaceClip);
        if (opaque)
            painter.fillRect(silhouette.rect(), Qt::white);
        else
            painter.drawImage(0, 0, picture);
    }
    QImage mask(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < silhouette.height(); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(silhouette.constScanLine(y));
        uchar* target = mask.scanLine(margin + y) + margin;
        for (int x = 0; x < silhouette.width(); ++x)
            target[x] = uchar(qAlpha(source[x]));
    }
    if (r >= 1)
        blurMask(mask, r);
    return mask;
}

// Colours are premultiplied by the rounded alpha. With colour 0xff8000, opacity 50 and a mask
// value of 200, alpha is 100, red 100, green 50 and blue 0.
QImage colouredShadow(const QImage& mask, int colour, double opacity)
{
    const double a = std::clamp(opacity / 100.0, 0.0, 1.0);
    const int red = (colour >> 16) & 0xff;
    const int green = (colour >> 8) & 0xff;
    const int blue = colour & 0xff;
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* source = mask.constScanLine(y);
        QRgb* target = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const int alpha = int(std::round(source[x] * a));
            target[x] = qRgba(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha);
        }
    }
    return shadow;
}

// The outermost visible pixels of each row are enough, since pixels between them cannot be corners
// of the hull. Pixel edges are used, not centres: columns 5 to 9 visible in row 3 give x 5 and 10
// at y 3 and 4. A fully transparent picture gives an empty polygon.
QPolygonF visibleHull(const QImage& picture)
{
    const QImage view = argb32View(picture);
    QPolygonF corners;
    corners.reserve(qsizetype(view.height()) * 4);
    for (int y = 0; y < view.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(view.constScanLine(y));
        int left = -1;
        int right = -1;
        for (int x = 0; x < view.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0)
            continue;
        corners << QPointF(left, y) << QPointF(left, y + 1) << QPointF(right + 1, y) << QPointF(right + 1, y + 1);
    }
    return convexHull(corners);
}

} // namespace

size_t qHash(const LayerShadowCache::ShapeKey& key, size_t seed)
{
    return qHashMulti(seed, key.picture, qHashRange(key.numbers.begin(), key.numbers.end()));
}

bool fullyOpaque(const QImage& picture, LayerShadowCache* cache)
{
    if (!picture.hasAlphaChannel())
        return true;
    // A cached answer may itself be false; a null pointer means unknown. Changing an image's
    // pixels changes its cacheKey, so an old answer is not found for it.
    if (const bool* known = cache ? cache->opaque.object(picture.cacheKey()) : nullptr)
        return *known;
    const QImage view = argb32View(picture);
    bool opaque = true;
    for (int y = 0; y < view.height() && opaque; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(view.constScanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            if (qAlpha(row[x]) != 255) {
                opaque = false;
                break;
            }
        }
    }
    if (cache)
        cache->opaque.insert(picture.cacheKey(), new bool(opaque), 1);
    return opaque;
}

QPolygonF convexHull(QPolygonF points)
{
    if (points.size() < 3)
        return points;
    std::sort(points.begin(), points.end(),
        [](const QPointF& a, const QPointF& b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    QPolygonF chain;
    chain.reserve(points.size() * 2);
    for (const QPointF& p : points) {
        while (chain.size() >= 2 && cross(chain.at(chain.size() - 2), chain.last(), p) <= 0)
            chain.removeLast();
        chain.append(p);
    }
    // The rightmost point ends the first chain and starts the second; this bound keeps the way
    // back from removing points of the first.
    const qsizetype lower = chain.size();
    for (qsizetype i = points.size() - 2; i >= 0; --i) {
        const QPointF& p = points.at(i);
        while (chain.size() > lower && cross(chain.at(chain.size() - 2), chain.last(), p) <= 0)
            chain.removeLast();
        chain.append(p);
    }
    if (chain.size() > 1)
        chain.removeLast();
    return chain;
}

ShadowImage layerShadow(const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize,
    const LookShadow& shadow, LayerShadowCache* cache)
{
    if (picture.isNull() || layerSize.width() <= 0 || layerSize.height() <= 0)
        return {};
    // Blur is converted from layer units to picture pixels and halved: blur 10 on a 960-pixel
    // picture over 480 units gives r = 10 and a margin of 32, enough for the three passes to fade
    // out inside the mask.
    const int r = std::max(0, int(std::ceil(shadow.blur * picture.width() / layerSize.width() * 0.5)));
    const int margin = 3 * r + 2;
    const bool opaque = fullyOpaque(picture, cache);
    // An opaque picture's silhouette is its corner shape alone, whatever the picture shows.
    const ShapeKey shapeKey = shapeKeyOf(
        opaque ? 0 : picture.cacheKey(), cornerPath, {double(picture.width()), double(picture.height()), double(r)});
    ShapeKey shadowKey = shapeKey;
    shadowKey.numbers.push_back(shadow.colour);
    shadowKey.numbers.push_back(shadow.opacity);

    if (const QImage* done = cache ? cache->shadows.object(shadowKey) : nullptr)
        return {*done, margin};
    QImage mask;
    if (const QImage* known = cache ? cache->masks.object(shapeKey) : nullptr) {
        mask = *known;
    } else {
        mask = makeMask(picture, cornerPath, layerSize, opaque, margin, r);
        const int cost = costOf(mask);
        if (cache && cost <= cache->masks.maxCost())
            cache->masks.insert(shapeKey, new QImage(mask), cost);
    }
    const QImage coloured = colouredShadow(mask, shadow.colour, shadow.opacity);
    const int cost = costOf(coloured);
    if (cache && cost <= cache->shadows.maxCost())
        cache->shadows.insert(shadowKey, new QImage(coloured), cost);
    return {coloured, margin};
}

QPainterPath directionalShadowSupport(const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize,
    double angle, double reach, LayerShadowCache* cache)
{
    QPainterPath shape = cornerPath;
    if (!picture.isNull() && !fullyOpaque(picture, cache)) {
        QPolygonF hull;
        if (const QPolygonF* known = cache ? cache->hulls.object(picture.cacheKey()) : nullptr) {
            hull = *known;
        } else {
            hull = visibleHull(picture);
            if (cache)
                cache->hulls.insert(picture.cacheKey(), new QPolygonF(hull), 1);
        }
        QPainterPath hullPath;
        hullPath.addPolygon(hull);
        hullPath.closeSubpath();
        const QTransform toLayer
            = QTransform::fromScale(layerSize.width() / picture.width(), layerSize.height() / picture.height());
        // Corner path and hull are both in layer units here. The hull fills in holes and notches,
        // so the region may be larger than the visible shape but does not cut into it.
        shape = cornerPath.intersected(toLayer.map(hullPath));
    }
    // Angles a full turn apart share one key: 370 becomes 10 and 350 becomes -10.
    const double normalised = std::remainder(angle, 360.0);
    const ShapeKey key = shapeKeyOf(0, shape, {normalised, reach});
    if (const QPainterPath* known = cache ? cache->supports.object(key) : nullptr)
        return *known;
    const double radians = normalised * M_PI / 180.0;
    double c = std::cos(radians);
    double s = std::sin(radians);
    // The cosine of 90 degrees comes out near 6e-17, not 0; snapping keeps the sweep exactly
    // vertical.
    if (std::abs(c) < 1e-9)
        c = 0;
    if (std::abs(s) < 1e-9)
        s = 0;
    const QPointF offset(reach * c, reach * s);
    QPolygonF points = shape.toFillPolygon();
    // The hull of the shape and its shifted copy covers the whole sweep: a 100 by 50 rectangle at
    // angle 90 and reach 20 becomes 100 by 70. The count is taken beforehand because the list
    // grows in the loop.
    const qsizetype count = points.size();
    for (qsizetype i = 0; i < count; ++i)
        points.append(points.at(i) + offset);
    QPainterPath region;
    const QPolygonF hull = convexHull(points);
    if (!hull.isEmpty()) {
        region.addPolygon(hull);
        region.closeSubpath();
    }
    if (cache)
        cache->supports.insert(key, new QPainterPath(region), 1);
    return region;
}

} // namespace tesk

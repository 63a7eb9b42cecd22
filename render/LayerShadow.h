#pragma once

#include "model/VisualLook.h"

#include <QCache>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QSizeF>
#include <vector>

namespace tesk {

// A layer's blurred, coloured silhouette; its top-left corner lies at (margin, margin).
struct ShadowImage {
    QImage image;
    int margin = 0;
};

// What shadow painting remembers between frames, owned by whoever paints the layers (one per
// monitor layer, one per bake) and used by one thread at a time. Keys are the pictures' cache
// keys and the shapes' coordinates.
class LayerShadowCache {
public:
    // The picture a shape came from (0 when any opaque picture gives it), the numbers it was
    // made with and its coordinates.
    struct ShapeKey {
        qint64 picture = 0;
        std::vector<double> numbers;

        bool operator==(const ShapeKey&) const = default;
    };

    LayerShadowCache() = default;
    LayerShadowCache(const LayerShadowCache&) = delete;
    LayerShadowCache& operator=(const LayerShadowCache&) = delete;

    QCache<qint64, bool> opaque{128};
    QCache<ShapeKey, QImage> shadows{65536};
    QCache<ShapeKey, QImage> masks{32768};
    QCache<qint64, QPolygonF> hulls{24};
    QCache<ShapeKey, QPainterPath> supports{32};
};

size_t qHash(const LayerShadowCache::ShapeKey& key, size_t seed = 0);

// The drop shadow of a matted layer picture clipped to `cornerPath` (layer units, the layer
// rectangle being `layerSize`), from the shadow's blur, colour and opacity. `cache` may be null.
ShadowImage layerShadow(const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize,
    const LookShadow& shadow, LayerShadowCache* cache);

// The layer's visible shape swept `reach` layer units along `angle` degrees (0 right, 90 down):
// the region the shadow may show in. `cache` may be null.
QPainterPath directionalShadowSupport(const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize,
    double angle, double reach, LayerShadowCache* cache);

// True when no pixel of the picture is less than fully opaque. `cache` (by cacheKey) may be null.
bool fullyOpaque(const QImage& picture, LayerShadowCache* cache = nullptr);

// Monotone-chain convex hull, starting at the leftmost (then topmost) point; collinear points
// are dropped and fewer than three points come back unchanged.
QPolygonF convexHull(QPolygonF points);

} // namespace tesk

#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPainterPath>
#include <QPolygonF>
#include <QSizeF>

namespace tesk {

// A layer's blurred, coloured silhouette; its top-left corner lies at (margin, margin).
struct ShadowImage {
    QImage image;
    int margin = 0;
};

// The drop shadow of a matted layer picture clipped to `cornerPath` (layer units, the layer
// rectangle being `layerSize`), from the document's shadowBlur, shadowColor and shadowOpacity.
// Cached per thread.
ShadowImage layerShadow(
    const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize, const QJsonObject& settings);

// The layer's visible shape swept `reach` layer units along `angle` degrees (0 right, 90 down):
// the region the shadow may show in. Cached per thread.
QPainterPath directionalShadowSupport(
    const QImage& picture, const QPainterPath& cornerPath, const QSizeF& layerSize, double angle, double reach);

// True when no pixel of the picture is less than fully opaque. Cached per thread by cacheKey.
bool fullyOpaque(const QImage& picture);

// Monotone-chain convex hull, starting at the leftmost (then topmost) point; collinear points
// are dropped and fewer than three points come back unchanged.
QPolygonF convexHull(QPolygonF points);

} // namespace tesk

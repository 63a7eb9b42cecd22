#pragma once

#include "render/ClipEffectPixels.h"

#include <QImage>
#include <QJsonObject>
#include <QSizeF>

namespace tesk {

// Per-layer memory of the matte pipeline, owned by whoever paints the layer (the monitor keeps
// one per layer, the bake its own); layer painting only hands it on.
class MatteRenderCache {
public:
    MatteRenderCache() = default;
    MatteRenderCache(const MatteRenderCache&) = delete;
    MatteRenderCache& operator=(const MatteRenderCache&) = delete;

    // The pictures the clip-effect passes write into, reused from frame to frame.
    EffectScratch effects;
};

// The picture with the clip's per-pixel work applied (beauty, grade, clip-effect passes and the
// alpha mattes). `layerSize` is the layer rectangle in layer units; `cache` may be null. A
// document without matte effects gives the picture back unchanged (a shallow copy). Of the
// work listed, the grade and the clip-effect passes ("fxPasses") are drawn so far; the rest
// passes through.
QImage renderMattedImage(
    const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize, MatteRenderCache* cache);

} // namespace tesk

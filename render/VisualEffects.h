#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/VisualLook.h"
#include "render/LayerShadow.h"
#include "render/MatteRender.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace tesk {

// What painting one layer remembers between frames, owned by whoever paints it (one per monitor
// layer, one per bake) and used by one thread at a time.
struct LayerPaintCache {
    MatteRenderCache matte;
    LayerShadowCache shadow;
    // The layer of a reveal the compositor draws itself, reused from frame to frame.
    EffectScratch reveal;
};

// Paints one visual clip's picture for a frame into `painter`: fitted into `canvasSize` by
// `sourceSize` (the picture's own size when a side is below 1), placed, turned, scaled and
// mirrored by the evaluated `transform`, deformed, clipped to its rounded corners, matted
// (unless `mattesApplied`), with its shadow under it and its stroke over it. Adjustment layers
// grade what the painter's image holds instead. Opacity and blend mode are the caller's.
// `frameTime` is the media time of the frame the picture shows, at which tracked cut-outs and
// vision data are read. `caches` are the painter's grade caches. The painter leaves in the state
// it came in. Re-entrant; `cache` may be null.
void paintVisualLayer(QPainter* painter, const QImage& image, const ClipTransform& transform, QSize canvasSize,
    QSize sourceSize, LayerPaintCache* cache, RenderCaches& caches, bool mattesApplied,
    MatteFrameTime frameTime = std::nullopt);
// The same with the transform's look already built (`look` is `layerLook(transform)`).
void paintVisualLayer(QPainter* painter, const QImage& image, const LayerLook& look, QSize canvasSize, QSize sourceSize,
    LayerPaintCache* cache, RenderCaches& caches, bool mattesApplied, MatteFrameTime frameTime = std::nullopt);

// True when the look draws the picture as it is over its fitted rectangle: neither moved, scaled,
// turned, mirrored nor deformed, with no shadow, stroke or rounded corner.
bool placedAsIs(const VisualLook& look);

// True when painting `image` by `look` over a transparent canvas of `canvasSize` (without
// mattes applied and at full opacity) gives back `image` itself: a premultiplied picture of the
// canvas's size, neither moved, scaled, turned, mirrored nor deformed, with no matte, shadow,
// stroke or rounded corner.
bool drawsUnchanged(const VisualLook& look, const QImage& image, QSize canvasSize);

// True when the exporter must pre-render the clip here: matte effects, or deform, stroke or
// shadow switched on in the clip's own visual object (defaults do not count).
bool needsVisualBake(const ClipTransform& transform);

} // namespace tesk

#pragma once

#include "render/EffectScratch.h"

#include <QImage>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace tesk {

struct MatteSettings;
struct RenderCaches;

// The moment (ms on the layer's media clock) at which tracked cut-outs and vision data are read;
// none where the picture belongs to no frame of a tracked or analysed clip.
using MatteFrameTime = std::optional<qint64>;

// Per-layer memory of the matte pipeline, owned by whoever paints the layer (the monitor keeps
// one per layer, the bake its own) and used by one render at a time. It starts empty; the
// pipeline alone reads and overwrites it. Its three entries (the whole result, the mask alpha
// and the cut-out alpha) are refreshed independently.
class MatteRenderCache {
public:
    MatteRenderCache() = default;
    MatteRenderCache(const MatteRenderCache&) = delete;
    MatteRenderCache& operator=(const MatteRenderCache&) = delete;

    // The matte settings the result was rendered from (the keys of the effect families), and the
    // frame time it was read at where tracking or vision data make the time matter.
    QJsonObject settingsKey;
    MatteFrameTime settingsFrameTime;
    // The mask inputs `maskAlpha` belongs to: the shape list and every "mask:" parameter.
    QJsonObject maskKey;
    // The displayed size of the cached render.
    double renderWidth = 0;
    double renderHeight = 0;
    // The cache key of the source picture of the cached render.
    qint64 sourceKey = 0;
    QImage result;
    // The united mask shapes, Alpha8 of the source's size (or null).
    QImage maskAlpha;
    // The cut-out alpha after expand, feather and inversion, before its placement (or null).
    QImage cutoutAlpha;
    // The box of the `cutoutAlpha` pixels above 32, in source pixels; empty for none.
    QRectF cutoutBounds;
    // The cut-out inputs `cutoutAlpha` and `cutoutBounds` belong to, and the frame time of a tracked cut-out.
    QJsonObject cutoutKey;
    MatteFrameTime cutoutFrameTime;

    // The pictures the clip-effect passes write into, reused from frame to frame.
    EffectScratch effects;
    // `settingsKey` read into plain values, so a new frame with the same settings reads nothing.
    std::shared_ptr<const MatteSettings> prepared;
};

// The picture with the clip's per-pixel work applied: beauty, grade, clip-effect passes, the
// portrait matte, the chroma key, the cut-out matte with its placement, the mask shapes, and
// behind the picture the mask shadow and the three outlines. The clip's geometric transform is
// the layer painter's. `settings` is the clip's visual settings at the frame; `layerSize` the
// size at which the picture is shown before the clip's own scale (lengths in the settings are
// pixels of that size); `caches` the painter's grade caches; `cache` may be null; `frameTime` the frame's media time
// (mapped through the settings' speed map where they hold one). A null picture or settings without matte effects give
// the picture back unchanged (a shallow copy), else a new premultiplied ARGB32 picture of the picture's size. Never
// fails: unusable inputs leave their stage out. Any thread may call it, several at once with different caches.
QImage renderMattedImage(const QImage& picture, const QJsonObject& settings, const QSizeF& layerSize,
    RenderCaches& caches, MatteRenderCache* cache, MatteFrameTime frameTime = std::nullopt);

} // namespace tesk

#pragma once

#include "model/LayerLook.h"
#include "render/CutoutStrokes.h"
#include "render/CutoutWarp.h"
#include "render/EffectScratch.h"
#include "render/MaskShapes.h"

#include <QImage>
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

    // The looks the result was rendered from, and the frame time it was read at where tracking
    // or vision data make the time matter.
    struct Looks {
        MatteLook matte;
        GradeLook grade;
        BeautyLook beauty;
        EffectsLook effects;

        bool operator==(const Looks&) const = default;
    };
    Looks settingsKey;
    MatteFrameTime settingsFrameTime;
    // The mask inputs `maskAlpha` belongs to: the shapes as decoded, each with its parameters
    // at the frame. Decoded lists of unchanged settings share their data, so an unchanged mask
    // compares at once.
    struct MaskKey {
        QList<MaskShape> shapes;

        bool operator==(const MaskKey&) const = default;
    };
    MaskKey maskKey;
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
    // The cut-out inputs `cutoutAlpha` and `cutoutBounds` belong to (expand and feather as the
    // source pixels they come to), and the frame time of a tracked cut-out.
    struct CutoutKey {
        QList<CutoutStroke> strokes;
        CutoutTracking tracking;
        double feather = 0;
        double expand = 0;
        bool inverted = false;
        int expandRadius = 0;
        int featherRadius = 0;

        bool operator==(const CutoutKey&) const = default;
    };
    CutoutKey cutoutKey;
    MatteFrameTime cutoutFrameTime;

    // The pictures the clip-effect passes write into, reused from frame to frame.
    EffectScratch effects;
    // `settingsKey` with its lists decoded, so a new frame with the same looks decodes nothing.
    std::shared_ptr<const MatteSettings> prepared;
};

// The picture with the clip's per-pixel work applied: beauty, grade, clip-effect passes, the
// portrait matte, the chroma key, the cut-out matte with its placement, the mask shapes, and
// behind the picture the mask shadow and the three outlines. The clip's geometric transform is
// the layer painter's. `look` is the clip's look at the frame (its placement is not read); `layerSize` the
// size at which the picture is shown before the clip's own scale (lengths in the settings are
// pixels of that size); `caches` the painter's grade caches; `cache` may be null; `frameTime` the frame's media time
// (mapped through the look's speed map where it holds one). A null picture or a look without matte effects give
// the picture back unchanged (a shallow copy), else a new premultiplied ARGB32 picture of the picture's size. Never
// fails: unusable inputs leave their stage out. Any thread may call it, several at once with different caches.
QImage renderMattedImage(const QImage& picture, const LayerLook& look, const QSizeF& layerSize, RenderCaches& caches,
    MatteRenderCache* cache, MatteFrameTime frameTime = std::nullopt);

} // namespace tesk

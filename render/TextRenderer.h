#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "render/GraphicRenderer.h"
#include "render/StyledText.h"
#include "render/TransitionFields.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace tesk {

// The rasters a drawer of text layers keeps: styled texts and graphics, owned by whoever draws
// the texts (an image provider, a bake) and used by one thread at a time.
struct TextLayerCache {
    StyledTextCache text;
    GraphicRasterCache graphics;
    // Transition fields of the layer's clip-effect passes.
    TransitionFieldCache transitions;
    // The threads the effect passes of a large raster spread its rows over.
    QThreadPool pixels;
};

// Paints a text, subtitle or graphic clip's layer at one moment, `clipTimeMs` into the clip (the
// frame an animated sticker shows), as `look` and the placement of `placement` hold it there
// (`TextLayerMotion::at`), on a painter whose coordinates are the canvas: texts anchored at the
// subtitle line (88 % down), graphics at the centre, moved, turned and scaled. The painter's state
// is kept. `cache` may be null.
void paintTextLayer(QPainter& painter, const TextClip& clip, const LayerLook& look, const ClipTransform& placement,
    qint64 clipTimeMs, QSize canvas, TextLayerCache* cache = nullptr);

// The same for one moment alone, the clip's motion prepared for this call.
void paintTextLayer(
    QPainter& painter, const TextClip& clip, qint64 clipTimeMs, QSize canvas, TextLayerCache* cache = nullptr);

// The clip's raster after its effect passes for a canvas of width x height, without placement.
QImage renderText(const TextClip& clip, int width, int height, TextLayerCache* cache = nullptr);

} // namespace tesk

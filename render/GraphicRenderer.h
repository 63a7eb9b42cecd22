#pragma once

#include "model/Project.h"
#include "model/settings/TextLook.h"

#include <QCache>
#include <QImage>
#include <QSize>

namespace tesk {

// The raster size of a graphic clip: its shape box rounded up plus the style's margin for
// outline and shadow on every side. Nothing is drawn.
QSize graphicRasterSize(const GraphicStyleLook& style);
QSize graphicRasterSize(const TextClip& clip);

// Graphic rasters already drawn, owned by whoever draws the graphics (an image provider, a bake)
// and used by one thread at a time.
class GraphicRasterCache {
public:
    // Everything the raster depends on.
    struct Key {
        GraphicStyleLook style;
        GraphicShape shape;
        // When the sticker file last changed, -1 without one.
        qint64 modified = -1;
        // The 40 ms step of an animated sticker, -1 for a still one.
        qint64 frame = -1;

        bool operator==(const Key&) const = default;
    };

    GraphicRasterCache() = default;
    GraphicRasterCache(const GraphicRasterCache&) = delete;
    GraphicRasterCache& operator=(const GraphicRasterCache&) = delete;

    // Costs are in KiB.
    QCache<Key, QImage> rasters{65536};
};

size_t qHash(const GraphicRasterCache::Key& key, size_t seed = 0);

// The graphic clip (shape or sticker) drawn into a transparent raster of graphicRasterSize,
// with fill, outline, rounding, shadow and opacity; an animated sticker shows the frame of
// `clipTimeMs` and holds its last. Null over the raster limits. `cache` may be null.
QImage renderGraphic(
    const GraphicStyleLook& style, const GraphicShape& shape, qint64 clipTimeMs, GraphicRasterCache* cache = nullptr);

// The clip's graphic in the style its settings hold.
QImage renderGraphic(const TextClip& clip, qint64 clipTimeMs, GraphicRasterCache* cache = nullptr);

} // namespace tesk

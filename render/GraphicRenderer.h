#pragma once

#include "model/Project.h"

#include <QImage>
#include <QSize>

namespace tesk {

// The raster size of a graphic clip: its shape box rounded up plus the style's margin for
// outline and shadow on every side. Nothing is drawn.
QSize graphicRasterSize(const TextClip& clip);

// The graphic clip (shape or sticker) drawn into a transparent raster of graphicRasterSize,
// with fill, outline, rounding, shadow and opacity; an animated sticker shows the frame of
// `clipTimeMs` and holds its last. Null over the raster limits. Cached per thread.
QImage renderGraphic(const TextClip& clip, qint64 clipTimeMs);

} // namespace tesk

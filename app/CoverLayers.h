#pragma once

#include "model/Project.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace tesk {

// Draws one video frame of a cover with its evaluated transform, on a painter whose
// coordinates are the project canvas: fitted into the canvas, centred, then moved, turned,
// scaled and mirrored by the transform, at the visual document's opacity.
void paintCoverVisualLayer(QPainter& painter, const QImage& frame, const ClipTransform& transform, const QSizeF& canvas,
    const QSizeF& sourceSize);

// Draws a text clip's text at `clipTimeMs` over the cover, centred at its position.
void paintCoverTextLayer(QPainter& painter, const TextClip& text, qint64 clipTimeMs, const QSizeF& canvas);

} // namespace tesk

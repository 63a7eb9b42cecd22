#pragma once

#include "model/Project.h"
#include "render/StyledText.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace tesk {

// Paints a text, subtitle or graphic clip as it looks `clipTimeMs` into the clip on a painter
// whose coordinates are the canvas: texts anchored at the subtitle line (88 % down), graphics
// at the centre, moved, turned and scaled by the evaluated transform. The painter's state is kept.
// `cache` may be null.
void paintTextLayer(
    QPainter& painter, const TextClip& clip, qint64 clipTimeMs, QSize canvas, StyledTextCache* cache = nullptr);

// The clip's raster after its effect passes for a canvas of width x height, without placement.
QImage renderText(const TextClip& clip, int width, int height, StyledTextCache* cache = nullptr);

} // namespace tesk

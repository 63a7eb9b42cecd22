#pragma once

#include "model/Project.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace tesk {

// Draws a text clip's text at `clipTimeMs` over the cover, centred at its position.
void paintCoverTextLayer(QPainter& painter, const TextClip& text, qint64 clipTimeMs, const QSizeF& canvas);

} // namespace tesk

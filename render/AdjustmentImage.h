#pragma once

#include "model/LayerLook.h"

#include <QImage>
#include <QSize>

namespace tesk {

struct RenderCaches;

// What an adjustment layer makes of the picture beneath it, same size: a transition (the look's
// clip effects hold one) moves the picture by the look's scale, position and rotation over black,
// at the layer's own opacity; any other adjustment grades it. `look` is the layer's look at the
// frame's time. `canvasSize` is the canvas the placement is expressed in; an invalid size means
// the picture's own. Re-entrant.
QImage adjustmentImage(const QImage& backdrop, const LayerLook& look, QSize canvasSize, RenderCaches& caches);

} // namespace tesk

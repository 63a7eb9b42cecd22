#pragma once

#include "model/LayerLook.h"
#include "model/VisualLook.h"

#include <QSize>
#include <optional>

namespace tesk {

// A reveal transition (a wipe, shape, sweep or field the phase's front passes) that the
// compositor draws straight onto the canvas instead of making the layer and painting it.
struct CanvasReveal {
    int index = 0;
    double phase = 0;

    bool operator==(const CanvasReveal&) const = default;
};

// The last clip-effect pass of `look` when it is a reveal transition and nothing the matte
// pipeline does after the passes (portrait matte, chroma key, cut-out, mask shapes and what
// they draw behind) is switched on, so the layer's picture is the reveal of the picture the
// other passes give; else none.
std::optional<CanvasReveal> trailingReveal(const LayerLook& look);

// `look` without its last clip-effect pass.
LayerLook withoutLastPass(LayerLook look);

// True when a layer's picture of `pictureSize`, fitted by `sourceSize` (the picture's own where
// a side is below 1) into the canvas `placedOn` and painted onto a canvas picture of `canvas`,
// lands pixel for pixel on it in source-over: neither moved, scaled, turned, mirrored nor
// deformed, square-cornered, without shadow or stroke, at full opacity in normal blend, and as
// large as the canvas picture, which is the placement canvas's own size. Drawing the picture's
// layer over the canvas then leaves what painting the layer leaves.
bool landsOnCanvas(const VisualLook& look, QSize pictureSize, QSize sourceSize, QSize placedOn, QSize canvas);

} // namespace tesk

#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/VisualLook.h"

#include <QImage>
#include <QSize>

namespace tesk {

struct RenderCaches;

// The composite's rules shared by the monitor's painted frame and the bake's composite, so the
// two cannot drift apart.

// Applies an adjustment layer to the composite beneath it, in place: a transition adjustment
// moves the picture beneath at its own opacity and replaces it; any other grades it and mixes the
// grade back at the layer's opacity while its blending is on (at full strength while it is off;
// an opacity of 0 leaves the canvas as it is). It never acts on the bare background: with
// `overPictures` false (no layer drawn beneath yet) the canvas stays as it is. `transform` is the
// layer's evaluated transform, `look` its look; `canvasSize` is the size the layer's transform is
// expressed in (an invalid size means the canvas's own). `canvas` is premultiplied ARGB32.
void composeAdjustment(QImage& canvas, bool overPictures, const ClipTransform& transform, const LayerLook& look,
    QSize canvasSize, RenderCaches& caches);

// Draws a layer's painted picture (premultiplied ARGB32 of the canvas's size) over the canvas by
// the look's blending: its blend mode's formula where the mode has one, else over, at the look's
// alpha (both only while blending is on). An alpha of 0 draws nothing.
void composeLayerPicture(QImage& canvas, const QImage& picture, const VisualLook& look);

} // namespace tesk

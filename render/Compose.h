#pragma once

#include "model/LayerLook.h"
#include "model/Project.h"
#include "model/VisualLook.h"
#include "render/CanvasReveal.h"
#include "render/MatteRender.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QThreadPool>
#include <optional>

namespace tesk {

struct LayerPaintCache;
struct RenderCaches;

// One layer of a frame as the compositor takes it, bottom first. It points at what its preparer
// holds for the frame (the monitor's layer records, the bake's frame rows), which outlive the call.
struct PreparedLayer {
    // The layer's source picture, placed and painted by its look; or, when `painted`, the layer
    // already painted by its placement onto a transparent picture of the canvas's size (a baked
    // layer), which is only blended in. A null picture draws nothing.
    QImage picture;
    bool painted = false;
    // The layer's look at the frame (an adjustment layer's grade and move read it too). Never null.
    const LayerLook* look = nullptr;
    // The canvas the placement is expressed in (the project's); the canvas picture may be larger or
    // smaller, the layer is then scaled onto it. An invalid size means the canvas picture's own.
    QSize canvasSize;
    // The size the picture is fitted by; a side below 1 means the picture's own.
    QSize sourceSize;
    // The picture's mattes and pixel effects are applied already (the monitor's effect pool did).
    bool mattesApplied = false;
    // With `mattesApplied`, the reveal that is the look's last effect pass and that the picture
    // still lacks: the compositor draws it (straight onto the canvas where the layer lands there
    // pixel for pixel).
    std::optional<CanvasReveal> reveal;
    // The media time of the picture's frame, at which tracked cut-outs and vision data are read.
    MatteFrameTime frameTime;
    // The layer's own painting memory, or null.
    LayerPaintCache* paintCache = nullptr;
    // The caches this layer paints through where it keeps its own, else null for the frame's.
    RenderCaches* caches = nullptr;
};

// The composite's rules shared by the monitor's painted frame and the bake's composite, so the
// two cannot drift apart.

// Applies an adjustment layer to the composite beneath it, in place: a transition adjustment
// moves the picture beneath at its own opacity and replaces it; any other grades it and mixes the
// grade back at the layer's opacity while its blending is on (at full strength while it is off;
// an opacity of 0 leaves the canvas as it is). It never acts on the bare background: with
// `overPictures` false (no layer drawn beneath yet) the canvas stays as it is. `look` is the
// layer's look at the frame; `canvasSize` is the size its placement is expressed in (an invalid
// size means the canvas's own). `canvas` is premultiplied ARGB32.
void composeAdjustment(
    QImage& canvas, bool overPictures, const LayerLook& look, QSize canvasSize, RenderCaches& caches);

// Draws a layer's painted picture (premultiplied ARGB32 of the canvas's size) over the canvas by
// the look's blending: its blend mode's formula where the mode has one (its rows spread over
// `pool`), else over, at the look's alpha (both only while blending is on). An alpha of 0 draws
// nothing.
void composeLayerPicture(QImage& canvas, const QImage& picture, const VisualLook& look, QThreadPool& pool);

// Composes a frame's layers, bottom first, onto `canvas` (premultiplied ARGB32, holding the
// background): an adjustment layer acts on what lies beneath it (`composeAdjustment`, never on
// the bare background); a layer at an opacity of 0 draws nothing; a layer at full opacity
// without a blend formula is painted straight onto the canvas (one that lands there pixel for
// pixel is drawn in source-over with its rows spread over the caches' pool); any other is painted onto a
// transparent picture first and blended in (`composeLayerPicture`). A layer whose last effect
// pass is a reveal and that lands on the canvas pixel for pixel (`landsOnCanvas`) has its reveal
// switched straight into the canvas, with no layer made. `scratch`, when given, is the separate
// picture, kept from frame to frame. The monitor's painted frame and the bake's composite
// are this call. Re-entrant with different scratch pictures.
void composeFrame(QImage& canvas, const QList<PreparedLayer>& layers, RenderCaches& caches, QImage* scratch = nullptr);

// The same onto a canvas cleared to `background` first. The clearing is made row by row with
// the layers the compositor draws row by row, in their bands, rather than as a pass of its own
// over the whole canvas before them.
void composeFrame(QImage& canvas, const QColor& background, const QList<PreparedLayer>& layers, RenderCaches& caches,
    QImage* scratch = nullptr);

} // namespace tesk

#pragma once

#include "render/EffectScratch.h"
#include "render/TransitionFields.h"

#include <QImage>

namespace tesk {

// The layer of a transition with index 0..249 at `phase` (0 start, 1 end): the incoming
// picture moved, masked, distorted or washed with light, premultiplied ARGB32 of the picture's
// size, to be drawn over the outgoing picture. With `pushOut`, the push transitions (5..9,
// 125..129) give the outgoing picture's moved copy instead. Other indices and phase 1 give the
// picture itself. Re-entrant; drawn on the calling thread alone.
QImage transitionLayer(const QImage& picture, int index, double phase, bool pushOut);
// The same drawn into a picture of `scratch`, which the layer keeps sharing: once the caller
// lets go of it, the next frame draws into it again; large pictures keep their fields in `fields`
// and spread their rows over `pool`.
QImage transitionLayer(const QImage& picture, int index, double phase, bool pushOut, EffectScratch& scratch,
    TransitionFieldCache& fields, QThreadPool& pool);

// True for the indices whose layer switches each pixel between the picture and clear by a
// field the phase's front passes (wipes, shapes, sweeps, stripes, noise and waves).
bool revealIndex(int index);

// The layer of transitionLayer(picture, index, phase, false, scratch, fields, pool) drawn over
// `canvas` in source-over at the origin, as QPainter draws it. The reveals onto a premultiplied
// canvas of the picture's size switch their pixels straight into the canvas on `pool`, so the
// frame is touched once and no layer is made; every other case draws the layer.
void drawTransitionOver(QImage& canvas, const QImage& picture, int index, double phase, EffectScratch& scratch,
    TransitionFieldCache& fields, QThreadPool& pool);

// True when drawTransitionOver switches the reveal straight into `canvas` (a transition::
// RevealOverRows of the same arguments then draws it band by band), false when it draws a layer.
bool revealsStraightOver(const QImage& canvas, const QImage& picture, int index, double phase);

// One 144 x 144 frame of the library's preview of a transition: a day landscape giving way to
// a night one; steps 0..4 hold the start, 34 and above the end.
QImage transitionSample(int index, int step);

// The fixed 144 x 144 day (false) or night (true) landscape of the samples.
QImage landscape(bool night);

} // namespace tesk

#pragma once

#include "model/settings/EffectsLook.h"
#include "render/EffectScratch.h"
#include "render/TransitionFields.h"

#include <QImage>

namespace tesk {

// Applies the passes in order to `image` in place, writing the passes that cannot run in place
// into `scratch`. Gives the same pixels as renderClipEffectPixels. Transitions on large pictures
// keep their fields in `fields`; large pictures spread their rows over `pool`.
void applyClipEffectPixels(
    QImage& image, const EffectsLook& effects, EffectScratch& scratch, TransitionFieldCache& fields, QThreadPool& pool);

// Applies the passes in order to a layer image (premultiplied ARGB32):
// transition entries through transitionLayer, effect types above 64 through studioPass, the
// built-in types 6..43 here; every other type leaves the image as it is. Transition fields are
// kept in `fields` and rows spread over `pool`; without them the fields are worked out for this
// picture alone, on the calling thread.
QImage renderClipEffectPixels(
    QImage image, const EffectsLook& effects, TransitionFieldCache& fields, QThreadPool& pool);
QImage renderClipEffectPixels(QImage image, const EffectsLook& effects);

// One direction of a clamped box blur with the given radius; edges average only the pixels
// inside the image. Large pictures spread their rows over `pool`.
QImage blurPass(const QImage& source, int radius, bool horizontal, QThreadPool& pool);

// The studio effect types above 64, in place.
void studioPass(QImage& image, int type, double phase);

// The studio types 194..249, in place.
void expandedPass(QImage& image, int type, double phase);

// The reveal masks and clearing wipes (65..68, 150..177, 250 and up), in place.
void revealMaskPass(QImage& image, int type, double phase);

} // namespace tesk

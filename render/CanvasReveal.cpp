/*
 * Decides whether a layer's closing reveal can go straight onto the canvas. One function picks out
 * the reveal, another gives the look that still has to be rendered before it, and the third tests
 * that the layer would land on the canvas unmoved and unblended.
 */
#include "render/CanvasReveal.h"

#include "render/PixelMath.h"
#include "render/TransitionRenderer.h"
#include "render/VisualBlend.h"
#include "render/VisualEffects.h"

namespace tesk {

std::optional<CanvasReveal> trailingReveal(const LayerLook& look)
{
    if (look.effects.passes.isEmpty())
        return std::nullopt;
    const EffectPass& last = look.effects.passes.last();
    const int index = pixel::toInt(last.type);
    if (!last.transition || last.pushOut || !revealIndex(index))
        return std::nullopt;
    // Chroma key counts only with a strength above 0; switched on at 0 it does not stop the
    // reveal.
    const MatteLook& matte = look.matte;
    if (matte.portraitEnabled || (matte.chromaEnabled && matte.chromaStrength > 0) || matte.cutoutUsed
        || matte.maskUsed)
        return std::nullopt;
    return CanvasReveal{index, last.phase};
}

LayerLook withoutLastPass(LayerLook look)
{
    if (!look.effects.passes.isEmpty())
        look.effects.passes.removeLast();
    return look;
}

bool landsOnCanvas(const VisualLook& look, QSize pictureSize, QSize sourceSize, QSize placedOn, QSize canvas)
{
    if (look.adjustment || look.alpha() < 1.0 || !visualBlendExpression(look.shownBlendMode()).isEmpty()
        || !placedAsIs(look) || pictureSize != canvas || placedOn != canvas || canvas.isEmpty())
        return false;
    const QSize source = sourceSize.width() < 1 || sourceSize.height() < 1 ? pictureSize : sourceSize;
    // The layer painter's own fit: the picture fills the canvas exactly, so its rectangle is the
    // canvas's and the picture is drawn at its own pixels.
    const double fit = std::min(double(canvas.width()) / source.width(), double(canvas.height()) / source.height());
    // Exact on purpose: a 1280x720 source in 1920x1080 fits by 1.5 on both sides and passes, while
    // 1000x1000 fits by 1.08 and leaves the width at 1080.
    return fit * source.width() == canvas.width() && fit * source.height() == canvas.height();
}

} // namespace tesk

#include "render/Compose.h"

#include "render/AdjustmentImage.h"
#include "render/PixelMath.h"
#include "render/RenderCaches.h"
#include "render/TransitionFields.h"
#include "render/TransitionRenderer.h"
#include "render/VisualBlend.h"
#include "render/VisualEffects.h"

#include <QPainter>
#include <algorithm>

namespace tesk {

void composeAdjustment(QImage& canvas, bool overPictures, const LayerLook& look, QSize canvasSize, RenderCaches& caches)
{
    if (!overPictures)
        return;
    double alpha = 1.0;
    if (!look.placement.transition && look.placement.blendEnabled) {
        alpha = std::min(look.placement.opacity / 100.0, 1.0);
        if (alpha <= 0.0)
            return;
    }
    const QImage adjusted = adjustmentImage(canvas, look, canvasSize, caches);
    QPainter onto(&canvas);
    onto.setOpacity(alpha);
    onto.drawImage(0, 0, adjusted);
}

void composeLayerPicture(QImage& canvas, const QImage& picture, const VisualLook& look, QThreadPool& pool)
{
    const double alpha = std::clamp(look.alpha(), 0.0, 1.0);
    if (alpha <= 0.0)
        return;
    const QString mode = look.shownBlendMode();
    if (!visualBlendExpression(mode).isEmpty()) {
        compositeVisualLayer(canvas, picture, mode, alpha, pool);
        return;
    }
    QPainter onto(&canvas);
    onto.setOpacity(alpha);
    onto.drawImage(0, 0, picture);
}

namespace {

// Draws a layer whose last effect pass is a reveal straight onto the canvas when it lands there
// pixel for pixel: the picture the other passes give is switched into the canvas row by row, so
// no layer is made and the frame is touched once. True when drawn.
bool revealedOnto(QImage& canvas, const PreparedLayer& layer, QSize placedOn, RenderCaches& caches)
{
    const LayerLook& look = *layer.look;
    const std::optional<CanvasReveal> reveal = layer.mattesApplied ? layer.reveal : trailingReveal(look);
    if (!reveal || canvas.format() != QImage::Format_ARGB32_Premultiplied
        || !landsOnCanvas(look.placement, layer.picture.size(), layer.sourceSize, placedOn, canvas.size()))
        return false;
    QImage picture = layer.mattesApplied
        ? layer.picture
        : renderMattedImage(layer.picture, withoutLastPass(look), QSizeF(placedOn), caches,
            layer.paintCache ? &layer.paintCache->matte : nullptr, layer.frameTime);
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    EffectScratch own;
    drawTransitionOver(canvas, picture, reveal->index, reveal->phase, layer.paintCache ? layer.paintCache->reveal : own,
        caches.transitions, caches.pixels());
    return true;
}

// Draws a layer that lands on the canvas pixel for pixel and has no matte work left straight over
// it in source-over, its rows spread over `pool`: QPainter would draw the frame's largest picture
// on this thread alone. Leaves what painting the layer leaves. True when drawn.
bool drawnStraight(QImage& canvas, const QImage& picture, const PreparedLayer& layer, QSize placedOn, QThreadPool& pool)
{
    const VisualLook& look = layer.look->placement;
    if ((look.matte && !layer.mattesApplied) || canvas.format() != QImage::Format_ARGB32_Premultiplied
        || picture.format() != QImage::Format_ARGB32_Premultiplied
        || !landsOnCanvas(look, picture.size(), layer.sourceSize, placedOn, canvas.size()))
        return false;
    const uchar* from = picture.constBits();
    const qsizetype fromStride = picture.bytesPerLine();
    // Detach once on this thread so that the bands write into one buffer.
    uchar* bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const int width = canvas.width();
    bandsOn(pool, 0, canvas.height(), width, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            pixel::sourceOverRow(reinterpret_cast<quint32*>(bits + stride * y),
                reinterpret_cast<const quint32*>(from + fromStride * y), width);
    });
    return true;
}

} // namespace

void composeFrame(QImage& canvas, const QList<PreparedLayer>& layers, RenderCaches& caches, QImage* scratch)
{
    QImage own;
    QImage& separate = scratch ? *scratch : own;
    bool overPictures = false;
    for (const PreparedLayer& layer : layers) {
        RenderCaches& layerCaches = layer.caches ? *layer.caches : caches;
        const VisualLook& look = layer.look->placement;
        if (look.adjustment) {
            composeAdjustment(canvas, overPictures, *layer.look, layer.canvasSize, layerCaches);
            continue;
        }
        if (layer.picture.isNull() || look.alpha() <= 0.0)
            continue;
        overPictures = true;
        if (layer.painted) {
            composeLayerPicture(canvas, layer.picture, look, layerCaches.pixels());
            continue;
        }
        const QSize placedOn = layer.canvasSize.isValid() ? layer.canvasSize : canvas.size();
        if (revealedOnto(canvas, layer, placedOn, layerCaches))
            continue;
        // A reveal left to the compositor that it cannot switch into the canvas makes its layer.
        EffectScratch ownReveal;
        const QImage picture = layer.mattesApplied && layer.reveal
            ? transitionLayer(layer.picture, layer.reveal->index, layer.reveal->phase, false,
                layer.paintCache ? layer.paintCache->reveal : ownReveal, layerCaches.transitions, layerCaches.pixels())
            : layer.picture;
        const bool apart = look.alpha() < 1.0 || !visualBlendExpression(look.shownBlendMode()).isEmpty();
        if (!apart && drawnStraight(canvas, picture, layer, placedOn, layerCaches.pixels()))
            continue;
        if (apart) {
            if (separate.size() != canvas.size() || separate.format() != QImage::Format_ARGB32_Premultiplied)
                separate = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            separate.fill(Qt::transparent);
        }
        {
            QPainter painter(apart ? &separate : &canvas);
            painter.scale(double(canvas.width()) / std::max(1, placedOn.width()),
                double(canvas.height()) / std::max(1, placedOn.height()));
            paintVisualLayer(&painter, picture, *layer.look, placedOn, layer.sourceSize, layer.paintCache, layerCaches,
                layer.mattesApplied, layer.frameTime);
        }
        if (apart)
            composeLayerPicture(canvas, separate, look, layerCaches.pixels());
    }
}

} // namespace tesk

#include "render/Compose.h"

#include "render/AdjustmentImage.h"
#include "render/RenderCaches.h"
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

void composeLayerPicture(QImage& canvas, const QImage& picture, const VisualLook& look)
{
    const double alpha = std::clamp(look.alpha(), 0.0, 1.0);
    if (alpha <= 0.0)
        return;
    const QString mode = look.shownBlendMode();
    if (!visualBlendExpression(mode).isEmpty()) {
        compositeVisualLayer(canvas, picture, mode, alpha);
        return;
    }
    QPainter onto(&canvas);
    onto.setOpacity(alpha);
    onto.drawImage(0, 0, picture);
}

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
            composeLayerPicture(canvas, layer.picture, look);
            continue;
        }
        const bool apart = look.alpha() < 1.0 || !visualBlendExpression(look.shownBlendMode()).isEmpty();
        if (apart) {
            if (separate.size() != canvas.size() || separate.format() != QImage::Format_ARGB32_Premultiplied)
                separate = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            separate.fill(Qt::transparent);
        }
        const QSize placedOn = layer.canvasSize.isValid() ? layer.canvasSize : canvas.size();
        {
            QPainter painter(apart ? &separate : &canvas);
            painter.scale(double(canvas.width()) / std::max(1, placedOn.width()),
                double(canvas.height()) / std::max(1, placedOn.height()));
            paintVisualLayer(&painter, layer.picture, *layer.look, placedOn, layer.sourceSize, layer.paintCache,
                layerCaches, layer.mattesApplied, layer.frameTime);
        }
        if (apart)
            composeLayerPicture(canvas, separate, look);
    }
}

} // namespace tesk

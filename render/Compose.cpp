#include "render/Compose.h"

#include "render/ColorGrade.h"
#include "render/VisualBlend.h"

#include <QPainter>
#include <algorithm>

namespace tesk {

void composeAdjustment(QImage& canvas, bool overPictures, const ClipTransform& transform, const LayerLook& look,
    QSize canvasSize, RenderCaches& caches)
{
    if (!overPictures)
        return;
    double alpha = 1.0;
    if (!look.placement.transition && look.placement.blendEnabled) {
        alpha = std::min(look.placement.opacity / 100.0, 1.0);
        if (alpha <= 0.0)
            return;
    }
    const QImage adjusted = adjustmentImage(canvas, transform, look, canvasSize, caches);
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

} // namespace tesk

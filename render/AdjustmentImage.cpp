#include "render/AdjustmentImage.h"

#include "render/ColorGrade.h"
#include "render/VisualEffects.h"

#include <QPainter>

namespace tesk {

QImage adjustmentImage(const QImage& backdrop, const LayerLook& look, QSize canvasSize, RenderCaches& caches)
{
    if (!look.placement.transition)
        return gradeImage(backdrop, look.grade, caches);
    // The transition moves the picture by its placement only: neither the layer's mirror nor its
    // corners shape it. Painted as an ordinary layer, so the layer painter does not grade it again.
    LayerLook moved = look;
    VisualLook& placement = moved.placement;
    placement.adjustment = false;
    placement.mirror = false;
    placement.radius = 0.0;
    placement.corners.fill(0.0);

    QImage result(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (backdrop.isNull())
        return result;
    const QSize canvas = canvasSize.width() > 0 && canvasSize.height() > 0 ? canvasSize : backdrop.size();
    QPainter painter(&result);
    painter.scale(double(backdrop.width()) / canvas.width(), double(backdrop.height()) / canvas.height());
    painter.setOpacity(look.placement.alpha());
    paintVisualLayer(&painter, backdrop, moved, canvas, canvas, nullptr, caches, false);
    return result;
}

} // namespace tesk

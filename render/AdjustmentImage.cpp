#include "render/ColorGrade.h"

#include "render/VisualEffects.h"

#include <QPainter>

namespace tesk {

QImage adjustmentImage(const QImage& backdrop, const ClipTransform& evaluated, const LayerLook& look, QSize canvasSize,
    RenderCaches& caches)
{
    if (!look.placement.transition)
        return gradeImage(backdrop, look.grade, caches);
    // The transition moves the picture by its placement only: neither the layer's mirror nor its
    // corners shape it.
    ClipTransform transform;
    transform.scaleX = evaluated.scaleX;
    transform.scaleY = evaluated.scaleY;
    transform.x = evaluated.x;
    transform.y = evaluated.y;
    transform.rotation = evaluated.rotation;
    // Painted as an ordinary layer, so the layer painter does not grade it again.
    transform.visual = evaluated.visual;
    transform.visual.remove(QLatin1String("gradeAdjustmentLayer"));
    transform.visual.remove(QLatin1String("keys"));

    QImage result(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (backdrop.isNull())
        return result;
    const QSize canvas = canvasSize.width() > 0 && canvasSize.height() > 0 ? canvasSize : backdrop.size();
    QPainter painter(&result);
    painter.scale(double(backdrop.width()) / canvas.width(), double(backdrop.height()) / canvas.height());
    painter.setOpacity(look.placement.alpha());
    paintVisualLayer(&painter, backdrop, transform, canvas, canvas, nullptr, caches, false);
    return result;
}

} // namespace tesk

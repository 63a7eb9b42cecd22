#include "render/ColorGrade.h"

#include "model/Project.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QPainter>

namespace tesk {

bool isTransitionAdjustment(const QJsonObject& settings)
{
    const QJsonArray effects = settings.value(QLatin1String("clipEffects")).toArray();
    for (const QJsonValue& effect : effects) {
        if (effect.toObject().value(QLatin1String("resourceKind")) == QJsonValue(QStringLiteral("transition")))
            return true;
    }
    return false;
}

QImage adjustmentImage(const QImage& backdrop, const QJsonObject& settings, QSize canvasSize, RenderCaches& caches)
{
    if (!isTransitionAdjustment(settings))
        return gradeImage(backdrop, gradeLook(settings), caches);
    ClipTransform transform;
    transform.scaleX = settings.value(QLatin1String("scaleX")).toDouble(1);
    transform.scaleY = settings.value(QLatin1String("scaleY")).toDouble(1);
    transform.x = settings.value(QLatin1String("x")).toDouble(0);
    transform.y = settings.value(QLatin1String("y")).toDouble(0);
    transform.rotation = settings.value(QLatin1String("rotation")).toDouble(0);
    // Painted as an ordinary layer, so the layer painter does not grade it again.
    transform.visual = settings;
    transform.visual.remove(QLatin1String("gradeAdjustmentLayer"));

    QImage result(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (backdrop.isNull())
        return result;
    const QSize canvas = canvasSize.width() > 0 && canvasSize.height() > 0 ? canvasSize : backdrop.size();
    QPainter painter(&result);
    painter.scale(double(backdrop.width()) / canvas.width(), double(backdrop.height()) / canvas.height());
    const bool blending = settings.value(QLatin1String("blendEnabled")).toBool(true);
    painter.setOpacity(blending ? settings.value(QLatin1String("opacity")).toDouble(100) / 100.0 : 1.0);
    paintVisualLayer(&painter, backdrop, transform, canvas, canvas, nullptr, caches, false);
    return result;
}

} // namespace tesk

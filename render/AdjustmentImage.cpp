#include "render/AdjustmentImage.h"

#include "model/Project.h"
#include "render/ColorGrade.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QPainter>

namespace tesk {

bool isTransitionAdjustment(const QJsonObject& settings)
{
    for (const QJsonValue& effect : settings.value(QStringLiteral("clipEffects")).toArray()) {
        if (effect.toObject().value(QStringLiteral("resourceKind")).toString() == u"transition")
            return true;
    }
    return false;
}

QImage adjustmentImage(const QImage& backdrop, const QJsonObject& settings, QSize canvas)
{
    if (!isTransitionAdjustment(settings))
        return gradeImage(backdrop, settings);
    ClipTransform transform;
    transform.scaleX = settings.value(QStringLiteral("scaleX")).toDouble(1.0);
    transform.scaleY = settings.value(QStringLiteral("scaleY")).toDouble(1.0);
    transform.x = settings.value(QStringLiteral("x")).toDouble(0.0);
    transform.y = settings.value(QStringLiteral("y")).toDouble(0.0);
    transform.rotation = settings.value(QStringLiteral("rotation")).toDouble(0.0);
    // Painted as an ordinary layer, so it is not graded a second time.
    transform.visual = settings;
    transform.visual.remove(QStringLiteral("gradeAdjustmentLayer"));

    QImage result(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    if (backdrop.isNull())
        return result;
    const QSize space = canvas.width() > 0 && canvas.height() > 0 ? canvas : backdrop.size();
    QPainter painter(&result);
    painter.scale(double(backdrop.width()) / space.width(), double(backdrop.height()) / space.height());
    painter.setOpacity(settings.value(QStringLiteral("blendEnabled")).toBool(true)
            ? settings.value(QStringLiteral("opacity")).toDouble(100.0) / 100.0
            : 1.0);
    paintVisualLayer(&painter, backdrop, transform, space, space, nullptr, false);
    return result;
}

} // namespace tesk

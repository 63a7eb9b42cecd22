#include "render/ColorGrade.h"

#include "model/Project.h"
#include "render/ColorGradeCube.h"
#include "render/VisualEffects.h"

#include <QJsonArray>
#include <QPainter>

namespace tesk {

QImage gradeImage(const QImage& picture, const QJsonObject& settings)
{
    Q_UNUSED(settings);
    return picture;
}

bool readCube(const QString& path, QList<quint32>* preview, QString* error)
{
    grade::Cube cube;
    if (!grade::cubeFile(path, cube, error))
        return false;
    if (preview) {
        const auto channel = [](float value) -> quint32 {
            return value < 0 ? 0 : value > 1 ? 255 : quint32(value * 255);
        };
        preview->clear();
        preview->reserve(cube.values.size());
        for (const QVector3D& row : std::as_const(cube.values))
            preview->append(0xFF000000u | channel(row.x()) << 16 | channel(row.y()) << 8 | channel(row.z()));
    }
    return true;
}

bool isTransitionAdjustment(const QJsonObject& settings)
{
    const QJsonArray effects = settings.value(QLatin1String("clipEffects")).toArray();
    for (const QJsonValue& effect : effects) {
        if (effect.toObject().value(QLatin1String("resourceKind")) == QJsonValue(QStringLiteral("transition")))
            return true;
    }
    return false;
}

QImage adjustmentImage(const QImage& backdrop, const QJsonObject& settings, QSize canvasSize)
{
    if (!isTransitionAdjustment(settings))
        return gradeImage(backdrop, settings);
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
    paintVisualLayer(&painter, backdrop, transform, canvas, canvas, nullptr, false);
    return result;
}

} // namespace tesk

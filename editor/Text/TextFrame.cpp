#include "editor/Text/TextFrame.h"

#include "editor/Text/TextLists.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextLook.h"
#include "render/GraphicRenderer.h"

namespace tesk {

TextClip evaluatedTextClip(const TextClip& clip, qint64 time, double width, double height)
{
    TextClip shown = clip;
    shown.transform = evaluatedTransform(clip.transform, time, width, height);
    return shown;
}

QVariantMap textFrameMap(const TextClip& shown, const QString& image)
{
    const QJsonObject& visual = shown.transform.visual;
    const bool graphic = isGraphic(shown);
    const double opacity = textLayerOpacity(visual);
    const QSize raster = graphic ? graphicRasterSize(shown) : QSize(0, 0);
    return {
        {QStringLiteral("id"), shown.id},
        {QStringLiteral("graphic"), graphic},
        {QStringLiteral("graphicData"), shown.subtitle.value(QLatin1String("graphic")).toVariant()},
        {QStringLiteral("shapeWidth"), visual.value(QLatin1String("textShapeWidth")).toDouble(320.0)},
        {QStringLiteral("shapeHeight"), visual.value(QLatin1String("textShapeHeight")).toDouble(240.0)},
        {QStringLiteral("rasterWidth"), raster.width()},
        {QStringLiteral("rasterHeight"), raster.height()},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("start"), shown.startMs},
        {QStringLiteral("length"), shown.durationMs},
        {QStringLiteral("image"), image},
        {QStringLiteral("lane"), shown.lane},
        {QStringLiteral("text"), shown.text},
        {QStringLiteral("transform"), textTransformMap(shown.transform)},
    };
}

} // namespace tesk

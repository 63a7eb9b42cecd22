#include "render/GraphicRenderer.h"

#include "model/settings/GraphicStyle.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

QJsonObject graphicStyle(const TextClip& clip)
{
    QJsonObject style = graphicStyleDefaults();
    const QJsonObject& visual = clip.transform.visual;
    for (auto it = visual.constBegin(); it != visual.constEnd(); ++it) {
        if (graphicStyleProperty(it.key()))
            style.insert(it.key(), it.value());
    }
    return style;
}

// Rounds up to a whole number of pixels; values beyond any raster limit stay beyond it.
int ceilPixels(double value)
{
    return int(std::clamp(std::ceil(value), -1.0e8, 1.0e8));
}

// Room around the shape box for the outline and the shadow, in pixels.
int graphicPadding(const QJsonObject& style)
{
    const double stroke = style.value(QStringLiteral("textShapeStrokeEnabled")).toBool()
        ? 0.5 * style.value(QStringLiteral("textShapeStrokeSize")).toDouble() + 2
        : 2;
    if (style.value(QStringLiteral("textShapeShadowEnabled")).toBool())
        return std::max(2, ceilPixels(style.value(QStringLiteral("textShapeShadowDistance")).toDouble() + 24 + stroke));
    return std::max(2, ceilPixels(stroke));
}

} // namespace

QSize graphicRasterSize(const TextClip& clip)
{
    const QJsonObject style = graphicStyle(clip);
    const int margin = graphicPadding(style);
    return {2 * margin + ceilPixels(style.value(QStringLiteral("textShapeWidth")).toDouble()),
        2 * margin + ceilPixels(style.value(QStringLiteral("textShapeHeight")).toDouble())};
}

} // namespace tesk

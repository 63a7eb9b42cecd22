#include "model/settings/TextLook.h"

#include "model/Project.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"
#include "model/settings/TextStyle.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace tesk {

namespace {

// The document's value of `key`, else the family default's.
class StyleReader {
public:
    StyleReader(const QJsonObject& visual, QJsonObject defaults)
        : m_visual(visual)
        , m_defaults(std::move(defaults))
    {
    }

    QJsonValue value(QLatin1String key) const
    {
        const auto it = m_visual.constFind(key);
        return it != m_visual.constEnd() ? it.value() : m_defaults.value(key);
    }
    double number(const char* key) const { return value(QLatin1String(key)).toDouble(0); }
    bool flag(const char* key) const { return value(QLatin1String(key)).toBool(false); }
    QRgb colour(const char* key) const { return settings::colourValue(number(key)); }

private:
    const QJsonObject& m_visual;
    const QJsonObject m_defaults;
};

} // namespace

TextStyleLook textStyleLook(const QJsonObject& visual, double fontSize)
{
    QJsonObject defaults = textStyleDefaults();
    defaults.insert(QStringLiteral("textFontSize"), fontSize);
    const StyleReader r(visual, std::move(defaults));
    TextStyleLook look;
    look.fontSize = r.number("textFontSize");
    look.font = r.value(QLatin1String("textFont")).toString();
    look.bold = r.flag("textBold");
    look.italic = r.flag("textItalic");
    look.underline = r.flag("textUnderline");
    look.color = r.colour("textColor");
    look.spacing = r.number("textSpacing");
    look.lineSpacing = r.number("textLineSpacing");
    look.align = r.number("textAlign");
    look.blendEnabled = r.flag("textBlendEnabled");
    look.opacity = r.number("textOpacity");
    look.strokeEnabled = r.flag("textStrokeEnabled");
    look.strokeColor = r.colour("textStrokeColor");
    look.strokeOpacity = r.number("textStrokeOpacity");
    look.strokeSize = r.number("textStrokeSize");
    look.backgroundEnabled = r.flag("textBackgroundEnabled");
    look.backgroundColor = r.colour("textBackgroundColor");
    look.backgroundOpacity = r.number("textBackgroundOpacity");
    look.backgroundRadius = r.number("textBackgroundRadius");
    look.backgroundWidth = r.number("textBackgroundWidth");
    look.backgroundHeight = r.number("textBackgroundHeight");
    look.backgroundX = r.number("textBackgroundX");
    look.backgroundY = r.number("textBackgroundY");
    look.glowEnabled = r.flag("textGlowEnabled");
    look.glowMode = r.number("textGlowMode");
    look.glowColor = r.colour("textGlowColor");
    look.glowStrength = r.number("textGlowStrength");
    look.glowRange = r.number("textGlowRange");
    look.shadowEnabled = r.flag("textShadowEnabled");
    look.shadowColor = r.colour("textShadowColor");
    look.shadowOpacity = r.number("textShadowOpacity");
    look.shadowBlur = r.number("textShadowBlur");
    look.shadowDistance = r.number("textShadowDistance");
    look.shadowAngle = r.number("textShadowAngle");
    look.artStyle = r.number("textArtStyle");
    look.artColor = r.colour("textArtColor");
    look.bubbleType = r.number("textBubbleType");
    look.bubbleAccentColor = r.colour("textBubbleAccentColor");
    look.bubbleTail = r.number("textBubbleTail");
    look.bubbleOutline = r.number("textBubbleOutline");
    look.bendEnabled = r.flag("textBendEnabled");
    look.bendMode = r.number("textBendMode");
    look.bendAmount = r.number("textBendAmount");
    return look;
}

size_t qHash(const TextStyleLook& l, size_t seed)
{
    seed = qHashMulti(seed, l.fontSize, l.font, l.bold, l.italic, l.underline, l.color, l.spacing, l.lineSpacing,
        l.align, l.blendEnabled, l.opacity, l.strokeEnabled, l.strokeColor, l.strokeOpacity, l.strokeSize);
    seed = qHashMulti(seed, l.backgroundEnabled, l.backgroundColor, l.backgroundOpacity, l.backgroundRadius,
        l.backgroundWidth, l.backgroundHeight, l.backgroundX, l.backgroundY, l.glowEnabled, l.glowMode, l.glowColor,
        l.glowStrength, l.glowRange);
    return qHashMulti(seed, l.shadowEnabled, l.shadowColor, l.shadowOpacity, l.shadowBlur, l.shadowDistance,
        l.shadowAngle, l.artStyle, l.artColor, l.bubbleType, l.bubbleAccentColor, l.bubbleTail, l.bubbleOutline,
        l.bendEnabled, l.bendMode, l.bendAmount);
}

GraphicStyleLook graphicStyleLook(const QJsonObject& visual)
{
    const StyleReader r(visual, graphicStyleDefaults());
    GraphicStyleLook look;
    look.width = r.number("textShapeWidth");
    look.height = r.number("textShapeHeight");
    look.opacity = r.number("textShapeOpacity");
    look.fillEnabled = r.flag("textShapeFillEnabled");
    look.fillColor = r.colour("textShapeFillColor");
    look.fillOpacity = r.number("textShapeFillOpacity");
    look.strokeEnabled = r.flag("textShapeStrokeEnabled");
    look.strokeStyle = r.number("textShapeStrokeStyle");
    look.strokeColor = r.colour("textShapeStrokeColor");
    look.strokeSize = r.number("textShapeStrokeSize");
    look.strokeOpacity = r.number("textShapeStrokeOpacity");
    look.roundEnabled = r.flag("textShapeRoundEnabled");
    look.roundRadius = r.number("textShapeRoundRadius");
    look.shadowEnabled = r.flag("textShapeShadowEnabled");
    look.shadowColor = r.colour("textShapeShadowColor");
    look.shadowDistance = r.number("textShapeShadowDistance");
    look.shadowAngle = r.number("textShapeShadowAngle");
    look.shadowOpacity = r.number("textShapeShadowOpacity");
    return look;
}

size_t qHash(const GraphicStyleLook& l, size_t seed)
{
    seed = qHashMulti(seed, l.width, l.height, l.opacity, l.fillEnabled, l.fillColor, l.fillOpacity, l.strokeEnabled,
        l.strokeStyle, l.strokeColor);
    return qHashMulti(seed, l.strokeSize, l.strokeOpacity, l.roundEnabled, l.roundRadius, l.shadowEnabled,
        l.shadowColor, l.shadowDistance, l.shadowAngle, l.shadowOpacity);
}

GraphicShape graphicShape(const QJsonObject& graphic)
{
    GraphicShape shape;
    shape.kind = graphic.value(QLatin1String("kind")).toString();
    shape.stickerPath = graphic.value(QLatin1String("path")).toString();
    shape.animated = graphic.value(QLatin1String("animated")).toBool(false);
    for (const QJsonValue& point : graphic.value(QLatin1String("points")).toArray()) {
        const QJsonArray pair = point.toArray();
        shape.points.append(QPointF(pair.at(0).toDouble(0), pair.at(1).toDouble(0)));
    }
    return shape;
}

size_t qHash(const GraphicShape& shape, size_t seed)
{
    seed = qHashMulti(seed, shape.kind, shape.stickerPath, shape.animated);
    for (const QPointF& point : shape.points)
        seed = qHashMulti(seed, point.x(), point.y());
    return seed;
}

TextLook textLook(const TextClip& clip)
{
    TextLook look;
    look.graphic = isGraphic(clip);
    if (look.graphic) {
        look.graphicStyle = graphicStyleLook(clip.transform.visual);
        look.shape = graphicShape(clip.subtitle.value(QLatin1String("graphic")).toObject());
    } else {
        look.style = textStyleLook(clip.transform.visual, clip.fontSize);
    }
    look.opacity = textLayerOpacity(clip.transform.visual);
    return look;
}

double textLayerOpacity(const QJsonObject& visual)
{
    double opacity = visual.value(QLatin1String("textAnimationOpacity")).toDouble(1.0);
    if (visual.contains(QLatin1String("clipEffects")))
        opacity *= visual.value(QLatin1String("opacity")).toDouble(settings::kOpacityDefault) / 100.0;
    return opacity;
}

} // namespace tesk

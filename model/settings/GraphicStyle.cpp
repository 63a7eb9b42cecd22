#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"

#include "model/Project.h"

#include <QJsonArray>
#include <cmath>

namespace tesk {

namespace {

using settings::finiteNumber;

const QString groupPrefix = QStringLiteral("text:");

const QJsonObject& cachedGraphicDefaults()
{
    static const QJsonObject defaults = graphicStyleDefaults();
    return defaults;
}

bool validPoint(const QJsonValue& point)
{
    const QJsonArray coordinates = point.toArray();
    if (coordinates.size() != 2)
        return false;
    for (const QJsonValue& coordinate : coordinates) {
        if (!finiteNumber(coordinate))
            return false;
        const double v = coordinate.toDouble();
        if (v < 0 || v > 1)
            return false;
    }
    return true;
}

bool validCustomShape(const QJsonObject& graphic)
{
    const QJsonValue points = graphic.value(QStringLiteral("points"));
    if (!points.isArray())
        return false;
    const QJsonArray list = points.toArray();
    if (list.size() <= 2 || list.size() > 128)
        return false;
    for (const QJsonValue& point : list) {
        if (!validPoint(point))
            return false;
    }
    return true;
}

bool validStickerPath(const QJsonObject& graphic)
{
    const QString path = graphic.value(QStringLiteral("path")).toString();
    return !path.isEmpty() && path.size() <= 4096 && !path.contains(QChar(u'\0'));
}

} // namespace

bool isGraphic(const TextClip& clip)
{
    return clip.subtitle.value(QStringLiteral("graphic")).isObject();
}

bool validGraphic(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    static const QStringList kinds = {
        QStringLiteral("rectangle"),
        QStringLiteral("circle"),
        QStringLiteral("triangle"),
        QStringLiteral("diamond"),
        QStringLiteral("trapezoid"),
        QStringLiteral("line"),
        QStringLiteral("arrow"),
        QStringLiteral("custom"),
        QStringLiteral("sticker"),
    };
    const QJsonObject graphic = value.toObject();
    const QString kind = graphic.value(QStringLiteral("kind")).toString();
    if (!kinds.contains(kind))
        return false;
    if (kind == QLatin1String("custom"))
        return validCustomShape(graphic);
    if (kind == QLatin1String("sticker"))
        return validStickerPath(graphic);
    return true;
}

QJsonObject graphicStyleDefaults()
{
    return QJsonObject{
        {QStringLiteral("textShapeWidth"), 320},
        {QStringLiteral("textShapeHeight"), 240},
        {QStringLiteral("textShapeOpacity"), 100},
        {QStringLiteral("textShapeFillEnabled"), true},
        {QStringLiteral("textShapeFillColor"), 16777215},
        {QStringLiteral("textShapeFillOpacity"), 100},
        {QStringLiteral("textShapeStrokeEnabled"), false},
        {QStringLiteral("textShapeStrokeStyle"), 0},
        {QStringLiteral("textShapeStrokeColor"), 0},
        {QStringLiteral("textShapeStrokeSize"), 4},
        {QStringLiteral("textShapeStrokeOpacity"), 100},
        {QStringLiteral("textShapeRoundEnabled"), false},
        {QStringLiteral("textShapeRoundRadius"), 0},
        {QStringLiteral("textShapeShadowEnabled"), false},
        {QStringLiteral("textShapeShadowColor"), 0},
        {QStringLiteral("textShapeShadowDistance"), 12},
        {QStringLiteral("textShapeShadowAngle"), 45},
        {QStringLiteral("textShapeShadowOpacity"), 50},
    };
}

bool graphicStyleProperty(const QString& key)
{
    return cachedGraphicDefaults().contains(key);
}

bool validGraphicStyle(const QString& key, const QJsonValue& value)
{
    const QJsonObject& defaults = cachedGraphicDefaults();
    const auto found = defaults.constFind(key);
    if (found == defaults.constEnd())
        return false;
    if (found.value().isBool())
        return value.isBool();
    if (!finiteNumber(value))
        return false;
    const double v = value.toDouble();
    const bool integer = v == std::floor(v);
    if (key == QLatin1String("textShapeWidth") || key == QLatin1String("textShapeHeight"))
        return v >= 1 && v <= 8192;
    if (key.endsWith(QLatin1String("Color")))
        return integer && v >= 0 && v <= 16777215;
    if (key.endsWith(QLatin1String("Opacity")))
        return v >= 0 && v <= 100;
    if (key == QLatin1String("textShapeStrokeStyle"))
        return integer && v >= 0 && v <= 2;
    if (key.endsWith(QLatin1String("Angle")))
        return std::abs(v) <= 360;
    if (key == QLatin1String("textShapeShadowDistance"))
        return v >= 0 && v <= 2000;
    return v >= 0 && v <= 4096;
}

QStringList graphicStyleGroup(const QString& group)
{
    const QString name = group.startsWith(groupPrefix) ? group.mid(groupPrefix.size()) : group;
    if (name == QLatin1String("shapeBasic"))
        return {QStringLiteral("textShapeWidth"), QStringLiteral("textShapeHeight"), QStringLiteral("scaleX"),
            QStringLiteral("scaleY"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("rotation"),
            QStringLiteral("textShapeOpacity")};
    if (name == QLatin1String("shapeSize"))
        return {QStringLiteral("textShapeWidth"), QStringLiteral("textShapeHeight")};
    if (name == QLatin1String("shapeFill"))
        return {QStringLiteral("textShapeFillColor"), QStringLiteral("textShapeFillOpacity")};
    if (name == QLatin1String("shapeStroke"))
        return {QStringLiteral("textShapeStrokeColor"), QStringLiteral("textShapeStrokeSize"),
            QStringLiteral("textShapeStrokeOpacity")};
    if (name == QLatin1String("shapeRound"))
        return {QStringLiteral("textShapeRoundRadius")};
    if (name == QLatin1String("shapeShadow"))
        return {QStringLiteral("textShapeShadowColor"), QStringLiteral("textShapeShadowDistance"),
            QStringLiteral("textShapeShadowAngle"), QStringLiteral("textShapeShadowOpacity")};
    return {};
}

} // namespace tesk

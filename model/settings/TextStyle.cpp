#include "model/settings/TextStyle.h"

#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"

#include <QSet>
#include <cmath>

namespace tesk {

namespace {

const QString groupPrefix = QStringLiteral("text:");

const QJsonObject& cachedTextDefaults()
{
    static const QJsonObject defaults = textStyleDefaults();
    return defaults;
}

bool validTextFont(const QJsonValue& value)
{
    if (!value.isString())
        return false;
    const QString font = value.toString();
    return font.size() <= 256 && !font.contains(QChar(u'\n'));
}

bool validTextNumber(const QString& key, double v)
{
    const bool integer = settings::wholeNumber(v);
    if (key == QLatin1String("textFontSize"))
        return v >= 8 && v <= 400;
    if (key.endsWith(QLatin1String("Color")))
        return integer && v >= 0 && v <= 16777215;
    if (key.endsWith(QLatin1String("Opacity")))
        return v >= 0 && v <= 100;
    if (key == QLatin1String("textGlowStrength"))
        return v >= 0 && v <= 100;
    if (key == QLatin1String("textBubbleTail"))
        return v >= -100 && v <= 100;
    if (key == QLatin1String("textArtStyle"))
        return integer && v >= 0 && v <= 100;
    if (key == QLatin1String("textBubbleType"))
        return integer && ((v >= 0 && v <= 3) || (v >= 10 && v <= 109));
    if (key == QLatin1String("textAlign"))
        return integer && v >= 0 && v <= 3;
    if (key == QLatin1String("textGlowMode"))
        return v == 0 || v == 1;
    if (key == QLatin1String("textBendMode"))
        return integer && v >= 0 && v <= 2;
    if (key == QLatin1String("textBendAmount"))
        return std::abs(v) <= 100;
    if (key == QLatin1String("textSpacing"))
        return v >= -30 && v <= 100;
    if (key == QLatin1String("textLineSpacing"))
        return v >= -50 && v <= 200;
    if (key.endsWith(QLatin1String("Angle")))
        return std::abs(v) <= 360;
    if (key == QLatin1String("textBackgroundX") || key == QLatin1String("textBackgroundY"))
        return std::abs(v) <= 2000;
    if (key == QLatin1String("textBackgroundWidth") || key == QLatin1String("textBackgroundHeight"))
        return v >= 1 && v <= 400;
    if (key == QLatin1String("textGlowRange") || key == QLatin1String("textShadowBlur"))
        return v >= 0 && v <= 200;
    if (key == QLatin1String("textShadowDistance"))
        return v >= 0 && v <= 2000;
    return v >= 0 && v <= 400;
}

} // namespace

QJsonObject textStyleDefaults()
{
    return QJsonObject{
        {QStringLiteral("textFontSize"), 56},
        {QStringLiteral("textFont"), QString()},
        {QStringLiteral("textBold"), true},
        {QStringLiteral("textItalic"), false},
        {QStringLiteral("textUnderline"), false},
        {QStringLiteral("textColor"), 16777215},
        {QStringLiteral("textSpacing"), 0},
        {QStringLiteral("textLineSpacing"), 0},
        {QStringLiteral("textAlign"), 1},
        {QStringLiteral("textBlendEnabled"), true},
        {QStringLiteral("textOpacity"), 100},
        {QStringLiteral("textStrokeEnabled"), true},
        {QStringLiteral("textStrokeColor"), 0},
        {QStringLiteral("textStrokeOpacity"), 100},
        {QStringLiteral("textStrokeSize"), 2},
        {QStringLiteral("textBackgroundEnabled"), false},
        {QStringLiteral("textBackgroundColor"), 0},
        {QStringLiteral("textBackgroundOpacity"), 60},
        {QStringLiteral("textBackgroundRadius"), 8},
        {QStringLiteral("textBackgroundHeight"), 100},
        {QStringLiteral("textBackgroundWidth"), 100},
        {QStringLiteral("textBackgroundX"), 0},
        {QStringLiteral("textBackgroundY"), 0},
        {QStringLiteral("textGlowEnabled"), false},
        {QStringLiteral("textGlowMode"), 0},
        {QStringLiteral("textGlowColor"), 16777215},
        {QStringLiteral("textGlowStrength"), 50},
        {QStringLiteral("textGlowRange"), 15},
        {QStringLiteral("textShadowEnabled"), false},
        {QStringLiteral("textShadowColor"), 0},
        {QStringLiteral("textShadowOpacity"), 50},
        {QStringLiteral("textShadowBlur"), 12},
        {QStringLiteral("textShadowDistance"), 10},
        {QStringLiteral("textShadowAngle"), 45},
        {QStringLiteral("textArtStyle"), 0},
        {QStringLiteral("textArtColor"), 16777215},
        {QStringLiteral("textBubbleAccentColor"), 16777215},
        {QStringLiteral("textBubbleTail"), 0},
        {QStringLiteral("textBubbleOutline"), 100},
        {QStringLiteral("textBubbleType"), 0},
        {QStringLiteral("textBendEnabled"), false},
        {QStringLiteral("textBendMode"), 0},
        {QStringLiteral("textBendAmount"), 0},
    };
}

bool textStyleProperty(const QString& key)
{
    // Asked for every key of every shown text on each redraw: a hashed set, not the documents.
    static const QSet<QString> keys = [] {
        const QStringList names = textStyleDefaults().keys() + graphicStyleDefaults().keys();
        return QSet<QString>(names.cbegin(), names.cend());
    }();
    return keys.contains(key);
}

bool validTextStyleValue(const QString& key, const QJsonValue& value)
{
    if (graphicStyleProperty(key))
        return validGraphicStyle(key, value);
    const QJsonObject& defaults = cachedTextDefaults();
    const auto found = defaults.constFind(key);
    if (found == defaults.constEnd())
        return false;
    if (key == QLatin1String("textFont"))
        return validTextFont(value);
    if (found.value().isBool())
        return value.isBool();
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    return validTextNumber(key, value.toDouble());
}

QStringList textStyleGroup(const QString& group)
{
    const QStringList graphic = graphicStyleGroup(group);
    if (!graphic.isEmpty())
        return graphic;
    const QString name = group.startsWith(groupPrefix) ? group.mid(groupPrefix.size()) : group;
    if (name == QLatin1String("transform"))
        return {QStringLiteral("scaleX"), QStringLiteral("scaleY"), QStringLiteral("x"), QStringLiteral("y"),
            QStringLiteral("rotation")};
    if (name == QLatin1String("scale"))
        return {QStringLiteral("scaleX"), QStringLiteral("scaleY")};
    if (name == QLatin1String("position"))
        return {QStringLiteral("x"), QStringLiteral("y")};
    if (name == QLatin1String("blend"))
        return {QStringLiteral("textOpacity")};
    if (name == QLatin1String("stroke"))
        return {
            QStringLiteral("textStrokeColor"), QStringLiteral("textStrokeOpacity"), QStringLiteral("textStrokeSize")};
    if (name == QLatin1String("background"))
        return {QStringLiteral("textBackgroundColor"), QStringLiteral("textBackgroundOpacity"),
            QStringLiteral("textBackgroundRadius"), QStringLiteral("textBackgroundHeight"),
            QStringLiteral("textBackgroundWidth"), QStringLiteral("textBackgroundX"),
            QStringLiteral("textBackgroundY")};
    if (name == QLatin1String("glow"))
        return {QStringLiteral("textGlowColor"), QStringLiteral("textGlowStrength"), QStringLiteral("textGlowRange")};
    if (name == QLatin1String("shadow"))
        return {QStringLiteral("textShadowColor"), QStringLiteral("textShadowOpacity"),
            QStringLiteral("textShadowBlur"), QStringLiteral("textShadowDistance"), QStringLiteral("textShadowAngle")};
    if (name == QLatin1String("bend"))
        return {QStringLiteral("textBendAmount")};
    return {name};
}

bool textStyleChoiceKey(const QString& key)
{
    static const QSet<QString> choices = {
        QStringLiteral("textAlign"),
        QStringLiteral("textGlowMode"),
        QStringLiteral("textArtStyle"),
        QStringLiteral("textBubbleType"),
        QStringLiteral("textBendMode"),
        QStringLiteral("textShapeStrokeStyle"),
    };
    return choices.contains(key);
}

} // namespace tesk

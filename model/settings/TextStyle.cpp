/*
 * Answers what a text clip's style keys are, which values they may hold and which keys form a
 * group, drawing on two schema tables: one for text style, one for graphic style. Validation and
 * group lookup both ask the graphic family first and fall back to the text rules only when it does
 * not claim the name. Apart from one constant prefix the file keeps no state, so its functions can
 * be called in any order.
 */
#include "model/settings/TextStyle.h"

#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"

namespace tesk {

namespace {

const QString groupPrefix = QStringLiteral("text:");

} // namespace

QJsonObject textStyleDefaults()
{
    return settings::schemaDefaults(settings::textStyleSchema());
}

bool textStyleProperty(const QString& key)
{
    return settings::textStyleSchema().find(key) || settings::graphicStyleSchema().find(key);
}

bool validTextStyleValue(const QString& key, const QJsonValue& value)
{
    // A graphic key is judged by its own family and leaves here, so the text row and the extra
    // limits below never apply to it.
    if (graphicStyleProperty(key))
        return validGraphicStyle(key, value);
    const settings::SettingRow* row = settings::textStyleSchema().find(key);
    if (!row || !settings::validSettingValue(*row, value))
        return false;
    if (key == QLatin1String("textFont"))
        return !value.toString().contains(QChar(u'\n'));
    // The accepted types have a gap that low and high bounds cannot express: 3 and 10 pass this
    // test, while 4 to 9 are refused even when the row's check let them through.
    if (key == QLatin1String("textBubbleType")) {
        const double type = value.toDouble();
        return type <= 3 || type >= 10;
    }
    return true;
}

QStringList textStyleGroup(const QString& group)
{
    const QStringList graphic = graphicStyleGroup(group);
    if (!graphic.isEmpty())
        return graphic;
    // The prefix is optional, so "text:glow" and "glow" both become "glow". The graphic lookup
    // above received the name with its prefix still on.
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
    // The name goes back without its prefix: "text:textFont" yields "textFont".
    return {name};
}

bool textStyleChoiceKey(const QString& key)
{
    // The first table that holds the key decides, text before graphic; a key in neither is no
    // choice.
    for (const settings::SettingTable* table : {&settings::textStyleSchema(), &settings::graphicStyleSchema()}) {
        if (const settings::SettingRow* row = table->find(key))
            return row->type == settings::SettingType::Choice;
    }
    return false;
}

} // namespace tesk

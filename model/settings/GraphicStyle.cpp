/*
 * Checks graphic objects and their style values, and names the style keys of each inspector group.
 * A graphic is tested by its kind first, and only a custom shape or a sticker goes on to a test of
 * its own data. Style keys, defaults and value checks come from the graphic style schema, while
 * the groups are lists written out here.
 */
#include "model/settings/GraphicStyle.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/Schema.h"

#include "model/Project.h"

#include <QJsonArray>
#include <cmath>

namespace tesk {

namespace {

using settings::finiteNumber;

const QString groupPrefix = QStringLiteral("text:");

bool validPoint(const QJsonValue& point)
{
    // A value that is no array reads as an empty one, so the size test turns it away too.
    const QJsonArray coordinates = point.toArray();
    if (coordinates.size() != 2)
        return false;
    for (const QJsonValue& coordinate : coordinates) {
        if (!finiteNumber(coordinate))
            return false;
        const double v = coordinate.toDouble();
        // Both ends count as inside: [0, 1] passes, [0, 1.01] does not.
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
    // From 3 to 128 points pass.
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
    // A missing path, or one that is no string, reads as empty and fails here. A path with a NUL
    // character is refused because C string interfaces would cut it off there.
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
    // The other kinds need nothing beyond their name, and further keys of the object are not
    // looked at.
    return true;
}

QJsonObject graphicStyleDefaults()
{
    return settings::schemaDefaults(settings::graphicStyleSchema());
}

bool graphicStyleProperty(const QString& key)
{
    return settings::graphicStyleSchema().find(key) != nullptr;
}

bool validGraphicStyle(const QString& key, const QJsonValue& value)
{
    const settings::SettingRow* row = settings::graphicStyleSchema().find(key);
    // A key the schema does not know is invalid whatever its value.
    return row && settings::validSettingValue(*row, value);
}

QStringList graphicStyleGroup(const QString& group)
{
    const QString name = group.startsWith(groupPrefix) ? group.mid(groupPrefix.size()) : group;
    // This group reaches beyond the shape's own keys to the placement keys, such as "scaleX" and
    // "rotation".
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

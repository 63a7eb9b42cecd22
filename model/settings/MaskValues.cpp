/*
 * Gathers the flat "mask:<id>:<name>" and "gradeMask:<id>:<name>" settings into one typed record
 * for each shape. maskShapeParameters takes the ids from a shape list and has maskShapeValues look
 * up each one, with the matte's defaults for absent keys.
 */
#include "model/settings/MaskValues.h"

#include "model/settings/JsonChecks.h"
#include "model/settings/Matte.h"

#include <QJsonValue>

namespace tesk {

MaskShapeValues maskShapeValues(const QJsonObject& settings, const QString& id, MaskFamily family)
{
    const QString prefix = (family == MaskFamily::Grade ? QStringLiteral("gradeMask:") : QStringLiteral("mask:")) + id
        + QLatin1Char(':');
    // Defaults are the matte's for both families, so they are looked up under the matte's key.
    const QString defaultPrefix = QStringLiteral("mask:") + id + QLatin1Char(':');
    // For the grade's shape "a", size is read from "gradeMask:a:size" and, when absent, from the
    // default of "mask:a:size", since maskParameterDefault knows no "gradeMask:" keys. An id it
    // refuses, such as an empty one, has no default and reads as 0.
    const auto value = [&](QLatin1String name) {
        const QJsonValue stored = settings.value(prefix + name);
        return stored.isUndefined() ? maskParameterDefault(defaultPrefix + name) : stored;
    };
    const auto real = [&](const char* name) { return value(QLatin1String(name)).toDouble(); };
    MaskShapeValues v;
    v.size = real("size");
    v.x = real("x");
    v.y = real("y");
    v.angle = real("angle");
    v.radius = real("radius");
    v.feather = real("feather");
    v.expand = real("expand");
    v.fontSize = real("fontSize");
    v.letterSpacing = real("letterSpacing");
    v.lineSpacing = real("lineSpacing");
    v.style = settings::truncatedInt(real("style"));
    v.align = settings::truncatedInt(real("align"));
    v.text = value(QLatin1String("text")).toString();
    v.font = value(QLatin1String("font")).toString();
    return v;
}

MaskShapeParameters maskShapeParameters(const QJsonObject& settings, const QJsonArray& shapes, MaskFamily family)
{
    MaskShapeParameters result;
    for (const QJsonValue& shape : shapes) {
        const QString id = shape.toObject().value(QLatin1String("id")).toString();
        // Parameters depend on the id alone, so a repeated id would only build the same values
        // again.
        if (!result.contains(id))
            result.insert(id, maskShapeValues(settings, id, family));
    }
    return result;
}

} // namespace tesk

#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tesk {

// Whose shapes a list holds: the clip's matte keeps each shape's parameters under
// "mask:<id>:<name>", the colour grade's own mask under "gradeMask:<id>:<name>"; both take the
// matte's defaults.
enum class MaskFamily { Matte, Grade };

// One mask shape's placement and look (size, x, y, angle, radius, feather, expand, and text,
// font, fontSize, style, letterSpacing, lineSpacing, align for text), read once per change from
// the settings beside the shape list; a missing key takes its default, a value of another type
// reads as 0 (or empty text). Choices (style, align) round toward zero.
struct MaskShapeValues {
    double size = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
    double radius = 0;
    double feather = 0;
    double expand = 0;
    double fontSize = 0;
    double letterSpacing = 0;
    double lineSpacing = 0;
    int style = 0;
    int align = 0;
    QString text;
    QString font;

    bool operator==(const MaskShapeValues&) const = default;
};

// The values of each shape of a list, by shape id.
using MaskShapeParameters = QHash<QString, MaskShapeValues>;

// The values of the shape `id` in `settings`.
MaskShapeValues maskShapeValues(const QJsonObject& settings, const QString& id, MaskFamily family);

// The values of every shape of `shapes` (records with an "id") in `settings`.
MaskShapeParameters maskShapeParameters(const QJsonObject& settings, const QJsonArray& shapes, MaskFamily family);

} // namespace tesk

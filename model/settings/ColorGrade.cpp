/*
 * Decides which colour-grade keys exist, what values they take and how they are grouped. Ordinary
 * keys are looked up in the grade schema and its defaults. Keys that start with "gradeMask" are
 * renamed to their matte form and handed to the matte functions, so both kinds of mask share one
 * set of value rules. Array values are checked here, by rules chosen from the key.
 */
#include "model/settings/ColorGrade.h"
#include "model/settings/JsonChecks.h"

#include "model/settings/Matte.h"
#include "model/settings/Schema.h"

#include <QJsonArray>

#include <cmath>

namespace tesk {

namespace {

using settings::finiteNumber;

// Built on the first call and shared from then on, so key lookups in this file copy nothing.
const QJsonObject& defaults()
{
    static const QJsonObject d = settings::schemaDefaults(settings::gradeSchema());
    return d;
}

// "gradeMaskShapes" -> "maskShapes", "gradeMask:<id>:<p>" -> "mask:<id>:<p>".
QString matteForm(const QString& key)
{
    // Drops the five letters of "grade".
    QString rest = key.mid(5);
    // A key of five letters or fewer leaves an empty string, which has no first character to
    // change.
    if (!rest.isEmpty()) {
        rest[0] = rest.at(0).toLower();
    }
    return rest;
}

// Both bounds are allowed values. An empty array passes, so the callers check the length
// themselves.
bool numbersIn(const QJsonArray& array, double low, double high)
{
    for (const QJsonValue& element : array) {
        if (!finiteNumber(element) || element.toDouble() < low || element.toDouble() > high) {
            return false;
        }
    }
    return true;
}

// A curve has 2 to 64 [x, y] points within 0…1, with x strictly rising from 0 to 1. [[0, 0], [0.5,
// 0.7], [1, 1]] passes; a second point at x = 0 would not.
bool validCurve(const QJsonArray& points)
{
    if (points.size() < 2 || points.size() > 64) {
        return false;
    }
    // Lies below the smallest x, so a first point at 0 counts as rising.
    double previous = -1;
    for (const QJsonValue& element : points) {
        const QJsonArray point = element.toArray();
        if (point.size() != 2) {
            return false;
        }
        // The fallback of -1 puts a coordinate that is no number out of range.
        const double x = point.at(0).toDouble(-1);
        const double y = point.at(1).toDouble(-1);
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || x > 1 || x <= previous || y < 0 || y > 1) {
            return false;
        }
        previous = x;
    }
    // The end points have to be exactly 0 and 1, so that the curve covers the whole range.
    return points.first().toArray().at(0).toDouble() == 0 && points.last().toArray().at(0).toDouble() == 1;
}

bool validGradeArray(const QString& key, const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    if (key == QLatin1String("gradeBeatHits")) {
        // Only the length and the lower bound limit these values; an empty list is valid.
        return array.size() <= 160 && numbersIn(array, 0, HUGE_VAL);
    }
    if (key == QLatin1String("gradeHslColors")) {
        // Angles in degrees, one for each colour range. gradeLook pairs them by position with the
        // "gradeHsl<i>" sliders.
        return array.size() >= 8 && array.size() <= 24 && numbersIn(array, 0, 360);
    }
    if (key == QLatin1String("gradeCloneMean") || key == QLatin1String("gradeCloneStd")) {
        return array.size() == 3 && numbersIn(array, 0, 1);
    }
    // Any other structured key is taken to be a curve, so a new kind of array needs its own case
    // above.
    return validCurve(array);
}

// Tells choices stored as numbers from sliders by the end of the key, so that colorGroup can leave
// them out.
bool endsInChoice(const QString& key)
{
    return key.endsWith(QLatin1String("Scene")) || key.endsWith(QLatin1String("Preset"))
        || key.endsWith(QLatin1String("Mode"));
}

} // namespace

QJsonObject colorDefaults()
{
    return defaults();
}

QString colorSection(const QString& key)
{
    // The schema wins; the prefix decides only for keys it does not list, such as the parameters
    // of a mask shape.
    if (const settings::SettingRow* row = settings::gradeSchema().find(key)) {
        return row->section;
    }
    return key.startsWith(QLatin1String("gradeMask")) ? QStringLiteral("Mask") : QStringLiteral("Adjust");
}

bool colorProperty(const QString& key)
{
    if (defaults().contains(key)) {
        return true;
    }
    // The colon limits this test to shape parameters; a plain mask key counts only when the
    // defaults hold it.
    return key.startsWith(QLatin1String("gradeMask:")) && matteProperty(matteForm(key));
}

bool validColorValue(const QString& key, const QJsonValue& value)
{
    if (key.startsWith(QLatin1String("gradeMask"))) {
        // validMatteValue refuses names that are no matte key, such as a misspelt grade mask key.
        return validMatteValue(matteForm(key), value);
    }
    const settings::SettingRow* row = settings::gradeSchema().find(key);
    if (!row) {
        return false;
    }
    // The schema row cannot tell one array from another, so these go by key.
    if (row->type == settings::SettingType::Structure) {
        return validGradeArray(key, value);
    }
    return settings::validSettingValue(*row, value);
}

QStringList colorGroup(const QString& group)
{
    if (group.startsWith(QLatin1String("gradeMask:"))) {
        return {group};
    }
    // The default's type decides, so a switch, text or array key forms no group of its own.
    if (colorProperty(group) && defaults().value(group).isDouble()) {
        return {group};
    }
    QStringList keys;
    if (!group.startsWith(QLatin1String("grade:"))) {
        return keys;
    }
    // "grade:Beat" leaves "Beat"; an unknown section matches no row and gives an empty list.
    const QString section = group.mid(6);
    for (const settings::SettingRow& row : settings::gradeSchema()) {
        if (row.fallback.isDouble() && !endsInChoice(row.key) && row.section == section) {
            keys.append(row.key);
        }
    }
    // Listed in key order, as callers have always received them.
    keys.sort();
    return keys;
}

QJsonObject colorMaskSettings(const QJsonObject& visual)
{
    QJsonObject mask;
    for (auto it = visual.begin(); it != visual.end(); ++it) {
        if (it.key().startsWith(QLatin1String("gradeMask"))) {
            mask.insert(matteForm(it.key()), it.value());
        }
    }
    return mask;
}

// The array references fix the length at three, the length validGradeArray asks for.
QJsonObject referenceMatchSettings(const double (&mean)[3], const double (&deviation)[3])
{
    QJsonArray means;
    QJsonArray deviations;
    for (int k = 0; k < 3; ++k) {
        means.append(mean[k]);
        deviations.append(deviation[k]);
    }
    return QJsonObject{{QStringLiteral("gradeCloneMean"), means}, {QStringLiteral("gradeCloneStd"), deviations},
        {QStringLiteral("gradeCloneReady"), true}};
}

bool colorChoiceKey(const QString& key)
{
    if (key.startsWith(QLatin1String("gradeMask"))) {
        return colorProperty(key) && matteChoiceKey(matteForm(key));
    }
    const settings::SettingRow* row = settings::gradeSchema().find(key);
    return row && row->type == settings::SettingType::Choice;
}

} // namespace tesk

#include "model/settings/ColorGrade.h"
#include "model/settings/JsonChecks.h"

#include "model/settings/Matte.h"

#include <QJsonArray>

#include <cmath>

namespace tesk {

namespace {

using settings::finiteNumber;
using settings::integerIn;

QJsonArray curve(double y0, double y1)
{
    return QJsonArray{QJsonArray{0, y0}, QJsonArray{1, y1}};
}

QJsonObject buildDefaults()
{
    QJsonObject d;
    d.insert(QStringLiteral("gradeAdjustmentLayer"), false);
    d.insert(QStringLiteral("gradeFilterLayer"), false);

    // The grade's own mask mirrors the clip mask settings.
    const QJsonObject matte = matteDefaults();
    for (auto it = matte.begin(); it != matte.end(); ++it) {
        const QString& key = it.key();
        if (key.startsWith(QLatin1String("mask"))) {
            d.insert(QStringLiteral("grade") + key.at(0).toUpper() + key.mid(1), it.value());
        }
    }

    for (const char* section : {"Smart", "Clone", "Correct", "Lut", "Adjust", "Hsl", "Rgb", "HueCurves", "Wheels"}) {
        d.insert(QStringLiteral("grade") + QLatin1String(section) + QStringLiteral("Enabled"), false);
    }

    d.insert(QStringLiteral("gradeBeatEnabled"), false);
    d.insert(QStringLiteral("gradeBeatStyle"), 0);
    d.insert(QStringLiteral("gradeBeatStrength"), 50);
    d.insert(QStringLiteral("gradeBeatHits"), QJsonArray());
    d.insert(QStringLiteral("gradeBeatPulse"), 0);
    d.insert(QStringLiteral("gradeBeatClock"), 0);

    d.insert(QStringLiteral("gradeSmartScene"), 0);
    d.insert(QStringLiteral("gradeSmartAmount"), 50);

    d.insert(QStringLiteral("gradeClonePreset"), 0);
    d.insert(QStringLiteral("gradeCloneAmount"), 100);
    d.insert(QStringLiteral("gradeCloneMean"), QJsonArray{0.5, 0.5, 0.5});
    d.insert(QStringLiteral("gradeCloneStd"), QJsonArray{0.2, 0.2, 0.2});
    d.insert(QStringLiteral("gradeCloneReady"), false);

    d.insert(QStringLiteral("gradeCorrectAmount"), 100);

    d.insert(QStringLiteral("gradeLutPath"), QString());
    d.insert(QStringLiteral("gradeLutAmount"), 100);
    d.insert(QStringLiteral("gradeLutSkin"), 0);

    d.insert(QStringLiteral("gradeLookMode"), 0);
    for (const char* name : {"Temperature", "Tint", "Saturation", "Vibrance", "Brightness", "Contrast", "Highlights",
             "Shadows", "Whites", "Blacks", "Brilliance", "Sharpen", "Clarity", "Grain", "Fade", "Vignette"}) {
        d.insert(QStringLiteral("grade") + QLatin1String(name), 0);
    }

    d.insert(QStringLiteral("gradeHslColors"), QJsonArray{0, 30, 60, 120, 180, 240, 275, 320});
    for (int slot = 0; slot < 24; ++slot) {
        for (const char* channel : {"Hue", "Sat", "Light"}) {
            d.insert(QStringLiteral("gradeHsl") + QString::number(slot) + QLatin1String(channel), 0);
        }
    }

    for (const char* channel : {"Master", "Red", "Green", "Blue"}) {
        d.insert(QStringLiteral("gradeCurve") + QLatin1String(channel), curve(0, 1));
    }
    for (int index = 0; index < 6; ++index) {
        d.insert(QStringLiteral("gradeHueCurve") + QString::number(index), curve(0.5, 0.5));
    }

    d.insert(QStringLiteral("gradeWheelMode"), 0);
    d.insert(QStringLiteral("gradeWheelAmount"), 100);
    for (const char* wheel : {"Lift", "Gamma", "Gain", "Offset"}) {
        for (const char* channel : {"R", "G", "B"}) {
            d.insert(QStringLiteral("grade") + QLatin1String(wheel) + QLatin1String(channel), 0);
        }
    }
    return d;
}

const QJsonObject& defaults()
{
    static const QJsonObject d = buildDefaults();
    return d;
}

// "gradeMaskShapes" -> "maskShapes", "gradeMask:<id>:<p>" -> "mask:<id>:<p>".
QString matteForm(const QString& key)
{
    QString rest = key.mid(5);
    if (!rest.isEmpty()) {
        rest[0] = rest.at(0).toLower();
    }
    return rest;
}

bool validGradeNumber(const QString& key, double v)
{
    if (key == QLatin1String("gradeLookMode")) {
        return integerIn(v, 0, 6);
    }
    if (key == QLatin1String("gradeBeatClock")) {
        return v >= 0 && v <= 9007199254740991.0;
    }
    if (key == QLatin1String("gradeBeatStyle")) {
        return integerIn(v, 0, 5);
    }
    if (key.endsWith(QLatin1String("Scene")) || key.endsWith(QLatin1String("Mode"))) {
        return v == 0 || v == 1;
    }
    if (key.endsWith(QLatin1String("Preset"))) {
        return integerIn(v, 0, 4);
    }
    return v >= -100 && v <= 100;
}

bool numbersIn(const QJsonArray& array, double low, double high)
{
    for (const QJsonValue& element : array) {
        if (!finiteNumber(element) || element.toDouble() < low || element.toDouble() > high) {
            return false;
        }
    }
    return true;
}

bool validCurve(const QJsonArray& points)
{
    if (points.size() < 2 || points.size() > 64) {
        return false;
    }
    double previous = -1;
    for (const QJsonValue& element : points) {
        const QJsonArray point = element.toArray();
        if (point.size() != 2) {
            return false;
        }
        const double x = point.at(0).toDouble(-1);
        const double y = point.at(1).toDouble(-1);
        if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || x > 1 || x <= previous || y < 0 || y > 1) {
            return false;
        }
        previous = x;
    }
    return points.first().toArray().at(0).toDouble() == 0 && points.last().toArray().at(0).toDouble() == 1;
}

bool validGradeArray(const QString& key, const QJsonValue& value)
{
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    if (key == QLatin1String("gradeBeatHits")) {
        return array.size() <= 160 && numbersIn(array, 0, HUGE_VAL);
    }
    if (key == QLatin1String("gradeHslColors")) {
        return array.size() >= 8 && array.size() <= 24 && numbersIn(array, 0, 360);
    }
    if (key == QLatin1String("gradeCloneMean") || key == QLatin1String("gradeCloneStd")) {
        return array.size() == 3 && numbersIn(array, 0, 1);
    }
    return validCurve(array);
}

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
    if (key == QLatin1String("gradeAdjustmentLayer") || key == QLatin1String("gradeFilterLayer")) {
        return QStringLiteral("Identity");
    }
    if (key.startsWith(QLatin1String("gradeMask"))) {
        return QStringLiteral("Mask");
    }
    if (key.startsWith(QLatin1String("gradeBeat"))) {
        return QStringLiteral("Beat");
    }
    for (const char* name : {"Smart", "Clone", "Correct", "Lut", "Hsl", "Wheels", "Rgb", "HueCurves"}) {
        if (key.startsWith(QStringLiteral("grade") + QLatin1String(name))) {
            return QLatin1String(name);
        }
    }
    if (key.startsWith(QLatin1String("gradeCurve"))) {
        return QStringLiteral("Rgb");
    }
    if (key.startsWith(QLatin1String("gradeHueCurve"))) {
        return QStringLiteral("HueCurves");
    }
    for (const char* name : {"Lift", "Gamma", "Gain", "Offset", "Wheel"}) {
        if (key.startsWith(QStringLiteral("grade") + QLatin1String(name))) {
            return QStringLiteral("Wheels");
        }
    }
    return QStringLiteral("Adjust");
}

bool colorProperty(const QString& key)
{
    if (defaults().contains(key)) {
        return true;
    }
    return key.startsWith(QLatin1String("gradeMask:")) && matteProperty(matteForm(key));
}

bool validColorValue(const QString& key, const QJsonValue& value)
{
    if (key.startsWith(QLatin1String("gradeMask"))) {
        // validMatteValue refuses names that are no matte key, such as a misspelt grade mask key.
        return validMatteValue(matteForm(key), value);
    }
    const auto found = defaults().constFind(key);
    if (found == defaults().constEnd()) {
        return false;
    }
    const QJsonValue fallback = found.value();
    if (fallback.isBool()) {
        return value.isBool();
    }
    if (fallback.isString()) {
        return value.isString() && value.toString().size() <= 4095;
    }
    if (fallback.isDouble()) {
        return finiteNumber(value) && validGradeNumber(key, value.toDouble());
    }
    return validGradeArray(key, value);
}

QStringList colorGroup(const QString& group)
{
    if (group.startsWith(QLatin1String("gradeMask:"))) {
        return {group};
    }
    if (colorProperty(group) && defaults().value(group).isDouble()) {
        return {group};
    }
    QStringList keys;
    if (!group.startsWith(QLatin1String("grade:"))) {
        return keys;
    }
    const QString section = group.mid(6);
    const QJsonObject& d = defaults();
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it.value().isDouble() && !endsInChoice(it.key()) && colorSection(it.key()) == section) {
            keys.append(it.key());
        }
    }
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

bool colorChoiceKey(const QString& key)
{
    if (key.startsWith(QLatin1String("gradeMask"))) {
        return colorProperty(key) && matteChoiceKey(matteForm(key));
    }
    return key == QLatin1String("gradeBeatStyle") || key == QLatin1String("gradeClonePreset")
        || key == QLatin1String("gradeSmartScene") || key == QLatin1String("gradeLookMode")
        || key == QLatin1String("gradeWheelMode");
}

} // namespace tesk

/*
 * Turns the flat grade settings into a typed GradeLook. It first checks whether any section is
 * switched on and stops there if none is. Otherwise it lays the settings over the defaults and
 * reads section after section from the result, with percentages turned into fractions. The mask is
 * the exception and is read from the settings as they were passed in.
 */
#include "model/settings/GradeLook.h"

#include "model/settings/ColorGrade.h"

namespace tesk {

namespace {

// Only a true boolean counts as on; the number 1 does not.
bool flag(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

// 150 becomes 1.5 and a negative value keeps its sign; nothing is clamped. This overload serves
// keys put together at run time, the next one literal keys.
float percent(const QJsonObject& object, const QString& key)
{
    return float(object.value(key).toDouble(0) / 100.0);
}

float percent(const QJsonObject& object, QLatin1String key)
{
    return float(object.value(key).toDouble(0) / 100.0);
}

// toInt() gives the fallback for a number that is not whole, so 2.5 reads as 0.
int integer(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toInt(0);
}

// The grade defaults overlaid by every colour property of the document.
QJsonObject merged(const QJsonObject& settings)
{
    // Starting from the defaults gives a missing key its schema default instead of the 0 the
    // readers above fall back to.
    QJsonObject merged = colorDefaults();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = it.key();
        if (key.startsWith(QLatin1String("grade")) && colorProperty(key))
            merged.insert(key, it.value());
    }
    return merged;
}

// Looks at the settings as given, before the defaults are merged in, so a default alone never
// turns the look on. The mask's switch counts like that of any other section.
bool anySwitchOn(const QJsonObject& settings)
{
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (!it.value().isBool() || !it.value().toBool())
            continue;
        const QString key = it.key();
        if (key.startsWith(QLatin1String("grade")) && key.endsWith(QLatin1String("Enabled")))
            return true;
    }
    return false;
}

} // namespace

// Keeps the order of the points. A missing coordinate reads as 0, and an empty array gives an
// empty curve.
GradeCurve gradeCurve(const QJsonArray& points)
{
    GradeCurve list;
    list.reserve(points.size());
    for (const QJsonValue& point : points) {
        const QJsonArray pair = point.toArray();
        list.append({pair.at(0).toDouble(0), pair.at(1).toDouble(0)});
    }
    return list;
}

GradeLook gradeLook(const QJsonObject& settings)
{
    GradeLook g;
    g.enabled = anySwitchOn(settings);
    // Everything else keeps the initial values of GradeLook, and the merge is saved.
    if (!g.enabled)
        return g;
    const QJsonObject s = merged(settings);

    g.beat = flag(s, QLatin1String("gradeBeatEnabled"));
    g.beatStyle = integer(s, QLatin1String("gradeBeatStyle"));
    g.beatPulse = percent(s, QLatin1String("gradeBeatPulse"));
    g.beatStrength = percent(s, QLatin1String("gradeBeatStrength"));
    // Multiplied as doubles and narrowed once: a pulse of 80 at strength 50 gives 0.4.
    g.beatAmount = float(s.value(QLatin1String("gradeBeatPulse")).toDouble(0) / 100.0
        * s.value(QLatin1String("gradeBeatStrength")).toDouble(50) / 100.0);

    g.smart = flag(s, QLatin1String("gradeSmartEnabled"));
    g.smartScene = integer(s, QLatin1String("gradeSmartScene"));
    g.smartAmount = percent(s, QLatin1String("gradeSmartAmount"));

    g.clone = flag(s, QLatin1String("gradeCloneEnabled"));
    g.clonePreset = integer(s, QLatin1String("gradeClonePreset"));
    g.cloneReady = flag(s, QLatin1String("gradeCloneReady"));
    g.cloneAmount = percent(s, QLatin1String("gradeCloneAmount"));
    const QJsonArray referenceMean = s.value(QLatin1String("gradeCloneMean")).toArray();
    const QJsonArray referenceDeviation = s.value(QLatin1String("gradeCloneStd")).toArray();
    for (int k = 0; k < 3; ++k) {
        // Reading past the end of a JSON array gives an undefined value, so a short array fills up
        // with 0.
        g.cloneMean[k] = float(referenceMean.at(k).toDouble(0));
        g.cloneDeviation[k] = float(referenceDeviation.at(k).toDouble(0));
    }

    g.correct = flag(s, QLatin1String("gradeCorrectEnabled"));
    g.correctAmount = percent(s, QLatin1String("gradeCorrectAmount"));

    g.lut = flag(s, QLatin1String("gradeLutEnabled"));
    g.lutPath = s.value(QLatin1String("gradeLutPath")).toString();
    g.lutSkin = percent(s, QLatin1String("gradeLutSkin"));
    g.lutAmount = percent(s, QLatin1String("gradeLutAmount"));

    g.adjust = flag(s, QLatin1String("gradeAdjustEnabled"));
    g.lookMode = integer(s, QLatin1String("gradeLookMode"));
    g.temperature = percent(s, QLatin1String("gradeTemperature"));
    g.tint = percent(s, QLatin1String("gradeTint"));
    g.saturation = percent(s, QLatin1String("gradeSaturation"));
    g.vibrance = percent(s, QLatin1String("gradeVibrance"));
    g.brightness = percent(s, QLatin1String("gradeBrightness"));
    g.contrast = percent(s, QLatin1String("gradeContrast"));
    g.highlights = percent(s, QLatin1String("gradeHighlights"));
    g.shadows = percent(s, QLatin1String("gradeShadows"));
    g.whites = percent(s, QLatin1String("gradeWhites"));
    g.blacks = percent(s, QLatin1String("gradeBlacks"));
    g.brilliance = percent(s, QLatin1String("gradeBrilliance"));
    g.fade = percent(s, QLatin1String("gradeFade"));
    // With the section off these three keep their initial values, while the sliders above are read
    // either way.
    if (g.adjust) {
        g.grain = percent(s, QLatin1String("gradeGrain"));
        g.vignette = percent(s, QLatin1String("gradeVignette"));
        // The mean of two sliders as a fraction: sharpen 60 and clarity 20 give 80 / 200 = 0.4.
        g.sharpen = float(
            (s.value(QLatin1String("gradeSharpen")).toDouble(0) + s.value(QLatin1String("gradeClarity")).toDouble(0))
            / 200.0);
    }

    g.hsl = flag(s, QLatin1String("gradeHslEnabled"));
    if (g.hsl) {
        const QJsonArray centres = s.value(QLatin1String("gradeHslColors")).toArray();
        // The position of a centre picks its sliders: the third one reads "gradeHsl2Hue",
        // "gradeHsl2Sat" and "gradeHsl2Light". Reordering the centres therefore gives them other
        // sliders.
        for (qsizetype i = 0; i < centres.size(); ++i) {
            const QString prefix = QStringLiteral("gradeHsl") + QString::number(i);
            // Degrees become a fraction of the colour circle, so 180 gives 0.5.
            g.hslRanges.append({float(centres.at(i).toDouble(0) / 360.0), percent(s, prefix + QLatin1String("Hue")),
                percent(s, prefix + QLatin1String("Sat")), percent(s, prefix + QLatin1String("Light"))});
        }
    }
    g.hueCurves = flag(s, QLatin1String("gradeHueCurvesEnabled"));
    // Curves are parsed only while their section is on; otherwise they stay as GradeLook starts
    // them.
    if (g.hueCurves) {
        for (int i = 0; i < 6; ++i)
            g.hueCurve[i] = gradeCurve(s.value(QStringLiteral("gradeHueCurve") + QString::number(i)).toArray());
    }

    g.rgb = flag(s, QLatin1String("gradeRgbEnabled"));
    if (g.rgb) {
        g.masterCurve = gradeCurve(s.value(QLatin1String("gradeCurveMaster")).toArray());
        // The order sets the index: 0 is red, 1 green and 2 blue, as for the wheels below.
        const char* const channels[3] = {"gradeCurveRed", "gradeCurveGreen", "gradeCurveBlue"};
        for (int k = 0; k < 3; ++k)
            g.channelCurve[k] = gradeCurve(s.value(QLatin1String(channels[k])).toArray());
    }

    g.wheels = flag(s, QLatin1String("gradeWheelsEnabled"));
    g.wheelAmount = percent(s, QLatin1String("gradeWheelAmount"));
    // Mode 1 gives 4; every other value, including one that is missing or not whole, gives 2.
    g.wheelPower = integer(s, QLatin1String("gradeWheelMode")) == 1 ? 4.0f : 2.0f;
    const char* const channels[3] = {"R", "G", "B"};
    for (int k = 0; k < 3; ++k) {
        const QString channel = QLatin1String(channels[k]);
        // The key is joined from both parts, such as "gradeLiftR" for the first channel.
        g.lift[k] = percent(s, QLatin1String("gradeLift") + channel);
        g.gamma[k] = percent(s, QLatin1String("gradeGamma") + channel);
        g.gain[k] = percent(s, QLatin1String("gradeGain") + channel);
        g.offset[k] = percent(s, QLatin1String("gradeOffset") + channel);
    }

    // Read from the original settings, not the merged ones, so a missing switch means off whatever
    // the defaults say.
    g.mask = flag(settings, QLatin1String("gradeMaskEnabled"));
    if (g.mask) {
        // Has to be set before the next line, which looks up the parameters of these shapes.
        g.maskShapes = settings.value(QLatin1String("gradeMaskShapes")).toArray();
        g.maskValues = maskShapeParameters(settings, g.maskShapes, MaskFamily::Grade);
    }
    return g;
}

} // namespace tesk

/*
 * Pins down the rules for colour grade settings, which are flat keys beginning with "grade". The
 * tests go from the default table to the section of a key, the values it accepts, the groups of
 * keys and the choice keys. Mask keys are a special case: they mirror the clip mask keys of the
 * matte settings, under a changed prefix, and follow the same value rules. A key is therefore
 * handled in several places at once, and adding or renaming one can affect the count, the section,
 * the validation and the group lists checked here.
 */
#include "model/settings/ColorGrade.h"
#include "model/settings/Matte.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <limits>

using namespace tesk;

namespace {

// Wrapping the text in brackets gives the document an array as its root, so a bare number can be
// parsed as well as an object. On a syntax error the expectation fails, and the result is an
// undefined value, because the array is empty.
QJsonValue json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.array().at(0);
}

QJsonArray repeated(int count, double value)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(value);
    }
    return array;
}

// Points on the diagonal with strictly rising x. With count 64 the step is 1/63, and the last
// point is 63/63, exactly 1, as a curve's end must be. The count has to be at least 2, since 1
// would divide zero by zero.
QJsonArray evenCurve(int count)
{
    QJsonArray points;
    for (int i = 0; i < count; ++i) {
        const double x = double(i) / (count - 1);
        points.append(QJsonArray{x, x});
    }
    return points;
}

TEST(ColorGradeDefaults, AllKeysAndTheirValues)
{
    const QJsonObject defaults = colorDefaults();
    // 72 of these are the HSL keys: 24 bands, numbered 0 to 23, with Hue, Sat and Light each.
    EXPECT_EQ(defaults.size(), 156);
    EXPECT_TRUE(defaults.contains("gradeHsl23Light"));
    EXPECT_TRUE(defaults.contains("gradeHsl0Hue"));
    EXPECT_FALSE(defaults.contains("gradeHsl24Hue"));
    EXPECT_EQ(defaults.value("gradeMaskShadowAngle"), QJsonValue(45));
    EXPECT_EQ(defaults.value("gradeMaskOutlineColor"), QJsonValue(16777215));
    EXPECT_EQ(defaults.value("gradeMaskShapes"), QJsonValue(QJsonArray()));
    EXPECT_EQ(defaults.value("gradeMaskTracking"), QJsonValue(QJsonObject()));
    EXPECT_EQ(defaults.value("gradeBeatStrength"), QJsonValue(50));
    EXPECT_EQ(defaults.value("gradeSmartAmount"), QJsonValue(50));
    EXPECT_EQ(defaults.value("gradeCloneAmount"), QJsonValue(100));
    EXPECT_EQ(defaults.value("gradeCloneMean"), json("[0.5, 0.5, 0.5]"));
    EXPECT_EQ(defaults.value("gradeCloneStd"), json("[0.2, 0.2, 0.2]"));
    EXPECT_EQ(defaults.value("gradeLutPath"), QJsonValue(QString()));
    EXPECT_EQ(defaults.value("gradeHslColors"), json("[0, 30, 60, 120, 180, 240, 275, 320]"));
    EXPECT_EQ(defaults.value("gradeCurveMaster"), json("[[0, 0], [1, 1]]"));
    // Hue curves start flat at 0.5, unlike the master curve, which starts as the diagonal from 0
    // to 1.
    EXPECT_EQ(defaults.value("gradeHueCurve5"), json("[[0, 0.5], [1, 0.5]]"));
    EXPECT_EQ(defaults.value("gradeWheelAmount"), QJsonValue(100));
    EXPECT_EQ(defaults.value("gradeOffsetB"), QJsonValue(0));
    EXPECT_EQ(defaults.value("gradeAdjustmentLayer"), QJsonValue(false));

    // The grade mask mirrors every clip mask key.
    const QJsonObject matte = matteDefaults();
    int maskKeys = 0;
    for (auto it = matte.begin(); it != matte.end(); ++it) {
        if (it.key().startsWith("mask")) {
            ++maskKeys;
            // Upper-cases the first letter and adds the prefix, so maskShapes becomes
            // gradeMaskShapes.
            const QString gradeKey = "grade" + it.key().left(1).toUpper() + it.key().mid(1);
            EXPECT_EQ(defaults.value(gradeKey), it.value()) << gradeKey.toStdString();
        }
    }
    // Without this count the loop would also pass if no key began with "mask". It also makes a new
    // mask key show up here.
    EXPECT_EQ(maskKeys, 14);
}

TEST(ColorGradeDefaults, EveryDefaultValidates)
{
    const QJsonObject defaults = colorDefaults();
    // Walks the real table instead of a list of names, so a new default is covered without
    // touching this test. A default that its own validator refuses would fail here.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_TRUE(colorProperty(it.key()));
        EXPECT_TRUE(validColorValue(it.key(), it.value()));
    }
}

TEST(ColorGradeSections, SectionOfEachKey)
{
    // Unknown keys, and even one without the grade prefix such as opacity, fall back to Adjust.
    // The section alone thus does not tell whether a key exists; colorProperty answers that. Lift,
    // gamma, gain and offset belong to Wheels although their names do not say so.
    const struct {
        const char* key;
        const char* section;
    } cases[] = {
        {"gradeAdjustmentLayer", "Identity"},
        {"gradeFilterLayer", "Identity"},
        {"gradeAdjustEnabled", "Adjust"},
        {"gradeMaskShapes", "Mask"},
        {"gradeMask:s1:x", "Mask"},
        {"gradeBeatHits", "Beat"},
        {"gradeSmartScene", "Smart"},
        {"gradeClonePreset", "Clone"},
        {"gradeCorrectAmount", "Correct"},
        {"gradeLutPath", "Lut"},
        {"gradeHsl12Sat", "Hsl"},
        {"gradeHslColors", "Hsl"},
        {"gradeHueCurve3", "HueCurves"},
        {"gradeHueCurvesEnabled", "HueCurves"},
        {"gradeCurveRed", "Rgb"},
        {"gradeRgbEnabled", "Rgb"},
        {"gradeWheelMode", "Wheels"},
        {"gradeWheelsEnabled", "Wheels"},
        {"gradeLiftR", "Wheels"},
        {"gradeOffsetB", "Wheels"},
        {"gradeLookMode", "Adjust"},
        {"gradeTemperature", "Adjust"},
        {"gradeSomethingElse", "Adjust"},
        {"opacity", "Adjust"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(colorSection(QString::fromLatin1(c.key)), QString::fromLatin1(c.section));
    }
}

// One row of the validation tables: a key, a candidate value and the expected verdict.
struct ValueCase {
    const char* key;
    QJsonValue value;
    bool valid;
};

TEST(ColorGradeValidation, ScalarKeys)
{
    // This is 2^53 - 1, the largest integer up to which a double holds each whole number exactly.
    // The refused value in the table is 2^53 + 2, which a double can represent, so it is not
    // rounded back into range.
    const double maxSafe = 9007199254740991.0;
    // Choice keys take whole numbers only, so gradeLookMode accepts 6 but neither 7 nor 2.5. Types
    // are not converted: a switch refuses 0 and 1, and a number refuses true and "10". NaN
    // compares false with both bounds, so it has to be refused explicitly or by a test that
    // demands being in range. For gradeHsl24Light the value 0 would be fine; the band does not
    // exist.
    const ValueCase cases[] = {
        {"gradeLookMode", 0, true},
        {"gradeLookMode", 6, true},
        {"gradeLookMode", 7, false},
        {"gradeLookMode", 2.5, false},
        {"gradeLookMode", -1, false},
        {"gradeSmartScene", 0, true},
        {"gradeSmartScene", 1, true},
        {"gradeSmartScene", 0.5, false},
        {"gradeSmartScene", 2, false},
        {"gradeWheelMode", 1, true},
        {"gradeWheelMode", 0.5, false},
        {"gradeClonePreset", 4, true},
        {"gradeClonePreset", 5, false},
        {"gradeClonePreset", 1.5, false},
        {"gradeBeatStyle", 5, true},
        {"gradeBeatStyle", 6, false},
        {"gradeBeatStyle", 2.5, false},
        {"gradeBeatClock", maxSafe, true},
        {"gradeBeatClock", 12.5, true},
        {"gradeBeatClock", -1, false},
        {"gradeBeatClock", 9007199254740994.0, false},
        {"gradeBeatPulse", -100, true},
        {"gradeBeatPulse", 100.5, false},
        {"gradeTemperature", -100, true},
        {"gradeTemperature", 100, true},
        {"gradeTemperature", 100.5, false},
        {"gradeTemperature", -100.5, false},
        {"gradeTemperature", QStringLiteral("10"), false},
        {"gradeTemperature", true, false},
        {"gradeTemperature", std::numeric_limits<double>::infinity(), false},
        {"gradeTemperature", std::numeric_limits<double>::quiet_NaN(), false},
        {"gradeHsl23Light", 100, true},
        {"gradeHsl24Light", 0, false},
        {"gradeGammaG", -100, true},
        {"gradeWheelAmount", 101, false},
        {"gradeAdjustEnabled", true, true},
        {"gradeAdjustEnabled", 0, false},
        {"gradeCloneReady", false, true},
        {"gradeCloneReady", 1, false},
        {"gradeFilterLayer", true, true},
        {"gradeFilterLayer", QJsonValue(), false},
        {"gradeLutPath", QString(4095, QLatin1Char('a')), true},
        {"gradeLutPath", QString(4096, QLatin1Char('a')), false},
        {"gradeLutPath", 1, false},
        {"gradeUnknown", 0, false},
        {"opacity", 50, false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(validColorValue(QString::fromLatin1(c.key), c.value), c.valid);
    }
}

TEST(ColorGradeValidation, ArrayKeys)
{
    // The length is valid and one element is just above 360, so only the check of single elements
    // can refuse it.
    QJsonArray hslWithOutlier = repeated(8, 10);
    hslWithOutlier.replace(3, 361);
    // A negative hit in the middle shows that more than the first element is examined.
    QJsonArray hitsWithNegative = repeated(3, 100);
    hitsWithNegative.replace(1, -1);
    // A curve needs at least two points, each a pair of numbers, with x starting at 0, ending at 1
    // and strictly rising. The row with 0.5 twice fails for the repeated x, the one with 0.6
    // before 0.5 for going back. The y values stay within 0 to 1, but the ends need not be 0 and
    // 1: a start at 0.2 is accepted. Beat hits may be empty, while HSL colours need 8 to 24
    // entries.
    const ValueCase cases[] = {
        {"gradeBeatHits", QJsonArray(), true},
        {"gradeBeatHits", repeated(160, 500), true},
        {"gradeBeatHits", repeated(161, 500), false},
        {"gradeBeatHits", hitsWithNegative, false},
        {"gradeBeatHits", json("[0, 1e15]"), true},
        {"gradeBeatHits", json("[\"10\"]"), false},
        {"gradeBeatHits", 10, false},
        {"gradeHslColors", repeated(8, 0), true},
        {"gradeHslColors", repeated(24, 360), true},
        {"gradeHslColors", repeated(7, 0), false},
        {"gradeHslColors", repeated(25, 0), false},
        {"gradeHslColors", hslWithOutlier, false},
        {"gradeCloneMean", json("[0, 1, 0.5]"), true},
        {"gradeCloneMean", json("[0, 1]"), false},
        {"gradeCloneMean", json("[0, 1, 0.5, 0.5]"), false},
        {"gradeCloneStd", json("[0, 1.01, 0.5]"), false},
        {"gradeCloneStd", json("[0, true, 0.5]"), false},
        {"gradeCurveMaster", json("[[0, 0], [1, 1]]"), true},
        {"gradeCurveRed", json("[[0, 0.2], [0.5, 0.7], [1, 1]]"), true},
        {"gradeCurveRed", json("[[0, 0]]"), false},
        {"gradeCurveRed", json("[[0, 0], [0.5, 0.5], [0.5, 0.6], [1, 1]]"), false},
        {"gradeCurveRed", json("[[0, 0], [0.6, 0.5], [0.5, 0.6], [1, 1]]"), false},
        {"gradeCurveGreen", json("[[0.1, 0], [1, 1]]"), false},
        {"gradeCurveGreen", json("[[0, 0], [0.9, 1]]"), false},
        {"gradeCurveBlue", json("[[0, 0], [1, 1.2]]"), false},
        {"gradeCurveBlue", json("[[0, -0.1], [1, 1]]"), false},
        {"gradeCurveBlue", json("[[0, 0], [1, 1, 1]]"), false},
        {"gradeCurveBlue", json("[[0, \"0\"], [1, 1]]"), false},
        {"gradeCurveBlue", json("[[0, 0], 1]"), false},
        {"gradeCurveBlue", json("{}"), false},
        {"gradeHueCurve0", evenCurve(64), true},
        {"gradeHueCurve0", evenCurve(65), false},
        {"gradeHueCurve5", json("[[0, 0.5], [1, 0.5]]"), true},
    };
    for (const ValueCase& c : cases) {
        // Many rows share a key, so the trace adds the value. It is put in an array because a
        // QJsonDocument needs an array or object as its root.
        SCOPED_TRACE(std::string(c.key) + " " + QJsonDocument(QJsonArray{c.value}).toJson().toStdString());
        EXPECT_EQ(validColorValue(QString::fromLatin1(c.key), c.value), c.valid);
    }
}

TEST(ColorGradeValidation, MaskKeysFollowTheirMatteTwins)
{
    // Keys of the form gradeMask:id:property address one shape. An empty id and an unknown
    // property are both refused, whatever the value. Shape types are case-sensitive, and a
    // tracking entry needs both x and y.
    const ValueCase cases[] = {
        {"gradeMaskOutlineSize", 400, true},
        {"gradeMaskOutlineSize", 400.5, false},
        {"gradeMaskOutlineType", 7, true},
        {"gradeMaskOutlineType", 8, false},
        {"gradeMaskShadowDistance", 2000, true},
        {"gradeMaskShadowDistance", 2001, false},
        {"gradeMaskEnabled", true, true},
        {"gradeMaskEnabled", 1, false},
        {"gradeMaskShapes", json("[{\"id\": \"a\", \"type\": \"circle\"}]"), true},
        {"gradeMaskShapes", json("[{\"id\": \"a\", \"type\": \"Circle\"}]"), false},
        {"gradeMaskTracking", json("{\"a\": {\"x\": [], \"y\": []}}"), true},
        {"gradeMaskTracking", json("{\"a\": {\"x\": []}}"), false},
        {"gradeMask:a:size", 400, true},
        {"gradeMask:a:size", 0, false},
        {"gradeMask:a:text", QStringLiteral("标题"), true},
        {"gradeMask:a:width", 1, false},
        {"gradeMask::x", 1, false},
        {"gradeMaskBogus", 50, false},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(validColorValue(key, c.value), c.valid);
    }
    // colorProperty sees only the key, so shape "a" need not exist anywhere. The key must have
    // both an id and a known property, and the prefix is matched with its case.
    EXPECT_TRUE(colorProperty("gradeMask:a:x"));
    EXPECT_FALSE(colorProperty("gradeMask:a:width"));
    EXPECT_FALSE(colorProperty("gradeMask:a"));
    EXPECT_FALSE(colorProperty("gradeMaskBogus"));
    EXPECT_FALSE(colorProperty("grademask:a:x"));
}

TEST(ColorGradeGroups, KeysOfEachGroup)
{
    // The lists are compared in order, and that order is alphabetical. A group is narrower than
    // its section: gradeLookMode and gradeAdjustEnabled have the section Adjust but are not
    // listed. Choice keys differ by group: gradeBeatStyle is in Beat, while gradeSmartScene is not
    // in Smart.
    EXPECT_EQ(colorGroup("grade:Adjust"),
        QStringList({"gradeBlacks", "gradeBrightness", "gradeBrilliance", "gradeClarity", "gradeContrast", "gradeFade",
            "gradeGrain", "gradeHighlights", "gradeSaturation", "gradeShadows", "gradeSharpen", "gradeTemperature",
            "gradeTint", "gradeVibrance", "gradeVignette", "gradeWhites"}));
    EXPECT_EQ(colorGroup("grade:Mask"),
        QStringList({"gradeMaskOutlineColor", "gradeMaskOutlineOpacity", "gradeMaskOutlineSize", "gradeMaskOutlineType",
            "gradeMaskShadowAngle", "gradeMaskShadowBlur", "gradeMaskShadowColor", "gradeMaskShadowDistance",
            "gradeMaskShadowOpacity"}));
    EXPECT_EQ(colorGroup("grade:Beat"),
        QStringList({"gradeBeatClock", "gradeBeatPulse", "gradeBeatStrength", "gradeBeatStyle"}));
    EXPECT_EQ(colorGroup("grade:Smart"), QStringList({"gradeSmartAmount"}));
    EXPECT_EQ(colorGroup("grade:Clone"), QStringList({"gradeCloneAmount"}));
    EXPECT_EQ(colorGroup("grade:Correct"), QStringList({"gradeCorrectAmount"}));
    EXPECT_EQ(colorGroup("grade:Lut"), QStringList({"gradeLutAmount", "gradeLutSkin"}));
    EXPECT_EQ(colorGroup("grade:Wheels"),
        QStringList(
            {"gradeGainB", "gradeGainG", "gradeGainR", "gradeGammaB", "gradeGammaG", "gradeGammaR", "gradeLiftB",
                "gradeLiftG", "gradeLiftR", "gradeOffsetB", "gradeOffsetG", "gradeOffsetR", "gradeWheelAmount"}));
    // These sections exist, yet their groups are empty; of their keys, the tests above show
    // switches and curves, not plain numbers.
    EXPECT_TRUE(colorGroup("grade:Identity").isEmpty());
    EXPECT_TRUE(colorGroup("grade:Rgb").isEmpty());
    EXPECT_TRUE(colorGroup("grade:HueCurves").isEmpty());
    EXPECT_TRUE(colorGroup("grade:adjust").isEmpty());

    const QStringList hsl = colorGroup("grade:Hsl");
    // An assertion, because the element accesses below need a filled list. 24 bands times three
    // keys make 72, which leaves no room for gradeHslColors.
    ASSERT_EQ(hsl.size(), 72);
    EXPECT_EQ(hsl.at(0), "gradeHsl0Hue");
    EXPECT_EQ(hsl.at(1), "gradeHsl0Light");
    EXPECT_EQ(hsl.at(2), "gradeHsl0Sat");
    // Keys sort as text, so band 10 follows band 0, and the last key belongs to band 9, not 23.
    EXPECT_EQ(hsl.at(3), "gradeHsl10Hue");
    EXPECT_EQ(hsl.last(), "gradeHsl9Sat");

    // A single key is its own group if it holds a number. That includes gradeSmartScene, which its
    // section's group leaves out. Curves and switches give an empty list.
    EXPECT_EQ(colorGroup("gradeTemperature"), QStringList({"gradeTemperature"}));
    EXPECT_EQ(colorGroup("gradeSmartScene"), QStringList({"gradeSmartScene"}));
    EXPECT_TRUE(colorGroup("gradeCurveRed").isEmpty());
    EXPECT_TRUE(colorGroup("gradeAdjustEnabled").isEmpty());
    EXPECT_EQ(colorGroup("gradeMask:s1:size"), QStringList({"gradeMask:s1:size"}));
    EXPECT_TRUE(colorGroup("text:glow").isEmpty());
}

TEST(ColorGradeMask, MatteFormOfTheGradeMask)
{
    // The clip's own maskEnabled is false here and must not win over the grade's value: the result
    // holds only what came from gradeMask keys, renamed.
    const QJsonObject visual{{"gradeMaskEnabled", true}, {"gradeMask:s1:x", 0.5}, {"gradeTemperature", 10},
        {"maskEnabled", false}, {"gradeMaskShapes", json("[{\"id\": \"s1\", \"type\": \"rect\"}]")}};
    const QJsonObject expected{
        {"maskEnabled", true}, {"mask:s1:x", 0.5}, {"maskShapes", json("[{\"id\": \"s1\", \"type\": \"rect\"}]")}};
    EXPECT_EQ(colorMaskSettings(visual), expected);
    // Missing mask keys are not filled in with defaults.
    EXPECT_TRUE(colorMaskSettings(QJsonObject{{"gradeTemperature", 10}}).isEmpty());
}

TEST(ColorGradeChoices, ChoiceKeysHoldAtKeyframes)
{
    // A blend of two choices can be no choice at all: halfway between beat styles 2 and 3 lies
    // 2.5, which validColorValue refuses.
    for (const char* key : {"gradeBeatStyle", "gradeClonePreset", "gradeSmartScene", "gradeLookMode", "gradeWheelMode",
             "gradeMaskOutlineType", "gradeMask:s1:style", "gradeMask:s1:align"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(colorChoiceKey(QString::fromLatin1(key)));
    }
    // Being a whole number in practice is not enough, as the outline colour shows. An empty shape
    // id is refused, and so is maskOutlineType, although its grade twin is a choice key.
    for (const char* key : {"gradeTemperature", "gradeBeatClock", "gradeBeatStrength", "gradeMaskOutlineColor",
             "gradeMask:s1:x", "gradeMask::style", "gradeHsl3Hue", "maskOutlineType"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(colorChoiceKey(QString::fromLatin1(key)));
    }
}

} // namespace

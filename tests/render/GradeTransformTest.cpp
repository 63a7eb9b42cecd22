/*
 * Checks the colour grade stage by stage: settings are built as JSON, turned into a look, and
 * single transformed colours are compared with expected values given in the tests. The helpers lay
 * a few keys over the schema's defaults, so a case switches on just the stages it is about and the
 * others must leave the colour alone. Many cases are rows of a table that a loop feeds through one
 * call, and each row carries a sentence that is printed when it fails. The picture's mean and
 * deviation go in as plain numbers, because the clone and correct stages measure a colour against
 * them. The tests share only constants, so they can run in any order.
 */
#include "model/settings/ColorGrade.h"
#include "render/ColorGradeCube.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using grade::Cube;

// Equal channels mean the picture has no colour cast, so the correct stage has nothing to balance:
// each channel's gain comes out as 1.
const QVector3D neutralMean(0.5f, 0.5f, 0.5f);
// Clone matching divides the reference's deviation by this one: a reference of 0.5 over 0.2 gives
// a ratio of 2.5.
const QVector3D neutralDeviation(0.2f, 0.2f, 0.2f);

// Builds a curve in its JSON form, an array of [x, y] pairs. The pairs keep the order of the list,
// so a case has to write them by rising x itself.
QJsonArray points(std::initializer_list<std::pair<double, double>> list)
{
    QJsonArray array;
    for (const auto& [x, y] : list)
        array.append(QJsonArray{x, y});
    return array;
}

// The schema's defaults with some keys set.
QJsonObject graded(std::initializer_list<std::pair<const char*, QJsonValue>> keys)
{
    // Inserting a key that the defaults already hold replaces its value, so a case overrides a
    // setting and leaves the others as they were.
    QJsonObject settings = colorDefaults();
    for (const auto& [key, value] : keys)
        settings.insert(QLatin1String(key), value);
    return settings;
}

// Sends one colour through the whole transform, with the look built afresh from the settings on
// each call. The default arguments are an empty cube and neutral statistics, so a test names the
// LUT, the mean or the deviation only when its stage depends on them.
QVector3D run(const QJsonObject& settings, QVector3D colour, const Cube& lut = Cube(), QVector3D mean = neutralMean,
    QVector3D deviation = neutralDeviation)
{
    return grade::transform(colour, gradeLook(settings), lut, mean, deviation);
}

// EXPECT_NEAR passes when the difference is at most the tolerance, so a tolerance of 0 asks for
// exact equality. The check does not stop the test, so every channel that is off gets its own
// message.
void expectColour(QVector3D actual, QVector3D expected, float tolerance, const char* why)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(actual[k], expected[k], tolerance) << why << " channel " << k;
}

// Outside its points a curve holds the value of the nearest end, which is why a single point is a
// constant: 0.3 to 0.7 gives 0.7 both at 0.9 and at 0.1. Only an empty curve passes its input
// through. Between (0.5, 1) and (1, 0) the input 0.75 is half way, so the result is 0.5.
TEST(GradeCurve, IsPiecewiseLinearAndHoldsItsEnds)
{
    // Two points are enough for the identity inside 0 to 1; beyond that range it clamps, so 1.5
    // gives 1 and -0.5 gives 0.
    const QJsonArray identity = points({{0, 0}, {1, 1}});
    const struct {
        const char* why;
        QJsonArray curve;
        float x, y;
    } rows[] = {
        {"an empty curve", QJsonArray(), 0.37f, 0.37f},
        {"one point", points({{0.3, 0.7}}), 0.9f, 0.7f},
        {"one point below it", points({{0.3, 0.7}}), 0.1f, 0.7f},
        {"the identity", identity, 0.25f, 0.25f},
        {"the identity above 1", identity, 1.5f, 1.0f},
        {"the identity below 0", identity, -0.5f, 0.0f},
        {"between two inner points", points({{0, 0}, {0.5, 1}, {1, 0}}), 0.75f, 0.5f},
        {"missing coordinates read as 0", QJsonArray{QJsonArray{}, QJsonArray{1.0, 1.0}}, 0.5f, 0.5f},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(grade::curve(gradeCurve(row.curve), row.x), row.y, 1e-6) << row.why;
}

// An empty object must behave like the full defaults: a missing switch counts as off.
TEST(GradeTransform, EverySwitchOffIsTheIdentityClamped)
{
    for (const QJsonObject& settings : {QJsonObject(), colorDefaults()}) {
        // Steps of 4/32 are exact binary fractions, so the colours can be compared with EXPECT_EQ
        // and no tolerance.
        for (int k = 0; k <= 32; k += 4) {
            const QVector3D point(k / 32.0f, 1 - k / 32.0f, 0.5f);
            EXPECT_EQ(run(settings, point), point);
        }
        // With no stage active the result is still clamped to 0 to 1, here in both directions at
        // once.
        EXPECT_EQ(run(settings, QVector3D(1.2f, -0.1f, 0.5f)), QVector3D(1, 0, 0.5f));
    }
}

// Covers the beat, smart, clone and correct stages. An amount blends the stage's full result with
// the input. Haze removal at 50 takes 0.18 to 0 and mixes half of that back, giving 0.09. Clone
// matching at 50 moves 0.6 to 0.5 + 0.1 * 2.5 = 0.75, and the mix with 0.6 is 0.675.
TEST(GradeTransform, EarlyStagesFollowTheirFormulas)
{
    const QVector3D red(1, 0, 0);
    const QVector3D grey(0.5f, 0.5f, 0.5f);
    // The luma of pure red is just the red weight. Beat style 4 keeps 65 % of the colour and adds
    // 35 % of the luma, so red becomes about (0.724, 0.074, 0.074).
    const float redLuma = 0.2126f;
    // In the last row the gain is the luma of the mean divided by the channel's own mean. For
    // (0.25, 0.5, 0.5) the luma is 0.2126 * 0.25 + 0.7874 * 0.5 = 0.44685, so red is multiplied by
    // 1.7874 and the other two by 0.8937.
    const struct {
        const char* why;
        QJsonObject settings;
        QVector3D input, expected;
        // Only the correct stage's last row departs from the neutral mean; the other rows name it
        // because the struct has no default for it.
        QVector3D mean;
        // Set per row: 0 where a stage must not touch the colour at all, and wider where the
        // arithmetic rounds, as in the turn from red to cyan.
        float tolerance;
    } rows[] = {
        {"beat style 4 desaturates by 35 % at any pulse",
            graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 4}, {"gradeBeatPulse", 0}}), red,
            QVector3D(0.65f + 0.35f * redLuma, 0.35f * redLuma, 0.35f * redLuma), neutralMean, 1e-5f},
        {"beat style 5 at full pulse and strength turns red to cyan",
            graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 5}, {"gradeBeatPulse", 100},
                {"gradeBeatStrength", 100}}),
            red, QVector3D(0, 1, 1), neutralMean, 2e-3f},
        {"beat styles 1 to 3 change no colour here",
            graded({{"gradeBeatEnabled", true}, {"gradeBeatStyle", 2}, {"gradeBeatPulse", 100}}), red, red, neutralMean,
            0},
        {"smart at 0 changes nothing", graded({{"gradeSmartEnabled", true}, {"gradeSmartAmount", 0}}), grey, grey,
            neutralMean, 0},
        {"smart maps 0.07 grey to black",
            graded({{"gradeSmartEnabled", true}, {"gradeSmartAmount", 100}, {"gradeSmartScene", 0}}),
            QVector3D(0.07f, 0.07f, 0.07f), QVector3D(0, 0, 0), neutralMean, 1e-5f},
        {"smart maps 0.951 grey to white",
            graded({{"gradeSmartEnabled", true}, {"gradeSmartAmount", 100}, {"gradeSmartScene", 0}}),
            QVector3D(0.951f, 0.951f, 0.951f), QVector3D(1, 1, 1), neutralMean, 1e-5f},
        {"haze removal starts black at 0.18",
            graded({{"gradeSmartEnabled", true}, {"gradeSmartAmount", 50}, {"gradeSmartScene", 1}}),
            QVector3D(0.18f, 0.18f, 0.18f), QVector3D(0.09f, 0.09f, 0.09f), neutralMean, 1e-5f},
        {"clone matching without reference statistics does nothing",
            graded({{"gradeCloneEnabled", true}, {"gradeClonePreset", 0}, {"gradeCloneAmount", 100},
                {"gradeCloneReady", false}, {"gradeCloneMean", QJsonArray{0.9, 0.9, 0.9}}}),
            grey, grey, neutralMean, 0},
        {"clone matching scales by the ratio of the deviations",
            graded({{"gradeCloneEnabled", true}, {"gradeClonePreset", 0}, {"gradeCloneAmount", 50},
                {"gradeCloneReady", true}, {"gradeCloneMean", QJsonArray{0.5, 0.5, 0.5}},
                {"gradeCloneStd", QJsonArray{0.5, 0.5, 0.5}}}),
            QVector3D(0.6f, 0.6f, 0.6f), QVector3D(0.675f, 0.675f, 0.675f), neutralMean, 1e-5f},
        {"clone look 1", graded({{"gradeCloneEnabled", true}, {"gradeClonePreset", 1}, {"gradeCloneAmount", 100}}),
            grey, QVector3D(0.45f, 0.51f, 0.575f), neutralMean, 1e-5f},
        {"clone look 2", graded({{"gradeCloneEnabled", true}, {"gradeClonePreset", 2}, {"gradeCloneAmount", 100}}),
            grey, QVector3D(0.609f, 0.609f, 0.609f), neutralMean, 1e-5f},
        {"correct on a neutral mean keeps the colour",
            graded({{"gradeCorrectEnabled", true}, {"gradeCorrectAmount", 100}}), QVector3D(0.3f, 0.6f, 0.9f),
            QVector3D(0.3f, 0.6f, 0.9f), neutralMean, 1e-6f},
        {"correct balances against the picture's mean",
            graded({{"gradeCorrectEnabled", true}, {"gradeCorrectAmount", 100}}), QVector3D(0.4f, 0.4f, 0.4f),
            QVector3D(0.4f * 1.7874f, 0.4f * 0.8937f, 0.4f * 0.8937f), QVector3D(0.25f, 0.5f, 0.5f), 1e-4f},
    };
    for (const auto& row : rows)
        expectColour(run(row.settings, row.input, Cube(), row.mean), row.expected, row.tolerance, row.why);

    // The same matching settings as in the table, kept apart because the rows cannot carry a
    // deviation of their own.
    const QJsonObject matching = graded(
        {{"gradeCloneEnabled", true}, {"gradeClonePreset", 0}, {"gradeCloneAmount", 50}, {"gradeCloneReady", true},
            {"gradeCloneMean", QJsonArray{0.5, 0.5, 0.5}}, {"gradeCloneStd", QJsonArray{0.5, 0.5, 0.5}}});
    // A deviation of 0 would make the ratio 0.5 / 0 without bound. Held at 4, it takes 0.6 to 0.5
    // + 0.1 * 4 = 0.9, and the half amount brings that back to 0.75.
    expectColour(run(matching, QVector3D(0.6f, 0.6f, 0.6f), Cube(), neutralMean, QVector3D(0, 0, 0)),
        QVector3D(0.75f, 0.75f, 0.75f), 1e-5f, "a flat picture's ratio stops at 4");
}

TEST(GradeTransform, TheLutStageSparesSkinTonesAsAsked)
{
    // A cube of size 2 has 2 * 2 * 2 = 8 entries. With all of them blue, any lookup or
    // interpolation gives blue, so the result shows only how much of the LUT was applied.
    Cube blue;
    blue.size = 2;
    blue.values = QVector<QVector3D>(8, QVector3D(0, 0, 1));
    const QJsonObject lut = graded({{"gradeLutEnabled", true}, {"gradeLutAmount", 100}, {"gradeLutSkin", 100}});
    // Grey has no saturation, so the skin protection must not hold the LUT back even though its
    // setting is at 100.
    const QVector3D grey(0.5f, 0.5f, 0.5f);
    expectColour(run(lut, grey, blue), QVector3D(0, 0, 1), 1e-6f, "a grey gets the full amount");
    const QVector3D skin(1.0f, 0.42f, 0.0f); // hue 0.07
    expectColour(run(lut, skin, blue), skin, 5e-3f, "hue 0.07 is fully protected");
    // Pure green has hue 1/3, well past the end of the protected band at 0.14.
    const QVector3D green(0.0f, 1.0f, 0.0f);
    expectColour(run(lut, green, blue), QVector3D(0, 0, 1), 1e-6f, "hues from 0.14 up get the full amount");
    // The switch is on and the amount is 100, but a cube without entries leaves the stage out and
    // the colour must come back exactly.
    expectColour(run(lut, grey, Cube()), grey, 0, "no loaded LUT, no stage");
}

TEST(GradeTransform, AdjustFollowsItsFormulas)
{
    // The numbers also show the reach of a setting at 100: temperature moves red and blue by 0.15
    // in opposite directions, and tint moves red and green by 0.08.
    const struct {
        const char* why;
        QJsonObject settings;
        QVector3D input, expected;
        float tolerance;
    } rows[] = {
        {"monochrome from green", graded({{"gradeLookMode", 2}}), QVector3D(0.2f, 0.6f, 1.0f),
            QVector3D(1, 1, 1) * (0.25f * (0.2126f * 0.2f + 0.7152f * 0.6f + 0.0722f * 1.0f) + 0.75f * 0.6f), 1e-5f},
        {"the swap look on pure green", graded({{"gradeLookMode", 4}}), QVector3D(0, 1, 0),
            QVector3D(1.0f, 0.84f, 0.93f), 1e-6f},
        {"the swap look on pure red", graded({{"gradeLookMode", 4}}), QVector3D(1, 0, 0), QVector3D(0, 0, 1), 1e-6f},
        {"negative", graded({{"gradeLookMode", 5}}), QVector3D(0.3f, 0.5f, 1), QVector3D(0.7f, 0.5f, 0), 1e-6f},
        {"posterise rounds halves up", graded({{"gradeLookMode", 6}}), QVector3D(0.5f, 0.49f, 1),
            QVector3D(0.6f, 0.4f, 1), 1e-6f},
        {"temperature", graded({{"gradeTemperature", 100}}), QVector3D(0.5f, 0.5f, 0.5f), QVector3D(0.65f, 0.5f, 0.35f),
            1e-5f},
        {"tint", graded({{"gradeTint", 100}}), QVector3D(0.5f, 0.5f, 0.5f), QVector3D(0.58f, 0.42f, 0.5f), 1e-5f},
        {"saturation -100 leaves the luma grey", graded({{"gradeSaturation", -100}}), QVector3D(0.8f, 0.2f, 0.4f),
            QVector3D(1, 1, 1) * (0.2126f * 0.8f + 0.7152f * 0.2f + 0.0722f * 0.4f), 1e-5f},
        {"vibrance spares a colour whose spread is 1", graded({{"gradeVibrance", 100}}), QVector3D(1, 0, 0.5f),
            QVector3D(1, 0, 0.5f), 1e-6f},
        {"brightness adds 0.4", graded({{"gradeBrightness", 100}}), QVector3D(0.2f, 0.3f, 0.1f),
            QVector3D(0.6f, 0.7f, 0.5f), 1e-5f},
        {"contrast -100 flattens to 0.5", graded({{"gradeContrast", -100}}), QVector3D(0.1f, 0.9f, 0.3f),
            QVector3D(0.5f, 0.5f, 0.5f), 1e-6f},
        {"highlights lift a mid grey by a tenth", graded({{"gradeHighlights", 100}}), QVector3D(0.5f, 0.5f, 0.5f),
            QVector3D(0.6f, 0.6f, 0.6f), 1e-5f},
        {"brilliance acts on mid tones", graded({{"gradeBrilliance", 100}}), QVector3D(0.5f, 0.5f, 0.5f),
            QVector3D(0.7f, 0.7f, 0.7f), 1e-5f},
        {"fade lifts black to 0.1", graded({{"gradeFade", 100}}), QVector3D(0, 0, 0), QVector3D(0.1f, 0.1f, 0.1f),
            1e-6f},
        {"fade lowers white to 0.9", graded({{"gradeFade", 100}}), QVector3D(1, 1, 1), QVector3D(0.9f, 0.9f, 0.9f),
            1e-6f},
    };
    // Each row is taken by copy, because the rows are const and the stage's own switch is added
    // here instead of in every row.
    for (auto row : rows) {
        row.settings.insert(QStringLiteral("gradeAdjustEnabled"), true);
        expectColour(run(row.settings, row.input), row.expected, row.tolerance, row.why);
    }
}

// Ranges and hue curves work on hue, saturation and lightness. Desaturated red ends at 0.5 grey,
// which is its lightness. Range 0 at hue 100 turns red to (1, 0.96, 0), a hue of 0.96 / 6 = 0.16,
// just short of yellow at 1/6.
TEST(GradeTransform, ColourRangesAndHueCurvesAroundTheHueCircle)
{
    const QVector3D red(1, 0, 0);
    const QVector3D grey(0.5f, 0.5f, 0.5f);
    // A hue curve at 1 adds half its span: curve 2 raises a lightness of 0.25 to 0.75, and curve 1
    // turns the hue by half a circle, from red to cyan. A grey stays grey under curve 0, as it has
    // no saturation to increase.
    const struct {
        const char* why;
        QJsonObject settings;
        QVector3D input, expected;
    } rows[] = {
        {"range 0 desaturates red to grey", graded({{"gradeHslEnabled", true}, {"gradeHsl0Sat", -100}}), red, grey},
        {"range 0 turns red toward yellow", graded({{"gradeHslEnabled", true}, {"gradeHsl0Hue", 100}}), red,
            QVector3D(1, 0.96f, 0)},
        {"range 7 does not reach red", graded({{"gradeHslEnabled", true}, {"gradeHsl7Sat", -100}}), red, red},
        {"range 1 reaches red a little", graded({{"gradeHslEnabled", true}, {"gradeHsl1Light", 100}}), red,
            QVector3D(1, 0.0588f, 0.0588f)},
        {"greys are protected from the ranges",
            graded({{"gradeHslEnabled", true}, {"gradeHsl0Sat", 100}, {"gradeHsl0Hue", 100}, {"gradeHsl0Light", 100}}),
            grey, grey},
        {"flat hue curves change nothing", graded({{"gradeHueCurvesEnabled", true}}), QVector3D(0.2f, 0.5f, 0.8f),
            QVector3D(0.2f, 0.5f, 0.8f)},
        {"hue curve 2 lifts a grey's lightness at hue 0",
            graded({{"gradeHueCurvesEnabled", true}, {"gradeHueCurve2", points({{0, 1}, {1, 1}})}}),
            QVector3D(0.25f, 0.25f, 0.25f), QVector3D(0.75f, 0.75f, 0.75f)},
        {"hue curve 0 cannot saturate a grey",
            graded({{"gradeHueCurvesEnabled", true}, {"gradeHueCurve0", points({{0, 1}, {1, 1}})}}), grey, grey},
        {"hue curve 1 turns red half way round",
            graded({{"gradeHueCurvesEnabled", true}, {"gradeHueCurve1", points({{0, 1}, {1, 1}})}}), red,
            QVector3D(0, 1, 1)},
    };
    // One tolerance serves all rows, since some expected values are rounded, such as 0.0588.
    for (const auto& row : rows)
        expectColour(run(row.settings, row.input), row.expected, 3e-3f, row.why);
}

// The order of the curves shows in the red channel. The master takes 0.4 to 0.2 and the falling
// red curve takes that to 0.8; the other way round it would be 0.4 to 0.6 to 0.3.
TEST(GradeTransform, RgbCurvesThenWheels)
{
    const QJsonObject curves = graded({{"gradeRgbEnabled", true}, {"gradeCurveMaster", points({{0, 0}, {1, 0.5}})},
        {"gradeCurveRed", points({{0, 1}, {1, 0}})}});
    expectColour(run(curves, QVector3D(0.4f, 0.4f, 0.4f)), QVector3D(0.8f, 0.2f, 0.2f), 1e-6f,
        "the master curve first, then the channel's");

    const QVector3D grey(0.5f, 0.5f, 0.5f);
    // Wheels on mid grey: lift adds 0.125 in the primary mode and a quarter of that, 0.03125, in
    // the log mode. An offset of -40 lowers the channel by 0.2, so 100 stands for 0.5.
    const struct {
        const char* why;
        QJsonObject settings;
        QVector3D expected;
    } rows[] = {
        {"gamma peaks on mid grey",
            graded({{"gradeWheelsEnabled", true}, {"gradeWheelAmount", 100}, {"gradeGammaR", 100}}),
            QVector3D(1, 0.5f, 0.5f)},
        {"no amount, no change", graded({{"gradeWheelsEnabled", true}, {"gradeWheelAmount", 0}, {"gradeGammaR", 100}}),
            grey},
        {"primary lift", graded({{"gradeWheelsEnabled", true}, {"gradeWheelAmount", 100}, {"gradeLiftG", 100}}),
            QVector3D(0.5f, 0.625f, 0.5f)},
        {"log lift is narrower",
            graded(
                {{"gradeWheelsEnabled", true}, {"gradeWheelAmount", 100}, {"gradeWheelMode", 1}, {"gradeLiftG", 100}}),
            QVector3D(0.5f, 0.53125f, 0.5f)},
        {"offset moves every tone",
            graded({{"gradeWheelsEnabled", true}, {"gradeWheelAmount", 100}, {"gradeOffsetB", -40}}),
            QVector3D(0.5f, 0.5f, 0.3f)},
    };
    for (const auto& row : rows)
        expectColour(run(row.settings, grey), row.expected, 1e-5f, row.why);
}

} // namespace
} // namespace tesk

/*
 * Checks how stored grade settings, mostly amounts on a scale of 100, become the fractions held by
 * GradeLook, and how the section switches decide which amounts are read at all. A reference match
 * is written as settings and read back through the same path. The last test covers layerLook,
 * which joins the placement and the grade of one transform.
 */
#include "model/settings/GradeLook.h"
#include "model/LayerLook.h"
#include "model/settings/ColorGrade.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

TEST(GradeLook, MissingKeysTakeTheGradeDefaultsAndOtherTypesReadAsZero)
{
    // Only the Beat switch is set: the strength's default of 50 halves the pulse of 40.
    const GradeLook beat = gradeLook(QJsonObject{{"gradeBeatEnabled", true}, {"gradeBeatPulse", 40}});
    EXPECT_TRUE(beat.enabled);
    EXPECT_TRUE(beat.beat);
    EXPECT_FLOAT_EQ(beat.beatPulse, 0.4f);
    EXPECT_FLOAT_EQ(beat.beatStrength, 0.5f);
    EXPECT_FLOAT_EQ(beat.beatAmount, 0.2f);
    // The wheels read their default mode (power 2) and amount (100).
    EXPECT_FLOAT_EQ(beat.wheelPower, 2.0f);
    EXPECT_FLOAT_EQ(beat.wheelAmount, 1.0f);

    // A missing key and a key of the wrong type differ: the missing one takes its default, while
    // the text "much" gives saturation 0. The contrast beside it still reads normally, as 30 / 100
    // = 0.3.
    const GradeLook odd
        = gradeLook(QJsonObject{{"gradeAdjustEnabled", true}, {"gradeSaturation", "much"}, {"gradeContrast", 30}});
    EXPECT_FLOAT_EQ(odd.saturation, 0.0f);
    EXPECT_FLOAT_EQ(odd.contrast, 0.3f);
    // The default HSL colours give one range per centre, hues as fractions of the circle.
    const GradeLook ranges = gradeLook(QJsonObject{{"gradeHslEnabled", true}, {"gradeHsl3Sat", 20}});
    ASSERT_EQ(ranges.hslRanges.size(), colorDefaults().value("gradeHslColors").toArray().size());
    // The number in a key such as gradeHsl3Sat is the index of the range it changes, counted from
    // 0. Range 3 is centred on hue 120, a third of the circle, and its 20 becomes 0.2.
    EXPECT_FLOAT_EQ(ranges.hslRanges.at(3).centre, 120.0f / 360.0f);
    EXPECT_FLOAT_EQ(ranges.hslRanges.at(3).saturation, 0.2f);
}

TEST(GradeLook, ThePixelPassAndTheMaskReadOnlyWhatTheirSwitchesAllow)
{
    // These settings hold amounts but no grade switch. The maskEnabled here belongs to the clip's
    // mask, and size 70 sits beside the grade's 20 so that mixing up the two key families would
    // show.
    const QJsonObject settings{{"gradeGrain", 30}, {"gradeVignette", 40}, {"gradeSharpen", 50}, {"gradeClarity", 10},
        {"gradeMaskShapes", QJsonArray{QJsonObject{{"id", "a"}, {"type", "circle"}}}}, {"gradeMask:a:size", 20},
        {"maskEnabled", true}, {"mask:a:size", 70}, {"gradeTemperature", 10}};
    QJsonObject on = settings;
    on.insert("gradeAdjustEnabled", true);
    on.insert("gradeMaskEnabled", true);
    const GradeLook graded = gradeLook(on);
    EXPECT_FLOAT_EQ(graded.grain, 0.3f);
    EXPECT_FLOAT_EQ(graded.vignette, 0.4f);
    // Sharpening and clarity make one unsharp mask: (50 + 10) / 200.
    EXPECT_FLOAT_EQ(graded.sharpen, 0.3f);
    ASSERT_TRUE(graded.mask);
    // The mask reads the grade's own mask keys only, never the clip mask's.
    EXPECT_EQ(graded.maskShapes, settings.value("gradeMaskShapes").toArray());
    ASSERT_EQ(graded.maskValues.keys(), QList<QString>{"a"});
    EXPECT_DOUBLE_EQ(graded.maskValues.value("a").size, 20);

    QJsonObject adjustOnly = settings;
    // The RGB switch turns on a different section, so grain, vignette, sharpening and the grade
    // mask must stay neutral although their amounts are still stored.
    adjustOnly.insert("gradeRgbEnabled", true);
    const GradeLook plain = gradeLook(adjustOnly);
    EXPECT_EQ(plain.grain, 0.0f);
    EXPECT_EQ(plain.vignette, 0.0f);
    EXPECT_EQ(plain.sharpen, 0.0f);
    EXPECT_FALSE(plain.mask);
    EXPECT_TRUE(plain.maskShapes.isEmpty());
    EXPECT_TRUE(plain.maskValues.isEmpty());

    // Without any switch the look is the neutral one, whatever amounts the document holds.
    EXPECT_EQ(gradeLook(settings), GradeLook());
}

TEST(GradeLook, AReferenceMatchReadsBackAsTheCloneReference)
{
    // These fractions are exact in binary, so the JSON values can be compared for equality. The
    // deviation of 0 must also survive as it is.
    const double mean[3] = {0.25, 0.5, 1};
    const double deviation[3] = {0.125, 0, 0.375};
    QJsonObject settings = referenceMatchSettings(mean, deviation);
    EXPECT_EQ(settings.value("gradeCloneMean"), (QJsonArray{0.25, 0.5, 1}));
    EXPECT_EQ(settings.value("gradeCloneStd"), (QJsonArray{0.125, 0, 0.375}));
    EXPECT_EQ(settings.value("gradeCloneReady"), true);
    // The match writes the two lists and the ready flag but not the switch, which has to be set
    // separately before the look matches the reference.
    EXPECT_EQ(settings.size(), 3);

    settings.insert("gradeCloneEnabled", true);
    const GradeLook look = gradeLook(settings);
    EXPECT_TRUE(look.matchesReference());
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(look.cloneMean[k], float(mean[k])) << k;
        EXPECT_FLOAT_EQ(look.cloneDeviation[k], float(deviation[k])) << k;
    }
}

TEST(LayerLook, ReadsEachFamilyFromTheTransform)
{
    ClipTransform transform;
    transform.x = 12;
    transform.visual = QJsonObject{{"gradeAdjustmentLayer", true}, {"gradeAdjustEnabled", true},
        {"gradeSaturation", -50}, {"opacity", 40},
        {"clipEffects",
            QJsonArray{QJsonObject{{"resourceKind", "filter"}}, QJsonObject{{"resourceKind", "transition"}}}}};
    const LayerLook look = layerLook(transform);
    // Comparing with visualLook and gradeLook pins layerLook to the same results; the literal
    // values below guard against all of them being wrong together.
    EXPECT_EQ(look.placement, visualLook(transform));
    EXPECT_EQ(look.grade, gradeLook(transform.visual));
    EXPECT_EQ(look.placement.x, 12);
    EXPECT_EQ(look.placement.opacity, 40);
    EXPECT_TRUE(look.placement.adjustment);
    // One entry of kind transition in clipEffects is enough, even when it follows a filter.
    EXPECT_TRUE(look.placement.transition);
    EXPECT_FLOAT_EQ(look.grade.saturation, -0.5f);
}

} // namespace
} // namespace tesk

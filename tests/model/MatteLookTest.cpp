/*
 * Checks how loosely typed JSON settings become the typed looks a layer is drawn from. Settings go
 * in as a QJsonObject, and the tests compare the resulting fields, or whole looks by equality. The
 * cases separate a missing key, a value of another type and a value whose switch is off, because
 * each can give a different result. The last test moves up to the layer look, where matte, beauty,
 * grade and effects are read from one object.
 */
#include "model/settings/MatteLook.h"
#include "model/LayerLook.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The id "r" is what ties this shape to the "mask:r:..." keys in the tests below.
const QJsonArray kRectangle{QJsonObject{{"id", "r"}, {"type", "rect"}}};

// Values alone do not wake the matte: a chroma strength and a shape list without their switches
// must equal a default-built look.
TEST(MatteLook, ALayerWithoutMatteWorkReadsNothingMore)
{
    EXPECT_EQ(matteLook(QJsonObject{{"chromaStrength", 80}, {"maskShapes", kRectangle}}), MatteLook{});
    EXPECT_FALSE(matteLook({}).active);
}

TEST(MatteLook, ReadsOverTheMatteDefaultsAndKeepsOnlyUsedLists)
{
    const QJsonObject tracking{{"frames", QJsonArray{1}}};
    // 0x100FF00 has bit 24 set, so it shows the masking: only 0x00FF00 is left. Neither cut-out
    // switch is present here, yet the tracking still has to set framesMatter.
    const MatteLook look = matteLook(QJsonObject{{"chromaEnabled", true}, {"chromaColor", 0x100FF00},
        {"cutoutStrokes", QJsonArray{QJsonObject{{"id", "s"}}}}, {"cutoutTracking", tracking},
        {"maskShapes", kRectangle}, {"mask:r:feather", 3}, {"gradeMask:r:feather", 9}, {"opacity", 20},
        {"sourceTimeMap", QJsonObject{{"points", QJsonArray{}}}}});
    EXPECT_TRUE(look.active);
    EXPECT_TRUE(look.chromaEnabled);
    EXPECT_EQ(look.chromaColor, 0x00FF00u) << "a colour keeps its 24 bits";
    EXPECT_FALSE(look.cutoutUsed) << "a cut-out needs its switch and its apply";
    EXPECT_TRUE(look.cutoutStrokes.isEmpty()) << "an unused cut-out keeps no records";
    EXPECT_TRUE(look.framesMatter) << "a tracked cut-out is read at the frame's time";
    EXPECT_FALSE(look.maskUsed) << "shapes without the mask switch draw nothing";
    EXPECT_TRUE(look.maskValues.isEmpty());
    EXPECT_DOUBLE_EQ(look.cutoutScaleX, 1);
    // The map counts as present although its point list is empty.
    EXPECT_FALSE(look.timeMap.empty());

    const MatteLook masked = matteLook(QJsonObject{{"maskEnabled", true}, {"maskShapes", kRectangle},
        {"mask:r:feather", 3}, {"gradeMask:r:feather", 9}, {"maskShadowOpacity", "dark"}});
    EXPECT_TRUE(masked.maskUsed);
    EXPECT_EQ(masked.maskShapes, kRectangle);
    // The keys are asserted first, since value("r") on a missing key would return a default-built
    // entry and blur the next check.
    ASSERT_EQ(masked.maskValues.keys(), QList<QString>{"r"});
    EXPECT_DOUBLE_EQ(masked.maskValues.value("r").feather, 3) << "the grade's own mask is not the matte's";
    EXPECT_DOUBLE_EQ(masked.maskShadowOpacity, 0) << "a number of another type reads as 0";
    EXPECT_FALSE(masked.framesMatter);
}

TEST(MaskShapeValues, MissingKeysTakeTheMatteDefaultsAndOtherTypesReadAsZero)
{
    // Reading does not enforce the validator's ranges: align -1.5 becomes -1, not the -2 of
    // rounding down, and not 0 either. The "other" key checks that ids do not mix.
    const QJsonObject settings{{"mask:r:x", 12.5}, {"mask:r:size", "wide"}, {"mask:r:style", 2.9},
        {"mask:r:align", -1.5}, {"mask:r:font", "Serif"}, {"gradeMask:r:x", -40}, {"gradeMask:r:text", "Hi"},
        {"mask:other:x", 99}};
    const MaskShapeValues matte = maskShapeValues(settings, QStringLiteral("r"), MaskFamily::Matte);
    EXPECT_DOUBLE_EQ(matte.x, 12.5);
    EXPECT_DOUBLE_EQ(matte.size, 0) << "a size of another type reads as 0";
    EXPECT_EQ(matte.style, 2) << "a choice rounds toward zero";
    EXPECT_EQ(matte.align, -1);
    EXPECT_EQ(matte.font, "Serif");
    EXPECT_DOUBLE_EQ(matte.fontSize, 50) << "a missing font size takes its default";
    EXPECT_EQ(matte.text, QString::fromUtf8("文字")) << "missing text takes its default";
    EXPECT_DOUBLE_EQ(matte.y, 0);

    // The grade's own mask reads its own keys over the same defaults.
    const MaskShapeValues grade = maskShapeValues(settings, QStringLiteral("r"), MaskFamily::Grade);
    EXPECT_DOUBLE_EQ(grade.x, -40);
    EXPECT_EQ(grade.text, "Hi");
    // The size here is 50 because the grade has no size key, while the matte's size above is 0
    // because its key holds a string.
    EXPECT_DOUBLE_EQ(grade.size, 50);
    EXPECT_TRUE(grade.font.isEmpty());

    // A list reads each id once; a shape without parameters takes every default.
    const QJsonArray shapes{QJsonObject{{"id", "r"}}, QJsonObject{{"id", "fresh"}}, QJsonObject{{"id", "r"}}};
    // Three entries with two distinct ids give two results.
    const MaskShapeParameters all = maskShapeParameters(settings, shapes, MaskFamily::Matte);
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(all.value("r"), matte);
    EXPECT_EQ(all.value("fresh"), maskShapeValues(QJsonObject(), QStringLiteral("fresh"), MaskFamily::Matte));
    EXPECT_DOUBLE_EQ(all.value("fresh").size, 50);
    EXPECT_FALSE(all.contains("other")) << "parameters of shapes outside the list are not read";
}

TEST(MatteLook, OutlinesTakeTheirOwnFallbacks)
{
    const MatteOutlineLook plain = matteOutlineLook({}, QStringLiteral("maskOutline"));
    EXPECT_EQ(plain, MatteOutlineLook{});
    EXPECT_DOUBLE_EQ(plain.size, 4);
    EXPECT_EQ(plain.colour, 0xFFFFFFu);
    // Unlike a mask shape's size, an outline size of the wrong type falls back to 4 instead of 0.
    // Opacity 250 is a percentage, so it would be 2.5 without the cap at 1.
    const MatteOutlineLook set = matteOutlineLook(
        QJsonObject{{"cutoutOutlineType", 2.7}, {"cutoutOutlineEnabled", true}, {"cutoutOutlineSize", "big"},
            {"cutoutOutlineColor", 0xFF0000}, {"cutoutOutlineOpacity", 250}},
        QStringLiteral("cutoutOutline"));
    EXPECT_EQ(set.type, 2) << "a type rounds toward zero";
    EXPECT_TRUE(set.enabled);
    EXPECT_DOUBLE_EQ(set.size, 4) << "a size of another type takes the fallback";
    EXPECT_EQ(set.colour, 0xFF0000u);
    EXPECT_DOUBLE_EQ(set.opacity, 1) << "opacity stops at 100 %";
}

TEST(MatteLook, TheLayerLookCarriesEveryPixelFamily)
{
    ClipTransform transform;
    transform.visual = QJsonObject{{"chromaEnabled", true}, {"beautyEnabled", true},
        {"beautyObjects", QJsonObject{{"f", QJsonObject{}}}}, {"gradeAdjustEnabled", true},
        {"fxPasses", QJsonArray{QJsonObject{{"type", 6}, {"phase", 0.5}}}}};
    const LayerLook look = layerLook(transform);
    EXPECT_TRUE(look.matte.chromaEnabled);
    EXPECT_TRUE(look.beauty.active());
    EXPECT_TRUE(look.grade.adjust);
    ASSERT_EQ(look.effects.passes.size(), 1);
    // Both entry points must agree, so a family added to one has to be added to the other.
    EXPECT_EQ(settingsLook(transform.visual), look);
}

} // namespace
} // namespace tesk

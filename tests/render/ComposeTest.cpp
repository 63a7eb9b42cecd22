#include "render/Compose.h"
#include "render/RenderCaches.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

QImage filled(QRgb colour)
{
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

VisualLook blended(bool enabled, double opacity, const char* mode = "normal")
{
    VisualLook look;
    look.blendEnabled = enabled;
    look.opacity = opacity;
    look.blendMode = QLatin1String(mode);
    return look;
}

// A full flash: grey 100 becomes 164.
const QJsonObject kFlash{{"gradeAdjustmentLayer", true}, {"gradeBeatEnabled", true}, {"gradeBeatStyle", 1},
    {"gradeBeatPulse", 100}, {"gradeBeatStrength", 100}};

TEST(ComposeAdjustment, GradesWhatLiesBeneathAtItsOpacityAndNeverTheBareBackground)
{
    struct Row {
        const char* reason;
        bool overPictures;
        VisualLook look;
        int grey;
    };
    const Row rows[] = {
        {"full", true, blended(true, 100), 164},
        // 100 + (164 − 100) / 2 = 132.
        {"half", true, blended(true, 50), 132},
        {"none", true, blended(true, 0), 100},
        {"blendingOffIsFull", true, blended(false, 0), 164},
        {"bareBackground", false, blended(true, 100), 100},
    };
    for (const Row& row : rows) {
        RenderCaches caches;
        QImage canvas = filled(qRgb(100, 100, 100));
        LayerLook look;
        look.placement = row.look;
        look.grade = gradeLook(kFlash);
        composeAdjustment(canvas, row.overPictures, look, QSize(), caches);
        EXPECT_NEAR(qRed(canvas.pixel(4, 3)), row.grey, 1) << row.reason;
        EXPECT_EQ(qAlpha(canvas.pixel(4, 3)), 255) << row.reason;
    }
}

TEST(ComposeAdjustment, ATransitionAppliesItsOpacityOnceOverBlack)
{
    ClipTransform transition;
    transition.visual = QJsonObject{{"gradeAdjustmentLayer", true},
        {"clipEffects", QJsonArray{QJsonObject{{"resourceKind", "transition"}}}}, {"opacity", 50}};
    const LayerLook look = layerLook(transition);
    ASSERT_TRUE(look.placement.transition);
    RenderCaches caches;
    QImage canvas = filled(qRgb(200, 40, 40));
    // Unmoved, the picture at half opacity over black replaces the canvas: (100, 20, 20). Mixing
    // that back at the blend opacity as well would give (150, 30, 30).
    composeAdjustment(canvas, true, look, QSize(), caches);
    const QRgb centre = canvas.pixel(4, 3);
    EXPECT_NEAR(qRed(centre), 100, 1);
    EXPECT_NEAR(qGreen(centre), 20, 1);
    EXPECT_NEAR(qBlue(centre), 20, 1);
}

TEST(ComposeLayerPicture, BlendsOnlyWhileBlendingIsOn)
{
    struct Row {
        const char* reason;
        VisualLook look;
        QRgb expected;
    };
    // Grey 128 over a canvas of (200, 100, 50).
    const Row rows[] = {
        {"over", blended(true, 100), qRgb(128, 128, 128)},
        {"halfOver", blended(true, 50), qRgb(164, 114, 89)},
        {"multiply", blended(true, 100, "multiply"), qRgb(100, 50, 25)},
        // A blend mode left behind when blending was switched off no longer counts.
        {"multiplyWithBlendingOff", blended(false, 30, "multiply"), qRgb(128, 128, 128)},
        {"transparent", blended(true, 0, "multiply"), qRgb(200, 100, 50)},
    };
    const QImage grey = filled(qRgb(128, 128, 128));
    for (const Row& row : rows) {
        QImage canvas = filled(qRgb(200, 100, 50));
        composeLayerPicture(canvas, grey, row.look);
        const QRgb p = canvas.pixel(4, 3);
        EXPECT_NEAR(qRed(p), qRed(row.expected), 1) << row.reason;
        EXPECT_NEAR(qGreen(p), qGreen(row.expected), 1) << row.reason;
        EXPECT_NEAR(qBlue(p), qBlue(row.expected), 1) << row.reason;
    }
}

} // namespace
} // namespace tesk

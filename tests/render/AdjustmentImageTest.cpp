/*
 * Checks which effect lists mark an adjustment layer's look as a transition, and what
 * adjustmentImage() makes of a small red picture. Settings are built as JSON, split by layer()
 * into a ClipTransform, turned into a look and then applied, so a test states only the keys it
 * cares about. The table rows carry a name that is printed when their check fails.
 */
#include "render/AdjustmentImage.h"
#include "model/LayerLook.h"
#include "render/RenderCaches.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

QJsonObject withEffects(const QJsonArray& effects)
{
    return QJsonObject{{QStringLiteral("gradeAdjustmentLayer"), true}, {QStringLiteral("clipEffects"), effects}};
}

QJsonObject transition(const QJsonObject& extra = {})
{
    QJsonObject settings = withEffects(QJsonArray{QJsonObject{{QStringLiteral("resourceKind"), "transition"}}});
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// An adjustment layer's evaluated transform of these settings: the placement keys become its own
// fields, as the evaluation leaves them.
ClipTransform layer(const QJsonObject& settings)
{
    ClipTransform transform;
    transform.visual = settings;
    // The defaults are the identity placement: no shift, full scale and no turn.
    transform.x = settings.value(QStringLiteral("x")).toDouble(0);
    transform.y = settings.value(QStringLiteral("y")).toDouble(0);
    transform.scaleX = settings.value(QStringLiteral("scaleX")).toDouble(1);
    transform.scaleY = settings.value(QStringLiteral("scaleY")).toDouble(1);
    transform.rotation = settings.value(QStringLiteral("rotation")).toDouble(0);
    // Taken out of the JSON so that each placement value exists only once, in the transform's own
    // fields.
    for (const char* key : {"x", "y", "scaleX", "scaleY", "rotation"})
        transform.visual.remove(QLatin1String(key));
    return transform;
}

QImage adjusted(const QImage& picture, const QJsonObject& settings, QSize canvas, RenderCaches& caches)
{
    return adjustmentImage(picture, layerLook(layer(settings)), canvas, caches);
}

TEST(AdjustmentImage, OnlyATransitionEffectMakesATransitionAdjustment)
{
    struct Row {
        const char* reason;
        QJsonObject settings;
        bool transition;
    };
    // The kind must match exactly, case included, and one match anywhere in the list is enough.
    // The bare 7 is an entry that is not an object and must not hide the transition after it.
    const Row rows[] = {
        {"noEffects", QJsonObject{}, false},
        {"effectsNotAnArray", QJsonObject{{QStringLiteral("clipEffects"), "transition"}}, false},
        {"otherKinds", withEffects(QJsonArray{QJsonObject{{QStringLiteral("resourceKind"), "filter"}}}), false},
        {"kindInCapitals", withEffects(QJsonArray{QJsonObject{{QStringLiteral("resourceKind"), "Transition"}}}), false},
        {"oneTransitionAmongOthers",
            withEffects(QJsonArray{QJsonObject{{QStringLiteral("resourceKind"), "filter"}}, 7,
                QJsonObject{{QStringLiteral("resourceKind"), "transition"}}}),
            true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(visualLook(layer(row.settings)).transition, row.transition) << row.reason;
}

// Opaque red at 40 by 20, the same 2:1 shape as the 400 by 200 canvas used below, so one picture
// pixel is ten canvas units on both axes.
QImage redPicture()
{
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    return picture;
}

TEST(AdjustmentImage, AnOrdinaryAdjustmentWithoutAGradeKeepsThePicture)
{
    RenderCaches caches;
    const QImage picture = redPicture();
    EXPECT_EQ(adjusted(picture, withEffects({}), QSize(), caches), picture);
}

TEST(AdjustmentImage, ATransitionMovesThePictureOverBlackWithItsOwnOpacity)
{
    RenderCaches caches;
    struct Row {
        const char* reason;
        QJsonObject settings;
        QSize canvas;
        QRgb centre;
        QRgb corner;
    };
    // Half scale leaves 20 by 10 pixels around the centre, x from 10 to 30 and y from 5 to 15, so
    // (1, 1) is black while (20, 10) stays red. Half opacity over black gives 255 * 0.5 = 127.5,
    // expected as 128. The move of ten pixels to the right also uncovers (1, 1) and keeps the
    // centre covered.
    const Row rows[] = {
        {"untransformedAtItsOwnSize", transition(), QSize(), qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"halfOpacityOverBlack", transition({{QStringLiteral("opacity"), 50}}), QSize(), qRgb(128, 0, 0),
            qRgb(128, 0, 0)},
        {"opacityIgnoredWithoutBlending",
            transition({{QStringLiteral("opacity"), 50}, {QStringLiteral("blendEnabled"), false}}), QSize(),
            qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"halfScaleLeavesBlackAround", transition({{QStringLiteral("scaleX"), 0.5}, {QStringLiteral("scaleY"), 0.5}}),
            QSize(), qRgb(255, 0, 0), qRgb(0, 0, 0)},
        // A move of a quarter of a 400-wide canvas is a quarter of the 40-pixel picture.
        {"movedInCanvasUnits", transition({{QStringLiteral("x"), 100}}), QSize(400, 200), qRgb(255, 0, 0),
            qRgb(0, 0, 0)},
    };
    for (const Row& row : rows) {
        const QImage result = adjusted(redPicture(), row.settings, row.canvas, caches);
        // Ends the test before the pixel reads, which need (20, 10) to lie inside the image.
        ASSERT_EQ(result.size(), QSize(40, 20)) << row.reason;
        // Two steps per channel are allowed for rounding. Alpha is checked on the result alone and
        // must be exactly 255, since the black behind the picture leaves nothing see-through.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
                && std::abs(qBlue(a) - qBlue(b)) <= 2 && qAlpha(a) == 255;
        };
        EXPECT_TRUE(near(result.pixel(20, 10), row.centre))
            << row.reason << " centre " << std::hex << result.pixel(20, 10);
        EXPECT_TRUE(near(result.pixel(1, 1), row.corner)) << row.reason << " corner " << std::hex << result.pixel(1, 1);
    }
}

} // namespace

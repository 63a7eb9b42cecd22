/*
 * Follows an overlay from project to picture. matteOverlayInputs picks the coverage size, strokes,
 * tracking and time for a target, and MatteOverlay::refresh turns those inputs into a preview
 * image and a bounding box. The first two tests read the inputs alone; the last two pass them to
 * an overlay and also count how often it really computes. All start from the project that
 * strokedProject builds.
 */
#include "editor/People/MatteOverlay.h"
#include "EditorTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Points are fractions of the picture, and size is a percentage of its smaller side.
QJsonObject brush(QJsonArray points, double size)
{
    return QJsonObject{{QStringLiteral("referenceTime"), 0}, {QStringLiteral("points"), points},
        {QStringLiteral("size"), size}, {QStringLiteral("erase"), false}, {QStringLiteral("smart"), false}};
}

// One clip of a 1920 × 1080 asset whose cut-out holds a horizontal stroke across the middle half.
Project strokedProject()
{
    Project project = projectWithClips(1);
    // On the 512 × 288 coverage this runs from x = 128 to x = 384 at y = 144, the numbers the
    // bounds test builds on.
    project.clips[0].transform.visual.insert(QStringLiteral("cutoutStrokes"),
        QJsonArray{brush(QJsonArray{QJsonArray{0.25, 0.5}, QJsonArray{0.75, 0.5}}, 10)});
    return project;
}

TEST(MatteOverlay, TheCoverageFitsTheSourceInto512)
{
    Project project = strokedProject();
    // The longer side becomes 512 and the other keeps the aspect: 1080 × 512 / 1920 = 288.
    EXPECT_EQ(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0).size, QSize(512, 288));
    // A source smaller than 512 is scaled up in the same way.
    project.assets[0].width = 100;
    project.assets[0].height = 50;
    EXPECT_EQ(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0).size, QSize(512, 256));
    // Without an asset there is no aspect to keep, so the coverage is a square.
    project.assets.clear();
    EXPECT_EQ(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0).size, QSize(512, 512));
}

TEST(MatteOverlay, AShapeTargetTakesItsStrokesAndNoTracking)
{
    Project project = strokedProject();
    // This is a reference into the project, so the inserts below change what the later calls read.
    QJsonObject& visual = project.clips[0].transform.visual;
    const QJsonArray own{brush(QJsonArray{QJsonArray{0.1, 0.1}}, 5)};
    visual.insert(QStringLiteral("gradeMaskShapes"),
        QJsonArray{QJsonObject{
            {QStringLiteral("id"), "g"}, {QStringLiteral("type"), "cutout"}, {QStringLiteral("strokes"), own}}});
    // One member keeps the tracking from being empty, so the isEmpty checks below tell tracking
    // that was left out from tracking that was never there.
    visual.insert(QStringLiteral("cutoutTracking"), QJsonObject{{QStringLiteral("m"), QJsonObject()}});
    EXPECT_EQ(matteOverlayInputs(project, 0, QStringLiteral("g"), true, 0).strokes, own);
    // Outside the grade scope, or naming no shape, the cut-out's strokes show.
    const MatteOverlayInputs plain = matteOverlayInputs(project, 0, QStringLiteral("g"), false, 0);
    EXPECT_EQ(plain.strokes, visual.value(QLatin1String("cutoutStrokes")).toArray());
    EXPECT_TRUE(plain.tracking.isEmpty());
    // Only the strokes fall back to the cut-out here. The time is -1 when no tracking is drawn,
    // which differs from the playhead of 0 that was passed in.
    EXPECT_EQ(plain.time, -1);
    // The cut-out's tracking is drawn at the source time under the playhead.
    const MatteOverlayInputs cutout = matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 700);
    EXPECT_FALSE(cutout.tracking.isEmpty());
    EXPECT_EQ(cutout.time, 700);
    project.clips[0].reversed = true;
    // A reversed clip counts back from the last time before its end at 4000, so playhead 700 shows
    // 3299.
    EXPECT_EQ(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 700).time, 4000 - 700 - 1);
}

TEST(MatteOverlay, BoundsOfAKnownStrokeAsFractionsOfTheCoverage)
{
    const Project project = strokedProject();
    MatteOverlay overlay;
    overlay.refresh(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0));
    const QVariantMap bounds = overlay.bounds();
    // The brush is 10% of the smaller side across: 28.8 of 288 pixels.
    const double radius = 14.4;
    // Each edge may be off by three pixels. Width and height depend on two edges, hence twice the
    // slack.
    const double slack = 3;
    EXPECT_NEAR(bounds.value("x").toDouble(), (128 - radius) / 512, slack / 512);
    EXPECT_NEAR(bounds.value("width").toDouble(), (256 + 2 * radius) / 512, 2 * slack / 512);
    EXPECT_NEAR(bounds.value("y").toDouble(), (144 - radius) / 288, slack / 288);
    EXPECT_NEAR(bounds.value("height").toDouble(), 2 * radius / 288, 2 * slack / 288);

    // Nothing above 32: the empty box at the far corner.
    MatteOverlayInputs bare = matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0);
    bare.strokes = {};
    overlay.refresh(bare);
    // A refresh without strokes still yields a box with four members, unlike clear(), after which
    // bounds() is an empty map.
    EXPECT_EQ(overlay.bounds(), (QVariantMap{{"x", 1.0}, {"y", 1.0}, {"width", 0.0}, {"height", 0.0}}));
}

TEST(MatteOverlay, BuiltOnceAndReusedWhileNothingChanges)
{
    const Project project = strokedProject();
    MatteOverlay overlay;
    EXPECT_TRUE(overlay.preview().isEmpty());
    const MatteOverlayInputs inputs = matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 0);
    overlay.refresh(inputs);
    const QString first = overlay.preview();
    ASSERT_TRUE(first.startsWith(QStringLiteral("data:image/png;base64,")));
    // The project has no tracking, so moving the playhead to 900 changes nothing that is drawn and
    // must not cause a second computation.
    overlay.refresh(matteOverlayInputs(project, 0, QStringLiteral("cutout"), false, 900));
    EXPECT_EQ(overlay.computations(), 1U);
    EXPECT_EQ(overlay.preview(), first);

    // The preview is the coverage tinted green at 135/255.
    QImage decoded;
    // The data prefix asserted above is 22 characters long; the rest is the encoded PNG.
    ASSERT_TRUE(decoded.loadFromData(QByteArray::fromBase64(first.mid(22).toLatin1()), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(512, 288));
    const QColor centre = decoded.pixelColor(256, 144);
    EXPECT_EQ(centre.alpha(), 135);
    EXPECT_NEAR(centre.green(), 230, 2);
    // The pixel lies far outside the stroke, so it must be fully transparent.
    EXPECT_EQ(decoded.pixelColor(5, 5).alpha(), 0);

    // A cleared overlay shows nothing and is computed again, also for the same inputs.
    overlay.clear();
    EXPECT_TRUE(overlay.preview().isEmpty());
    EXPECT_TRUE(overlay.bounds().isEmpty());
    overlay.refresh(inputs);
    EXPECT_EQ(overlay.computations(), 2U);
    MatteOverlayInputs changed = inputs;
    changed.strokes.append(brush(QJsonArray{QJsonArray{0.1, 0.1}}, 5));
    overlay.refresh(changed);
    EXPECT_EQ(overlay.computations(), 3U);
    EXPECT_NE(overlay.preview(), first);
}

} // namespace
} // namespace tesk

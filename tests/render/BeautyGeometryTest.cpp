/*
 * Checks how landmark records become drawable regions and how warps move pixels. Hand-made JSON
 * entries go through visionPerson into beautyRegions, bounds, point and polygon, and the results
 * are compared with positions worked out from the landmark numbers. The warp tests fill a list
 * with addWarp, run warpImage on a picture whose colours encode row and column, and read back
 * where a pixel's content came from. No state passes from one test to the next.
 */
#include "render/BeautyGeometry.h"
#include "render/BeautyEffects.h"

#include <QJsonArray>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// Landmark k sits at x = 0.001 * k, so a region's x coordinate tells which landmark it came from:
// 0.040 is landmark 40. The y of 0.5 is shared, which makes the rings flat but leaves their order
// readable.
QJsonObject entryWith(int pointCount, QJsonArray box = QJsonArray{0.2, 0.1, 0.4, 0.6})
{
    QJsonArray points;
    for (int k = 0; k < pointCount; ++k)
        points.append(QJsonArray{0.001 * k, 0.5, 0.0});
    return {{"bbox", box}, {"points", points}};
}

// 468 points are just enough for features, and 467 already fall back to an ellipse in the box.
// That box has its centre at (0.4, 0.4) and half sides 0.2 and 0.3, so point 0 of 24 is (0.6, 0.4)
// and point 6, a quarter turn on, is (0.4, 0.7).
TEST(BeautyRegions, AFullFaceGetsEveryRegionAndTooFewPointsAnEllipse)
{
    const BeautyRegions regions = beautyRegions(visionPerson(entryWith(468)), false);
    EXPECT_TRUE(regions.features);
    ASSERT_EQ(regions.outline.size(), 1);
    EXPECT_EQ(regions.outline.at(0).size(), 36);
    EXPECT_EQ(regions.eyes.size(), 2);
    EXPECT_EQ(regions.brows.size(), 2);
    ASSERT_EQ(regions.nose.size(), 1);
    EXPECT_EQ(regions.nose.at(0).size(), 24);
    ASSERT_EQ(regions.mouth.size(), 1);
    EXPECT_EQ(regions.mouth.at(0).at(1), QPointF(0.040, 0.5)) << "landmark 40";

    const BeautyRegions fallback = beautyRegions(visionPerson(entryWith(467)), false);
    EXPECT_FALSE(fallback.features);
    EXPECT_TRUE(fallback.eyes.isEmpty());
    ASSERT_EQ(fallback.outline.size(), 1);
    const QPolygonF ellipse = fallback.outline.at(0);
    ASSERT_EQ(ellipse.size(), 24);
    EXPECT_NEAR(ellipse.at(0).x(), 0.6, 1e-12);
    EXPECT_NEAR(ellipse.at(0).y(), 0.4, 1e-12);
    EXPECT_NEAR(ellipse.at(6).x(), 0.4, 1e-12);
    EXPECT_NEAR(ellipse.at(6).y(), 0.7, 1e-12);

    EXPECT_TRUE(beautyRegions(visionPerson(entryWith(10, QJsonArray{})), false).isEmpty()) << "no box";
    EXPECT_TRUE(beautyRegions(visionPerson(entryWith(10, QJsonArray{0.2, 0.1, 0.0, 0.6})), false).isEmpty())
        << "no width";
}

TEST(BeautyRegions, ABrokenLandmarkEmptiesOnlyItsRingAndPointsAreClampedToTheFrame)
{
    QJsonObject entry = entryWith(478);
    QJsonArray points = entry.value("points").toArray();
    // One coordinate instead of two breaks landmark 454, which belongs to the face oval. The
    // outline list keeps its one entry, now an empty polygon, so code that takes a ring must cope
    // with zero points.
    points[454] = QJsonArray{0.5};
    // Landmark 33 opens the first eye ring. Regions clamp it to (0, 1), while beauty::point scales
    // the raw values: -0.2 * 100 = -20 and 1.4 * 100 = 140.
    points[33] = QJsonArray{-0.2, 1.4};
    entry.insert("points", points);
    const VisionPerson person = visionPerson(entry);
    const BeautyRegions regions = beautyRegions(person, false);
    EXPECT_EQ(regions.outline, QList<QPolygonF>{QPolygonF()});
    ASSERT_EQ(regions.eyes.size(), 2);
    EXPECT_EQ(regions.eyes.at(0).at(0), QPointF(0, 1)) << "clamped in the regions";
    EXPECT_EQ(regions.eyes.at(1).size(), 6) << "the other rings stay";
    EXPECT_EQ(beauty::point(person, 33, QSize(100, 100)), QPointF(-20, 140)) << "but not as a point";
    EXPECT_EQ(beauty::point(person, 454, QSize(100, 100)), QPointF(50, 0)) << "a missing coordinate reads as 0";
    EXPECT_EQ(beauty::point(person, 999, QSize(100, 100)), QPointF(0, 0));
}

// A body tries its stored outlines first, then a torso of four landmarks, then the 24-point
// ellipse. The torso needs 33 points, and both coordinates of hip 23.
TEST(BeautyRegions, BodiesUseTheirOutlinesTheTorsoOrTheBox)
{
    const QJsonArray outlines{QJsonArray{QJsonArray{-1.0, 2.0}, QJsonArray{0.5, 0.5}}};
    QJsonObject withOutlines = entryWith(33);
    withOutlines.insert("outlines", outlines);
    EXPECT_EQ(beautyRegions(visionPerson(withOutlines), true).outline,
        QList<QPolygonF>{QPolygonF({QPointF(-1, 2), QPointF(0.5, 0.5)})})
        << "unchanged, not clamped";

    const BeautyRegions torsoRegions = beautyRegions(visionPerson(entryWith(33)), true);
    EXPECT_FALSE(torsoRegions.features);
    ASSERT_EQ(torsoRegions.outline.size(), 1);
    const QPolygonF torso = torsoRegions.outline.at(0);
    ASSERT_EQ(torso.size(), 4);
    EXPECT_EQ(torso.at(0).x(), 0.011) << "shoulders first";
    // Going from the shoulders to landmark 24 before 23 walks round the torso; the other order
    // would cross the sides into a bow tie.
    EXPECT_EQ(torso.at(2).x(), 0.024) << "then the right hip";
    EXPECT_EQ(beautyRegions(visionPerson(entryWith(32)), true).outline.at(0).size(), 24);
    QJsonObject broken = entryWith(33);
    QJsonArray points = broken.value("points").toArray();
    points[23] = QJsonArray{0.3};
    broken.insert("points", points);
    EXPECT_EQ(beautyRegions(visionPerson(broken), true).outline.at(0).size(), 24);
}

TEST(BeautyRegions, PixelGeometryAndFills)
{
    const VisionPerson person = visionPerson(entryWith(40));
    // Fractions times the frame: 0.2 * 200 = 40, 0.1 * 100 = 10, 0.4 * 200 = 80 and 0.6 * 100 =
    // 60. A box with three numbers gives an empty rectangle instead.
    EXPECT_EQ(beauty::bounds(person, QSize(200, 100)), QRectF(40, 10, 80, 60));
    EXPECT_EQ(beauty::bounds(visionPerson(entryWith(1, QJsonArray{0.1, 0.2, 0.3})), QSize(200, 100)), QRectF());
    const QPainterPath path = beauty::polygon(person, {10, 20, 30}, QSize(1000, 10));
    EXPECT_EQ(path.elementCount(), 4) << "three corners and the close";
    EXPECT_EQ(path.elementAt(1), QPointF(20, 5));

    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // The two-point line runs along the diagonal through both tested pixels. The triangle covers
    // (1, 1) but ends at x + y = 10, so (8, 8) would turn white only if the line were drawn.
    const QPolygonF line({QPointF(0, 0), QPointF(1, 1)});
    const QPolygonF triangle({QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)});
    beauty::fillRegion(painter, {line, triangle}, QSize(10, 10));
    painter.end();
    EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255)) << "inside the triangle";
    EXPECT_EQ(picture.pixel(8, 8), qRgb(0, 0, 0)) << "the two-point ring draws nothing";
}

// A picture whose blue byte is the column and whose green byte is the row.
QImage ramp(int width = 64, int height = 48)
{
    // At the default size the largest bytes are 63 * 3 = 189 and 47 * 4 = 188, so nothing wraps. A
    // much larger picture would repeat colours and no longer name a pixel.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(0, y * 4, x * 3, 255));
    return image;
}

TEST(ImageWarps, AnEmptyOrNeutralListLeavesThePicture)
{
    QThreadPool pool;
    const QImage picture = ramp();
    // Equal cache keys mean that the very same image data comes back, not merely an equal copy.
    EXPECT_EQ(beauty::warpImage(picture, {}, pool).cacheKey(), picture.cacheKey());
    QList<beauty::Warp> warps;
    beauty::addWarp(warps, QPointF(30, 20), 10, 10, 1, 1, 0, 0, 0, 0.3);
    EXPECT_EQ(beauty::warpImage(picture, warps, pool), picture) << "a neutral warp";
    warps.clear();
    beauty::addWarp(warps, QPointF(-100, -100), 20, 20, 0.5, 0.5, 3, 3, 0.2, 0);
    EXPECT_EQ(beauty::warpImage(picture, warps, pool), picture) << "outside the picture";
    // Radii of 0 and -3 both end up as 2, which keeps a degenerate ellipse from being stored.
    beauty::addWarp(warps, QPointF(10, 10), 0, -3, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(warps.last().radiusX, 2);
    EXPECT_EQ(warps.last().radiusY, 2);
}

TEST(ImageWarps, OffsetsAddUpAndSamplesAreBlendedByteByByte)
{
    QThreadPool pool;
    const QImage picture = ramp();
    QList<beauty::Warp> warps;
    // Content moves with the offset, so the output pixel reads from the opposite side: 30 - 5 - 5
    // = column 20. Row 36 is 16 below the centre and thus outside the radius of 15.
    beauty::addWarp(warps, QPointF(30, 20), 15, 15, 1, 1, 5, 0, 0, 0);
    beauty::addWarp(warps, QPointF(30, 20), 15, 15, 1, 1, 5, 0, 0, 0);
    const QImage moved = beauty::warpImage(picture, warps, pool);
    EXPECT_EQ(moved.pixel(30, 20), picture.pixel(20, 20)) << "two offsets of 5 move the centre content by 10";
    EXPECT_EQ(moved.pixel(30, 36), picture.pixel(30, 36)) << "outside the ellipse";

    warps.clear();
    beauty::addWarp(warps, QPointF(30, 20), 15, 15, 1, 1, -0.5, 0, 0, 0);
    const QImage half = beauty::warpImage(picture, warps, pool);
    // Half way between columns 30 and 31: blue 90 and 93 blend to 91.5, rounded away from zero.
    EXPECT_EQ(qBlue(half.pixel(30, 20)), 92);
    EXPECT_EQ(qGreen(half.pixel(30, 20)), 80);

    warps.clear();
    // At the centre the offset of -20 asks for the source (82, 66), which lies outside the 64 x 48
    // picture and is clamped to (63, 47).
    beauty::addWarp(warps, QPointF(62, 46), 30, 30, 1, 1, -20, -20, 0, 0);
    const QImage edge = beauty::warpImage(picture, warps, pool);
    EXPECT_EQ(edge.pixel(62, 46), picture.pixel(63, 47)) << "samples clamp to the last row and column";
}

TEST(ImageWarps, AProtectPointKeepsItsSurroundings)
{
    QThreadPool pool;
    const QImage picture = ramp();
    QList<beauty::Warp> warps;
    beauty::addWarp(warps, QPointF(30, 20), 20, 20, 0.7, 0.7, 2, 1, 0.3, 0);
    warps.last().protectPoints = {QPointF(30, 20)};
    warps.last().protectRadius = 10;
    const QImage warped = beauty::warpImage(picture, warps, pool);
    for (int y = 16; y <= 24; ++y) {
        for (int x = 26; x <= 34; ++x) {
            // A squared distance below 25 means closer than 5 pixels, half the protectRadius of
            // 10. Pixels there must stay exact; the one 8 rows below the centre has to move
            // already.
            const bool near = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 25;
            EXPECT_TRUE(!near || warped.pixel(x, y) == picture.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_NE(warped.pixel(30, 28), picture.pixel(30, 28)) << "beyond the protect radius the warp acts";
}

} // namespace
} // namespace tesk

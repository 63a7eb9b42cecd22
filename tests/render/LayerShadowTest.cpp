/*
 * Checks the shadow of a layer at three levels: the shadow picture made from a layer's silhouette,
 * the geometry behind it (opacity test, convex hull and swept region), and the finished layer
 * painted on a canvas. The picture has its own pixel size and the layer its size in units, so blur
 * and reach are scaled from one to the other. Most shadow calls pass no cache and so make a new
 * picture; the last test shares one cache between calls and counts what it keeps.
 */
#include "render/LayerShadow.h"
#include "render/RenderCaches.h"
#include "render/VisualEffects.h"

#include "RenderTestImages.h"

#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

QPainterPath rectPath(double w, double h)
{
    QPainterPath path;
    path.addRect(0, 0, w, h);
    return path;
}

// Opacity is a percentage and the colour is 0xRRGGBB, black by default. The shadow's other fields,
// such as its direction, keep their own defaults.
LookShadow shadowSettings(double blur, double opacity = 100, int colour = 0)
{
    LookShadow shadow;
    shadow.enabled = true;
    shadow.blur = blur;
    shadow.opacity = opacity;
    shadow.colour = colour;
    return shadow;
}

TEST(LayerShadowImage, MarginFollowsBlurInPicturePixels)
{
    // A picture twice as wide as its layer: r = ceil(12 * 2 * 0.5) = 12, margin 38.
    const QImage picture = solidImage(64, 36, Qt::white);
    const ShadowImage shadow = layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(12), nullptr);
    // The margin is 3 * r + 2, here 3 * 12 + 2 = 38, and it is added on both sides of the picture:
    // 64 + 76 and 36 + 76.
    EXPECT_EQ(shadow.margin, 38);
    EXPECT_EQ(shadow.image.size(), QSize(64 + 76, 36 + 76));
    EXPECT_EQ(shadow.image.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(LayerShadowImage, SharpWithoutBlurSoftWithIt)
{
    const QImage picture = solidImage(40, 40, Qt::white);
    const ShadowImage sharp = layerShadow(picture, rectPath(40, 40), QSizeF(40, 40), shadowSettings(0), nullptr);
    // Without blur r is 0 and only the fixed 2 pixels remain, so column 2 is the first one of the
    // silhouette and column 1 is still margin.
    ASSERT_EQ(sharp.margin, 2);
    EXPECT_EQ(qAlpha(sharp.image.pixel(2, 12)), 255);
    EXPECT_EQ(qAlpha(sharp.image.pixel(1, 12)), 0);

    // Blur 8 on a 40-unit layer of 40 pixels: r = 4, margin 14, reaching 12 pixels out.
    const ShadowImage soft = layerShadow(picture, rectPath(40, 40), QSizeF(40, 40), shadowSettings(8), nullptr);
    ASSERT_EQ(soft.margin, 14);
    // A row through the middle of the picture, far enough from top and bottom that only the left
    // edge has an influence.
    const int row = 14 + 20;
    // Column 1 is 13 pixels outside the picture, one more than the blur reaches.
    EXPECT_EQ(qAlpha(soft.image.pixel(1, row)), 0);
    const int edge = qAlpha(soft.image.pixel(14, row));
    // On the edge about half of the blur's weight falls on the silhouette, so alpha is near the
    // middle; the wide limits do not tie the test to one kernel.
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
    EXPECT_GT(qAlpha(soft.image.pixel(6, row)), 0);
    // The centre is 20 pixels from every edge, beyond the reach of 12, so it keeps its full alpha.
    EXPECT_EQ(qAlpha(soft.image.pixel(14 + 20, row)), 255);
}

TEST(LayerShadowImage, ColourAndOpacityClamp)
{
    const QImage picture = solidImage(20, 20, Qt::white);
    const QPainterPath path = rectPath(20, 20);
    const ShadowImage half = layerShadow(picture, path, QSizeF(20, 20), shadowSettings(0, 50, 0xff8000), nullptr);
    // Half opacity is 127.5, rounded to 128. pixel() returns the stored premultiplied values of
    // this format, so the expected channels are multiplied by alpha: 255 becomes 128 and 128
    // becomes 64.
    EXPECT_EQ(half.image.pixel(10, 10), qRgba(255 * 128 / 255, 128 * 128 / 255, 0, 128));
    // Above 100 the opacity stops at 100, so the two pictures must be identical.
    const ShadowImage over = layerShadow(picture, path, QSizeF(20, 20), shadowSettings(0, 150, 0x123456), nullptr);
    const ShadowImage full = layerShadow(picture, path, QSizeF(20, 20), shadowSettings(0, 100, 0x123456), nullptr);
    EXPECT_EQ(over.image, full.image);
    const ShadowImage negative = layerShadow(picture, path, QSizeF(20, 20), shadowSettings(0, -5), nullptr);
    // Below 0 it stops at 0: the picture keeps its size of 20 + 2 * 2 but is fully transparent.
    EXPECT_EQ(negative.image, transparentCanvas(24, 24));
}

TEST(LayerShadowImage, TransparentPictureCastsItsOwnSilhouette)
{
    QImage picture = transparentCanvas(20, 20);
    // The painter is a temporary and ends with this statement, so the picture is complete before
    // the shadow reads it.
    QPainter(&picture).fillRect(0, 0, 10, 20, Qt::white);
    // The path covers the whole layer, but the picture is not opaque, so its alpha decides the
    // shape: the left half casts a shadow and the right half does not.
    const ShadowImage shadow = layerShadow(picture, rectPath(20, 20), QSizeF(20, 20), shadowSettings(0), nullptr);
    EXPECT_EQ(qAlpha(shadow.image.pixel(2 + 5, 10)), 255);
    EXPECT_EQ(qAlpha(shadow.image.pixel(2 + 15, 10)), 0);
}

TEST(FullyOpaque, FormatsAndOneTranslucentPixel)
{
    // RGB32 has no alpha channel, so the answer does not depend on the pixels, which are not even
    // filled here.
    EXPECT_TRUE(fullyOpaque(QImage(8, 8, QImage::Format_RGB32)));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(fullyOpaque(picture));
    // An alpha of 254 in the very last pixel is the smallest deviation at the latest place, so the
    // scan must not stop early or round.
    picture.setPixel(7, 7, qRgba(255, 255, 255, 254));
    EXPECT_FALSE(fullyOpaque(picture));
}

TEST(ConvexHull, Shapes)
{
    const QPolygonF two{QPointF(3, 1), QPointF(0, 0)};
    // Fewer than three points have no hull to compute and come back unchanged, in their given
    // order.
    EXPECT_EQ(convexHull(two), two);
    const QPolygonF square{QPointF(0, 0), QPointF(4, 0), QPointF(4, 4), QPointF(0, 4), QPointF(2, 2)};
    const QPolygonF hull = convexHull(square);
    EXPECT_EQ(hull.size(), 4);
    EXPECT_EQ(hull.first(), QPointF(0, 0));
    EXPECT_FALSE(hull.contains(QPointF(2, 2)));
    const QPolygonF line{QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)};
    // Points on one straight line reduce to the two ends; the middle ones would add corners
    // without a turn.
    EXPECT_EQ(convexHull(line), (QPolygonF{QPointF(0, 0), QPointF(3, 3)}));
}

TEST(ShadowSupport, SweepsAlongTheAngle)
{
    const QImage picture = solidImage(20, 10, Qt::white);
    // An angle of 90 points down, as y grows downward: the region keeps its width of 20 and
    // reaches 10 + 100 = 110.
    const QPainterPath down = directionalShadowSupport(picture, rectPath(20, 10), QSizeF(20, 10), 90, 100, nullptr);
    EXPECT_DOUBLE_EQ(down.boundingRect().left(), 0);
    EXPECT_DOUBLE_EQ(down.boundingRect().right(), 20);
    EXPECT_DOUBLE_EQ(down.boundingRect().bottom(), 110);
    EXPECT_DOUBLE_EQ(down.boundingRect().top(), 0);
    // Angles wrap at 360, so 405 is the same direction as 45, and even the paths must be equal.
    const QPainterPath a = directionalShadowSupport(picture, rectPath(20, 10), QSizeF(20, 10), 405, 50, nullptr);
    const QPainterPath b = directionalShadowSupport(picture, rectPath(20, 10), QSizeF(20, 10), 45, 50, nullptr);
    EXPECT_EQ(a, b);
}

TEST(ShadowSupport, CutOutPictureKeepsToItsVisibleHalf)
{
    QImage picture = transparentCanvas(20, 10);
    QPainter(&picture).fillRect(0, 0, 10, 10, Qt::white);
    // The picture has half as many pixels as the layer has units, so its 10 opaque columns cover
    // 20 units. Downward the region reaches 20 + 30 = 50.
    const QPainterPath region = directionalShadowSupport(picture, rectPath(40, 20), QSizeF(40, 20), 90, 30, nullptr);
    EXPECT_NEAR(region.boundingRect().right(), 20, 1e-6);
    EXPECT_NEAR(region.boundingRect().bottom(), 50, 1e-6);
    const QPainterPath empty
        = directionalShadowSupport(transparentCanvas(20, 10), rectPath(40, 20), QSizeF(40, 20), 90, 30, nullptr);
    // A picture with nothing visible has no silhouette to sweep.
    EXPECT_TRUE(empty.isEmpty());
}

// A 64x36 opaque picture at half scale on a 128x72 canvas: the layer covers x 32..96, y 18..54.
QImage withShadow(const QJsonObject& visual)
{
    // Each call has its own caches, so two canvases that are compared were drawn independently.
    RenderCaches caches;
    ClipTransform transform;
    transform.visual = visual;
    transform.scaleX = transform.scaleY = 0.5;
    QImage canvas = transparentCanvas(128, 72);
    QPainter painter(&canvas);
    paintVisualLayer(&painter, solidImage(64, 36, Qt::white), transform, QSize(128, 72), {}, nullptr, caches, false);
    // Ends the painting before the canvas is returned, so no painter is active on it any more.
    painter.end();
    return canvas;
}

TEST(LayerShadowPainting, DefaultsFallToTheLowerRight)
{
    const QImage canvas = withShadow({{"shadowEnabled", true}});
    // This pixel is 3 to the right of and below the layer's corner at (96, 54), so only the shadow
    // can have coloured it.
    EXPECT_GT(canvas.pixelColor(99, 57).alpha(), 0);
    EXPECT_LT(canvas.pixelColor(99, 57).alpha(), 128);
    EXPECT_EQ(canvas.pixelColor(29, 15).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(29, 36).alpha(), 0);
    // The layer is painted over its shadow, so its own pixels stay pure white.
    EXPECT_EQ(canvas.pixelColor(64, 36), QColor(Qt::white));
    EXPECT_TRUE(premultipliedValid(canvas));
}

TEST(LayerShadowPainting, DistanceAndBlurSetTheReach)
{
    // No blur, 20 units right: a sharp band 10 canvas pixels wide beside the layer.
    const QImage sharp = withShadow({{"shadowEnabled", true}, {"shadowBlur", 0}, {"shadowDistance", 20},
        {"shadowAngle", 0}, {"shadowOpacity", 100}});
    EXPECT_EQ(sharp.pixelColor(100, 36), QColor(Qt::black));
    // The 20 units become 10 canvas pixels at half scale, so the band ends at 96 + 10 = 106.
    EXPECT_EQ(sharp.pixelColor(107, 36).alpha(), 0);
    // Angle 0 moves the shadow only sideways, so above the layer, which starts at y 18, nothing
    // appears.
    EXPECT_EQ(sharp.pixelColor(100, 16).alpha(), 0);
    const QImage soft = withShadow({{"shadowEnabled", true}, {"shadowBlur", 20}, {"shadowDistance", 20},
        {"shadowAngle", 0}, {"shadowOpacity", 100}});
    // The blur spreads the same shadow past its sharp end and in return thins it inside the band.
    EXPECT_GT(soft.pixelColor(107, 36).alpha(), 0);
    EXPECT_LT(soft.pixelColor(100, 36).alpha(), 255);
}

TEST(LayerShadowPainting, ZeroOpacityDrawsNothing)
{
    // At opacity 0 the enabled shadow must match a canvas without one, pixel for pixel.
    EXPECT_EQ(withShadow({{"shadowEnabled", true}, {"shadowOpacity", 0}}), withShadow({}));
    EXPECT_EQ(withShadow({{"shadowEnabled", false}, {"shadowOpacity", 100}}), withShadow({}));
}

} // namespace

TEST(LayerShadowCache, RepeatsComeFromTheCallersCacheAndAChangedColourIsMadeAgain)
{
    const QImage picture = solidImage(32, 18, Qt::white);
    LayerShadowCache cache;
    const ShadowImage first = layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(4), &cache);
    const ShadowImage again = layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(4), &cache);
    // Equal cache keys mean that both calls returned the same image data and not two pictures that
    // look alike.
    EXPECT_EQ(first.image.cacheKey(), again.image.cacheKey());
    // Any opaque picture of the size has the same silhouette, so the same shadow.
    const ShadowImage red
        = layerShadow(solidImage(32, 18, Qt::red), rectPath(32, 18), QSizeF(32, 18), shadowSettings(4), &cache);
    EXPECT_EQ(red.image.cacheKey(), first.image.cacheKey());
    const ShadowImage tinted
        = layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(4, 100, 0xff0000), &cache);
    EXPECT_NE(tinted.image.cacheKey(), first.image.cacheKey());
    // The mask depends on silhouette and blur but not on colour, so all four calls share one. The
    // finished shadows are kept per colour, which makes two: black and red.
    EXPECT_EQ(cache.masks.size(), 1);
    EXPECT_EQ(cache.shadows.size(), 2);
    // Without a cache every call makes its own picture.
    EXPECT_NE(layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(4), nullptr).image.cacheKey(),
        layerShadow(picture, rectPath(32, 18), QSizeF(32, 18), shadowSettings(4), nullptr).image.cacheKey());
}

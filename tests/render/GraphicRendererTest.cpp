/*
 * Draws shapes and stickers through renderGraphic and checks single pixels, raster sizes and the
 * identity of the images that come back. A clip carries the graphic's description in its subtitle
 * and the look in its transform's visual settings, and the raster is the box plus a margin on
 * every side, so pixel positions in the tests include that margin. Sticker tests first write or
 * generate a file and then point a clip at it. The cache test compares cache keys instead of
 * pixels, because it asks whether a raster was reused and not whether it looks the same.
 */
#include "render/GraphicRenderer.h"

#include "RenderTestImages.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Makes the smallest clip that the renderer needs. An empty style leaves all look settings to
// their defaults, which give a box of 320 x 240.
TextClip graphicClip(const QJsonObject& graphic, const QJsonObject& style = {})
{
    TextClip clip;
    clip.enabled = true;
    clip.durationMs = 3000;
    clip.subtitle = {{"graphic", graphic}};
    clip.transform.visual = style;
    return clip;
}

QJsonObject shape(const char* kind)
{
    return {{"kind", QString::fromLatin1(kind)}};
}

// Returns a path in a folder that is created when it is missing. The folder stays after the run,
// so a file from an earlier run may already be there and is overwritten.
QString scratch(const QString& name)
{
    const QString folder = qEnvironmentVariable("TESK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/graphics");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The margin is 2 on each side, 4 with a stroke and 40 with stroke and shadow: 320 + 2 * 40 = 400
// and 240 + 80 = 320.
TEST(GraphicRasterSize, MarginsFollowStrokeAndShadow)
{
    EXPECT_EQ(graphicRasterSize(graphicClip(shape("rectangle"))), QSize(324, 244));
    EXPECT_EQ(graphicRasterSize(graphicClip(shape("rectangle"), {{"textShapeStrokeEnabled", true}})), QSize(328, 248));
    EXPECT_EQ(graphicRasterSize(graphicClip(
                  shape("rectangle"), {{"textShapeStrokeEnabled", true}, {"textShapeShadowEnabled", true}})),
        QSize(400, 320));
    // Fractions are rounded up to whole pixels: 10.2 + 4 = 14.2 becomes 15, while 3 + 4 stays 7.
    EXPECT_EQ(graphicRasterSize(graphicClip(shape("rectangle"), {{"textShapeWidth", 10.2}, {"textShapeHeight", 3}})),
        QSize(15, 7));
}

// One shape with two probes in raster pixels: one that the fill must cover and one that must stay
// transparent. The outside probe can lie within the box, where the shape leaves a corner free.
struct KindCase {
    const char* kind;
    QPoint inside;
    QPoint outside;
};

class GraphicKinds : public ::testing::TestWithParam<KindCase> { };

TEST_P(GraphicKinds, FillsItsShape)
{
    const KindCase& row = GetParam();
    const QImage raster = renderGraphic(graphicClip(shape(row.kind), {{"textShapeFillColor", 0xff0000}}), 0);
    // The probes assume this size, so a wrong size ends the test before any pixel is read.
    ASSERT_EQ(raster.size(), QSize(324, 244)) << row.kind;
    EXPECT_EQ(raster.pixel(row.inside), qRgb(255, 0, 0)) << row.kind;
    EXPECT_EQ(qAlpha(raster.pixel(row.outside)), 0) << row.kind;
    EXPECT_TRUE(premultipliedValid(raster));
}

// Box (2, 2, 320, 240).
INSTANTIATE_TEST_SUITE_P(Graphic, GraphicKinds,
    ::testing::Values(KindCase{"rectangle", {5, 5}, {1, 1}}, KindCase{"circle", {162, 122}, {8, 8}},
        KindCase{"triangle", {162, 200}, {20, 20}}, KindCase{"diamond", {162, 122}, {20, 20}},
        KindCase{"trapezoid", {162, 200}, {10, 10}}, KindCase{"arrow", {300, 122}, {300, 20}}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST(GraphicRenderer, LineShowsOnlyItsOutline)
{
    // Fill is on by default, but a line encloses no area, so the raster has its normal size and
    // nothing in it.
    const QImage filled = renderGraphic(graphicClip(shape("line")), 0);
    EXPECT_TRUE(filled == transparentCanvas(324, 244));
    const QImage stroked = renderGraphic(graphicClip(shape("line"), {{"textShapeStrokeEnabled", true}}), 0);
    EXPECT_GT(qAlpha(stroked.pixel(160, 122)), 200);
    // Far above the line the raster stays clear, so the stroke follows the line and not the edge
    // of the box.
    EXPECT_EQ(qAlpha(stroked.pixel(160, 60)), 0);
}

TEST(GraphicRenderer, StrokeStylesShadowAndOpacity)
{
    // The fill is off so that the images differ only in their outline; a filled box would hide the
    // inner half of the gaps.
    const QJsonObject outline{
        {"textShapeFillEnabled", false}, {"textShapeStrokeEnabled", true}, {"textShapeStrokeSize", 4}};
    QJsonObject dashed = outline;
    dashed.insert(QStringLiteral("textShapeStrokeStyle"), 1);
    QJsonObject dotted = outline;
    dotted.insert(QStringLiteral("textShapeStrokeStyle"), 2);
    // A style number without a meaning of its own falls back to the solid line, the same as
    // leaving the key out.
    QJsonObject other = outline;
    other.insert(QStringLiteral("textShapeStrokeStyle"), 7);
    const QImage solid = renderGraphic(graphicClip(shape("rectangle"), outline), 0);
    EXPECT_NE(renderGraphic(graphicClip(shape("rectangle"), dashed), 0), solid);
    EXPECT_NE(renderGraphic(graphicClip(shape("rectangle"), dotted), 0), solid);
    EXPECT_EQ(renderGraphic(graphicClip(shape("rectangle"), other), 0), solid);

    const QImage shadowed = renderGraphic(graphicClip(shape("rectangle"), {{"textShapeShadowEnabled", true}}), 0);
    // Margin 38: the shadow falls 12 px along 45 degrees, below and right of the box.
    EXPECT_GT(qAlpha(shadowed.pixel(38 + 320 + 6, 38 + 240 + 6)), 0);
    // On the upper left side the margin is just as wide, but the shadow falls away from it.
    EXPECT_EQ(qAlpha(shadowed.pixel(20, 20)), 0);

    const QImage faded = renderGraphic(graphicClip(shape("rectangle"), {{"textShapeOpacity", 40}}), 0);
    // Opacity is a percentage of full alpha: 255 * 40 / 100 = 102.
    EXPECT_EQ(qAlpha(faded.pixel(100, 100)), 102);
}

TEST(GraphicRenderer, RoundedPolygonCorners)
{
    // Custom points are fractions of the box, so these four corners trace the whole 320 x 240
    // rectangle.
    const QJsonObject custom{{"kind", "custom"},
        {"points", QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 0}, QJsonArray{1, 1}, QJsonArray{0, 1}}}};
    const QImage sharp = renderGraphic(graphicClip(custom), 0);
    const QImage rounded
        = renderGraphic(graphicClip(custom, {{"textShapeRoundEnabled", true}, {"textShapeRoundRadius", 40}}), 0);
    EXPECT_EQ(qAlpha(sharp.pixel(4, 4)), 255);
    // The arc's centre is at (42, 42), so this pixel is about 53 away from it, outside the radius
    // of 40. The straight part of the top edge, probed next, is untouched.
    EXPECT_EQ(qAlpha(rounded.pixel(4, 4)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(160, 4)), 255);
    // A radius beyond half of the shorter adjacent edge is cut to it: the triangle still fills its middle.
    const QImage triangle = renderGraphic(
        graphicClip(shape("triangle"), {{"textShapeRoundEnabled", true}, {"textShapeRoundRadius", 5000}}), 0);
    EXPECT_EQ(qAlpha(triangle.pixel(162, 170)), 255);
    // Without points there is nothing to draw, but the result is still a raster of the full size
    // and not a null image.
    const QImage none = renderGraphic(graphicClip(QJsonObject{{"kind", "custom"}, {"points", QJsonArray{}}}), 0);
    EXPECT_EQ(none, transparentCanvas(324, 244));
}

// Null means that no raster was made at all, so a caller has to tell it apart from an empty
// picture. With the margin, 8192 x 8192 becomes 8196 x 8196. The second box has only 8192 pixels
// of its own, but stroke and shadow are added to it and the result is null as well.
TEST(GraphicRenderer, RasterLimitsGiveNull)
{
    EXPECT_TRUE(renderGraphic(graphicClip(shape("rectangle"), {{"textShapeWidth", 8192}, {"textShapeHeight", 8192}}), 0)
                    .isNull());
    EXPECT_TRUE(renderGraphic(
        graphicClip(shape("rectangle"),
            {{"textShapeWidth", 8192}, {"textShapeHeight", 1}, {"textShapeStrokeEnabled", true},
                {"textShapeStrokeSize", 46}, {"textShapeShadowEnabled", true}, {"textShapeShadowDistance", 2000}}),
        0)
                    .isNull());
}

TEST(GraphicStickers, SvgAtTwoSizes)
{
    // The upper-case ending makes sure that the file type is recognised whatever the case of its
    // name.
    const QString path = scratch(QStringLiteral("star.SVG"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
               "<rect x='0' y='0' width='5' height='10' fill='#00ff00'/></svg>");
    // Closing writes out the buffered bytes; the renderer opens the file by its path and must find
    // it complete.
    file.close();
    const QJsonObject sticker{{"kind", "sticker"}, {"path", path}};
    const QImage small = renderGraphic(graphicClip(sticker, {{"textShapeWidth", 40}, {"textShapeHeight", 40}}), 0);
    const QImage large = renderGraphic(graphicClip(sticker, {{"textShapeWidth", 200}, {"textShapeHeight", 100}}), 0);
    // The sticker's box gets the usual margin, 40 + 4 = 44. The green half then ends at 2 + 20 =
    // 22, between the probes at 10 and 32.
    EXPECT_EQ(small.size(), QSize(44, 44));
    EXPECT_EQ(small.pixel(10, 20), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(small.pixel(32, 20)), 0);
    // In the larger raster the border between green and clear lies at 2 + 100 = 102, so 60 is
    // green and 150 is clear.
    EXPECT_EQ(large.pixel(60, 50), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(large.pixel(150, 50)), 0);
}

TEST(GraphicStickers, AnimatedGifPlaysOnceAndHoldsItsLastFrame)
{
    // Three 100 ms frames: red, green, blue.
    ASSERT_TRUE(MediaFixtures::make(QStringLiteral("steps.gif"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=black:s=16x16:r=10:d=0.3,format=rgb24,geq=r='if(eq(N,0),255,0)':g='if(eq(N,1),255,"
                           "0)':b='if(eq(N,2),255,0)'"),
            QStringLiteral("-loop"), QStringLiteral("-1")}));
    const QString path = MediaFixtures::folder() + QStringLiteral("/steps.gif");
    const QJsonObject sticker{{"kind", "sticker"}, {"path", path}, {"animated", true}};
    // Pixel (10, 10) is the middle of the sticker: 2 of margin plus 8 of its 16 pixels.
    auto colourAt = [&](qint64 time) {
        return renderGraphic(graphicClip(sticker, {{"textShapeWidth", 16}, {"textShapeHeight", 16}}), time)
            .pixelColor(10, 10);
    };
    // A threshold instead of exact colours leaves room for the palette of the GIF; a frame with no
    // strong channel gives '?', which matches nothing.
    auto dominant = [](const QColor& c) {
        return c.red() > 200 ? 'r' : c.green() > 200 ? 'g' : c.blue() > 200 ? 'b' : '?';
    };
    EXPECT_EQ(dominant(colourAt(0)), 'r');
    // The probes at 150 and 250 ms sit in the middle of their 100 ms frames, away from the change
    // of frame.
    EXPECT_EQ(dominant(colourAt(150)), 'g');
    EXPECT_EQ(dominant(colourAt(250)), 'b');
    // Long after the last frame, and after the clip's own 3000 ms, the sticker neither starts
    // again nor disappears.
    EXPECT_EQ(dominant(colourAt(60000)), 'b');
}

TEST(GraphicStickers, OnlyRegularFilesAreRead)
{
    // A directory named like a picture passes any test of the file ending, so only a look at the
    // file itself can rule it out.
    const QString folder = scratch(QStringLiteral("folder.png"));
    QDir().mkpath(folder);
    // An unreadable sticker leaves the raster at its full size of 40 + 4 and fully transparent; it
    // is not null.
    const QImage empty = transparentCanvas(44, 44);
    for (const QString& path :
        {folder, scratch(QStringLiteral("missing.png")), QStringLiteral("http://127.0.0.1:1/x.png")}) {
        const QJsonObject sticker{{"kind", "sticker"}, {"path", path}};
        EXPECT_EQ(renderGraphic(graphicClip(sticker, {{"textShapeWidth", 40}, {"textShapeHeight", 40}}), 0), empty)
            << path.toStdString();
    }
}

// The caller's cache hands back the raster it drew for the same style, graphic and sticker
// frame; any of them changed draws again, and without a cache every call draws.
TEST(GraphicRasters, CachedInTheCallersCache)
{
    GraphicRasterCache cache;
    const TextClip red = graphicClip(shape("rectangle"), {{"textShapeFillColor", 0xff0000}});
    const TextClip blue = graphicClip(shape("rectangle"), {{"textShapeFillColor", 0x0000ff}});
    // Copies of a QImage share one cache key until one of them is changed, so an equal key proves
    // that the same raster came back and was not drawn again.
    const qint64 first = renderGraphic(red, 0, &cache).cacheKey();
    EXPECT_EQ(renderGraphic(red, 900, &cache).cacheKey(), first) << "a still graphic is one raster at every time";
    EXPECT_NE(renderGraphic(blue, 0, &cache).cacheKey(), first);
    // The second request for blue has to return blue, although red was stored in the same cache
    // first.
    EXPECT_EQ(renderGraphic(blue, 0, &cache).pixelColor(160, 120), QColor(0, 0, 255));
    EXPECT_NE(
        renderGraphic(graphicClip(shape("circle"), {{"textShapeFillColor", 0xff0000}}), 0, &cache).cacheKey(), first);
    EXPECT_NE(renderGraphic(red, 0).cacheKey(), renderGraphic(red, 0).cacheKey());

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = scratch(QStringLiteral("cached.png"));
    ASSERT_TRUE(picture.save(path));
    const QJsonObject still{{"kind", "sticker"}, {"path", path}};
    // The same file marked as animated: its raster now depends on the time, even though a PNG
    // holds a single picture.
    const QJsonObject moving{{"kind", "sticker"}, {"path", path}, {"animated", true}};
    const QJsonObject size{{"textShapeWidth", 16}, {"textShapeHeight", 16}};
    const qint64 sticker = renderGraphic(graphicClip(still, size), 0, &cache).cacheKey();
    EXPECT_EQ(renderGraphic(graphicClip(still, size), 500, &cache).cacheKey(), sticker);
    const qint64 frame = renderGraphic(graphicClip(moving, size), 0, &cache).cacheKey();
    // Times are grouped in steps of 40 ms, so 0 and 39 share a raster and 40 begins the next one.
    EXPECT_EQ(renderGraphic(graphicClip(moving, size), 39, &cache).cacheKey(), frame);
    EXPECT_NE(renderGraphic(graphicClip(moving, size), 40, &cache).cacheKey(), frame) << "the next 40 ms step";
}

} // namespace

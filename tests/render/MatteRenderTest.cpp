/*
 * Runs whole matte renders over small flat pictures and checks which pixels remain and which
 * stored parts are used again. Small helpers build the settings as JSON, merged() joins them, and
 * settingsLook() turns them into the look that renderMattedImage() applies. Two caches take part:
 * RenderCaches, which holds the strokes and is passed to every render, and MatteRenderCache, which
 * keeps the alphas and the result from one call to the next. Passing null for the second gives an
 * uncached render to compare with. In the cache tests the order of calls matters, because each
 * render leaves the state that the next one is measured against.
 */
#include "render/MatteRender.h"
#include "render/CutoutStrokes.h"
#include "render/MaskShapes.h"
#include "render/RenderCaches.h"

#include "BeautyFixtures.h"
#include "MatteTestImages.h"
#include "RenderTestImages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::testing;

namespace {

// The shorter side is 100, so a mask size in percent is also its size in pixels, and a fraction of
// the width times 200 gives a column.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// The cache tests call this once and keep the picture: another QImage has a cache key of its own,
// even with equal pixels.
QImage frame()
{
    return solidImage(kWidth, kHeight, QColor(200, 40, 40));
}

// Keys in the second object replace those in the first, so test rows can override defaults. The
// base is taken by value, and the caller's object stays as it was.
QJsonObject merged(QJsonObject base, const QJsonObject& more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The id links the shape to its parameters: shape "r" reads the keys that begin with "mask:r:".
QJsonObject shape(const QString& id, const QString& type, bool inverted = false)
{
    return QJsonObject{{"id", id}, {"type", type}, {"inverted", inverted}};
}

// A stroke of a single point, given in fractions of the frame: (0.25, 0.5) lands at pixel (50,
// 50).
QJsonObject dot(double x, double y, double size, bool erase = false)
{
    return QJsonObject{{"points", QJsonArray{QJsonArray{x, y}}}, {"size", size}, {"erase", erase}, {"smart", false}};
}

QJsonObject masked(const QJsonArray& shapes, const QJsonObject& more = {})
{
    return merged(QJsonObject{{"maskEnabled", true}, {"maskShapes", shapes}}, more);
}

// Sets both switches, because a cut-out that is enabled but not applied is skipped by the render.
QJsonObject cutout(const QJsonArray& strokes, const QJsonObject& more = {})
{
    return merged(QJsonObject{{"cutoutEnabled", true}, {"cutoutApplied", true}, {"cutoutStrokes", strokes}}, more);
}

// Settings that run the pipeline without changing a pixel: a key of strength 0.
const QJsonObject kIdleKey{{"chromaEnabled", true}, {"chromaStrength", 0}};

int alphaOf(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

QImage alphaChannel(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_Alpha8);
}

// The rect shape's figure with all parameters at their defaults on the frame: 50 × 36 pixels
// around the centre.
const QRect kRect(75, 32, 50, 36);

TEST(MatteRender, EdgeCases)
{
    // Shared by all rows, while each row gets a MatteRenderCache of its own further down.
    RenderCaches caches;
    // A selection that is faint everywhere (alpha 30) over the frame's right half.
    QImage faint(kWidth, kHeight, QImage::Format_ARGB32);
    // Clears the undefined bytes of a new QImage, so the left half is truly unselected.
    faint.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is encoded as PNG text.
        QPainter painter(&faint);
        painter.fillRect(QRect(100, 0, 100, 100), QColor(255, 255, 255, 30));
    }
    QJsonObject faintStroke = dot(0.75, 0.5, 10);
    // A smart stroke takes its selection from the picture stored under "mask", here the faint
    // right half.
    faintStroke.insert("smart", true);
    faintStroke.insert("mask", pngText(faint));

    const QJsonObject rect = masked({shape("r", "rect")});
    const struct Row {
        const char* why;
        QJsonObject settings;
        QSizeF size;
        // The cache is handed over as well, since some rows check what the render stored and not
        // only its pixels.
        std::function<void(const QImage& result, const MatteRenderCache& cache)> check;
    } rows[] = {
        {"a key of strength 0 keys nothing", kIdleKey, QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache&) { EXPECT_EQ(largestDifference(result, frame()), 0); }},
        {"a cut-out switched on but not applied is left out: no alpha, outline or placement",
            merged(kIdleKey,
                {{"cutoutEnabled", true}, {"cutoutStrokes", QJsonArray{}}, {"cutoutScaleX", 0.5},
                    {"cutoutOutlineEnabled", true}, {"cutoutOutlineType", 1}}),
            QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache& cache) {
                EXPECT_EQ(largestDifference(result, frame()), 0);
                // Even the alpha is not built for a cut-out that is not applied.
                EXPECT_TRUE(cache.cutoutAlpha.isNull());
            }},
        {"a mask whose only shape erases is not ready: nothing is masked",
            merged(kIdleKey,
                masked({merged(shape("c", "cutout"), {{"strokes", QJsonArray{dot(0.5, 0.5, 20, true)}}})},
                    {{"maskShadowEnabled", true}})),
            QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache&) { EXPECT_EQ(largestDifference(result, frame()), 0); }},
        {"an applied cut-out without strokes leaves nothing", cutout({}), QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache&) { EXPECT_EQ(alphaSum(alphaChannel(result)), 0); }},
        {"a cut-out with no pixel above 32 has empty bounds and scales about the top-left corner",
            cutout({faintStroke}, {{"cutoutScaleX", 0.5}, {"cutoutScaleY", 0.5}}), QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache& cache) {
                // The faint area covers columns 100 to 199. Scaled by half about (0, 0) it covers
                // columns 50 to 99 and rows 0 to 49, so (75, 25) is inside it. About the frame's
                // centre it would cover columns 100 to 149 instead, and (75, 25) would be empty.
                EXPECT_EQ(cache.cutoutBounds, QRectF());
                EXPECT_NEAR(alphaOf(result, 75, 25), 30, 1);
                EXPECT_EQ(alphaOf(result, 150, 75), 0);
                EXPECT_EQ(alphaOf(result, 25, 25), 0);
            }},
        {"a displayed height of 0 scales lengths by the picture's height",
            masked({shape("r", "rect")}, {{"mask:r:expand", 0.1}}), QSizeF(kWidth, 0),
            [](const QImage& result, const MatteRenderCache&) { EXPECT_EQ(alphaOf(result, 128, 50), 255); }},
        {"a displayed height of 1 does the same", masked({shape("r", "rect")}, {{"mask:r:expand", 0.1}}),
            QSizeF(kWidth, 1),
            [](const QImage& result, const MatteRenderCache&) { EXPECT_EQ(alphaOf(result, 128, 50), 255); }},
        {"a larger displayed size shrinks the lengths", masked({shape("r", "rect")}, {{"mask:r:expand", 0.1}}),
            QSizeF(2 * kWidth, 2 * kHeight),
            [](const QImage& result, const MatteRenderCache&) {
                // The plain rect ends at column 124, so column 128 is reached only if it grows by
                // at least 4 pixels. Here it must not be, while column 120 shows that the rect
                // itself is still there.
                EXPECT_EQ(alphaOf(result, 128, 50), 0);
                EXPECT_EQ(alphaOf(result, 120, 50), 255);
            }},
        {"a shadow at 90 degrees falls straight down",
            merged(rect,
                {{"maskShadowEnabled", true}, {"maskShadowAngle", 90}, {"maskShadowDistance", 10},
                    {"maskShadowBlur", 0}, {"maskShadowOpacity", 100}, {"maskShadowColor", 0x0000ff}}),
            QSizeF(kWidth, kHeight),
            [](const QImage& result, const MatteRenderCache&) {
                // The rect fills rows 32 to 67, and the shadow, 10 lower, rows 42 to 77. Row 73 is
                // therefore shadow alone. The points above and to the right stay empty, and the
                // picture covers the shadow at (100, 50).
                EXPECT_EQ(result.pixelColor(100, kRect.bottom() + 6), QColor(0, 0, 255));
                EXPECT_EQ(alphaOf(result, 100, kRect.top() - 4), 0);
                EXPECT_EQ(alphaOf(result, kRect.right() + 4, 50), 0);
                EXPECT_EQ(result.pixelColor(100, 50), QColor(200, 40, 40));
            }},
        {"the shadow's distance is in displayed pixels",
            merged(rect,
                {{"maskShadowEnabled", true}, {"maskShadowAngle", 90}, {"maskShadowDistance", 10},
                    {"maskShadowBlur", 0}, {"maskShadowOpacity", 100}}),
            QSizeF(kWidth / 2.0, kHeight / 2.0),
            [](const QImage& result, const MatteRenderCache&) {
                // The picture is shown at half its size, so 10 displayed pixels are 20 of its own
                // and the shadow ends at row 87. Row 83 lies in it, row 91 below it.
                EXPECT_EQ(alphaOf(result, 100, kRect.bottom() + 16), 255);
                EXPECT_EQ(alphaOf(result, 100, kRect.bottom() + 24), 0);
            }},
    };
    for (const Row& row : rows) {
        // A new cache for each row, so no row can be answered with the result of the one before.
        MatteRenderCache cache;
        const QImage result = renderMattedImage(frame(), settingsLook(row.settings), row.size, caches, &cache);
        ASSERT_EQ(result.size(), QSize(kWidth, kHeight)) << row.why;
        EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied) << row.why;
        // The checks do not name their row; the trace adds it to any failure inside them.
        SCOPED_TRACE(row.why);
        row.check(result, cache);
    }
}

TEST(MatteRender, NothingToDoGivesThePictureBackAndLeavesTheCache)
{
    RenderCaches caches;
    MatteRenderCache cache;
    // A picture that is null stays null even though the settings ask for a mask.
    EXPECT_TRUE(renderMattedImage(QImage(), settingsLook(masked({shape("r", "rect")})), QSizeF(10, 10), caches, &cache)
                    .isNull());
    const QImage picture = frame();
    // The mask is switched off, and an opacity does not count as matte work.
    const QImage same = renderMattedImage(
        picture, settingsLook({{"maskEnabled", false}, {"opacity", 50}}), QSizeF(10, 10), caches, &cache);
    // Equal keys show that the very same image came back, not a copy with equal pixels.
    EXPECT_EQ(same.cacheKey(), picture.cacheKey());
    // The cache must look as if it had never been used, since there was no render to remember.
    EXPECT_EQ(cache.sourceKey, 0);
    EXPECT_EQ(cache.settingsKey, MatteRenderCache::Looks{});
    EXPECT_TRUE(cache.result.isNull());
}

TEST(MatteRender, ShapesUniteEachWithItsOwnInversion)
{
    RenderCaches caches;
    // The circle's centre moves by 20 percent of 200, from column 100 to 60, so it spans columns
    // 35 to 85. The box is centred on column 140, 60 wide, and spans columns 110 to 170.
    const QJsonObject settings = masked(
        {shape("a", "circle"), shape("b", "rect", true)}, {{"mask:a:x", -20}, {"mask:b:x", 20}, {"mask:b:size", 60}});
    const QImage result = renderMattedImage(frame(), settingsLook(settings), QSizeF(kWidth, kHeight), caches, nullptr);

    const MatteLook look = settingsLook(settings).matte;
    // Rebuilds both outlines from the same look, so the expected alpha comes from the shapes
    // themselves and not from the composed result.
    const QList<MaskShape> shapes = readMaskShapes(look.maskShapes, look.maskValues, caches.strokes);
    const QImage circle = filledAlpha(maskShapePath(shapes.at(0), QSize(kWidth, kHeight)), QSize(kWidth, kHeight));
    const QImage box = filledAlpha(maskShapePath(shapes.at(1), QSize(kWidth, kHeight)), QSize(kWidth, kHeight));
    const QImage alpha = alphaChannel(result);
    // Counts the differing pixels to get one failure message instead of up to 20000. The expected
    // value is the larger of the circle's alpha and the inverted box's, so each shape is inverted
    // before the two are united.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            wrong += alphaAt(alpha, x, y) != std::max(alphaAt(circle, x, y), 255 - alphaAt(box, x, y));
    }
    EXPECT_EQ(wrong, 0);
    // Inside the circle and inside the inverted box: kept by the circle.
    EXPECT_EQ(alphaAt(alpha, 70, 50), 255);
    // Inside the box only: cut away.
    EXPECT_EQ(alphaAt(alpha, 150, 50), 0);
    // Outside both: kept by the inverted box.
    EXPECT_EQ(alphaAt(alpha, 195, 5), 255);
}

TEST(MatteRender, APortraitMatteOfAnotherSizeIsStretchedBeforeItIsShaped)
{
    RenderCaches caches;
    const beautytest::Vision vision{QJsonObject()};
    // A matte of 20 × 10 pixels whose left half is the person.
    QImage matte(20, 10, QImage::Format_Grayscale8);
    matte.fill(0);
    // The painter is a temporary that ends with this statement, so the matte is complete before it
    // is saved.
    QPainter(&matte).fillRect(QRect(0, 0, 10, 10), Qt::white);
    ASSERT_TRUE(matte.save(vision.path() + "/0000000.alpha.png"));
    const QJsonObject portrait{{"portraitEnabled", true}, {"visionData", vision.path()}};
    // One matte pixel becomes 10 frame pixels, so the person fills columns 0 to 99. Growing by 20
    // then reaches column 119: 110 is covered and 150 is not. Growing the small matte before
    // stretching it would cover its whole width, and 150 would be opaque too.
    const struct {
        const char* why;
        QJsonObject settings;
        int left, edge, right;
    } rows[] = {
        {"as matted", {}, 255, 0, 0},
        {"grown by 20 pixels", {{"portraitExpand", 20}}, 255, 255, 0},
        {"inverted", {{"portraitInverted", true}}, 0, 255, 255},
        {"a portrait folder given apart wins over the vision data", {{"portraitData", ""}}, 255, 255, 255},
    };
    for (const auto& row : rows) {
        const QImage result = renderMattedImage(
            frame(), settingsLook(merged(portrait, row.settings)), QSizeF(kWidth, kHeight), caches, nullptr);
        EXPECT_EQ(alphaOf(result, 50, 50), row.left) << row.why;
        EXPECT_EQ(alphaOf(result, 110, 50), row.edge) << row.why;
        EXPECT_EQ(alphaOf(result, 150, 50), row.right) << row.why;
    }
}

TEST(MatteRender, ChromaKeyAlphaFollowsTheKeyFormula)
{
    RenderCaches caches;
    // A green screen with a red square and two green-ish patches.
    QImage picture = solidImage(40, 10, QColor(0, 255, 0));
    {
        // The scope ends the painter before the picture is rendered.
        QPainter painter(&picture);
        painter.fillRect(QRect(10, 0, 10, 10), QColor(255, 0, 0));
        painter.fillRect(QRect(20, 0, 10, 10), QColor(40, 200, 40));
        painter.fillRect(QRect(30, 0, 10, 10), QColor(30, 220, 60));
    }
    // The numbers are the alphas in the middle of the four bands. The key colour vanishes and red
    // stays whole in both rows; only the two greenish patches react to shadow and cleanup, falling
    // from 247 to 46 and from 175 to 0.
    const struct {
        const char* why;
        QJsonObject settings;
        int green, red, patch, otherPatch;
    } rows[] = {
        {"strength 50", {{"chromaStrength", 50}, {"chromaShadow", 0}, {"chromaCleanup", 0}}, 0, 255, 247, 175},
        {"strength 50 with full shadow and cleanup",
            {{"chromaStrength", 50}, {"chromaShadow", 100}, {"chromaCleanup", 100}}, 0, 255, 46, 0},
    };
    for (const auto& row : rows) {
        // With a feather of 0 the bands do not bleed into each other, so each sample depends on
        // its own colour only.
        const QJsonObject settings
            = merged(row.settings, {{"chromaEnabled", true}, {"chromaColor", 0x00ff00}, {"chromaFeather", 0}});
        const QImage result = renderMattedImage(picture, settingsLook(settings), QSizeF(40, 10), caches, nullptr);
        EXPECT_EQ(alphaOf(result, 5, 5), row.green) << row.why;
        EXPECT_EQ(alphaOf(result, 15, 5), row.red) << row.why;
        EXPECT_EQ(alphaOf(result, 25, 5), row.patch) << row.why;
        EXPECT_EQ(alphaOf(result, 35, 5), row.otherPatch) << row.why;
    }
}

// A cut-out and a mask over one frame, as the monitor renders them frame after frame.
QJsonObject cutoutAndMask(double scaleX)
{
    // The scale only changes where the cut-out is placed, not its alpha. The mask has a cut-out
    // shape too, so both alphas need strokes and each build shows in the counter.
    return merged(cutout({dot(0.3, 0.5, 40)}, {{"cutoutFeather", 2}, {"cutoutScaleX", scaleX}}),
        masked({shape("r", "rect"), merged(shape("c", "cutout"), {{"strokes", QJsonArray{dot(0.7, 0.5, 30)}}})},
            {{"mask:r:size", 80}}));
}

TEST(MatteRenderCache, EntriesAreReusedWhileTheirInputsStay)
{
    RenderCaches caches;
    const QImage picture = frame();
    const QSizeF shown(kWidth, kHeight);
    MatteRenderCache cache;
    // Reads the running count of stroke coverages built; the tests compare differences, never the
    // total.
    const auto coverages = [&caches] { return caches.strokes.stats().coverages; };

    quint64 before = coverages();
    const QImage first = renderMattedImage(picture, settingsLook(cutoutAndMask(1)), shown, caches, &cache);
    // The cut-out and the mask's cut-out shape each built their strokes once.
    EXPECT_EQ(coverages(), before + 2);
    // The uncached render is the reference: storing parts must not change a pixel.
    EXPECT_EQ(
        largestDifference(first, renderMattedImage(picture, settingsLook(cutoutAndMask(1)), shown, caches, nullptr)),
        0);

    // Read again, because the uncached render just made may have added to the count.
    before = coverages();
    const QImage again = renderMattedImage(picture, settingsLook(cutoutAndMask(1)), shown, caches, &cache);
    // The same key means that the stored image itself was returned and nothing was drawn again.
    EXPECT_EQ(again.cacheKey(), first.cacheKey()) << "the stored result";
    EXPECT_EQ(coverages(), before);

    // A QImage gets a new cache key when it is replaced or its pixels are written, so equal keys
    // later prove that the stored alpha was kept.
    const qint64 cutoutKey = cache.cutoutAlpha.cacheKey();
    const qint64 maskKey = cache.maskAlpha.cacheKey();
    const QImage moved = renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown, caches, &cache);
    // Makes sure that the new scale is visible at all; otherwise a stale result would pass the
    // checks that follow.
    EXPECT_NE(largestDifference(moved, first), 0);
    EXPECT_EQ(coverages(), before) << "a placement change reuses both alphas";
    EXPECT_EQ(cache.cutoutAlpha.cacheKey(), cutoutKey);
    EXPECT_EQ(cache.maskAlpha.cacheKey(), maskKey);

    // A mask shape's own parameter is part of the mask's key: its alpha alone is drawn again.
    QJsonObject resized = cutoutAndMask(0.5);
    resized.insert("mask:r:size", 60);
    const QImage smaller = renderMattedImage(picture, settingsLook(resized), shown, caches, &cache);
    EXPECT_EQ(cache.cutoutAlpha.cacheKey(), cutoutKey);
    EXPECT_NE(cache.maskAlpha.cacheKey(), maskKey);
    EXPECT_EQ(largestDifference(smaller, renderMattedImage(picture, settingsLook(resized), shown, caches, nullptr)), 0);
    // Brings the cache back to the mask of size 80, so the next step differs from it in the
    // displayed size alone.
    renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown, caches, &cache);
    before = coverages();

    // At 1.1 times the size the cut-out's feather still spans 2 source pixels.
    const QImage larger = renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown * 1.1, caches, &cache);
    // The one build belongs to the mask's cut-out shape. For the cut-out, 2 / 1.1 = 1.8 comes out
    // as 2 whole pixels again, so its alpha still fits.
    EXPECT_EQ(coverages(), before + 1) << "a size change rebuilds the mask only";
    EXPECT_EQ(cache.cutoutAlpha.cacheKey(), cutoutKey);
    EXPECT_NE(cache.maskAlpha.cacheKey(), maskKey);
    EXPECT_EQ(largestDifference(
                  larger, renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown * 1.1, caches, nullptr)),
        0);

    // At twice the size the feather spans 1 source pixel: the cut-out is rebuilt as well.
    before = coverages();
    const QImage twice = renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown * 2, caches, &cache);
    // Both stroke sets are built anew, one for the cut-out and one for the mask's shape.
    EXPECT_EQ(coverages(), before + 2);
    EXPECT_EQ(largestDifference(
                  twice, renderMattedImage(picture, settingsLook(cutoutAndMask(0.5)), shown * 2, caches, nullptr)),
        0);

    // A new frame with the same settings renders anew and matches an uncached render.
    const QImage next = solidImage(kWidth, kHeight, QColor(10, 90, 200));
    // Another colour makes it plain if the stored result of the old frame were returned.
    const QImage nextResult = renderMattedImage(next, settingsLook(cutoutAndMask(0.5)), shown * 2, caches, &cache);
    EXPECT_EQ(largestDifference(
                  nextResult, renderMattedImage(next, settingsLook(cutoutAndMask(0.5)), shown * 2, caches, nullptr)),
        0);
}

TEST(MatteRenderCache, APendingSmartStrokeStoresNothing)
{
    RenderCaches caches;
    // Marked smart but without a stored "mask", so its selection is not available yet when the
    // render asks for it.
    QJsonObject smart = dot(0.5, 0.5, 30);
    smart.insert("smart", true);
    const QImage picture = frame();
    const QSizeF shown(kWidth, kHeight);
    // Each row takes the scale as an argument, so that the second render has different settings
    // and cannot simply be the first one repeated. The mask row uses the cut-out's scale only for
    // that purpose, as it has no cut-out.
    const struct {
        const char* why;
        std::function<QJsonObject(double)> settings;
    } rows[] = {
        {"a cut-out",
            [&](double s) {
                return cutout({smart}, {{"cutoutScaleX", s}});
            }},
        {"a mask shape",
            [&](double s) {
                return masked({merged(shape("c", "cutout"), {{"strokes", QJsonArray{smart}}})}, {{"cutoutScaleX", s}});
            }},
    };
    for (const auto& row : rows) {
        MatteRenderCache cache;
        const quint64 before = caches.strokes.stats().coverages;
        renderMattedImage(picture, settingsLook(row.settings(1)), shown, caches, &cache);
        renderMattedImage(picture, settingsLook(row.settings(0.5)), shown, caches, &cache);
        // One build for each of the two renders: had the first stored its incomplete alpha, the
        // second would have reused it and the count would have risen by 1 only.
        EXPECT_EQ(caches.strokes.stats().coverages, before + 2) << row.why;
        // An alpha kept here would go on being used after the selection had arrived.
        EXPECT_TRUE(cache.cutoutAlpha.isNull()) << row.why;
        EXPECT_TRUE(cache.maskAlpha.isNull()) << row.why;
    }
}

} // namespace

// A tracked cut-out is read at the frame time handed to the pipeline: its stroke follows the
// motion to where the object is at that time, and without a time it stays where it was drawn.
TEST(MatteRender, ATrackedCutoutIsReadAtTheFrameTimeGiven)
{
    RenderCaches caches;
    QJsonArray base;
    QJsonArray moved;
    // A grid of 3 × 3 points over the frame, row by row. Both lists are filled in the same order,
    // so point n of one matches point n of the other.
    for (const double y : {0.0, 0.5, 1.0}) {
        for (const double x : {0.0, 0.5, 1.0}) {
            base.append(QJsonArray{x, y});
            moved.append(QJsonArray{x + 0.5, y});
        }
    }
    // At time 0 the grid lies where it was drawn; at time 1000 each point has moved right by half
    // the width, which is 100 pixels.
    const QJsonObject motion{{"base", base},
        {"frames",
            QJsonArray{QJsonObject{{"time", 0}, {"points", base}}, QJsonObject{{"time", 1000}, {"points", moved}}}}};
    QJsonObject stroke = dot(0.25, 0.5, 30);
    // The id names the entry under "cutoutTracking" that this stroke follows.
    stroke.insert("motionId", "m");
    const QJsonObject settings = cutout({stroke}, {{"cutoutTracking", QJsonObject{{"m", motion}}}});
    const QImage picture = frame();
    const QSizeF shown(kWidth, kHeight);

    // At time 0 the motion's points equal its base, so the stroke stays at 0.25 × 200 = column 50.
    const QImage drawn = renderMattedImage(picture, settingsLook(settings), shown, caches, nullptr, 0);
    EXPECT_EQ(alphaOf(drawn, 50, 50), 255);
    EXPECT_EQ(alphaOf(drawn, 150, 50), 0);
    // Half the width further on, the stroke covers column 150 and has left column 50.
    const QImage later = renderMattedImage(picture, settingsLook(settings), shown, caches, nullptr, 1000);
    EXPECT_EQ(alphaOf(later, 50, 50), 0);
    EXPECT_EQ(alphaOf(later, 150, 50), 255);
    const QImage untimed = renderMattedImage(picture, settingsLook(settings), shown, caches, nullptr);
    EXPECT_EQ(alphaOf(untimed, 50, 50), 255);

    // A cache serves the same time again and renders anew for another.
    MatteRenderCache cache;
    EXPECT_EQ(alphaOf(renderMattedImage(picture, settingsLook(settings), shown, caches, &cache, 1000), 150, 50), 255);
    EXPECT_EQ(alphaOf(renderMattedImage(picture, settingsLook(settings), shown, caches, &cache, 1000), 150, 50), 255);
    // A return to time 0 must not be answered with the picture stored for 1000, in which this
    // pixel was opaque. Picture, look and size are unchanged, so the time alone has to tell the
    // two apart.
    EXPECT_EQ(alphaOf(renderMattedImage(picture, settingsLook(settings), shown, caches, &cache, 0), 150, 50), 0);
}

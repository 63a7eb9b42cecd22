/*
 * Checks how stored brush strokes become an 8-bit alpha picture of the frame they were drawn on.
 * Small builders write strokes, masks and motions as JSON; `storedCoverage` then runs them through
 * the readers and `cutoutCoverage`, so a test covers both the stored form and the painting. The
 * `CutoutStrokeCaches` handed to the readers must be the one handed to the painter, since its
 * counters tell what was decoded or kept. Results are compared by single pixels, by bounding boxes
 * or as whole pictures.
 */
#include "render/CutoutStrokes.h"
#include "render/CutoutWarp.h"

#include "MatteTestImages.h"
#include "RenderTestImages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

// Points are fractions of the frame, x of its width and y of its height, so one stroke fits frames
// of different sizes.
QJsonArray line(QPointF from, QPointF to)
{
    return QJsonArray{QJsonArray{from.x(), from.y()}, QJsonArray{to.x(), to.y()}};
}

// `size` is a percentage of the frame's shorter side: 10 on a 1000 x 500 frame gives a 50 pixel
// brush.
QJsonObject stroke(const QJsonArray& points, double size, bool erase = false, bool smart = false)
{
    return QJsonObject{{"points", points}, {"size", size}, {"erase", erase}, {"smart", smart}};
}

// The object is taken by value, so the stroke passed in keeps its old keys and can be compared
// with the changed copy. Calls can be nested to set several keys.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

// A selection picture whose left half is opaque white.
QString leftHalfMask(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::white);
    // The painter has to let go of the picture before it is encoded.
    painter.end();
    return pngText(picture);
}

QString flatMask(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return pngText(picture);
}

// The coverage of strokes and tracking as stored, read as the painters read them.
QImage storedCoverage(const QImage& frame, const QJsonArray& strokes, const QJsonObject& tracking, qint64 timeMs,
    CutoutStrokeCaches& cache)
{
    // The same cache goes to the stroke reader and to the painter.
    return cutoutCoverage(frame, readCutoutStrokes(strokes, cache), readCutoutTracking(tracking), timeMs, cache);
}

QImage coverage(const QImage& frame, const QJsonArray& strokes, CutoutStrokeCaches& cache)
{
    // With a time of -1 and no tracking record, strokes stay where they were drawn.
    return storedCoverage(frame, strokes, QJsonObject(), -1, cache);
}

QImage coverage(const QImage& frame, const QJsonArray& strokes)
{
    // Each call starts with an empty cache, so nothing kept from an earlier picture can influence
    // the result.
    CutoutStrokeCaches fresh;
    return coverage(frame, strokes, fresh);
}

TEST(CutoutCoverage, NoStrokesCoverNothing)
{
    const QImage alpha = coverage(solidImage(30, 20, Qt::red), QJsonArray());
    EXPECT_EQ(alpha.format(), QImage::Format_Alpha8);
    EXPECT_EQ(alpha.size(), QSize(30, 20));
    EXPECT_EQ(alphaSum(alpha), 0);
    // A null frame has no size to cover, so even a real stroke gives a null picture, not an empty
    // alpha.
    CutoutStrokeCaches cache;
    EXPECT_TRUE(
        storedCoverage(QImage(), {stroke(QJsonArray{QJsonArray{0.5, 0.5}}, 10)}, QJsonObject(), -1, cache).isNull());
}

TEST(CutoutCoverage, OnePointPaintsADiscOfTheBrushDiameter)
{
    // Size 10 of the 500 pixel side: a disc 50 pixels across.
    const QJsonArray point{QJsonArray{0.5, 0.5}};
    const QImage alpha = coverage(solidImage(1000, 500, Qt::gray), {stroke(point, 10)});
    const QRect box = alphaBounds(alpha);
    EXPECT_NEAR(box.width(), 50, 1);
    EXPECT_NEAR(box.height(), 50, 1);
    EXPECT_NEAR(box.center().x(), 500, 1);
    EXPECT_NEAR(box.center().y(), 250, 1);
    EXPECT_EQ(alphaAt(alpha, 500, 250), 255);
    // (520, 270) is 20 pixels off the centre both ways, about 28 away. That is inside the 50 pixel
    // box but outside the radius of 25, so a square brush would fail here.
    EXPECT_EQ(alphaAt(alpha, 520, 270), 0);
}

TEST(CutoutCoverage, ErasingStrokesTakeAwayWhatCameBefore)
{
    const QImage frame = solidImage(100, 100, Qt::gray);
    // A 20 pixel brush on a 100 pixel frame: `across` covers about rows 40 to 60 and `down` takes
    // away about columns 40 to 60.
    const QJsonObject across = stroke(line({0.1, 0.5}, {0.9, 0.5}), 20);
    const QJsonObject down = stroke(line({0.5, 0.1}, {0.5, 0.9}), 20, true);
    const QImage both = coverage(frame, {across, down});
    EXPECT_EQ(alphaAt(both, 20, 50), 255);
    EXPECT_EQ(alphaAt(both, 50, 50), 0);
    // This pixel lies on the erasing stroke only, where there was no paint to remove.
    EXPECT_EQ(alphaAt(both, 50, 20), 0);
    EXPECT_EQ(alphaSum(coverage(frame, {down})), 0);
    // Erasing first and painting after leaves the paint whole.
    EXPECT_EQ(alphaAt(coverage(frame, {down, across}), 50, 50), 255);
}

TEST(CutoutCoverage, StrokesWithoutPointsAreLeftOut)
{
    const QImage frame = solidImage(40, 40, Qt::gray);
    // The second entry has no keys at all, which must count as a stroke without points.
    EXPECT_EQ(alphaSum(coverage(frame, {stroke(QJsonArray(), 50), QJsonObject()})), 0);
}

// A frame whose left half is red and right half blue; the smart stroke runs through the red
// half up to near the border, so its band (2.2 brush widths) reaches into the blue. The large
// frame is filled on a copy reduced to 320 pixels a side and stretched back.
TEST(CutoutCoverage, SmartStrokeWithoutMaskFillsTheMatchingPartOfItsBand)
{
    // On the 64 pixel frame the brush is 12.8 pixels and the band about 28, so it reaches 14 to
    // either side of row 32: row 44 is inside, row 50 is not. The line ends at x = 28.8, so the
    // band also takes in x = 36.
    const QJsonObject smart = stroke(line({0.2, 0.5}, {0.45, 0.5}), 20, false, true);
    for (const int side : {64, 1280}) {
        // Positions are given on a 64 pixel grid; `k` is 1 for the small frame and 20 for the
        // large one.
        const int k = side / 64;
        QImage frame = solidImage(side, side, Qt::red);
        {
            // The inner scope ends the painter before the frame is read.
            QPainter painter(&frame);
            painter.fillRect(side / 2, 0, side / 2, side, Qt::blue);
        }
        const QImage filled = coverage(frame, {smart});
        EXPECT_EQ(alphaAt(filled, 20 * k, 32 * k), 255) << side;
        // The band is wider than the brush: 12 of 64 off the line is still inside it.
        EXPECT_EQ(alphaAt(filled, 20 * k, 44 * k), 255) << side;
        EXPECT_EQ(alphaAt(filled, 20 * k, 50 * k), 0) << side;
        // Blue is too far from the red seeds: the fill stops at the border.
        EXPECT_EQ(alphaAt(filled, 31 * k, 32 * k), 255) << side;
        EXPECT_EQ(alphaAt(filled, 36 * k, 32 * k), 0) << side;

        // Over one colour the band fills right through.
        const QImage uniform = coverage(solidImage(side, side, Qt::red), {smart});
        // The same pixel was empty over blue, so the colour stopped the fill there and not the
        // edge of the band.
        EXPECT_EQ(alphaAt(uniform, 36 * k, 32 * k), 255) << side;
        EXPECT_EQ(alphaAt(uniform, 20 * k, 44 * k), 255) << side;
    }
}

TEST(CutoutCoverage, SmartStrokeWithItsMaskDrawsTheSelectionStretched)
{
    // The stroke lies on the right; the identified selection is the left half.
    const QJsonObject smart = with(
        stroke(line({0.7, 0.5}, {0.9, 0.5}), 10, false, true), QStringLiteral("mask"), leftHalfMask(QSize(16, 8)));
    // The 16 x 8 mask grows four times to 64 x 32, which makes columns 0 to 31 opaque. (50, 16)
    // lies on the stroke itself and still stays empty: the mask replaces the drawn line.
    const QImage alpha = coverage(solidImage(64, 32, Qt::red), {smart});
    EXPECT_EQ(alphaAt(alpha, 10, 16), 255);
    EXPECT_EQ(alphaAt(alpha, 28, 30), 255);
    EXPECT_EQ(alphaAt(alpha, 50, 16), 0);
    EXPECT_EQ(alphaAt(alpha, 60, 2), 0);
}

TEST(CutoutCoverage, SmallFramesUseThePreviewMask)
{
    // The two masks are opposites, and the stroke is far from the pixels looked at, so the alpha
    // there tells which mask was used: `previewMask` at 480 x 270, `mask` at 1920 x 1080.
    const QJsonObject smart = with(with(stroke(line({0.1, 0.1}, {0.2, 0.1}), 5, false, true), QStringLiteral("mask"),
                                       flatMask(QSize(4, 4), Qt::transparent)),
        QStringLiteral("previewMask"), flatMask(QSize(4, 4), Qt::white));
    const QImage small = coverage(solidImage(480, 270, Qt::gray), {smart});
    EXPECT_EQ(alphaAt(small, 400, 200), 255);
    const QImage large = coverage(solidImage(1920, 1080, Qt::gray), {smart});
    EXPECT_EQ(alphaAt(large, 1600, 800), 0);
}

TEST(CutoutCoverage, MasksThatCannotBeReadDrawNothing)
{
    const QImage wide(20000, 10, QImage::Format_Grayscale8);
    QImage white = wide;
    white.fill(255);
    const struct {
        const char* why;
        QString text;
    } rows[] = {
        {"announces 20000 x 10 pixels", pngText(white)},
        {"not Base64", QStringLiteral("#### not base64 ####")},
        {"Base64 of something other than a PNG", QString::fromLatin1(QByteArray("GIF89a....").toBase64())},
        {"a PNG cut short", pngText(solidImage(8, 8, Qt::white)).left(40)},
    };
    const QImage frame = solidImage(64, 64, Qt::red);
    for (const auto& row : rows) {
        // A new cache for each row lets the counters start at zero.
        CutoutStrokeCaches cache;
        const QJsonObject smart
            = with(stroke(line({0.1, 0.5}, {0.9, 0.5}), 20, false, true), QStringLiteral("mask"), row.text);
        EXPECT_EQ(alphaSum(coverage(frame, {smart}, cache)), 0) << row.why;
        // A refused text neither counts as a decode nor takes a place among the decoded masks.
        EXPECT_EQ(cache.stats().decodes, 0u) << row.why;
        EXPECT_EQ(cache.stats().decodedMasks, 0) << row.why;
    }
}

TEST(CutoutCoverage, ADecodedMaskIsReusedWithTheSamePixels)
{
    const QJsonObject smart = with(
        stroke(line({0.1, 0.5}, {0.9, 0.5}), 20, false, true), QStringLiteral("mask"), leftHalfMask(QSize(24, 6)));
    const QImage frame = solidImage(48, 12, Qt::red);
    CutoutStrokeCaches cache;
    const QImage first = coverage(frame, {smart}, cache);
    // The counters are copied between the two calls, so the difference to `after` is what the
    // second call added.
    const CutoutStrokeCacheStats decoded = cache.stats();
    const QImage second = coverage(frame, {smart}, cache);
    const CutoutStrokeCacheStats after = cache.stats();
    EXPECT_EQ(decoded.decodes, 1u);
    EXPECT_EQ(decoded.decodeHits, 0u);
    EXPECT_EQ(decoded.decodedMasks, 1);
    EXPECT_EQ(after.decodes, 1u);
    EXPECT_EQ(after.decodeHits, 1u);
    // Only the decoded mask is reused; the coverage itself is worked out again for each call.
    EXPECT_EQ(after.coverages, 2u);
    EXPECT_GT(alphaSum(first), 0);
    EXPECT_EQ(first, second);
}

// A motion that carries the box of the stroke 6 pixels right and 3 down at time 500.
QJsonObject shiftingMotion(QSize frame)
{
    // The grid spans the whole frame, so every pixel of a stroke lies within the moved area.
    const std::array<QPointF, 9> control = cutoutControlPoints(QRect(0, 0, frame.width(), frame.height()));
    QJsonArray base;
    QJsonArray moved;
    for (const QPointF& point : control) {
        base.append(QJsonArray{point.x() / frame.width(), point.y() / frame.height()});
        // The shift is added in pixels before dividing: on a 64 x 64 frame the centre (32, 32) is
        // stored as (38/64, 35/64).
        moved.append(QJsonArray{(point.x() + 6) / frame.width(), (point.y() + 3) / frame.height()});
    }
    return QJsonObject{{"base", base},
        {"frames",
            QJsonArray{QJsonObject{{"time", 0}, {"points", base}}, QJsonObject{{"time", 500}, {"points", moved}}}}};
}

TEST(CutoutCoverage, TrackedStrokesAreWarpedFromTheirReferenceFrame)
{
    const QImage frame = solidImage(64, 64, Qt::gray);
    // The key has to equal the stroke's `motionId`; that is how a stroke finds its motion.
    const QJsonObject tracking{{"250", shiftingMotion(frame.size())}};
    const QJsonObject plain = stroke(line({0.3, 0.4}, {0.6, 0.4}), 15);
    const QJsonObject tracked = with(plain, QStringLiteral("motionId"), QStringLiteral("250"));

    CutoutStrokeCaches cache;
    const QImage untracked = coverage(frame, {plain});
    const QImage warped = storedCoverage(frame, {tracked}, tracking, 500, cache);
    // Tracking must give exactly what warping the finished static alpha gives, pixel for pixel.
    EXPECT_EQ(
        warped, warpCutoutMask(untracked, readCutoutMotion(tracking.value(QStringLiteral("250")).toObject()), 500));
    EXPECT_EQ(alphaBounds(warped), alphaBounds(untracked).translated(6, 3));
    // The alpha kept is the one before warping, so it can serve other times too.
    EXPECT_EQ(cache.stats().staticStrokes, 1);
    // The second frame reuses the untracked alpha and gives the same pixels.
    EXPECT_EQ(storedCoverage(frame, {tracked}, tracking, 500, cache), warped);
    EXPECT_EQ(cache.stats().staticStrokes, 1);

    const struct {
        const char* why;
        QJsonArray strokes;
        QJsonObject tracking;
        qint64 time;
        QImage expected;
    } rows[] = {
        {"a negative time draws statically", {tracked}, tracking, -1, untracked},
        {"a motion id without its motion draws statically", {tracked}, QJsonObject(), 500, untracked},
        {"a tracked erase alone leaves nothing", {with(tracked, QStringLiteral("erase"), true)}, tracking, 500,
            flatAlpha(64, 64, 0)},
    };
    // The rows share the cache filled above, so a kept alpha must not leak into a case that should
    // draw statically or erase.
    for (const auto& row : rows)
        EXPECT_EQ(storedCoverage(frame, row.strokes, row.tracking, row.time, cache), row.expected) << row.why;

    // Among other strokes the warped alpha is drawn onto the coverage.
    const QJsonObject other = stroke(QJsonArray{QJsonArray{0.1, 0.9}}, 10);
    const QImage mixed = storedCoverage(frame, {other, tracked}, tracking, 500, cache);
    // The untracked dot has its centre near (6, 58) and stays there while the other stroke moves.
    EXPECT_EQ(alphaAt(mixed, 6, 58), 255);
    // Uniting changes nothing only if the mixed box already contains the whole warped stroke.
    EXPECT_EQ(alphaBounds(mixed).united(alphaBounds(warped)), alphaBounds(mixed));
}

TEST(StrokePath, PointsScaleToTheFrameAndStayOpen)
{
    const QPainterPath path
        = strokePath(readStrokePoints(QJsonArray{QJsonArray{0.5, 0.25}, QJsonArray{1, 1}}), QSize(200, 100));
    // One move and one line. A closed path would have a further element leading back to the first
    // point.
    ASSERT_EQ(path.elementCount(), 2);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(100, 25));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(200, 100));
}

} // namespace

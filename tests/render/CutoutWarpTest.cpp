/*
 * Checks how a mask is carried along by a tracked motion: a three by three grid of points over a
 * box, stored for a base and for each tracked frame. The helpers build such motions as JSON and
 * pass them through `readCutoutMotion`, then `warpCutoutMask` moves a simple box mask whose right
 * place is easy to compute. A stray pixel outside the box shows whether the mask was handed back
 * whole or redrawn from the grid.
 */
#include "render/CutoutWarp.h"

#include "MatteTestImages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::testing;

namespace {

constexpr int kSide = 64;
// Covers pixels 16 to 31 both ways, while its grid runs from 16 to 32, the outer edges.
const QRect kBox(16, 16, 16, 16);

// A mask holding the box, plus one stray pixel outside it when asked.
QImage boxMask(bool stray = false)
{
    QImage mask = flatAlpha(kSide, kSide, 0);
    // `bottom()` is the last row inside the box, hence the `<=`.
    for (int y = kBox.top(); y <= kBox.bottom(); ++y)
        std::fill_n(mask.scanLine(y) + kBox.left(), kBox.width(), uchar(255));
    if (stray)
        mask.scanLine(2)[2] = 255;
    return mask;
}

// The box's grid moved by (dx, dy) pixels of the mask, in frame fractions.
QJsonArray grid(double dx = 0, double dy = 0, int count = 9)
{
    // A `count` below nine gives an incomplete grid for the tests of unusable motions.
    QJsonArray points;
    const std::array<QPointF, 9> control = cutoutControlPoints(kBox);
    for (int i = 0; i < count; ++i)
        points.append(
            QJsonArray{(control[std::size_t(i)].x() + dx) / kSide, (control[std::size_t(i)].y() + dy) / kSide});
    return points;
}

QJsonObject frame(qint64 time, const QJsonArray& points)
{
    return QJsonObject{{"time", time}, {"points", points}};
}

// A motion as stored, read as the painters read it.
CutoutMotion motion(const QJsonArray& frames, const QJsonArray& base = grid())
{
    return readCutoutMotion(QJsonObject{{"base", base}, {"frames", frames}});
}

// The expected picture, made without the warp: each pixel is copied by whole steps and dropped if
// it would leave the frame.
QImage shifted(const QImage& mask, int dx, int dy)
{
    QImage moved = flatAlpha(mask.width(), mask.height(), 0);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (x + dx >= 0 && x + dx < mask.width() && y + dy >= 0 && y + dy < mask.height())
                moved.scanLine(y + dy)[x + dx] = mask.constScanLine(y)[x];
        }
    }
    return moved;
}

TEST(CutoutControlPoints, NineGridPointsOverTheBoxInRowOrder)
{
    const std::array<QPointF, 9> points = cutoutControlPoints(QRect(10, 20, 30, 40));
    // The last column is at 10 + 30 = 40, the outer edge, and not at the last pixel 39.
    const double xs[] = {10, 25, 40};
    const double ys[] = {20, 40, 60};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(points[std::size_t(i)], QPointF(xs[i % 3], ys[i / 3])) << i;
}

TEST(WarpCutoutMask, AMotionThatStaysLeavesTheMaskAsItWas)
{
    const QImage mask = boxMask(true);
    const CutoutMotion still = motion({frame(0, grid()), frame(40, grid())});
    // The stray pixel survives too: with an unmoved grid, nothing outside the box is cleared.
    EXPECT_EQ(warpCutoutMask(mask, still, 20), mask);
}

TEST(WarpCutoutMask, ATranslationMovesTheMaskByWholePixels)
{
    const QImage mask = boxMask();
    const QImage warped = warpCutoutMask(mask, motion({frame(1000, grid(8, 4))}), 1000);
    ASSERT_EQ(warped.format(), QImage::Format_Alpha8);
    EXPECT_EQ(alphaBounds(warped), kBox.translated(8, 4));
    // One step of alpha is allowed for rounding.
    EXPECT_LE(largestDifference(warped, shifted(mask, 8, 4)), 1);
}

TEST(WarpCutoutMask, TheTimePicksOrBlendsTheTrackedFrames)
{
    // At 1500 the two shifts are blended half and half: (4 + 12) / 2 = 8 across and (0 + 8) / 2 =
    // 4 down.
    const CutoutMotion moving = motion({frame(1000, grid(4, 0)), frame(2000, grid(12, 8))});
    const struct {
        const char* why;
        qint64 time;
        QPoint shift;
    } rows[] = {
        {"before the first frame the first", 0, {4, 0}},
        {"at the first frame", 1000, {4, 0}},
        {"half-way between the two", 1500, {8, 4}},
        {"at the last frame", 2000, {12, 8}},
        {"after the last frame the last", 9000, {12, 8}},
    };
    for (const auto& row : rows) {
        const QImage warped = warpCutoutMask(boxMask(), moving, row.time);
        EXPECT_EQ(alphaBounds(warped), kBox.translated(row.shift)) << row.why;
    }
}

TEST(WarpCutoutMask, PixelsOutsideTheMovedGridAreCleared)
{
    const QImage warped = warpCutoutMask(boxMask(true), motion({frame(0, grid(8, 4))}), 0);
    EXPECT_EQ(alphaAt(warped, 2, 2), 0);
    // (10, 6) is where the stray pixel would land if it moved along with the box.
    EXPECT_EQ(alphaAt(warped, 10, 6), 0);
    EXPECT_EQ(alphaBounds(warped), kBox.translated(8, 4));
}

TEST(WarpCutoutMask, AnUnusableMotionGivesTheMaskBack)
{
    const QImage mask = boxMask(true);
    // Some rows hold a shifted grid, so a warp made in spite of the wrong point count would show.
    const struct {
        const char* why;
        CutoutMotion motion;
    } rows[] = {
        {"no frames", motion({})},
        {"a base of eight points", motion({frame(0, grid(8, 4))}, grid(0, 0, 8))},
        {"a frame of eight points", motion({frame(0, grid(8, 4, 8))})},
        {"nothing at all", readCutoutMotion(QJsonObject())},
    };
    for (const auto& row : rows)
        EXPECT_EQ(warpCutoutMask(mask, row.motion, 0), mask) << row.why;
}

} // namespace

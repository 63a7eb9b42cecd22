/*
 * Checks that RegionMotion carries points of a reference frame along with a moving region. Each
 * test draws a square with TexturedSquare, builds a tracker from the unmoved frame and the
 * square's mask, and feeds it moved frames in order through advance. The answers are compared with
 * square.map, which gives the true place of each point under the same motion. The tracker keeps
 * state from frame to frame, so the order of the calls matters, and reset takes it back to the
 * reference frame.
 */
#include "render/RegionMotion.h"

#include "TrackingPictures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::testing;

namespace {

// The square sits in the middle of the frame, with 120 pixels free at the sides and 80 above and
// below, so the motions below keep it in view.
const QSize kFrame(320, 240);
const QRectF kSquare(120, 80, 80, 80);

// The square's corners (a little inside) and its centre, in reference-frame pixels.
QList<QPointF> probes()
{
    // Moved in by 6, the corners run from (126, 86) to (194, 154) and stay on the square instead
    // of its edge.
    const QRectF inner = kSquare.adjusted(6, 6, -6, -6);
    return {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight(), kSquare.center()};
}

// The largest straight distance between points of equal index; `got` must hold at least as many
// points as `want`.
double farthest(const QList<QPointF>& got, const QList<QPointF>& want)
{
    double worst = 0;
    for (qsizetype i = 0; i < want.size(); ++i)
        worst = std::max(worst, std::hypot(got[i].x() - want[i].x(), got[i].y() - want[i].y()));
    return worst;
}

// Follows `frames` frames of the square moving by `motion(k)` (k = 1..frames) and answers the
// worst distance of a tracked probe from the truth over the run.
double followRun(RegionMotion& tracker, const TexturedSquare& square, int frames,
    const std::function<TexturedSquare::Motion(int)>& motion)
{
    double worst = 0;
    // The same reference points go into every call, so each answer is a place measured from the
    // reference frame and not a step from the frame before.
    const QList<QPointF> points = probes();
    for (int k = 1; k <= frames; ++k) {
        const TexturedSquare::Motion at = motion(k);
        const QList<QPointF> got = tracker.advance(pixels(square.frame(at)), points);
        QList<QPointF> want;
        // The truth comes from the motion that drew the frame, so drift adds up in the result and
        // shows.
        for (const QPointF& p : points)
            want.append(square.map(p, at));
        EXPECT_EQ(got.size(), points.size());
        worst = std::max(worst, farthest(got, want));
    }
    return worst;
}

TEST(RegionMotion, FollowsATexturedSquareWithinOnePixel)
{
    // Each motion grows with k and is largest at frame 26: 33.8 pixels right and 18.2 up, a turn
    // of 6.5 degrees, a scale of 1.13, and in the last row a turn of -5.2 degrees at scale 0.896.
    const struct {
        const char* why;
        std::function<TexturedSquare::Motion(int)> motion;
    } rows[] = {
        {"translated",
            [](int k) {
                return TexturedSquare::Motion{{1.3 * k, -0.7 * k}, 0, 1};
            }},
        {"rotated by a few degrees",
            [](int k) {
                return TexturedSquare::Motion{{0.4 * k, 0}, 0.25 * k, 1};
            }},
        {"scaled up",
            [](int k) {
                return TexturedSquare::Motion{{0, 0.5 * k}, 0, 1 + 0.005 * k};
            }},
        {"all three",
            [](int k) {
                return TexturedSquare::Motion{{-0.9 * k, 0.6 * k}, -0.2 * k, 1 - 0.004 * k};
            }},
    };
    for (const auto& row : rows) {
        const TexturedSquare square(kFrame, kSquare, 7);
        // A new tracker per row, so no row starts from where the last one ended.
        RegionMotion tracker(pixels(square.frame({})), kFrame, square.mask());
        EXPECT_LT(followRun(tracker, square, 26, row.motion), 1.0) << row.why;
    }
}

TEST(RegionMotion, TheAppearanceSearchFollowsASquareWithoutTexture)
{
    // The mask stays clear of the flat square's corners, so there is not one feature to follow:
    // only the grey values around the region can tell where it went.
    const TexturedSquare square(kFrame, kSquare, 7, true);
    RegionMotion tracker(pixels(square.frame({})), kFrame, square.mask(3));
    // Over 20 frames the square moves 40 pixels right and 20 up, in steps of 2 and 1.
    const double worst = followRun(tracker, square, 20, [](int k) {
        return TexturedSquare::Motion{{2.0 * k, -1.0 * k}, 0, 1};
    });
    EXPECT_LT(worst, 1.0);
}

TEST(RegionMotion, ResetFollowsTheOtherDirectionFromTheReferenceFrame)
{
    const TexturedSquare square(kFrame, kSquare, 11);
    RegionMotion tracker(pixels(square.frame({})), kFrame, square.mask());
    const auto forwards = [](int k) { return TexturedSquare::Motion{{1.5 * k, 0.5 * k}, 0.1 * k, 1}; };
    // The exact mirror of the forward motion. Without the reset its first frame would lie 25.5
    // pixels from the last one seen, 24 on one side and 1.5 on the other.
    const auto backwards = [](int k) { return TexturedSquare::Motion{{-1.5 * k, -0.5 * k}, -0.1 * k, 1}; };
    EXPECT_LT(followRun(tracker, square, 16, forwards), 1.0);
    tracker.reset();
    EXPECT_LT(followRun(tracker, square, 16, backwards), 1.0);
    // The same run again after another reset gives the same answers: the run owes nothing to
    // what came before the reset.
    tracker.reset();
    const QList<QPointF> first = tracker.advance(pixels(square.frame(forwards(1))), probes());
    RegionMotion fresh(pixels(square.frame({})), kFrame, square.mask());
    // Compared with a tracker that never ran before, and without the one pixel allowance of the
    // runs above.
    EXPECT_EQ(first, fresh.advance(pixels(square.frame(forwards(1))), probes()));
}

TEST(RegionMotion, AMaskWithoutRegionGivesThePointsBack)
{
    const TexturedSquare square(kFrame, kSquare, 3);
    QImage empty(kFrame, QImage::Format_Alpha8);
    // 127 rather than 0 shows that faint mask values do not count as region either.
    empty.fill(127);
    RegionMotion tracker(pixels(square.frame({})), kFrame, empty);
    for (int k = 1; k <= 3; ++k) {
        const QByteArray moved = square.frame({{4.0 * k, 2.0 * k}, 0, 1});
        // The square does move, by 4 and 2 pixels a frame, yet the points come back unchanged.
        EXPECT_EQ(tracker.advance(pixels(moved), probes()), probes()) << k;
    }
}

TEST(RegionMotion, AnEmptyListOfPointsStillMovesTheTrackerOn)
{
    const TexturedSquare square(kFrame, kSquare, 5);
    const auto motion = [](int k) { return TexturedSquare::Motion{{2.0 * k, 1.0 * k}, 0, 1}; };
    // Two trackers see the same frames; only one is asked for points on the first.
    RegionMotion skipping(pixels(square.frame({})), kFrame, square.mask());
    RegionMotion asking(pixels(square.frame({})), kFrame, square.mask());
    EXPECT_TRUE(skipping.advance(pixels(square.frame(motion(1))), {}).isEmpty());
    asking.advance(pixels(square.frame(motion(1))), probes());
    const QByteArray second = square.frame(motion(2));
    // If the empty call had left the tracker behind, its second answer would start from the
    // reference frame instead of from frame 1 and could differ.
    EXPECT_EQ(skipping.advance(pixels(second), probes()), asking.advance(pixels(second), probes()));
}

TEST(RegionMotion, FramesTooSmallForFeaturesAreFollowedByAppearance)
{
    const QSize tiny(60, 12);
    // A flat square of 8 x 3 pixels in a frame 12 high.
    const TexturedSquare square(tiny, QRectF(20, 4, 8, 3), 9, true);
    RegionMotion tracker(pixels(square.frame({})), tiny, square.mask());
    const QList<QPointF> centre{square.square().center()};
    const QList<QPointF> got = tracker.advance(pixels(square.frame({{3, 0}, 0, 1})), centre);
    // Asserted before got[0] is read.
    ASSERT_EQ(got.size(), 1);
    // The centre starts at (24, 5.5) and must arrive at (27, 5.5), half a pixel either way.
    EXPECT_NEAR(got[0].x(), centre[0].x() + 3, 0.5);
    EXPECT_NEAR(got[0].y(), centre[0].y(), 0.5);
}

} // namespace

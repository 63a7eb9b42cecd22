/*
 * Checks object selection from a brush stroke, and the flow graph in PixelGraph, on pictures the
 * tests draw themselves. Strokes are built as JSON points in 0 to 1 picture coordinates, turned
 * into points by readStrokePoints and handed to identifyObject, whose Alpha8 mask is then measured
 * against the known outline of the drawn object. A null mask means refused or cancelled, while an
 * empty selection is a mask of the picture's size with nothing set. The graph tests run
 * maximumFlow first and then read the cut from reachable.
 */
#include "render/ObjectSelection.h"

#include "render/CutoutStrokes.h"
#include "render/PixelGraph.h"

#include <QJsonArray>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <thread>

using namespace tesk;

namespace {

// The cancellation callback for runs that must finish.
const auto never = [] { return false; };

// The outline is given in shares of the picture, so one layout serves every size; at 200 x 150 it
// starts at (24, 37.5) and measures 60 x 75.
QRectF discRect(int width, int height)
{
    return {width * 0.12, height * 0.25, width * 0.3, height * 0.5};
}

// Starts at 0.6 of the width while the disc ends at 0.42, so ground always separates the two
// objects.
QRectF boxRect(int width, int height)
{
    return {width * 0.6, height * 0.2, width * 0.25, height * 0.6};
}

// A red disc on the left and a green box on the right over a softly noisy grey-blue ground.
QImage twoObjects(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The fixed seed makes the picture the same on every run, which keeps the thresholds below
    // repeatable.
    QRandomGenerator random(17);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // One n of 0 to 11 goes into all three channels, so the noise changes brightness and
            // hardly the hue.
            const int n = int(random.bounded(12));
            line[x] = qRgb(150 + n, 160 + n, 180 + n);
        }
    }
    // Antialiasing stays off, so the objects have hard edges and any soft pixel in a mask comes
    // from the selection.
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 40));
    painter.drawEllipse(discRect(width, height));
    painter.setBrush(QColor(40, 170, 60));
    painter.drawRect(boxRect(width, height));
    return picture;
}

struct Overlap {
    double covered = 0; // share of the region's pixels selected
    int outside = 0; // selected pixels outside the region
};

// How much of the region the mask selects (128 or more), sampled inside shrunken and outside
// grown outlines, so the soft edges do not count either way.
Overlap overlap(const QImage& mask, const QRectF& region, bool disc)
{
    // A rectangle uses its own test; a disc uses the ellipse equation, with each distance divided
    // by its half axis.
    const auto within = [&](const QRectF& r, QPointF p) {
        if (!disc)
            return r.contains(p);
        const QPointF d = p - r.center();
        return std::pow(d.x() / (r.width() / 2), 2) + std::pow(d.y() / (r.height() / 2), 2) <= 1;
    };
    // Pixels between the two outlines, 3 to either side of the edge, count neither as covered nor
    // as outside.
    const QRectF inner = region.adjusted(3, 3, -3, -3);
    const QRectF outer = region.adjusted(-3, -3, 3, 3);
    int inside = 0;
    int selected = 0;
    Overlap result;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            // Pixels are judged at their centres, hence the half.
            const QPointF p(x + 0.5, y + 0.5);
            const bool on = mask.constScanLine(y)[x] >= 128;
            if (within(inner, p)) {
                ++inside;
                selected += on;
            } else if (!within(outer, p) && on) {
                ++result.outside;
            }
        }
    }
    // A region under about 6 pixels wide has no inner pixels; it reports 0 rather than dividing by
    // zero.
    result.covered = inside ? double(selected) / inside : 0;
    return result;
}

// The object under a stroke recorded as a clip stores it.
QImage identifyStroke(
    const QImage& picture, const QJsonArray& stroke, double brushSize, const std::function<bool()>& cancelled)
{
    return identifyObject(picture, readStrokePoints(stroke), brushSize, cancelled);
}

// A level stroke through the region's centre over the middle 40 % of its width. Dividing by width
// - 1 and height - 1 puts 1.0 on the last pixel: for the disc at 200 x 150 the ends are 42 / 199
// and 66 / 199.
QJsonArray strokeAcross(const QRectF& region, int width, int height)
{
    const double y = region.center().y() / (height - 1);
    return {QJsonArray{(region.center().x() - region.width() * 0.2) / (width - 1), y},
        QJsonArray{(region.center().x() + region.width() * 0.2) / (width - 1), y}};
}

// Uses the same threshold of 128 as overlap.
int selectedCount(const QImage& mask)
{
    int n = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x)
            n += mask.constScanLine(y)[x] >= 128;
    }
    return n;
}

TEST(IdentifyObject, SelectsTheObjectUnderTheStrokeAndNotTheOther)
{
    const struct {
        const char* why;
        int width;
        int height;
    } rows[] = {
        {"small enough to work on as it is", 200, 150},
        {"worked on at 320 and scaled back", 480, 360},
    };
    for (const auto& row : rows) {
        const QImage picture = twoObjects(row.width, row.height);
        const QImage mask
            = identifyStroke(picture, strokeAcross(discRect(row.width, row.height), row.width, row.height), 8, never);
        // Size and format are asserted first because overlap reads the mask as one byte per pixel.
        ASSERT_EQ(mask.size(), picture.size()) << row.why;
        ASSERT_EQ(mask.format(), QImage::Format_Alpha8) << row.why;
        const Overlap disc = overlap(mask, discRect(row.width, row.height), true);
        const Overlap box = overlap(mask, boxRect(row.width, row.height), false);
        EXPECT_GT(disc.covered, 0.95) << row.why;
        // The limit grows with the picture: 60 pixels at 200 x 150 and 345 at 480 x 360.
        EXPECT_LT(box.covered, 0.02) << row.why;
        // Nothing selected beyond the disc's outline but its soft edge.
        EXPECT_LT(disc.outside, row.width * row.height / 500) << row.why;
    }
}

TEST(IdentifyObject, OnlyAScaledMaskHasSoftEdges)
{
    // Counts values strictly between 0 and 255; the picture worked on at its own size must give
    // none.
    const auto softPixels = [](const QImage& mask) {
        int soft = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const int a = mask.constScanLine(y)[x];
                soft += a > 0 && a < 255;
            }
        }
        return soft;
    };
    const QImage small = twoObjects(200, 150);
    EXPECT_EQ(softPixels(identifyStroke(small, strokeAcross(discRect(200, 150), 200, 150), 8, never)), 0);
    const QImage large = twoObjects(480, 360);
    EXPECT_GT(softPixels(identifyStroke(large, strokeAcross(discRect(480, 360), 480, 360), 8, never)), 0);
}

TEST(IdentifyObject, AStrokeOverAUniformPictureIsHeldNearTheStroke)
{
    QImage flat(200, 150, QImage::Format_RGB32);
    // With one colour everywhere there is no edge to stop the selection, so only the distance
    // limit can.
    flat.fill(qRgb(90, 120, 200));
    const QJsonArray stroke{QJsonArray{0.45, 0.5}, QJsonArray{0.55, 0.5}};
    const QImage mask = identifyStroke(flat, stroke, 20, never);
    ASSERT_EQ(mask.size(), flat.size());
    // r = 150 × 0.1 = 15 steps from the stroke; the pen adds 150 × 20 / 250 = 12 pixels.
    const int selected = selectedCount(mask);
    // Between a real selection around the 20 pixel stroke and a quarter of the picture, 7500
    // pixels.
    EXPECT_GT(selected, 200);
    EXPECT_LT(selected, 200 * 150 / 4);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (mask.constScanLine(y)[x] >= 128) {
                // Distance past the stroke's ends, 0 between columns 89.55 and 109.45. Added to
                // the distance from row 74.5 it may reach 22: 15 steps, half the 12 pixel pen, and
                // 1 for rounding.
                const double dx = std::max({0.0, 0.45 * 199 - x, x - 0.55 * 199});
                EXPECT_LE(std::abs(dx) + std::abs(y - 0.5 * 149), 15 + 6 + 1) << x << "," << y;
            }
        }
    }
}

TEST(IdentifyObject, EqualInputsGiveEqualMasksAlsoAtOnce)
{
    const QImage picture = twoObjects(240, 180);
    const QJsonArray stroke = strokeAcross(boxRect(240, 180), 240, 180);
    const QImage first = identifyStroke(picture, stroke, 8, never);
    QImage a;
    QImage b;
    // Both threads read the same picture and stroke but write to images of their own, which are
    // compared only after the joins.
    std::thread one([&] { a = identifyStroke(picture, stroke, 8, never); });
    std::thread two([&] { b = identifyStroke(picture, stroke, 8, never); });
    one.join();
    two.join();
    EXPECT_EQ(a, first);
    EXPECT_EQ(b, first);
    EXPECT_GT(overlap(first, boxRect(240, 180), false).covered, 0.95);
}

TEST(IdentifyObject, RefusalsAndCancellationGiveANullMask)
{
    const QImage picture = twoObjects(160, 120);
    const QJsonArray stroke = strokeAcross(discRect(160, 120), 160, 120);
    EXPECT_TRUE(identifyStroke(QImage(), stroke, 8, never).isNull());
    EXPECT_TRUE(identifyStroke(picture, QJsonArray(), 8, never).isNull());

    // This callback never stops the work; it counts how often a full run asks.
    int polls = 0;
    EXPECT_FALSE(identifyStroke(picture, stroke, 8, [&] { return ++polls < 0; }).isNull());
    ASSERT_GT(polls, 120); // at least one poll per row of the soft-edge pass
    // Stops at the start, in the middle and at the very last poll, which must still discard the
    // finished mask.
    for (const int from : {1, 2, polls / 3, polls - 1, polls}) {
        int seen = 0;
        EXPECT_TRUE(identifyStroke(picture, stroke, 8, [&] { return ++seen >= from; }).isNull()) << from;
    }
    // A callback that says stop once and then changes its mind still stops the work.
    int asked = 0;
    EXPECT_TRUE(identifyStroke(picture, stroke, 8, [&] { return ++asked == 5; }).isNull());
}

TEST(IdentifyObject, SeedsThatMissThePictureSelectNothing)
{
    const QImage picture = twoObjects(160, 120);
    // Points far outside, including values no int can hold; 4.0 alone lands around column 636 of
    // 160.
    const QJsonArray strokes[] = {
        QJsonArray{QJsonArray{4.0, 4.0}, QJsonArray{5.0, 5.0}},
        QJsonArray{QJsonArray{1e300, -1e300}, QJsonArray{-1e300, -1e300}},
        QJsonArray{QJsonArray{-1e12, 3.0}},
    };
    for (const QJsonArray& stroke : strokes) {
        const QImage mask = identifyStroke(picture, stroke, 8, never);
        // Missing the picture is no refusal: the mask exists and is empty.
        ASSERT_FALSE(mask.isNull());
        EXPECT_EQ(mask.size(), picture.size());
        EXPECT_EQ(selectedCount(mask), 0);
    }
}

TEST(IdentifyObject, ASingleSeedPointSelectsAroundADot)
{
    const QImage picture = twoObjects(200, 150);
    const QRectF disc = discRect(200, 150);
    // One point has no length, so this covers a click without a drag.
    const QJsonArray dot{QJsonArray{disc.center().x() / 199, disc.center().y() / 149}};
    EXPECT_GT(overlap(identifyStroke(picture, dot, 8, never), disc, true).covered, 0.95);
}

TEST(PixelGraph, TheMaximumFlowCutsAtTheCheapestEdges)
{
    // source → 0 → 1 → sink with a side path 0 → 2 → sink: the cut takes the edges of 1 and 2
    // to the sink (2 + 1 = 3), which is less than the source's edge (5).
    PixelGraph graph(5);
    // Nodes 0 to 2 are the inner ones; source and sink take the last two indices.
    const int source = 3;
    const int sink = 4;
    graph.addEdges(source, 0, 5, 0);
    graph.addEdges(0, 1, 4, 4);
    graph.addEdges(0, 2, 4, 4);
    graph.addEdges(1, sink, 2, 0);
    graph.addEdges(2, sink, 1, 0);
    EXPECT_TRUE(graph.maximumFlow(source, sink, never));
    // After a flow of 3 the source's edge has 2 left and the edges out of 0 have room too, so all
    // but the sink is reached.
    const std::vector<char> reached = graph.reachable(source);
    EXPECT_EQ(reached, (std::vector<char>{1, 1, 1, 1, 0}));

    PixelGraph stopped(5);
    stopped.addEdges(source, 0, 5, 0);
    stopped.addEdges(0, sink, 5, 0);
    EXPECT_FALSE(stopped.maximumFlow(source, sink, [] { return true; }));
    // Cancelled before anything was pushed, so the sink is still reachable; nodes 1 and 2 have no
    // edges.
    EXPECT_EQ(stopped.reachable(source), (std::vector<char>{1, 0, 0, 1, 1}));
}

TEST(PixelGraph, APathAcrossEveryNodeIsPushedWithoutRecursion)
{
    // A snake through 200000 nodes: one augmentation walks all of them.
    const int nodes = 200000;
    PixelGraph graph(nodes + 2);
    // The source's edge is the narrowest, 1 against 2 along the chain and 3 at the sink, so it
    // alone fills up and node 0 ends beyond the cut.
    graph.addEdges(nodes, 0, 1, 0);
    for (int i = 0; i + 1 < nodes; ++i)
        graph.addEdges(i, i + 1, 2, 0);
    graph.addEdges(nodes - 1, nodes + 1, 3, 0);
    EXPECT_TRUE(graph.maximumFlow(nodes, nodes + 1, never));
    EXPECT_FALSE(graph.reachable(nodes)[0]);
}

} // namespace

/*
 * Checks how speed nodes become places on a plot and how a picture of them is kept up to date.
 * Settings lists are read into nodes and times, speedCurvePlaces() turns these into pixel
 * positions and labels, and SpeedCurvePicture draws the places. The tests call restyle() first to
 * give a picture its style and places; change() then takes new places and returns the tiles it
 * drew again. All expected pixels follow from one shared geometry of 300 × 210.
 */
#include "media/curve/SpeedCurvePicture.h"
#include "media/curve/SpeedCurveLayout.h"

#include <QVariantMap>
#include <cmath>
#include <gtest/gtest.h>

namespace tesk {
namespace {

const SpeedCurveGeometry kGeometry{QSizeF(300, 210)};

std::vector<SpeedCurvePlace> placed(const std::vector<SpeedCurveNode>& nodes, const std::vector<double>& times = {})
{
    return speedCurvePlaces(nodes, times, kGeometry);
}

// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    // Alpha is left out. The loop runs over the size of a, so a smaller b would be read outside
    // its bounds, and an empty a gives 0.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(SpeedCurveLayout, PlacesNodesOnTheLogarithmicPlot)
{
    // The margins take 32 px of width, 16 of them on the left, and 35 px of height, 8 of them at
    // the top. That leaves a plot of 268 × 175 from (16, 8) to (284, 183).
    const double plotW = 300 - 32;
    const double plotH = 210 - 35;
    struct Row {
        const char* name;
        SpeedCurveNode node;
        double x, left, right, middle;
    };
    // Height follows the logarithm of the speed over two decades: y = 8 + 175 × (1 - log10(speed))
    // / 2. So 1x lies at 95.5, 10x at 8 and 0.1x at 183, while 40x and 0.01x are held to those
    // ends.
    const Row rows[] = {
        {"1x in the middle of the plot", {0.5, 1, 1}, 16 + plotW / 2, 8 + plotH / 2, 8 + plotH / 2, 8 + plotH / 2},
        {"0.1x at the bottom, 10x at the top, the marker halfway", {0.25, 0.1, 10}, 16 + plotW / 4, 8 + plotH, 8,
            8 + plotH / 2},
        {"speeds beyond the axis at its edges", {1, 40, 0.01}, 16 + plotW, 8, 8 + plotH, 8 + plotH / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SpeedCurvePlace place = placed({row.node}).front();
        EXPECT_NEAR(place.x, row.x, 1e-9);
        EXPECT_NEAR(place.left, row.left, 1e-9);
        EXPECT_NEAR(place.right, row.right, 1e-9);
        EXPECT_NEAR(place.middle, row.middle, 1e-9);
    }
}

TEST(SpeedCurveLayout, ReadsTheSettingsListsAndLabelsNodesFarEnoughApart)
{
    // A time of 20 / 268 is 20 px on this plot, too near the first node for a label. The last
    // entry's time becomes 0, which puts the final node back at the left edge, yet it keeps its
    // label.
    const QVariantList nodes{QVariantMap{{"time", 0}, {"left", 1}, {"right", 1}},
        QVariantMap{{"time", 20 / 268.0}, {"left", 2}, {"right", 0.5}}, QVariantMap{{"time", 0.5}},
        QVariantMap{{"time", "not a number"}, {"left", 3}, {"right", 3}}};
    const std::vector<SpeedCurveNode> read = speedCurveNodes(nodes);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[1].left, 2);
    EXPECT_EQ(read[1].right, 0.5);
    EXPECT_EQ(read[2].left, 1) << "a missing speed is 1x";
    EXPECT_EQ(read[3].time, 0) << "an unreadable time is 0";

    // Times come in milliseconds and are shown in seconds with two decimals.
    const std::vector<SpeedCurvePlace> places = placed(read, speedCurveTimes(QVariantList{0, 1234.5, "x", 6000}));
    ASSERT_EQ(places.size(), 4u);
    EXPECT_TRUE(places[0].labelled) << "the first node";
    EXPECT_FALSE(places[1].labelled) << "20 px right of the first";
    EXPECT_TRUE(places[2].labelled) << "more than 40 px right of the second";
    EXPECT_TRUE(places[3].labelled) << "the last node, left of the one before it";
    EXPECT_EQ(places[0].time, QStringLiteral("0.00s"));
    EXPECT_EQ(places[1].time, QStringLiteral("1.23s"));
    EXPECT_EQ(places[2].time, QStringLiteral("0.00s")) << "an unreadable time";
    EXPECT_EQ(places[3].time, QStringLiteral("6.00s"));
    EXPECT_EQ(placed(read).back().time, QStringLiteral("0.00s")) << "no times listed";
}

// A picture changed step by step shows what one drawn at once for the last step shows: every
// pixel that moved was drawn again, with the curve, the handles, the markers and the times.
TEST(SpeedCurvePicture, RedrawingWhatMovedMatchesDrawingEverything)
{
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        SpeedCurveStyle style;
        style.geometry = kGeometry;
        style.pixelRatio = ratio;
        auto nodes = [](double time, double left, double right) {
            return std::vector<SpeedCurveNode>{{0, 1, 1}, {time, left, right}, {0.8, 0.5, 4}, {1, 1, 1}};
        };
        auto times = [](double time) { return std::vector<double>{0, time * 6000, 4800, 6000}; };
        SpeedCurvePicture stepped;
        stepped.restyle(style, placed(nodes(0.3, 1, 1), times(0.3)));
        size_t redrawn = 0;
        for (int step = 1; step <= 40; ++step) {
            const double time = 0.3 + 0.01 * step;
            // The speed climbs from about 1.02x to 100^0.16, about 2.09x, while the node moves
            // from 0.31 to 0.7. Every third step triples the right speed, so a vertical jump
            // appears and has to be erased again by the next step.
            const double speed = std::pow(100, 0.004 * step);
            redrawn = stepped.change(placed(nodes(time, speed, speed * (step % 3 ? 1 : 3)), times(time))).size();
            EXPECT_GT(redrawn, 0u);
            EXPECT_LT(redrawn, stepped.tiles().size() / 2) << "a step redraws a few tiles";
        }
        // Two nodes fewer, the middle node ends where the third was.
        stepped.change(placed({{0, 1, 1}, {1, 2, 2}}, {0, 6000}));
        // Back to four nodes, in the state compared below: nodes that went away and came back must
        // leave no trace.
        stepped.change(placed(nodes(0.7, 8, 0.2), times(0.7)));
        EXPECT_TRUE(stepped.change(placed(nodes(0.7, 8, 0.2), times(0.7))).empty()) << "nothing moved";

        SpeedCurvePicture whole;
        whole.restyle(style, placed(nodes(0.7, 8, 0.2), times(0.7)));
        // The image is sized in device pixels, 600 × 420 at ratio 2.
        ASSERT_EQ(whole.image().size(), QSize(300 * ratio, 210 * ratio));
        EXPECT_LE(largestDifference(stepped.image(), whole.image()), 1);

        SpeedCurvePicture first;
        first.restyle(style, placed(nodes(0.3, 1, 1), times(0.3)));
        // Without this check, two blank pictures would pass the comparison above as well.
        EXPECT_GT(largestDifference(first.image(), whole.image()), 64) << "the pictures show the nodes";
    }
}

TEST(SpeedCurvePicture, DrawsTheCurveAndTheMarksWhereTheNodesAre)
{
    SpeedCurveStyle style;
    style.geometry = kGeometry;
    SpeedCurvePicture picture;
    // A step at the middle node from 0.1x to 10x.
    picture.restyle(style, placed({{0, 1, 1}, {0.5, 0.1, 10}, {1, 1, 1}}, {0, 3000, 6000}));
    const QImage& image = picture.image();
    const QRgb plot = qRgb(0x15, 0x1c, 0x23);
    const QRgb curve = qRgb(0x8a, 0xe6, 0xc4);
    EXPECT_EQ(image.pixel(150, 206), plot) << "below the times";
    // The stroke from the first node at 1x towards the middle node at 0.1x, at a quarter.
    const double quarterY = (8 + 175 / 2.0 + 8 + 175) / 2;
    // Time 0.25 is at x = 16 + 268 / 4 = 83, halfway between the two nodes, so the height averages
    // 95.5 and 183 to 139.25, row 139.
    EXPECT_EQ(image.pixel(16 + 67, int(quarterY)), curve);
    EXPECT_EQ(image.pixel(150, 50), curve) << "the step up at the middle node";
    // The node stands at x = 16 + 134 = 150. Its handles sit 11 px to either side, each at the
    // height of its own speed.
    EXPECT_EQ(image.pixel(150 - 11, 8 + 175), qRgb(0x64, 0xc6, 0xff)) << "the left speed's handle at 0.1x";
    EXPECT_EQ(image.pixel(150 + 11, 8), qRgb(0xff, 0xbf, 0x72)) << "the right speed's handle at 10x";
    EXPECT_EQ(image.pixel(150, 8 + 175 / 2), qRgb(0xca, 0xff, 0xeb)) << "the marker halfway";
    // Glyph shapes depend on the font, so a single pixel that differs from the background is
    // enough. The searched rows, 190 to 201, lie below the plot's end at 183.
    bool timeShown = false;
    for (int x = 125; x < 175 && !timeShown; ++x) {
        for (int y = 190; y < 202 && !timeShown; ++y)
            timeShown = image.pixel(x, y) != plot;
    }
    EXPECT_TRUE(timeShown) << "the middle node's time under it";
}

} // namespace
} // namespace tesk

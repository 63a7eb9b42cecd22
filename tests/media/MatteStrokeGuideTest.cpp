#include "media/monitor/MatteStrokeGuide.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {
namespace {

// The guide's mint at 160/255 over the black window.
const QColor kTint(0x87, 0xed, 0xc4, 0xa0);

bool near(int value, int expected)
{
    return std::abs(value - expected) <= 4;
}

bool tinted(QRgb pixel)
{
    return near(qRed(pixel), 0x87 * 160 / 255) && near(qGreen(pixel), 0xed * 160 / 255)
        && near(qBlue(pixel), 0xc4 * 160 / 255);
}

bool black(QRgb pixel)
{
    return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8;
}

// A black window of 400 × 200 filled by a guide with a line 20 px wide.
class StrokeWindow {
public:
    StrokeWindow()
        : guide(window.contentItem())
    {
        window.resize(400, 200);
        window.setColor(Qt::black);
        guide.setSize(QSizeF(400, 200));
        guide.setColor(kTint);
        guide.setLineWidth(20);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // Grabs until `shows` holds for the shot, in item coordinates.
    bool waitFor(const std::function<bool(const std::function<QRgb(qreal, qreal)>&)>& shows)
    {
        return QTest::qWaitFor(
            [&] {
                const QImage shot = window.grabWindow();
                const qreal scale = shot.width() / window.width();
                return shows([&](qreal x, qreal y) { return shot.pixel(int(x * scale), int(y * scale)); });
            },
            10000);
    }

    QQuickWindow window;
    MatteStrokeGuide guide;
    bool exposed = false;
};

TEST(MatteStrokeGuide, AStrokeOverItselfShowsOneEvenTint)
{
    StrokeWindow shown;
    ASSERT_TRUE(shown.exposed);
    // Right, back left over the same line, then down: the middle is covered twice.
    shown.guide.append(0.2, 0.5);
    shown.guide.append(0.8, 0.5);
    shown.guide.append(0.3, 0.5);
    shown.guide.append(0.3, 0.9);
    EXPECT_EQ(shown.guide.count(), 4);
    EXPECT_TRUE(shown.waitFor([](const auto& at) {
        return tinted(at(200, 100)) && tinted(at(100, 100)) && tinted(at(310, 100)) && tinted(at(120, 170));
    }));
    EXPECT_TRUE(shown.waitFor([](const auto& at) {
        // Round caps reach half the width past the ends, no further.
        return tinted(at(326, 100)) && black(at(336, 100)) && black(at(200, 80)) && black(at(200, 30))
            && black(at(200, 180));
    }));
}

TEST(MatteStrokeGuide, OnePointIsADotAndAClearedStrokeStartsAfresh)
{
    StrokeWindow shown;
    ASSERT_TRUE(shown.exposed);
    QSignalSpy counted(&shown.guide, &MatteStrokeGuide::countChanged);
    shown.guide.append(0.25, 0.5);
    EXPECT_TRUE(shown.waitFor(
        [](const auto& at) { return tinted(at(100, 100)) && tinted(at(107, 100)) && black(at(114, 100)); }));

    shown.guide.clear();
    shown.guide.append(0.75, 0.5);
    EXPECT_EQ(shown.guide.count(), 1);
    EXPECT_EQ(counted.count(), 3);
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return black(at(100, 100)) && tinted(at(300, 100)); }));

    shown.guide.clear();
    EXPECT_EQ(shown.guide.count(), 0);
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return black(at(300, 100)); }));
}

// Points are fractions of the item, so a resize moves the stroke with the frame; a new width
// repaints the whole stroke, and no width draws nothing.
TEST(MatteStrokeGuide, AResizeOrANewWidthRepaintsTheWholeStroke)
{
    StrokeWindow shown;
    ASSERT_TRUE(shown.exposed);
    shown.guide.append(0.1, 0.5);
    shown.guide.append(0.5, 0.5);
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return tinted(at(150, 100)) && black(at(300, 100)); }));

    shown.window.resize(800, 200);
    shown.guide.setSize(QSizeF(800, 200));
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return tinted(at(350, 100)) && black(at(600, 100)); }));

    shown.guide.setLineWidth(60);
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return tinted(at(350, 125)) && black(at(350, 135)); }));

    shown.guide.setLineWidth(-3);
    EXPECT_EQ(shown.guide.lineWidth(), 0);
    EXPECT_TRUE(shown.waitFor([](const auto& at) { return black(at(350, 100)); }));
}

} // namespace
} // namespace tesk

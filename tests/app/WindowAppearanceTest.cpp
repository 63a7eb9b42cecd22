/*
 * Checks how WindowAppearance keeps one record per window and derives corner masks, placement, hit
 * areas and drag restores from it or from plain sizes. The record and geometry tests need no
 * visible window, while the fixture shows a real one and registers its title bar items before each
 * test. Hit tests then go from a point in window coordinates to a WindowHit, and the maximize test
 * follows the window through its state changes.
 */
#include "app/WindowAppearance.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using tesk::WindowAppearance;
using tesk::platform::WindowHit;

namespace {

// An 800 × 600 frameless window with a title bar: drag area, three caption buttons and a name field.
class FramelessWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 800, 600);
        drag = item(0, 0, 800, 44);
        // The buttons and the name field all lie on top of the drag area, so a point on them
        // matches two items and the hit test has to prefer the upper one.
        minimize = item(680, 0, 40, 44);
        maximize = item(720, 0, 40, 44);
        close = item(760, 0, 40, 44);
        title = item(300, 0, 200, 44);
        window.show();
        // Exposure arrives through the event loop. A failed ASSERT in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.isExposed(); }));
        // Maximize comes before minimize here, unlike their order on screen. All four share one
        // type, so a swap would compile unnoticed.
        appearance.setCaptionItems(&window, drag, maximize, minimize, close);
        appearance.setInteractiveTitleItem(&window, title);
    }

    QQuickItem* item(qreal x, qreal y, qreal w, qreal h)
    {
        // The content item becomes both visual parent and owner, so the items are deleted with the
        // window.
        auto* created = new QQuickItem(window.contentItem());
        created->setPosition({x, y});
        created->setSize({w, h});
        return created;
    }

    QQuickWindow window;
    WindowAppearance appearance;
    QQuickItem* drag = nullptr;
    QQuickItem* minimize = nullptr;
    QQuickItem* maximize = nullptr;
    QQuickItem* close = nullptr;
    QQuickItem* title = nullptr;
};

} // namespace

TEST(WindowAppearanceRecords, AttachIgnoresBadRadiiAndKeepsOneRecord)
{
    QWindow window;
    WindowAppearance appearance;
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        appearance.attach(&window, bad);
        EXPECT_FALSE(appearance.attached(&window));
    }
    // Clearing the title item of an unknown window must not create a record, whereas
    // setCaptionItems below creates one even with null items, using the default radius 8.
    appearance.setInteractiveTitleItem(&window, nullptr);
    EXPECT_FALSE(appearance.attached(&window));
    appearance.attach(&window, 4);
    appearance.attach(&window, 12);
    // The second attach updates the existing record, so the last radius wins.
    EXPECT_EQ(appearance.appearance(&window).radius, 12);

    QWindow other;
    appearance.setCaptionItems(&other, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(appearance.attached(&other));
    EXPECT_EQ(appearance.appearance(&other).radius, 8);
}

TEST(WindowAppearanceRecords, ForgetsAWindowWhenItIsDestroyed)
{
    WindowAppearance appearance;
    auto* window = new QWindow;
    appearance.attach(window, 8);
    QWindow* address = window;
    delete window;
    // Only the address is looked up, as the window is gone; a record left behind would still be
    // found under it.
    EXPECT_FALSE(appearance.attached(address));
}

TEST(WindowAppearanceMask, RoundsCornersByAtMostHalfTheSmallerSide)
{
    // 10 wide with radius 8: the corners get radius 5, so the left edge is solid from y = 5 on.
    const QRegion narrow = WindowAppearance::roundedMask({10, 400}, 8);
    // The cut corners do not shrink the bounding rectangle, because the straight edges still reach
    // every side.
    EXPECT_EQ(narrow.boundingRect(), QRect(0, 0, 10, 400));
    EXPECT_FALSE(narrow.contains(QPoint(0, 0)));
    EXPECT_TRUE(narrow.contains(QPoint(0, 6)));
    EXPECT_TRUE(narrow.contains(QPoint(5, 0)));

    const QRegion wide = WindowAppearance::roundedMask({800, 600}, 8);
    // (1, 1) is about 9.9 from the corner's centre at (8, 8), more than the radius 8, so it is cut
    // off.
    EXPECT_FALSE(wide.contains(QPoint(1, 1)));
    EXPECT_TRUE(wide.contains(QPoint(8, 8)));
    EXPECT_TRUE(wide.contains(QPoint(400, 0)));
    EXPECT_FALSE(wide.contains(QPoint(799, 599)));
    EXPECT_EQ(WindowAppearance::roundedMask({800, 600}, 0), QRegion(0, 0, 800, 600));
}

TEST(WindowAppearancePlacement, CentresInTheAvailableAreaWithTheTitleBarReachable)
{
    // Each axis is centred by itself: on the second screen x = 1920 + (2560 - 1360) / 2 = 2520. An
    // axis that does not fit starts at the area's left or top edge instead, as x = 100 in the last
    // case, and the size is never reduced.
    const struct {
        const char* name;
        QSize size;
        QRect available;
        QRect expected;
    } cases[] = {
        {"centred on the first screen", {1360, 920}, {0, 0, 1920, 1040}, {280, 60, 1360, 920}},
        {"a second screen right of the first", {1360, 920}, {1920, 0, 2560, 1400}, {2520, 240, 1360, 920}},
        {"the task bar's side stays free", {800, 600}, {0, 40, 1280, 984}, {240, 232, 800, 600}},
        {"too large for the area", {1360, 920}, {0, 0, 1280, 720}, {0, 0, 1360, 920}},
        {"wider only", {1360, 600}, {100, 0, 1280, 1024}, {100, 212, 1360, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowAppearance::centredGeometry(c.size, c.available), c.expected) << c.name;
}

TEST_F(FramelessWindow, HitTestFindsBordersButtonsCaptionAndClientArea)
{
    // Borders win over what lies beneath them: (797, 3) is inside the close button yet gives
    // TopRight. The name field at (350, 20) counts as Client although the drag area is under it.
    const struct {
        QPointF point;
        WindowHit hit;
    } cases[] = {
        {{3, 3}, WindowHit::TopLeft},
        {{797, 3}, WindowHit::TopRight},
        {{3, 597}, WindowHit::BottomLeft},
        {{797, 597}, WindowHit::BottomRight},
        {{3, 300}, WindowHit::Left},
        {{794, 300}, WindowHit::Right},
        {{400, 5}, WindowHit::Top},
        {{400, 594}, WindowHit::Bottom},
        {{770, 20}, WindowHit::CloseButton},
        {{730, 20}, WindowHit::MaximizeButton},
        {{690, 20}, WindowHit::MinimizeButton},
        {{350, 20}, WindowHit::Client},
        {{100, 20}, WindowHit::Caption},
        {{100, 300}, WindowHit::Client},
    };
    for (const auto& c : cases)
        EXPECT_EQ(appearance.hitTest(&window, c.point), c.hit) << c.point.x() << "," << c.point.y();

    // A hidden or disabled button no longer takes the hit, so the point falls through to the drag
    // area.
    close->setVisible(false);
    EXPECT_EQ(appearance.hitTest(&window, {770, 20}), WindowHit::Caption);
    maximize->setEnabled(false);
    EXPECT_EQ(appearance.hitTest(&window, {730, 20}), WindowHit::Caption);

    // In player fullscreen neither borders nor caption respond, so both points that matched before
    // become Client.
    appearance.setPlayerFullscreen(&window, true);
    EXPECT_EQ(appearance.hitTest(&window, {3, 3}), WindowHit::Client);
    EXPECT_EQ(appearance.hitTest(&window, {100, 20}), WindowHit::Client);
}

TEST_F(FramelessWindow, MaximizedWindowHasNoBordersAndRestoresUnderTheCursor)
{
    // A window that is not maximized has nothing to restore, so the call reports false.
    EXPECT_FALSE(appearance.restoreForDrag(&window, {200, 20}, {1000, 500}));
    const QRect normal = window.geometry();

    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowStates() & Qt::WindowMaximized; }));
    // The same point was TopLeft in the normal state; without borders it belongs to the drag area.
    EXPECT_EQ(appearance.hitTest(&window, {3, 3}), WindowHit::Caption);

    const double pressX = window.width() * 0.25;
    ASSERT_TRUE(appearance.restoreForDrag(&window, {pressX, 20}, {1000, 500}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowStates() == Qt::WindowNoState; }));
    // The cursor keeps its relative place across the width: pressed at a quarter, an 800 wide
    // window starts 200 left of x = 1000, at 800. Vertically the press offset of 20 is kept,
    // giving 480.
    const QRect expected(1000 - normal.width() / 4, 500 - 20, normal.width(), normal.height());
    EXPECT_EQ(window.geometry(), expected);
    EXPECT_EQ(appearance.appearance(&window).normalGeometry, expected);

    // A press below the title bar keeps the window at most 43 pixels above the cursor.
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowStates() & Qt::WindowMaximized; }));
    ASSERT_TRUE(appearance.restoreForDrag(&window, {0, 90}, {300, 400}));
    // Pressing at x = 0 puts the left edge at the cursor. The offset 90 is limited to 43, the last
    // row of the 44 high title bar, so the top is at 357.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(300, 400 - 43));
}

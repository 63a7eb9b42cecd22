/*
 * Sends synthetic Qt events to plain windows and checks what a WindowPointerWatch passes to its
 * three callbacks. The callbacks write moves and presses into one shared list, so the tests
 * compare order as well as content, and left presses go to a separate counter. sendEvent delivers
 * synchronously, so the expectations can follow at once without an event loop.
 */
#include "editor/Window/WindowPointerWatch.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace tesk {
namespace {

struct Report {
    char kind;
    double x;
    double y;
    bool operator==(const Report&) const = default;
};

class WindowPointerWatchTest : public ::testing::Test {
protected:
    // The point is local to the window and mapToGlobal supplies the screen position. A move
    // carries no button, since no drag is simulated.
    void send(QWindow& window, QEvent::Type type, QPointF point)
    {
        QMouseEvent event(type, point, window.mapToGlobal(point),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    std::vector<Report> reports;
    int leftPresses = 0;
    // The lambdas capture the fixture and write to the two members above, which are declared first
    // so that they exist before the watch and outlive it.
    WindowPointerWatch watch{[this](double x, double y) {
                                 reports.push_back({'m', x, y});
                             },
        [this](double x, double y) {
            reports.push_back({'p', x, y});
        },
        [this] { ++leftPresses; }};
};

TEST_F(WindowPointerWatchTest, ReportsMovesAndPressesInWindowCoordinates)
{
    QWindow window;
    watch.watch(&window);
    send(window, QEvent::MouseMove, {10, 20});
    send(window, QEvent::MouseButtonPress, {30, 40});
    send(window, QEvent::MouseButtonRelease, {30, 40});
    // Qt delivers the second press of a double click as this type, not as MouseButtonPress. It
    // adds a move and a press to the list but leaves the left press count at 1.
    send(window, QEvent::MouseButtonDblClick, {31, 41});
    // A press moves the pointer there too.
    EXPECT_EQ(
        reports, (std::vector<Report>{{'m', 10, 20}, {'m', 30, 40}, {'p', 30, 40}, {'m', 31, 41}, {'p', 31, 41}}));
    EXPECT_EQ(leftPresses, 1) << "a double click's second press is no new press";
}

TEST_F(WindowPointerWatchTest, LeftHiddenOrDeactivatedWindowReportsThePointerAway)
{
    QWindow window;
    watch.watch(&window);
    for (const QEvent::Type type : {QEvent::Leave, QEvent::Hide, QEvent::WindowDeactivate}) {
        QEvent event(type);
        QCoreApplication::sendEvent(&window, &event);
    }
    const Report away{'m', WindowPointerWatch::kAway, WindowPointerWatch::kAway};
    EXPECT_EQ(reports, (std::vector<Report>{away, away, away}));
}

TEST_F(WindowPointerWatchTest, EnteringAndWheelingReportMoves)
{
    QWindow window;
    watch.watch(&window);
    // The first two points are the local and window positions, equal here because the window has
    // no parent.
    QEnterEvent enter(QPointF(5, 6), QPointF(5, 6), window.mapToGlobal(QPointF(5, 6)));
    QCoreApplication::sendEvent(&window, &enter);
    QWheelEvent wheel(QPointF(7, 8), window.mapToGlobal(QPointF(7, 8)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    EXPECT_EQ(reports, (std::vector<Report>{{'m', 5, 6}, {'m', 7, 8}}));
}

TEST_F(WindowPointerWatchTest, OnlyALeftPressCountsAsALeftPress)
{
    QWindow window;
    watch.watch(&window);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), window.mapToGlobal(QPointF(1, 1)), Qt::RightButton,
        Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &right);
    EXPECT_EQ(leftPresses, 0);
    EXPECT_EQ(reports, (std::vector<Report>{{'m', 1, 1}, {'p', 1, 1}})) << "every button is reported";
    send(window, QEvent::MouseButtonPress, {2, 2});
    EXPECT_EQ(leftPresses, 1);
}

TEST_F(WindowPointerWatchTest, ANewWindowReplacesTheEarlierOne)
{
    QWindow first;
    QWindow second;
    watch.watch(&first);
    watch.watch(&second);
    // The first window is still alive, so silence here shows that watching the second one ended
    // the earlier watch.
    send(first, QEvent::MouseButtonPress, {1, 1});
    send(second, QEvent::MouseButtonPress, {2, 2});
    EXPECT_EQ(reports, (std::vector<Report>{{'m', 2, 2}, {'p', 2, 2}}));
    EXPECT_EQ(watch.window(), &second);
    // Passing null stops watching: the press at 3,3 leaves the list at its two entries.
    watch.watch(nullptr);
    send(second, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(WindowPointerWatchTest, ADestroyedWindowIsForgotten)
{
    {
        // The inner scope destroys the window while it is still watched, and the watch itself
        // lives on in the fixture.
        QWindow window;
        watch.watch(&window);
    }
    EXPECT_EQ(watch.window(), nullptr);
}

} // namespace
} // namespace tesk

#include "editor/Window/WindowPointerWatch.h"

#include <QCoreApplication>
#include <QMouseEvent>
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
    void send(QWindow& window, QEvent::Type type, QPointF point)
    {
        QMouseEvent event(type, point, window.mapToGlobal(point),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }

    std::vector<Report> reports;
    WindowPointerWatch watch{[this](double x, double y) {
                                 reports.push_back({'m', x, y});
                             },
        [this](double x, double y) {
            reports.push_back({'p', x, y});
        }};
};

TEST_F(WindowPointerWatchTest, ReportsMovesAndPressesInWindowCoordinates)
{
    QWindow window;
    watch.watch(&window);
    send(window, QEvent::MouseMove, {10, 20});
    send(window, QEvent::MouseButtonPress, {30, 40});
    send(window, QEvent::MouseButtonRelease, {30, 40});
    send(window, QEvent::MouseButtonDblClick, {31, 41});
    EXPECT_EQ(reports, (std::vector<Report>{{'m', 10, 20}, {'p', 30, 40}, {'p', 31, 41}}));
}

TEST_F(WindowPointerWatchTest, HiddenOrDeactivatedWindowReportsThePointerAway)
{
    QWindow window;
    watch.watch(&window);
    QEvent hide(QEvent::Hide);
    QCoreApplication::sendEvent(&window, &hide);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    const Report away{'m', WindowPointerWatch::kAway, WindowPointerWatch::kAway};
    EXPECT_EQ(reports, (std::vector<Report>{away, away}));
}

TEST_F(WindowPointerWatchTest, ANewWindowReplacesTheEarlierOne)
{
    QWindow first;
    QWindow second;
    watch.watch(&first);
    watch.watch(&second);
    send(first, QEvent::MouseButtonPress, {1, 1});
    send(second, QEvent::MouseButtonPress, {2, 2});
    EXPECT_EQ(reports, (std::vector<Report>{{'p', 2, 2}}));
    EXPECT_EQ(watch.window(), &second);
    watch.watch(nullptr);
    send(second, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(WindowPointerWatchTest, ADestroyedWindowIsForgotten)
{
    {
        QWindow window;
        watch.watch(&window);
    }
    EXPECT_EQ(watch.window(), nullptr);
}

} // namespace
} // namespace tesk

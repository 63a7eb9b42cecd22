#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

namespace tesk {

// Reports the pointer moves and presses of one window in its logical coordinates, so the
// interface can end previews and switch menus on presses and moves that items keep to
// themselves. A press is reported as a move too; a left press first runs `leftPressed`.
// A left, hidden or deactivated window reports the pointer far away.
class WindowPointerWatch : public QObject {
public:
    using Report = std::function<void(double x, double y)>;

    static constexpr double kAway = -100000.0;

    WindowPointerWatch(Report moved, Report pressed, std::function<void()> leftPressed = {});

    // Watches this window from now on, in place of an earlier one; null stops watching.
    void watch(QWindow* window);
    QWindow* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Report m_moved;
    Report m_pressed;
    std::function<void()> m_leftPressed;
    QPointer<QWindow> m_window;
};

} // namespace tesk

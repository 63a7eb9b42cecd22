/*
 * Filters the events of one window, turns them into calls of the given callbacks and lets every
 * event go on to its receiver. watch() decides which window carries the filter.
 */
#include "editor/Window/WindowPointerWatch.h"

#include <QEvent>
#include <QMouseEvent>

namespace tesk {

WindowPointerWatch::WindowPointerWatch(Report moved, Report pressed, std::function<void()> leftPressed)
    : m_moved(std::move(moved))
    , m_pressed(std::move(pressed))
    , m_leftPressed(std::move(leftPressed))
{
}

void WindowPointerWatch::watch(QWindow* window)
{
    if (m_window == window)
        return;
    // The QPointer is null once the window is destroyed, so no dead object is touched.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool WindowPointerWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
        // In Qt 6 enter, mouse and wheel events all derive from QSinglePointEvent, which makes
        // this cast valid.
        const QPointF point = static_cast<QSinglePointEvent*>(event)->position();
        m_moved(point.x(), point.y());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Qt sends the second press of a double click as MouseButtonDblClick, so a double click
        // runs this once but m_pressed twice.
        if (m_leftPressed && event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            m_leftPressed();
        const QPointF point = mouse->position();
        m_moved(point.x(), point.y());
        m_pressed(point.x(), point.y());
        break;
    }
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        m_moved(kAway, kAway);
        break;
    default:
        break;
    }
    return false;
}

} // namespace tesk

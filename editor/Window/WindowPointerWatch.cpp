#include "editor/Window/WindowPointerWatch.h"

#include <QEvent>
#include <QMouseEvent>

namespace tesk {

WindowPointerWatch::WindowPointerWatch(Report moved, Report pressed)
    : m_moved(std::move(moved))
    , m_pressed(std::move(pressed))
{
}

void WindowPointerWatch::watch(QWindow* window)
{
    if (m_window == window)
        return;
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
    case QEvent::MouseMove: {
        const QPointF point = static_cast<QMouseEvent*>(event)->position();
        m_moved(point.x(), point.y());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPointF point = static_cast<QMouseEvent*>(event)->position();
        m_pressed(point.x(), point.y());
        break;
    }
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

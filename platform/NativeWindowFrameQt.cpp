/*
 * Frames windows through Qt alone: one event filter serves the enabled windows and asks the
 * caller's hit test what lies under the pointer. Border presses and caption double-clicks are
 * handled in the filter, while a caption press passes through and may come back as a startMove
 * call. A window then stays in the moving set until a later pointer event takes it out and sends
 * the closing notice.
 */
#include "platform/NativeWindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace tesk::platform {

namespace {

// Anything but a border or corner gives the empty set, which eventFilter takes as no resize:
// TopLeft becomes TopEdge with LeftEdge, Caption becomes nothing.
Qt::Edges edgesOf(WindowHit hit)
{
    switch (hit) {
    case WindowHit::Left:
        return Qt::LeftEdge;
    case WindowHit::Right:
        return Qt::RightEdge;
    case WindowHit::Top:
        return Qt::TopEdge;
    case WindowHit::Bottom:
        return Qt::BottomEdge;
    case WindowHit::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case WindowHit::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case WindowHit::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case WindowHit::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// The back end for platforms without a native frame interface of our own: presses on the
// borders start the window system's resize, a double-click on the caption toggles maximize.
// Caption presses themselves reach the interface, which starts the move through startMove.
class QtWindowFrame final : public QObject, public NativeWindowFrame {
public:
    QtWindowFrame(HitTest hitTest, MoveNotice moveNotice)
        : m_hitTest(std::move(hitTest))
        , m_moveNotice(std::move(moveNotice))
    {
    }

    void enable(QWindow* window) override
    {
        if (!window || m_windows.contains(window))
            return;
        m_windows.insert(window);
        window->installEventFilter(this);
    }

    void forget(QWindow* window) override
    {
        m_windows.remove(window);
        // Taken out without a notice: a window forgotten in mid-move gets no closing one.
        m_moving.remove(window);
        if (window)
            window->removeEventFilter(this);
    }

    bool startMove(QWindow* window) override
    {
        if (!window || !window->startSystemMove())
            return false;
        // Entered only once the system has accepted the move, so a refused one sends no notice at
        // all.
        m_moving.insert(window);
        m_moveNotice(window, true);
        return true;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(object);
        if (!window || !m_windows.contains(window))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Comes before the button check, as a press of any button shows that an earlier move
            // is over.
            endMove(window);
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const Qt::Edges edges = edgesOf(m_hitTest(window, mouse->position()));
            // Swallowed only when the system starts the resize; a press off the borders, or a
            // refused resize, goes on to the window.
            return edges && window->startSystemResize(edges);
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || m_hitTest(window, mouse->position()) != WindowHit::Caption)
                return false;
            const bool maximized = window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            QPointer<QWindow> guard(window);
            // Queued, so the window changes state after this event has been delivered, not inside
            // its own filter. The choice rests on the state at the click; full screen counts as
            // maximized and goes back to normal.
            QMetaObject::invokeMethod(
                window,
                [guard, maximized] {
                    if (!guard)
                        return;
                    if (maximized)
                        guard->showNormal();
                    else
                        guard->showMaximized();
                },
                Qt::QueuedConnection);
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Enter:
            // The window system's move loop does not report its end; the next pointer event does.
            endMove(window);
            return false;
        default:
            return false;
        }
    }

private:
    void endMove(QWindow* window)
    {
        // True only if the window was in the set, so of many pointer events just the first after a
        // move sends the notice.
        if (m_moving.remove(window))
            m_moveNotice(window, false);
    }

    HitTest m_hitTest;
    MoveNotice m_moveNotice;
    QSet<QWindow*> m_windows;
    QSet<QWindow*> m_moving;
};

} // namespace

std::unique_ptr<NativeWindowFrame> NativeWindowFrame::create(HitTest hitTest, MoveNotice moveNotice)
{
    return std::make_unique<QtWindowFrame>(std::move(hitTest), std::move(moveNotice));
}

} // namespace tesk::platform

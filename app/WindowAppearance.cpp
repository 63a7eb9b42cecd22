/*
 * Gives attached windows rounded masks and tells the native frame which part of a window lies
 * under a point. attach creates the window's record in m_appearances and hooks its signals and
 * platform surface events; the setters fill in that record, and hitTest, which the native frame
 * calls back, reads it. A geometry change refreshes the mask at once and, one event-loop turn
 * later, the remembered normal geometry, which restoreForDrag uses to bring a maximized window
 * back under the cursor. Records are keyed by raw pointer, so they are dropped when the window is
 * destroyed.
 */
#include "app/WindowAppearance.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tesk {

using platform::WindowHit;

namespace {

bool itemHit(const QPointer<QQuickItem>& item, QPointF scenePoint)
{
    // An item that was not set or has been deleted reads as null and does not hit. Hidden and
    // disabled items do not hit either, so a disabled button lying on the drag item counts as
    // caption.
    return item && item->isVisible() && item->isEnabled() && item->contains(item->mapFromScene(scenePoint));
}

bool maximizedOrFullScreen(const QWindow* window)
{
    return window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

bool maskedPlatform()
{
    const QString name = QGuiApplication::platformName();
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

} // namespace

// Both callbacks capture this. m_appearances is declared before m_frame, so it is built first and
// destroyed last, and hitTest can read it for as long as the frame exists.
WindowAppearance::WindowAppearance(QObject* parent)
    : QObject(parent)
    , m_frame(
          platform::NativeWindowFrame::create([this](QWindow* window, QPointF point) { return hitTest(window, point); },
              [this](QWindow* window, bool moving) { emit interactiveMoveChanged(window, moving); }))
{
}

WindowAppearance::~WindowAppearance()
{
    for (auto it = m_appearances.keyBegin(); it != m_appearances.keyEnd(); ++it)
        m_frame->forget(*it);
}

void WindowAppearance::attach(QWindow* window, double radius)
{
    // Rejects NaN, infinity and negative radii; zero is accepted and gives square corners.
    if (!window || !std::isfinite(radius) || radius < 0)
        return;
    // Hooks are installed once per window. A repeated attach just updates the radius and refreshes
    // the state, as second connections would run each handler twice.
    if (!m_appearances.contains(window)) {
        window->installEventFilter(this);
        auto geometryChanged = [this, window] {
            update(window);
            // The new size can arrive before the new window state, so reading at once could record
            // the maximized size as the normal one. The contains check matters because
            // rememberNormalGeometry would otherwise insert a fresh record for a forgotten window.
            QTimer::singleShot(0, window, [this, window] {
                if (m_appearances.contains(window))
                    rememberNormalGeometry(window);
            });
        };
        connect(window, &QWindow::xChanged, this, geometryChanged);
        connect(window, &QWindow::yChanged, this, geometryChanged);
        connect(window, &QWindow::widthChanged, this, geometryChanged);
        connect(window, &QWindow::heightChanged, this, geometryChanged);
        connect(window, &QWindow::windowStateChanged, this, [this, window] { update(window); });
        connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
    }
    m_appearances[window].radius = radius;
    rememberNormalGeometry(window);
    // Before the native window exists there is nothing to enable; eventFilter does it when the
    // surface is created.
    if (window->handle())
        m_frame->enable(window);
    update(window);
}

void WindowAppearance::setCaptionItems(
    QWindow* window, QQuickItem* drag, QQuickItem* maximize, QQuickItem* minimize, QQuickItem* close)
{
    if (!window)
        return;
    if (!m_appearances.contains(window))
        attach(window, 8.0);
    Appearance& record = m_appearances[window];
    record.dragItem = drag;
    record.maximizeItem = maximize;
    record.minimizeItem = minimize;
    record.closeItem = close;
}

void WindowAppearance::setInteractiveTitleItem(QWindow* window, QQuickItem* item)
{
    const auto it = m_appearances.find(window);
    if (it != m_appearances.end())
        it->titleItem = item;
}

void WindowAppearance::setInteractiveMenuItem(QWindow* window, QQuickItem* item)
{
    const auto it = m_appearances.find(window);
    if (it != m_appearances.end())
        it->menuItem = item;
}

bool WindowAppearance::startTitleDrag(QWindow* window, QPointF pressPosition)
{
    if (!window)
        return false;
    // The result is ignored because false just means there was nothing to restore. Restoring comes
    // first so that the move starts from the normal geometry.
    restoreForDrag(window, pressPosition, QCursor::pos());
    return m_frame->startMove(window);
}

bool WindowAppearance::restoreForDrag(QWindow* window, QPointF pressPosition, QPoint globalPosition)
{
    const auto it = m_appearances.constFind(window);
    if (!window || it == m_appearances.constEnd() || !maximizedOrFullScreen(window))
        return false;
    // A copy, since showNormal and setGeometry below can run handlers that rewrite the record.
    const QRect normal = it->normalGeometry;
    // A default QRect has right -1 and left 0, so this catches a window not yet seen in its normal
    // state.
    if (normal.right() < normal.left() || normal.bottom() < normal.top())
        return false;
    // Keeps the cursor at the same fraction of the width: a press at x 960 in a 1920 wide window
    // gives 0.5, so a normal width of 1000 puts the left edge 500 left of the cursor.
    const double ratio = std::clamp(pressPosition.x() / std::max(1, window->width()), 0.0, 1.0);
    const double y = pressPosition.y();
    // Rounds the press height and limits it to 0 through kTitleOffsetLimit: 12.5 gives 13, 60
    // gives 43 and -2 gives 0.
    const int offset = y > kTitleOffsetLimit ? kTitleOffsetLimit : (y > 0 ? int(std::floor(y + 0.5)) : 0);
    window->showNormal();
    const QRect restored(globalPosition.x() - int(std::lround(normal.width() * ratio)), globalPosition.y() - offset,
        normal.width(), normal.height());
    window->setGeometry(restored);
    m_appearances[window].normalGeometry = restored;
    return true;
}

void WindowAppearance::setPlayerFullscreen(QWindow* window, bool on)
{
    const auto it = m_appearances.find(window);
    if (window && it != m_appearances.end())
        it->playerFullscreen = on;
}

WindowHit WindowAppearance::hitTest(QWindow* window, QPointF point) const
{
    const auto it = m_appearances.constFind(window);
    if (!window || it == m_appearances.constEnd())
        return WindowHit::Client;
    // Tested before the borders because the window's own state may still be normal while the
    // player fills it.
    if (it->playerFullscreen)
        return WindowHit::Client;
    if (!maximizedOrFullScreen(window)) {
        const double w = window->width();
        const double h = window->height();
        const double x = point.x();
        const double y = point.y();
        const int b = kBorderWidth;
        // Corners come before edges, since a corner point also passes the edge tests. With a width
        // of 800 and a border of 6, x below 6 is left and x from 794 is right, so (3, 3) is
        // TopLeft and (3, 300) is Left.
        if (x < b && y < b)
            return WindowHit::TopLeft;
        if (x >= w - b && y < b)
            return WindowHit::TopRight;
        if (x < b && y >= h - b)
            return WindowHit::BottomLeft;
        if (x >= w - b && y >= h - b)
            return WindowHit::BottomRight;
        if (x < b)
            return WindowHit::Left;
        if (x >= w - b)
            return WindowHit::Right;
        if (y < b)
            return WindowHit::Top;
        if (y >= h - b)
            return WindowHit::Bottom;
    }
    // Reached after the borders, so in a normal window the outer 6 pixels of a button resize
    // instead of clicking.
    if (itemHit(it->closeItem, point))
        return WindowHit::CloseButton;
    if (itemHit(it->maximizeItem, point))
        return WindowHit::MaximizeButton;
    if (itemHit(it->minimizeItem, point))
        return WindowHit::MinimizeButton;
    // Tested before the drag item, so a title or menu lying on it receives the mouse as client
    // area instead of moving the window.
    if (itemHit(it->titleItem, point) || itemHit(it->menuItem, point))
        return WindowHit::Client;
    return itemHit(it->dragItem, point) ? WindowHit::Caption : WindowHit::Client;
}

void WindowAppearance::centreOnScreenOf(QWindow* window, QWindow* reference)
{
    if (!window || maximizedOrFullScreen(window))
        return;
    QScreen* screen = reference && reference->screen() ? reference->screen() : window->screen();
    if (!screen)
        return;
    if (window->screen() != screen)
        window->setScreen(screen);
    window->setGeometry(centredGeometry(window->size(), screen->availableGeometry()));
}

QRect WindowAppearance::centredGeometry(QSize size, QRect available)
{
    // A width of 1000 in 1920 gives 460; a width of 2000 would give -40 and is raised to 0.
    const QPoint offset(
        std::max(0, (available.width() - size.width()) / 2), std::max(0, (available.height() - size.height()) / 2));
    return QRect(available.topLeft() + offset, size);
}

QRegion WindowAppearance::roundedMask(QSize size, double radius)
{
    const double r = std::min({size.width() / 2.0, size.height() / 2.0, radius});
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), r, r, Qt::AbsoluteSize);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
}

void WindowAppearance::rememberNormalGeometry(QWindow* window)
{
    // Minimized windows are skipped too, not just maximized and full-screen ones.
    if (window->windowStates() != Qt::WindowNoState)
        return;
    const QRect geometry = window->geometry();
    if (geometry.width() >= 1 && geometry.height() >= 1)
        m_appearances[window].normalGeometry = geometry;
}

void WindowAppearance::update(QWindow* window)
{
    if (!maskedPlatform())
        return;
    if (maximizedOrFullScreen(window)) {
        // An empty region removes the mask, so the corners are filled when the window covers the
        // screen.
        if (!window->mask().isEmpty())
            window->setMask(QRegion());
        return;
    }
    const auto it = m_appearances.constFind(window);
    const double radius = it != m_appearances.constEnd() ? it->radius : 8.0;
    const QRegion mask = roundedMask(window->size(), radius);
    if (mask != window->mask())
        window->setMask(mask);
}

void WindowAppearance::forget(QWindow* window)
{
    m_appearances.remove(window);
    m_frame->forget(window);
}

bool WindowAppearance::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::PlatformSurface) {
        auto* window = qobject_cast<QWindow*>(object);
        const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
        if (window && m_appearances.contains(window)) {
            // The native surface can be destroyed and created again during the window's life. The
            // frame follows each surface, while the record stays, so captions and radius survive.
            if (type == QPlatformSurfaceEvent::SurfaceCreated)
                m_frame->enable(window);
            else if (type == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                m_frame->forget(window);
        }
    }
    // The event is observed, not consumed; the window still has to handle it.
    return false;
}

} // namespace tesk

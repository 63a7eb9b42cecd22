/*
 * Freezes each screen that can be grabbed under an overlay and turns a click, Escape or a failed
 * grab into a single colour report. ScreenColorSession::start takes the pictures and opens one
 * ScreenColorWindow for each; the window's input handlers call back into finish, which hides the
 * overlays, gives the focus back, schedules the session's deletion and reports. The session owns
 * the windows, so their callbacks can hold a plain pointer to it.
 */
#include "editor/Canvas/ScreenColorPicker.h"

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace tesk {

// Window and picture sizes differ on scaled displays: on a window 1920 wide with a picture 3840
// wide, x = 100.5 gives pixel 201, and x = 1920 is held at 3839. An empty window or picture gives
// 0, which also keeps the clamp's upper bound from going negative.
QPoint screenshotPixel(const QPointF& position, const QSize& window, const QSize& picture)
{
    const auto axis = [](double at, int windowLength, int pictureLength) {
        if (windowLength <= 0 || pictureLength <= 0)
            return 0;
        return int(std::clamp(at * pictureLength / windowLength, 0.0, double(pictureLength - 1)));
    };
    return {axis(position.x(), window.width(), picture.width()), axis(position.y(), window.height(), picture.height())};
}

ScreenColorWindow::ScreenColorWindow(QImage screenshot, std::function<void(const QString&)> onResult)
    : m_screenshot(std::move(screenshot))
    , m_onResult(std::move(onResult))
    , m_store(this)
{
    setSurfaceType(QSurface::RasterSurface);
    setObjectName(QStringLiteral("screenColorOverlay"));
}

ScreenColorWindow::~ScreenColorWindow() = default;

void ScreenColorWindow::exposeEvent(QExposeEvent* event)
{
    Q_UNUSED(event);
    if (!isExposed())
        return;
    const QRect area(QPoint(), size());
    m_store.resize(size());
    m_store.beginPaint(area);
    {
        // The painter lives in its own block because it must be finished before endPaint.
        QPainter painter(m_store.paintDevice());
        painter.drawImage(area, m_screenshot, m_screenshot.rect());
    }
    m_store.endPaint();
    m_store.flush(area);
}

void ScreenColorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        m_onResult(QString());
}

void ScreenColorWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        m_onResult(QString());
    } else if (event->button() == Qt::LeftButton && !m_screenshot.isNull()) {
        const QPoint pixel = screenshotPixel(event->position(), size(), m_screenshot.size());
        m_onResult(m_screenshot.pixelColor(pixel).name());
    }
}

ScreenColorSession::ScreenColorSession(QObject* parent, std::function<void(const QString&)> report, ScreenGrab grab)
    : QObject(parent)
    , m_report(std::move(report))
    , m_grab(grab ? std::move(grab) : ScreenGrab([](QScreen* screen) { return screen->grabWindow(0).toImage(); }))
    , m_previousFocus(QGuiApplication::focusWindow())
{
}

ScreenColorSession::~ScreenColorSession()
{
    qDeleteAll(m_windows);
}

void ScreenColorSession::start()
{
    ScreenColorWindow* active = nullptr;
    const QPoint cursor = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QImage shot = m_grab(screen);
        if (shot.isNull())
            continue;
        auto* window = new ScreenColorWindow(shot, [this](const QString& color) { finish(color); });
        window->setScreen(screen);
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setGeometry(screen->geometry());
        window->setCursor(Qt::CrossCursor);
        if (screen->geometry().contains(cursor))
            active = window;
        m_windows.append(window);
    }
    if (m_windows.isEmpty()) {
        finish(QString());
        return;
    }
    // Shown only after the last grab, so that no overlay ends up in another screen's picture.
    for (ScreenColorWindow* window : std::as_const(m_windows))
        window->show();
    (active ? active : m_windows.first())->requestActivate();
}

void ScreenColorSession::finish(const QString& color)
{
    if (m_reported)
        return;
    m_reported = true;
    // Hidden, not deleted: this can run inside an event handler of one of these windows. The
    // deleteLater below frees them through the destructor once control is back in the event loop.
    for (ScreenColorWindow* window : std::as_const(m_windows))
        window->hide();
    if (m_previousFocus)
        m_previousFocus->requestActivate();
    deleteLater();
    m_report(color);
}

} // namespace tesk

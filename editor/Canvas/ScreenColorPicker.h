#pragma once

#include <QBackingStore>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWindow>
#include <functional>

class QScreen;

namespace tesk {

// The pixel of a `picture`-sized screenshot under `position` on a window `window` large: scaled,
// cut toward zero and held inside the picture.
QPoint screenshotPixel(const QPointF& position, const QSize& window, const QSize& picture);

// One frozen screen: a frameless overlay showing the screen's picture, answering with the colour
// under a left click, or with an empty name for a right click or Escape.
class ScreenColorWindow : public QWindow {
public:
    ScreenColorWindow(QImage screenshot, std::function<void(const QString&)> onResult);
    ~ScreenColorWindow() override;

protected:
    void exposeEvent(QExposeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_screenshot;
    std::function<void(const QString&)> m_onResult;
    QBackingStore m_store;
};

// One pick of a colour from the screen: every screen frozen under an overlay until the user
// clicks or cancels on one of them; then the overlays close, the window that had the focus gets
// it back and `report` hears the colour name ("#rrggbb", or empty for a cancel or when no screen
// could be grabbed), once. The session deletes itself after it reported.
class ScreenColorSession : public QObject {
public:
    // The picture of one whole screen; null when the platform refuses the grab (Wayland).
    using ScreenGrab = std::function<QImage(QScreen*)>;

    ScreenColorSession(QObject* parent, std::function<void(const QString&)> report, ScreenGrab grab = {});
    ~ScreenColorSession() override;

    // Grabs the screens and shows the overlays; runs 60 ms after the request, so the menu or
    // popup that asked has closed first.
    void start();
    const QList<ScreenColorWindow*>& windows() const { return m_windows; }

private:
    void finish(const QString& color);

    std::function<void(const QString&)> m_report;
    ScreenGrab m_grab;
    QPointer<QWindow> m_previousFocus;
    QList<ScreenColorWindow*> m_windows;
    bool m_reported = false;
};

} // namespace tesk

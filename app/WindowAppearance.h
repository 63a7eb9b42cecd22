#pragma once

#include "platform/NativeWindowFrame.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QRegion>
#include <QWindow>
#include <memory>

namespace tesk {

// Makes the frameless project and editor windows behave like native windows: resize borders,
// a caption that moves the window, maximize on double-click, dragging a maximized window out
// of its state, and a window mask with rounded corners. The native part lives in a platform
// back end; this object keeps the per-window records and the hit test.
class WindowAppearance : public QObject {
    Q_OBJECT
public:
    struct Appearance {
        double radius = 8.0;
        QRect normalGeometry; // invalid until first seen in no special state
        QPointer<QQuickItem> dragItem;
        QPointer<QQuickItem> maximizeItem;
        QPointer<QQuickItem> minimizeItem;
        QPointer<QQuickItem> closeItem;
        QPointer<QQuickItem> titleItem;
        QPointer<QQuickItem> menuItem;
        // The player fills the window: no border resizes and no caption moves it.
        bool playerFullscreen = false;
    };

    static constexpr int kBorderWidth = 6;
    static constexpr int kTitleOffsetLimit = 43;

    explicit WindowAppearance(QObject* parent = nullptr);
    ~WindowAppearance() override;

    Q_INVOKABLE void attach(QWindow* window, double radius);
    Q_INVOKABLE void setCaptionItems(
        QWindow* window, QQuickItem* drag, QQuickItem* maximize, QQuickItem* minimize, QQuickItem* close);
    Q_INVOKABLE void setInteractiveTitleItem(QWindow* window, QQuickItem* item);
    Q_INVOKABLE void setInteractiveMenuItem(QWindow* window, QQuickItem* item);
    Q_INVOKABLE bool startTitleDrag(QWindow* window, QPointF pressPosition);
    Q_INVOKABLE bool restoreForDrag(QWindow* window, QPointF pressPosition, QPoint globalPosition);
    // Centres a window in its normal state on the screen that shows `reference` (its own
    // screen when there is none), so it opens where the user was looking.
    Q_INVOKABLE void centreOnScreenOf(QWindow* window, QWindow* reference);
    // Whether the player fills the attached window; the editor reports its changes.
    void setPlayerFullscreen(QWindow* window, bool on);

    // What lies under a logical window point: a border, a caption button, the caption or the client area.
    platform::WindowHit hitTest(QWindow* window, QPointF point) const;
    bool attached(QWindow* window) const { return m_appearances.contains(window); }
    Appearance appearance(QWindow* window) const { return m_appearances.value(window); }

    // The rounded window mask for a window of that size; the radius is capped at half the smaller side.
    static QRegion roundedMask(QSize size, double radius);
    // A window of that size centred in the available area; one larger than the area keeps its
    // size and starts at the area's top or left edge, so its title bar stays reachable.
    static QRect centredGeometry(QSize size, QRect available);

Q_SIGNALS:
    void interactiveMoveChanged(QWindow* window, bool moving);

private:
    void rememberNormalGeometry(QWindow* window);
    void update(QWindow* window);
    void forget(QWindow* window);
    bool eventFilter(QObject* object, QEvent* event) override;

    QHash<QWindow*, Appearance> m_appearances;
    std::unique_ptr<platform::NativeWindowFrame> m_frame;
};

} // namespace tesk

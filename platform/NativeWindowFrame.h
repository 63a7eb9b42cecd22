#pragma once

#include <QPointF>
#include <QWindow>
#include <functional>
#include <memory>

namespace tesk::platform {

// Hit-test codes of a frameless window, numbered as the Windows non-client codes so one
// hit test serves every back end.
enum class WindowHit : int {
    Client = 1,
    Caption = 2,
    MinimizeButton = 8,
    MaximizeButton = 9,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
    CloseButton = 20,
};

// Makes a frameless window behave like a native one: resizing at its borders, moving and
// maximizing from its caption. Each platform has its own back end; the hit test and the
// window bookkeeping stay with the caller.
class NativeWindowFrame {
public:
    using HitTest = std::function<WindowHit(QWindow* window, QPointF logicalPoint)>;
    using MoveNotice = std::function<void(QWindow* window, bool moving)>;

    virtual ~NativeWindowFrame() = default;

    // Starts native handling for a window that has a platform surface; safe to call again.
    virtual void enable(QWindow* window) = 0;
    // Drops everything kept for the window.
    virtual void forget(QWindow* window) = 0;
    // Starts the platform's own move loop for the window.
    virtual bool startMove(QWindow* window) = 0;

    // The back end of this platform.
    static std::unique_ptr<NativeWindowFrame> create(HitTest hitTest, MoveNotice moveNotice);
};

} // namespace tesk::platform

import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineGeometry.js" as Geometry

// The timeline's one pointer, fed by the window's pointer reports so it follows the mouse even
// while another item holds the grab, and the wheel handling of the whole canvas. Takes no presses.
Item {
    id: tracker

    required property var canvas
    required property HoverHandler hover
    property point trackedPointer: Qt.point(-1000, -1000)
    property bool hasTrackedPointer: false
    readonly property point pointer: hasTrackedPointer ? trackedPointer
                                                       : hover.hovered ? hover.point.position : Qt.point(-1000, -1000)
    readonly property bool containsMouse: hasTrackedPointer
                                          ? pointer.x >= 0 && pointer.x < width && pointer.y >= 0 && pointer.y < height
                                          : hover.hovered
    readonly property int cursorShape: overPlayhead() ? Qt.SizeHorCursor
                                     : Program.editor.toolMode === "split" ? Qt.CrossCursor : Qt.ArrowCursor

    objectName: "timelineWheelArea"

    function overPlayhead() {
        var playhead = canvas.playhead
        var area = playhead.dragArea
        if (!playhead.visible || !area.enabled)
            return false
        var local = area.mapFromItem(tracker, pointer.x, pointer.y)
        return area.contains(local)
    }

    // `event` is a wheel event; `anchorX` (canvas x) and `forceHorizontal` come from the scroll bar.
    function handleWheel(event, anchorX, forceHorizontal) {
        var shown = canvas.timelineView
        var view = canvas.view
        event.accepted = true
        if (shown.clipTrimming)
            return
        canvas.autoCenterFirstTrack = false
        var device = event.device
        var wheel = {
            touchpad: device !== null && device !== undefined && device.type === PointerDevice.TouchPad,
            scrollPhase: event.phase !== Qt.NoScrollPhase,
            mouse: device !== null && device !== undefined && device.type === PointerDevice.Mouse,
            pixelX: event.pixelDelta.x,
            pixelY: event.pixelDelta.y,
            angleX: event.angleDelta.x,
            angleY: event.angleDelta.y
        }
        if (event.modifiers & Qt.ControlModifier) {
            var steps = Geometry.zoomSteps(wheel)
            if (steps !== 0) {
                var at = anchorX !== undefined ? anchorX : event.x
                canvas.zoomTo(Geometry.zoomedScale(shown.pixelsPerSecond, steps),
                              Geometry.clamp(at - canvas.trackOffset, 0, view.width))
            }
            return
        }
        view.cancelFlick()
        var bar = view.ScrollBar.horizontal
        var overBar = false
        if (bar && bar.visible) {
            var local = bar.mapFromItem(tracker, event.x, event.y)
            overBar = bar.contains(local)
        }
        var horizontal = forceHorizontal === true || overBar || (event.modifiers & (Qt.AltModifier | Qt.ShiftModifier)) !== 0
        var next = Geometry.wheelScroll({ x: view.contentX, y: view.contentY, contentWidth: view.contentWidth,
                                          contentHeight: view.contentHeight, width: view.width, height: view.height },
                                        Geometry.wheelDeltas(wheel), horizontal, shown.horizontalScrollSpeed,
                                        shown.verticalScrollSpeed)
        view.contentX = next.x
        view.contentY = next.y
    }

    onPointerChanged: canvas.timelineView.keyboardSeeking = false

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        acceptedModifiers: Qt.KeyboardModifierMask
        target: null
        onWheel: event => tracker.handleWheel(event)
    }
}

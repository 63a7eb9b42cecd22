pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "CanvasGizmo.js" as CanvasGizmo

// One box over the union of several selected layers that moves, scales and turns them as a
// group. It lives beside the canvas (in the canvas's parent), so the canvas does not clip it.
// While a drag runs the box is the bounds at the press transformed by the values the controller
// accepted, so it follows the pointer without waiting for new bounds.
Item {
    id: group

    required property Item canvasItem
    required property real factor
    property bool dragging: false
    property var initial: ({})
    property real amount: 1
    property real angle: 0
    // Canvas pixels.
    property real dx: 0
    property real dy: 0
    readonly property var box: boxOf(dragging ? initial : Program.editor.selectionBounds)
    readonly property color lineColor: Tone.accent

    function boxOf(bounds) {
        if (!bounds || bounds.count === undefined)
            return { count: 0, visibleCount: 0, x: 0, y: 0, width: 0, height: 0 }
        return bounds
    }

    function begin() {
        initial = Program.editor.selectionBounds
        if (!Program.editor.beginSelectionTransform())
            return false
        amount = 1
        angle = 0
        dx = 0
        dy = 0
        dragging = true
        return true
    }

    function apply(scale, rotation, moveX, moveY) {
        if (!Program.editor.transformSelection(scale, rotation, moveX, moveY))
            return
        amount = scale
        angle = rotation
        dx = moveX
        dy = moveY
    }

    function finish() {
        if (!dragging)
            return
        Program.editor.endSelectionTransform()
        dragging = false
        initial = {}
        amount = 1
        angle = 0
        dx = 0
        dy = 0
    }

    function point(item, event) {
        return item.mapToItem(canvasItem, event.x, event.y)
    }

    function center() {
        return Qt.point((initial.x + initial.width / 2 + dx) * factor, (initial.y + initial.height / 2 + dy) * factor)
    }

    function distanceToCenter(p) {
        var c = center()
        return Math.hypot(p.x - c.x, p.y - c.y)
    }

    objectName: "selectionTransformGizmo"
    visible: box.count > 1 && box.visibleCount > 0
    width: Math.max(1, box.width * factor * amount)
    height: Math.max(1, box.height * factor * amount)
    x: canvasItem.x + (box.x + box.width / 2 + dx) * factor - width / 2
    y: canvasItem.y + (box.y + box.height / 2 + dy) * factor - height / 2
    rotation: angle

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: group.lineColor
    }

    MouseArea {
        id: moveArea

        property point pressPoint

        objectName: "selectionGroupMove"
        anchors.fill: parent
        cursorShape: Qt.SizeAllCursor
        preventStealing: true
        onPressed: mouse => {
            // Ctrl and Alt presses belong to the layer pick below: adding and cycling.
            if ((mouse.modifiers & (Qt.ControlModifier | Qt.AltModifier)) !== 0) {
                mouse.accepted = false
                return
            }
            pressPoint = group.point(moveArea, mouse)
            group.begin()
        }
        onPositionChanged: mouse => {
            if (!group.dragging)
                return
            var p = group.point(moveArea, mouse)
            group.apply(1, 0, (p.x - pressPoint.x) / group.factor, (p.y - pressPoint.y) / group.factor)
        }
        onReleased: group.finish()
        onCanceled: group.finish()
    }

    Repeater {
        model: 4

        delegate: Rectangle {
            id: corner

            required property int index
            readonly property bool atRight: index === 1 || index === 3
            readonly property bool atBottom: index >= 2

            objectName: "selectionGroupScale-" + index
            x: (atRight ? group.width : 0) - 5
            y: (atBottom ? group.height : 0) - 5
            width: 10
            height: 10
            radius: 2
            color: Tone.accentText
            border.color: Tone.accentDeep

            MouseArea {
                id: scaleArea

                property real radius: 1

                anchors.fill: parent
                cursorShape: corner.index === 0 || corner.index === 3 ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
                preventStealing: true
                onPressed: mouse => {
                    if (group.begin())
                        radius = Math.max(1, group.distanceToCenter(group.point(scaleArea, mouse)))
                }
                onPositionChanged: mouse => {
                    if (group.dragging)
                        group.apply(CanvasGizmo.groupScale(group.distanceToCenter(group.point(scaleArea, mouse)), radius),
                                    0, 0, 0)
                }
                onReleased: group.finish()
                onCanceled: group.finish()
            }
        }
    }

    Rectangle {
        objectName: "selectionGroupRotateHandle"
        width: 24
        height: 24
        radius: 12
        x: (group.width - width) / 2
        y: -34
        color: Tone.gizmoHandle
        border.color: group.lineColor

        Text {
            anchors.centerIn: parent
            text: "↻"
            color: Tone.accentText
            font.pixelSize: 19
        }

        MouseArea {
            id: rotateArea

            property real startAngle: 0

            objectName: "selectionGroupRotate"
            anchors.fill: parent
            cursorShape: Qt.CrossCursor
            preventStealing: true
            onPressed: mouse => {
                if (!group.begin())
                    return
                var c = group.center()
                var p = group.point(rotateArea, mouse)
                startAngle = CanvasGizmo.angleAbout(c.x, c.y, p.x, p.y)
            }
            onPositionChanged: mouse => {
                if (!group.dragging)
                    return
                var c = group.center()
                var p = group.point(rotateArea, mouse)
                group.apply(1, CanvasGizmo.groupAngle(group.angle, startAngle, CanvasGizmo.angleAbout(c.x, c.y, p.x, p.y)),
                            0, 0)
            }
            onReleased: group.finish()
            onCanceled: group.finish()
        }
    }
}

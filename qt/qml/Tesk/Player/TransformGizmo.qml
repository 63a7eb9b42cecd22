pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "CanvasGizmo.js" as CanvasGizmo

// Move, scale and rotate handles of one layer: the selected clip in the selection frame, or a
// text or graphic clip in its text layer. The host makes it fill the layer's on-screen box and
// turns it with the layer. Every drag is one begin, live updates and one end on the controller.
Item {
    id: gizmo

    required property Item canvasItem
    required property real factor
    // The layer's size at scale 1, in canvas pixels.
    required property real baseWidthPixels
    required property real baseHeightPixels
    required property var values
    property string textClipId: ""
    readonly property bool textClip: textClipId !== ""
    readonly property color lineColor: Tone.accent

    function beginTransform() {
        if (!textClip)
            Program.editor.beginClipTransform()
    }

    function applyTransform(changed) {
        if (textClip) {
            var values = Object.assign({}, changed)
            values.frameEdit = true
            Program.editor.updateTextClip(textClipId, values, false)
        } else {
            Program.editor.setClipTransform(changed)
        }
    }

    function endTransform() {
        if (textClip)
            Program.editor.updateTextClip(textClipId, {}, true)
        else
            Program.editor.endClipTransform()
    }

    function point(item, mouse) {
        return item.mapToItem(canvasItem, mouse.x, mouse.y)
    }

    function center() {
        return gizmo.mapToItem(canvasItem, width / 2, height / 2)
    }

    function maximumScale() {
        return CanvasGizmo.maximumScale(baseWidthPixels, baseHeightPixels)
    }

    function number(value, fallback) {
        return typeof value === "number" && isFinite(value) ? value : fallback
    }

    Rectangle {
        objectName: "previewTransformOutline"
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: gizmo.lineColor
    }

    MouseArea {
        id: moveArea

        property bool moving: false
        property point pressPoint
        property real startX: 0
        property real startY: 0

        objectName: "previewMoveArea"
        anchors.fill: parent
        cursorShape: Qt.SizeAllCursor
        preventStealing: true

        onPressed: mouse => {
            moving = false
            var additive = (mouse.modifiers & Qt.ControlModifier) !== 0
            var cycle = (mouse.modifiers & Qt.AltModifier) !== 0
            if (gizmo.textClip) {
                if (additive) {
                    Program.editor.selectTextClip(gizmo.textClipId, true)
                    return
                }
            } else {
                var p = gizmo.point(moveArea, mouse)
                Program.editor.selectPlayerLayer(p.x / gizmo.factor, p.y / gizmo.factor, cycle, additive)
                if (additive || cycle)
                    return
            }
            // The selection step may have taken this area away with its layer.
            if (!moveArea.pressed)
                return
            pressPoint = gizmo.point(moveArea, mouse)
            startX = gizmo.number(gizmo.values.x, 0)
            startY = gizmo.number(gizmo.values.y, 0)
            gizmo.beginTransform()
            moving = true
        }
        onPositionChanged: mouse => {
            if (!moving)
                return
            var p = gizmo.point(moveArea, mouse)
            gizmo.applyTransform({ x: startX + (p.x - pressPoint.x) / gizmo.factor,
                                   y: startY + (p.y - pressPoint.y) / gizmo.factor })
        }
        onReleased: finish()
        onCanceled: finish()

        function finish() {
            if (moving)
                gizmo.endTransform()
            moving = false
        }
    }

    Repeater {
        model: 4

        delegate: Rectangle {
            id: corner

            required property int index
            readonly property bool atRight: index === 1 || index === 3
            readonly property bool atBottom: index >= 2

            objectName: "previewScaleHandle" + index
            x: (atRight ? gizmo.width : 0) - 5
            y: (atBottom ? gizmo.height : 0) - 5
            width: 10
            height: 10
            radius: 2
            color: Tone.accentText
            border.color: Tone.accentDeep

            MouseArea {
                id: scaleArea

                property bool dragging: false

                anchors.fill: parent
                cursorShape: corner.index === 0 || corner.index === 3 ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
                preventStealing: true
                onPressed: {
                    gizmo.beginTransform()
                    dragging = true
                }
                onPositionChanged: mouse => {
                    if (!dragging)
                        return
                    var c = gizmo.center()
                    var p = gizmo.point(scaleArea, mouse)
                    gizmo.applyTransform(CanvasGizmo.absoluteScale((p.x - c.x) / gizmo.factor, (p.y - c.y) / gizmo.factor,
                                                                   gizmo.number(gizmo.values.rotation, 0),
                                                                   gizmo.baseWidthPixels, gizmo.baseHeightPixels,
                                                                   gizmo.values.uniform === true))
                }
                onReleased: finish()
                onCanceled: finish()

                function finish() {
                    if (dragging)
                        gizmo.endTransform()
                    dragging = false
                }
            }
        }
    }

    Rectangle {
        id: rotateHandle
        objectName: "previewRotateHandle"
        width: 24
        height: 24
        radius: 12
        x: (gizmo.width - width) / 2
        y: gizmo.textClip ? -34 : 14
        color: Tone.gizmoHandle
        border.color: gizmo.lineColor

        Text {
            anchors.centerIn: parent
            text: "↻"
            color: Tone.accentText
            font.pixelSize: 19
        }

        MouseArea {
            id: rotateArea

            property bool dragging: false
            property real startAngle: 0
            property real startRotation: 0

            anchors.fill: parent
            cursorShape: Qt.CrossCursor
            preventStealing: true
            onPressed: mouse => {
                var c = gizmo.center()
                var p = gizmo.point(rotateArea, mouse)
                startAngle = CanvasGizmo.angleAbout(c.x, c.y, p.x, p.y)
                startRotation = gizmo.number(gizmo.values.rotation, 0)
                gizmo.beginTransform()
                dragging = true
            }
            onPositionChanged: mouse => {
                if (!dragging)
                    return
                var c = gizmo.center()
                var p = gizmo.point(rotateArea, mouse)
                gizmo.applyTransform({ rotation: CanvasGizmo.dragRotation(startRotation, startAngle,
                                                                          CanvasGizmo.angleAbout(c.x, c.y, p.x, p.y)) })
            }
            onReleased: finish()
            onCanceled: finish()

            function finish() {
                if (dragging)
                    gizmo.endTransform()
                dragging = false
            }
        }
    }
}

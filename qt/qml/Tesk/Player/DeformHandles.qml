pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "CanvasGizmo.js" as CanvasGizmo

// The corner and edge handles of the four-corner deformation, filling the selection frame and
// mirrored with a mirrored clip. A drag moves the handle's corners in whole canvas pixels of the
// unscaled clip, as one transform gesture.
Item {
    id: handles

    required property real factor
    // The clip's shown scale and mirroring.
    required property var shownTransform
    required property bool locked
    readonly property var values: Program.editor.clipTransform
    readonly property real scaleX: shownTransform.scaleX
    readonly property real scaleY: shownTransform.scaleY
    readonly property bool mirror: shownTransform.mirror === true

    function point(corner) {
        return CanvasGizmo.deformPoint(values, corner, width, height, factor, scaleX, scaleY)
    }

    objectName: "deformHandles"
    transform: Scale {
        origin.x: handles.width / 2
        xScale: handles.mirror ? -1 : 1
    }

    Repeater {
        model: 8

        delegate: Item {
            id: handle

            required property int index
            readonly property var corners: CanvasGizmo.deformCorners[index]
            readonly property bool corner: corners.length === 1
            readonly property var a: handles.point(corners[0])
            readonly property var b: handles.point(corners[corners.length - 1])

            objectName: "deformHandle-" + index
            z: corner ? 2 : 1
            width: corner ? 14 : Math.max(14, Math.hypot(b.x - a.x, b.y - a.y))
            height: 14
            x: (a.x + b.x) / 2 - width / 2
            y: (a.y + b.y) / 2 - height / 2
            rotation: corner ? 0 : Math.atan2(b.y - a.y, b.x - a.x) * 180 / Math.PI

            Rectangle {
                anchors.centerIn: parent
                width: handle.corner ? 9 : parent.width
                height: handle.corner ? 9 : 2
                radius: 3
                color: Tone.color("#6dbaff")
                border.color: Tone.color("#dcefff")
            }

            MouseArea {
                id: dragArea

                property bool dragging: false
                property point pressPoint
                property var initial: ({})

                anchors.fill: parent
                cursorShape: Qt.SizeAllCursor
                preventStealing: true
                enabled: !handles.locked && !Program.editor.busy

                // Along the frame's own axes, before the mirroring of the handles.
                function framePoint(mouse) {
                    return dragArea.mapToItem(handles.parent, mouse.x, mouse.y)
                }

                onPressed: mouse => {
                    pressPoint = framePoint(mouse)
                    initial = Object.assign({}, handles.values)
                    Program.editor.beginClipTransform()
                    dragging = true
                }
                onPositionChanged: mouse => {
                    if (!dragging)
                        return
                    var p = framePoint(mouse)
                    Program.editor.setClipTransform(CanvasGizmo.deformPatch(initial, handle.index, p.x - pressPoint.x,
                                                                    p.y - pressPoint.y, handles.factor, handles.scaleX,
                                                                    handles.scaleY, handles.mirror))
                }
                onReleased: finish()
                onCanceled: finish()

                function finish() {
                    if (dragging)
                        Program.editor.endClipTransform()
                    dragging = false
                }
            }
        }
    }
}

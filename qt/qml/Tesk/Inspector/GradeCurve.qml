pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "GradeMath.js" as GradeMath

// A tone or hue curve through [x, y] points in 0..1: a click adds a point, a drag moves one,
// a right click removes one. Every change emits `edited` with the whole new list; a drag is one
// editor gesture.
Rectangle {
    id: control

    property var points: [[0, 0], [1, 1]]
    property color curveColor: Tone.color("#a2ead2")
    property bool hueAxis: false
    property int selected: -1
    // A left press opened an editor gesture that the release closes.
    property bool gesture: false
    readonly property alias plot: curvePlot
    // The curve in plot pixels, worked out once per change of the points or the size.
    readonly property var shape: GradeMath.curveShape(points, curvePlot.width, curvePlot.height)

    signal edited(var points)

    implicitHeight: 150
    radius: 5
    color: Tone.color("#151c23")
    border.color: Tone.lineHover

    ToolTip.visible: area.containsMouse && !area.pressed
    ToolTip.delay: 800
    ToolTip.text: qsTr("单击添加点，拖动调整；右键删除点")

    function addPoint(x, y) {
        var next = GradeMath.addPoint(points, x, y)
        if (next === null)
            return false
        edited(next)
        return true
    }

    function finishGesture() {
        if (gesture)
            Program.editor.endClipTransform()
        gesture = false
        selected = -1
    }

    onHueAxisChanged: grid.requestPaint()

    // The grid and the hue strip are painted once per size; the curve and its points are items
    // that follow `points`, so a drag moves items and paints nothing.
    Item {
        id: curvePlot
        objectName: "gradeCurvePlot"
        anchors.fill: parent
        anchors.margins: 10

        BandedCanvas {
            id: grid
            anchors.fill: parent

            onPainting: ctx => {
                var w = width
                var h = height
                ctx.strokeStyle = "#34404d"
                ctx.lineWidth = 1
                ctx.beginPath()
                for (var i = 0; i <= 4; ++i) {
                    var gx = Math.round(i * (w - 1) / 4) + 0.5
                    var gy = Math.round(i * (h - 1) / 4) + 0.5
                    ctx.moveTo(gx, 0)
                    ctx.lineTo(gx, h)
                    ctx.moveTo(0, gy)
                    ctx.lineTo(w, gy)
                }
                ctx.stroke()
                if (control.hueAxis) {
                    var strip = ctx.createLinearGradient(0, 0, w, 0)
                    for (var s = 0; s <= 6; ++s)
                        strip.addColorStop(s / 6, Qt.hsva(s / 6 % 1, 1, 1, 1))
                    ctx.fillStyle = strip
                    ctx.fillRect(0, h - 3, w, 3)
                }
            }
        }

        Repeater {
            model: control.shape.segments.length

            delegate: Rectangle {
                required property int index
                readonly property var stroke: control.shape.segments[index] || GradeMath.unplaced

                x: stroke.x
                y: stroke.y - 1
                width: stroke.length
                height: 2
                color: control.curveColor
                transformOrigin: Item.Left
                rotation: stroke.angle
                antialiasing: true
            }
        }

        Repeater {
            model: control.shape.points.length

            delegate: Rectangle {
                required property int index
                readonly property var spot: control.shape.points[index] || GradeMath.unplaced

                x: spot.x - 4
                y: spot.y - 4
                width: 8
                height: 8
                radius: 4
                color: control.curveColor
            }
        }

        MouseArea {
            id: area
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            preventStealing: true

            onPressed: mouse => {
                var hit = GradeMath.nearestPoint(control.points, mouse.x, mouse.y, width, height, 12)
                if (mouse.button === Qt.RightButton) {
                    var shorter = hit >= 0 ? GradeMath.removePoint(control.points, hit) : null
                    if (shorter !== null)
                        control.edited(shorter)
                    control.selected = -1
                    return
                }
                control.selected = hit
                control.gesture = true
                Program.editor.beginClipTransform()
                if (hit < 0)
                    control.addPoint(GradeMath.clamp(mouse.x / width, 0.005, 0.995),
                                     GradeMath.clamp(1 - mouse.y / height, 0, 1))
            }
            onPositionChanged: mouse => {
                if (!pressed || control.selected < 0 || !(pressedButtons & Qt.LeftButton))
                    return
                control.edited(GradeMath.movePoint(control.points, control.selected, mouse.x / width,
                                                   1 - mouse.y / height))
            }
            onReleased: control.finishGesture()
            onCanceled: control.finishGesture()
        }
    }
}

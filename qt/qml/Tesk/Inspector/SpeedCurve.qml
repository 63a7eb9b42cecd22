import QtQuick
import Tesk
import "SpeedMath.js" as SpeedMath

// The selected clip's speed curve: its nodes can be dragged sideways and up or down, and each
// node's two speeds (just before and just after it) apart. A drag is one editor gesture; the
// curve redraws from the editor's speed settings.
Item {
    id: control

    readonly property var settings: editor.speedSettings
    readonly property var nodes: Array.isArray(settings.nodes) ? settings.nodes : []
    readonly property var nodeTimes: Array.isArray(settings.nodeTimes) ? settings.nodeTimes : []
    readonly property real plotW: SpeedMath.plotWidth(width)
    readonly property real plotH: SpeedMath.plotHeight(height)
    readonly property real fontScale: Tone.fontScale
    // Which nodes show their time, worked out once per change of the settings.
    readonly property var labelled: {
        var times = nodes.map(function(entry) { return entry.time })
        return nodes.map(function(entry, index) { return SpeedMath.labelled(index, nodes.length, times, plotW) })
    }

    objectName: "speedCurveGraph"
    implicitHeight: 210

    onFontScaleChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()

    function ordinate(speed) {
        return SpeedMath.ordinate(speed, plotH)
    }

    // The axis and its marks, painted once per size and font scale; the curve is made of items
    // that follow the settings, so a drag moves items and paints nothing.
    Canvas {
        id: canvas
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative

        onPaint: {
            var ctx = getContext("2d")
            var w = width
            ctx.reset()
            ctx.fillStyle = "#151c23"
            ctx.fillRect(0, 0, w, height)
            ctx.font = Math.round(10 * control.fontScale) + "px sans-serif"
            var marks = [0.1, 1, 10]
            for (var i = 0; i < marks.length; ++i) {
                var y = Math.round(control.ordinate(marks[i])) + 0.5
                ctx.strokeStyle = "#35414c"
                ctx.lineWidth = 1
                ctx.beginPath()
                ctx.moveTo(15, y)
                ctx.lineTo(w - 15, y)
                ctx.stroke()
                ctx.fillStyle = "#8596a5"
                ctx.fillText(marks[i] + "×", 2, marks[i] === 10 ? y + 10 : y - 3)
            }
        }
    }

    // A press here only ends text edits elsewhere.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            control.forceActiveFocus()
            mouse.accepted = false
        }
    }

    Rectangle {
        objectName: "speedCurvePlayhead"
        visible: control.settings.inClip === true
        x: SpeedMath.nodeX(Number(control.settings.cursor) || 0, control.plotW)
        y: 7
        width: 1
        height: control.plotH + 2
        color: "#ffffff"
        opacity: 0.85
    }

    Repeater {
        model: control.nodes.length

        delegate: Item {
            id: node

            required property int index
            readonly property var entry: control.nodes[index] || { time: 0, left: 1, right: 1 }
            readonly property real centreX: SpeedMath.nodeX(entry.time, control.plotW)
            readonly property real centreY: (control.ordinate(entry.left) + control.ordinate(entry.right)) / 2

            objectName: "speedCurveNode-" + index
            anchors.fill: parent

            // From the previous node's right speed to this node's left speed, then the step to its
            // right speed.
            Rectangle {
                readonly property var previous: control.nodes[node.index - 1] || node.entry
                readonly property real x1: SpeedMath.nodeX(previous.time, control.plotW)
                readonly property real y1: control.ordinate(previous.right)
                readonly property real dx: node.centreX - x1
                readonly property real dy: control.ordinate(node.entry.left) - y1

                visible: node.index > 0
                x: x1
                y: y1 - 1
                width: Math.sqrt(dx * dx + dy * dy)
                height: 2
                color: "#8ae6c4"
                transformOrigin: Item.Left
                rotation: Math.atan2(dy, dx) * 180 / Math.PI
                antialiasing: true
            }

            Rectangle {
                readonly property real upper: Math.min(control.ordinate(node.entry.left), control.ordinate(node.entry.right))

                visible: node.index > 0
                x: node.centreX - 1
                y: upper - 1
                width: 2
                height: Math.abs(control.ordinate(node.entry.left) - control.ordinate(node.entry.right)) + 2
                color: "#8ae6c4"
            }

            Rectangle {
                x: node.centreX - 4
                y: node.centreY - 4
                width: 8
                height: 8
                rotation: 45
                color: Tone.color("#caffeb")
                border.color: Tone.color("#4d9b88")
            }

            Rectangle {
                x: node.centreX - 15
                y: control.ordinate(node.entry.left) - 4
                width: 8
                height: 8
                radius: 4
                color: "#64c6ff"
            }

            Rectangle {
                x: node.centreX + 7
                y: control.ordinate(node.entry.right) - 4
                width: 8
                height: 8
                radius: 4
                color: "#ffbf72"
            }

            NodeDrag {
                owner: node
                objectName: "speedLeftHandle"
                part: "left"
                x: node.centreX - 15 - 3
                y: control.ordinate(node.entry.left) - 7
                width: 14
                height: 14
                cursorShape: Qt.SizeVerCursor
            }

            NodeDrag {
                owner: node
                objectName: "speedRightHandle"
                part: "right"
                x: node.centreX + 7 - 3
                y: control.ordinate(node.entry.right) - 7
                width: 14
                height: 14
                cursorShape: Qt.SizeVerCursor
            }

            // Above the handles, so the node takes a press where their areas meet it.
            NodeDrag {
                owner: node
                objectName: "speedCurveNodeDrag"
                part: "node"
                x: node.centreX - 6
                y: node.centreY - 8
                width: 12
                height: 16
                cursorShape: Qt.SizeAllCursor
            }

            Text {
                visible: control.labelled[node.index] === true
                x: node.centreX - 25
                y: control.height - 20
                width: 50
                horizontalAlignment: Text.AlignHCenter
                text: (Number(control.nodeTimes[node.index]) / 1000 || 0).toFixed(2) + "s"
                color: Tone.color("#8596a5")
                font.pixelSize: Tone.px(9)
            }
        }
    }

    // One of a node's three drag areas: the node itself, or its left or right speed.
    component NodeDrag: MouseArea {
        id: drag

        // The node's delegate: its index and its settings entry.
        property Item owner: null
        property string part: "node"
        property var start: ({ time: 0, left: 1, right: 1 })
        property point pressPoint: Qt.point(0, 0)

        preventStealing: true

        onPressed: mouse => {
            control.forceActiveFocus()
            start = { time: Number(owner.entry.time), left: Number(owner.entry.left), right: Number(owner.entry.right) }
            pressPoint = mapToItem(control, mouse.x, mouse.y)
            editor.beginClipTransform()
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            var p = mapToItem(control, mouse.x, mouse.y)
            var f = SpeedMath.dragFactor(pressPoint.y, p.y, control.plotH)
            if (part === "node")
                editor.editSpeedNode(owner.index, start.time + (p.x - pressPoint.x) / control.plotW,
                                     start.left * f, start.right * f)
            else if (part === "left")
                editor.editSpeedNode(owner.index, start.time, start.left * f, start.right)
            else
                editor.editSpeedNode(owner.index, start.time, start.left, start.right * f)
        }
        onReleased: editor.endClipTransform()
        onCanceled: editor.endClipTransform()
    }
}

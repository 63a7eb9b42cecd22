import QtQuick
import Tesk
import "SpeedMath.js" as SpeedMath

// The selected clip's speed curve: its nodes can be dragged sideways and up or down, and each
// node's two speeds (just before and just after it) apart. A drag is one editor gesture; the
// curve redraws from the editor's speed settings.
Item {
    id: control

    readonly property var settings: editor.speedSettings
    readonly property real plotW: SpeedMath.plotWidth(width)
    readonly property real plotH: SpeedMath.plotHeight(height)
    readonly property real fontScale: Tone.fontScale
    // The nodes in control pixels, worked out once per change of the settings or the size. The
    // items follow them from here rather than through bindings: each node moves its own items,
    // only those whose place changed, so a drag step moves the dragged node and the stroke into
    // its right neighbour and re-evaluates nothing else.
    property var placed: []
    property int count: 0

    objectName: "speedCurveGraph"
    implicitHeight: 210

    onFontScaleChanged: backdrop.requestPaint()
    onSettingsChanged: relayout()
    onPlotWChanged: relayout()
    onPlotHChanged: relayout()
    Component.onCompleted: relayout()

    function ordinate(speed) {
        return SpeedMath.ordinate(speed, plotH)
    }

    function relayout() {
        placed = SpeedMath.placed(SpeedMath.nodesOf(settings), SpeedMath.nodeTimesOf(settings), plotW, plotH, placed)
        // A new count makes the nodes anew, and each new node places itself.
        count = placed.length
        for (var i = 0; i < placed.length; ++i) {
            var node = nodeRepeater.itemAt(i)
            if (node)
                node.show(placed[i])
        }
        playhead.visible = settings.inClip === true
        playhead.x = SpeedMath.nodeX(Number(settings.cursor) || 0, plotW)
    }

    // The axis and its marks, painted once per size and font scale; the curve is made of items
    // that follow the settings, so a drag moves items and paints nothing.
    BandedCanvas {
        id: backdrop
        anchors.fill: parent

        onPainting: ctx => {
            var w = width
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

    // Placed with the nodes.
    Rectangle {
        id: playhead
        objectName: "speedCurvePlayhead"
        visible: false
        y: 7
        width: 1
        height: control.plotH + 2
        color: "#ffffff"
        opacity: 0.85
    }

    Repeater {
        id: nodeRepeater
        model: control.count

        delegate: Item {
            id: node

            required property int index
            // What this node shows now.
            property var shown: null

            objectName: "speedCurveNode-" + index
            height: control.height

            function show(place) {
                if (!place || place === shown)
                    return
                var was = shown || SpeedMath.unplaced
                shown = place
                if (place.x !== was.x)
                    x = place.x
                var line = place.stroke
                if (line !== was.stroke) {
                    stroke.x = line.x - place.x
                    stroke.y = line.y - 1
                    stroke.width = line.length
                    stroke.rotation = line.angle
                }
                if (place.left !== was.left || place.right !== was.right) {
                    step.y = Math.min(place.left, place.right) - 1
                    step.height = Math.abs(place.left - place.right) + 2
                    leftSpeed.y = place.left
                    rightSpeed.y = place.right
                    middle.y = place.middle
                }
                if (place.labelled !== was.labelled)
                    label.visible = place.labelled
                if (place.time !== was.time)
                    label.text = place.time
            }

            Component.onCompleted: show(control.placed[index])

            // From the previous node's right speed to this node's left speed, then the step to its
            // right speed.
            Rectangle {
                id: stroke
                visible: node.index > 0
                height: 2
                color: "#8ae6c4"
                transformOrigin: Item.Left
                antialiasing: true
            }

            Rectangle {
                id: step
                visible: node.index > 0
                x: -1
                width: 2
                color: "#8ae6c4"
            }

            Item {
                id: leftSpeed

                Rectangle {
                    x: -15
                    y: -4
                    width: 8
                    height: 8
                    radius: 4
                    color: "#64c6ff"
                }

                NodeDrag {
                    owner: node
                    objectName: "speedLeftHandle"
                    part: "left"
                    x: -18
                    y: -7
                    width: 14
                    height: 14
                    cursorShape: Qt.SizeVerCursor
                }
            }

            Item {
                id: rightSpeed

                Rectangle {
                    x: 7
                    y: -4
                    width: 8
                    height: 8
                    radius: 4
                    color: "#ffbf72"
                }

                NodeDrag {
                    owner: node
                    objectName: "speedRightHandle"
                    part: "right"
                    x: 4
                    y: -7
                    width: 14
                    height: 14
                    cursorShape: Qt.SizeVerCursor
                }
            }

            // Above the handles, so the node takes a press where their areas meet it.
            Item {
                id: middle

                // Painted once, so that moving it is a plain copy of its picture.
                Canvas {
                    readonly property color fill: Tone.color("#caffeb")
                    readonly property color edge: Tone.color("#4d9b88")

                    x: -6
                    y: -6
                    width: 12
                    height: 12
                    renderStrategy: Canvas.Cooperative

                    onFillChanged: requestPaint()
                    onEdgeChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        ctx.translate(6, 6)
                        ctx.rotate(Math.PI / 4)
                        ctx.fillStyle = edge
                        ctx.fillRect(-4, -4, 8, 8)
                        ctx.fillStyle = fill
                        ctx.fillRect(-3, -3, 6, 6)
                    }
                }

                NodeDrag {
                    owner: node
                    objectName: "speedCurveNodeDrag"
                    part: "node"
                    x: -6
                    y: -8
                    width: 12
                    height: 16
                    cursorShape: Qt.SizeAllCursor
                }
            }

            Text {
                id: label
                objectName: "speedCurveTime"
                visible: false
                x: -25
                y: control.height - 20
                width: 50
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                color: Tone.color("#8596a5")
                font.pixelSize: Tone.px(9)
            }
        }
    }

    // One of a node's three drag areas: the node itself, or its left or right speed.
    component NodeDrag: MouseArea {
        id: drag

        // The node's delegate: its index.
        property Item owner: null
        property string part: "node"
        property var start: ({ time: 0, left: 1, right: 1 })
        property point pressPoint: Qt.point(0, 0)

        preventStealing: true

        onPressed: mouse => {
            control.forceActiveFocus()
            var entry = SpeedMath.nodesOf(control.settings)[owner.index] || { time: 0, left: 1, right: 1 }
            start = { time: Number(entry.time), left: Number(entry.left), right: Number(entry.right) }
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

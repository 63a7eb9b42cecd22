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
    // The nodes in control pixels, worked out once per change of the settings or the size, so a
    // drag reads prepared numbers.
    readonly property var placed: SpeedMath.placed(nodes, nodeTimes, plotW, plotH)

    objectName: "speedCurveGraph"
    implicitHeight: 210

    onFontScaleChanged: backdrop.requestPaint()

    function ordinate(speed) {
        return SpeedMath.ordinate(speed, plotH)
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
        model: control.placed.length

        // Each part sits in a group that follows one of the node's prepared heights, so a move
        // re-evaluates a few positions per node.
        delegate: Item {
            id: node

            required property int index
            readonly property var place: control.placed[index] || SpeedMath.unplaced

            objectName: "speedCurveNode-" + index
            x: place.x
            height: control.height

            // From the previous node's right speed to this node's left speed, then the step to its
            // right speed.
            Rectangle {
                visible: node.index > 0
                x: node.place.stroke.x - node.place.x
                y: node.place.stroke.y - 1
                width: node.place.stroke.length
                height: 2
                color: "#8ae6c4"
                transformOrigin: Item.Left
                rotation: node.place.stroke.angle
                antialiasing: true
            }

            Rectangle {
                visible: node.index > 0
                x: -1
                y: Math.min(node.place.left, node.place.right) - 1
                width: 2
                height: Math.abs(node.place.left - node.place.right) + 2
                color: "#8ae6c4"
            }

            Item {
                y: node.place.left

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
                y: node.place.right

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
                y: node.place.middle

                Rectangle {
                    x: -4
                    y: -4
                    width: 8
                    height: 8
                    rotation: 45
                    color: Tone.color("#caffeb")
                    border.color: Tone.color("#4d9b88")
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
                visible: node.place.labelled
                x: -25
                y: control.height - 20
                width: 50
                horizontalAlignment: Text.AlignHCenter
                text: node.place.time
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
            var entry = control.nodes[owner.index] || { time: 0, left: 1, right: 1 }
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

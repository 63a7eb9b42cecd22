pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import Tesk.Media
import "SpeedMath.js" as SpeedMath

// The selected clip's speed curve: its nodes can be dragged sideways and up or down, and each
// node's two speeds (just before and just after it) apart. A drag is one editor gesture; the
// curve redraws from the editor's speed settings. The plot draws the curve, the handles, the
// markers and the times, repainting only what a change moves; the items here take the drags
// and name each node's parts where the plot shows them.
Item {
    id: control

    readonly property var settings: Program.editor.speedSettings
    readonly property real plotW: plot.plotWidth
    readonly property real plotH: plot.plotHeight

    objectName: "speedCurveGraph"
    implicitHeight: 210

    SpeedCurvePlot {
        id: plot
        anchors.fill: parent
        settings: control.settings
        fontScale: Tone.fontScale
        markerFill: Tone.color("#caffeb")
        markerEdge: Tone.color("#4d9b88")
        timeColor: Tone.color("#8596a5")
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
        visible: plot.cursorShown
        x: plot.cursorX
        y: 7
        width: 1
        height: control.plotH + 2
        color: "#ffffff"
        opacity: 0.85
    }

    Repeater {
        model: plot.places

        delegate: Item {
            id: node

            required property int index
            required property var model

            objectName: "speedCurveNode-" + node.index
            x: node.model.nodeX
            height: control.height

            Item {
                y: node.model.leftY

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
                y: node.model.rightY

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
                y: node.model.middleY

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

            // Where the plot shows the node's time.
            Item {
                objectName: "speedCurveTime"
                readonly property string text: node.model.time
                visible: node.model.labelled
                x: -25
                y: control.height - 20
                width: 50
                height: Tone.px(9)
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
            Program.editor.beginClipTransform()
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            var p = mapToItem(control, mouse.x, mouse.y)
            var f = SpeedMath.dragFactor(pressPoint.y, p.y, control.plotH)
            if (part === "node")
                Program.editor.editSpeedNode(owner.index, start.time + (p.x - pressPoint.x) / control.plotW,
                                     start.left * f, start.right * f)
            else if (part === "left")
                Program.editor.editSpeedNode(owner.index, start.time, start.left * f, start.right)
            else
                Program.editor.editSpeedNode(owner.index, start.time, start.left, start.right * f)
        }
        onReleased: Program.editor.endClipTransform()
        onCanceled: Program.editor.endClipTransform()
    }
}

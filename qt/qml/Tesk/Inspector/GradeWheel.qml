pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "GradeMath.js" as GradeMath

// One colour wheel of the grade: a drag picks a colour offset [r, g, b] (each about -1..1),
// three fields edit its components. The wheel is painted once per size; a drag only moves the
// marker.
ColumnLayout {
    id: control

    property var values: [0, 0, 0]
    property string title: ""
    readonly property real side: Math.max(70, Math.min(130, width - 8))
    readonly property alias wheel: wheelDisc

    signal edited(var values)
    signal reset

    spacing: 4

    function replaced(index, value) {
        var next = [Number(values[0]) || 0, Number(values[1]) || 0, Number(values[2]) || 0]
        next[index] = value
        return next
    }

    RowLayout {
        Layout.fillWidth: true

        Text {
            Layout.fillWidth: true
            text: control.title
            textFormat: Text.PlainText
            color: Tone.textDim
            font.pixelSize: Tone.px(11)
        }

        ToolButton {
            objectName: "gradeWheelReset"
            implicitWidth: 22
            implicitHeight: 22
            padding: 0
            focusPolicy: Qt.NoFocus
            text: "↺"
            onClicked: control.reset()
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: control.side

        Canvas {
            id: wheelDisc
            objectName: "gradeWheelArea"
            width: control.side
            height: control.side
            anchors.horizontalCenter: parent.horizontalCenter
            renderStrategy: Canvas.Cooperative

            onWidthChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                var w = width
                var centre = w / 2
                var radius = centre - 2
                ctx.reset()
                for (var degree = 0; degree < 360; degree += 2) {
                    var start = degree * Math.PI / 180
                    var end = (degree + 3) * Math.PI / 180
                    var gradient = ctx.createRadialGradient(centre, centre, 0, centre, centre, radius)
                    gradient.addColorStop(0, "#858585")
                    gradient.addColorStop(1, Qt.hsva(degree / 360, 1, 1, 1))
                    ctx.beginPath()
                    ctx.moveTo(centre, centre)
                    ctx.arc(centre, centre, radius, start, end, false)
                    ctx.closePath()
                    ctx.fillStyle = gradient
                    ctx.fill()
                }
                ctx.strokeStyle = "#c9dbe3"
                ctx.lineWidth = 1
                ctx.beginPath()
                ctx.moveTo(centre - 5, centre)
                ctx.lineTo(centre + 5, centre)
                ctx.moveTo(centre, centre - 5)
                ctx.lineTo(centre, centre + 5)
                ctx.stroke()
            }

            Rectangle {
                objectName: "gradeWheelMarker"
                readonly property var place: GradeMath.wheelMarker(control.values, wheelDisc.width, wheelDisc.height)
                x: place.x
                y: place.y
                width: 8
                height: 8
                radius: 4
                color: "transparent"
                border.color: "#ffffff"
                border.width: 2
            }

            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: mouse => {
                    Program.editor.beginClipTransform()
                    control.edited(GradeMath.wheelOffset(mouse.x, mouse.y, width, height))
                }
                onPositionChanged: mouse => {
                    if (pressed)
                        control.edited(GradeMath.wheelOffset(mouse.x, mouse.y, width, height))
                }
                onReleased: Program.editor.endClipTransform()
                onCanceled: Program.editor.endClipTransform()
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        Repeater {
            model: 3

            delegate: ColumnLayout {
                id: channel

                required property int index

                Layout.fillWidth: true
                spacing: 2

                NumberControl {
                    Layout.fillWidth: true
                    inputName: "wheelValue" + channel.index
                    from: -1
                    to: 1
                    step: 0.01
                    decimals: 2
                    showSlider: false
                    showStepper: false
                    inputValue: Number(control.values[channel.index]) || 0
                    onValueModified: control.edited(control.replaced(channel.index, value))
                }

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: ["R", "G", "B"][channel.index]
                    color: Tone.muted
                    font.pixelSize: Tone.px(10)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Tesk

// A small button with a drawn side-panel icon; the user flips the list on its click.
ToolButton {
    id: toggle

    implicitWidth: 26
    implicitHeight: 26
    padding: 5

    background: Rectangle {
        radius: 6
        color: toggle.down ? Tone.controlPressed : toggle.hovered ? Tone.controlRaised : Tone.control
        border.color: Tone.sidebarLine
    }

    contentItem: Canvas {
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var w = width
            var h = height
            var context = getContext("2d")
            context.clearRect(0, 0, w, h)
            context.strokeStyle = "#cedbd5"
            context.lineWidth = 1.4
            context.lineCap = "round"
            context.strokeRect(1, 2, w - 2, h - 4)
            context.beginPath()
            context.moveTo(0.36 * w, 2)
            context.lineTo(0.36 * w, h - 2)
            context.moveTo(0.53 * w, 0.38 * h)
            context.lineTo(w - 3, 0.38 * h)
            context.moveTo(0.53 * w, 0.63 * h)
            context.lineTo(w - 3, 0.63 * h)
            context.stroke()
        }
    }
}

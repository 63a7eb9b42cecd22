import QtQuick
import Tesk

// Lies over a timeline row: a dark veil while the lane is hidden, a hatching while it is
// locked. The hatching depends on the size (and the theme) only, so scrolling moves it
// without painting.
Item {
    id: overlay

    property bool locked: false
    property bool hidden: false

    visible: locked || hidden
    clip: true

    Rectangle {
        objectName: overlay.objectName + "Veil"
        anchors.fill: parent
        visible: overlay.hidden
        color: "black"
        opacity: 0.48
    }

    Canvas {
        id: hatching
        objectName: overlay.objectName + "Hatching"
        anchors.fill: parent
        visible: overlay.locked
        opacity: 0.68

        readonly property color stroke: Tone.color("#8da3ad")

        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = stroke
            ctx.lineWidth = 1.8
            ctx.beginPath()
            for (var x = -height; x < width; x += 14) {
                for (var y = 0; y < height; y += 10) {
                    ctx.moveTo(x + y, y)
                    ctx.lineTo(x + y + 5, Math.min(height, y + 5))
                }
            }
            ctx.stroke()
        }
        onStrokeChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: {
            if (visible)
                requestPaint()
        }
    }
}

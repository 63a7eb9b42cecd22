import QtQuick
import Tesk
import "PlayerView.js" as PlayerView

// A ruler in canvas pixels beside the player's picture, ticks at least 50 screen pixels apart.
Canvas {
    id: ruler

    property bool vertical: false
    // Where the canvas starts within the picture viewport, how long it is shown, and its size
    // in canvas pixels.
    property real origin: 0
    property real extent: 0
    property real resolution: 1

    z: 95
    visible: width > 0 && height > 0

    onOriginChanged: requestPaint()
    onExtentChanged: requestPaint()
    onResolutionChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    Connections {
        target: Program.editor.preferences
        function onChanged() {
            ruler.requestPaint()
        }
        function onFontScaleChanged() {
            ruler.requestPaint()
        }
    }

    onPaint: {
        var context = getContext("2d")
        context.clearRect(0, 0, width, height)
        var scale = extent / Math.max(1, resolution)
        var ticks = PlayerView.rulerTicks(origin, extent, resolution, vertical ? height : width)
        context.strokeStyle = String(Tone.color("#748190"))
        context.fillStyle = String(Tone.color("#bac7d5"))
        var fontSize = Math.round(9 * Tone.fontScale)
        context.font = fontSize + "px sans-serif"
        // The picture's pixel numbers read left to right in every language; "start", the
        // default, would put them left of their place under a right-to-left interface.
        context.textAlign = "left"
        context.lineWidth = 1
        context.beginPath()
        for (var i = 0; i < ticks.length; ++i) {
            var p = origin + ticks[i] * scale
            if (vertical) {
                context.moveTo(width - 5, p)
                context.lineTo(width, p)
                // A label that has no room above its tick (the "0" of a picture that fills the
                // player) goes below it.
                context.fillText(String(Math.round(ticks[i])), 1, p - 3 < fontSize ? p + fontSize + 1 : p - 3, width - 2)
            } else {
                context.moveTo(p, height - 5)
                context.lineTo(p, height)
                context.fillText(String(Math.round(ticks[i])), p + 3, 10)
            }
        }
        context.stroke()
    }
}

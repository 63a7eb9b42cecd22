pragma ComponentBehavior: Bound
import QtQuick

// A still picture behind a control that redraws items over it on every pointer move, painted
// once per size in horizontal bands of at most 90 px: the software scene graph hands a blit of
// more scan lines than that to a thread pool, which costs more than the blit whenever a drag
// uncovers a stretch of the picture. `painting` is emitted once per band with a context already
// moved so that the owner draws in the whole picture's coordinates; drawing outside a band is
// clipped away.
Item {
    id: canvas

    readonly property int bands: Math.max(1, Math.ceil(height / 90))

    signal painting(var context)

    function requestPaint() {
        for (var i = 0; i < bandRepeater.count; ++i) {
            var band = bandRepeater.itemAt(i) as Canvas
            if (band)
                band.requestPaint()
        }
    }

    Repeater {
        id: bandRepeater
        model: canvas.bands

        delegate: Canvas {
            required property int index

            y: Math.round(index * canvas.height / canvas.bands)
            width: canvas.width
            height: Math.round((index + 1) * canvas.height / canvas.bands) - y
            renderStrategy: Canvas.Cooperative

            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onYChanged: requestPaint()
            onPaint: {
                var context = getContext("2d")
                context.reset()
                context.translate(0, -y)
                canvas.painting(context)
            }
        }
    }
}

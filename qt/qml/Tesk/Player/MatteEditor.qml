import QtQuick
import Tesk
import "CanvasOverlays.js" as Overlays

// The mask and cut-out editor over the selected clip's frame: the edited mask shape's outline
// and handles, the points of a pen shape, brush strokes with a live tinted preview of the matte,
// and the box of an applied cut-out. It keeps only the stroke being drawn and the drag in
// progress; every change goes to the controller, and the new values come back through the host.
Item {
    id: matte

    // "mask", "cutout" or empty.
    required property string page
    // Empty, "brush", "erase", "smartBrush", "smartErase" or "pen".
    required property string tool
    required property var values
    required property var shape
    // The clip's media fitted into the canvas before its scale, in screen pixels.
    required property real sourceWidth
    required property real sourceHeight
    // Brush diameter in percent of the frame's smaller side.
    property real brushSize: 12

    // The stroke being drawn, [x, y] in fractions of the frame.
    property var points: []
    property bool drawing: false
    // Part of the current stroke has been sent already.
    property bool streamed: false
    property var dragPatch: null
    property var pointPatch: null
    // The shape's outline, read again only when the shape, its values or the size change.
    property var guidePolygons: []

    readonly property string target: page === "cutout" ? "cutout" : (shape && shape.id ? String(shape.id) : "")
    readonly property string type: shape && shape.type ? String(shape.type) : ""
    readonly property bool canMove: page === "mask" && type !== ""
    readonly property bool drawnShape: type === "cutout" || type === "pen" || type === "text"
    readonly property string prefix: "mask:" + (shape && shape.id ? shape.id : "") + ":"
    readonly property real shapeX: Overlays.number(values ? values[prefix + "x"] : undefined, 0)
    readonly property real shapeY: Overlays.number(values ? values[prefix + "y"] : undefined, 0)
    readonly property point center: Qt.point(width * (0.5 + shapeX / 100), height * (0.5 + shapeY / 100))
    readonly property real dimension: Math.min(width, height)
    readonly property real angle: Overlays.number(values ? values[prefix + "angle"] : undefined, 0)
    readonly property real size: Overlays.number(values ? values[prefix + "size"] : undefined, 50)
    readonly property real extent: dimension * size / 200
    readonly property bool paintActive: tool !== "" && target !== ""
    readonly property bool cutoutApplied: page === "cutout" && values && values.cutoutApplied === true
    // Strokes and pen points on the mask page are stored relative to the shape's position.
    readonly property real offsetX: page === "mask" ? shapeX / 100 : 0
    readonly property real offsetY: page === "mask" ? shapeY / 100 : 0

    signal drawingFinished

    function xy(x, y) {
        return Overlays.xy(x, y, width, height, offsetX, offsetY)
    }

    function send(stroke, restart) {
        editor.appendMatteStroke(target, tool, stroke, brushSize, restart)
    }

    function flushStroke(ending) {
        if (points.length === 0)
            return
        send(points, streamed)
        streamed = true
        points = ending ? [] : [points[points.length - 1]]
        guide.requestPaint()
    }

    function submit(restart) {
        if (points.length === 0)
            return
        send(points, restart)
        points = []
        guide.requestPaint()
    }

    function applyPending() {
        if (dragPatch) {
            var patch = dragPatch
            dragPatch = null
            editor.setClipTransform(patch)
        }
        if (pointPatch) {
            var point = pointPatch
            pointPatch = null
            editor.moveMaskPoint(target, point.index, point.x, point.y)
        }
    }

    function flushDrag() {
        throttle.stop()
        applyPending()
        editor.endClipTransform()
    }

    function queue() {
        if (!throttle.running)
            throttle.start()
    }

    function refreshGuide() {
        if (!visible)
            return
        var w = Math.round(sourceWidth)
        var h = Math.round(sourceHeight)
        guidePolygons = page === "mask" && shape && type !== "cutout" ? (editor.maskGuide(shape, values || {}, w, h) || []) : []
        guide.requestPaint()
    }

    onValuesChanged: refreshGuide()
    onShapeChanged: refreshGuide()
    onPageChanged: refreshGuide()
    onToolChanged: refreshGuide()
    onWidthChanged: refreshGuide()
    onHeightChanged: refreshGuide()
    onVisibleChanged: refreshGuide()
    onTargetChanged: {
        points = []
        guide.requestPaint()
    }

    Timer {
        id: throttle
        interval: 16
        repeat: false
        onTriggered: matte.applyPending()
    }

    Image {
        objectName: "matteDraftPreview"
        anchors.fill: parent
        asynchronous: true
        cache: false
        visible: matte.visible && matte.paintActive && !matte.cutoutApplied
        source: {
            matte.values
            return visible ? editor.matteDraft(matte.target) : ""
        }
    }

    Canvas {
        id: guide

        objectName: "matteGuide"
        anchors.fill: parent
        renderTarget: Canvas.Image

        function trace(context, list, closed, sx, sy, dx, dy) {
            if (list.length === 0)
                return
            context.beginPath()
            var first = list[0]
            var x0 = (first.x !== undefined ? first.x : first[0] + dx) * sx
            var y0 = (first.y !== undefined ? first.y : first[1] + dy) * sy
            context.moveTo(x0, y0)
            if (list.length === 1)
                context.lineTo(x0 + 0.1, y0)
            for (var i = 1; i < list.length; ++i) {
                var p = list[i]
                context.lineTo((p.x !== undefined ? p.x : p[0] + dx) * sx, (p.y !== undefined ? p.y : p[1] + dy) * sy)
            }
            if (closed)
                context.closePath()
            context.stroke()
        }

        onPaint: {
            var context = getContext("2d")
            context.reset()
            if (!matte.visible)
                return
            context.lineCap = "round"
            context.lineJoin = "round"
            if (matte.page === "mask" && matte.type !== "cutout") {
                context.strokeStyle = "#87edc4"
                context.lineWidth = 1.5
                var w = Math.max(1, Math.round(matte.sourceWidth))
                var h = Math.max(1, Math.round(matte.sourceHeight))
                var polygons = matte.guidePolygons
                for (var i = 0; i < polygons.length; ++i)
                    trace(context, polygons[i], true, width / w, height / h, 0, 0)
                var penPoints = matte.type === "pen" && matte.shape.points ? matte.shape.points : []
                if (penPoints.length > 0) {
                    trace(context, penPoints, false, width, height, matte.offsetX, matte.offsetY)
                    context.fillStyle = "#87edc4"
                    for (var j = 0; j < penPoints.length; ++j)
                        context.fillRect((penPoints[j][0] + matte.offsetX) * width - 2,
                                         (penPoints[j][1] + matte.offsetY) * height - 2, 4, 4)
                }
            }
            if (matte.points.length > 0 && !Overlays.eraserTool(matte.tool)) {
                context.strokeStyle = "#a087edc4"
                context.lineWidth = matte.tool === "pen" ? 2 : matte.brushSize * matte.dimension / 100
                trace(context, matte.points, false, width, height, matte.offsetX, matte.offsetY)
            }
        }
    }

    MouseArea {
        id: strokeArea

        objectName: "matteStrokeArea"
        anchors.fill: parent
        enabled: matte.paintActive
        hoverEnabled: enabled
        preventStealing: true
        cursorShape: Qt.CrossCursor

        onPressed: mouse => {
            if (matte.tool === "pen")
                return
            matte.points = [matte.xy(mouse.x, mouse.y)]
            matte.streamed = false
            editor.beginClipTransform()
            matte.drawing = true
            guide.requestPaint()
        }
        onPositionChanged: mouse => {
            if (!matte.drawing)
                return
            var step = Overlays.strokeMove(matte.points, matte.xy(mouse.x, mouse.y), matte.tool, matte.width, matte.height)
            if (step.chunk) {
                matte.send(step.chunk, matte.streamed)
                matte.streamed = true
            }
            matte.points = step.points
            if (step.added || step.chunk)
                guide.requestPaint()
        }
        onReleased: {
            if (!matte.drawing)
                return
            if (Overlays.smartTool(matte.tool))
                matte.submit(false)
            else
                matte.flushStroke(true)
            editor.endClipTransform()
            matte.drawing = false
        }
        onCanceled: {
            if (matte.drawing)
                editor.endClipTransform()
            matte.drawing = false
            matte.points = []
            guide.requestPaint()
        }
        onClicked: mouse => {
            if (matte.tool !== "pen")
                return
            matte.points = [matte.xy(mouse.x, mouse.y)]
            matte.submit(false)
        }
        onDoubleClicked: {
            if (matte.tool === "pen")
                matte.drawingFinished()
        }
    }

    Rectangle {
        objectName: "matteBrushCursor"
        readonly property real diameter: Math.max(4, matte.brushSize * matte.dimension / 100)
        visible: strokeArea.enabled && strokeArea.containsMouse && matte.tool !== "pen"
        width: diameter
        height: diameter
        radius: diameter / 2
        x: strokeArea.mouseX - diameter / 2
        y: strokeArea.mouseY - diameter / 2
        color: "transparent"
        border.color: Tone.color("#e4fff4")
    }

    Repeater {
        model: matte.page === "mask" && matte.type === "pen" && matte.shape.points ? matte.shape.points : []

        delegate: Rectangle {
            id: penPoint

            required property int index
            required property var modelData

            objectName: "maskPenPoint-" + index
            z: 10
            width: 10
            height: 10
            radius: 5
            x: (modelData[0] + matte.offsetX) * matte.width - 5
            y: (modelData[1] + matte.offsetY) * matte.height - 5
            color: Tone.color("#d7ffed")
            border.color: Tone.color("#286f55")

            MouseArea {
                id: pointArea
                anchors.fill: parent
                anchors.margins: -3
                cursorShape: Qt.SizeAllCursor
                preventStealing: true
                onPressed: editor.beginClipTransform()
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    var p = pointArea.mapToItem(matte, mouse.x, mouse.y)
                    var at = matte.xy(p.x, p.y)
                    matte.pointPatch = { index: penPoint.index, x: at[0], y: at[1] }
                    matte.queue()
                }
                onReleased: matte.flushDrag()
                onCanceled: matte.flushDrag()
            }
        }
    }

    Repeater {
        model: matte.canMove && matte.tool === "" ? Overlays.handleRoles(matte.type) : []

        delegate: Rectangle {
            id: shapeHandle

            required property string modelData
            readonly property var at: Overlays.handlePosition(modelData, matte.center.x, matte.center.y, matte.extent,
                                                              matte.angle)

            objectName: "maskHandle-" + modelData
            z: 12
            width: 12
            height: 12
            radius: modelData === "size" ? 2 : 6
            x: at.x - 6
            y: at.y - 6
            color: Tone.color("#274e44")
            border.color: Tone.color("#c4ffe9")

            MouseArea {
                id: handleArea

                property var start: ({})

                anchors.fill: parent
                anchors.margins: -4
                cursorShape: shapeHandle.modelData === "move" ? Qt.SizeAllCursor : Qt.CrossCursor
                preventStealing: true
                onPressed: mouse => {
                    var p = handleArea.mapToItem(matte, mouse.x, mouse.y)
                    start = { pointerX: p.x, pointerY: p.y, centerX: matte.center.x, centerY: matte.center.y,
                              size: matte.size, angle: matte.angle }
                    editor.beginClipTransform()
                }
                onPositionChanged: mouse => {
                    if (!pressed)
                        return
                    var p = handleArea.mapToItem(matte, mouse.x, mouse.y)
                    matte.dragPatch = Overlays.shapePatch(shapeHandle.modelData, matte.prefix, start, p.x, p.y, matte.width,
                                                          matte.height)
                    matte.queue()
                }
                onReleased: matte.flushDrag()
                onCanceled: matte.flushDrag()
            }
        }
    }

    Item {
        id: cutoutBox

        // The object's bounds in fractions of the frame, read again whenever the values change.
        readonly property var bounds: {
            matte.values
            return shown ? (editor.cutoutBounds() || {}) : ({})
        }
        readonly property bool shown: matte.visible && matte.cutoutApplied && matte.tool === ""
        readonly property real scaleX: Overlays.number(matte.values ? matte.values.cutoutScaleX : undefined, 1)
        readonly property real scaleY: Overlays.number(matte.values ? matte.values.cutoutScaleY : undefined, 1)
        readonly property real boundsWidth: Overlays.number(bounds.width, 0) * matte.width
        readonly property real boundsHeight: Overlays.number(bounds.height, 0) * matte.height

        objectName: "cutoutObjectBox"
        z: 14
        visible: shown && bounds.width !== undefined
        width: boundsWidth * scaleX
        height: boundsHeight * scaleY
        x: (Overlays.number(bounds.x, 0) + Overlays.number(bounds.width, 0) / 2) * matte.width
           + Overlays.number(matte.values ? matte.values.cutoutX : undefined, 0) * matte.width / 100 - width / 2
        y: (Overlays.number(bounds.y, 0) + Overlays.number(bounds.height, 0) / 2) * matte.height
           + Overlays.number(matte.values ? matte.values.cutoutY : undefined, 0) * matte.height / 100 - height / 2

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.color: Tone.color("#87edc4")
        }

        MouseArea {
            id: cutoutMove

            property point pressPoint
            property real startX: 0
            property real startY: 0

            objectName: "cutoutObjectMove"
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            preventStealing: true
            onPressed: mouse => {
                pressPoint = cutoutMove.mapToItem(matte, mouse.x, mouse.y)
                startX = Overlays.number(matte.values.cutoutX, 0)
                startY = Overlays.number(matte.values.cutoutY, 0)
                editor.beginClipTransform()
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                var p = cutoutMove.mapToItem(matte, mouse.x, mouse.y)
                matte.dragPatch = Overlays.cutoutMovePatch(startX, startY, p.x - pressPoint.x, p.y - pressPoint.y,
                                                           matte.width, matte.height)
                matte.queue()
            }
            onReleased: matte.flushDrag()
            onCanceled: matte.flushDrag()
        }

        Repeater {
            model: 8

            delegate: Rectangle {
                id: scaleHandle

                required property int index
                readonly property var direction: Overlays.cutoutHandles[index]

                objectName: "cutoutObjectHandle-" + index
                width: 10
                height: 10
                radius: 2
                x: (direction[0] + 1) / 2 * cutoutBox.width - 5
                y: (direction[1] + 1) / 2 * cutoutBox.height - 5
                color: Tone.color("#e6fff4")
                border.color: Tone.color("#286f55")

                MouseArea {
                    id: scaleArea

                    property point pressPoint
                    property real startX: 1
                    property real startY: 1

                    anchors.fill: parent
                    anchors.margins: -3
                    preventStealing: true
                    cursorShape: scaleHandle.direction[0] === 0 ? Qt.SizeVerCursor
                                 : scaleHandle.direction[1] === 0 ? Qt.SizeHorCursor
                                 : scaleHandle.direction[0] === scaleHandle.direction[1] ? Qt.SizeFDiagCursor
                                 : Qt.SizeBDiagCursor
                    onPressed: mouse => {
                        pressPoint = scaleArea.mapToItem(matte, mouse.x, mouse.y)
                        startX = cutoutBox.scaleX
                        startY = cutoutBox.scaleY
                        editor.beginClipTransform()
                    }
                    onPositionChanged: mouse => {
                        if (!pressed)
                            return
                        var p = scaleArea.mapToItem(matte, mouse.x, mouse.y)
                        matte.dragPatch = Overlays.cutoutScalePatch(scaleHandle.index, startX, startY, p.x - pressPoint.x,
                                                                    p.y - pressPoint.y, cutoutBox.boundsWidth,
                                                                    cutoutBox.boundsHeight,
                                                                    matte.values.cutoutUniform === true)
                        matte.queue()
                    }
                    onReleased: matte.flushDrag()
                    onCanceled: matte.flushDrag()
                }
            }
        }
    }
}

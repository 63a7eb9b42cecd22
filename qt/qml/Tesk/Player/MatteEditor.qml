pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import Tesk.Media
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
    // The drag of a handle, a pen point or the cut-out box in progress: the area that builds the
    // edit, and the latest pointer position in the editor. A move only records the pointer; the
    // edit is built when the throttle sends it, at most once per 16 ms.
    property var gesture: null
    // The shape's outline, read again only when the shape, its values or the size change.
    property var guidePolygons: []
    // The points of the pen shape being edited, [x, y] relative to the shape.
    readonly property var penPoints: page === "mask" && type === "pen" && shape.points ? shape.points : []
    // The outline canvas has something to draw: it is left out of the frame otherwise.
    readonly property bool outlined: page === "mask" && type !== "cutout" && (guidePolygons.length > 0 || penPoints.length > 0)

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
        Program.editor.appendMatteStroke(target, tool, stroke, brushSize, restart)
    }

    function flushStroke(ending) {
        if (points.length === 0)
            return
        send(points, streamed)
        streamed = true
        points = ending ? [] : [points[points.length - 1]]
        showStroke()
    }

    function submit(restart) {
        if (points.length === 0)
            return
        send(points, restart)
        points = []
        showStroke()
    }

    // One pointer move of a stroke: the chunk due goes out, and the new point joins the stroke
    // and the guide, which paints it with the next frame.
    function strokeTo(x, y) {
        var step = Overlays.strokeMove(points, Overlays.xy(x, y, width, height, offsetX, offsetY), tool, width, height)
        if (step.chunk) {
            send(step.chunk, streamed)
            streamed = true
        }
        if (step.points !== points)
            points = step.points
        if (step.chunk) {
            showStroke()
        } else if (step.added) {
            var point = step.points[step.points.length - 1]
            strokeGuide.append(point[0] + offsetX, point[1] + offsetY)
        }
    }

    // Gives the stroke guide the whole stroke again; a move only adds its point.
    function showStroke() {
        strokeGuide.clear()
        for (var i = 0; i < points.length; ++i)
            strokeGuide.append(points[i][0] + offsetX, points[i][1] + offsetY)
    }

    // `area` sends the edit for a pointer position with its `sendDrag` (x, y).
    function beginDrag(area) {
        gesture = { area: area, x: 0, y: 0, pending: false }
        Program.editor.beginClipTransform()
    }

    function moveDrag(x, y) {
        if (!gesture)
            return
        gesture.x = x
        gesture.y = y
        gesture.pending = true
        if (!throttle.running)
            throttle.start()
    }

    function applyPending() {
        if (!gesture || !gesture.pending)
            return
        gesture.pending = false
        gesture.area.sendDrag(gesture.x, gesture.y)
    }

    function flushDrag() {
        throttle.stop()
        applyPending()
        gesture = null
        Program.editor.endClipTransform()
    }

    function refreshGuide() {
        if (!visible)
            return
        var w = Math.round(sourceWidth)
        var h = Math.round(sourceHeight)
        guidePolygons = page === "mask" && shape && type !== "cutout" ? (Program.editor.maskGuide(shape, values || {}, w, h) || []) : []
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
        showStroke()
    }
    onOffsetXChanged: showStroke()
    onOffsetYChanged: showStroke()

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
            return visible ? Program.editor.matteDraft(matte.target) : ""
        }
    }

    Canvas {
        id: guide

        objectName: "matteGuide"
        anchors.fill: parent
        visible: matte.outlined
        renderTarget: Canvas.Image
        onVisibleChanged: if (visible) requestPaint()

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
                var penPoints = matte.penPoints
                if (penPoints.length > 0) {
                    trace(context, penPoints, false, width, height, matte.offsetX, matte.offsetY)
                    context.fillStyle = "#87edc4"
                    for (var j = 0; j < penPoints.length; ++j)
                        context.fillRect((penPoints[j][0] + matte.offsetX) * width - 2,
                                         (penPoints[j][1] + matte.offsetY) * height - 2, 4, 4)
                }
            }
        }
    }

    // The stroke being drawn, above the outline; an eraser shows only its effect on the preview.
    MatteStrokeGuide {
        id: strokeGuide

        objectName: "matteStrokeGuide"
        anchors.fill: parent
        visible: matte.visible && !Overlays.eraserTool(matte.tool)
        color: "#a087edc4"
        lineWidth: matte.tool === "pen" ? 2 : matte.brushSize * matte.dimension / 100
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
            Program.editor.beginClipTransform()
            matte.drawing = true
            matte.showStroke()
        }
        onPositionChanged: mouse => {
            if (matte.drawing)
                matte.strokeTo(mouse.x, mouse.y)
        }
        onReleased: {
            if (!matte.drawing)
                return
            if (Overlays.smartTool(matte.tool))
                matte.submit(false)
            else
                matte.flushStroke(true)
            Program.editor.endClipTransform()
            matte.drawing = false
        }
        onCanceled: {
            if (matte.drawing)
                Program.editor.endClipTransform()
            matte.drawing = false
            matte.points = []
            matte.showStroke()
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
        model: matte.penPoints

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
            border.color: Tone.accentDeep

            MouseArea {
                id: pointArea
                anchors.fill: parent
                anchors.margins: -3
                cursorShape: Qt.SizeAllCursor
                preventStealing: true
                function sendDrag(x, y) {
                    var at = matte.xy(x, y)
                    Program.editor.moveMaskPoint(matte.target, penPoint.index, at[0], at[1])
                }

                onPressed: matte.beginDrag(pointArea)
                onPositionChanged: mouse => {
                    if (pressed)
                        matte.moveDrag(penPoint.x + pointArea.x + mouse.x, penPoint.y + pointArea.y + mouse.y)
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

                function sendDrag(x, y) {
                    Program.editor.setClipTransform(Overlays.shapePatch(shapeHandle.modelData, matte.prefix, start, x, y,
                                                                matte.width, matte.height))
                }

                onPressed: mouse => {
                    var p = handleArea.mapToItem(matte, mouse.x, mouse.y)
                    start = { pointerX: p.x, pointerY: p.y, centerX: matte.center.x, centerY: matte.center.y,
                              size: matte.size, angle: matte.angle }
                    matte.beginDrag(handleArea)
                }
                onPositionChanged: mouse => {
                    if (pressed)
                        matte.moveDrag(shapeHandle.x + handleArea.x + mouse.x, shapeHandle.y + handleArea.y + mouse.y)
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
            return shown ? (Program.editor.cutoutBounds() || {}) : ({})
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
            border.color: Tone.accent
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

            function sendDrag(x, y) {
                Program.editor.setClipTransform(Overlays.cutoutMovePatch(startX, startY, x - pressPoint.x, y - pressPoint.y,
                                                                 matte.width, matte.height))
            }

            onPressed: mouse => {
                pressPoint = cutoutMove.mapToItem(matte, mouse.x, mouse.y)
                startX = Overlays.number(matte.values.cutoutX, 0)
                startY = Overlays.number(matte.values.cutoutY, 0)
                matte.beginDrag(cutoutMove)
            }
            onPositionChanged: mouse => {
                if (pressed)
                    matte.moveDrag(cutoutBox.x + cutoutMove.x + mouse.x, cutoutBox.y + cutoutMove.y + mouse.y)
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
                color: Tone.accentText
                border.color: Tone.accentDeep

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

                    function sendDrag(x, y) {
                        Program.editor.setClipTransform(Overlays.cutoutScalePatch(scaleHandle.index, startX, startY,
                                                                          x - pressPoint.x, y - pressPoint.y,
                                                                          cutoutBox.boundsWidth, cutoutBox.boundsHeight,
                                                                          matte.values.cutoutUniform === true))
                    }

                    onPressed: mouse => {
                        pressPoint = scaleArea.mapToItem(matte, mouse.x, mouse.y)
                        startX = cutoutBox.scaleX
                        startY = cutoutBox.scaleY
                        matte.beginDrag(scaleArea)
                    }
                    onPositionChanged: mouse => {
                        if (pressed)
                            matte.moveDrag(cutoutBox.x + scaleHandle.x + scaleArea.x + mouse.x,
                                           cutoutBox.y + scaleHandle.y + scaleArea.y + mouse.y)
                    }
                    onReleased: matte.flushDrag()
                    onCanceled: matte.flushDrag()
                }
            }
        }
    }
}

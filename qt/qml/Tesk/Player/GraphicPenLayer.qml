import QtQuick
import Tesk
import "CanvasGizmo.js" as CanvasGizmo

// The pen of a custom shape over the whole canvas while one is drawn: the draft so far, a left
// click for each vertex (a click near the first one closes the shape), a right click to drop it.
// Its colours are fixed, so the draft reads the same on every theme.
Item {
    id: pen

    objectName: "graphicPenLayer"
    visible: Program.editor.graphicDrawing

    Connections {
        target: Program.editor
        function onSelectionChanged() {
            if (pen.visible)
                draftCanvas.requestPaint()
        }
    }

    onVisibleChanged: {
        if (visible)
            draftCanvas.requestPaint()
    }

    Canvas {
        id: draftCanvas
        objectName: "graphicPenCanvas"
        anchors.fill: parent
        renderTarget: Canvas.Image

        onPaint: {
            var context = getContext("2d")
            context.reset()
            var points = Program.editor.graphicDraft || []
            if (points.length === 0)
                return
            context.strokeStyle = "#87edc4"
            context.lineWidth = 2
            context.beginPath()
            for (var i = 0; i < points.length; ++i) {
                var x = points[i][0] * width
                var y = points[i][1] * height
                if (i === 0)
                    context.moveTo(x, y)
                else
                    context.lineTo(x, y)
            }
            context.stroke()
            for (var j = 0; j < points.length; ++j) {
                context.fillStyle = j === 0 ? "#ffdc78" : "#87edc4"
                context.beginPath()
                context.arc(points[j][0] * width, points[j][1] * height, j === 0 ? 6 : 4, 0, 2 * Math.PI)
                context.fill()
            }
        }
    }

    MouseArea {
        objectName: "graphicPenDrawing"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.CrossCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) {
                Program.editor.cancelGraphicDraft()
                return
            }
            var close = CanvasGizmo.penCloses(Program.editor.graphicDraft, mouse.x, mouse.y, pen.width, pen.height)
            Program.editor.addGraphicDraftPoint(mouse.x / Math.max(1, pen.width), mouse.y / Math.max(1, pen.height), close)
        }
    }

    Text {
        objectName: "graphicPenHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        text: qsTr("点击添加顶点，点击起点闭合；右键取消")
        color: "#baf1d7"
        font.pixelSize: Tone.px(12)
    }
}

import QtQuick
import QtQuick.Controls
import Tesk
import "TimelineTime.js" as Time

// The playhead across the timeline: a white line with a grab handle that scrubs, scrolls the
// view past its edges while dragged, and pages the view when playback crosses the right edge.
Item {
    id: playhead

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    readonly property real lineX: Time.playheadX(canvas.trackOffset, Program.editor.timelinePosition, timelineView.timelineExtent,
                                                 view.contentWidth, view.contentX)
    readonly property alias dragArea: dragArea

    objectName: "timelinePlayhead"
    x: lineX
    width: 2
    height: canvas.height
    visible: dragArea.pressed || (lineX >= canvas.trackOffset && lineX < canvas.width)

    function seekAt(canvasX) {
        dragArea.pointerX = canvasX
        var time = Time.pointerTime(canvasX, canvas.trackOffset, view.contentX, view.contentWidth, timelineView.timelineExtent)
        Program.editor.scrubPlayhead(Program.editor.snapPointerPosition(time, timelineView.pixelsPerSecond))
    }

    function edgeScroll() {
        var step = Time.edgeScrollStep(dragArea.pointerX - canvas.trackOffset, view.width)
        if (step === 0)
            return
        var next = Math.max(0, Math.min(view.contentX + step, view.contentWidth - view.width))
        if (next === view.contentX)
            return
        view.contentX = next
        seekAt(dragArea.pointerX)
    }

    // Pages only when the playhead has just crossed the right edge, so a manual scroll stays.
    function follow() {
        if (!Program.editor.playing || Program.editor.assetPreviewActive)
            return
        var x = Program.editor.timelinePosition / timelineView.timelineExtent * view.contentWidth
        var endX = Program.editor.timelineDuration / timelineView.timelineExtent * view.contentWidth
        var bar = view.ScrollBar.horizontal
        var next = Time.followScroll(x, view.lastPlayheadX, view.contentX, view.width, view.contentWidth, endX)
        if (next !== null && !view.moving && !(bar && bar.pressed) && !timelineView.timelineWorkSettling)
            view.contentX = next
        view.lastPlayheadX = x
    }

    Rectangle {
        anchors.fill: parent
        color: Tone.color("#f2f6fa")
    }

    Canvas {
        id: head
        objectName: "timelinePlayheadMarker"
        x: Math.max(-5, playhead.canvas.trackOffset - playhead.lineX)
        width: 12
        height: 12
        onXChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = "#f2f6fa"
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(12, 0)
            ctx.lineTo(12, 6)
            ctx.lineTo(1 - x, 12)
            ctx.lineTo(0, 6)
            ctx.closePath()
            ctx.fill()
        }
    }

    MouseArea {
        id: dragArea

        property real pointerX: 0

        objectName: "playheadDragArea"
        x: Math.max(-6, playhead.canvas.trackOffset - playhead.lineX)
        width: 20
        height: playhead.canvas.height - (playhead.view.ScrollBar.horizontal ? playhead.view.ScrollBar.horizontal.height : 0)
        cursorShape: Qt.SizeHorCursor
        preventStealing: true
        enabled: Program.editor.editing && !Program.editor.busy
                 && (pressed || (!playhead.timelineView.clipTrimming && !playhead.canvas.pointerOnTrimEdge()
                                 && !playhead.canvas.pointerOverClip()))
        onPressed: mouse => {
            playhead.view.cancelFlick()
            playhead.seekAt(mapToItem(playhead.canvas, mouse.x, mouse.y).x)
        }
        onPositionChanged: mouse => {
            if (pressed)
                playhead.seekAt(mapToItem(playhead.canvas, mouse.x, mouse.y).x)
        }
        onReleased: Program.editor.endPlayheadScrub()
        onCanceled: Program.editor.endPlayheadScrub()
    }

    Timer {
        objectName: "playheadEdgeScroll"
        interval: 16
        repeat: true
        running: dragArea.pressed && Program.editor.editing && !Program.editor.busy
        onTriggered: playhead.edgeScroll()
    }

    Connections {
        target: Program.editor
        function onPlayheadChanged() {
            playhead.follow()
        }
    }
}

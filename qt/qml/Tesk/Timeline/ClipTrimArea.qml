pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "ClipTrim.js" as Trim

// The two trim edges of a video or audio clip. A held edge asks the controller for a trim plan
// on every move and scroll tick, shows the frame at the new edge at most every 32 ms, scrolls
// the view near its edges, and commits the plan once after the release.
Item {
    id: area

    required property var clipData
    required property int clipIndex
    required property TimelineView timelineView
    required property Flickable view
    required property DragPreview ghost
    property bool audioClip: false
    property bool locked: false
    property real pixelsPerSecond: 80
    readonly property real edgeWidth: Trim.edgeWidth(width)
    readonly property bool edgesEnabled: !locked && !ghost.dragging && !Program.editor.busy && !Program.editor.playing
                                         && Program.editor.toolMode === "select"
    // The held edge, null while none is, and the pointer holding it in the window's content.
    property Item heldEdge: null
    property point heldPointer: Qt.point(0, 0)

    anchors.fill: parent
    z: 20

    // The pointer in the window's content, mapped again into the view on every sample, so that
    // scrolling since the press counts as travel.
    function sample(edge) {
        var scene = timelineView.sceneItem
        var content = view.contentItem.mapFromItem(scene, heldPointer.x, heldPointer.y)
        var time = Trim.edgeTime(edge.originalEdge, content.x, edge.pressContentX, pixelsPerSecond)
        timelineView.clipTrimPreview = Program.editor.previewClipTrim(clipData.id, audioClip, edge.leftEdge, time)
        if (!frameTimer.running)
            frameTimer.start()
    }

    function press(edge, mouse) {
        var scene = timelineView.sceneItem
        heldPointer = edge.mapToItem(scene, mouse.x, mouse.y)
        edge.pressContentX = view.contentItem.mapFromItem(scene, heldPointer.x, heldPointer.y).x
        edge.originalEdge = edge.leftEdge ? clipData.start : clipData.start + clipData.length
        heldEdge = edge
        timelineView.clipTrimming = true
        sample(edge)
    }

    function move(edge, mouse) {
        heldPointer = edge.mapToItem(timelineView.sceneItem, mouse.x, mouse.y)
        sample(edge)
    }

    // The commit runs once the release has been handled, with the plan taken at the release.
    function release() {
        frameTimer.stop()
        heldEdge = null
        var plan = timelineView.clipTrimPreview
        timelineView.clipTrimming = false
        Qt.callLater(finish, timelineView, plan)
    }

    function finish(shown, plan) {
        var commit = Trim.commitOf(plan)
        if (commit)
            Program.editor.trimClip(commit.id, commit.audio, commit.left, commit.edge)
        Program.editor.endClipTrimFrame()
        shown.clipTrimPreview = {}
    }

    function cancel() {
        frameTimer.stop()
        heldEdge = null
        Program.editor.endClipTrimFrame()
        timelineView.clipTrimming = false
        timelineView.clipTrimPreview = {}
    }

    function scrollTick() {
        var edge = heldEdge
        if (!edge)
            return
        var x = view.mapFromItem(timelineView.sceneItem, heldPointer.x, heldPointer.y).x
        var dx = Trim.scrollStep(x, view.width)
        if (dx === 0)
            return
        view.contentX = Trim.scrolledX(view.contentX, dx, view.contentWidth, view.width)
        sample(edge)
    }

    // The player is asked for the frame at the new edge at most once per 32 ms.
    Timer {
        id: frameTimer
        interval: 32
        onTriggered: {
            if (area.timelineView.clipTrimming)
                Program.editor.previewClipTrimFrame(area.timelineView.clipTrimPreview)
        }
    }

    Timer {
        interval: 40
        repeat: true
        running: area.heldEdge !== null
        onTriggered: area.scrollTick()
    }

    Repeater {
        model: [true, false]

        MouseArea {
            id: edge

            required property bool modelData
            readonly property bool leftEdge: modelData
            property real pressContentX: 0
            property real originalEdge: 0

            objectName: (area.audioClip ? "audioTrim" : "videoTrim") + (leftEdge ? "Left-" : "Right-") + area.clipIndex
            x: leftEdge ? 0 : area.width - area.edgeWidth
            width: area.edgeWidth
            height: area.height
            enabled: area.edgesEnabled
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.SizeHorCursor

            onPressed: mouse => area.press(edge, mouse)
            onPositionChanged: mouse => {
                if (pressed)
                    area.move(edge, mouse)
            }
            onReleased: area.release()
            onCanceled: area.cancel()

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Tone.color("#f0d178")
                opacity: edge.pressed ? 0.7 : edge.containsMouse ? 0.4 : 0
                visible: opacity > 0
            }
        }
    }
}

import QtQuick
import Tesk
import "TimelineTime.js" as Time

// The yellow preview axis under the pointer: it shows the frame there in the monitor, at most
// once per 8 ms burst of moves, and ends that preview once it hides.
Rectangle {
    id: axis

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    readonly property var wheel: canvas.wheelArea
    readonly property var settings: Program.editor.timelineSettings || ({})
    // Read so that the time follows the snapping setting and every list it snaps to.
    readonly property var snapState: [settings.autoSnap, Program.editor.clipRows.revision, Program.editor.musicRows.revision,
                                      Program.editor.markers]
    readonly property real time: {
        void snapState
        var raw = Time.pointerTime(wheel.pointer.x, canvas.trackOffset, view.contentX, view.contentWidth,
                                   timelineView.timelineExtent)
        return settings.autoSnap === true ? Program.editor.snapPointerPosition(raw, timelineView.pixelsPerSecond) : raw
    }
    readonly property bool shown: !timelineView.exportShown && !timelineView.playerFullscreen && !timelineView.keyboardSeeking
                                  && settings.previewAxis === true && wheel.containsMouse && !Program.editor.playing
                                  && !Program.editor.busy && !timelineView.editingMusicText && !Program.editor.assetPreviewActive
                                  && wheel.pointer.x >= canvas.trackOffset && !timelineView.clipGhost.dragging
                                  && !timelineView.effectDragging && !timelineView.clipTrimming
                                  && !canvas.drop.containsDrag && !canvas.marqueeArea.pressed
                                  && !canvas.playhead.dragArea.pressed
    readonly property alias hoverSeek: hoverSeek

    objectName: "timelinePreviewAxis"
    x: canvas.trackOffset + time / 1000 * timelineView.pixelsPerSecond - view.contentX
    width: 1
    height: canvas.height
    visible: shown
    color: Tone.color("#ffd447")

    function queuePreview() {
        if (shown && !hoverSeek.running)
            hoverSeek.start()
    }

    function endIfHidden() {
        if (!shown)
            Program.editor.endAxisPreview()
    }

    onTimeChanged: queuePreview()
    onShownChanged: {
        if (shown) {
            queuePreview()
            return
        }
        hoverSeek.stop()
        Qt.callLater(endIfHidden)
    }

    Timer {
        id: hoverSeek
        objectName: "hoverSeek"
        interval: 8
        onTriggered: {
            if (!axis.timelineView.exportShown && axis.shown)
                Program.editor.previewAtAxis(axis.time)
        }
    }
}

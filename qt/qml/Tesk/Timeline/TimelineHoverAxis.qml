import QtQuick
import Tesk
import "TimelineTime.js" as Time

// The yellow preview axis under the pointer: it shows the frame there in the monitor, at most
// once per 8 ms burst of moves, and ends that preview once it hides.
Rectangle {
    id: axis

    required property var canvas
    readonly property var window: canvas.window
    readonly property var view: canvas.view
    readonly property var wheel: canvas.wheelArea
    readonly property var settings: editor.timelineSettings || ({})
    // Read so that the time follows the snapping setting and every list it snaps to.
    readonly property var snapState: [settings.autoSnap, editor.clipRows.revision, editor.musicRows.revision,
                                      editor.markers]
    readonly property real time: {
        void snapState
        var raw = Time.pointerTime(wheel.pointer.x, canvas.trackOffset, view.contentX, view.contentWidth,
                                   window.timelineExtent)
        return settings.autoSnap === true ? editor.snapPointerPosition(raw, window.pixelsPerSecond) : raw
    }
    readonly property bool shown: !window.exportDialog.visible && !window.playerFullscreen && !window.keyboardSeeking
                                  && settings.previewAxis === true && wheel.containsMouse && !editor.playing
                                  && !editor.busy && !window.editingMusicText && !editor.assetPreviewActive
                                  && wheel.pointer.x >= canvas.trackOffset && !window.clipGhost.dragging
                                  && window.inspector.effectDragging !== true && !window.clipTrimming
                                  && !canvas.drop.containsDrag && !canvas.marqueeArea.pressed
                                  && !canvas.playhead.dragArea.pressed
    readonly property alias hoverSeek: hoverSeek

    objectName: "timelinePreviewAxis"
    x: canvas.trackOffset + time / 1000 * window.pixelsPerSecond - view.contentX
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
            editor.endAxisPreview()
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
            if (!axis.window.exportDialog.visible && axis.shown)
                editor.previewAtAxis(axis.time)
        }
    }
}

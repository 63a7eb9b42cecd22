import QtQuick
import Tesk
import "TimelineTime.js" as Time

// The empty track space under the clips: a click seeks there (or applies the tool), a drag
// draws the rubber band that selects what it touches, a right click offers paste. Content
// coordinates.
MouseArea {
    id: marquee

    required property var canvas
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    property point startPoint: Qt.point(0, 0)
    property point endPoint: Qt.point(0, 0)
    property bool selecting: false
    property var selectionGeometry: []
    readonly property var bounds: Time.marqueeBounds(startPoint, endPoint, timelineView.pixelsPerSecond)
    readonly property alias blankMenu: blankMenu

    objectName: "timelineBlankSeekArea"
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    preventStealing: true
    enabled: Program.editor.editing && !Program.editor.busy

    // The rows as they stand at the press: rows that appear or move later are not hit.
    function captureRows() {
        var rows = canvas.rows
        var geometry = []
        for (var i = 0; i < rows.length; ++i) {
            var audio = rows[i].audio === true
            var y = canvas.rowY(audio, rows[i].lane)
            geometry.push({ audio: audio, lane: rows[i].lane, y: y, bottom: y + canvas.rowHeight(audio, rows[i].lane) })
        }
        return geometry
    }

    function updateMarquee() {
        if (!selecting)
            return
        var b = bounds
        Program.editor.updateTimelineMarquee(b.first, b.last, Time.marqueeRows(selectionGeometry, b.top, b.bottom))
    }

    onPressed: mouse => {
        if (mouse.button === Qt.RightButton) {
            blankMenu.popup()
            return
        }
        startPoint = Qt.point(mouse.x, mouse.y)
        endPoint = startPoint
        selecting = false
        selectionGeometry = captureRows()
        Program.editor.beginTimelineMarquee((mouse.modifiers & Qt.ControlModifier) !== 0)
    }
    onPositionChanged: mouse => {
        if (!(mouse.buttons & Qt.LeftButton) || Program.editor.toolMode !== "select")
            return
        endPoint = Qt.point(mouse.x, mouse.y)
        if (!Time.marqueeStarted(startPoint, endPoint))
            return
        selecting = true
        if (!marqueeUpdate.running)
            marqueeUpdate.start()
    }
    onReleased: mouse => {
        if (mouse.button !== Qt.LeftButton)
            return
        marqueeUpdate.stop()
        if (selecting) {
            updateMarquee()
            Program.editor.endTimelineMarquee(true)
        } else {
            Program.editor.endTimelineMarquee(false)
            var time = Math.round(mouse.x / view.contentWidth * timelineView.timelineExtent)
            if (Program.editor.toolMode !== "select") {
                Program.editor.useTimelineTool(-1, false, time)
            } else {
                Program.editor.selectTransition("")
                Program.editor.clearClipSelection()
                Program.editor.seekTimeline(Program.editor.snapPointerPosition(time, timelineView.pixelsPerSecond))
            }
        }
        selecting = false
    }
    onCanceled: {
        marqueeUpdate.stop()
        Program.editor.endTimelineMarquee(false)
        selecting = false
    }

    Timer {
        id: marqueeUpdate
        objectName: "marqueeUpdate"
        interval: 16
        onTriggered: marquee.updateMarquee()
    }

    DarkMenu {
        id: blankMenu
        objectName: "timelineBlankContextMenu"

        DarkMenuItem {
            objectName: "pasteTimelineClips"
            text: qsTr("粘贴    Ctrl+V")
            enabled: Program.editor.canPasteClips && !Program.editor.busy
            onTriggered: Program.editor.selectionAction("paste")
        }
    }
}

import QtQuick
import Tesk
import "ClipDrag.js" as ClipDrag
import "TimelineClips.js" as Clips

// The pointer area over a clip: selects on press, applies the split and select tools on a
// click, asks for the clip menu on a right press, and turns a press and move into a drag of
// the whole selection through the window's drag ghost.
MouseArea {
    id: area

    required property DragPreview ghost
    property int clipIndex: -1
    // Set by text items: the text clip under a point of the area, asked on each press.
    property string textClipId: ""
    property var textResolver: null
    property string textDelegateId: ""
    property bool audioClip: false
    property var rowGeometry: null
    property real contentStart: NaN
    property bool didDrag: false
    property point pressPoint: Qt.point(0, 0)
    property bool prepared: false

    signal contextRequested(real localX, real localY)

    anchors.fill: parent
    acceptedButtons: Qt.LeftButton | Qt.RightButton
    preventStealing: true

    function isSelected() {
        if (textResolver)
            return Program.editor.selectedTextIds.indexOf(textClipId) >= 0
        return (audioClip ? Program.editor.selectedAudioIndices : Program.editor.selectedClipIndices).indexOf(clipIndex) >= 0
    }

    function select(additive) {
        if (textResolver)
            Program.editor.selectTextClip(textClipId, additive)
        else if (audioClip)
            Program.editor.selectMusic(clipIndex, additive)
        else
            Program.editor.selectClip(clipIndex, additive)
    }

    function clickedEntry() {
        if (textResolver) {
            var texts = Program.editor.textClips
            for (var i = 0; i < texts.length; ++i) {
                if (texts[i].id === textClipId)
                    return texts[i]
            }
            return null
        }
        var rows = audioClip ? Program.editor.musicRows : Program.editor.clipRows
        return clipIndex >= 0 && clipIndex < rows.count ? rows.clipAt(clipIndex) : null
    }

    function dragColor(kind, segment) {
        var colors = Program.editor.clipLabelColors || {}
        var label = Clips.labelColor(colors, Program.editor.preferences.timelineColors, segment.id, kind)
        return Program.editor.preferences.timelineColor(kind, label, true, Program.editor.preferences.theme)
    }

    function prepareGhost(mouse) {
        ghost.audioSource = audioClip
        ghost.moving = true
        ghost.timelinePreview = {}
        ghost.assetIndices = []
        ghost.label = qsTr("移动所选素材 · %1").arg(Program.editor.selectionInfo.count)
        var rows = Program.editor.textTrackRows.concat(Program.editor.timelineTracks)
        var drag = ClipDrag.collect({
            clips: Program.editor.clips, music: Program.editor.musicClips, textClips: Program.editor.textClips,
            selectedClips: Program.editor.selectedClipIndices, selectedMusic: Program.editor.selectedAudioIndices,
            selectedTexts: Program.editor.selectedTextIds || [], rows: rows, geometry: rowGeometry,
            trackHeight: ghost.trackHeight, trackGap: ghost.trackGap, color: dragColor
        })
        var clicked = clickedEntry()
        if (!clicked)
            return
        ghost.anchorClipId = clicked.id
        var clickedRow = ClipDrag.rowOf(rows, audioClip, textResolver ? -100 - clicked.lane : clicked.lane)
        ghost.sourcePixelOffsets = drag.pixelOffsets
        ghost.anchorPixelOffset = drag.pixelOffsets[clicked.id] || 0
        ghost.sourceRowOffsets = drag.rowOffsets
        ghost.sourceSegments = drag.segments
        ghost.anchorRowOffset = clickedRow - drag.firstRow
        ghost.localGrabY = mouse.y
        ghost.timeAnchor = ClipDrag.timeAnchor(contentStart, clicked.start, drag.origin, mouse.x, ghost.timeScale)
        ghost.anchorLaneOffset = 0
        placeGhost(mouse.x, mouse.y)
        prepared = true
    }

    function placeGhost(x, y) {
        var point = mapToItem(ghost.parent, x, y)
        ghost.x = point.x - ghost.grabOffsetX
        ghost.y = point.y - ghost.grabOffsetY
    }

    function endDrag(drop) {
        if (drop && didDrag)
            ghost.Drag.drop()
        ghost.dragging = false
        ghost.timelinePreview = {}
        prepared = false
        Program.editor.setTextDragHold("")
    }

    onPressed: mouse => {
        if (textResolver) {
            textClipId = textResolver(mouse.x, mouse.y) || ""
            if (textClipId === "") {
                mouse.accepted = false
                return
            }
            Program.editor.setTextDragHold(textDelegateId)
        }
        didDrag = false
        prepared = false
        pressPoint = Qt.point(mouse.x, mouse.y)
        if (mouse.button === Qt.RightButton) {
            if (!isSelected())
                select(false)
            contextRequested(mouse.x, mouse.y)
            return
        }
        if (Program.editor.toolMode !== "select")
            return
        if (mouse.modifiers & Qt.ControlModifier)
            select(true)
        else if (!isSelected())
            select(false)
        if (Program.editor.selectionInfo.locked === true || !isSelected())
            return
        prepareGhost(mouse)
    }
    onPositionChanged: mouse => {
        if (!prepared || Program.editor.toolMode !== "select" || !(mouse.buttons & Qt.LeftButton)
                || Program.editor.selectionInfo.locked === true)
            return
        if (!didDrag && !ClipDrag.startsDrag(pressPoint.x, pressPoint.y, mouse.x, mouse.y))
            return
        didDrag = true
        placeGhost(mouse.x, mouse.y)
        ghost.dragging = true
    }
    onReleased: endDrag(true)
    onCanceled: endDrag(false)
    onClicked: mouse => {
        if (mouse.button !== Qt.LeftButton || didDrag)
            return
        if (Program.editor.toolMode !== "select") {
            var entry = clickedEntry()
            var time = entry ? entry.start + mouse.x / ghost.timeScale * 1000 : 0
            if (entry && textResolver)
                Program.editor.useTextTool(entry.id, time)
            else if (entry)
                Program.editor.useTimelineTool(clipIndex, audioClip, time)
            return
        }
        if (!(mouse.modifiers & Qt.ControlModifier))
            select(false)
    }
}

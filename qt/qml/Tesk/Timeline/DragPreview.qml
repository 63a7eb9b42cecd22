pragma ComponentBehavior: Bound
import QtQuick
import Tesk
import "DragGhost.js" as DragGhost

// The item that is dragged onto the timeline: a small card away from it, the planned clips
// once the drop area writes a plan, and a moved selection in its own rows and colours.
Item {
    id: ghost

    property bool dragging: false
    property bool moving: false
    property bool audioSource: false
    property string anchorClipId: ""
    property var assetIndices: []
    property var folderIds: []
    property var timelinePreview: ({})
    property real timeScale: 80
    property string label: ""
    property real trackHeight: 60
    property real trackGap: 3
    property real timeAnchor: 0
    property real localGrabY: 12
    property real anchorPixelOffset: 0
    property var sourcePixelOffsets: ({})
    property var sourceRowOffsets: ({})
    property int anchorRowOffset: 0
    property int anchorLaneOffset: 0
    property var sourceSegments: []
    // Written by the timeline drop area.
    property bool insideTimeline: false

    readonly property real grabOffsetX: DragGhost.grabOffsetX(moving, timeAnchor, timeScale)
    readonly property real grabOffsetY: DragGhost.grabOffsetY(moving, anchorPixelOffset, localGrabY)
    readonly property bool planValid: timelinePreview.valid === true
    readonly property real segmentOrigin: planValid ? timelinePreview.start : 0
    readonly property var segments: DragGhost.shownSegments(timelinePreview, moving, sourceSegments)
    readonly property bool onTimeline: planValid && segments.length > 0
    readonly property bool insertingTrack: timelinePreview.insertingTrack === true

    visible: dragging
    z: 200
    width: DragGhost.width(onTimeline, moving, segments, segmentOrigin, timeScale)
    height: DragGhost.height(onTimeline, moving, sourceSegments, sourcePixelOffsets, trackHeight)
    opacity: insertingTrack ? 0 : 1

    Drag.active: dragging
    Drag.keys: [DragGhost.dragKey(folderIds)]
    Drag.supportedActions: Qt.CopyAction
    Drag.proposedAction: Qt.CopyAction
    Drag.hotSpot.x: grabOffsetX
    Drag.hotSpot.y: grabOffsetY

    Rectangle {
        anchors.fill: parent
        visible: !ghost.onTimeline && !ghost.moving
        radius: 5
        color: ghost.audioSource ? Tone.color("#3c3049") : Tone.color("#293f3a")
        border.color: ghost.audioSource ? Tone.audioEdge : Tone.accent

        Text {
            anchors.fill: parent
            anchors.margins: 7
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
            textFormat: Text.PlainText
            font.pixelSize: Tone.px(11)
            color: Tone.textLight
            text: ghost.label
        }
    }

    Repeater {
        model: ghost.segments

        Rectangle {
            id: segment
            required property var modelData
            readonly property var part: ghost.moving ? DragGhost.sourcePart(ghost.sourceSegments, modelData.id) : null
            readonly property bool textPart: modelData.text === true
            readonly property bool audioPart: modelData.audio === true || (!ghost.moving && ghost.audioSource)

            objectName: "dragPreviewSegment"
            x: DragGhost.segmentX(modelData.start, ghost.segmentOrigin, ghost.timeScale)
            y: part ? (ghost.sourcePixelOffsets[modelData.id] || 0) : 0
            width: DragGhost.segmentWidth(modelData.length, ghost.timeScale)
            height: part && part.height ? part.height : ghost.trackHeight
            radius: 5
            color: part && part.dragColor ? part.dragColor
                 : textPart ? Tone.color("#665332")
                 : audioPart ? Tone.color(ghost.moving ? "#5c426e" : "#3c3049")
                 : Tone.color(ghost.moving ? "#345f51" : "#293f3a")
            border.color: textPart ? Tone.color("#665332") : audioPart ? Tone.audioEdge : Tone.accent

            Text {
                anchors.fill: parent
                anchors.margins: 5
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: Tone.px(11)
                color: Tone.textLight
                text: segment.modelData.name || ""
            }
        }
    }
}

import QtQuick
import Tesk
import "TimelineClips.js" as Clips

// One keyframe of a video clip: selects the clip and the key on press, opens the keyframe menu
// on a right press, and moves the key along the clip when dragged, committed once on release.
Item {
    id: diamond

    required property var modelData
    required property Item clipItem
    readonly property TimelineView timelineView: clipItem.timelineView
    readonly property real sourceTime: modelData.sourceTime
    readonly property bool selected: timelineView.keySelectionClip === clipItem.modelData.id
                                     && timelineView.keySelectionTime === sourceTime
    property real liveOffset: 0
    property real pressX: 0

    objectName: "clipKeyframe-" + clipItem.index + "-" + sourceTime
    x: Clips.keyframeX(modelData.offset, timelineView.pixelsPerSecond, liveOffset)
    y: Clips.keyframeY(clipItem.height, clipItem.modelData.hasAudio === true, timelineView.waveformRatio)
    z: 45
    width: Clips.keyframeSize
    height: Clips.keyframeSize
    // A dragged key stays until its release, wherever the pointer takes it.
    visible: keyArea.pressed || Clips.keyframeShown(x, clipItem.visibleStart, clipItem.visibleWidth)

    Rectangle {
        anchors.centerIn: parent
        width: 8
        height: 8
        rotation: 45
        color: diamond.selected ? Tone.color("#b8e5ff") : Tone.color("#439dff")
        border.color: diamond.selected ? "white" : Tone.color("#b2d7ff")
        border.width: diamond.selected ? 2 : 1
    }

    MouseArea {
        id: keyArea
        objectName: "clipKeyframeArea"
        anchors.fill: parent
        anchors.margins: -3
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        cursorShape: Qt.SizeHorCursor
        enabled: !Program.editor.playing && diamond.clipItem.rowState.locked !== true && !Program.editor.busy

        onPressed: mouse => {
            Program.editor.selectClip(diamond.clipItem.index)
            diamond.timelineView.selectKey(diamond.clipItem.modelData.id, diamond.sourceTime)
            if (mouse.button === Qt.RightButton) {
                diamond.timelineView.openKeyframeMenu(diamond.clipItem.index, diamond.sourceTime)
                return
            }
            diamond.pressX = mapToItem(diamond.clipItem.parent, mouse.x, mouse.y).x
        }
        onPositionChanged: mouse => {
            if (mouse.buttons & Qt.LeftButton)
                diamond.liveOffset = mapToItem(diamond.clipItem.parent, mouse.x, mouse.y).x - diamond.pressX
        }
        onReleased: mouse => {
            if (mouse.button !== Qt.LeftButton)
                return
            var clip = diamond.clipItem.modelData
            var target = Clips.keyframeTarget(diamond.sourceTime, diamond.liveOffset, diamond.timelineView.pixelsPerSecond,
                                              clip.inPoint, clip.length)
            var from = diamond.sourceTime
            var clipId = clip.id
            var view = diamond.timelineView
            diamond.liveOffset = 0
            // The move rebuilds the clip list and with it this item.
            if (target !== from && Program.editor.moveClipKeyframe(diamond.clipItem.index, from, target))
                view.selectKey(clipId, target)
        }
        onCanceled: diamond.liveOffset = 0
    }
}

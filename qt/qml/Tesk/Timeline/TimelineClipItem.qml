pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import Tesk.Media
import "TimelineClips.js" as Clips
import "../Editor/EditorText.js" as EditorText

// One clip of a video or audio lane: placed by the canvas's shown position, coloured by its
// kind and label, with its title over the visible part only.
Rectangle {
    id: item

    // The clip's map and its row in its list.
    property var modelData: ({})
    property int index: -1
    // What the row shows besides its clip.
    property bool selected: false
    property var fades: ({ fadeIn: 0, fadeOut: 0 })
    // The clip's own label colour, else empty.
    property string labelColor: ""
    property string prefix: ""
    property var compositionParts: []
    required property var canvas
    required property bool audioClip
    required property real trackY
    readonly property TimelineView timelineView: canvas.timelineView
    readonly property var view: canvas.view
    readonly property var displayData: canvas.displayClip(modelData, audioClip)
    readonly property var rowState: canvas.trackState(audioClip, modelData.lane)
    readonly property string kind: audioClip ? "audio" : Clips.videoKind(modelData)
    readonly property real visibleStart: Clips.visibleStart(view.contentX, x, width)
    readonly property bool nearViewport: Clips.nearViewport(trackY + y, height, view.contentY, view.height)
    readonly property real visibleWidth: Clips.visibleWidth(nearViewport, x, width, visibleStart, view.contentX, view.width)
    readonly property bool audioCompound: Clips.audioCompound(compositionParts)
    readonly property color edge: audioClip ? (selected ? Tone.audioEdge : Tone.color("#79618b"))
                                            : (selected ? Tone.accent : Tone.color("#577268"))
    // While the drag ghost carries the selection it shows the moved clips instead.
    readonly property bool movingDrag: canvas.ghostMoving
    readonly property bool hasAudio: audioClip || modelData.hasAudio === true
    // Only a clip with an operation notice can have a busy operation.
    readonly property bool operationBusy: prefix !== "" && Clips.operationBusy(Program.editor.clipOperations, modelData.id)
    readonly property bool handlesLocked: rowState.locked === true || operationBusy
    // The sound band: the whole body of a music clip, the waveform's share of a video clip.
    readonly property real bandHeight: Math.max(0, height - 20) * (audioClip || audioCompound ? 1 : timelineView.waveformRatio)
    readonly property real bandY: audioClip ? 18 : height - 2 - bandHeight
    readonly property real storedVolume: modelData.volume !== undefined ? modelData.volume : 1

    objectName: (audioClip ? "musicClip-" : "videoClip-") + index
    x: displayData.start / timelineView.timelineExtent * view.contentWidth
    y: canvas.rowY(audioClip, modelData.lane) - trackY
    width: displayData.length / timelineView.timelineExtent * view.contentWidth
    height: canvas.rowHeight(audioClip, modelData.lane)
    radius: 5
    clip: true
    opacity: Clips.opacity(movingDrag, selected, canvas.clipEnabled(modelData.id))
    color: Program.editor.preferences.timelineColor(kind, Clips.shownColor(labelColor, canvas.defaultClipColors, kind), selected,
                                            canvas.clipTheme)
    border.color: edge
    border.width: selected ? 2 : 1

    // Parts of a clip outside the view are not drawn, so the scene graph skips them.
    readonly property bool shown: visibleWidth > 0

    Item {
        x: item.visibleStart + 6
        y: 1
        width: Math.max(0, item.visibleWidth - 12)
        height: 16
        visible: item.shown
        clip: true

        Text {
            id: nameLabel
            objectName: (item.audioClip ? "audioClipName-" : "videoClipName-") + item.index
            width: Math.max(0, parent.width - (durationLabel.visible ? durationLabel.implicitWidth + 8 : 0))
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: Tone.px(11)
            color: item.audioClip ? Tone.color("#ead9ff")
                                  : item.modelData.missing === true ? Tone.color("#f2a09b") : Tone.color("#d2f7e6")
            text: item.audioClip ? Clips.musicLabel(item.prefix, item.displayData, qsTr("[媒体丢失] "))
                                 : Clips.videoLabel(item.prefix, item.displayData, qsTr("[媒体丢失] "), mark => qsTr(mark))

            HoverHandler {
                id: nameHover
            }

            // The detail is read only while hovered: the error of a failed operation, else its notice.
            readonly property string detail: nameHover.hovered ? EditorText.operationDetail(Program.editor.clipOperations[item.modelData.id]) : ""

            ToolTip.visible: detail !== ""
            ToolTip.text: detail
        }

        Text {
            id: durationLabel
            objectName: "videoClipDuration-" + item.index
            visible: !item.audioClip
            anchors.right: parent.right
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            font.family: "Consolas"
            font.pixelSize: Tone.px(10)
            color: Tone.color("#b9dbc9")
            text: EditorText.time(item.displayData.length)
        }
    }

    // Thumbnails and waveform over the visible part, in whole tiles.
    TimelineClipVisual {
        objectName: (item.audioClip ? "musicClipVisual-" : "videoClipVisual-") + item.index
        x: Clips.tileX(item.visibleStart)
        y: 18
        width: Clips.tileSpan(item.visibleStart, item.visibleWidth, item.width)
        height: Math.max(0, item.height - 20)
        visible: item.shown && (item.audioClip || item.modelData.adjustment !== true)
        composition: item.compositionParts
        animationId: !item.audioClip && item.modelData.codeAnimation === true && Program.editor.editing && item.nearViewport
                     ? item.modelData.id : ""
        media: Program.editor.timelineMedia
        reversed: item.modelData.reversed === true
        source: item.audioClip ? (Program.editor.editing && item.modelData.missing !== true ? item.modelData.source || "" : "")
                               : Clips.videoSource(item.modelData, Program.editor.editing)
        timing: item.modelData.timing || ({})
        inPoint: item.displayData.inPoint || 0
        clipLength: item.displayData.length || 0
        sourceDuration: Clips.sourceDuration(item.modelData) || 0
        hasAudio: item.hasAudio
        audioOnly: item.audioClip
        offsetPixels: x
        pixelsPerSecond: item.timelineView.pixelsPerSecond
        waveformRatio: item.audioClip ? 1 : item.timelineView.waveformRatio
        waveformOpacity: item.rowState.audible !== false ? 1 : 0.22
        // The waveform follows a gain or fade drag before anything is committed.
        gain: handles.gain
        fadeIn: handles.fadeIn
        fadeOut: handles.fadeOut
    }

    ClipDragArea {
        id: dragArea
        objectName: (item.audioClip ? "musicClipDrag-" : "videoClipDrag-") + item.index
        ghost: item.timelineView.clipGhost
        clipIndex: item.index
        audioClip: item.audioClip
        rowGeometry: function(audio, lane) {
            return { y: item.canvas.rowY(audio, lane), height: item.canvas.rowHeight(audio, lane) }
        }
        onContextRequested: (x, y) => item.timelineView.openClipMenu(dragArea, x, y)
    }

    // The trim edges, gain line and fade grips: made only while the clip shows in the view, or
    // while one of them is held, so that clips kept near the view cost no more than they draw. A
    // repeater of at most one makes and drops them as a loader would, with its part bound to this
    // file.
    Item {
        id: handles

        property bool held: false
        // The controls' live values while they exist (their bindings below), else the stored ones.
        property real gain: item.storedVolume
        property real fadeIn: item.fades.fadeIn
        property real fadeOut: item.fades.fadeOut

        anchors.fill: parent
        z: 20

        Repeater {
            model: item.shown || handles.held ? 1 : 0

            Item {
                anchors.fill: parent

                Binding {
                    target: handles
                    property: "held"
                    value: trimArea.heldEdge !== null || fadeControl.dragging || gainControl.pressed
                }

                Binding {
                    target: handles
                    property: "gain"
                    value: gainControl.displayedVolume
                }

                Binding {
                    target: handles
                    property: "fadeIn"
                    value: fadeControl.fadeIn
                }

                Binding {
                    target: handles
                    property: "fadeOut"
                    value: fadeControl.fadeOut
                }

                ClipGainControl {
                    id: gainControl
                    objectName: (item.audioClip ? "clipGain-audio-" : "clipGain-video-") + item.index
                    z: 10
                    x: item.visibleStart
                    y: item.bandY
                    width: item.visibleWidth
                    height: item.bandHeight
                    visible: item.hasAudio
                    clipId: item.modelData.id
                    audioClip: item.audioClip
                    locked: item.handlesLocked
                    linearVolume: item.storedVolume
                }

                ClipTrimArea {
                    id: trimArea
                    clipData: item.modelData
                    clipIndex: item.index
                    timelineView: item.timelineView
                    view: item.view
                    ghost: item.timelineView.clipGhost
                    audioClip: item.audioClip
                    locked: item.handlesLocked
                    pixelsPerSecond: item.timelineView.pixelsPerSecond
                }

                ClipFadeControl {
                    id: fadeControl
                    objectName: (item.audioClip ? "clipFade-audio-" : "clipFade-video-") + item.index
                    z: 30
                    x: item.visibleStart
                    y: item.bandY
                    width: item.visibleWidth
                    height: item.bandHeight
                    visible: item.hasAudio
                    clipId: item.modelData.id
                    clipIndex: item.index
                    audioClip: item.audioClip
                    locked: item.handlesLocked
                    stored: item.fades
                    clipLength: item.displayData.length || 0
                    totalWidth: item.width
                    offsetPixels: x
                    pixelsPerSecond: item.timelineView.pixelsPerSecond
                }
            }
        }
    }

    Repeater {
        model: (item.modelData.markers || []).length > 0 ? 1 : 0

        ClipMarkerStrip {
            z: 60
            clipData: item.modelData
            timeScale: item.timelineView.pixelsPerSecond
            locked: item.rowState.locked === true || Program.editor.busy
        }
    }

    // Made only while the inspector's effects page can select an effect of the clip.
    Repeater {
        model: !item.audioClip && item.canvas.effectPageActive ? 1 : 0

        ClipEffectStrip {
            z: 65
            clipData: item.modelData
            timeScale: item.timelineView.pixelsPerSecond
            timelineView: item.timelineView
            pageActive: item.canvas.effectPageActive
            locked: item.rowState.locked === true || Program.editor.busy || item.operationBusy
        }
    }

    Repeater {
        model: item.audioClip ? [] : (item.modelData.keyframes || [])

        KeyframeDiamond {}
    }

    // One keyframe of a video clip: selects the clip and the key on press, opens the keyframe menu
    // on a right press, and moves the key along the clip when dragged, committed once on release.
    component KeyframeDiamond: Item {
        id: diamond

        required property var modelData
        readonly property TimelineView timelineView: item.timelineView
        readonly property real sourceTime: modelData.sourceTime
        readonly property bool selected: timelineView.keySelectionClip === item.modelData.id
                                         && timelineView.keySelectionTime === sourceTime
        property real liveOffset: 0
        property real pressX: 0

        objectName: "clipKeyframe-" + item.index + "-" + sourceTime
        x: Clips.keyframeX(modelData.offset, timelineView.pixelsPerSecond, liveOffset)
        y: Clips.keyframeY(item.height, item.modelData.hasAudio === true, timelineView.waveformRatio)
        z: 45
        width: Clips.keyframeSize
        height: Clips.keyframeSize
        // A dragged key stays until its release, wherever the pointer takes it.
        visible: keyArea.pressed || Clips.keyframeShown(x, item.visibleStart, item.visibleWidth)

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
            enabled: !Program.editor.playing && item.rowState.locked !== true && !Program.editor.busy

            onPressed: mouse => {
                Program.editor.selectClip(item.index)
                diamond.timelineView.selectKey(item.modelData.id, diamond.sourceTime)
                if (mouse.button === Qt.RightButton) {
                    diamond.timelineView.openKeyframeMenu(item.index, diamond.sourceTime)
                    return
                }
                diamond.pressX = mapToItem(item.parent, mouse.x, mouse.y).x
            }
            onPositionChanged: mouse => {
                if (mouse.buttons & Qt.LeftButton)
                    diamond.liveOffset = mapToItem(item.parent, mouse.x, mouse.y).x - diamond.pressX
            }
            onReleased: mouse => {
                if (mouse.button !== Qt.LeftButton)
                    return
                var clip = item.modelData
                var target = Clips.keyframeTarget(diamond.sourceTime, diamond.liveOffset, diamond.timelineView.pixelsPerSecond,
                                                  clip.inPoint, clip.length)
                var from = diamond.sourceTime
                var clipId = clip.id
                var view = diamond.timelineView
                diamond.liveOffset = 0
                // The move rebuilds the clip list and with it this item.
                if (target !== from && Program.editor.moveClipKeyframe(item.index, from, target))
                    view.selectKey(clipId, target)
            }
            onCanceled: diamond.liveOffset = 0
        }
    }

    // The border again, above the thumbnails and waveform.
    Rectangle {
        anchors.fill: parent
        z: 40
        visible: item.shown
        radius: item.radius
        color: "transparent"
        border.color: item.edge
        border.width: item.border.width
    }
}

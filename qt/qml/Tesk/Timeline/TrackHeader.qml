pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "TrackHeaders.js" as Headers

// The header left of one timeline row: the lane's kind icon, which marks the main track and
// makes this lane the main track when clicked, the lock, show, mute and solo buttons, and on
// text lanes a menu that deletes the lane. It keeps no state: every look follows its inputs and
// the controller, which answers each click with new flags.
Item {
    id: header

    required property bool audioTrack
    required property var trackState
    property bool textTrack: false
    property int lane: 0
    property bool occupied: true

    readonly property var laneKind: Headers.laneKind(textTrack, audioTrack, lane, Program.editor.textTrackRows,
                                                     Program.editor.timelineTracks)
    readonly property bool graphicTrack: laneKind.graphic
    readonly property bool adjustmentTrack: laneKind.kind === "adjustment"
    readonly property bool filterTrack: laneKind.kind === "filter"
    readonly property string trackKind: laneKind.kind
    readonly property int laneIndex: Headers.laneIndex(textTrack, lane)
    readonly property bool primary: Headers.isPrimary(occupied, Program.editor.mainTrack, trackKind, laneIndex)
    readonly property string namePrefix: Headers.namePrefix(textTrack, audioTrack)
    readonly property var cellInputs: ({ kind: trackKind, audioTrack: audioTrack, textTrack: textTrack, lane: lane,
                                         state: trackState })

    function toggle(key) {
        if (textTrack)
            Program.editor.toggleTextTrack(laneIndex, key)
        else
            Program.editor.toggleTrackControl(audioTrack, key, lane)
    }

    implicitWidth: 152

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: header.occupied ? Tone.trackRow : "transparent"
    }

    Row {
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        height: 26
        spacing: 4
        visible: header.occupied

        Item {
            width: 20
            height: 26

            TrackIcon {
                id: kindIcon
                objectName: header.namePrefix + "TrackType"
                y: 3
                width: 20
                height: 20
                kind: Headers.iconKind(header.trackKind, header.graphicTrack)
                tint: Headers.iconTint(header.audioTrack, header.primary)
                Accessible.name: qsTr(Headers.iconName(header.trackKind, header.graphicTrack, header.primary))
            }

            Rectangle {
                objectName: "primaryTrackOutline-" + header.lane
                x: kindIcon.x - 2
                y: kindIcon.y - 2
                width: kindIcon.width + 4
                height: kindIcon.height + 4
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: Tone.white
                visible: header.primary
            }

            MouseArea {
                id: kindArea
                objectName: "setPrimaryTrack-" + header.trackKind + "-" + header.lane
                anchors.fill: kindIcon
                enabled: header.occupied
                hoverEnabled: true
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: Program.editor.setMainTrack(header.trackKind, header.laneIndex)
                ToolTip.visible: containsMouse
                ToolTip.delay: 300
                ToolTip.text: qsTr(Headers.iconHint(header.primary))
            }
        }

        Repeater {
            model: Headers.stateKeys

            Item {
                id: cell

                required property string modelData
                readonly property var look: Headers.cell(modelData, header.cellInputs)

                width: 26
                height: 26
                ToolTip.visible: cellHover.hovered && !look.spacer
                ToolTip.delay: 300
                ToolTip.text: qsTr(look.description) + (look.disabledByHiding ? qsTr("（隐藏时不可用）") : "")

                // Also over a disabled button, which takes no hover of its own.
                HoverHandler {
                    id: cellHover
                    blocking: false
                }

                Button {
                    id: cellButton
                    objectName: cell.look.objectName
                    anchors.fill: parent
                    // The icon's whole 20 × 20 box: the style's wider side padding would cut off
                    // the right of the drawing, the silenced speaker's cross with it.
                    padding: 3
                    horizontalPadding: 3
                    focusPolicy: Qt.NoFocus
                    hoverEnabled: true
                    visible: !cell.look.spacer
                    enabled: cell.look.enabled
                    Accessible.name: qsTr(cell.look.description)
                    background: Rectangle {
                        readonly property string base: Headers.cellBackground(cell.look.toggled, cellButton.hovered)
                        radius: 4
                        color: base ? Tone.color(base) : "transparent"
                    }
                    contentItem: TrackIcon {
                        kind: cell.modelData
                        active: cell.look.iconActive
                        tint: cell.look.tint
                    }
                    onClicked: header.toggle(cell.modelData)
                }
            }
        }
    }

    // Right clicks only: left presses go on to the buttons below.
    MouseArea {
        objectName: "textTrackMenuArea-" + header.lane
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: header.textTrack
        onClicked: laneMenu.popup()
    }

    DarkMenu {
        id: laneMenu
        objectName: "textTrackMenu-" + header.lane

        DarkMenuItem {
            objectName: "removeTextTrack-" + header.lane
            text: qsTr("删除文字轨道")
            enabled: header.trackState.locked !== true
            onTriggered: Program.editor.removeTextTrack(header.laneIndex)
        }
    }
}
